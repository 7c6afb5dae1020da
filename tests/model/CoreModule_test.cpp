/*
 * Tests the core module's launch, command dispatch, preferences, exit and parameter-group services
 * against a headless application that the test drives one turn at a time through IdleLoop. The
 * fixture points HOME and XDG_DATA_HOME at a temporary folder and prepares a root folder.
 * WithLaunchedApp registers the modules, launches on a hand-moved clock and passes the application
 * to a body. RunLaunchedInChild and RunCaseInChild run that body in a child process, and the
 * parent then asserts that the child's exit status is zero. The log is read back in the parent,
 * after the child has finished writing it.
 */
#include "model/XCoreModule.h"

#include "foundation/XClock.h"
#include "foundation/XLog.h"
#include "foundation/XThreadLock.h"
#include "model/XCommand.h"
#include "model/XEditHistory.h"
#include "model/XOperation.h"
#include "model/XParam.h"
#include "model/XParamGroup.h"
#include "model/XParamInfo.h"
#include "model/XParamRegistry.h"
#include "model/XPrefDoc.h"
#include "runtime/XApplication.h"
#include "runtime/XMessage.h"
#include "runtime/XMessagePort.h"
#include "tests/runtime/ChildRun.h"
#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Starting the core module and quitting are once-per-process events (the exiting flag
// and the module's exit are never undone), so every test that launches an application
// runs it in a child process of its own; expectations checked there decide the child's
// exit code.

namespace
{
// A message code that only these tests post; HeadlessApp counts each one it receives, so a count
// of zero shows that the message never ran.
constexpr unsigned int kProbeCode = 4711;

// A headless application: the test is its host and drives the turns. A quit request
// quits, as a windowed application's would; text is "translated" into brackets.
class HeadlessApp : public XApplication
{
public:
    // The root is kept as a std::string and handed out by GetRootFolder, so the System folder and
    // the preferences file land under the fixture's temporary root.
    explicit HeadlessApp(std::string root) : XApplication("HeadlessApp"), m_Root(std::move(root)) {}

    void GetRootFolder(XString& folder) override { folder = m_Root.c_str(); }
    bool InitInstance() override
    {
        bool const started = XApplication::InitInstance();
        WriteLog("HeadlessApp::InitInstance");
        return started;
    }
    // Run hands back the thread without looping; turns happen only when a test calls IdleLoop.
    OpaqueMPTaskID* Run() override { return GetThread(); }
    void ReceiveMessage(XMessage* message) override
    {
        // Quit requests are consumed here and never reach the base class; OkToQuit decides whether
        // Quit is called at all.
        if (message->GetCode() == kXMsgQuitRequest)
        {
            if (OkToQuit())
                Quit();
            return;
        }
        // Probe messages are counted and then still passed on to the base class.
        if (message->GetCode() == kProbeCode)
            ++probes;
        XApplication::ReceiveMessage(message);
    }
    // Wrapping the text in brackets makes translation visible in assertions, so "On" becomes
    // "[On]".
    XString Translate(char const*, char const* text, char const*) override
    {
        return XString(("[" + std::string(text) + "]").c_str());
    }

