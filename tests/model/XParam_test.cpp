/*
 * Tests how parameters notify their watchers: inline calls for watchers on the setting thread,
 * posted notices for watchers on other loopers, deferred value changes, going-away notices on
 * destruction, registry paths, and races between setting, removing and destroying. WorkerLooper
 * runs a looper on a thread of its own, and its Sync method waits for everything queued before it.
 * LoopGate blocks that loop so that later notices pile up behind it. The fixture gives each test
 * two FloatParams that share one description, plus a ParamJournal that puts the entries of several
 * recorders into one ordered list. The exit test runs in a child process because the exit flag it
 * raises is never lowered.
 */
#include "model/XParam.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/FloatParam.h"
#include "model/XParamRegistry.h"
#include "runtime/XLooper.h"
#include "ParamRecorder.h"
#include "tests/model/ParamRecord.h"

namespace {

using Codes = std::vector<unsigned int>;
using Journal = std::vector<std::string>;

// The default name "Level" is the name an unregistered parameter reports, as
// PathPartsComeFromTheRegisteredPath checks at its end.
XParamInfo numberRecord(char const* name = "Level")
{
    return ParamRecord(1, name, kUnitsPlain, 0.0, 100.0, 101);
}

// A looper whose loop runs on a thread of its own for the life of the object.
class WorkerLooper
{
public:
    // The looper is created on the heap and belongs to this object until the destructor deletes
    // it.
    WorkerLooper() : m_Looper(new XLooper("params worker"))
    {
        m_Looper->Run();
        // The loop has recorded its thread once a round trip through it has completed.
        Sync();
    }
    // Each test declares its worker before its handlers, so the handlers are destroyed first; each
    // test also removes its handlers from the looper explicitly.
    ~WorkerLooper() { delete m_Looper; }

    XLooper& operator*() { return *m_Looper; }
    XLooper* operator->() { return m_Looper; }

    // Returns once every message posted to the looper before the call has been handled.
    void Sync()
    {
        // The fence is a local object, so it must be removed from the looper before Sync returns.
        // Because messages are handled in posting order, the fence's own message is handled last
        // of all, after every earlier one.
        Fence fence;
        m_Looper->AddHandler(&fence);
        fence.PostMessage(kFenceCode);
        // This blocks the calling thread, so calling Sync on the worker's own thread would never
        // return.
        fence.done.get_future().wait();
        m_Looper->RemoveHandler(&fence);
    }

private:
    static constexpr unsigned int kFenceCode = 0x66656E63; // 'fenc'
    // Any other code is ignored. Each Fence posts exactly one message, so set_value runs at most
    // once on its promise.
    struct Fence : XHandler
    {
        std::promise<void> done;
        void ReceiveMessage(XMessage* message) override
        {
            if (message->GetCode() == kFenceCode)
                done.set_value();
        }
    };

    XLooper* m_Looper;
};

// Holds the worker's loop inside one message until released, so that later posts queue.
class LoopGate : public XHandler
{
public:
    static constexpr unsigned int kHoldCode = 0x686F6C64; // 'hold'

    // Other codes go to the base handler. The hold code signals entered and then keeps the loop
    // thread inside this call until release is set, so any test that posts it must set release.
    void ReceiveMessage(XMessage* message) override
    {
        if (message->GetCode() != kHoldCode)
            return XHandler::ReceiveMessage(message);
        entered.set_value();
        release.get_future().wait();
    }

    // Each promise can be fulfilled only once, so one gate can hold the loop only once.
    std::promise<void> entered;
    std::promise<void> release;
};

// A numeric parameter that records the notices it hears as a watcher, without touching
// the sender.
class RecordingParam : public FloatParam
{
public:
    RecordingParam() : FloatParam(&s_Info) {}
    // This replaces the behaviour a FloatParam has as a watcher, where it passes each notice on to
    // its own watchers (see ParameterWatchingAnotherPassesEachNoticeOnWithItsCode). Here the
    // notice is only recorded.
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override
    {
        recorder.ParamMessage(code, param, userData);
    }
    NoticeRecorder recorder;

private:
    static XParamInfo const s_Info;
};

// The description is static, so it outlives every RecordingParam that points to it.
XParamInfo const RecordingParam::s_Info = numberRecord("Recorder");

class XParamTest : public ::testing::Test
{
protected:
    // This must be declared before a and b, because members are built in declaration order and
    // both parameters take its address.
    XParamInfo info = numberRecord();
    FloatParam a{&info};
    FloatParam b{&info};
    ParamJournal journal;
};

} // namespace

