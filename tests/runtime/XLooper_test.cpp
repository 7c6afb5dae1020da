/*
 * Exercises XLooper: timers, message dispatch, finding handlers and loopers, loopers running on
 * their own threads, loopers deleted from inside their own loop, and stopped loopers. Most cases
 * use LooperTest, which drives a RecordingLooper turn by turn through LoopIteration(false) on a
 * CountingClock installed by XScopedClock, so timers fall due only when AdvanceTicks moves that
 * clock. Recorder handlers log codes, echo flags and pulses, and a case can hook into them. The
 * thread cases start loopers with Run, end them by the stop message, Quit or deletion, and use
 * ThreadEnds to confirm that the thread finished.
 */
#include "runtime/XLooper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "foundation/XClock.h"
#include "foundation/XThread.h"
#include "platform/carbon/Multiprocessing.h"
#include "runtime/XMessagePort.h"
#include "runtime/XMessenger.h"
#include "tests/foundation/CountingClock.h"
#include "tests/platform/Eventually.h"
#include "tests/platform/WatchedThread.h"

namespace {

// Records messages and timer pulses; a test may hook into either.
class Recorder : public XHandler
{
public:
    // The name goes to XHandler, where FindHandler, ForwardMessage and LookUpHandler match it
    // without regard to case.
    explicit Recorder(char const* name = "recorder") : XHandler(name) {}

    // Records first and calls the hook last, so the entry exists even when the hook deletes the
    // looper, removes timers or asserts.
    void ReceiveMessage(XMessage* message) override
    {
        codes.push_back(message->GetCode());
        // Echo copies carry "isEcho"; a message addressed to this handler reads false, as the echo
        // case checks.
        echoes.push_back(message->GetBool("isEcho"));
        if (onMessage)
            onMessage(message);
    }
    // The timer id is recorded, so cases can tell apart several timers on one handler.
    void TimerPulse(int timerId) override
    {
        pulses.push_back(timerId);
        if (onPulse)
            onPulse(timerId);
    }

    std::vector<unsigned int> codes;
    std::vector<bool> echoes;
    std::vector<int> pulses;
    std::function<void(XMessage*)> onMessage;
    std::function<void(int)> onPulse;
};

// A looper that records what reaches the looper itself and can refuse to quit.
class RecordingLooper : public XLooper
{
public:
    explicit RecordingLooper(char const* name) : XLooper(name) {}

    // Records the code and the loop phase, then passes the message to the base, so the looper's
    // own handling of it still runs.
    void ReceiveMessage(XMessage* message) override
    {
        codes.push_back(message->GetCode());
        phases.push_back(GetLoopPhase());
        XLooper::ReceiveMessage(message);
    }
    // Returning false lets the refused-quit case check that kXMsgAskQuit is then consumed without
    // effect.
    bool OkToQuit() override { return okToQuit; }
    // Counts the calls and records the phase at that moment; the turns case expects exactly one
    // call per turn, in kXLoopIdle.
    bool Idle() override
    {
        ++idleTurns;
        idlePhase = GetLoopPhase();
        return false;
    }

    std::vector<unsigned int> codes;
    std::vector<XLoopPhase> phases;
    bool okToQuit = true;
    int idleTurns = 0;
    XLoopPhase idlePhase = kXLoopNone;
};

// A looper driven turn by turn on the test's thread, on a clock the test moves.
class LooperTest : public ::testing::Test
{
protected:
    // StartupInit binds the looper to the test's thread, which is why
    // GetLooperForThread(XThreadSelf()) finds it later.
    LooperTest() { looper.StartupInit(); }
    // Both recorders are removed even when a case never attached them or already removed them,
    // because they are destroyed before the looper.
    ~LooperTest() override
    {
        for (Recorder* handler : {&a, &b})
            looper.RemoveHandler(handler);
    }

    // Returns the turn's result, which is false when a stop message ended it.
    bool Turn() { return looper.LoopIteration(false); }
    void Attach()
    {
        looper.AddHandler(&a);
        looper.AddHandler(&b);
    }
    // Moves the clock until XGetTicks has gone at least units further.
    void AdvanceTicks(uint32_t units)
    {
        // The target is computed with unsigned wrap-around and compared through XTicksReached, so
        // a counter near its limit still terminates. Ticks move in steps of 17, so
        // AdvanceTicks(10) runs the clock to the next step, which is 17 ticks on.
        uint32_t const target = XGetTicks() + units;
        while (!XTicksReached(XGetTicks(), target))
            clock.AdvanceMilliseconds(1);
    }

