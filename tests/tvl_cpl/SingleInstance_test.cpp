// One panel per user, across real processes: a second start hands over to the running
// panel and ends (waiting for it when it is still starting), "-exit" ends the running one,
// a panel that crashed leaves nothing that blocks the next start, the running panel's door
// takes nothing but what a second start sends, and a start that cannot work, or cannot
// hand its request over, says why and fails. The panels run on an Xvfb of
// the test's own (the tests are skipped where there is none). Every wait is bounded.

#include "platform/win32/Kernel32.h"
#include "platform/common/WindowEndpoint.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>

#include "VirtualDesktop.h"  // last: its X headers define short macro names
#include "StandInTray.h"

namespace {

constexpr const char* kTitle = "ORV Card Control Panel";

class SingleInstanceTest : public VirtualDesktopTest {
protected:
    void SetUp() override
    {
        VirtualDesktopTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) {
            ASSERT_EQ(mkdir((m_folder + "/state").c_str(), 0700), 0);
        }
    }

    std::unique_ptr<ChildProcess> Run(std::vector<std::string> args, const std::string& log,
                                      std::vector<std::string> environment = {},
                                      ChildProcess::Start start = ChildProcess::Start::Running)
    {
        return std::make_unique<ChildProcess>(TVL_CPL_PROGRAM, args, PanelEnvironment(std::move(environment)),
                                              m_folder + "/" + log, start);
    }

    static bool PanelWindowAppears(bool appears) { return PanelAnswers(appears); }

    // Where the panel's one-panel lock lives, as a start holding it has it open.
    static constexpr const char* kLockFile = "/mutex-734EB08A-7DFA-48ad-B254-2719FB6F8CE8.lock";

    bool InstanceLockIsFree()
    {
        HANDLE mutex = CreateMutexA(nullptr, TRUE, "734EB08A-7DFA-48ad-B254-2719FB6F8CE8");
        bool free = mutex && GetLastError() != ERROR_ALREADY_EXISTS;
        if (mutex)
            CloseHandle(mutex);
        return free;
    }

};

TEST_F(SingleInstanceTest, SecondStartHandsOverAndExitEndsTheRunningPanel)
{
    auto first = Run({"-hide"}, "first.log");
    ASSERT_TRUE(first->Started());
    ASSERT_TRUE(PanelWindowAppears(true)) << first->Output();
    EXPECT_FALSE(InstanceLockIsFree());

    auto second = Run({"-asio"}, "second.log");
    ASSERT_TRUE(second->Wait(kWaitMs));
    EXPECT_EQ(second->ExitCode(), 0) << second->Output();
    // The page selection it posts changes nothing that shows; that it is posted is checked
    // against a stand-in panel below, and the door that carries it is the one "-exit" uses.
    EXPECT_TRUE(first->Running());

    auto exit = Run({"-exit"}, "exit.log");
    ASSERT_TRUE(exit->Wait(kWaitMs));
    EXPECT_EQ(exit->ExitCode(), 0) << exit->Output();
    ASSERT_TRUE(first->Wait(kWaitMs));
    EXPECT_EQ(first->ExitCode(), 0) << first->Output();
    EXPECT_TRUE(PanelWindowAppears(false));
    EXPECT_TRUE(InstanceLockIsFree());
}

