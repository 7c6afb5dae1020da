// One panel per user, across real processes: a second start hands over to the running
// panel and ends, "-exit" ends the running one, and a panel that crashed leaves nothing
// that blocks the next start. Every wait is bounded.

#include "ChildProcess.h"

#include "platform/win32/Kernel32.h"
#include "platform/win32/WinUser.h"
#include "platform/win32/WindowEndpoint.h"
#include "tests/foundation/ScopedEnv.h"
#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

namespace {

constexpr const char* kTitle = "ORV Card Control Panel";
constexpr int kWaitMs = 15000;

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsValid());
        m_folder = m_temp.Path();
        m_runtime = m_folder + "/run";
        ASSERT_EQ(mkdir(m_runtime.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((m_folder + "/state").c_str(), 0700), 0);
        // This process looks for the panel's window in the same place.
        m_runtimeEnv.emplace("XDG_RUNTIME_DIR", m_runtime.c_str());
    }

    std::unique_ptr<ChildProcess> Run(std::vector<std::string> args, const std::string& log)
    {
        // With DISPLAY unset the toolkit falls back to ":0", which may be another test's
        // Xvfb that goes away mid-run; a name that cannot be parsed keeps the panel off
        // every display.
        return std::make_unique<ChildProcess>(
            TVL_CPL_PROGRAM, args,
            std::vector<std::string>{"XDG_RUNTIME_DIR=" + m_runtime,
                                     "XDG_STATE_HOME=" + m_folder + "/state", "DISPLAY=none",
                                     "TVL_SIM_CONFIG"},
            m_folder + "/" + log);
    }

    static bool PanelWindowAppears(bool appears)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while ((FindWindowA(nullptr, kTitle) != nullptr) != appears) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    bool InstanceLockIsFree()
    {
        HANDLE mutex = CreateMutexA(nullptr, TRUE, "734EB08A-7DFA-48ad-B254-2719FB6F8CE8");
        bool free = mutex && GetLastError() != ERROR_ALREADY_EXISTS;
        if (mutex)
            CloseHandle(mutex);
        return free;
    }

    TempFolder m_temp;
    std::string m_folder;
    std::string m_runtime;
    std::optional<ScopedEnv> m_runtimeEnv;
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

}  // namespace
