// Start-up and idle cost of a framework application with one window and of the panel, side
// by side with a bare toolkit application showing a window of the same size.
//
// Start-up is what a user waits for: from the start of the process until the window's
// pixels on the X server stop changing. The benchmark watches the display itself: it sees
// the window mapped, follows the X server's damage reports on it, reads the window's pixels
// after each, and takes the last report that changed them, once none has for kQuietMs.
// Each start follows the last program's exit by kPauseMs: a program started right after
// another one exited starts slower, which would pull every figure towards the others.
// The panel is set against a bare window of the panel's own size (learnt from one
// untimed start), so that both put as many pixels on the screen. The two are started in
// rounds, one after the other, and each order is reported on its own: the one started
// first in a round is measured on a machine that has just been quiet.
//
// The first-frame runs time the program from its start to the end of its first paint
// callback, inside the program: before its pixels reach the screen. An idle run measures
// the program's CPU time and context switches (its wake-ups) over the five seconds after
// that first paint. Needs an X display: run it under xvfb-run.

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr int kReportFd = 3;
constexpr int kWaitMs = 30000;
// A window whose pixels have not changed for this long has finished starting.
constexpr int kQuietMs = 500;
// Between one program's exit and the next start.
constexpr int kPauseMs = 500;

using Clock = std::chrono::steady_clock;

struct Run
{
    bool ok = false;
    double firstFrameSeconds = 0;
    long long idleCpuMicros = 0;
    long long voluntarySwitches = 0;
    long long involuntarySwitches = 0;
    bool haveLoopCounts = false;
    long long idleSteps = 0;  // the framework's loop: idle steps run in the five seconds
    long long loopWakes = 0;  // and wake-ups it asked of the toolkit
};

// Reads one line from the descriptor, waiting at most kWaitMs; empty on failure.
std::string readLine(int fd)
{
    std::string line;
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, kWaitMs) > 0) {
        char c;
        if (read(fd, &c, 1) != 1 || c == '\n')
            break;
        line += c;
    }
    return line;
}

// The program's log, settings and files go to a folder of the benchmark's own (under
// TMPDIR), removed when the benchmark ends.
class ProgramFolder
{
public:
    ProgramFolder()
    {
        char const* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/orv-gui-bench-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            m_Path = pattern;
    }
    ~ProgramFolder()
    {
        if (!m_Path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_Path, ignored);
        }
    }
    std::string const& Path() const { return m_Path; }

private:
    std::string m_Path;
};

std::vector<std::string> childEnvironment()
{
    static ProgramFolder const folder;
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0 && std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0)
            env.emplace_back(*e);
    if (!folder.Path().empty()) {
        env.push_back("XDG_DATA_HOME=" + folder.Path());
        env.push_back("XDG_CONFIG_HOME=" + folder.Path());
    }
    return env;
}

// Starts program with argv and the report pipe's writing end on kReportFd; -1 on failure.
pid_t spawnProgram(char const* program, std::vector<std::string> args, int reportEnd)
{
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = childEnvironment();
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, reportEnd, kReportFd);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    bool const spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return spawned ? pid : -1;
}

Run runProgram(char const* program, std::vector<std::string> args)
{
    Run run;
    // Close-on-exec, so that only the copy on the report descriptor reaches the program.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return run;
    auto const start = std::chrono::steady_clock::now();
    pid_t const pid = spawnProgram(program, args, fds[1]);
    close(fds[1]);
    if (pid > 0) {
        if (readLine(fds[0]) == "frame") {
            run.firstFrameSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            run.ok = true;
            if (!args.empty() && args[0] == "idle") {
                std::istringstream idle(readLine(fds[0]));
                std::string word;
                run.ok = static_cast<bool>(idle >> word >> run.idleCpuMicros >> run.voluntarySwitches
                                           >> run.involuntarySwitches) && word == "idle";
                long long steps0, wakes0, steps1, wakes1;
                if (run.ok && idle >> steps0 >> wakes0 >> steps1 >> wakes1) {
                    run.haveLoopCounts = true;
                    run.idleSteps = steps1 - steps0;
                    run.loopWakes = wakes1 - wakes0;
                }
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(fds[0]);
    return run;
}

// ---- Watching a program's window on the X server ----

int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0; // a window may go or move off the screen between two requests
}

struct WindowShot
{
    std::vector<char> pixels;
    int width = 0;
    int height = 0;
};

// The window's pixels where it lies on the screen; empty when it cannot be read.
WindowShot readWindow(Display* display, Window window)
{
    WindowShot shot;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable)
        return shot;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, a.root, 0, 0, &x, &y, &child);
    int const screenWidth = WidthOfScreen(a.screen), screenHeight = HeightOfScreen(a.screen);
    int const left = std::max(0, -x), top = std::max(0, -y);
    int const width = std::min(a.width, screenWidth - x) - left;
    int const height = std::min(a.height, screenHeight - y) - top;
    if (width <= 0 || height <= 0)
        return shot;
    XImage* image = XGetImage(display, window, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr)
        return shot;
    shot.width = width;
    shot.height = height;
    shot.pixels.assign(image->data,
                       image->data + static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(image->height));
    XDestroyImage(image);
    return shot;
}

