#pragma once
// A thread whose end a test waits for with a deadline: the thread of a wake-up test sleeps
// until the code under test wakes it, and a plain join would wait for ever when that
// wake-up is broken, leaving the run to end at the test program's time-out without naming
// the case.
//
// A thread that has not ended by the deadline still uses the case's locals, so the case
// can neither return nor go on: the failure is reported under the case's name and the
// program ends at once.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <utility>

class WatchedThread
{
public:
    static constexpr int kDeadlineSeconds = 10;

    template <class Work>
    explicit WatchedThread(Work work)
    {
        std::promise<void> ended;
        m_Ended = ended.get_future();
        m_Thread = std::thread([work = std::move(work), ended = std::move(ended)]() mutable {
            work();
            ended.set_value();
        });
    }
    // A case that returns early (a failed assertion) still waits no longer than the deadline.
    ~WatchedThread()
    {
        if (m_Thread.joinable())
            Join();
    }
    WatchedThread(WatchedThread&&) = default;
    WatchedThread& operator=(WatchedThread&&) = delete;
    WatchedThread(WatchedThread const&) = delete;
    WatchedThread& operator=(WatchedThread const&) = delete;

    // Joins the thread once it has ended; ends the program when it does not in time, with
    // the failure reported where the case joins.
    void Join(char const* what = "the thread", char const* file = __builtin_FILE(), int line = __builtin_LINE())
    {
        if (m_Ended.wait_for(std::chrono::seconds(kDeadlineSeconds)) != std::future_status::ready) {
            ADD_FAILURE_AT(file, line) << what << " did not end within " << kDeadlineSeconds
                          << " s: the wake-up it waits for never came. The program ends here.";
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(1);
        }
        m_Thread.join();
    }

private:
    std::future<void> m_Ended;
    std::thread m_Thread;
};