// ---- Watchers on the calling thread ------------------------------------------------------

TEST_F(XParamTest, WatcherOnTheCallingThreadIsCalledBeforeTheSetterReturns)
{
    // The detached recorder has no looper. The attached recorder belongs to a looper that this
    // thread runs. Both must be called before SetValue returns.
    NoticeRecorder detached("detached");
    XLooper here("here");
    // StartupInit makes the current thread the looper's thread, so a watcher attached to it counts
    // as local.
    here.StartupInit(); // this thread runs the looper
    NoticeRecorder attached("attached");
    here.AddHandler(&attached);
    a.AddWatcher(&detached, 5, false);
    a.AddWatcher(&attached, 0, false);

    EXPECT_TRUE(a.SetValue(10.0, true));

    ASSERT_EQ(detached.Count(), 1u);
    ASSERT_EQ(attached.Count(), 1u);
    EXPECT_EQ(detached.Notices()[0].param, &a);
    EXPECT_EQ(detached.Notices()[0].userData, 5);
    EXPECT_EQ(attached.Notices()[0].code, kParamChanged);
    a.RemoveWatcher(&detached);
    a.RemoveWatcher(&attached);
    here.RemoveHandler(&attached);
}

// Journal entries are written as name:code. ReadValue announces kParamInputChanged, which appears
// as 1000001; kParamChanged appears as 1000000 in later tests.
TEST_F(XParamTest, WatchersHearInOrderOfAdditionAndThenTheSignal)
{
    NoticeRecorder first("first", &journal);
    NoticeRecorder second("second", &journal);
    a.AddWatcher(&first, 0, false);
    a.AddWatcher(&second, 0, false);
    SignalRecorder signal(a, "signal", &journal);

    a.ReadValue(3.0, true);

    EXPECT_EQ(journal.Entries(), (Journal{"first:1000001", "second:1000001", "signal"}));
    a.RemoveWatcher(&first);
    a.RemoveWatcher(&second);
}

// Adding the same handler again creates a separate record with its own userData. RemoveWatcher
// takes away one record at a time, starting with the earliest.
TEST_F(XParamTest, WatcherAddedTwiceHearsTwiceUntilRemovedTwice)
{
    NoticeRecorder watcher;
    a.AddWatcher(&watcher, 1, false);
    a.AddWatcher(&watcher, 2, false);
    EXPECT_EQ(a.CountWatchers(), 2);

    a.SetValue(1.0, true);
    ASSERT_EQ(watcher.Count(), 2u);
    EXPECT_EQ(watcher.Notices()[0].userData, 1);
    EXPECT_EQ(watcher.Notices()[1].userData, 2);

    a.RemoveWatcher(&watcher);
    EXPECT_FALSE(a.HasWatcher(&watcher, 1)) << "the first record goes";
    EXPECT_TRUE(a.HasWatcher(&watcher, 2));
    a.SetValue(2.0, true);
    EXPECT_EQ(watcher.Count(), 3u);
    a.RemoveWatcher(&watcher);
    a.RemoveWatcher(&watcher);
    EXPECT_EQ(a.CountWatchers(), 0);
    // A null watcher is never counted, and adding one is ignored even when sendNow is true.
    EXPECT_FALSE(a.HasWatcher(nullptr, 0));
    a.AddWatcher(nullptr, 0, true);
    EXPECT_EQ(a.CountWatchers(), 0);
}

TEST_F(XParamTest, SendNowReachesOnlyTheNewWatcherWithoutSignal)
{
    NoticeRecorder old;
    NoticeRecorder added;
    a.AddWatcher(&old, 0, false);
    SignalRecorder signal(a);

    // sendNow delivers a single kParamChanged to the new watcher only, with that watcher's
    // userData. Existing watchers and the signal hear nothing.
    a.AddWatcher(&added, 9, true);

    ASSERT_EQ(added.Count(), 1u);
    EXPECT_EQ(added.Notices()[0].code, kParamChanged);
    EXPECT_EQ(added.Notices()[0].userData, 9);
    EXPECT_EQ(old.Count(), 0u);
    EXPECT_EQ(signal.Count(), 0u);
    a.RemoveWatcher(&old);
    a.RemoveWatcher(&added);
}

