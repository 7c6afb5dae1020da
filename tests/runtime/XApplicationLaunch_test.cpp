/*
 * Tests how an application launches, keeps its preferences during idle turns and at quit, and
 * routes messages to registered targets and to its document, using a subclass whose host owns the
 * loop. Since HostedApp::Run returns at once, each test drives the application's turns by hand
 * with Idle, IdleLoop or RunModalLoop, and drives another looper with LoopIteration. Recorder and
 * RecordingDocument note what reaches them, and HostedApp notes its launch steps, the codes that
 * reach its own ReceiveMessage and how many of those arrived on a thread other than the one that
 * built it. Most tests are tables of cases, each labelled with SCOPED_TRACE.
 */
#include "runtime/XApplication.h"

#include "foundation/XClock.h"
#include "foundation/XLog.h"
#include "foundation/XThreadLock.h"
#include "runtime/XFileEntry.h"
#include "runtime/XMessage.h"
#include "runtime/XMessagePort.h"
#include "runtime/XMessenger.h"
#include "runtime/XSystemPrefs.h"
#include "tests/runtime/AppFolderTest.h"
#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
// The code the routing tests post and register targets for; the threaded test also uses kProbeCode
// + 1 as a second code whose target keeps changing.
constexpr unsigned int kProbeCode = 4711;

// Remembers the codes it receives; answers a waiting sender with code 77.
class Recorder : public XHandler
{
public:
    Recorder() : XHandler("recorder") {}
    // Records the code before any reply, so a test can count deliveries of posted and sent
    // messages alike. It replies only when a sender waits or a reply slot is set, and the 77 is
    // what RouteMessageNeedsARegisteredTarget reads back from a synchronous send.
    void ReceiveMessage(XMessage* message) override
    {
        codes.push_back(message->GetCode());
        if (message->IsSourceWaiting() || message->GetReplySlot() != nullptr)
        {
            XMessage reply(77);
            message->SendReply(&reply, static_cast<XHandler*>(this));
        }
    }
    std::vector<unsigned int> codes;
};

// A document that records which request reached it and with what path.
class RecordingDocument : public XDocument
{
public:
    // Each document operation records its name and path. GetPath gives "/own.doc", which the start
    // case without "docPath" expects the application to fall back on.
    XStatus OpenPath(char const* path) override { return record("open", path); }
    XStatus StartFromPath(char const* path) override { return record("start", path); }
    XStatus LoadPath(char const* path) override { return record("load", path); }
    XString GetPath() override { return XString("/own.doc"); }
    std::string call;

private:
    // Overwrites call and always answers kXNoErr, so any failure in a reply comes from the
    // application and never from the document.
    XStatus record(char const* what, char const* path)
    {
        call = std::string(what) + " " + path;
        return kXNoErr;
    }
};

// An application whose host owns the loop: Run only reports the thread. It records the
// launch steps and the messages that reach the application itself.
class HostedApp : public XApplication
{
public:
    // startsUp is what InitInstance reports after the base InitInstance has run, so a test can
    // make the start fail at its last step.
    explicit HostedApp(std::string root, bool startsUp = true)
        : XApplication("HostedApp"), m_Root(std::move(root)), m_StartsUp(startsUp)
    {
    }

    // Records "root" and answers the test's folder, which the launch test expects to become the
    // system folder's parent.
    void GetRootFolder(XString& folder) override
    {
        steps.push_back("root");
        folder = m_Root.c_str();
    }
    bool InitAllModules() override
    {
        steps.push_back("modules");
        return XApplication::InitAllModules();
    }
    bool InitInstance() override
    {
        steps.push_back("instance");
        XApplication::InitInstance();
        return m_StartsUp;
    }
    // Records "run" and returns without looping, so LaunchApp comes back to the test.
    OpaqueMPTaskID* Run() override
    {
        steps.push_back("run");
        return GetThread();
    }
    // Passes each message on to the base after recording it, so base handling such as document
    // requests still happens.
    void ReceiveMessage(XMessage* message) override
    {
        received.push_back(message->GetCode());
        if (std::this_thread::get_id() != m_Owner)
            ++foreignThreadMessages;
        XApplication::ReceiveMessage(message);
    }
    // Ignores the name and answers whatever document the test set; with the default null, document
    // requests find none.
    XDocument* GetDocument(char const*) override { return document; }

