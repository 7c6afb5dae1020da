#pragma once
// Waiting in a test for something another thread does, bounded so that a fault fails the
// test instead of hanging it.

#include <chrono>
#include <thread>

#include "platform/carbon/Multiprocessing.h"

// Polls the condition for up to ten real seconds.
template <class Pred>
bool Eventually(Pred pred)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Runs step and sleeps a real millisecond, at most maxTurns times, until done() holds; the
// last answer of done(). For waits in which each turn moves something (a hand clock) or
// gives other threads time to run.
template <class Done, class Step>
bool StepUntil(Done done, Step step, int maxTurns = 5000)
{
    for (int i = 0; i < maxTurns && !done(); ++i) {
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

template <class Done>
bool SleepUntil(Done done, int maxTurns = 5000)
{
    return StepUntil(done, [] {}, maxTurns);
}

// Waits until the task's thread has ended.
inline bool ThreadEnds(OpaqueMPTaskID* thread)
{
    return SleepUntil([thread] { return !MPTaskIsRunning(thread); });
}
