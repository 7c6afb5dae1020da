#pragma once
// Named profiling counters published as property data, so that views can watch one by
// name and show its figures. Code under study brackets a stretch of work with
// StartMeasurement and StopMeasurement; one handler polls the registered counters every
// 2000 ms on the application's looper and tells the watchers of each counter that moved.
// On this platform a measurement's time is not taken: only the count moves.
//
// Measurements may end on any thread; the figures are atomics, and the watchers are told
// on the application's thread.

#include <atomic>
#include <cstdint>

#include "foundation/XList.h"
#include "model/XPropertyData.h"
#include "runtime/XHandler.h"

// Property ids of a counter.
enum XProfileProperty : unsigned int
{
    kProfileTotalMicros = 1,
    kProfileMeasurements = 2,
    kProfileAvgMicros = 3,
    kProfilePeakMicros = 4,
    kProfileCpuPercent = 5,
    kProfileMicrosPerSample = 6,
    kProfileFrameMicros = 7,
    kProfileReserved = 8,
};

constexpr int kPerformanceTimerId = 10;
constexpr unsigned int kPerformanceTimerPeriod = 2000;

// Polls the counters on the application's looper.
class XPerformanceHandler : public XHandler
{
public:
    XPerformanceHandler();
    // Tells the watchers of every counter that moved; the timer id is not looked at.
    void TimerPulse(int timerId) override;
};

class XPerformanceVariable : public IPropertyData
{
public:
    // Empty name, no watchers, all figures 0, start time now.
    XPerformanceVariable();
    // Leaves the list of registered counters.
    ~XPerformanceVariable() override;

    // Registers the name and joins the polled counters; the first counter attaches the
    // handler to the application's looper with a repeating 2000 ms timer.
    XStatus Register(char const* name) override;

    void StartMeasurement();
    // Counts one measurement of time 0 and marks the counter moved. 0.
    XStatus StopMeasurement();
    // With stop, StopMeasurement; otherwise only the measurement's time is set to 0.
    void AcruMeasurement(bool stop);

    unsigned int CountProperties() override { return 8; }
    int32_t GetPropertyInfo(unsigned int property, XString* nameOut) override;
    int32_t GetPropValueLong(unsigned int property, unsigned int instance) override;
    float GetPropValueFloat(unsigned int property, unsigned int instance) override;
    double GetPropValueDouble(unsigned int property, unsigned int instance) override;
    void GetPropValueString(unsigned int property, XString& out, unsigned int instance) override;

    bool IsChanged() const { return m_Changed.load(); }

    // For every registered counter that moved: clear the mark, tell its watchers.
    static void IdlePerformanceVariables();

    // The registered counters, not owned.
    static XList<XPerformanceVariable> s_PerfVariables;
    // Made on the first registration; lives until the process ends.
    static XPerformanceHandler* s_PerfHandler;

private:
    std::atomic<uint64_t> m_StartTime;
    std::atomic<uint32_t> m_PeakMicros{0};
    std::atomic<uint64_t> m_TotalMicros{0};
    std::atomic<uint64_t> m_Measurements{0};
    std::atomic<uint32_t> m_Reserved{0};
    std::atomic<double> m_AvgMicros{0.0};
    std::atomic<double> m_CpuPercent{0.0};
    std::atomic<bool> m_Changed{false};
    std::atomic<uint64_t> m_CurrentMicros{0};
};

// Hooks of the core start-up and the idle work; nothing to do on this platform.
void RegisterProfileIds();
void IdleSystemProfile();