    std::vector<std::string> steps;
    std::vector<unsigned int> received;
    int foreignThreadMessages = 0;
    XDocument* document = nullptr;

private:
    std::string m_Root;
    bool m_StartsUp;
    // Taken when the application is built, which in these tests is on the test's thread, the one
    // that runs RunModalLoop.
    std::thread::id m_Owner = std::this_thread::get_id();
};

// A private root folder with its "System" folder, a captured log and a hand-moved clock
// (the application sleeps a second when it quits and when it goes away).
class ApplicationLaunch : public AppFolderTest
{
protected:
    // Every test here needs the System folder to exist, so it is made before the base set-up and
    // not left to each test.
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.IsValid());
        TempFolder::MakeFolder(SystemFolder());
        AppFolderTest::SetUp();
        CaptureLog();
    }

    // The value the preferences file holds under the name, or "" without a file.
    std::string StoredPref(char const* name) const
    {
        XSystemPrefs stored;
        if (stored.Load(PrefsPath().c_str()) != kXNoErr)
            return std::string();
        return stored.ReadString(name, "");
    }
    static void AdvanceMs(XManualClock& clock, uint64_t ms) { clock.AdvanceMilliseconds(ms); }
};
} // namespace

// A start that succeeds runs all four steps and returns true; when InitInstance fails, run is
// skipped and LaunchApp returns false. In both cases the launch counts as complete afterwards.
TEST_F(ApplicationLaunch, RunsTheStepsInOrderAndRunsOnlyAfterASuccessfulStart)
{
    struct Case
    {
        bool startsUp;
        std::vector<std::string> steps;
        bool result;
    };
    Case const cases[] = {
        {true, {"root", "modules", "instance", "run"}, true},
        {false, {"root", "modules", "instance"}, false},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.startsUp);
        // Cleared first so the closing check shows the launch itself set the system folder again
        // from the root folder.
        SetSystemFolder("");
        HostedApp app(m_Folder.Path(), c.startsUp);
        EXPECT_FALSE(app.IsLaunchComplete());
        EXPECT_EQ(c.result, app.LaunchApp());
        EXPECT_EQ(c.steps, app.steps);
        EXPECT_TRUE(app.IsLaunchComplete());
        EXPECT_EQ(SystemFolder(), GetSystemFolder());
    }
}

// The earlier preferences are saved in their own scope, before the application exists, and the
// launch is expected to read them.
TEST_F(ApplicationLaunch, StartReadsThePreferencesOfTheSystemFolder)
{
    {
        XSystemPrefs earlier;
        earlier.WriteString("window", "10,20");
        ASSERT_EQ(kXNoErr, earlier.Save(PrefsPath().c_str()));
    }
    HostedApp app(m_Folder.Path());
    ASSERT_TRUE(app.LaunchApp());
    EXPECT_STREQ("10,20", app.ReadPrefString("window", "none"));
}

// The first Idle saves at once. After 1000 ms (about 1020 ticks) less than 2000 ticks have passed,
// so "2" is not saved; after another 1000 ms (about 2040) it is.
TEST_F(ApplicationLaunch, IdleSavesChangedPreferencesAtMostOnceEvery2000Ticks)
{
    HostedApp app(m_Folder.Path());
    app.WritePrefString("k", "1");
    app.Idle(); // the first idle step checks at once
    EXPECT_EQ("1", StoredPref("k"));

    app.WritePrefString("k", "2");
    AdvanceMs(m_Clock, 1000); // about 1020 ticks
    app.Idle();
    EXPECT_EQ("1", StoredPref("k"));
    AdvanceMs(m_Clock, 1000); // about 2040 ticks since the save
    app.Idle();
    EXPECT_EQ("2", StoredPref("k"));
}