    int probes = 0;

private:
    std::string m_Root;
};

// A change already made to an int: undo puts the old value back, redo the new one.
class SetIntOp : public XOperation
{
public:
    // Creating the operation changes nothing; the target must already hold after. The operation
    // keeps a reference, so target must outlive it and any history holding it, and a Clone shares
    // the same target.
    SetIntOp(int& target, int before, int after) : m_Target(target), m_Before(before), m_After(after)
    {
        SetUndoable(true);
        SetDescription("Set %d", after);
    }
    char const* ClassTypeStr() const override { return "SetIntOp"; }
    XElement* Clone() const override { return new SetIntOp(*this); }
    XMessage* GetNotifyMsg(bool) override { return nullptr; }
    void Undo() override { m_Target = m_Before; }
    void Redo() override { m_Target = m_After; }

private:
    int& m_Target;
    int m_Before;
    int m_After;
};

// Counts its runs; CanDo returns the flag given at construction, which lets a test make the
// command refuse to run.
class ProbeCommand : public XCommand
{
public:
    explicit ProbeCommand(bool canDo) : m_CanDo(canDo) {}
    void Execute(XMessage*) override { ++runs; }
    XString GetTitle() override { return XString("Probe"); }
    bool CanDo(XMessage*) override { return m_CanDo; }
    int runs = 0;

private:
    bool m_CanDo;
};

// Posts a run-command message that names the command under "commandname"; the tests then call
// IdleLoop so that the command runs on that turn.
void PostCommand(XApplication& app, char const* name)
{
    XMessage run(kXMsgRunCommand);
    run.AddString("commandname", name);
    app.PostMessage(&run);
}

// A private home, data folder and root folder; the clock is moved by hand inside the
// children (quitting and going away each wait a second).
class CoreModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // HOME and XDG_DATA_HOME are redirected so the log and user data go into the temporary
        // folder, and root/System exists before launch because the system folder is expected
        // there.
        ASSERT_TRUE(m_Folder.IsValid());
        TempFolder::MakeFolder(m_Folder / "home");
        TempFolder::MakeFolder(m_Folder / "root/System");
        setenv("HOME", (m_Folder / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_Folder / "data").c_str(), 1);
    }

    std::string Root() const { return m_Folder / "root"; }
    // The log lives in a folder named after the test executable under the data home, as the first
    // test checks.
    std::string LogPath() const { return m_Folder / "data/model_CoreModule_test/log.txt"; }

    // Registers the modules, launches an application on a hand-moved clock and hands it
    // to body.
    template <class Body>
    void WithLaunchedApp(Body body)
    {
        // The declaration order matters: app is destroyed first, at the end of this scope, while
        // the scoped clock is still installed, and only then is the clock released.
        XManualClock clock;
        XScopedClock scoped(&clock);
        VelCore_Register();
        HeadlessApp app(Root());
        // ASSERT_TRUE returns from this function on failure, so body never runs against an
        // application that did not launch.
        ASSERT_TRUE(app.LaunchApp());
        body(app);
    }

    // The same in a child process; its exit status.
    template <class Body>
    int RunLaunchedInChild(Body body)
    {
        // Captures body by reference; any failed expectation inside the child sets its exit
        // status.
        return RunCaseInChild([&] { WithLaunchedApp(body); });
    }

    // Launches an application, keeps a preference, quits through the command and ends
    // the modules.
    void LaunchWritePreferenceAndQuit()
    {
        WithLaunchedApp([](HeadlessApp& app) {
            app.WritePrefString("window", "10,20,300,400");
            PostCommand(app, "quit");
            app.IdleLoop(); // runs the command, which posts the quit request
            app.IdleLoop(); // the quit request
            EXPECT_TRUE(IsExiting());
            // Ends the modules inside the child, after the exiting flag has been raised by the
            // quit request.
            app.DestroyAllModules();
        });
    }

    TempFolder m_Folder;
};
} // namespace

TEST_F(CoreModule, LogIsNamedAfterTheExecutableInTheUserDataFolder)
{
    // Runs in the parent without launching, so only the path computation is checked here.
    EXPECT_EQ(LogPath(), VelCore::LogFilePath().CStr());
}

