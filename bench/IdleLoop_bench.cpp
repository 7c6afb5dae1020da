// CPU cost of the application's idle turns: the turn the host runs after every event it
// dispatches, with nothing to do and with one message to dispatch. Each turn ends in a
// 1 ms sleep; the sleeps run on a hand-moved clock so that the figures are the turns' own
// work.

#include <benchmark/benchmark.h>

#include "foundation/XClock.h"
#include "runtime/XApplication.h"
#include "runtime/XMessage.h"

namespace
{
constexpr int kTurns = 10000;
constexpr unsigned int kBenchCode = 4711;

class BenchApp : public XApplication
{
public:
    BenchApp() : XApplication("IdleLoopBench") {}
    OpaqueMPTaskID* Run() override { return GetThread(); }
    void ReceiveMessage(XMessage* message) override
    {
        if (message->GetCode() == kBenchCode)
            ++received;
        else
            XApplication::ReceiveMessage(message);
    }
    int64_t received = 0;
};

// One application for the process, never destroyed: going away would raise the process's
// exiting flag.
BenchApp& App()
{
    static XManualClock clock;
    static XScopedClock scoped(&clock);
    static BenchApp* app = new BenchApp;
    return *app;
}

void BM_IdleTurnsWithNothingToDo(benchmark::State& state)
{
    BenchApp& app = App();
    for (auto _ : state)
        for (int turn = 0; turn < kTurns; ++turn)
            app.IdleLoop();
    state.SetItemsProcessed(state.iterations() * kTurns);
}
BENCHMARK(BM_IdleTurnsWithNothingToDo)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_IdleTurnsEachDispatchingOneMessage(benchmark::State& state)
{
    BenchApp& app = App();
    XMessage message(kBenchCode);
    int64_t const before = app.received;
    for (auto _ : state)
    {
        for (int turn = 0; turn < kTurns; ++turn)
        {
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