// Each idle turn comes 5000 ms after the last, well past the saving period, yet nothing was
// written, so no file may appear.
TEST_F(ApplicationLaunch, IdleNeverWritesUnchangedPreferences)
{
    HostedApp app(m_Folder.Path());
    for (int turn = 0; turn < 3; ++turn)
    {
        app.Idle();
        AdvanceMs(m_Clock, 5000);
    }
    EXPECT_FALSE(TempFolder::Exists(PrefsPath()));
}

// With a writable system folder the quit logs Success and leaves the file. In the second case the
// system folder lies below a plain file, so it cannot be made, the save fails and the failure is
// logged with its status. Both cases leave the process exiting.
TEST_F(ApplicationLaunch, QuitReportsSuccessOnlyForASaveThatHappened)
{
    struct Case
    {
        char const* name;
        bool writable;
        char const* expected;
        char const* absent;
    };
    Case const cases[] = {
        {"writable system folder", true, "XApplication::SaveSystemPrefs Success\r\n",
         "XApplication::SaveSystemPrefs Failed at quit"},
        {"system folder blocked by a file", false, "XApplication::SaveSystemPrefs Failed at quit: 0x80000008",
         "XApplication::SaveSystemPrefs Success"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        // "Blocked" is a regular file, so "Blocked/System" can never be created as a folder.
        TempFolder::Write(m_Folder / "Blocked", "a file where a folder should be");
        std::string const folder = c.writable ? SystemFolder() : m_Folder / "Blocked/System";
        SetSystemFolder(folder.c_str());
        // Captured again for each case so that each case reads its own log.
        CaptureLog();

        HostedApp app(m_Folder.Path());
        app.Quit();
        std::string const log = LogText();
        EXPECT_NE(std::string::npos, log.find(c.expected)) << log;
        EXPECT_EQ(std::string::npos, log.find(c.absent)) << log;
        EXPECT_EQ(c.writable, TempFolder::Exists(folder + "/prefs.mac"));
        EXPECT_TRUE(IsExiting());
    }
}

// The posted probe survives the skipped IdleLoop and is dispatched by the later turn, so nothing
// queued is lost while exiting.
TEST_F(ApplicationLaunch, IdleLoopDoesNothingOnceTheProcessIsExiting)
{
    HostedApp app(m_Folder.Path());
    SetExiting();
    app.PostMessage(kProbeCode);
    app.IdleLoop();
    EXPECT_TRUE(app.received.empty());
    app.RunModalLoop(); // a turn of its own still dispatches what is queued
    EXPECT_EQ(std::vector<unsigned int>{kProbeCode}, app.received);
}

// Even with no document, each request is answered: the send succeeds and the reply carries
// kXMsgDocumentResult with kXErrFailed.
TEST_F(ApplicationLaunch, DocumentRequestsWithoutADocumentAnswerFailure)
{
    HostedApp app(m_Folder.Path());
    for (unsigned int code : {kXMsgOpenDocument, kXMsgStartDocument, kXMsgLoadDocument})
    {
        SCOPED_TRACE(code);
        XMessage request(code);
        request.AddString("docPath", "/a.doc");
        XMessage reply;
        ASSERT_EQ(kXNoErr, XMessenger(&app, nullptr).SendMessage(&request, &reply));
        EXPECT_EQ(kXMsgDocumentResult, reply.GetCode());
        EXPECT_EQ(static_cast<int32_t>(kXErrFailed), reply.GetInt32("result"));
    }
}

// Open without "docPath" fails and leaves the document untouched, while start without one uses the
// document's own path.
TEST_F(ApplicationLaunch, DocumentRequestsReachTheDocumentOperationOfTheirCode)
{
    struct Case
    {
        unsigned int code;
        char const* path; // null: no "docPath"
        char const* call;
        XStatus result;
    };
    Case const cases[] = {
        {kXMsgOpenDocument, "/a.doc", "open /a.doc", kXNoErr},
        {kXMsgOpenDocument, nullptr, "", kXErrFailed},
        {kXMsgStartDocument, "/b.doc", "start /b.doc", kXNoErr},
        {kXMsgStartDocument, nullptr, "start /own.doc", kXNoErr},
        {kXMsgLoadDocument, "/c.doc", "load /c.doc", kXNoErr},
    };
    HostedApp app(m_Folder.Path());
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.call);
        // A fresh document each case, cleared from the application before it goes out of scope at
        // the end of the iteration.
        RecordingDocument document;
        app.document = &document;
        XMessage request(c.code);
        if (c.path != nullptr)
            request.AddString("docPath", c.path);
        XMessage reply;
        ASSERT_EQ(kXNoErr, XMessenger(&app, nullptr).SendMessage(&request, &reply));
        EXPECT_EQ(c.call, document.call);
        EXPECT_EQ(static_cast<int32_t>(c.result), reply.GetInt32("result"));
        app.document = nullptr;
    }
}

