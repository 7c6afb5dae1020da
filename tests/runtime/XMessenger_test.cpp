/*
 * Tests how XMessenger finds its target, how synchronous sends are answered, and how XInvoker
 * posts copies of its message. Two fixtures supply the looper: WorkerTest runs it on a thread of
 * its own, while HostTest binds it to the test's thread and dispatches only when a test calls
 * LoopIteration. A waited message carries flags that SendReply checks: delivered, source waiting
 * and reply sent. The tests show that a sender always gets back something: the real reply, or
 * kXMsgEmptyReply when the message or the target looper goes unanswered.
 */
#include "runtime/XMessenger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/XClock.h"
#include "platform/carbon/Multiprocessing.h"
#include "runtime/XInvoker.h"
#include "runtime/XLooper.h"
#include "runtime/XMessagePort.h"
#include "tests/platform/Eventually.h"
#include "tests/platform/WatchedThread.h"

namespace {

// Two codes, so the recorded codes tell an ask apart from the handler's answer.
constexpr unsigned int kAsk = 500;
constexpr unsigned int kAnswer = 501;

// Records what reaches it; a test decides how it answers.
class Responder : public XHandler
{
public:
    explicit Responder(char const* name = "responder") : XHandler(name) {}

    // Records one entry in each of the three vectors per message, so index i of every vector
    // describes the same message; onMessage runs only after recording, so an answering test still
    // sees the message counted.
    void ReceiveMessage(XMessage* message) override
    {
        codes.push_back(message->GetCode());
        void* source = nullptr;
        message->FindPointer("source", &source);
        sources.push_back(source);
        replyPorts.push_back(message->GetReplyPort());
        if (onMessage)
            onMessage(message);
    }

    std::vector<unsigned int> codes;
    std::vector<void*> sources;
    std::vector<int32_t> replyPorts;
    std::function<void(XMessage*)> onMessage;
};

// Answers every message with kAnswer and an int32 "n" one above the message's.
void AnswerWithNext(XMessage* message)
{
    // Worked example: an ask carrying n = 41 gets back code kAnswer with n = 42; the null XHandler
    // cast picks the overload that names no handler for a reply to this reply.
    XMessage reply(kAnswer);
    reply.AddInt32("n", message->GetInt32("n") + 1);
    message->SendReply(&reply, static_cast<XHandler*>(nullptr));
}

// A looper with a handler, running on a thread of its own until the test ends.
class WorkerTest : public ::testing::Test
{
protected:
    // The handler is added before Run so that the first message posted already finds it on the
    // worker thread.
    WorkerTest()
    {
        looper.AddHandler(&handler);
        looper.Run();
    }
    // The thread is taken before posting the stop so ThreadEnds can watch it end, and the handler
    // is removed only after that, when no turn can still dispatch to it.
    ~WorkerTest() override
    {
        OpaqueMPTaskID* thread = looper.GetThread();
        looper.PostMessage(kXMsgStopLooper);
        EXPECT_TRUE(ThreadEnds(thread));
        looper.RemoveHandler(&handler);
    }

    XLooper looper{"worker"};
    Responder handler{"handler"};
};

// A looper driven turn by turn on the test's own thread.
class HostTest : public ::testing::Test
{
protected:
    // StartupInit binds the looper to the calling thread without starting one, so nothing is
    // dispatched until a test runs a turn itself.
    HostTest()
    {
        looper.StartupInit();
        looper.AddHandler(&handler);
    }
    ~HostTest() override { looper.RemoveHandler(&handler); }