// This process plays the running panel: it holds the instance lock and answers at the
// panel window's door, recording what a second start asks of it.
TEST_F(SingleInstanceTest, SecondStartAsksTheRunningPanelToShowAndSelectTheAsioPage)
{
    struct Case {
        std::vector<std::string> args;
        bool selectsPage;
    };
    const Case cases[] = {{{"-asio", "-hide"}, true}, {{"-ASIO"}, true}, {{}, false}, {{"-asiox"}, false}};
    HANDLE lock = CreateMutexA(nullptr, TRUE, "734EB08A-7DFA-48ad-B254-2719FB6F8CE8");
    ASSERT_NE(lock, nullptr);
    for (const Case& c : cases) {
        std::mutex guard;
        std::vector<WindowEndpoint::Request> asked;
        auto door = WindowEndpoint::Publish(m_runtime, kTitle, [&](const WindowEndpoint::Request& r) {
            std::lock_guard<std::mutex> hold(guard);
            asked.push_back(r);
            return r.op == WindowEndpoint::kIsIconic ? 0u : 1u;
        });
        ASSERT_NE(door, nullptr);
        auto second = Run(c.args, "second.log");
        ASSERT_TRUE(second->Wait(kWaitMs));
        EXPECT_EQ(second->ExitCode(), 0) << second->Output();
        door.reset();  // no request is served after this

        std::vector<std::pair<uint32_t, uint32_t>> seen;  // op and message or show command
        for (const auto& r : asked)
            if (r.op != WindowEndpoint::kPing)
                seen.emplace_back(r.op, r.op == WindowEndpoint::kShow ? static_cast<uint32_t>(r.wParam)
                                                                      : r.message);
        std::vector<std::pair<uint32_t, uint32_t>> expected{{WindowEndpoint::kIsIconic, 0}};
        if (c.selectsPage)
            expected.emplace_back(WindowEndpoint::kPost, 0x8001);
        expected.emplace_back(WindowEndpoint::kShow, SW_SHOW);
        expected.emplace_back(WindowEndpoint::kForeground, 0);
        EXPECT_EQ(seen, expected) << (c.args.empty() ? "(no option)" : c.args[0]);
    }
    CloseHandle(lock);
}

// A start made while the running panel is still starting, before its window (and so its
// door) exists: it waits for the door and hands its request over, in the order a hand-over
// always takes. This process plays the panel that takes its time.
TEST_F(SingleInstanceTest, StartMadeWhileThePanelIsStartingWaitsForItsWindowAndHandsOver)
{
    HANDLE lock = CreateMutexA(nullptr, TRUE, "734EB08A-7DFA-48ad-B254-2719FB6F8CE8");
    ASSERT_NE(lock, nullptr);
    auto second = Run({"-asio"}, "second.log");
    // The second start has met the lock and waits; only then does the panel's window come.
    ASSERT_TRUE(second->WaitForOpenFile(kLockFile, kWaitMs)) << second->Output();
    std::mutex guard;
    std::vector<std::pair<uint32_t, uint32_t>> seen;  // op and message or show command
    auto door = WindowEndpoint::Publish(m_runtime, kTitle, [&](const WindowEndpoint::Request& r) {
        std::lock_guard<std::mutex> hold(guard);
        if (r.op != WindowEndpoint::kPing)
            seen.emplace_back(r.op, r.op == WindowEndpoint::kShow ? static_cast<uint32_t>(r.wParam) : r.message);
        return r.op == WindowEndpoint::kIsIconic ? 0u : 1u;
    });
    ASSERT_NE(door, nullptr);
    ASSERT_TRUE(second->Wait(kWaitMs));
    EXPECT_EQ(second->ExitCode(), 0) << second->Output();
    door.reset();
    const std::vector<std::pair<uint32_t, uint32_t>> expected{{WindowEndpoint::kIsIconic, 0},
                                                              {WindowEndpoint::kPost, 0x8001},
                                                              {WindowEndpoint::kShow, SW_SHOW},
                                                              {WindowEndpoint::kForeground, 0}};
    EXPECT_EQ(seen, expected) << "the request was lost";
    CloseHandle(lock);
}

// Whether the process holds the flock on the file, as /proc/locks lists it.
bool HoldsLock(pid_t pid, const std::string& file)
{
    struct stat info;
    if (stat(file.c_str(), &info) != 0)
        return false;
    const std::string holder = " " + std::to_string(pid) + " ";
    const std::string inode = ":" + std::to_string(info.st_ino) + " ";
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line))
        if (line.find(" FLOCK ") != std::string::npos && line.find(holder) != std::string::npos &&
            line.find(inode) != std::string::npos)
            return true;
    return false;
}

