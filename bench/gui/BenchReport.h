#pragma once
// What the window programs of the start-up benchmark tell the benchmark, on the descriptor
// it names: "frame" once the first frame of their window is painted, and for an idle run
// "idle <cpu microseconds> <voluntary switches> <involuntary switches>" over five seconds
// after that frame. A first-frame run quits at its first frame; an idle run quits after
// its measurement; an on-screen run goes on until the benchmark, which watches the
// window's pixels on the X server, ends it.

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace gui_bench {

inline int& reportFd()
{
    static int fd = -1;
    return fd;
}

inline bool& idleRun()
{
    static bool idle = false;
    return idle;
}

inline bool& onScreenRun()
{
    static bool onScreen = false;
    return onScreen;
}

// argv: <first-frame|idle|on-screen> <descriptor>
inline void ReadArguments(int argc, char* argv[])
{
    idleRun() = argc > 1 && std::strcmp(argv[1], "idle") == 0;
    onScreenRun() = argc > 1 && std::strcmp(argv[1], "on-screen") == 0;
    reportFd() = argc > 2 ? std::atoi(argv[2]) : -1;
}

inline void Report(std::string const& line)
{
    std::string const text = line + "\n";
    if (reportFd() >= 0 && write(reportFd(), text.data(), text.size()) < 0)
        std::perror("report");
}

// Counts of the program's own loop, as "<name> <value> ..." after the idle figures; the
// framework's program reports its idle steps and wake-ups here.
inline std::function<std::string()>& loopCounts()
{
    static std::function<std::string()> counts;
    return counts;
}

// Measures the process's CPU time and context switches over five idle seconds; one toolkit
// timer is all it adds.
class IdleMeter : public juce::Timer
{
public:
    void Start()
    {
        getrusage(RUSAGE_SELF, &m_Start);
        m_StartCounts = loopCounts() ? loopCounts()() : std::string();
        startTimer(5000);
    }
    void timerCallback() override
    {
        stopTimer();
        rusage end{};
        getrusage(RUSAGE_SELF, &end);
        long long const cpu = micros(end.ru_utime) + micros(end.ru_stime) - micros(m_Start.ru_utime)
                              - micros(m_Start.ru_stime);
        std::string line = "idle " + std::to_string(cpu) + " " + std::to_string(end.ru_nvcsw - m_Start.ru_nvcsw) + " "
                           + std::to_string(end.ru_nivcsw - m_Start.ru_nivcsw);
        if (loopCounts())
            line += " " + m_StartCounts + " " + loopCounts()();
        Report(line);
        juce::JUCEApplicationBase::quit();
    }

private:
    static long long micros(timeval const& t) { return t.tv_sec * 1000000LL + t.tv_usec; }
    rusage m_Start{};
    std::string m_StartCounts;
};

// Called at the end of every paint of the measured window: the first one is reported.
inline void FramePainted()
{
    static bool reported = false;
    if (reported)
        return;
    reported = true;
    if (onScreenRun()) {
        // When the paint ended, on the clock every process shares, so that the benchmark
        // can tell how long the pixels took from here to the screen.
        auto const now = std::chrono::steady_clock::now().time_since_epoch();
        Report("frame " + std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        return;
    }
    Report("frame");
    if (!idleRun()) {
        juce::JUCEApplicationBase::quit();
        return;
    }
    // After the paint, so that the measurement starts from a settled window.
    juce::MessageManager::callAsync([] {
        static IdleMeter meter;
        meter.Start();
    });
}

constexpr int kWindowWidth = 400;
constexpr int kWindowHeight = 300;

} // namespace gui_bench
