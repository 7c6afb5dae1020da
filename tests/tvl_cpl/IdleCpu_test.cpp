// The panel left alone, shown and hidden in the notification area, on an Xvfb of the
// test's own: it should wake seldom (its one-second look at the driver, and little
// else) and spend next to no processor time. What is checked is how often its window
// thread wakes, which load on the machine does not change; the processor share is
// reported, beside that of a plain JUCE program with one window on the same display
// (scripts/measure-idle.sh runs this for the figures in the README, with
// TVL_IDLE_SECONDS=10). Skipped where Xvfb, libX11 or libXtst is missing.

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "ScreenShot.h"
#include "VirtualDesktop.h"  // last: its X headers define short macro names
#include "StandInTray.h"

namespace {

constexpr const char* kTitle = VirtualDisplayTest::kPanelTitle;

struct Usage {
    long long wakeUps = 0;      // voluntary context switches of all threads
    long long mainWakeUps = 0;  // of the thread that runs the windows
    double cpuSeconds = 0;      // on a processor, all threads
};

Usage UsageOf(pid_t pid)
{
    Usage usage;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* dir = opendir(tasks.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            const std::string task = tasks + "/" + entry->d_name;
            std::ifstream status(task + "/status");
            std::string line;
            while (std::getline(status, line))
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
                    const long long count = std::atoll(line.c_str() + line.find(':') + 1);
                    usage.wakeUps += count;
                    if (std::atoi(entry->d_name) == pid)
                        usage.mainWakeUps = count;
                }
            std::ifstream schedstat(task + "/schedstat");  // nanoseconds on a processor first
            unsigned long long ns = 0;
            if (schedstat >> ns)
                usage.cpuSeconds += double(ns) / 1e9;
        }
        closedir(dir);
    }
    return usage;
}

struct Measured {
    double cpuPercent = 0;
    double wakeUpsPerSecond = 0;
    double mainWakeUpsPerSecond = 0;
    double seconds = 0;
};

// Measures a started program, settled (see the callers), over `ms`.
Measured Measure(pid_t pid, int ms)
{
    const Usage before = UsageOf(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    const Usage after = UsageOf(pid);
    Measured m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.wakeUpsPerSecond = double(after.wakeUps - before.wakeUps) / m.seconds;
    m.mainWakeUpsPerSecond = double(after.mainWakeUps - before.mainWakeUps) / m.seconds;
    m.cpuPercent = 100.0 * (after.cpuSeconds - before.cpuSeconds) / m.seconds;
    return m;
}

void Report(const char* what, const Measured& m)
{
    std::printf("idle %s: %.2f%% of a processor, %.1f wake-ups a second (%.1f of the window thread) over "
                "%.1f s\n",
                what, m.cpuPercent, m.wakeUpsPerSecond, m.mainWakeUpsPerSecond, m.seconds);
}

using IdleCpu = VirtualDesktopTest;

TEST_F(IdleCpu, PanelLeftAloneShownOrHiddenWakesSeldom)
{
    XUser& desktop = User();
    StandInTray tray(DisplayName(), true);  // so that "-hide" hides
    ASSERT_TRUE(tray.Usable());
    const char* seconds = std::getenv("TVL_IDLE_SECONDS");
    const int measureMs = seconds ? std::max(1, std::atoi(seconds)) * 1000 : 4000;
    const std::vector<std::string> environment = PanelEnvironment();

    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        const int docked = tray.Docked();  // the tray counts every icon it ever took
        ChildProcess panel(TVL_CPL_PROGRAM, shown ? std::vector<std::string>{} : std::vector<std::string>{"-hide"},
                           environment, m_folder + "/panel.log");
        ASSERT_TRUE(PanelAnswers(true)) << panel.Output();
        // Measured once it has settled: shown, once its page has read the driver and shows
        // it; hidden, once its icon sits in the tray.
        if (shown) {
            const XUser::Found frame = desktop.WaitForWindow(kTitle, kWaitMs);
            ASSERT_NE(frame.window, 0u) << panel.Output();
            ASSERT_TRUE(ScreenShows(DisplayName(), "tvl_cpl_idle_shown.png", kWaitMs,
                                    [&](const ScreenShot& shot) { return PageShowsItsRate(shot, frame.x, frame.y); }))
                << panel.Output();
        } else {
            ASSERT_TRUE(tray.WaitFor(docked + 1, kWaitMs)) << panel.Output();
            EXPECT_TRUE(desktop.Gone(kTitle)) << "hidden in the notification area";
        }
        const Measured m = Measure(panel.Pid(), measureMs);
        Report(shown ? "panel, shown" : "panel, hidden", m);
        ::testing::Test::RecordProperty(shown ? "shown_cpu_percent" : "hidden_cpu_percent",
                                        std::to_string(m.cpuPercent));
        // A window drawn a hundred times a second wakes the window thread that often (and
        // the toolkit's timer thread, which also looks round ten times a second by itself,
        // whatever the program does).
        EXPECT_LT(m.mainWakeUpsPerSecond, 25.0);
        EXPECT_TRUE(panel.Running());

        ChildProcess exit(TVL_CPL_PROGRAM, {"-exit"}, environment, m_folder + "/exit.log");
        ASSERT_TRUE(exit.Wait(kWaitMs)) << exit.Output();
        ASSERT_TRUE(panel.Wait(kWaitMs)) << panel.Output();
        ASSERT_TRUE(PanelAnswers(false));
    }

    ChildProcess plain(JUCE_WINDOW_CHILD, {}, {"DISPLAY=" + DisplayName()}, m_folder + "/plain.log");
    ASSERT_NE(desktop.WaitForWindow("Plain window", kWaitMs).window, 0u) << plain.Output();
    Report("plain JUCE window", Measure(plain.Pid(), measureMs));
}

}  // namespace
