/*
 * Tests the profiling counter: the figures and property descriptions of a fresh counter, how
 * measurements are counted, lookup by registered name, and the periodic handler on the application
 * looper that tells watchers of changed counters. One global environment creates a single
 * application running on a manual clock. runPulse moves that clock forward and runs one iteration
 * of the loop, so each poll happens only when a test asks for it.
 */
#include "model/XPerformanceVariable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/XClock.h"
#include "runtime/XApplication.h"

namespace
{
// Records how many times it was told of a change, and the source and property of the last call.
class Counter : public IPropertyWatcher
{
public:
    void PropertyChanged(IPropertyData* source, unsigned int property) override
    {
        ++m_Calls;
        m_LastSource = source;
        m_LastProperty = property;
    }
    int m_Calls = 0;
    IPropertyData* m_LastSource = nullptr;
    unsigned int m_LastProperty = 0;
};

// One application for the whole program, on a clock the tests move by hand: its
// destruction ends the process's parameter notices, so it happens only at the end.
class ApplicationEnvironment : public ::testing::Environment
{
public:
    // The scoped clock is installed before the application is created, and teardown releases them
    // in the reverse order.
    void SetUp() override
    {
        m_Scoped = std::make_unique<XScopedClock>(&s_Clock);
        m_App = std::make_unique<XApplication>("Profiler");
    }
    void TearDown() override
    {
        m_App.reset();
        m_Scoped.reset();
    }
    static XManualClock s_Clock;

private:
    std::unique_ptr<XScopedClock> m_Scoped;
    std::unique_ptr<XApplication> m_App;
};
XManualClock ApplicationEnvironment::s_Clock;

// The environment is registered during static initialisation, and the test framework takes
// ownership of it.
[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// One pass of the application's loop after the clock moved past the counters' period.
void runPulse()
{
    ApplicationEnvironment::s_Clock.AdvanceMilliseconds(2100);
    XApplication::GetInstance()->LoopIteration(false);
}
} // namespace

TEST(PerformanceVariable, FreshCounterShowsZeroFigures)
{
    XPerformanceVariable counter;
    // Ids 1 to 7 have values. Id 0 and any id of 8 or more read as "invalid".
    EXPECT_EQ(counter.CountProperties(), 8u);
    struct Case
    {
        unsigned int id;
        char const* text;
    };
    const Case cases[] = {{1, "0"}, {2, "0"}, {3, "0.00"}, {4, "0"}, {5, "0.00"}, {6, "0.00"}, {7, "0.00"},
                          {0, "invalid"}, {8, "invalid"}, {99, "invalid"}};
    for (Case const& c : cases)
    {
        XString out;
        counter.GetPropValueString(c.id, out, 0);
        EXPECT_STREQ(out.CStr(), c.text) << c.id;
    }
    // Numeric reads give 0, both for a valid id and for an invalid one such as 8.
    EXPECT_EQ(counter.GetPropValueFloat(3, 0), 0.0f);
    EXPECT_EQ(counter.GetPropValueLong(8, 0), 0);
}

TEST(PerformanceVariable, PropertyInfoNamesAndTypes)
{
    XPerformanceVariable counter;
    struct Case
    {
        unsigned int id;
        int32_t type;
        char const* name;
    };
    const Case cases[] = {
        {0, kPropTypeNone, ""},          {1, kPropTypeLong, "Total Micros"}, {2, kPropTypeLong, "Measurements"},
        {3, kPropTypeDouble, "Avg Micros"}, {4, kPropTypeLong, "Peak Micros"}, {5, kPropTypeDouble, "CPU %"},
        {6, kPropTypeDouble, "uS Per Sample"}, {7, kPropTypeDouble, "Frame Micros"}, {8, kPropTypeNone, ""},
        {1000, kPropTypeNone, ""},
    };
    for (Case const& c : cases)
    {
        // The name starts as "old" to show that it is overwritten, with an empty string for
        // unknown ids. A null name pointer is also accepted.
        XString name("old");
        EXPECT_EQ(counter.GetPropertyInfo(c.id, &name), c.type) << c.id;
        EXPECT_STREQ(name.CStr(), c.name) << c.id;
        EXPECT_EQ(counter.GetPropertyInfo(c.id, nullptr), c.type);
    }
}

TEST(PerformanceVariable, StopMeasurementCountsAndMarksTheCounter)
{
    XPerformanceVariable counter;
    for (int i = 0; i < 3; ++i)
    {
        counter.StartMeasurement();
        EXPECT_EQ(counter.StopMeasurement(), kXNoErr);
    }
    // Three stops give three measurements. Accruing with true adds one more, giving four. The
    // average is still 0.0.
    counter.AcruMeasurement(false);
    EXPECT_EQ(counter.GetPropValueLong(kProfileMeasurements, 0), 3);
    counter.AcruMeasurement(true);
    EXPECT_EQ(counter.GetPropValueLong(kProfileMeasurements, 0), 4);
    EXPECT_EQ(counter.GetPropValueDouble(kProfileAvgMicros, 0), 0.0);
    EXPECT_TRUE(counter.IsChanged());
}

TEST(PerformanceVariable, RegisteredCounterIsFoundByNameAndPolledOnTheApplicationLooper)
{
    XPerformanceVariable idle, busy;
    ASSERT_EQ(idle.Register("Idle"), kXNoErr);
    ASSERT_EQ(busy.Register("Busy"), kXNoErr);
    // Lookup by registered name ignores case.
    EXPECT_EQ(IPropertyData::Lookup("IDLE"), &idle);
    ASSERT_NE(XPerformanceVariable::s_PerfHandler, nullptr);
    EXPECT_EQ(XPerformanceVariable::s_PerfHandler->GetLooper(), XApplication::GetInstance());
    EXPECT_STREQ(XPerformanceVariable::s_PerfHandler->GetName(), "Performance Handler");

    Counter idleWatcher, busyWatcher;
    idle.AddPropertyWatcher(&idleWatcher);
    busy.AddPropertyWatcher(&busyWatcher);
    // The counts are reset after adding the watchers, so that only calls made by the pulses are
    // counted.
    idleWatcher.m_Calls = busyWatcher.m_Calls = 0;

    // Stopping without a start still counts a measurement and marks the counter as changed.
    for (int i = 0; i < 3; ++i)
        idle.StopMeasurement();
    // A pulse tells only the watchers of changed counters, once each, with kAllProperties, and
    // then clears the changed flag.
    runPulse();
    EXPECT_EQ(idleWatcher.m_Calls, 1);
    EXPECT_EQ(idleWatcher.m_LastSource, &idle);
    EXPECT_EQ(idleWatcher.m_LastProperty, kAllProperties);
    EXPECT_EQ(busyWatcher.m_Calls, 0);
    EXPECT_FALSE(idle.IsChanged());

    runPulse(); // nothing new: nobody is told
    EXPECT_EQ(idleWatcher.m_Calls, 1);

    busy.StopMeasurement();
    runPulse();
    EXPECT_EQ(busyWatcher.m_Calls, 1);
    EXPECT_EQ(idleWatcher.m_Calls, 1);
}

TEST(PerformanceVariable, MeasurementsOnAWorkerAreReportedOnThePulse)
{
    XPerformanceVariable worker;
    worker.Register("Worker");
    Counter watcher;
    worker.AddPropertyWatcher(&watcher);
    watcher.m_Calls = 0;
    // Measurements are taken on another thread, and the pulse on the application looper then
    // reports all 1000 of them.
    std::thread measuring([&] {
        for (int i = 0; i < 1000; ++i)
        {
            worker.StartMeasurement();
            worker.StopMeasurement();
        }
    });
    measuring.join();
    runPulse();
    EXPECT_EQ(watcher.m_Calls, 1);
    EXPECT_EQ(worker.GetPropValueLong(kProfileMeasurements, 0), 1000);
}

TEST(PerformanceVariable, DestroyedCounterLeavesThePolledList)
{
    {
        XPerformanceVariable shortLived;
        shortLived.Register("ShortLived");
        shortLived.StopMeasurement();
    }
    // Destroying the counter removes it from lookup by name and from the polled list, so the next
    // pulse never touches it.
    EXPECT_EQ(IPropertyData::Lookup("shortlived"), nullptr);
    runPulse(); // must not reach the destroyed counter
    XPerformanceVariable::IdlePerformanceVariables();
}