TEST_F(XParamTest, NotifyExceptLeavesOneWatcherOut)
{
    NoticeRecorder left("left", &journal);
    NoticeRecorder told("told", &journal);
    a.AddWatcher(&left, 0, false);
    a.AddWatcher(&told, 0, false);
    SignalRecorder signal(a, "signal", &journal);

    // The excluded handler is skipped, but the signal is still emitted after the other watchers.
    a.NotifyExcept(kParamChanged, &left);

    EXPECT_EQ(journal.Entries(), (Journal{"told:1000000", "signal"}));
    a.RemoveWatcher(&left);
    a.RemoveWatcher(&told);
}

TEST_F(XParamTest, ParameterWatchingAnotherPassesEachNoticeOnWithItsCode)
{
    NoticeRecorder watcher;
    // b watches a, and local watches b. b repeats every code it hears from a, with itself as the
    // parameter: SetValue gives kParamChanged, ReadValue gives kParamInputChanged, and Notify
    // passes its code through unchanged.
    a.AddWatcher(&b, 0, false);
    b.AddWatcher(&watcher, 0, false);

    a.SetValue(1.0, true);
    a.ReadValue(2.0, true);
    a.Notify(kParamBind);

    EXPECT_EQ(watcher.Codes(), (Codes{kParamChanged, kParamInputChanged, kParamBind}));
    EXPECT_EQ(watcher.Notices()[0].param, &b);
    b.RemoveWatcher(&watcher);
    a.RemoveWatcher(&b);
}

// ---- Deferral ----------------------------------------------------------------------------

TEST_F(XParamTest, DeferredChangesAreAnnouncedOnceEachInOrderOfFirstChange)
{
    NoticeRecorder watchA("a", &journal);
    NoticeRecorder watchB("b", &journal);
    // Watchers are added to b before a. This shows that the flush order follows which parameter
    // changed first, not the order in which watchers were added.
    b.AddWatcher(&watchB, 0, false);
    a.AddWatcher(&watchA, 0, false);
    SignalRecorder signalA(a, "signal a", &journal);
    SignalRecorder signalB(b, "signal b", &journal);

    // Deferral is controlled by a static counter, so it applies to every parameter at once.
    XParam::DisableValueChgNotifies();
    a.SetValue(1.0, true);
    b.ReadValue(5.0, true);
    a.SetValue(2.0, true);
    a.ReadValue(3.0, true);
    EXPECT_TRUE(journal.Entries().empty());
    XParam::EnableValueChgNotifies();

    // a changed three times and gets one notice. b was changed only through ReadValue, yet it is
    // announced as kParamChanged (1000000). a comes first because it changed first, and each
    // parameter's signal directly follows its watchers.
    EXPECT_EQ(journal.Entries(), (Journal{"a:1000000", "signal a", "b:1000000", "signal b"}));
    a.RemoveWatcher(&watchA);
    b.RemoveWatcher(&watchB);
}

TEST_F(XParamTest, NestedDeferralDeliversAtTheLastEnable)
{
    NoticeRecorder watcher;
    a.AddWatcher(&watcher, 0, false);

    // Disables nest. Only the enable that matches the outermost disable delivers the pending
    // changes.
    XParam::DisableValueChgNotifies();
    XParam::DisableValueChgNotifies();
    a.SetValue(1.0, true);
    XParam::EnableValueChgNotifies();
    EXPECT_EQ(watcher.Count(), 0u);
    XParam::EnableValueChgNotifies();
    EXPECT_EQ(watcher.Codes(), Codes{kParamChanged});
    a.RemoveWatcher(&watcher);
}

TEST_F(XParamTest, UnbalancedEnableKeepsTheCounterAtZero)
{
    NoticeRecorder watcher;
    a.AddWatcher(&watcher, 0, false);

    // An enable with the counter at zero leaves it at zero. The disable and enable that follow
    // therefore behave as if this extra enable had never happened.
    XParam::EnableValueChgNotifies();
    EXPECT_EQ(watcher.Count(), 0u);
    XParam::DisableValueChgNotifies();
    a.SetValue(1.0, true);
    XParam::EnableValueChgNotifies();
    EXPECT_EQ(watcher.Count(), 1u) << "one enable balances one disable after the unbalanced one";
    a.SetValue(2.0, true);
    EXPECT_EQ(watcher.Count(), 2u);
    a.RemoveWatcher(&watcher);
}