// A target on another looper takes the message away from the application, unless the message is an
// echo, which the application handles itself. A target on the application's own looper reaches
// that handler instead of the application, and with no target the application receives it.
TEST_F(ApplicationLaunch, MessagesGoToTheTargetRegisteredForTheirCode)
{
    enum Where { kOtherLooper, kAppHandler, kNone };
    struct Case
    {
        char const* name;
        Where target;
        bool echo;
        bool otherGetsIt;
        bool appHandlerGetsIt;
        bool appGetsIt;
    };
    Case const cases[] = {
        {"target of another looper", kOtherLooper, false, true, false, false},
        {"echo despite a target", kOtherLooper, true, false, false, true},
        {"target of the application's looper", kAppHandler, false, false, true, false},
        {"no target", kNone, false, false, false, true},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        HostedApp app(m_Folder.Path());
        XLooper other("other");
        Recorder elsewhere;
        Recorder local;
        other.AddHandler(&elsewhere);
        app.AddHandler(&local);
        if (c.target == kOtherLooper)
            app.SetMessageTarget(kProbeCode, &elsewhere);
        else if (c.target == kAppHandler)
            app.SetMessageTarget(kProbeCode, &local);

        XMessage probe(kProbeCode);
        if (c.echo)
            probe.AddBool("isEcho", true);
        EXPECT_EQ(kXNoErr, app.PostMessage(&probe));
        app.RunModalLoop();
        // One turn of the other looper without waiting, so a message routed there has been handled
        // before the checks.
        other.LoopIteration(false);

        EXPECT_EQ(c.otherGetsIt, !elsewhere.codes.empty());
        EXPECT_EQ(c.appHandlerGetsIt, !local.codes.empty());
        EXPECT_EQ(c.appGetsIt, !app.received.empty());
        // The handlers are destroyed before both loopers, so they are removed first and no looper
        // keeps a pointer to them.
        app.RemoveHandler(&local);
        other.RemoveHandler(&elsewhere);
    }
}

// The message is posted straight into the application's port with the sender port as the one to
// answer on. After routing it to the other looper, the sender port is expected to hold
// kXMsgEmptyReply, so a sender is not left waiting.
TEST_F(ApplicationLaunch, MessageRoutedToAnotherLooperStillReleasesItsWaitingSender)
{
    HostedApp app(m_Folder.Path());
    XLooper other("other");
    Recorder elsewhere;
    other.AddHandler(&elsewhere);
    app.SetMessageTarget(kProbeCode, &elsewhere);
    int32_t const sender = XMsgPort::CreatePort("sender", 255);

    XMessage probe(kProbeCode);
    ASSERT_EQ(kXNoErr, probe.Post(app.GetMsgPort(), -1, sender, -1)); // straight into the port
    app.RunModalLoop();
    other.LoopIteration(false);

    EXPECT_EQ(std::vector<unsigned int>{kProbeCode}, elsewhere.codes);
    XMessage reply;
    ASSERT_EQ(kXNoErr, reply.ReadPort(sender, 0));
    EXPECT_EQ(kXMsgEmptyReply, reply.GetCode());
    XMsgPort::DeletePort(sender);
    other.RemoveHandler(&elsewhere);
}

