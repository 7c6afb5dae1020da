#pragma once
// Waiting in a test on a display for something another program does (a window, a property,
// a file), bounded so that a fault fails the test instead of hanging it.

#include <chrono>
#include <thread>

// Whether `done` holds within `ms`, asked every 10 ms.
template <class Done>
bool WaitUntil(Done done, int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