struct OnScreenRun
{
    bool ok = false;
    double seconds = 0;    // from the start until the last change of the window's pixels
    double paintToScreen = -1; // from the end of the program's first paint to that change
    int width = 0;         // the window's size
    int height = 0;
};

// The benchmark's own connection to the display, which hears every top-level window mapped.
class ScreenWatcher
{
public:
    static ScreenWatcher& Instance()
    {
        static ScreenWatcher watcher;
        return watcher;
    }

    bool Usable() const { return m_Display != nullptr && m_HaveDamage; }

    // Starts program, follows its first window of some size until its pixels have stood
    // still for kQuietMs, then ends the program and waits for its exit.
    OnScreenRun Run(char const* program, std::vector<std::string> const& extra)
    {
        OnScreenRun run;
        // Quiet before the start: the last program's exit is kPauseMs behind.
        std::this_thread::sleep_until(m_LastExit + std::chrono::milliseconds(kPauseMs));
        drainEvents();
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return run;
        std::vector<std::string> args{"on-screen", std::to_string(kReportFd)};
        args.insert(args.end(), extra.begin(), extra.end());
        auto const start = Clock::now();
        pid_t const pid = spawnProgram(program, args, fds[1]);
        close(fds[1]);
        if (pid > 0) {
            run = follow(start, fds[0]);
            kill(pid, SIGTERM);
            if (!waitWithin(pid, std::chrono::seconds(10))) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
        close(fds[0]);
        m_LastExit = Clock::now();
        return run;
    }

private:
    ScreenWatcher()
    {
        m_Display = XOpenDisplay(nullptr);
        if (m_Display == nullptr)
            return;
        XSetErrorHandler(ignoreXErrors);
        int error = 0;
        m_HaveDamage = XDamageQueryExtension(m_Display, &m_DamageEvent, &error) != 0;
        XSelectInput(m_Display, DefaultRootWindow(m_Display), SubstructureNotifyMask);
        XSync(m_Display, False);
        m_LastExit = Clock::now() - std::chrono::milliseconds(kPauseMs);
    }

    void drainEvents()
    {
        XSync(m_Display, False);
        while (XPending(m_Display) > 0) {
            XEvent event;
            XNextEvent(m_Display, &event);
        }
    }

    static bool waitWithin(pid_t pid, Clock::duration limit)
    {
        auto const end = Clock::now() + limit;
        while (Clock::now() < end) {
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    OnScreenRun follow(Clock::time_point start, int reportFd)
    {
        OnScreenRun run;
        std::string report;
        std::optional<Clock::time_point> painted;
        Window window = 0;
        Damage damage = 0;
        WindowShot last;
        Clock::time_point lastChange = start;
        auto const giveUp = start + std::chrono::milliseconds(kWaitMs);
        int const fd = ConnectionNumber(m_Display);
        for (;;) {
            while (XPending(m_Display) > 0) {
                XEvent event;
                XNextEvent(m_Display, &event);
                if (window == 0 && event.type == MapNotify && !event.xmap.override_redirect) {
                    XWindowAttributes a{};
                    // Small windows (a tooltip, a pop-up) are not the program's window.
                    if (XGetWindowAttributes(m_Display, event.xmap.window, &a) && a.width * a.height >= 100 * 100) {
                        window = event.xmap.window;
                        damage = XDamageCreate(m_Display, window, XDamageReportNonEmpty);
                        // What the window showed before the damage reports began.
                        last = readWindow(m_Display, window);
                        lastChange = Clock::now();
                    }
                } else if (window != 0 && event.type == m_DamageEvent + XDamageNotify) {
                    auto const heard = Clock::now();
                    XDamageSubtract(m_Display, damage, None, None);
                    WindowShot shot = readWindow(m_Display, window);
                    if (!shot.pixels.empty() && (shot.pixels != last.pixels || shot.width != last.width)) {
                        last = std::move(shot);
                        lastChange = heard;
                    }
                }
            }
            auto const now = Clock::now();
            if (window != 0 && !last.pixels.empty() && now - lastChange >= std::chrono::milliseconds(kQuietMs))
                break;
            if (now >= giveUp)
                break;
            auto const until = window != 0 ? std::min(lastChange + std::chrono::milliseconds(kQuietMs), giveUp) : giveUp;
            int const waitMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(until - now).count());
            pollfd p[2] = {{fd, POLLIN, 0}, {reportFd, POLLIN, 0}};
            poll(p, painted ? 1 : 2, std::max(waitMs, 1));
            if (!painted && (p[1].revents & POLLIN) != 0) {
                char c = 0;
                while (read(reportFd, &c, 1) == 1 && c != '\n')
                    report += c;
                long long ns = 0;
                if (c == '\n' && std::sscanf(report.c_str(), "frame %lld", &ns) == 1)
                    painted = Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns)));
                else if (c == '\n')
                    painted = start; // no time given: nothing to tell
            } else if (!painted && (p[1].revents & POLLHUP) != 0) {
                painted = start;
            }
        }
        XWindowAttributes a{};
        if (window != 0 && XGetWindowAttributes(m_Display, window, &a)) {
            run.width = a.width; // as it ended, after any change of size while starting
            run.height = a.height;
        }
        if (damage != 0)
            XDamageDestroy(m_Display, damage);
        XSync(m_Display, False);
        run.ok = window != 0 && !last.pixels.empty();
        run.seconds = std::chrono::duration<double>(lastChange - start).count();
        if (painted && *painted != start)
            run.paintToScreen = std::chrono::duration<double>(lastChange - *painted).count();
        return run;
    }

    Display* m_Display = nullptr;
    bool m_HaveDamage = false;
    int m_DamageEvent = 0;
    Clock::time_point m_LastExit;
};