// 200 posts arrive from another thread while the test's thread runs turns and flips the target of
// kProbeCode + 1 between the handler and none. kProbeCode has no target, so every post must reach
// the application's ReceiveMessage on the test's thread. The 100000-turn bound stops a stall from
// hanging the test, and the turn after the join picks up posts that came after the last turn.
TEST_F(ApplicationLaunch, MessagesPostedFromAnotherThreadAreHandledOnTheApplicationThread)
{
    constexpr int kMessages = 200;
    HostedApp app(m_Folder.Path());
    Recorder local;
    app.AddHandler(&local);
    std::thread poster([&app] {
        for (int i = 0; i < kMessages; ++i)
            app.PostMessage(kProbeCode);
    });
    // The routing table changes while the other thread posts through it.
    for (int turn = 0; turn < 100000 && app.received.size() < size_t(kMessages); ++turn)
    {
        app.SetMessageTarget(kProbeCode + 1, turn % 2 == 0 ? &local : nullptr);
        app.RunModalLoop();
        std::this_thread::yield();
    }
    poster.join();
    app.RunModalLoop();
    EXPECT_EQ(size_t(kMessages), app.received.size());
    EXPECT_EQ(0, app.foreignThreadMessages);
    app.RemoveHandler(&local);
}

// Without a registered target both forms of RouteMessage fail. With one, the form with a reply
// sends synchronously and gets the Recorder's 77, while the form without one posts and needs a
// turn; both deliveries are recorded.
TEST_F(ApplicationLaunch, RouteMessageNeedsARegisteredTarget)
{
    HostedApp app(m_Folder.Path());
    Recorder local;
    app.AddHandler(&local);
    XMessage probe(kProbeCode);
    XMessage reply;
    EXPECT_EQ(kXErrFailed, app.RouteMessage(&probe));
    EXPECT_EQ(kXErrFailed, app.RouteMessage(&probe, &reply));

    app.SetMessageTarget(kProbeCode, &local);
    EXPECT_EQ(&local, app.GetMessageTarget(kProbeCode));
    EXPECT_EQ(kXNoErr, app.RouteMessage(&probe, &reply)); // a synchronous send
    EXPECT_EQ(77u, reply.GetCode());
    EXPECT_EQ(kXNoErr, app.RouteMessage(&probe)); // a post
    app.RunModalLoop();
    EXPECT_EQ((std::vector<unsigned int>{kProbeCode, kProbeCode}), local.codes);

    app.SetMessageTarget(kProbeCode, nullptr);
    EXPECT_EQ(nullptr, app.GetMessageTarget(kProbeCode));
    app.RemoveHandler(&local);
}

// AUTOEXEC.BAT and .sys names are hidden in any case, while autoexec.txt, a bare "sys", a relative
// name and a ".sys" folder further up the path stay shown, so only the last path word counts.
TEST_F(ApplicationLaunch, FileListsHideSystemFilesAndAutoexecInAnyCase)
{
    struct Case
    {
        char const* path;
        bool shown;
    };
    Case const cases[] = {
        {"/disk/AUTOEXEC.BAT", false}, {"/disk/autoexec.bat", false}, {"/disk/io.sys", false},
        {"/disk/IO.Sys", false},       {"/disk/autoexec.txt", true},  {"/disk/sys", true},
        {"readme.txt", true},          {"/disk/folder.sys/notes", true},
    };
    HostedApp app(m_Folder.Path());
    for (Case const& c : cases)
        EXPECT_EQ(c.shown, app.ShouldDisplayFile(c.path)) << c.path;
}

// A null entry gives "Error", the root gives "/" and an empty path gives an empty name.
TEST_F(ApplicationLaunch, FileDisplayNameIsTheLastPathWord)
{
    HostedApp app(m_Folder.Path());
    EXPECT_STREQ("notes.txt", app.GetFileDisplayName("/disk/docs/notes.txt", 0));
    XFileEntry entry(XString("/disk/docs/song.wav"));
    EXPECT_STREQ("song.wav", app.GetFileDisplayName(&entry, 0));
    EXPECT_STREQ("Error", app.GetFileDisplayName(static_cast<XFileEntry*>(nullptr), 0));
    EXPECT_STREQ("/", app.GetFileDisplayName("/", 0));   // the root names itself
    EXPECT_STREQ("", app.GetFileDisplayName("", 0));
}
