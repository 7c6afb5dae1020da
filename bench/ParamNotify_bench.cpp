// What one change notification costs: a parameter telling a watcher on the calling thread
// (a direct call) and one on another looper's thread (a posted notice handled there),
// against juce::ValueTree listeners (synchronous), juce::Value listeners told at once (a
// source that calls sendChangeMessage(true)) and juce::Value's ordinary asynchronous
// listeners: told on the message thread while another thread sets the value (the same
// round trip as a notice to another looper), and, for reference, told on the setting
// thread itself by pumping JUCE's queue there.
//
// A round trip is timed one change at a time; its median and 99th percentile come as the
// counters median_us and p99_us beside the mean. The cross-thread round trips run two ways:
// back to back (receiver_asleep:0), where the receiving thread may still be awake from the
// last notice, and with the receiving thread asleep before each notice (receiver_asleep:1),
// as a GUI thread waiting for events is: what a change costs a program that is not busy.

#include "model/FloatParam.h"
#include "runtime/XLooper.h"

#include <benchmark/benchmark.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include "bench/JuceQueue.h"

namespace {

XParamInfo const kLevel{1, "Level", kUnitsPlain, 0.0, 1000000.0, 0.0, 101, 0, nullptr};

pid_t threadId()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// The thread's scheduler state as /proc gives it ('S': asleep, waiting for something).
char threadState(pid_t tid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", static_cast<int>(tid));
    FILE* file = std::fopen(path, "r");
    if (!file)
        return '?';
    char line[512] = {};
    size_t const got = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    line[got] = 0;
    char const* end = std::strrchr(line, ')'); // the name may hold spaces and brackets
    return end && end[1] == ' ' ? end[2] : '?';
}

// Waits (untimed) until the receiving thread has gone to sleep.
void waitUntilAsleep(pid_t tid)
{
    while (threadState(tid) != 'S')
        std::this_thread::yield();
}

class CountingWatcher : public XHandler
{
public:
    void ParamMessage(unsigned int, XParam*, int32_t) override
    {
        if (thread.load(std::memory_order_relaxed) == 0)
            thread.store(threadId(), std::memory_order_relaxed);
        heard.fetch_add(1, std::memory_order_release);
    }
    std::atomic<int64_t> heard{0};
    std::atomic<pid_t> thread{0}; // the thread the notices are handled on
};

// The next value differs from the last, so every set is a change.
double nextValue(int64_t& counter)
{
    counter = (counter + 1) % 1000000;
    return static_cast<double>(counter);
}

using Clock = std::chrono::steady_clock;

// The setting thread waits for the watcher's thread without holding its processor: when both
// share one, the watcher's thread runs at once.
void waitUntil(std::atomic<int64_t> const& heard, int64_t count)
{
    while (heard.load(std::memory_order_acquire) < count)
        std::this_thread::yield();
}

// Round-trip times of one run, reported as the mean (the benchmark's time) and as median and
// 99th percentile counters.
class Latencies
{
public:
    void Add(benchmark::State& state, Clock::duration taken)
    {
        double const seconds = std::chrono::duration<double>(taken).count();
        m_Micros.push_back(seconds * 1e6);
        state.SetIterationTime(seconds);
    }
    void Report(benchmark::State& state)
    {
        if (m_Micros.empty())
            return;
        std::sort(m_Micros.begin(), m_Micros.end());
        state.counters["median_us"] = at(0.5);
        state.counters["p99_us"] = at(0.99);
    }

private:
    double at(double fraction) const
    {
        auto const index = static_cast<size_t>(fraction * static_cast<double>(m_Micros.size() - 1) + 0.5);
        return m_Micros[std::min(index, m_Micros.size() - 1)];
    }
    std::vector<double> m_Micros;
};

void BM_ParamNotifySameThread(benchmark::State& state)
{
    FloatParam param(&kLevel);
    CountingWatcher watcher;
    param.AddWatcher(&watcher, 0, false);
    int64_t counter = 0;
    for (auto _ : state)
        param.SetValue(nextValue(counter), true);
    param.RemoveWatcher(&watcher);
    state.SetItemsProcessed(watcher.heard.load());
}
BENCHMARK(BM_ParamNotifySameThread);

// A watcher on a looper that runs on its own thread.
struct LooperWatcher
{
    LooperWatcher() : looper(new XLooper("bench worker"))
    {
        looper->Run();
        looper->AddHandler(&watcher);
        param.AddWatcher(&watcher, 0, false);
    }
    ~LooperWatcher()
    {
        param.RemoveWatcher(&watcher);
        looper->RemoveHandler(&watcher);
        delete looper;
    }
    void WaitUntilHeard(int64_t sent) const { waitUntil(watcher.heard, sent); }

