#pragma once
// Whether another thread of this process sleeps in the kernel, read from /proc. A test of a
// wake-up first waits (with a deadline) for its sleeper to be asleep, so that it cannot
// pass by a sleeper that never slept: one that has not yet started to wait, or that finds
// its reason to return without waiting.

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/platform/Eventually.h"

inline pid_t CurrentThreadId()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// The thread's scheduler state ('R' running, 'S' asleep, ...), or 0 when it has ended.
inline char ThreadState(pid_t thread)
{
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string const stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold spaces and parentheses; the state follows the last.
    std::string::size_type const close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return 0;
    return stat[close + 2];
}

// Waits until the thread sleeps; false when it does not within the deadline.
inline bool EventuallyAsleep(pid_t thread)
{
    return Eventually([thread] { return ThreadState(thread) == 'S'; });
}