// The real panel, started hidden into a notification area, is held still just after it has
// taken the one-panel lock, before its window (and with it its door) exists; a second start
// with "-asio" is made then, as a user's second start 0.1 s after the first lands. Once the
// first goes on, the second brings its window up on the screen and ends with 0.
TEST_F(SingleInstanceTest, SecondStartMadeWhileTheFirstStartsBringsItsWindowUp)
{
    StandInTray tray(DisplayName(), true);
    ASSERT_TRUE(tray.Usable());
    const std::string lockPath = m_runtime + kLockFile;
    const std::string door = WindowEndpoint::PathFor(m_runtime, kTitle);
    // The hold is the test's own: the first panel runs traced and stops as its flock() of the
    // lock returns. Between the lock and the door it asks the X server nothing, so a grab of
    // the server cannot hold it there, and a stop sent from outside came too late when the
    // machine was loaded.
    auto first = Run({"-hide"}, "first.log", {}, ChildProcess::Start::Traced);
    ASSERT_TRUE(first->Started());
    ASSERT_TRUE(first->HoldAfterLock(kLockFile, kWaitMs)) << "the first panel never took the lock"
                                                          << first->Output();
    ASSERT_TRUE(HoldsLock(first->Pid(), lockPath));
    struct stat info;
    ASSERT_NE(lstat(door.c_str(), &info), 0) << "the first panel had its door before it took the lock";
    auto second = Run({"-asio"}, "second.log");
    ASSERT_TRUE(second->WaitForOpenFile(kLockFile, kWaitMs)) << "the second start never met the lock"
                                                             << second->Output();
    first->Release();
    ASSERT_TRUE(second->Wait(kWaitMs));
    EXPECT_EQ(second->ExitCode(), 0) << second->Output();
    EXPECT_NE(User().WaitForWindow(kTitle, kWaitMs).window, 0u) << "the hidden panel was not brought up\n"
                                                                 << first->Output() << second->Output();
    EXPECT_TRUE(first->Running()) << first->Output();
    auto exit = Run({"-exit"}, "exit.log");
    ASSERT_TRUE(exit->Wait(kWaitMs));
    ASSERT_TRUE(first->Wait(kWaitMs)) << first->Output();
    EXPECT_EQ(first->ExitCode(), 0) << first->Output();
}