TEST_F(XParamTest, OtherCodesAreDeliveredAtOnceWhileValuesAreDeferred)
{
    NoticeRecorder watcher;
    a.AddWatcher(&watcher, 0, false);

    XParam::DisableValueChgNotifies();
    // Codes other than value changes still go out at once while deferral is on, as long as the
    // parameter has no pending change.
    a.Notify(kParamBind);
    EXPECT_EQ(watcher.Codes(), Codes{kParamBind});
    a.SetValue(1.0, true);
    a.Notify(kParamBind);
    EXPECT_EQ(watcher.Codes(), Codes{kParamBind}) << "a pending parameter delivers nothing";
    XParam::EnableValueChgNotifies();
    // The pending change is flushed after the bind notice that was delivered earlier.
    EXPECT_EQ(watcher.Codes(), (Codes{kParamBind, kParamChanged}));
    a.RemoveWatcher(&watcher);
}

TEST_F(XParamTest, DestroyingADeferredParameterTellsItsWatchersAndTheFlushSkipsIt)
{
    NoticeRecorder watcher;
    auto* doomed = new FloatParam(&info);
    doomed->AddWatcher(&watcher, 0, false);
    a.AddWatcher(&watcher, 0, false);

    XParam::DisableValueChgNotifies();
    doomed->SetValue(1.0, true);
    a.SetValue(1.0, true);
    // Deleting a parameter with a pending change sends kParamGoingAway immediately and drops its
    // pending entry, so the flush reaches only a.
    delete doomed;
    EXPECT_EQ(watcher.Codes(), Codes{kParamGoingAway});
    XParam::EnableValueChgNotifies();

    EXPECT_EQ(watcher.Codes(), (Codes{kParamGoingAway, kParamChanged}));
    EXPECT_EQ(watcher.Notices()[1].param, &a);
    a.RemoveWatcher(&watcher);
}

// A watcher of an earlier deferred parameter may destroy a later one while the deferred
// notices are delivered; the later one must not be reached afterwards.
TEST_F(XParamTest, FlushSurvivesAWatcherThatDestroysALaterDeferredParameter)
{
    // Deletes its victim on the first kParamChanged it hears and clears the pointer, so the victim
    // is deleted only once.
    struct Destroyer : XHandler
    {
        XParam* victim = nullptr;
        void ParamMessage(unsigned int code, XParam*, int32_t) override
        {
            if (code == kParamChanged && victim) {
                delete victim;
                victim = nullptr;
            }
        }
    };
    Destroyer destroyer;
    NoticeRecorder victimWatcher;
    auto* victim = new FloatParam(&info);
    destroyer.victim = victim;
    a.AddWatcher(&destroyer, 0, false);
    victim->AddWatcher(&victimWatcher, 0, false);

    XParam::DisableValueChgNotifies();
    // a changes first, so its watcher runs first in the flush and deletes victim before victim's
    // turn comes. The flush must then skip victim.
    a.SetValue(1.0, true);
    victim->SetValue(1.0, true);
    XParam::EnableValueChgNotifies();

    EXPECT_EQ(destroyer.victim, nullptr);
    // victim's watcher hears the going-away notice from the delete, but never the change that was
    // pending.
    EXPECT_EQ(victimWatcher.Codes(), Codes{kParamGoingAway});
    a.RemoveWatcher(&destroyer);
}

// ---- Going away --------------------------------------------------------------------------

TEST_F(XParamTest, DestroyedParameterTellsItsWatchersAndLeavesItsPath)
{
    NoticeRecorder watcher;
    auto* doomed = new FloatParam(&info);
    ASSERT_TRUE(doomed->Register("mixer\\Level"));
    ASSERT_EQ(FindParam("mixer\\Level"), doomed);
    doomed->AddWatcher(&watcher, 4, false);
    SignalRecorder signal(*doomed);

    // On destruction, every watcher hears kParamGoingAway with its own userData, the signal fires
    // once, and the registered path is removed.
    delete doomed;

    ASSERT_EQ(watcher.Count(), 1u);
    EXPECT_EQ(watcher.Notices()[0].code, kParamGoingAway);
    EXPECT_EQ(watcher.Notices()[0].userData, 4);
    EXPECT_EQ(signal.Count(), 1u);
    EXPECT_EQ(FindParam("mixer\\Level"), nullptr);
}