bool haveDisplay(benchmark::State& state)
{
    if (std::getenv("DISPLAY") != nullptr)
        return true;
    state.SkipWithError("needs an X display: run under xvfb-run");
    return false;
}

void firstFrame(benchmark::State& state, char const* program, std::vector<std::string> const& extra)
{
    if (!haveDisplay(state))
        return;
    for (auto _ : state) {
        std::vector<std::string> args{"first-frame", std::to_string(kReportFd)};
        args.insert(args.end(), extra.begin(), extra.end());
        Run const run = runProgram(program, args);
        if (!run.ok) {
            state.SkipWithError("the program did not report its first frame");
            return;
        }
        state.SetIterationTime(run.firstFrameSeconds);
    }
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t const mid = v.size() / 2;
    return v.size() % 2 != 0 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

struct Side
{
    char const* program;
    std::vector<std::string> extra;
};

// Rounds of two starts, ours and the bare window, in the order given: the program started
// first in a round meets a machine that has just been quiet, the second one a machine that
// has just started a window, so each order is measured and reported on its own. An
// iteration is one round; its time is ours. The counters are the medians over the rounds:
// ours, the bare window's and the ratio of the two taken round by round.
void onScreenRounds(benchmark::State& state, Side const& ours, Side const& bare, bool oursFirst)
{
    if (!haveDisplay(state))
        return;
    ScreenWatcher& watcher = ScreenWatcher::Instance();
    if (!watcher.Usable()) {
        state.SkipWithError("cannot watch the display (no DAMAGE extension?)");
        return;
    }
    std::vector<double> oursSeconds, bareSeconds, ratios, paintToScreen;
    for (auto _ : state) {
        Side const& first = oursFirst ? ours : bare;
        Side const& second = oursFirst ? bare : ours;
        OnScreenRun const a = watcher.Run(first.program, first.extra);
        OnScreenRun const b = watcher.Run(second.program, second.extra);
        if (!a.ok || !b.ok || a.seconds <= 0 || b.seconds <= 0) {
            state.SkipWithError("a program's window did not come on the screen");
            return;
        }
        OnScreenRun const& o = oursFirst ? a : b;
        OnScreenRun const& w = oursFirst ? b : a;
        oursSeconds.push_back(o.seconds);
        bareSeconds.push_back(w.seconds);
        ratios.push_back(o.seconds / w.seconds);
        if (o.paintToScreen >= 0)
            paintToScreen.push_back(o.paintToScreen);
        state.SetIterationTime(o.seconds);
    }
    state.counters["ours_ms"] = median(oursSeconds) * 1e3;
    state.counters["bare_ms"] = median(bareSeconds) * 1e3;
    state.counters["ratio"] = median(ratios);
    if (!paintToScreen.empty())
        state.counters["paint_to_screen_ms"] = median(paintToScreen) * 1e3;
}

void idle(benchmark::State& state, char const* program, std::vector<std::string> const& extra)
{
    if (!haveDisplay(state))
        return;
    Run run;
    for (auto _ : state) {
        std::vector<std::string> args{"idle", std::to_string(kReportFd)};
        args.insert(args.end(), extra.begin(), extra.end());
        run = runProgram(program, args);
        if (!run.ok) {
            state.SkipWithError("the program did not report its idle time");
            return;
        }
        state.SetIterationTime(5.0);
    }
    state.counters["cpu_%"] = static_cast<double>(run.idleCpuMicros) / 5e6 * 100.0;
    state.counters["wakeups_per_s"] = static_cast<double>(run.voluntarySwitches) / 5.0;
    state.counters["preempted_per_s"] = static_cast<double>(run.involuntarySwitches) / 5.0;
    if (run.haveLoopCounts) {
        state.counters["idle_steps_per_s"] = static_cast<double>(run.idleSteps) / 5.0;
        state.counters["loop_wakes_per_s"] = static_cast<double>(run.loopWakes) / 5.0;
    }
}

void BM_FirstFrame_Framework(benchmark::State& state) { firstFrame(state, ORV_FRAMEWORK_WINDOW_APP, {}); }
void BM_FirstFrame_BareToolkit(benchmark::State& state) { firstFrame(state, ORV_BARE_WINDOW_APP, {}); }
void BM_FirstFrame_BareToolkitWithText(benchmark::State& state) { firstFrame(state, ORV_BARE_WINDOW_APP, {"text"}); }
void BM_Idle5s_Framework(benchmark::State& state) { idle(state, ORV_FRAMEWORK_WINDOW_APP, {}); }
void BM_OnScreenRounds_FrameworkFirst(benchmark::State& state)
{
    onScreenRounds(state, {ORV_FRAMEWORK_WINDOW_APP, {}}, {ORV_BARE_WINDOW_APP, {"text"}}, true);
}
void BM_OnScreenRounds_FrameworkSecond(benchmark::State& state)
{
    onScreenRounds(state, {ORV_FRAMEWORK_WINDOW_APP, {}}, {ORV_BARE_WINDOW_APP, {"text"}}, false);
}
#ifdef ORV_PANEL_WINDOW_APP
// The panel's window size, from one untimed start ("" when it did not come up).
std::string panelSize()
{
    static std::string const size = [] {
        OnScreenRun const run = ScreenWatcher::Instance().Run(ORV_PANEL_WINDOW_APP, {});
        return run.ok ? "size=" + std::to_string(run.width) + "x" + std::to_string(run.height) : std::string();
    }();
    return size;
}
void panelRounds(benchmark::State& state, bool panelFirst)
{
    if (!haveDisplay(state))
        return;
    std::string const size = ScreenWatcher::Instance().Usable() ? panelSize() : std::string();
    if (size.empty()) {
        state.SkipWithError("the panel's window did not come on the screen");
        return;
    }
    onScreenRounds(state, {ORV_PANEL_WINDOW_APP, {}}, {ORV_BARE_WINDOW_APP, {"text", size}}, panelFirst);
}
void BM_OnScreenRounds_PanelFirst(benchmark::State& state) { panelRounds(state, true); }
void BM_OnScreenRounds_PanelSecond(benchmark::State& state) { panelRounds(state, false); }
void BM_FirstFrame_Panel(benchmark::State& state) { firstFrame(state, ORV_PANEL_WINDOW_APP, {}); }
void BM_Idle5s_Panel(benchmark::State& state) { idle(state, ORV_PANEL_WINDOW_APP, {}); }
#endif
void BM_Idle5s_BareToolkit(benchmark::State& state) { idle(state, ORV_BARE_WINDOW_APP, {}); }
void BM_Idle5s_BareToolkitWithTooltips(benchmark::State& state) { idle(state, ORV_BARE_WINDOW_APP, {"tooltips"}); }

} // namespace

// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true, so that
// all sides see the same machine load.
BENCHMARK(BM_OnScreenRounds_FrameworkFirst)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnScreenRounds_FrameworkSecond)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
#ifdef ORV_PANEL_WINDOW_APP
BENCHMARK(BM_OnScreenRounds_PanelFirst)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnScreenRounds_PanelSecond)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_FirstFrame_BareToolkit)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrame_BareToolkitWithText)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrame_Framework)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Idle5s_BareToolkit)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Idle5s_BareToolkitWithTooltips)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Idle5s_Framework)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
#ifdef ORV_PANEL_WINDOW_APP
BENCHMARK(BM_FirstFrame_Panel)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Idle5s_Panel)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
#endif