    XLooper* looper;
    FloatParam param{&kLevel};
    CountingWatcher watcher;
};

void receiverModes(benchmark::internal::Benchmark* b)
{
    b->ArgName("receiver_asleep")->Arg(0)->Arg(1)->UseManualTime();
}

// One change, then wait until the watcher's thread has handled it.
void BM_ParamNotifyCrossThread(benchmark::State& state)
{
    bool const asleep = state.range(0) != 0;
    LooperWatcher w;
    Latencies latencies;
    int64_t counter = 0;
    int64_t sent = 0;
    w.param.SetValue(nextValue(counter), true); // learns the watcher's thread
    w.WaitUntilHeard(++sent);
    pid_t const receiver = w.watcher.thread.load();
    for (auto _ : state) {
        if (asleep)
            waitUntilAsleep(receiver);
        auto const start = Clock::now();
        w.param.SetValue(nextValue(counter), true);
        w.WaitUntilHeard(++sent);
        latencies.Add(state, Clock::now() - start);
    }
    latencies.Report(state);
    state.SetItemsProcessed(sent);
}
BENCHMARK(BM_ParamNotifyCrossThread)->Apply(receiverModes);

// 64 changes in flight before waiting: posting throughput. The time is per 64.
void BM_ParamNotifyCrossThreadBatched(benchmark::State& state)
{
    constexpr int kBatch = 64;
    LooperWatcher w;
    int64_t counter = 0;
    int64_t sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            w.param.SetValue(nextValue(counter), true);
        sent += kBatch;
        w.WaitUntilHeard(sent);
    }
    state.SetItemsProcessed(sent);
    state.counters["us_per_notice"] =
        benchmark::Counter(static_cast<double>(sent) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParamNotifyCrossThreadBatched)->UseRealTime();

class TreeListener : public juce::ValueTree::Listener
{
public:
    void valueTreePropertyChanged(juce::ValueTree&, juce::Identifier const&) override { ++heard; }
    int64_t heard = 0;
};

void BM_JuceValueTreeListenerSync(benchmark::State& state)
{
    juce::ValueTree tree("Level");
    juce::Identifier const property("value");
    TreeListener listener;
    tree.addListener(&listener);
    int64_t counter = 0;
    for (auto _ : state)
        tree.setProperty(property, nextValue(counter), nullptr);
    tree.removeListener(&listener);
    state.SetItemsProcessed(listener.heard);
}
BENCHMARK(BM_JuceValueTreeListenerSync);

class ValueListener : public juce::Value::Listener
{
public:
    void valueChanged(juce::Value&) override { heard.fetch_add(1, std::memory_order_release); }
    std::atomic<int64_t> heard{0};
};

// juce::Value tells its listeners asynchronously; a source that calls
// sendChangeMessage(true) tells them now, without queueing anything.
class SynchronousSource : public juce::Value::ValueSource
{
public:
    juce::var getValue() const override { return m_Value; }
    void setValue(juce::var const& newValue) override
    {
        if (newValue.equalsWithSameType(m_Value))
            return;
        m_Value = newValue;
        sendChangeMessage(true);
    }

private:
    juce::var m_Value;
};

void BM_JuceValueListenerSync(benchmark::State& state)
{
    juce::Value value(new SynchronousSource);
    ValueListener listener;
    value.addListener(&listener);
    int64_t counter = 0;
    for (auto _ : state)
        value.setValue(nextValue(counter));
    value.removeListener(&listener);
    state.SetItemsProcessed(listener.heard.load());
}
BENCHMARK(BM_JuceValueListenerSync);

// The ordinary asynchronous listener, told on JUCE's message thread (a thread of its own
// here) while the benchmark thread sets the value and waits until it has been heard.
void BM_JuceValueListenerAsyncCrossThread(benchmark::State& state)
{
    bool const asleep = state.range(0) != 0;
    juce::Value value(juce::var(0.0));
    ValueListener listener;
    std::atomic<bool> ready{false};
    std::atomic<bool> stop{false};
    std::atomic<pid_t> receiver{0};
    std::thread messageThread([&] {
        receiver.store(threadId());
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        value.addListener(&listener);
        ready.store(true);
        while (!stop.load())
            juce::dispatchNextMessageOnSystemQueue(false);
        value.removeListener(&listener);
    });
    while (!ready.load()) {
    }
    Latencies latencies;
    int64_t counter = 0;
    int64_t sent = 0;
    for (auto _ : state) {
        if (asleep)
            waitUntilAsleep(receiver.load());
        auto const start = Clock::now();
        value.setValue(nextValue(counter));
        ++sent;
        waitUntil(listener.heard, sent);
        latencies.Add(state, Clock::now() - start);
    }
    juce::MessageManager::callAsync([&stop] { stop.store(true); });
    messageThread.join();
    latencies.Report(state);
    state.SetItemsProcessed(sent);
}
BENCHMARK(BM_JuceValueListenerAsyncCrossThread)->Apply(receiverModes);

// The same listener told on the setting thread, which pumps JUCE's queue until it has been
// heard: no thread wakes up.
void BM_JuceValueListenerAsyncSameThread(benchmark::State& state)
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    juce::Value value(juce::var(0.0));
    ValueListener listener;
    value.addListener(&listener);
    Latencies latencies;
    int64_t counter = 0;
    int64_t sent = 0;
    for (auto _ : state) {
        auto const start = Clock::now();
        value.setValue(nextValue(counter));
        ++sent;
        while (listener.heard.load(std::memory_order_acquire) < sent)
            juce::dispatchNextMessageOnSystemQueue(true);
        latencies.Add(state, Clock::now() - start);
    }
    value.removeListener(&listener);
    latencies.Report(state);
    state.SetItemsProcessed(sent);
}
BENCHMARK(BM_JuceValueListenerAsyncSameThread)->UseManualTime();

} // namespace