// ---- Paths -------------------------------------------------------------------------------

TEST_F(XParamTest, RegisterEntersOnePathAndGivesUpTheOldOne)
{
    EXPECT_TRUE(a.Register("gui\\meters\\Peak Hold"));
    // With extra arguments the path is used as a printf-style format. Registering here gives up
    // "gui\meters\Peak Hold".
    EXPECT_TRUE(a.Register("ch%d\\%s", 3, "Gain"));
    EXPECT_EQ(FindParam("gui\\meters\\Peak Hold"), nullptr);
    // Lookup ignores case, since "ch3\gain" finds "ch3\Gain", while GetFullPath keeps the case as
    // it was registered.
    EXPECT_EQ(FindParam("ch3\\gain"), &a);
    EXPECT_STREQ(a.GetFullPath().CStr(), "ch3\\Gain");

    // A path that is already taken is refused. b stays unregistered, and a keeps the entry.
    EXPECT_FALSE(b.Register("ch3\\Gain")) << "taken";
    EXPECT_STREQ(b.GetFullPath().CStr(), "");
    EXPECT_EQ(FindParam("ch3\\Gain"), &a);

    // Without arguments the string is not treated as a format, so the % stays literal.
    EXPECT_TRUE(b.Register("100%\\x")) << "a path alone is literal";
    EXPECT_EQ(FindParam("100%\\x"), &b);
    // A 1024-character path, a null pointer and an empty string are all refused.
    EXPECT_FALSE(b.Register(std::string(1024, 'p').c_str()));
    EXPECT_FALSE(b.Register(static_cast<char const*>(nullptr)));
    EXPECT_FALSE(b.Register("")) << "an empty path could never be given up";
    EXPECT_EQ(FindParam("\\x"), nullptr);
    EXPECT_EQ(FindParam("100%\\x"), nullptr) << "a refused path still gives up the old";

    a.UnRegister();
    EXPECT_STREQ(a.GetFullPath().CStr(), "");
    EXPECT_EQ(FindParam("ch3\\Gain"), nullptr);
}

TEST_F(XParamTest, UnRegisterLeavesAPathThatAnotherParameterTookOver)
{
    ASSERT_TRUE(a.Register("desk\\Fader"));
    // Removing the entry directly from the registry leaves a still believing it holds the path.
    // UnRegister must therefore check that the entry still points to a before removing it, or b
    // would lose its path.
    ASSERT_EQ(ParamRegistry().Remove("desk\\Fader"), &a);
    ASSERT_TRUE(b.Register("desk\\Fader"));

    a.UnRegister();

    EXPECT_EQ(FindParam("desk\\Fader"), &b);
    b.UnRegister();
}

TEST_F(XParamTest, PathPartsComeFromTheRegisteredPath)
{
    struct Case
    {
        char const* path;
        char const* name;
        char const* parent;
        int32_t index;
    };
    // The name is the part after the last backslash. The parent path is the rest, with slashes in
    // place of backslashes. A parent that is a number, such as "3", gives the path index; any
    // other parent gives 0. With a trailing backslash the name falls back to the description's
    // name, "Level".
    Case const cases[] = {
        {"gui\\meters\\Peak Hold", "Peak Hold", "gui/meters", 0},
        {"3\\Gain", "Gain", "3", 3},
        {"global\\SyncMode", "SyncMode", "global", 0},
        {"sends\\", "Level", "", 0}, // no other test has registered below "sends"
        {"Solo", "Solo", "", 0},
    };
    // The same parameter is registered again on each pass, giving up the previous path each time.
    for (Case const& c : cases) {
        ASSERT_TRUE(a.Register(c.path)) << c.path;
        EXPECT_STREQ(a.GetName(), c.name) << c.path;
        EXPECT_STREQ(a.GetPath(), c.parent) << c.path;
        EXPECT_EQ(a.GetPathIndex(), c.index) << c.path;
        EXPECT_STREQ(a.GetFullPath().CStr(), c.path) << "unchanged by the look-ups";
    }
    a.UnRegister();
    EXPECT_STREQ(a.GetName(), "Level") << "unregistered: the description's name";
}

