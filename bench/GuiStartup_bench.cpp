// Start-up and idle cost of a framework application with one window, side by side with a
// bare toolkit application showing a window of the same size. Each run starts the program
// afresh and times it from the start of the process to the end of its window's first
// paint; an idle run then measures the program's CPU time and context switches (its
// wake-ups) over five seconds. Needs an X display: run it under xvfb-run.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kReportFd = 3;
constexpr int kWaitMs = 30000;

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

// The program's log and files go to a folder of the benchmark's own.
std::vector<std::string> childEnvironment()
{
    static std::string const data = [] {
        char pattern[] = "/tmp/orv-gui-bench-XXXXXX";
        char* folder = mkdtemp(pattern);
        return std::string("XDG_DATA_HOME=") + (folder != nullptr ? folder : "/tmp");
    }();
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0)
            env.emplace_back(*e);
    env.push_back(data);
    return env;
}

Run runProgram(char const* program, std::vector<std::string> args)
{
    Run run;
    // Close-on-exec, so that only the copy on the report descriptor reaches the program.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return run;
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
    posix_spawn_file_actions_adddup2(&actions, fds[1], kReportFd);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto const start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    bool const spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned) {
        if (readLine(fds[0]) == "frame") {
            run.firstFrameSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            run.ok = true;
            if (args.size() > 1 && args[1] == "idle") {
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
#ifdef ORV_PANEL_WINDOW_APP
void BM_FirstFrame_Panel(benchmark::State& state) { firstFrame(state, ORV_PANEL_WINDOW_APP, {}); }
void BM_Idle5s_Panel(benchmark::State& state) { idle(state, ORV_PANEL_WINDOW_APP, {}); }
#endif
void BM_Idle5s_BareToolkit(benchmark::State& state) { idle(state, ORV_BARE_WINDOW_APP, {}); }
void BM_Idle5s_BareToolkitWithTooltips(benchmark::State& state) { idle(state, ORV_BARE_WINDOW_APP, {"tooltips"}); }

} // namespace

// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true, so that
// all sides see the same machine load.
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