    // Starts at one second, where a tick step begins.
    CountingClock clock{1000000000};
    XScopedClock scoped{&clock};
    RecordingLooper looper{"app"};
    Recorder a{"a"};
    Recorder b{"b"};
};

// ---- Timers ------------------------------------------------------------------------------

TEST_F(LooperTest, RepeatingTimerFiresOncePerTurnAndRearmsFromThatTurn)
{
    // Ticks move in steps of 17, so the period is ten steps.
    Attach();
    // The last argument false makes the timer repeat; its period of 170 is ten tick steps.
    looper.AddTimer(&a, 1, 170, false);
    // Nine steps: one short of due.
    AdvanceTicks(153);
    Turn();
    EXPECT_TRUE(a.pulses.empty());
    AdvanceTicks(17);
    Turn();
    EXPECT_EQ(a.pulses.size(), 1u);
    // However late the turn is, a repeating timer pulses once and re-arms from this turn, so 153
    // ticks later it is still not due.
    AdvanceTicks(1700); // ten periods missed: one pulse, no catch-up
    Turn();
    EXPECT_EQ(a.pulses.size(), 2u);
    AdvanceTicks(153);
    Turn();
    EXPECT_EQ(a.pulses.size(), 2u);
    AdvanceTicks(17);
    Turn();
    EXPECT_EQ(a.pulses.size(), 3u);
}

TEST_F(LooperTest, OneShotTimerFiresOnce)
{
    Attach();
    // True makes the timer one-shot: three due turns still yield a single pulse.
    looper.AddTimer(&a, 4, 10, true);
    for (int i = 0; i < 3; ++i) {
        AdvanceTicks(10);
        Turn();
    }
    EXPECT_EQ(a.pulses, std::vector<int>{4});
}

TEST_F(LooperTest, AddingTheSameTimerAgainReplacesIt)
{
    Attach();
    looper.AddTimer(&a, 1, 100, false);
    // The same handler and id replace the first timer, and the new period counts from this call:
    // nothing at 150, one pulse at 300.
    looper.AddTimer(&a, 1, 300, false);
    AdvanceTicks(150);
    Turn();
    EXPECT_TRUE(a.pulses.empty());
    AdvanceTicks(150);
    Turn();
    EXPECT_EQ(a.pulses, std::vector<int>{1});
}

TEST_F(LooperTest, TimersDueTogetherFireInTheOrderAdded)
{
    Attach();
    std::vector<std::string> order;
    a.onPulse = [&](int id) { order.push_back("a" + std::to_string(id)); };
    b.onPulse = [&](int id) { order.push_back("b" + std::to_string(id)); };
    looper.AddTimer(&b, 2, 50, false);
    looper.AddTimer(&a, 1, 50, false);
    looper.AddTimer(&b, 3, 50, false);
    // Fires first because it fell due first; the other three, due together, fire in the order they
    // were added.
    looper.AddTimer(&a, 9, 10, false); // due sooner
    AdvanceTicks(50);
    Turn();
    EXPECT_EQ(order, (std::vector<std::string>{"a9", "b2", "a1", "b3"}));
    // Re-armed together, they keep their order.
    order.clear();
    // All four are due again: a9 re-armed 10 ticks after the last turn, the others 50, and each
    // pulses once per turn.
    AdvanceTicks(50);
    Turn();
    EXPECT_EQ(order, (std::vector<std::string>{"a9", "b2", "a1", "b3"}));
}

TEST_F(LooperTest, RemovingATimerFromItsOwnPulseStopsIt)
{
    Attach();
    // RemoveTimer reports one timer removed even from inside that timer's own pulse.
    a.onPulse = [&](int id) { EXPECT_EQ(looper.RemoveTimer(&a, id), 1); };
    // Runs without and then with a default handler, to show that the removal never reaches b as a
    // message.
    for (XHandler* defaultHandler : {static_cast<XHandler*>(nullptr), static_cast<XHandler*>(&b)}) {
        a.pulses.clear();
        looper.SetDefaultHandler(defaultHandler); // does not receive the removal
        looper.AddTimer(&a, 7, 10, false);
        for (int i = 0; i < 4; ++i) {
            AdvanceTicks(10);
            Turn();
        }
        EXPECT_EQ(a.pulses, std::vector<int>{7});
        EXPECT_TRUE(b.codes.empty());
    }
}

TEST_F(LooperTest, ReplacingATimerFromItsOwnPulseLeavesOneTimer)
{
    Attach();
    // Re-adding the same id inside its pulse replaces the timer instead of stacking a second one,
    // so each turn gives exactly one pulse.
    a.onPulse = [&](int id) { looper.AddTimer(&a, id, 10, false); };
    looper.AddTimer(&a, 7, 10, false);
    for (int i = 0; i < 3; ++i) {
        AdvanceTicks(10);
        Turn();
    }
    EXPECT_EQ(a.pulses, (std::vector<int>{7, 7, 7}));
}

TEST_F(LooperTest, TimersOfAHandlerThatLeftTheLooperNeverFire)
{
    Attach();
    looper.AddTimer(&a, 1, 10, false);
    looper.AddTimer(&b, 2, 10, false);
    // Removing a handler takes its timers with it; RemoveAllTimers does the same for b without
    // removing b.
    looper.RemoveHandler(&a);
    looper.RemoveAllTimers(&b);
    AdvanceTicks(10);
    Turn();
    EXPECT_TRUE(a.pulses.empty());
    EXPECT_TRUE(b.pulses.empty());
}

TEST_F(LooperTest, PendingRemovalSparesTheTimerOfANewHandlerAtTheSameAddress)
{
    // The removal is asked for, then its handler goes and a new one is built in the very
    // same memory with a timer of the same id, all before the removal is dispatched.
    alignas(Recorder) unsigned char storage[sizeof(Recorder)];
    // Placement new in a fixed buffer, so the new handler lands at exactly the old one's address.
    auto* old = new (storage) Recorder("old");
    looper.AddHandler(old);
    looper.AddTimer(old, 5, 10, false);
    EXPECT_EQ(looper.RemoveTimer(old, 5), 1);
    // The removal is still pending when the old handler is destroyed.
    old->~Recorder();
    auto* reborn = new (storage) Recorder("reborn");
    looper.AddHandler(reborn);
    looper.AddTimer(reborn, 5, 10, false);

    // The pending removal must not match reborn's timer by its address alone, or the pulse below
    // would never come.
    Turn(); // dispatches the removal
    AdvanceTicks(10);
    Turn();
    EXPECT_EQ(reborn->pulses, std::vector<int>{5});
    // Destroyed by hand because it was built by placement new; the buffer itself needs no freeing.
    reborn->~Recorder();
}

TEST_F(LooperTest, TimersAreOnlyForHandlersOfThisLooper)
{
    // Never added to the looper: AddTimer has no effect and RemoveTimer finds nothing, returning
    // 0.
    Recorder stranger;
    looper.AddTimer(&stranger, 1, 10, false);
    EXPECT_EQ(looper.RemoveTimer(&stranger, 1), 0);
    AdvanceTicks(10);
    Turn();
    EXPECT_TRUE(stranger.pulses.empty());
}

// ---- Dispatch ----------------------------------------------------------------------------

TEST_F(LooperTest, MessagesAreDispatchedInArrivalOrderToTheirTargets)
{
    Attach();
    looper.PostMessage(1, &a, nullptr);
    looper.PostMessage(2, &b, nullptr);
    looper.PostMessage(3, &a, nullptr);
    // A code with no target goes to the looper's own ReceiveMessage.
    looper.PostMessage(4u); // the looper itself
    Turn();
    EXPECT_EQ(a.codes, (std::vector<unsigned int>{1, 3}));
    EXPECT_EQ(b.codes, std::vector<unsigned int>{2});
    EXPECT_EQ(looper.codes, std::vector<unsigned int>{4});
}

TEST_F(LooperTest, MessageForAHandlerThatIsNoLongerHereGoesToTheDefaultHandler)
{
    struct Case
    {
        char const* what;
        bool withDefault;
    };
    for (Case const& c : {Case{"default handler set", true}, Case{"no default: the looper itself", false}}) {
        looper.codes.clear();
        looper.AddHandler(&b);
        looper.SetDefaultHandler(c.withDefault ? &b : nullptr);
        // Allocated on the heap so it can be deleted while its message is still queued.
        auto* gone = new Recorder("gone");
        looper.AddHandler(gone);
        looper.PostMessage(11, gone, nullptr);
        delete gone; // the token is looked up, never the pointer
        Turn();
        EXPECT_EQ(b.codes.size(), c.withDefault ? 1u : 0u) << c.what;
        EXPECT_EQ(looper.codes.size(), c.withDefault ? 0u : 1u) << c.what;
        b.codes.clear();
        looper.RemoveHandler(&b);
        // Removing the default handler also clears the default; checked in both cases.
        EXPECT_EQ(looper.GetDefaultHandler(), nullptr) << c.what;
    }
}

TEST_F(LooperTest, StopMessageEndsTheTurnAndLeavesLaterMessagesQueued)
{
    Attach();
    // The stop message comes first: the turn returns false before message 5 is dispatched, and the
    // next turn delivers it and returns true.
    looper.PostMessage(kXMsgStopLooper);
    looper.PostMessage(5, &a, nullptr);
    EXPECT_FALSE(Turn());
    EXPECT_TRUE(a.codes.empty());
    EXPECT_TRUE(Turn());
    EXPECT_EQ(a.codes, std::vector<unsigned int>{5});
}

TEST_F(LooperTest, RefusedQuitRequestIsConsumedAndNothingElseHappens)
{
    // With OkToQuit false, the request is swallowed: it never reaches ReceiveMessage, sets no
    // pending quit, and later turns go on.
    looper.okToQuit = false;
    looper.PostMessage(kXMsgAskQuit);
    EXPECT_TRUE(Turn());
    EXPECT_TRUE(looper.codes.empty());
    EXPECT_FALSE(looper.IsQuitPending());
    EXPECT_TRUE(Turn());
}

TEST_F(LooperTest, TurnsRecordTheirPhaseAndEndWithTheIdleStep)
{
    Attach();
    XLoopPhase timerPhase = kXLoopNone;
    a.onPulse = [&](int) { timerPhase = looper.GetLoopPhase(); };
    // A due one-shot and a message to the looper in the same turn show each phase: timers during
    // the pulse, messages during dispatch, then idle.
    looper.AddTimer(&a, 1, 10, true);
    looper.PostMessage(8u);
    AdvanceTicks(10);
    Turn();
    EXPECT_EQ(timerPhase, kXLoopTimers);
    EXPECT_EQ(looper.phases, std::vector<XLoopPhase>{kXLoopMessages});
    EXPECT_EQ(looper.idlePhase, kXLoopIdle);
    EXPECT_EQ(looper.idleTurns, 1);
}

TEST_F(LooperTest, MalformedBytesAreStillQueuedAndDispatched)
{
    unsigned char junk[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Raw bytes with code 3, written past XMessage, still come out as one message to the looper.
    XMsgPort::WritePort(looper.GetMsgPort(), 3, junk, sizeof junk, kXPortTimeout);
    Turn();
    EXPECT_EQ(looper.codes.size(), 1u);
}

TEST_F(LooperTest, WaitingTurnWaitsForAMessageOrTheNextTimer)
{
    struct Case
    {
        char const* what;
        bool withTimer;
    };
    // A turn with nothing scheduled waits 500000; the timer case waits for a timer due at 1000.
    for (Case const& c : {Case{"no timers: waits 500000 unless a message comes", false},
                          Case{"waits until the timer is due", true}}) {
        Attach();
        if (c.withTimer)
            looper.AddTimer(&a, 1, 1000, true);
        std::atomic<bool> done{false};
        std::atomic<pid_t> hostId{0};
        // One waiting turn on a second thread, so the test can move the clock while that turn
        // waits.
        WatchedThread host([&] {
            hostId = CurrentThreadId();
            looper.LoopIteration(true);
            done = true;
        });
        ASSERT_TRUE(Eventually([&] { return hostId.load() != 0; }));
        // WaitsOnTheClock confirms the thread is blocked on the hand clock before it moves.
        EXPECT_TRUE(WaitsOnTheClock(hostId, clock)) << c.what << ": never waited";
        // 499000 stays under the 500000 wait and 900 under the timer's 1000, so neither may end
        // the wait.
        clock.AdvanceMilliseconds(c.withTimer ? 900 : 499000);
        // Still waiting once it has looked at the moved clock.
        EXPECT_TRUE(WaitsOnTheClock(hostId, clock)) << c.what << ": ended its wait early";
        EXPECT_FALSE(done.load()) << c.what;
        // 900 plus 200 passes the timer's 1000; without a timer, only the posted message ends the
        // wait.
        if (c.withTimer)
            clock.AdvanceMilliseconds(200);
        else
            looper.PostMessage(6, &b, nullptr);
        host.Join("the host");
        EXPECT_EQ(a.pulses.size(), c.withTimer ? 1u : 0u) << c.what;
        EXPECT_EQ(b.codes.size(), c.withTimer ? 0u : 1u) << c.what;
        // Both are removed because the next case's Attach adds them again.
        looper.RemoveHandler(&a);
        looper.RemoveHandler(&b);
        b.codes.clear();
    }
}

TEST_F(LooperTest, EchoTargetsAlsoReceiveEveryDispatchedMessageOfTheirCode)
{
    Attach();
    auto* gone = new Recorder("gone");
    looper.AddHandler(gone);
    // An echo target is registered per message code; a handler that is later deleted must be
    // skipped.
    looper.AddEchoTarget(gone, 12);
    looper.AddEchoTarget(&b, 12);
    // A second registration of the same handler and code is ignored, so b receives one copy.
    looper.AddEchoTarget(&b, 12); // once only
    delete gone; // an echo target that went away is skipped, not read
    looper.PostMessage(12, &a, nullptr);
    looper.PostMessage(13, &a, nullptr);
    Turn();
    EXPECT_EQ(a.codes, (std::vector<unsigned int>{12, 13}));
    // a receives code 13 as well, but only code 12 is echoed, and only b's copy is marked as an
    // echo.
    EXPECT_EQ(a.echoes, (std::vector<bool>{false, false}));
    EXPECT_EQ(b.codes, std::vector<unsigned int>{12});
    EXPECT_EQ(b.echoes, std::vector<bool>{true});
    // Removing the echo target stops copies: b's count stays at one.
    looper.RemoveEchoTarget(&b);
    looper.PostMessage(12, &a, nullptr);
    Turn();
    EXPECT_EQ(b.codes.size(), 1u);
}

TEST_F(LooperTest, MessagePassedOnStillReleasesItsWaitingSender)
{
    Attach();
    XHandler chained("chained");
    looper.AddHandler(&chained);
    // A plain XHandler with b as its next handler, for the case where a message is passed on down
    // the chain.
    chained.SetNextHandler(&b);
    XLooper other("other");
    Recorder far("far");
    other.AddHandler(&far);
    // far belongs to a looper that never runs, so the echo of code 12 goes to another looper.
    looper.AddEchoTarget(&far, 12);

    struct Case
    {
        char const* what;
        XHandler* target;
        unsigned int code;
    };
    for (Case const& c : {Case{"handed down the handler chain", &chained, 11},
                          Case{"echoed to a handler of another looper", &a, 12}}) {
        int32_t const sender = XMsgPort::CreatePort("sender", 255);
        XMessage ask(c.code);
        // Posted with the sender's port for the reply, so after the turn the sender's port must
        // hold kXMsgEmptyReply even though no handler answered.
        ASSERT_EQ(ask.Post(looper.GetMsgPort(), c.target->GetToken(), sender, -1), kXNoErr) << c.what;
        Turn();
        XMessage reply;
        EXPECT_EQ(reply.ReadPort(sender, 0), kXNoErr) << c.what;
        EXPECT_EQ(reply.GetCode(), kXMsgEmptyReply) << c.what;
        XMsgPort::DeletePort(sender);
    }
    looper.RemoveEchoTarget(&far);
}

TEST_F(LooperTest, TransferredMessageIsQueuedAsItIs)
{
    Attach();
    int local = 0;
    // The pointer slot shows that the very object is queued, with its pointer intact rather than
    // flattened.
    auto* message = new XMessage(21);
    message->SetPointerSlot(&local);
    XMessage* seen = nullptr;
    void* slot = nullptr;
    a.onMessage = [&](XMessage* m) {
        seen = m;
        slot = m->GetPointerSlot();
    };
    EXPECT_EQ(looper.TransferMessage(message, &a, nullptr), kXNoErr);
    // A null message is refused with kXErrFailed.
    EXPECT_EQ(looper.TransferMessage(nullptr, &a, nullptr), kXErrFailed);
    Turn();
    EXPECT_EQ(seen, message);
    EXPECT_EQ(slot, &local);
}

TEST_F(LooperTest, ForwardedMessageGoesToTheNamedLooperAndHandler)
{
    Attach();
    struct Case
    {
        char const* what;
        char const* looperName;
        char const* handlerName;
        XStatus status;
        size_t toA;
        size_t toLooper;
    };
    Case const cases[] = {
        {"looper and handler", "app", "A", kXNoErr, 1, 0},
        {"looper only", "app", "", kXNoErr, 0, 1},
        {"unknown handler: the looper", "app", "zzz", kXNoErr, 0, 1},
        {"unknown looper: deleted", "nope", "a", kXErrFailed, 0, 0},
    };
    for (Case const& c : cases) {
        a.codes.clear();
        looper.codes.clear();
        // Copied into strings because ForwardMessage takes writable char pointers.
        std::string looperName = c.looperName;
        std::string handlerName = c.handlerName;
        // "A" reaches a without regard to case; an empty or unknown handler name falls back to the
        // looper, and an unknown looper gives kXErrFailed.
        EXPECT_EQ(looper.ForwardMessage(new XMessage(30), &looperName[0], &handlerName[0]), c.status) << c.what;
        Turn();
        EXPECT_EQ(a.codes.size(), c.toA) << c.what;
        EXPECT_EQ(looper.codes.size(), c.toLooper) << c.what;
    }
}

// ---- Finding loopers and handlers --------------------------------------------------------

TEST_F(LooperTest, HandlersAreFoundByNameIgnoringCaseInTokenOrder)
{
    // A second handler named "A", added after a, to show that the lower token wins.
    Recorder twin("A");
    Attach();
    looper.AddHandler(&twin);
    EXPECT_EQ(looper.FindHandler("a"), &a); // the lower token
    EXPECT_EQ(looper.FindHandler("B"), &b);
    EXPECT_EQ(looper.FindHandler(""), nullptr);
    // Both the empty name and a null pointer find nothing.
    EXPECT_EQ(looper.FindHandler(static_cast<char const*>(nullptr)), nullptr);
    EXPECT_EQ(looper.FindHandler(a.GetToken()), &a);
    // Removed here because the fixture's destructor removes only a and b.
    looper.RemoveHandler(&twin);
}

TEST_F(LooperTest, LookUpHandlerResolvesLooperAndHandlerPaths)
{
    Recorder view("view1");
    looper.AddHandler(&view);
    struct Case
    {
        char const* path;
        XHandler* handler;
        XLooper* looper;
    };
    // A path is looper name, backslash, handler name; the looper part is case-sensitive, the
    // handler part is not, and an unknown handler still reports its looper.
    Case const cases[] = {
        {"app\\view1", &view, &looper},
        {"app\\VIEW1", &view, &looper},
        {"app", &looper, &looper},
        {"App\\view1", nullptr, nullptr},
        {"app\\none", nullptr, &looper},
        {"", nullptr, nullptr},
    };
    for (Case const& c : cases) {
        // Preset to a nonzero value, so the cases that expect null show that LookUpHandler writes
        // the out-value on failure.
        XLooper* found = reinterpret_cast<XLooper*>(1);
        EXPECT_EQ(LookUpHandler(c.path, &found), c.handler) << c.path;
        EXPECT_EQ(found, c.looper) << c.path;
    }
    // A null out-pointer is accepted.
    EXPECT_EQ(LookUpHandler("app", nullptr), &looper);
    looper.RemoveHandler(&view);
}

TEST_F(LooperTest, LoopersAreFoundByNamePortAndThread)
{
    EXPECT_EQ(XLooper::FindLooper("app"), &looper);
    // Loopers are matched by name case-sensitively, unlike handlers.
    EXPECT_EQ(XLooper::FindLooper("APP"), nullptr);
    EXPECT_EQ(XLooper::FindLooper(nullptr), nullptr);
    EXPECT_EQ(XLooper::GetLooperForPort(looper.GetMsgPort()), &looper);
    EXPECT_EQ(XLooper::GetLooperForThread(XThreadSelf()), &looper);
    EXPECT_TRUE(XLooper::IsLooperValid(&looper));
    auto* other = new XLooper("other");
    EXPECT_EQ(XLooper::FindLooper("other"), other);
    delete other;
    // Validity is checked against the loopers that exist, so a deleted looper's address reads
    // false without being dereferenced.
    EXPECT_FALSE(XLooper::IsLooperValid(other));
    EXPECT_EQ(XLooper::FindLooper("other"), nullptr);
}

// ---- Loopers on their own threads --------------------------------------------------------

void StopAndJoin(XLooper& looper)
{
    // Read before the stop, since the check waits on this thread.
    OpaqueMPTaskID* thread = looper.GetThread();
    looper.PostMessage(kXMsgStopLooper);
    EXPECT_TRUE(ThreadEnds(thread));
}

TEST(LooperThreadTest, TwoLoopersExchangeAThousandPostsInOrder)
{
    constexpr int kCount = 1000;
    XLooper ping("ping");
    XLooper pong("pong");
    Recorder pinger("pinger");
    Recorder ponger("ponger");
    ping.AddHandler(&pinger);
    pong.AddHandler(&ponger);
    // On "start" pinger posts every number at once from its thread; ponger answers each
    // from its own.
    std::vector<int> received;
    // Runs on pong's thread; the answer is posted to ping, so order is checked in both directions.
    ponger.onMessage = [&](XMessage* m) {
        received.push_back(m->GetInt32("n"));
        XMessage answer(2);
        answer.AddInt32("n", m->GetInt32("n"));
        ping.PostMessage(&answer, &pinger, nullptr);
    };
    std::vector<int> answered;
    std::atomic<int> answers{0};
    // Runs on ping's thread: code 2 is an answer, and any other code (the start message 1) sends
    // all 1000 posts in a row.
    pinger.onMessage = [&](XMessage* m) {
        if (m->GetCode() == 2) {
            answered.push_back(m->GetInt32("n"));
            // Atomic because the test thread polls it; the vectors are read only after both
            // threads have ended.
            ++answers;
            return;
        }
        for (int n = 0; n < kCount; ++n) {
            XMessage post(3);
            post.AddInt32("n", n);
            ASSERT_EQ(pong.PostMessage(&post, &ponger, nullptr), kXNoErr);
        }
    };
    ping.Run();
    pong.Run();
    ping.PostMessage(1, &pinger, nullptr);
    SleepUntil([&] { return answers.load() >= kCount; }, 20000);
    StopAndJoin(ping);
    StopAndJoin(pong);
    std::vector<int> expected(kCount);
    for (int n = 0; n < kCount; ++n)
        expected[static_cast<size_t>(n)] = n;
    EXPECT_EQ(received, expected);
    EXPECT_EQ(answered, expected);
}

// Tells when it is destroyed, and whether a turn was still under way then.
class QuittingLooper : public XLooper
{
public:
    // Counts the turns under way, so the destructor can record whether it ran inside one.
    QuittingLooper(std::atomic<bool>& destroyed, std::atomic<int>& turnsAtDestruction)
        : XLooper("quitter"), m_Destroyed(destroyed), m_TurnsAtDestruction(turnsAtDestruction)
    {
    }
    // Stores the count and then the flag; the test reads the flag first and expects a count of 0.
    ~QuittingLooper() override
    {
        m_TurnsAtDestruction = m_TurnsRunning;
        m_Destroyed = true;
    }
    bool LoopIteration(bool wait) override
    {
        // A plain int, because the turns and the destructor run on the looper's thread.
        ++m_TurnsRunning;
        bool const more = XLooper::LoopIteration(wait);
        --m_TurnsRunning;
        return more;
    }

private:
    std::atomic<bool>& m_Destroyed;
    std::atomic<int>& m_TurnsAtDestruction;
    int m_TurnsRunning = 0;
};

TEST(LooperThreadTest, QuitOnItsOwnThreadEndsTheLoopBeforeTheLooperGoes)
{
    std::atomic<bool> destroyed{false};
    std::atomic<int> turns{-1};
    auto* looper = new QuittingLooper(destroyed, turns);
    OpaqueMPTaskID* thread = looper->Run();
    ASSERT_NE(thread, nullptr);
    // A second Run returns the thread that is already running.
    EXPECT_EQ(looper->Run(), thread); // already running
    // Quit requested on the looper's own thread ends the loop and destroys the looper, but only
    // after the turn has returned.
    looper->PostMessage(kXMsgAskQuit);
    EXPECT_TRUE(ThreadEnds(thread));
    EXPECT_TRUE(destroyed.load());
    EXPECT_EQ(turns.load(), 0);
}

TEST(LooperThreadTest, QuitFromAnotherThreadStopsTheLoopAndKeepsTheLooper)
{
    XLooper looper("worker");
    OpaqueMPTaskID* thread = looper.Run();
    ASSERT_NE(thread, nullptr);
    // Quit called from the test's thread stops the loop but leaves the looper alive, to be
    // destroyed by the stack.
    looper.Quit();
    EXPECT_TRUE(ThreadEnds(thread));
    EXPECT_TRUE(XLooper::IsLooperValid(&looper));
}

TEST(LooperThreadTest, DeletingALooperWhoseLoopRunsElsewhereEndsTheLoopFirst)
{
    auto* looper = new XLooper("worker");
    Recorder handler;
    looper->AddHandler(&handler);
    OpaqueMPTaskID* thread = looper->Run();
    looper->PostMessage(1, &handler, nullptr);
    // Deleted from the test's thread while its loop may still be handling the message.
    delete looper;
    EXPECT_TRUE(ThreadEnds(thread));
    // Left detached rather than pointing at the looper that went.
    EXPECT_EQ(handler.GetLooper(), nullptr);
}

// ---- Loopers deleted from inside their own loop ---------------------------------------------

enum class DeletedBy
{
    // A handler deletes the looper while handling a message.
    HandlerMessage,
    // A handler deletes it from a one-shot pulse.
    TimerPulse,
    // The looper's Idle deletes it once armed.
    IdleStep,
    // The overriding Quit deletes it when kXMsgAskQuit arrives.
    OverridingQuit,
};

// Deletes itself from its idle step or its Quit when the case says so, and tells when its
// destructor has run.
class DoomedLooper : public XLooper
{
public:
    DoomedLooper(DeletedBy way, std::atomic<bool>& destroyed) : XLooper("doomed"), m_Way(way), m_Destroyed(destroyed)
    {
    }
    ~DoomedLooper() override { m_Destroyed = true; }
    // Deletes itself only once armed by the message, so idle steps before that leave it alone.
    bool Idle() override
    {
        if (m_Way == DeletedBy::IdleStep && m_Armed)
            delete this;
        // Touches no member after the delete.
        return false;
    }
    void Quit() override
    {
        if (m_Way == DeletedBy::OverridingQuit)
            delete this; // what the base Quit describes for a looper on its own thread
        else
            XLooper::Quit();
    }
    void Arm() { m_Armed = true; }

private:
    DeletedBy m_Way;
    std::atomic<bool>& m_Destroyed;
    bool m_Armed = false;
};

TEST(LooperThreadTest, LooperDeletedInsideItsOwnLoopEndsItsThreadWithoutTouchingItAgain)
{
    // The threadsafe style runs each child as a freshly started process, which is needed because
    // the case starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        char const* what;
        DeletedBy way;
    } const cases[] = {
        {"a handler deletes it while handling a message", DeletedBy::HandlerMessage},
        {"a handler deletes it from a timer pulse", DeletedBy::TimerPulse},
        {"its idle step deletes it", DeletedBy::IdleStep},
        {"its own Quit deletes it", DeletedBy::OverridingQuit},
    };
    for (Case const& c : cases) {
        // In a process of its own: a loop that goes on with the freed looper ends it.
        EXPECT_EXIT(
            {
                std::atomic<bool> destroyed{false};
                auto* looper = new DoomedLooper(c.way, destroyed);
                Recorder handler;
                looper->AddHandler(&handler);
                handler.onMessage = [&](XMessage*) {
                    // For the idle-step case the message only arms the looper; the idle step after
                    // it does the deletion.
                    if (c.way == DeletedBy::HandlerMessage)
                        delete looper;
                    else
                        looper->Arm();
                };
                handler.onPulse = [&](int) { delete looper; };
                if (c.way == DeletedBy::TimerPulse)
                    looper->AddTimer(&handler, 1, 1, true);
                OpaqueMPTaskID* thread = looper->Run();
                if (c.way == DeletedBy::OverridingQuit)
                    looper->PostMessage(kXMsgAskQuit);
                else if (c.way != DeletedBy::TimerPulse)
                    looper->PostMessage(1, &handler, nullptr);
                bool const ended = ThreadEnds(thread);
                std::exit(ended && destroyed.load() ? 0 : 2);
            },
            ::testing::ExitedWithCode(0), "")
            << c.what;
    }
}

// ---- Stopped loopers ---------------------------------------------------------------------------

// Sends synchronously on a thread of its own and tells whether the send came back before
// the reply time-out was reached; the clock is then moved past it so the test can end.
bool SendReturnsAtOnce(XManualClock& clock, XMessenger const& messenger, XStatus& status)
{
    // The status is stored before the flag is set, and the flag is what the caller waits on.
    std::atomic<bool> returned{false};
    std::thread sender([&] {
        // A copy made on the sending thread, so the caller's messenger is only read.
        XMessenger target(messenger);
        XMessage message(2);
        XMessage reply;
        status = target.SendMessage(&message, &reply);
        returned = true; // published after the status
    });
    bool const atOnce = Eventually([&] { return returned.load(); });
    // Moves the hand clock past the reply time-out, so a send stuck waiting returns and join
    // cannot hang.
    if (!atOnce)
        clock.AdvanceMilliseconds(kXPortTimeout + 1);
    sender.join();
    return atOnce;
}

TEST(LooperThreadTest, StoppedLooperRefusesNewMessagesAtOnce)
{
    XManualClock clock(1000000000);
    XScopedClock scoped(&clock);
    struct Case
    {
        char const* what;
        bool byQuit;
    } const cases[] = {
        {"Quit from another thread", true},
        {"the stop message", false},
    };
    // Stopped by Quit from outside or by the stop message, either way the looper must refuse at
    // once rather than queue.
    for (Case const& c : cases) {
        XLooper looper("stopping");
        Recorder handler;
        looper.AddHandler(&handler);
        OpaqueMPTaskID* thread = looper.Run();
        ASSERT_NE(thread, nullptr) << c.what;
        if (c.byQuit)
            looper.Quit();
        else
            looper.PostMessage(kXMsgStopLooper);
        ASSERT_TRUE(ThreadEnds(thread)) << c.what;

        EXPECT_EQ(looper.PostMessage(1, &handler, nullptr), kXErrFailed) << c.what;
        XStatus status = kXNoErr;
        EXPECT_TRUE(SendReturnsAtOnce(clock, XMessenger(&handler, &looper), status)) << c.what;
        EXPECT_NE(status, kXNoErr) << c.what;
        // After its thread ends, the thread no longer maps to this looper.
        EXPECT_EQ(XLooper::GetLooperForThread(thread), nullptr) << c.what;

        // Started again, it takes messages again.
        ASSERT_NE(looper.Run(), nullptr) << c.what;
        EXPECT_EQ(looper.PostMessage(1, &handler, nullptr), kXNoErr) << c.what;
        // The handler is destroyed before the looper, so it is removed first.
        looper.RemoveHandler(&handler);
    }
}

TEST(LooperThreadTest, SendersRacingTheLoopersDeletionAreAllAnswered)
{
    // Every synchronous send either gets a reply (the empty one at the latest) or is
    // refused: none may be left waiting for the time-out, which the hand clock never
    // reaches by itself.
    XManualClock clock(1000000000);
    XScopedClock scoped(&clock);
    constexpr int kRounds = 30;
    constexpr int kSenders = 2;
    for (int round = 0; round < kRounds; ++round) {
        auto* looper = new XLooper("racing");
        // The senders address the port, never the looper pointer that is about to be freed.
        XMessenger const address(looper->GetMsgPort());
        ASSERT_NE(looper->Run(), nullptr);
        std::atomic<int> sends{0};
        std::atomic<int> finished{0};
        std::vector<std::thread> senders;
        for (int i = 0; i < kSenders; ++i) {
            senders.emplace_back([&] {
                XMessenger target(address);
                for (;;) {
                    XMessage message(3);
                    XMessage reply;
                    // Any failed send ends a sender; only replies and refusals can finish the
                    // loop, since the hand clock never reaches the time-out by itself.
                    if (target.SendMessage(&message, &reply) != kXNoErr)
                        break;
                    ++sends;
                }
                ++finished;
            });
        }
        // At least four sends per sender, so the deletion falls among live sends.
        ASSERT_TRUE(Eventually([&] { return sends.load() >= 4 * kSenders; }));
        delete looper;
        bool const allAnswered = Eventually([&] { return finished.load() == kSenders; });
        // If a sender is stuck, the clock is moved past the time-out so the joins return before
        // the assertion fails.
        if (!allAnswered)
            clock.AdvanceMilliseconds(kXPortTimeout + 1);
        for (std::thread& sender : senders)
            sender.join();
        ASSERT_TRUE(allAnswered) << "round " << round;
    }
}

} // namespace