// ---- Across threads ----------------------------------------------------------------------

TEST_F(XParamTest, WatcherOnAnotherThreadGetsAPostedNoticeAndTheSignalFollowsHere)
{
    WorkerLooper worker;
    NoticeRecorder remote("remote", &journal);
    worker->AddHandler(&remote);
    a.AddWatcher(&remote, 77, false);
    SignalRecorder signal(a, "signal", &journal);

    // The remote handler belongs to the worker's looper, so its notice is posted, while the signal
    // is emitted before ReadValue returns.
    EXPECT_TRUE(a.ReadValue(42.0, true));
    EXPECT_EQ(signal.Count(), 1u) << "the signal is emitted on the setting thread";
    // WaitForCount waits until the worker thread has delivered the posted notice.
    ASSERT_TRUE(remote.WaitForCount(1));

    ParamNotice const notice = remote.Notices()[0];
    EXPECT_EQ(notice.code, kParamInputChanged);
    EXPECT_EQ(notice.param, &a);
    EXPECT_EQ(notice.userData, 77);
    // The notice records the thread that handled it, which proves the call was not made inline.
    EXPECT_NE(notice.thread, std::this_thread::get_id());
    a.RemoveWatcher(&remote);
    worker->RemoveHandler(&remote);
}

TEST_F(XParamTest, SendNowToAWatcherOnAnotherThreadIsPosted)
{
    WorkerLooper worker;
    NoticeRecorder remote;
    worker->AddHandler(&remote);

    // Even the immediate notice that sendNow asks for is posted when the new watcher lives on
    // another looper.
    a.AddWatcher(&remote, 0, true);

    ASSERT_TRUE(remote.WaitForCount(1));
    EXPECT_NE(remote.Notices()[0].thread, std::this_thread::get_id());
    a.RemoveWatcher(&remote);
    worker->RemoveHandler(&remote);
}

TEST_F(XParamTest, NoticeForAParameterDestroyedBeforeItIsHandledIsDropped)
{
    WorkerLooper worker;
    LoopGate gate;
    RecordingParam watcher;
    worker->AddHandler(&gate);
    worker->AddHandler(&watcher);
    auto* doomed = new FloatParam(&info);
    doomed->AddWatcher(&watcher, 0, false);

    // Once the gate holds the loop, both the value notice and the going-away notice queue behind
    // it, and neither is handled until release.
    gate.PostMessage(LoopGate::kHoldCode);
    gate.entered.get_future().wait();
    doomed->SetValue(1.0, true); // posted behind the gate
    // The address is kept only so it can be compared with the recorded one after the delete; it is
    // never dereferenced.
    XParam* const address = doomed;
    delete doomed;               // so is its going-away notice
    gate.release.set_value();
    // Sync returns only after both queued notices have been handled.
    worker.Sync();

    // The value notice is dropped by the parameter's token; the going-away notice still
    // arrives so that the watcher can let go of the address.
    ASSERT_EQ(watcher.recorder.Codes(), Codes{kParamGoingAway});
    EXPECT_EQ(watcher.recorder.Notices()[0].param, address);
    worker->RemoveHandler(&watcher);
    worker->RemoveHandler(&gate);
}

TEST_F(XParamTest, StaleNoticeIsToldByTokenNotByAddress)
{
    // IsStaleNotice compares the paramToken field with the token of the parameter the message is
    // sent for. A matching token is live, and another parameter's token is stale. A going-away
    // notice is never stale, even with a non-matching token. A notice without a token, or a
    // message with a different code, is never stale.
    XMessage live(kXParamNoticeCode, &a);
    live.AddInt32("code", static_cast<int>(kParamChanged));
    live.AddInt32("paramToken", a.GetToken());
    EXPECT_FALSE(XParam::IsStaleNotice(live));

    XMessage otherToken(kXParamNoticeCode, &a);
    otherToken.AddInt32("code", static_cast<int>(kParamChanged));
    otherToken.AddInt32("paramToken", b.GetToken());
    EXPECT_TRUE(XParam::IsStaleNotice(otherToken)) << "another parameter's token";

    XMessage goingAway(kXParamNoticeCode, &a);
    goingAway.AddInt32("code", static_cast<int>(kParamGoingAway));
    goingAway.AddInt32("paramToken", ~a.GetToken());
    EXPECT_FALSE(XParam::IsStaleNotice(goingAway));

    XMessage withoutToken(kXParamNoticeCode, &a);
    EXPECT_FALSE(XParam::IsStaleNotice(withoutToken)) << "notices posted by handlers carry none";
    EXPECT_FALSE(XParam::IsStaleNotice(XMessage(1234)));
}

