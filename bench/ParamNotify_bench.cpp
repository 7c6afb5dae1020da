// What one change notification costs: a parameter telling a watcher on the calling thread
// (a direct call) and one on another looper's thread (a posted notice handled there),
// against juce::ValueTree listeners (synchronous), juce::Value listeners told at once (a
// source that calls sendChangeMessage(true)) and juce::Value's ordinary asynchronous
// listeners, delivered by pumping JUCE's message queue on this thread.

#include "model/FloatParam.h"
#include "runtime/XLooper.h"

#include <benchmark/benchmark.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <future>

#include "bench/JuceQueue.h"

namespace {

XParamInfo const kLevel{1, "Level", kUnitsPlain, 0.0, 1000000.0, 0.0, 101, 0, nullptr};

class CountingWatcher : public XHandler
{
public:
    void ParamMessage(unsigned int, XParam*, int32_t) override { heard.fetch_add(1, std::memory_order_release); }
    std::atomic<int64_t> heard{0};
};

// The next value differs from the last, so every set is a change.
double nextValue(int64_t& counter)
{
    counter = (counter + 1) % 1000000;
    return static_cast<double>(counter);
}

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

// A watcher on a looper that runs on its own thread: each change is posted, and the
// benchmark sends batch changes before it waits until all have been handled there.
void notifyAcrossThreads(benchmark::State& state, int batch)
{
    auto* looper = new XLooper("bench worker");
    looper->Run();
    FloatParam param(&kLevel);
    CountingWatcher watcher;
    looper->AddHandler(&watcher);
    param.AddWatcher(&watcher, 0, false);
    int64_t counter = 0;
    int64_t sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            param.SetValue(nextValue(counter), true);
        sent += batch;
        while (watcher.heard.load(std::memory_order_acquire) < sent) {
        }
    }
    param.RemoveWatcher(&watcher);
    looper->RemoveHandler(&watcher);
    delete looper;
    state.SetItemsProcessed(sent);
}

// A round trip per change.
void BM_ParamNotifyCrossThread(benchmark::State& state)
{
    notifyAcrossThreads(state, 1);
}
BENCHMARK(BM_ParamNotifyCrossThread)->UseRealTime();

// 64 changes in flight before waiting: posting throughput.
void BM_ParamNotifyCrossThreadBatched(benchmark::State& state)
{
    notifyAcrossThreads(state, 64);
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
    void valueChanged(juce::Value&) override { ++heard; }
    int64_t heard = 0;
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
    state.SetItemsProcessed(listener.heard);
}
BENCHMARK(BM_JuceValueListenerSync);

// The ordinary asynchronous listener: the change is queued and this thread, the message
// thread, pumps the queue until the listener has heard it.
void BM_JuceValueListenerAsync(benchmark::State& state)
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    juce::Value value(juce::var(0.0));
    ValueListener listener;
    value.addListener(&listener);
    int64_t counter = 0;
    int64_t sent = 0;
    for (auto _ : state) {
        value.setValue(nextValue(counter));
        ++sent;
        while (listener.heard < sent)
            juce::dispatchNextMessageOnSystemQueue(true);
    }
    value.removeListener(&listener);
    state.SetItemsProcessed(listener.heard);
}
BENCHMARK(BM_JuceValueListenerAsync);

} // namespace