// Something that is no socket at the door's path: the panel says at start that a later
// start cannot reach it, and a later start says why its request could not be handed over
// and fails within two seconds, instead of ending as if it had been. The file stays.
TEST_F(SingleInstanceTest, FileAtTheDoorsPathIsSaidByThePanelAndByALaterStartAtOnce)
{
    const std::string door = WindowEndpoint::PathFor(m_runtime, kTitle);
    { std::ofstream(door) << "not a socket"; }
    auto first = Run({"-hide"}, "first.log");
    const std::string planted = door + " is a regular file, not a socket";
    EXPECT_TRUE(first->WaitForOutput("tvl_cpl: a later start cannot reach this panel", kWaitMs)) << first->Output();
    EXPECT_NE(first->Output().find(planted), std::string::npos) << first->Output();
    ASSERT_TRUE(first->Running()) << first->Output();
    const struct {
        const char* option;
        const char* request;
    } cases[] = {{"-asio", "the request to show its settings page (-asio)"},
                 {"-exit", "the request to end (-exit)"},
                 {"-hide", "the request to bring its window up"}};
    for (const auto& c : cases) {
        auto later = Run({c.option}, std::string("later") + c.option + ".log");
        // Timed from the moment the start meets the lock (or has already ended).
        later->WaitForOpenFile(kLockFile, kWaitMs);
        const auto met = std::chrono::steady_clock::now();
        const std::string said = std::string("tvl_cpl: a panel is already running, but ") + c.request +
                                 " could not be handed to it: " + planted;
        EXPECT_TRUE(later->WaitForOutput(said, kWaitMs)) << later->Output();
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - met).count();
        EXPECT_LT(ms, 2000) << c.option << ": ms from meeting the lock until the start said it";
        ASSERT_TRUE(later->Wait(kWaitMs)) << c.option;
        EXPECT_EQ(later->ExitCode(), 1) << c.option << later->Output();
    }
    EXPECT_TRUE(first->Running());
    struct stat info;
    ASSERT_EQ(lstat(door.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST_F(SingleInstanceTest, ExitWithNoRunningPanelStartsNothing)
{
    auto exit = Run({"-EXIT"}, "exit.log");
    ASSERT_TRUE(exit->Wait(kWaitMs));
    EXPECT_EQ(exit->ExitCode(), 0) << exit->Output();
    EXPECT_EQ(FindWindowA(nullptr, kTitle), nullptr);
    EXPECT_TRUE(InstanceLockIsFree());
}

TEST_F(SingleInstanceTest, CrashedPanelDoesNotBlockTheNextStart)
{
    auto crashed = Run({"-hide"}, "crashed.log");
    ASSERT_TRUE(PanelWindowAppears(true)) << crashed->Output();
    crashed->Kill();
    ASSERT_TRUE(crashed->Wait(kWaitMs));

    // Its socket file is still there, and nobody answers it.
    EXPECT_EQ(FindWindowA(nullptr, kTitle), nullptr);
    auto next = Run({"-hide"}, "next.log");
    ASSERT_TRUE(PanelWindowAppears(true)) << next->Output();
    EXPECT_TRUE(next->Running());

    auto exit = Run({"-exit"}, "exit.log");
    ASSERT_TRUE(exit->Wait(kWaitMs));
    ASSERT_TRUE(next->Wait(kWaitMs));
    EXPECT_EQ(next->ExitCode(), 0) << next->Output();
}

TEST_F(SingleInstanceTest, WindowDoorIsPrivateToTheUser)
{
    auto first = Run({"-hide"}, "first.log");
    ASSERT_TRUE(PanelWindowAppears(true)) << first->Output();
    bool sawSocket = false;
    for (const auto& entry : std::filesystem::directory_iterator(m_runtime)) {
        struct stat info;
        ASSERT_EQ(lstat(entry.path().c_str(), &info), 0);
        if (S_ISSOCK(info.st_mode)) {
            sawSocket = true;
            EXPECT_EQ(info.st_mode & 0777, 0600u) << entry.path();
        }
    }
    EXPECT_TRUE(sawSocket);
    auto exit = Run({"-exit"}, "exit.log");
    ASSERT_TRUE(exit->Wait(kWaitMs));
    ASSERT_TRUE(first->Wait(kWaitMs));
}

// Sends one raw record to the panel's door and reads the 8-byte reply when one comes;
// the reply's value, or -1 when none came.
int64_t Knock(const std::string& path, const void* record, size_t size)
{
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            close(fd);
        return -2;
    }
    int64_t value = -1;
    uint32_t reply[2] = {};
    if (send(fd, record, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size) &&
        recv(fd, reply, sizeof reply, 0) == static_cast<ssize_t>(sizeof reply))
        value = reply[1];
    close(fd);
    return value;
}

// A process of the same user forges requests at the running panel's door: a message that
// would carry a pointer in the panel, commands the second start never sends, a request to
// hide. The panel answers each with a refusal and stays up.
TEST_F(SingleInstanceTest, ForgedRequestsAtTheDoorAreRefusedAndThePanelStaysUp)
{
    auto first = Run({}, "first.log");
    ASSERT_TRUE(PanelWindowAppears(true)) << first->Output();
    const std::string door = WindowEndpoint::PathFor(m_runtime, kTitle);

    // The door's former record: magic, post, WM_DEVICECHANGE, 0, wParam, and an address.
    const uint32_t formerMagic = 0x4F525657;
    struct {
        uint32_t magic, op, message, reserved;
        uint64_t wParam, lParam;
    } pointerPost{formerMagic, WindowEndpoint::kPost, WM_DEVICECHANGE, 0, 0x8000, 0x7fff12345678ull};
    EXPECT_EQ(Knock(door, &pointerPost, sizeof pointerPost), -1) << "not even answered";

    const uint32_t magic = 0x4F525732;
    struct Forged {
        const char* name;
        uint32_t op, message, wParam;
    };
    const Forged forged[] = {
        {"device news", WindowEndpoint::kPost, WM_DEVICECHANGE, 0x8000},
        {"reset all cards", WindowEndpoint::kPost, WM_COMMAND, 32777},
        {"firmware update", WindowEndpoint::kPost, WM_COMMAND, 32776},
        {"close", WindowEndpoint::kPost, WM_CLOSE, 0},
        {"destroy", WindowEndpoint::kPost, WM_DESTROY, 0},
        {"hide", WindowEndpoint::kShow, 0, SW_HIDE},
    };
    for (const Forged& f : forged) {
        const uint32_t record[4] = {magic, f.op, f.message, f.wParam};
        EXPECT_EQ(Knock(door, record, sizeof record), 0) << f.name;
    }
    // The quit that "-exit" sends, in records longer or shorter than one request (a 64-bit
    // parameter whose low word is the command): not even answered, and the panel stays.
    const uint32_t quitWords[6] = {magic, WindowEndpoint::kPost, WM_COMMAND, 32772, 0, 0};
    for (size_t size : {size_t(24), size_t(20), size_t(12)})
        EXPECT_EQ(Knock(door, quitWords, size), -1) << size << " bytes";
    EXPECT_TRUE(first->Running()) << first->Output();
    uint32_t alive = 0;
    EXPECT_TRUE(WindowEndpoint::Send(door, {WindowEndpoint::kPing, 0, 0}, &alive));
    EXPECT_EQ(alive, 1u);
    uint32_t iconic = 1;
    EXPECT_TRUE(WindowEndpoint::Send(door, {WindowEndpoint::kIsIconic, 0, 0}, &iconic));
    EXPECT_EQ(iconic, 0u) << "still shown";

    auto exit = Run({"-exit"}, "exit.log");
    ASSERT_TRUE(exit->Wait(kWaitMs));
    ASSERT_TRUE(first->Wait(kWaitMs));
    EXPECT_EQ(first->ExitCode(), 0) << first->Output();
}

// Starts that cannot work end with a word on standard error and a failure code, and take
// nothing that a later start would defer to.
TEST_F(SingleInstanceTest, StartWithoutADisplaySaysSoAndTakesNoLock)
{
    for (const char* display : {"DISPLAY=none", "DISPLAY"}) {
        SCOPED_TRACE(display);
        auto panel = Run({"-hide"}, "nodisplay.log", {display});
        ASSERT_TRUE(panel->Wait(kWaitMs));
        EXPECT_NE(panel->ExitCode(), 0);
        EXPECT_NE(panel->Output().find("no display"), std::string::npos) << panel->Output();
        EXPECT_TRUE(InstanceLockIsFree());
        EXPECT_EQ(FindWindowA(nullptr, kTitle), nullptr);
    }
}

TEST_F(SingleInstanceTest, StartWhoseLockCannotBeTakenSaysWhyAndFails)
{
    // The runtime folder chosen is open to everyone, so it is not used, and nor is another.
    const std::string open = m_folder + "/open";
    ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    auto panel = Run({}, "nolock.log", {"ORV_RUNTIME_DIR=" + open});
    ASSERT_TRUE(panel->Wait(kWaitMs));
    EXPECT_NE(panel->ExitCode(), 0);
    const std::string output = panel->Output();
    EXPECT_NE(output.find("lock"), std::string::npos) << output;
    EXPECT_NE(output.find("ORV_RUNTIME_DIR=" + open), std::string::npos) << output;
    // Neither a lock nor a door landed in the open folder.
    for (const auto& entry : std::filesystem::directory_iterator(open)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find("mutex-"), std::string::npos) << name;
        EXPECT_EQ(name.find(".sock"), std::string::npos) << name;
    }
}

}  // namespace