// A watcher on the worker sets another parameter from inside its notice while this thread
// keeps changing the first: the two threads take the looper lock and the broadcast lock
// in opposite orders only if the lock order is broken.
TEST_F(XParamTest, WatcherSettingAnotherParameterFromItsNoticeDoesNotDeadlock)
{
    struct Forwarder : XHandler
    {
        // Handles notices on the worker. For each change from a parameter other than its target,
        // it sets the target from inside the notice. The value comes from heard, which is only
        // incremented after SetValue returns.
        XParam* target = nullptr;
        std::atomic<int> heard{0};
        void ParamMessage(unsigned int code, XParam* param, int32_t) override
        {
            if (code == kParamChanged && param != target) {
                target->SetValue(static_cast<double>(heard.load() % 100), true);
                ++heard;
            }
        }
    };
    WorkerLooper worker;
    Forwarder forwarder;
    forwarder.target = &b;
    worker->AddHandler(&forwarder);
    NoticeRecorder local;
    a.AddWatcher(&forwarder, 0, false);
    // local and a have no looper, so both are called inline on whichever thread sets b, which here
    // is the worker.
    b.AddWatcher(&local, 0, false); // called on the worker, from inside the notice of a
    b.AddWatcher(&a, 0, false);     // a hears b on the worker and passes it on to forwarder

    constexpr int kChanges = 300;
    // The fractional part alternates between .5 and .25, so each value differs from the one before
    // and every one of the 300 calls is a change that posts a notice.
    for (int i = 1; i <= kChanges; ++i)
        a.SetValue(static_cast<double>(i % 100 + (i % 2 ? 0.5 : 0.25)), true);
    // The first Sync waits for the notices posted from this thread. The second waits for anything
    // queued while those notices were being handled.
    worker.Sync();
    worker.Sync();

    EXPECT_GE(forwarder.heard.load(), kChanges);
    EXPECT_GT(local.Count(), 0u);
    b.RemoveWatcher(&a);
    b.RemoveWatcher(&local);
    a.RemoveWatcher(&forwarder);
    worker->RemoveHandler(&forwarder);
}

// A watcher without a looper (so called on the setter's thread) that holds each notice until
// it hears that its RemoveWatcher has returned, or for a fifth of a second, and notes
// which came first. A notice still running after RemoveWatcher returned could reach a
// watcher that its owner has destroyed by then.
class LingeringWatcher : public XHandler
{
public:
    // Both value notices and automation notices linger, so one watcher serves both test cases.
    void ParamMessage(unsigned int, XParam*, int32_t) override { linger(); }
    void ParamAutomationMessage(unsigned int, XParam*, int32_t) override { linger(); }

    // Returns true once a notice has started, or false after ten seconds without one.
    bool WaitUntilCalled()
    {
        std::unique_lock<std::mutex> hold(m_Mutex);
        return m_Changed.wait_for(hold, std::chrono::seconds(10), [&] { return m_Calls > 0; });
    }
    void RemovalReturned()
    {
        {
            std::lock_guard<std::mutex> hold(m_Mutex);
            m_RemovalReturned = true;
        }
        m_Changed.notify_all();
    }
    bool OutlivedItsRemoval()
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        return m_OutlivedRemoval;
    }

