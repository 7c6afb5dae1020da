// The application's loop with nothing to do, beside a bare JUCE message loop; a message
// posted to either from another thread; and the CPU cost of the turn a toolkit host runs
// after every event it dispatches.
//
// Idle figures come from the loop's own thread (getrusage of the thread and its CPU
// clock) over a few seconds between two messages: wake-ups are its voluntary context
// switches per second, CPU its processor time as a share of one core. Both loops run
// with the real clock, one after the other, in the same process.

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "foundation/XClock.h"
#include "runtime/XApplication.h"
#include "runtime/XMessage.h"

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace
{
constexpr unsigned int kBenchCode = 4711;
constexpr unsigned int kBeginCode = 4712; // the idle period starts
constexpr unsigned int kEndCode = 4713;   // the idle period ends; the loop stops
constexpr unsigned int kPingCode = 4714;  // a posted message to answer
constexpr int kIdleSeconds = 3;

// What the loop's thread reads of itself at the start and the end of an idle period.
struct ThreadSample
{
    std::chrono::steady_clock::time_point wall;
    double cpuSeconds = 0;
    long voluntarySwitches = 0;

    static ThreadSample Now()
    {
        ThreadSample s;
        s.wall = std::chrono::steady_clock::now();
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        s.cpuSeconds = static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9;
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        s.voluntarySwitches = usage.ru_nvcsw;
        return s;
    }
};

struct IdleFigures
{
    ThreadSample begin, end;
    std::atomic<bool> done{false};

    void Report(benchmark::State& state) const
    {
        double const wall = std::chrono::duration<double>(end.wall - begin.wall).count();
        state.counters["wakeups_per_s"] = static_cast<double>(end.voluntarySwitches - begin.voluntarySwitches) / wall;
        state.counters["cpu_percent"] = 100.0 * (end.cpuSeconds - begin.cpuSeconds) / wall;
    }
};

class BenchApp : public XApplication
{
public:
    BenchApp() : XApplication("IdleLoopBench") {}
    OpaqueMPTaskID* Run() override
    {
        stopping = false;
        return XApplication::Run();
    }
    bool LoopIteration(bool wait) override
    {
        XApplication::LoopIteration(wait);
        return !stopping;
    }
    void ReceiveMessage(XMessage* message) override
    {
        switch (message->GetCode()) {
        case kBenchCode:
            ++received;
            break;
        case kBeginCode:
            figures->begin = ThreadSample::Now();
            break;
        case kEndCode:
            figures->end = ThreadSample::Now();
            figures->done = true;
            stopping = true;
            break;
        case kPingCode:
            pongs.fetch_add(1, std::memory_order_release);
            break;
        default:
            XApplication::ReceiveMessage(message);
        }
    }
    int64_t received = 0;
    IdleFigures* figures = nullptr;
    std::atomic<int64_t> pongs{0};
    bool stopping = false; // the loop's thread only
};

// One application for the process, never destroyed: going away would raise the process's
// exiting flag.
BenchApp& App()
{
    static BenchApp* app = new BenchApp;
    return *app;
}

// ---- Idle: the application's loop and a bare JUCE loop ------------------------------------

void BM_IdleApplicationLoop(benchmark::State& state)
{
    BenchApp& app = App();
    for (auto _ : state) {
        IdleFigures figures;
        app.figures = &figures;
        std::thread loop([&app] { app.Run(); });
        app.PostMessage(kBeginCode);
        std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
        app.PostMessage(kEndCode);
        loop.join();
        app.figures = nullptr;
        figures.Report(state);
    }
}
BENCHMARK(BM_IdleApplicationLoop)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_IdleJuceLoop(benchmark::State& state)
{
    for (auto _ : state) {
        IdleFigures figures;
        std::atomic<juce::MessageManager*> manager{nullptr};
        std::thread loop([&] {
            juce::ScopedJuceInitialiser_GUI messageThread; // this thread runs the loop
            manager = juce::MessageManager::getInstance();
            manager.load()->runDispatchLoop();
        });
        while (manager.load() == nullptr)
            std::this_thread::yield();
        juce::MessageManager::callAsync([&figures] { figures.begin = ThreadSample::Now(); });
        std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
        juce::MessageManager::callAsync([&figures] {
            figures.end = ThreadSample::Now();
            figures.done = true;
            juce::MessageManager::getInstance()->stopDispatchLoop();
        });
        loop.join();
        figures.Report(state);
    }
}
BENCHMARK(BM_IdleJuceLoop)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// ---- A message posted to a running loop from another thread, one at a time ------------------

void BM_PostToRunningApplicationLoop(benchmark::State& state)
{
    BenchApp& app = App();
    IdleFigures figures;
    app.figures = &figures;
    std::thread loop([&app] { app.Run(); });
    int64_t sent = app.pongs.load();
    for (auto _ : state) {
        app.PostMessage(kPingCode);
        ++sent;
        while (app.pongs.load(std::memory_order_acquire) < sent) {
        }
    }
    app.PostMessage(kEndCode);
    loop.join();
    app.figures = nullptr;
}
BENCHMARK(BM_PostToRunningApplicationLoop)->UseRealTime();

void BM_CallAsyncToRunningJuceLoop(benchmark::State& state)
{
    std::atomic<juce::MessageManager*> manager{nullptr};
    std::thread loop([&] {
        juce::ScopedJuceInitialiser_GUI messageThread;
        manager = juce::MessageManager::getInstance();
        manager.load()->runDispatchLoop();
    });
    while (manager.load() == nullptr)
        std::this_thread::yield();
    std::atomic<int64_t> pongs{0};
    int64_t sent = 0;
    for (auto _ : state) {
        juce::MessageManager::callAsync([&pongs] { pongs.fetch_add(1, std::memory_order_release); });
        ++sent;
        while (pongs.load(std::memory_order_acquire) < sent) {
        }
    }
    juce::MessageManager::callAsync([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    loop.join();
}
BENCHMARK(BM_CallAsyncToRunningJuceLoop)->UseRealTime();

// ---- The host's turn after each event -------------------------------------------------------
// On a hand-moved clock, so that a turn that sleeps (as turns did) shows only its own work.

constexpr int kTurns = 10000;

void BM_IdleTurnsWithNothingToDo(benchmark::State& state)
{
    BenchApp& app = App();
    app.StartupInit(); // this thread drives the turns
    XManualClock clock(UpTime());
    XScopedClock scoped(&clock);
    for (auto _ : state)
        for (int turn = 0; turn < kTurns; ++turn)
            app.IdleLoop();
    state.SetItemsProcessed(state.iterations() * kTurns);
}
BENCHMARK(BM_IdleTurnsWithNothingToDo)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_IdleTurnsEachDispatchingOneMessage(benchmark::State& state)
{
    BenchApp& app = App();
    app.StartupInit();
    XManualClock clock(UpTime());
    XScopedClock scoped(&clock);
    XMessage message(kBenchCode);
    int64_t const before = app.received;
    for (auto _ : state) {
        for (int turn = 0; turn < kTurns; ++turn) {
            app.PostMessage(&message);
            app.IdleLoop();
        }
    }
    if (app.received - before != state.iterations() * kTurns)
        state.SkipWithError("a message was not dispatched");
    state.SetItemsProcessed(state.iterations() * kTurns);
}
BENCHMARK(BM_IdleTurnsEachDispatchingOneMessage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
} // namespace
