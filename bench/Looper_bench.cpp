// Posting and dispatching small messages through a looper, against juce::MessageManager's
// callAsync pumped on the same thread.
//  - Same thread: the benchmark thread posts a batch and then runs one non-waiting turn
//    (looper) or pumps the JUCE queue until the batch has run.
//  - Between two threads: a producer thread posts a batch while the benchmark thread runs
//    waiting turns (looper) or blocking dispatches (JUCE) until the batch has run.

#include "runtime/XLooper.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

#include "bench/JuceQueue.h"

namespace {

class Counter : public XHandler
{
public:
    Counter() : XHandler("counter") {}
    void ReceiveMessage(XMessage*) override { count.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<int64_t> count{0};
};

XMessage smallMessage()
{
    XMessage message(0x74657374); // 'test'
    message.AddInt32("value", 7);
    return message;
}

void pumpJuceUntil(std::atomic<int64_t> const& count, int64_t target, bool block)
{
    while (count.load(std::memory_order_relaxed) < target)
        juce::dispatchNextMessageOnSystemQueue(!block);
}

void BM_LooperPostAndDispatch_SameThread(benchmark::State& state)
{
    int64_t const batch = state.range(0);
    XLooper looper("bench");
    looper.StartupInit();
    Counter counter;
    looper.AddHandler(&counter);
    XMessage message = smallMessage();
    int64_t target = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < batch; ++i)
            looper.PostMessage(&message, &counter, nullptr);
        target += batch;
        while (counter.count.load(std::memory_order_relaxed) < target)
            looper.LoopIteration(false);
    }
    state.SetItemsProcessed(target);
    looper.RemoveHandler(&counter);
}
BENCHMARK(BM_LooperPostAndDispatch_SameThread)->Arg(1)->Arg(100);

void BM_JuceCallAsync_SameThread(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI messageThread; // this thread becomes the message thread
    int64_t const batch = state.range(0);
    std::atomic<int64_t> count{0};
    int64_t target = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < batch; ++i)
            juce::MessageManager::callAsync([&count] { count.fetch_add(1, std::memory_order_relaxed); });
        target += batch;
        pumpJuceUntil(count, target, false);
    }
    state.SetItemsProcessed(target);
}
BENCHMARK(BM_JuceCallAsync_SameThread)->Arg(1)->Arg(100);

constexpr int64_t kCrossBatch = 1000;

void BM_LooperPostAndDispatch_BetweenThreads(benchmark::State& state)
{
    XLooper looper("bench");
    looper.StartupInit();
    Counter counter;
    looper.AddHandler(&counter);
    int64_t target = 0;
    for (auto _ : state) {
        std::thread producer([&] {
            XMessage message = smallMessage();
            for (int64_t i = 0; i < kCrossBatch; ++i)
                looper.PostMessage(&message, &counter, nullptr);
        });
        target += kCrossBatch;
        while (counter.count.load(std::memory_order_relaxed) < target)
            looper.LoopIteration(true);
        producer.join();
    }
    state.SetItemsProcessed(target);
    looper.RemoveHandler(&counter);
}
BENCHMARK(BM_LooperPostAndDispatch_BetweenThreads)->UseRealTime();

void BM_JuceCallAsync_BetweenThreads(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI messageThread;
    std::atomic<int64_t> count{0};
    int64_t target = 0;
    for (auto _ : state) {
        std::thread producer([&count] {
            for (int64_t i = 0; i < kCrossBatch; ++i)
                juce::MessageManager::callAsync([&count] { count.fetch_add(1, std::memory_order_relaxed); });
        });
        target += kCrossBatch;
        pumpJuceUntil(count, target, true);
        producer.join();
    }
    state.SetItemsProcessed(target);
}
BENCHMARK(BM_JuceCallAsync_BetweenThreads)->UseRealTime();

} // namespace