private:
    void linger()
    {
        std::unique_lock<std::mutex> hold(m_Mutex);
        ++m_Calls;
        m_Changed.notify_all();
        // RemovalReturned is called only after RemoveWatcher has returned. If RemoveWatcher waits
        // for this call to finish, this wait times out after 200 ms with the flag still false.
        m_Changed.wait_for(hold, std::chrono::milliseconds(200), [&] { return m_RemovalReturned; });
        // The flag stays set once any notice has seen the removal return before the notice ended.
        m_OutlivedRemoval = m_OutlivedRemoval || m_RemovalReturned;
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int m_Calls = 0;
    bool m_RemovalReturned = false;
    bool m_OutlivedRemoval = false;
};

TEST_F(XParamTest, RemoveWatcherWaitsForANoticeInProgressOnAnotherThread)
{
    struct Case
    {
        char const* what;
        bool automated;
    } const cases[] = {
        {"value notice", false},
        {"automation notice", true},
    };
    double value = 10.0;
    // Each case uses a fresh watcher, and the value rises by one each time, so every SetValue is a
    // real change.
    for (Case const& c : cases) {
        LingeringWatcher watcher;
        a.AddWatcher(&watcher, 0, false);
        value += 1.0;
        // The setter thread calls the watcher inline, because the watcher has no looper. The
        // thread is joined before the variables it captures go out of scope.
        std::thread setter([&] {
            if (c.automated)
                a.SetValueAutomated(value, true);
            else
                a.SetValue(value, true);
        });
        ASSERT_TRUE(watcher.WaitUntilCalled()) << c.what;
        // This call must block until the lingering notice on the setter thread has finished.
        a.RemoveWatcher(&watcher);
        watcher.RemovalReturned();
        setter.join();
        EXPECT_FALSE(watcher.OutlivedItsRemoval()) << c.what;
    }
}

TEST_F(XParamTest, WatcherRemovedByAnEarlierWatcherIsNotCalledByThatDelivery)
{
    // Its owner may destroy it right after removing it.
    NoticeRecorder later("later");
    struct Remover : XHandler
    {
        XParam* param = nullptr;
        XHandler* victim = nullptr;
        void ParamMessage(unsigned int, XParam*, int32_t) override { param->RemoveWatcher(victim); }
    } remover;
    remover.param = &a;
    remover.victim = &later;
    // The remover is added first, so it runs first and removes later in the middle of the same
    // delivery. The delivery must then skip later.
    a.AddWatcher(&remover, 0, false);
    a.AddWatcher(&later, 0, false);

    a.SetValue(5.0, true);
    EXPECT_EQ(later.Count(), 0u);
    a.RemoveWatcher(&remover);
}

TEST_F(XParamTest, ParametersSetFromManyThreadsNotifyEveryChange)
{
    NoticeRecorder watcher;
    a.AddWatcher(&watcher, 0, false);
    SignalRecorder signal(a);
    constexpr int kThreads = 4;
    constexpr int kChanges = 250;

    std::vector<std::thread> threads;
    std::atomic<int> changed{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kChanges; ++i)
                if (a.SetValue(static_cast<double>(t * kChanges + i) / 10.0, true))
                    ++changed;
        });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(watcher.Count(), static_cast<size_t>(changed.load()));
    EXPECT_EQ(signal.Count(), static_cast<size_t>(changed.load()));
    a.RemoveWatcher(&watcher);
}

// ---- During exit ---------------------------------------------------------------------------

// The exit flag is never lowered, so this runs in a child process of its own.
TEST(XParamExitTest, DuringExitNoNoticeIsDeliveredAndNoWatcherChanges)
{
    // The threadsafe death-test style runs the test binary again for the child, rather than
    // forking the current process, which has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // After SetExiting, SetValue still reports a change, but no watcher is notified. Adding and
    // removing watchers are ignored, so the count stays at 1. Deleting the parameter does not
    // remove its registered path. The child exits with 0 only if all of these hold.
    EXPECT_EXIT(
        {
            XParamInfo info = numberRecord();
            NoticeRecorder watcher;
            auto* param = new FloatParam(&info);
            param->AddWatcher(&watcher, 0, false);
            param->Register("exit\\Level");
            SetExiting();

            bool const changed = param->SetValue(5.0, true);
            param->AddWatcher(&watcher, 1, true);
            param->RemoveWatcher(&watcher);
            int32_t const watchers = param->CountWatchers();
            delete param;

            bool const ok = changed && watcher.Count() == 0 && watchers == 1 && FindParam("exit\\Level") != nullptr;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