TEST_F(CoreModule, HeadlessApplicationLaunchesUndoesRedoesAndQuits)
{
    int const status = RunCaseInChild([this] {
        XManualClock clock;
        XScopedClock scoped(&clock);
        VelCore_Register();
        HeadlessApp app(Root());
        EXPECT_FALSE(app.IsLaunchComplete());
        EXPECT_EQ(kXLoopNone, app.GetLoopPhase());
        ASSERT_TRUE(app.LaunchApp());
        EXPECT_TRUE(app.IsLaunchComplete());
        EXPECT_EQ(Root() + "/System", GetSystemFolder());
        // Command lookup ignores case: "QUIT" finds the same command that posting "quit" runs, and
        // the hot key resolves to it too.
        EXPECT_EQ(&gQuitCommand, FindCommand("QUIT"));
        EXPECT_EQ(&gQuitCommand, FindCommandFromHotKey("Ctrl+Q"));
        for (char const* name : {"undo", "redo", "clearhistory", "topundo"})
            EXPECT_NE(nullptr, FindCommand(name)) << name;

        int value = 1;
        XEditHistory history;
        // The active history is swapped only under s_HistoryChangeLock, and it is reset to null
        // before the body ends so that no pointer to this stack-local history is left behind.
        XEditHistory::s_HistoryChangeLock.Lock();
        XEditHistory::SetActiveHistory(&history);
        XEditHistory::s_HistoryChangeLock.UnLock();
        // The operation's after value, 1, matches value already, so undo must give 0 and redo 1
        // again.
        history.DoOp(new SetIntOp(value, 0, 1));

        PostCommand(app, "undo");
        app.IdleLoop();
        EXPECT_EQ(0, value);
        EXPECT_EQ(kXLoopIdle, app.GetLoopPhase()); // a turn ends in its idle phase
        PostCommand(app, "redo");
        app.IdleLoop();
        EXPECT_EQ(1, value);

        PostCommand(app, "quit");
        // Quitting takes two turns: the first runs the quit command, which posts a quit request,
        // and the second handles the request, which is when the process starts exiting.
        app.IdleLoop();
        EXPECT_FALSE(IsExiting());
        app.IdleLoop();
        EXPECT_TRUE(IsExiting());
        app.PostMessage(kProbeCode);
        app.IdleLoop(); // nothing runs once the process is exiting
        EXPECT_EQ(0, app.probes);

        app.DestroyAllModules();
        EXPECT_TRUE(VelCore::HasExited());
        XEditHistory::s_HistoryChangeLock.Lock();
        XEditHistory::SetActiveHistory(nullptr);
        XEditHistory::s_HistoryChangeLock.UnLock();
    });
    // The log is read only here in the parent, once the child has ended and its output is
    // complete.
    ASSERT_EQ(0, status);

    std::string const log = TempFolder::Read(LogPath());
    std::string const rule(72, '-');
    // The log must begin with a rule of 72 dashes and then the application header, with CRLF line
    // ends.
    EXPECT_EQ(0u, log.find(rule + "\r\nHeadlessApp - Version: 0.0.000\r\nStarted At:  ")) << log;
    std::string const run = "HeadlessApp::InitInstance\r\n"
                            "XApplication::SaveSystemPrefs Success\r\n"
                            "Exiting VelCore...\r\n";
    // A later rule must be followed by the run's lines in this order: the init line, the
    // preferences saved, then the core's exit.
    EXPECT_NE(std::string::npos, log.find(rule + "\r\n" + run)) << log;
    EXPECT_TRUE(TempFolder::Exists(Root() + "/System/prefs.mac"));
}

TEST_F(CoreModule, PreferencesSavedAtQuitAreReadByTheNextLaunch)
{
    // Two children run one after the other: the first keeps a preference and quits; the second is
    // a fresh process and must read that preference back.
    ASSERT_EQ(0, RunCaseInChild([this] { LaunchWritePreferenceAndQuit(); }));
    int const status = RunLaunchedInChild([this](HeadlessApp& app) {
        EXPECT_STREQ("10,20,300,400", app.ReadPrefString("window", "none"));
        // The new run's log starts afresh.
        EXPECT_EQ(std::string::npos, TempFolder::Read(LogPath()).find("SaveSystemPrefs"));
    });
    EXPECT_EQ(0, status);
}

TEST_F(CoreModule, CommandMessageRunsOnlyACommandThatMayRun)
{
    // sent is the name posted, canDo is the probe's answer, and runs is the count expected after
    // one turn.
    struct Case
    {
        char const* sent;
        bool canDo;
        int runs;
    };
    // "PROBE" shows that names match regardless of case, the refusing probe never runs, and an
    // unknown name runs nothing.
    Case const cases[] = {
        {"probe", true, 1},
        {"PROBE", true, 1},
        {"probe", false, 0},
        {"nosuchcommand", true, 0},
    };
    int const status = RunLaunchedInChild([&](HeadlessApp& app) {
        for (Case const& c : cases)
        {
            SCOPED_TRACE(c.sent);
            ProbeCommand probe(c.canDo);
            // Each case registers a fresh probe under the same name, and the expected counts
            // require the latest registration to be the one that is found.
            probe.Register(XString("probe"), XString("Test"), XString());
            PostCommand(app, c.sent);
            app.IdleLoop();
            EXPECT_EQ(c.runs, probe.runs);
        }
    });
    EXPECT_EQ(0, status);
}

