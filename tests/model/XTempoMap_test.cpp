/*
 * Tests the global tempo and time-signature map: tick-to-millisecond and tick-to-sample
 * conversions that walk tempo segments in order, the current tempo, beats per measure, and the
 * time-base helpers built on them. The map lives in global arrays: gTempoBegin/gTempoRate hold the
 * start time in milliseconds and the tempo of each segment, and the three signature arrays hold
 * the start, numerator and denominator. The fixture sets the sample rate to 48000 and empties
 * every array before and after each test, so no segment leaks from one test into another. With no
 * segments, a default tempo of 12000 applies, under which 480 ticks take 5000 ms.
 */
#include "model/XTempoMap.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "model/XTime.h"

namespace {

// Empties the array, then adds each value in order. Insert(-1, ...) is relied on here to append,
// because the tests need the segments in the given order.
void fill(LongArray& array, std::initializer_list<int32_t> values)
{
    array.Delete(0, array.GetCount());
    for (int32_t value : values)
        array.Insert(-1, value);
}

// Each test starts with an empty map at 48000 samples per second and leaves it empty.
class TempoMapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetSampleRate(48000.0f);
        clear();
    }
    void TearDown() override { clear(); }

    static void clear()
    {
        for (LongArray* array : {&gTempoBegin, &gTempoRate, &gSignatureBegin, &gSignatureNumerator,
                                 &gSignatureDenominator})
            array->Delete(0, array->GetCount());
    }
    // Segments of {start ms, tempo}.
    static void setTempos(std::initializer_list<std::pair<int32_t, int32_t>> segments)
    {
        // Clearing first means each call fully replaces the map. This also empties the signature
        // arrays.
        clear();
        for (auto const& segment : segments)
        {
            gTempoBegin.Insert(-1, segment.first);
            gTempoRate.Insert(-1, segment.second);
        }
    }
};

uint32_t ticksToMs(uint32_t ticks)
{
    // The value 99 is a marker: if the conversion left its output untouched, the test would see 99
    // instead of an expected value.
    uint32_t ms = 99;
    SMFTicksToSeconds(ticks, &ms);
    return ms;
}

uint32_t msToTicks(uint32_t ms)
{
    uint32_t ticks = 99;
    SMFSecondsToTicks(ms, &ticks);
    return ticks;
}

} // namespace

TEST_F(TempoMapTest, AnEmptyMapUsesTheDefaultTempoAndFourBeats)
{
    EXPECT_EQ(5000u, ticksToMs(480));
    EXPECT_EQ(480u, msToTicks(5000));
    EXPECT_EQ(240000.0, SMFTicksToSamples(480));
    EXPECT_EQ(12000u, GetCurrentTempo());
    EXPECT_EQ(12000u, GetNonSMFTempo());
    EXPECT_EQ(4u, GetBeatsPerMeasure(0));
    EXPECT_EQ(4u, GetBeatsPerMeasure(123456));
    EXPECT_EQ(0, XGetEnginePosition());
}

TEST_F(TempoMapTest, ATempoConvertsBeatsToSamplesBothWays)
{
    // At tempo 120000, 480 ticks last half a second, which is 24000 samples at 48000.
    // TempoToSamples gives the samples per beat times the count: 4 beats give 96000.
    EXPECT_EQ(24000.0, TicksToSamples(480, 120000));
    EXPECT_EQ(24000u, TempoToSamples(120000, 1));
    EXPECT_EQ(96000u, TempoToSamples(120000, 4));
    EXPECT_EQ(120000u, SamplesToTempo(24000, 1));
    EXPECT_EQ(60000u, SamplesToTempo(96000, 2));
    EXPECT_EQ(0.0, TicksToSamples(480, 0)); // no tempo, no length
}

struct SegmentCase
{
    std::initializer_list<std::pair<int32_t, int32_t>> segments;
    uint32_t ticks;
    uint32_t ms;
    double samples;
};

TEST_F(TempoMapTest, TicksWalkTheTempoSegmentsInOrder)
{
    // Each segment's ticks use that segment's tempo. For example, with {0,120000},{1000,60000},
    // the first 960 ticks reach 1000 ms, and 480 more ticks at 60000 take another 1000 ms, giving
    // 2000 ms and 96000 samples. In the last case, 960 ticks at 60000 fill 2000 ms, and 960 ticks
    // at 240000 add 500 ms.
    SegmentCase const cases[] = {
        {{{0, 120000}}, 960, 1000, 48000},
        {{{0, 120000}, {1000, 60000}}, 960, 1000, 48000},
        {{{0, 120000}, {1000, 60000}}, 1440, 2000, 96000},
        {{{0, 120000}, {1000, 60000}}, 480, 500, 24000},
        {{{0, 60000}, {2000, 240000}}, 960 + 960, 2500, 120000},
    };
    for (SegmentCase const& c : cases)
    {
        setTempos(c.segments);
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(c.ms, ticksToMs(c.ticks));
        EXPECT_EQ(c.ticks, msToTicks(c.ms));
        EXPECT_EQ(c.samples, SMFTicksToSamples(c.ticks));
    }
}

TEST_F(TempoMapTest, ASegmentWithoutTempoAddsNothing)
{
    // A zero tempo turns every span into zero, in both directions. The conversions are expected to
    // give 0 rather than divide by it.
    setTempos({{0, 0}});
    EXPECT_EQ(0u, ticksToMs(960));
    EXPECT_EQ(0u, msToTicks(1000));
    EXPECT_EQ(0.0, SMFTicksToSamples(960));
}

TEST_F(TempoMapTest, CurrentTempoIsTakenBeforeTheFirstLaterSegment)
{
    setTempos({{0, 120000}, {1000, 60000}});
    EXPECT_EQ(120000u, GetCurrentTempo());
    setTempos({{0, 90000}});
    EXPECT_EQ(90000u, GetCurrentTempo());
    // The engine position is 0, which is before the first segment's start at 500. The first
    // segment's tempo is still used.
    setTempos({{500, 70000}, {1000, 80000}});
    EXPECT_EQ(70000u, GetCurrentTempo());
}

TEST_F(TempoMapTest, BeatsPerMeasureFollowTheSignatureSegments)
{
    fill(gSignatureBegin, {0, 4000});
    fill(gSignatureNumerator, {3, 6});
    fill(gSignatureDenominator, {4, 8});
    // A signature segment applies only after its start time: at exactly 4000 ms the earlier 3
    // beats still hold, and from 4001 ms there are 6.
    struct { uint32_t ms; uint32_t beats; } const cases[] = {{0, 3}, {4000, 3}, {4001, 6}, {100000, 6}};
    for (auto const& c : cases)
        EXPECT_EQ(c.beats, GetBeatsPerMeasure(c.ms)) << c.ms;
}

TEST_F(TempoMapTest, TimeBaseTickConversionsGoThroughTheMap)
{
    // At the default tempo, 480 ticks take 5000 ms, which is 96 ticks per second. 30 frames at 30
    // frames per second is also one second.
    EXPECT_EQ(96u, FramesToTicks(30));        // one second at the default tempo
    EXPECT_EQ(30u, TicksToFrames(96));
    EXPECT_EQ(96u, SamplesToTicks(48000.0));
    EXPECT_EQ(48000.0, TicksToSamples(96));
    EXPECT_EQ(5000u, TicksToSeconds(480));
    EXPECT_EQ(480u, SecondsToTicks(5000));

    setTempos({{0, 120000}});
    // At tempo 120000, one second is 960 ticks.
    EXPECT_EQ(960u, SamplesToTicks(48000.0));
    EXPECT_EQ(1000u, TicksToSeconds(960));
}