    XLooper looper{"host"};
    Responder handler{"handler"};
};

// ---- Addresses ---------------------------------------------------------------------------

TEST_F(HostTest, MessengerFromNamesResolvesOnceTheLooperExists)
{
    // Addressed by names alone: with no looper named "late" yet, the messenger is invalid and a
    // send fails.
    XMessenger messenger("late", "Handler");
    EXPECT_FALSE(messenger.IsValid());
    EXPECT_EQ(messenger.SendMessage(1u), kXErrFailed);
    {
        XLooper late("late");
        Responder target("handler");
        late.AddHandler(&target);
        late.StartupInit();
        // Once the looper exists the same messenger resolves its names at send time and the send
        // succeeds.
        EXPECT_EQ(messenger.SendMessage(2u), kXNoErr);
        late.LoopIteration(false);
        EXPECT_EQ(target.codes, std::vector<unsigned int>{2});
        // Resolving filled in the handler's token, so later sends need no name lookup.
        EXPECT_EQ(messenger.GetToken(), target.GetToken());
        late.RemoveHandler(&target);
    }
}

// The looper exists but no handler is named "later" yet, so the messenger keeps the looper's port
// with no token, and a handler added afterwards is never picked up.
TEST_F(HostTest, MessengerWhoseHandlerNameIsUnknownAddressesTheLooperForGood)
{
    XMessenger messenger("host", "later");
    EXPECT_TRUE(messenger.IsValid());
    EXPECT_FALSE(messenger.HasHandler());
    Responder later("later");
    looper.AddHandler(&later);
    looper.SetDefaultHandler(&handler);
    messenger.SendMessage(3u);
    looper.LoopIteration(false);
    EXPECT_TRUE(later.codes.empty());
    // A message with no handler token goes to the looper's default handler.
    EXPECT_EQ(handler.codes, std::vector<unsigned int>{3});
    looper.RemoveHandler(&later);
}

TEST_F(HostTest, MessengersCompareByAddressAndCopyTheirNames)
{
    // A messenger built from a handler takes its port from the handler's looper.
    XMessenger byHandler(&handler, nullptr);
    EXPECT_EQ(byHandler.GetPort(), looper.GetMsgPort());
    EXPECT_TRUE(byHandler.HasHandler());
    EXPECT_TRUE(byHandler == XMessenger(looper.GetMsgPort(), handler.GetToken()));
    EXPECT_FALSE(byHandler == XMessenger(looper.GetMsgPort()));
    Responder loose;
    // A handler in no looper gives neither port nor token, and both read -1.
    XMessenger none(&loose, nullptr);
    EXPECT_EQ(none.GetPort(), -1);
    EXPECT_EQ(none.GetToken(), -1);

    XMessenger named("host", "handler");
    XMessenger copy(named);
    XMessenger assigned;
    assigned = named;
    EXPECT_TRUE(copy == named); // names are not compared
    EXPECT_TRUE(copy.IsValid());
    EXPECT_TRUE(assigned.IsValid());
    // The names resolve to the same port and token as the messenger built from the handler, so the
    // two compare equal.
    EXPECT_TRUE(copy == byHandler);
}

TEST_F(HostTest, MessengerFindsItsTargetLooperAndHandler)
{
    XLooper* found = nullptr;
    // A handler target yields both the handler and its looper; a port-only messenger yields the
    // looper with no handler; an empty messenger clears found and cannot lock its target.
    EXPECT_EQ(XMessenger(&handler, nullptr).GetTarget(&found), &handler);
    EXPECT_EQ(found, &looper);
    EXPECT_EQ(XMessenger(looper.GetMsgPort()).GetTarget(&found), nullptr);
    EXPECT_EQ(found, &looper);
    EXPECT_EQ(XMessenger(&handler, nullptr).LockTarget(), kXNoErr);
    EXPECT_EQ(XMessenger().LockTarget(), kXErrFailed);
    EXPECT_EQ(XMessenger().GetTarget(&found), nullptr);
    EXPECT_EQ(found, nullptr);
}

TEST_F(HostTest, ReturnAddressAndReplyHandlerNameTheHandlersLooper)
{
    XMessage message(1);
    // The reply address is taken from the handler's looper at the time of the call; a handler with
    // no looper leaves -1 in port and token.
    message.SetReplyHandler(&handler);
    EXPECT_EQ(message.GetReplyPort(), looper.GetMsgPort());
    EXPECT_EQ(message.GetReplyToken(), handler.GetToken());
    EXPECT_TRUE(message.ReturnAddress() == XMessenger(&handler, nullptr));
    Responder loose;
    message.SetReplyHandler(&loose);
    EXPECT_EQ(message.GetReplyPort(), -1);
    EXPECT_EQ(message.GetReplyToken(), -1);
}

// ---- Synchronous sends and replies -------------------------------------------------------

TEST_F(HostTest, SyncSendOnTheTargetsOwnThreadDispatchesInPlace)
{
    // One pass answers and one does not, which shows how the reply message ends up in each case.
    struct Case
    {
        char const* what;
        bool answers;
        unsigned int replyCode;
    };
    for (Case const& c : {Case{"the reply is copied in", true, kAnswer}, Case{"no reply: left as it was", false, 7}}) {
        handler.onMessage = c.answers ? AnswerWithNext : nullptr;
        XMessage ask(kAsk);
        ask.AddInt32("n", 41);
        XMessage reply(7);
        // The target looper belongs to this thread, so the send cannot block waiting for another
        // thread: the handler runs inside SendMessage and any answer is copied into reply before
        // it returns.
        EXPECT_EQ(XMessenger(&handler, nullptr).SendMessage(&ask, &reply), kXNoErr) << c.what;
        EXPECT_EQ(handler.codes.back(), kAsk) << c.what;
        EXPECT_EQ(reply.GetCode(), c.replyCode) << c.what;
        if (c.answers) {
            EXPECT_EQ(reply.GetInt32("n"), 42) << c.what;
        }
        // Once the send returns, the ask points at no reply slot.
        EXPECT_EQ(ask.GetReplySlot(), nullptr) << c.what;
    }
}

TEST(MessengerTest, SyncSendToALooperWithoutAThreadAnswersAtOnceWithTheEmptyReply)
{
    // The looper never ran, so no thread could answer. The send returns at once, changes only the
    // reply's code to kXMsgEmptyReply and keeps its fields.
    XLooper idle("idle");
    XMessage ask(kAsk);
    XMessage reply(3);
    reply.AddInt32("kept", 1);
    EXPECT_EQ(XMessenger(&idle, nullptr).SendMessage(&ask, &reply), kXNoErr);
    EXPECT_EQ(reply.GetCode(), kXMsgEmptyReply);
    EXPECT_EQ(reply.GetInt32("kept"), 1);
    // The message was still posted, without a reply address.
    XMessage posted;
    // A timeout of 0 reads the queued message without waiting; it carries no reply port because
    // nobody is left to wait.
    EXPECT_EQ(posted.ReadPort(idle.GetMsgPort(), 0), kXNoErr);
    EXPECT_EQ(posted.GetReplyPort(), -1);
}

TEST_F(WorkerTest, SyncSendIsAnsweredBySendReplyOnTheTargetsThread)
{
    handler.onMessage = AnswerWithNext;
    // Twenty round trips, each with its own n, check that every reply pairs with its own ask and
    // is marked as a reply.
    for (int n = 0; n < 20; ++n) {
        XMessage ask(kAsk);
        ask.AddInt32("n", n);
        XMessage reply;
        ASSERT_EQ(XMessenger(&handler, nullptr).SendMessage(&ask, &reply), kXNoErr);
        EXPECT_EQ(reply.GetCode(), kAnswer);
        EXPECT_EQ(reply.GetInt32("n"), n + 1);
        EXPECT_TRUE(reply.IsReply());
    }
}

// The handler has no onMessage, so the message is dropped unanswered after dispatch, and that
// alone sends the empty reply that frees the sender.
TEST_F(WorkerTest, UnansweredWaitedMessageReleasesItsSender)
{
    XMessage ask(kAsk);
    XMessage reply(1);
    EXPECT_EQ(XMessenger(&handler, nullptr).SendMessage(&ask, &reply), kXNoErr);
    EXPECT_EQ(reply.GetCode(), kXMsgEmptyReply);
}

TEST_F(WorkerTest, ReplyCanWaitForTheAnswerToItself)
{
    std::atomic<unsigned int> answerCode{0};
    // The handler answers and then blocks until the test answers that reply in turn, so two
    // threads each wait on the other once.
    handler.onMessage = [&](XMessage* message) {
        XMessage reply(kAnswer);
        XMessage answer;
        if (message->SendReply(&reply, &answer, 0, 0) == kXNoErr)
            answerCode = answer.GetCode();
    };
    XMessage ask(kAsk);
    XMessage reply;
    ASSERT_EQ(XMessenger(&handler, nullptr).SendMessage(&ask, &reply), kXNoErr);
    EXPECT_EQ(reply.GetCode(), kAnswer);
    // The handler waits on its reply, so the reply carries the source-waiting flag and can be
    // answered here.
    EXPECT_TRUE(reply.IsSourceWaiting());
    EXPECT_EQ(reply.SendReply(77u, static_cast<XHandler*>(nullptr)), kXNoErr);
    // The answer reaches the handler on the worker thread, so the test polls the atomic until it
    // is set.
    SleepUntil([&] { return answerCode.load() != 0; });
    EXPECT_EQ(answerCode.load(), 77u);
}

TEST(MessengerTest, SenderIsReleasedWhenTheTargetLooperGoesWithTheMessageUnread)
{
    // Allocated with new so the test can destroy it while the sender is still blocked.
    auto* target = new XLooper("target");
    // StartupInit on a short-lived thread gives the looper a thread that never runs a turn, so the
    // sender blocks on the send.
    std::thread([&] { target->StartupInit(); }).join(); // has a thread, runs no turns
    XMessage reply(1);
    XStatus status = kXErrFailed;
    WatchedThread sender([&] {
        XMessage ask(kAsk);
        status = XMessenger(target, nullptr).SendMessage(&ask, &reply);
    });
    // The message waits in the target's port until the target goes.
    auto queued = [&] {
        // The port list is shared across threads and is read here under its mutex.
        XSmartLock hold(&gPortListMutex);
        return XMsgPort::GetPortFromHandle(target->GetMsgPort())->GetCount();
    };
    // Destroying the target only once the ask is queued tests the release of a sender whose
    // message sits unread in the port.
    EXPECT_TRUE(Eventually([&] { return queued() > 0; })) << "the message never reached the port";
    delete target; // also frees a sender that never got so far
    sender.Join("the sender");
    // The sender still returns kXNoErr, so callers tell this case apart by the empty reply code.
    EXPECT_EQ(status, kXNoErr);
    EXPECT_EQ(reply.GetCode(), kXMsgEmptyReply);
}

TEST(MessengerTest, SyncSendGivesUpAfterItsReplyTimeout)
{
    // The manual clock stands in for real time, so the reply timeout can pass without a real wait.
    XManualClock clock(1000000000);
    XScopedClock scoped(&clock);
    XLooper target("deaf");
    std::thread([&] { target.StartupInit(); }).join(); // has a thread, runs no turns
    std::atomic<bool> done{false};
    XStatus status = kXNoErr;
    uint64_t waitedNs = 0;
    WatchedThread sender([&] {
        XMessage ask(kAsk);
        XMessage reply;
        uint64_t const start = clock.Now();
        status = XMessenger(&target, nullptr).SendMessage(&ask, &reply);
        waitedNs = clock.Now() - start;
        done = true;
    });
    // The clock moves in large steps until the sender gives up.
    StepUntil([&] { return done.load(); }, [&] { clock.AdvanceMilliseconds(20000); });
    sender.Join("the sender");
    EXPECT_EQ(status, kXErrFailed);
    // kXPortTimeout is multiplied by a million to compare it with nanoseconds, so the sender
    // waited at least the full timeout before giving up.
    EXPECT_GE(waitedNs, uint64_t(kXPortTimeout) * 1000000u);
}

TEST(MessengerTest, ReplyIsRefusedUnlessAWaitingSenderIsStillUnanswered)
{
    struct Case
    {
        char const* what;
        uint32_t flags;
        int32_t replyPort;
    };
    // Each case lacks exactly one condition SendReply needs: delivered, source waiting, not yet
    // answered, and a reply port.
    Case const cases[] = {
        {"never posted", kXMsgSourceWaiting, 3},
        {"nobody waits", kXMsgDelivered, 3},
        {"already answered", kXMsgDelivered | kXMsgSourceWaiting | kXMsgReplySent, 3},
        {"no reply port", kXMsgDelivered | kXMsgSourceWaiting, -1},
    };
    for (Case const& c : cases) {
        XMessage message(1);
        message.SetFlags(c.flags);
        message.SetReplyPort(c.replyPort);
        XMessage reply(2);
        EXPECT_EQ(message.SendReply(&reply, static_cast<XHandler*>(nullptr)), kXErrRefused) << c.what;
        // The overload that waits for an answer to the reply applies the same checks.
        EXPECT_EQ(message.SendReply(&reply, static_cast<XMessage*>(nullptr), 0, 0), kXErrRefused) << c.what;
    }
}

TEST(MessengerTest, CopyOfAWaitedMessageDestroyedUnansweredReleasesTheSender)
{
    struct Case
    {
        char const* what;
        bool assigned;
    };
    for (Case const& c : {Case{"copy-constructed", false}, Case{"assigned", true}}) {
        int32_t const target = XMsgPort::CreatePort("target", 255);
        int32_t const sender = XMsgPort::CreatePort("sender", 255);
        XMessage ask(kAsk);
        // Posting with sender as the reply port marks the received copy as one whose source waits.
        ASSERT_EQ(ask.Post(target, -1, sender, -1), kXNoErr) << c.what;
        XMessage received;
        ASSERT_EQ(received.ReadPort(target, 0), kXNoErr) << c.what;
        ASSERT_TRUE(received.IsSourceWaiting()) << c.what;

        XMessage reply;
        {
            // User code keeps a copy and lets it go unanswered.
            auto kept = c.assigned ? std::make_unique<XMessage>() : std::make_unique<XMessage>(received);
            if (c.assigned)
                *kept = received;
            // While the copy lives, the sender must not have been released yet.
            EXPECT_EQ(reply.ReadPort(sender, 0), kXErrFailed) << c.what << ": released too early";
        }
        // Destroying the copy unanswered sent one empty reply to the sender, even though received
        // is still alive.
        ASSERT_EQ(reply.ReadPort(sender, 0), kXNoErr) << c.what;
        EXPECT_EQ(reply.GetCode(), kXMsgEmptyReply) << c.what;
        XMsgPort::DeletePort(target);
        XMsgPort::DeletePort(sender);
    }
}

TEST(MessengerTest, AMessageIsAnsweredOnlyOnce)
{
    int32_t const port = XMsgPort::CreatePort("sender", 255);
    {
        XMessage message(1);
        message.SetFlags(kXMsgDelivered | kXMsgSourceWaiting);
        message.SetReplyPort(port);
        // The first answer sets the reply-sent flag, so the second one is refused.
        EXPECT_EQ(message.SendReply(2u, static_cast<XHandler*>(nullptr)), kXNoErr);
        EXPECT_EQ(message.SendReply(3u, static_cast<XHandler*>(nullptr)), kXErrRefused);
    } // answered: its destruction sends nothing more
    XMessage reply;
    EXPECT_EQ(reply.ReadPort(port, 0), kXNoErr);
    EXPECT_EQ(reply.GetCode(), 2u);
    // Only one message reached the port: neither the refused answer nor the destruction added
    // another.
    EXPECT_EQ(reply.ReadPort(port, 0), kXErrFailed);
    XMsgPort::DeletePort(port);
}

// ---- Invokers ----------------------------------------------------------------------------

TEST_F(HostTest, InvokeSendsACopyThatNamesTheInvoker)
{
    Responder replies("replies");
    looper.AddHandler(&replies);
    // The invoker takes ownership of the new XMessage.
    XInvoker invoker(new XMessage(60), &handler, nullptr);
    invoker.SetHandlerForReply(&replies);
    XMessage given(61);
    given.AddInt32("x", 1);
    EXPECT_EQ(invoker.Invoke(), kXNoErr);
    // Both Invoke with no argument and Invoke with a given message post a copy carrying a "source"
    // pointer to the invoker and the reply port of the reply handler's looper.
    EXPECT_EQ(invoker.Invoke(&given), kXNoErr);
    // A single turn dispatches both queued messages.
    looper.LoopIteration(false);
    EXPECT_EQ(handler.codes, (std::vector<unsigned int>{60, 61}));
    EXPECT_EQ(handler.sources, (std::vector<void*>{&invoker, &invoker}));
    EXPECT_EQ(handler.replyPorts, (std::vector<int32_t>{looper.GetMsgPort(), looper.GetMsgPort()}));
    EXPECT_FALSE(given.GetArraySize(kXPointerType, "source") > 0); // the given message is untouched
    EXPECT_EQ(invoker.GetCode(), 60u);
    EXPECT_EQ(invoker.GetHandlerForReply(), &replies);
    looper.RemoveHandler(&replies);
}

TEST_F(HostTest, InvokingWithAWaitedMessageLeavesItsAnswerToItsReceiver)
{
    Responder replies("replies");
    looper.AddHandler(&replies);
    // These raw ports play the waiting sender and its inbox, so received really is a waited
    // message.
    int32_t const sender = XMsgPort::CreatePort("sender", 255);
    int32_t const inbox = XMsgPort::CreatePort("inbox", 255);
    XMessage ask(kAsk);
    ASSERT_EQ(ask.Post(inbox, -1, sender, -1), kXNoErr);
    XMessage received;
    ASSERT_EQ(received.ReadPort(inbox, 0), kXNoErr);

    XInvoker invoker(nullptr, &handler, nullptr);
    invoker.SetHandlerForReply(&replies);
    EXPECT_EQ(invoker.Invoke(&received), kXNoErr);
    looper.LoopIteration(false);
    // The invoker posts a copy whose sender does not wait, so dropping that copy sends no empty
    // reply to replies.
    EXPECT_TRUE(replies.codes.empty()); // no empty reply from the invoker's spent copy
    XMessage reply;
    EXPECT_EQ(reply.ReadPort(sender, 0), kXErrFailed); // the sender still waits for received
    // Answering received itself is what frees the sender.
    EXPECT_EQ(received.SendReply(kAnswer, static_cast<XHandler*>(nullptr)), kXNoErr);
    ASSERT_EQ(reply.ReadPort(sender, 0), kXNoErr);
    EXPECT_EQ(reply.GetCode(), kAnswer);
    XMsgPort::DeletePort(sender);
    XMsgPort::DeletePort(inbox);
    looper.RemoveHandler(&replies);
}

TEST_F(HostTest, InvokeFailsWithoutAMessageOrATarget)
{
    XInvoker noMessage(&handler);
    // With no message there is nothing to send; GetCode then reads 0.
    EXPECT_EQ(noMessage.Invoke(), kXErrFailed);
    EXPECT_EQ(noMessage.GetCode(), 0u);
    XInvoker noTarget(new XMessage(1), XMessenger("nowhere", nullptr));
    // The names find no looper, so the invoker has no port and delivers nothing, as the empty code
    // list after a turn shows.
    EXPECT_EQ(noTarget.Invoke(), kXErrFailed);
    looper.LoopIteration(false);
    EXPECT_TRUE(handler.codes.empty());
}

TEST_F(HostTest, SetTargetReportsWhetherTheAddressHasAPort)
{
    Responder loose;
    struct Case
    {
        char const* what;
        std::function<XStatus(XInvoker&)> aim;
        XStatus expected;
    };
    // SetTarget returns kXNoErr only when the new address resolves to a port.
    Case const cases[] = {
        {"attached handler", [&](XInvoker& i) { return i.SetTarget(&handler, nullptr); }, kXNoErr},
        {"handler without looper", [&](XInvoker& i) { return i.SetTarget(&loose, nullptr); }, kXErrFailed},
        {"names of a looper", [](XInvoker& i) { return i.SetTarget(XMessenger("host", "handler")); }, kXNoErr},
        {"names of no looper", [](XInvoker& i) { return i.SetTarget(XMessenger("none", "x")); }, kXErrFailed},
    };
    for (Case const& c : cases) {
        XInvoker invoker;
        EXPECT_EQ(c.aim(invoker), c.expected) << c.what;
    }
    XInvoker invoker(&handler);
    EXPECT_EQ(invoker.SetMessage(new XMessage(5)), kXNoErr);
    // SetMessage takes ownership of the new message.
    EXPECT_EQ(invoker.SetMessage(new XMessage(6)), kXNoErr); // the old one is deleted
    EXPECT_EQ(invoker.GetMessage()->GetCode(), 6u);
    XLooper* found = nullptr;
    EXPECT_EQ(invoker.GetTarget(&found), &handler);
    EXPECT_TRUE(invoker.GetMessenger() == XMessenger(&handler, nullptr));
}

} // namespace