TEST_F(CoreModule, ExitDeletesThePortsOnceAndIsRemembered)
{
    int const status = RunCaseInChild([] {
        // No application is launched here: the exit is called directly, with one looper and one
        // port already existing.
        XLooper looper("worker");
        int32_t const before = XMsgPort::CreatePort("before", 8);
        EXPECT_FALSE(VelCore::HasExited());

        // After the exit, looking up the earlier port's handle gives null, and posting to the
        // looper fails.
        VelCore_Exit();
        EXPECT_TRUE(VelCore::HasExited());
        // Port lookups are made while holding gPortListMutex.
        gPortListMutex.Lock();
        EXPECT_EQ(nullptr, XMsgPort::GetPortFromHandle(before));
        gPortListMutex.UnLock();
        EXPECT_NE(kXNoErr, looper.PostMessage(kProbeCode));

        // A port made after the first exit survives the second call, which shows that the exit
        // does its work only once.
        int32_t const after = XMsgPort::CreatePort("after", 8);
        VelCore_Exit(); // does nothing the second time
        gPortListMutex.Lock();
        EXPECT_NE(nullptr, XMsgPort::GetPortFromHandle(after));
        gPortListMutex.UnLock();
        EXPECT_TRUE(VelCore::HasExited());
    });
    EXPECT_EQ(0, status);
}

TEST_F(CoreModule, ParamGroupsAreFoundByLowerCasedNameAndTheirSavedParametersWatched)
{
    int const status = RunLaunchedInChild([](HeadlessApp& app) {
        XParamInfo table[3] = {};
        // Only Level carries kParamFlagSavedInPrefDoc; Scratch has no flags, so only a change to
        // Level should mark the preferences as changed.
        table[0] = {1, "Level", kUnitsPlain, 0.0, 1.0, 0.0, 101, kParamFlagSavedInPrefDoc, nullptr};
        table[1] = {2, "Scratch", kUnitsPlain, 0.0, 1.0, 0.0, 101, 0, nullptr};
        XParamGroup group("mixer");
        group.AddGroup(table, "mixer");

        // Registering null fails. The name is a format: "Mixer %d" with 1 is found again as "MIXER
        // %d" with 1 and removed below as "mixer 1", so the comparison ignores case.
        EXPECT_EQ(kXErrFailed, app.RegisterParamGroup(nullptr, "mixer %d", 1));
        EXPECT_EQ(kXNoErr, app.RegisterParamGroup(&group, "Mixer %d", 1));
        EXPECT_EQ(&group, app.FindParamGroup("MIXER %d", 1));
        EXPECT_EQ(nullptr, app.FindParamGroup("mixer 2"));
        ASSERT_NE(nullptr, GetAppPrefDoc(&app));

        struct Change
        {
            int32_t pid;
            bool marksPreferences;
        };
        // Scratch (pid 2) comes first, then Level (pid 1); the changed flag is cleared before each
        // one so that each result stands on its own.
        for (Change const change : {Change{2, false}, Change{1, true}})
        {
            SCOPED_TRACE(change.pid);
            app.SetPrefsChanged(false);
            group.GetParamFromID(change.pid)->SetValue(0.5, true);
            EXPECT_EQ(change.marksPreferences, app.ArePrefsChanged());
        }
        // Removes the registration by its lower-cased name before group goes out of scope.
        ParamGroupRegistry().Remove("mixer 1");
    });
    EXPECT_EQ(0, status);
}

TEST_F(CoreModule, ParameterTextIsTheTranslatedDisplayText)
{
    int const status = RunLaunchedInChild([](HeadlessApp& app) {
        XParamInfo table[3] = {};
        table[0] = {1, "Gain", kUnitsPlain, 0.0, 1.0, 0.0, 101, 0, nullptr};
        table[1] = {2, "Mute", kUnitsOnOff, 0.0, 1.0, 0.0, 1, 0, nullptr};
        XParamGroup group("texts");
        group.AddGroup(table, "");

        // A null parameter gives empty text. Gain is plain, so 0.25 reads "0.25" and is returned
        // as "[0.25]"; Mute is on/off, so 1.0 reads "On" and is returned as "[On]".
        EXPECT_STREQ("", app.TranslateParamStr(nullptr, 1.0f).CStr());
        EXPECT_STREQ("[0.25]", app.TranslateParamStr(group.GetParamFromID(1), 0.25f).CStr());
        EXPECT_STREQ("[On]", app.TranslateParamStr(group.GetParamFromID(2), 1.0f).CStr());
    });
    EXPECT_EQ(0, status);
}
