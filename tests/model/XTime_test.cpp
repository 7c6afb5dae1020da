/*
 * Tests the time base: the frame-rate rules chosen through a registered "sync\TimeCodeFrameRate"
 * parameter, conversions between samples, frames, milliseconds and SMPTE time code, the global
 * sample rate and bit depth, and the XTime value type. XTime holds a time in one of three formats
 * (samples, SMPTE or BBT), converts through a sample count, limits that count to one sample short
 * of a day at 48000, and reads and repairs time-code text. The fixture resets the global sample
 * rate to 48000 around each test. Tests that need a frame rate create a FrameRateParam, whose
 * lifetime decides whether the rule is found.
 */
#include "model/XTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "model/FloatParam.h"
#include "tests/model/ParamRecord.h"

namespace {

// The frame-rate parameter "sync\TimeCodeFrameRate", present for as long as it lives.
class FrameRateParam
{
public:
    // Registers a parameter that holds the given code. The 0..1000 range lets the parameter hold
    // codes with no rule, such as 99, so the test can check the fallback.
    explicit FrameRateParam(uint32_t code)
    {
        XParamInfo info = ParamRecord(1, "TimeCodeFrameRate", kUnitsWhole, 0.0, 1000.0, 1);
        // The parameter is owned through a unique_ptr, so destroying the wrapper removes the
        // parameter that the time base found.
        m_Param.reset(new FloatParam(&info));
        m_Param->SetValue(code, false);
        EXPECT_TRUE(m_Param->Register("sync\\TimeCodeFrameRate"));
    }
    FloatParam& Param() { return *m_Param; }

private:
    std::unique_ptr<FloatParam> m_Param;
};

// Every test starts at 48000 samples per second without a frame-rate parameter.
class TimeBaseTest : public ::testing::Test
{
protected:
    void SetUp() override { SetSampleRate(48000.0f); }
    // The sample rate is global, so it is reset here for whatever runs next, even if a test
    // changed it.
    void TearDown() override { SetSampleRate(48000.0f); }
};

std::string smpteText(SMPTE t)
{
    // Time codes are compared by their SMPTE text, which also makes failure messages readable.
    return XTime(t).GetValueStr(kTimeFormatSMPTE).CStr();
}

SMPTE smpte(int h, int m, int s, int f, int sub = 0)
{
    return SMPTE{uint8_t(h), uint8_t(m), uint8_t(s), uint8_t(f), int16_t(sub)};
}

// Marks a case in which no frame-rate parameter is created at all.
constexpr uint32_t kMissing = 0xFFFFFFFF;

} // namespace

// ---- Frame rates ----------------------------------------------------------------------------

struct FrameRateCase
{
    uint32_t code; // kMissing: no parameter
    uint32_t fps;
    bool drop;
    double samplesPerFrame; // at 48000
    uint32_t framesInOneSecond;
};

TEST_F(TimeBaseTest, EachFrameRateCodeCountsAndScalesFramesByItsRule)
{
    // The samples per frame at 48000 give the frames counted in one second. For example,
    // 48000/1600 is 30, 48000/1602 is 29 whole frames, 48000/1920 is 25 and 48000/2000 is 24. Code
    // 99 has no rule and behaves like code 0, and so does having no parameter.
    FrameRateCase const cases[] = {
        {kMissing, 30, false, 1600, 30}, {0, 30, false, 1600, 30}, {1, 30, true, 1600, 30},
        {2, 30, false, 1602, 29},        {3, 30, true, 1602, 29},  {4, 25, false, 1920, 25},
        {5, 24, false, 2000, 24},        {6, 25, false, 1920, 25}, {7, 24, false, 2000, 24},
        {99, 30, false, 1600, 30},
    };
    for (FrameRateCase const& c : cases)
    {
        SCOPED_TRACE(c.code);
        std::unique_ptr<FrameRateParam> rate;
        if (c.code != kMissing)
            rate.reset(new FrameRateParam(c.code));
        // GetFrameRate returns the raw code, which is 0 when no parameter exists.
        EXPECT_EQ(c.code == kMissing ? 0u : c.code, GetFrameRate());
        EXPECT_EQ(c.fps, GetFrameCount());
        EXPECT_EQ(c.drop, IsDropFrame());
        EXPECT_EQ(c.samplesPerFrame, GetSamplesPerFrame());
        EXPECT_EQ(c.framesInOneSecond, SamplesToFrames(48000.0));
    }
}

TEST_F(TimeBaseTest, RoundedFrameRulesRoundToTheNearestSample)
{
    FrameRateParam rate(kFrameRate24);
    SetSampleRate(44100.0f);
    // 44100/24 is 1837.5 samples per frame, which rounds to 1838 under this rule.
    EXPECT_EQ(1838.0, FramesToSamples(1)); // 1837.5 rounds up
}

TEST_F(TimeBaseTest, FrameRateFollowsTheParameterThroughItsLifetime)
{
    {
        FrameRateParam rate(kFrameRate25);
        EXPECT_EQ(25u, GetFrameCount());
        // The rule follows the parameter's current value, not only the value it had when it was
        // first found.
        rate.Param().SetValue(kFrameRate24, true);
        EXPECT_EQ(24u, GetFrameCount());
    }
    // The remembered parameter went away: the rule falls back, and a new one is found.
    EXPECT_EQ(30u, GetFrameCount());
    FrameRateParam again(kFrameRate25);
    EXPECT_EQ(25u, GetFrameCount());
}

// ---- The conversion table -------------------------------------------------------------------

struct ConversionCase
{
    uint32_t code;
    float rate;
    double samples;
    uint32_t frames;  // SamplesToFrames
    char const* code_text; // GetValueStr(1) of the sample time
    uint32_t ms;      // FramesToSeconds(frames)
};

TEST_F(TimeBaseTest, SampleCountsConvertToFramesTimeCodeAndMilliseconds)
{
    // At 30 frames per second and 48000, one frame is 1600 samples and about 33.3 ms, with
    // milliseconds truncated. 800 samples is half a frame, shown as the subframe ".50". 3723 s
    // plus 4 frames gives 3723*30+4 = 111694 frames and 3723000+133 ms. In the drop-frame cases,
    // frame 1800 shows as 00:01:00:02. Code 3 at 1602 samples per frame puts 1601 samples at frame
    // 0 with 99 hundredths.
    ConversionCase const cases[] = {
        {0, 48000, 0, 0, "00:00:00:00", 0},
        {0, 48000, 1600, 1, "00:00:00:01", 33},
        {0, 48000, 800, 0, "00:00:00:00.50", 0},
        {0, 48000, 48000, 30, "00:00:01:00", 1000},
        {0, 48000, 48000.0 * 3723 + 1600 * 4, 111694, "01:02:03:04", 3723133},
        {0, 44100, 44100.0 * 61, 1830, "00:01:01:00", 61000},
        {1, 48000, 1800 * 1600.0, 1800, "00:01:00:02", 60000},
        {1, 48000, 17982 * 1600.0, 17982, "00:10:00:00", 599400},
        {3, 48000, 1601, 0, "00:00:00:00.99", 0},
        {4, 48000, 1920 * 26.0, 26, "00:00:01:01", 1040},
        {5, 48000, 2000 * 48.0, 48, "00:00:02:00", 2000},
        // Late in the day at a high rate the sample counts pass 2^32.
        {0, 96000, 7948800000.0, 2484000, "23:00:00:00", 82800000},
        {1, 192000, 15881702400.0, 2481516, "23:00:00:00", 82717200},
    };
    for (ConversionCase const& c : cases)
    {
        SCOPED_TRACE(std::string(c.code_text) + " code " + std::to_string(c.code));
        FrameRateParam rate(c.code);
        SetSampleRate(c.rate);
        EXPECT_EQ(c.frames, SamplesToFrames(c.samples));
        EXPECT_EQ(std::string(c.code_text), XTime(c.samples).GetValueStr(kTimeFormatSMPTE).CStr());
        EXPECT_EQ(c.ms, FramesToSeconds(c.frames));
        EXPECT_EQ(c.frames, SMPTEToFrames(FramesToSMPTE(c.frames)));
    }
}

struct FrameCodeCase
{
    uint32_t code;
    uint32_t frames;
    SMPTE time;
};

TEST_F(TimeBaseTest, MillisecondsConvertToWholeFrames)
{
    EXPECT_EQ(30u, SecondsToFrames(1000));
    // At 48000, 33 ms is 1584 samples, which is less than one 1600-sample frame.
    EXPECT_EQ(0u, SecondsToFrames(33)); // 1584 samples: not yet a whole frame
    FrameRateParam rate(kFrameRate25);
    EXPECT_EQ(50u, SecondsToFrames(2000));
    EXPECT_EQ(2000u, FramesToSeconds(50));
    SetSampleRate(96000.0f);
    // 82800000 ms is 23 hours, which is more than 2^32 samples at 96000. The frame count must
    // still come out exact.
    EXPECT_EQ(25u * 82800u, SecondsToFrames(82800000)); // 23 hours
}

TEST_F(TimeBaseTest, FrameCountsAndTimeCodeConvertBothWays)
{
    // Code 0 counts every frame: 1:01:01:29 is 3661*30+29 = 109859. Code 1 drops frames: frame
    // 1799 is 00:00:59:29 and frame 1800 jumps to 00:01:00:02. A tenth minute such as 00:10:00:00
    // at frame 17982 keeps its frames, and one hour is 107892 frames.
    FrameCodeCase const cases[] = {
        {0, 0, smpte(0, 0, 0, 0)},          {0, 29, smpte(0, 0, 0, 29)},
        {0, 108000, smpte(1, 0, 0, 0)},     {0, 1800 * 61 + 59, smpte(1, 1, 1, 29)},
        {1, 1799, smpte(0, 0, 59, 29)},     {1, 1800, smpte(0, 1, 0, 2)},
        {1, 3597, smpte(0, 1, 59, 29)},     {1, 3598, smpte(0, 2, 0, 2)},
        {1, 17982, smpte(0, 10, 0, 0)},     {1, 107892, smpte(1, 0, 0, 0)},
        {4, 25 * 3600, smpte(1, 0, 0, 0)},  {5, 24 * 60 + 23, smpte(0, 1, 0, 23)},
    };
    for (FrameCodeCase const& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.code) + " / " + std::to_string(c.frames));
        FrameRateParam rate(c.code);
        EXPECT_EQ(smpteText(c.time), smpteText(FramesToSMPTE(c.frames)));
        EXPECT_EQ(c.frames, SMPTEToFrames(c.time));
    }
}

TEST_F(TimeBaseTest, TimeCodeNeverShowsAFrameBeyondTheRate)
{
    FrameRateParam rate(kFrameRate25);
    // Two minutes of frames at 25 per second, checked one by one.
    for (uint32_t f = 0; f < 25 * 120; ++f)
        ASSERT_LT(FramesToSMPTE(f).frames, 25) << f;
}

TEST_F(TimeBaseTest, HoursBeyondADayCountAsTheLastHour)
{
    // An hour past the last one of the day is read as hour 23, so 25:00:00:00 and 23:00:00:00 give
    // the same frame count.
    EXPECT_EQ(SMPTEToFrames(smpte(23, 0, 0, 0)), SMPTEToFrames(smpte(25, 0, 0, 0)));
}

TEST_F(TimeBaseTest, SubframesAddHundredthsOfAFrame)
{
    // Subframes are hundredths of a frame, so 1 frame plus 50 is 1600+800 samples at 30 frames per
    // second.
    EXPECT_EQ(1600.0 + 800.0, SMPTEToSamples(smpte(0, 0, 0, 1, 50)));
    SMPTE back = SamplesToSMPTE(2400.0);
    EXPECT_EQ(1, back.frames);
    EXPECT_EQ(50, back.subframes);
}

TEST_F(TimeBaseTest, TimeStringsSplitAtTheCallersRateAndFrameAtTheGlobalOne)
{
    XString out;
    // Hours, minutes and seconds are split at the given rate of 48000, and the half second left
    // over becomes 15 frames at the global 30 frames per second.
    SamplesToTimeString(48000.0 * 3723 + 24000, out, 48000);
    EXPECT_STREQ("01:02:03:15", out.CStr());
    SamplesToTimeString(44100.0 * 2, out, 44100);
    EXPECT_STREQ("00:00:02:00", out.CStr());
    // With a rate of 0, the string is all zeros instead of the result of a division by zero.
    SamplesToTimeString(1000.0, out, 0); // no rate to divide by
    EXPECT_STREQ("00:00:00:00", out.CStr());
}

// ---- The sample rate ------------------------------------------------------------------------

TEST_F(TimeBaseTest, UnusableSampleRatesAreIgnored)
{
    // Zero, negative, fractional, NaN and infinite rates are all refused, and the rate stays at
    // 48000.
    float const refused[] = {0.0f, -48000.0f, 0.5f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity()};
    for (float rate : refused)
    {
        SetSampleRate(rate);
        EXPECT_EQ(48000.0f, GetSampleRate()) << rate;
    }
    SetSampleRate(96000.0f);
    EXPECT_EQ(96000u, GetSampleRateLong());
    EXPECT_EQ(96000.0f, XAudioSystem::GetSampleRate());
}

TEST_F(TimeBaseTest, BitDepthFollowsTheSystemParameter)
{
    // Without a registered "system\bitDepth" parameter, the depth is 16.
    EXPECT_EQ(16, XAudioSystem::GetAudioFileBitDepth());
    XParamInfo info = ParamRecord(0, "", kUnitsWhole, 0.0, 5.0, 1);
    FloatParam depth(&info);
    ASSERT_TRUE(depth.Register("system\\bitDepth"));
    // Values 0, 1 and 2 choose 16, 24 and 32 bits. Value 3 falls back to 16.
    struct { double value; int32_t bits; } const cases[] = {{0, 16}, {1, 24}, {2, 32}, {3, 16}};
    for (auto const& c : cases)
    {
        depth.SetValue(c.value, false);
        EXPECT_EQ(c.bits, XAudioSystem::GetAudioFileBitDepth()) << c.value;
    }
}

// ---- XTime values ---------------------------------------------------------------------------

TEST_F(TimeBaseTest, SampleTimesStopOneSampleShortOfADay)
{
    // A day at 48000 is 86400*48000 = 4147200000 samples. Both the constructor and Set stop one
    // sample below that.
    EXPECT_EQ(4147199999.0, XTime(1e12).GetSamples());
    XTime t;
    t.Set(5e12);
    EXPECT_EQ(4147199999.0, t.GetSamples());
    // Negative values are kept as they are.
    EXPECT_EQ(-10.0, XTime(-10.0).GetSamples()); // no lower bound
}

TEST_F(TimeBaseTest, EachFormatReadsAsText)
{
    XTime samples(96000.0);
    XTime code(smpte(1, 2, 3, 4, 5));
    XTime bars(BBT{3, 2, 240});
    // 96000 samples at 1600 per frame is 2 s, or 60 frames. BBT times convert to 0 samples and
    // zero time code, and sample times read as BBT give 1:1:0. An unknown format reads as "error".
    struct { XTime const* time; TimeFormatType format; char const* text; } const cases[] = {
        {&samples, kTimeFormatSamples, "96000"},   {&samples, kTimeFormatSMPTE, "00:00:02:00"},
        {&samples, kTimeFormatBBT, "1:1:0"},       {&code, kTimeFormatSMPTE, "01:02:03:04.05"},
        {&bars, kTimeFormatBBT, "3:2:240"},        {&bars, kTimeFormatSMPTE, "00:00:00:00"},
        {&bars, kTimeFormatSamples, "0"},          {&samples, TimeFormatType(7), "error"},
    };
    for (auto const& c : cases)
        EXPECT_STREQ(c.text, c.time->GetValueStr(c.format).CStr()) << c.text;
    EXPECT_EQ(0.0, bars.GetSamples());
    EXPECT_EQ(0u, bars.GetFrames());
    EXPECT_EQ(60u, samples.GetFrames());
}

struct AssignCase
{
    TimeFormatType target;
    XTime source;
    char const* text; // the result in the target's own format
    double samples;
};

TEST_F(TimeBaseTest, AssignmentConvertsIntoTheTargetsFormat)
{
    // Assignment keeps the target's format and converts the source's value into it. BBT sources
    // convert to 0 samples, and BBT targets read as 1:1:0 whatever the source was. The day limit
    // also applies on assignment, and an unknown target format reads as "error" and holds 0
    // samples.
    AssignCase const cases[] = {
        {kTimeFormatSMPTE, XTime(48000.0), "00:00:01:00", 48000},
        {kTimeFormatSMPTE, XTime(smpte(0, 0, 2, 0)), "00:00:02:00", 96000},
        {kTimeFormatSMPTE, XTime(BBT{4, 4, 4}), "00:00:00:00", 0},
        {kTimeFormatBBT, XTime(48000.0), "1:1:0", 0},
        {kTimeFormatBBT, XTime(smpte(0, 0, 2, 0)), "1:1:0", 0},
        {kTimeFormatBBT, XTime(BBT{4, 4, 4}), "4:4:4", 0},
        {kTimeFormatSamples, XTime(smpte(0, 0, 2, 0)), "96000", 96000},
        {kTimeFormatSamples, XTime(BBT{4, 4, 4}), "0", 0},
        {kTimeFormatSamples, XTime(1e12), "4147199999", 4147199999.0},
        {TimeFormatType(9), XTime(48000.0), "error", 0},
    };
    for (AssignCase const& c : cases)
    {
        XTime target(c.target);
        target = c.source;
        EXPECT_EQ(c.target, target.GetFormat());
        EXPECT_STREQ(c.text, target.GetValueStr(c.target).CStr());
        EXPECT_EQ(c.samples, target.GetSamples()) << c.text;
    }
}

TEST_F(TimeBaseTest, TimesCompareBySampleCount)
{
    // Equality compares sample counts, so 48000 samples equal one second of time code at 30 frames
    // per second.
    EXPECT_TRUE(XTime(48000.0) == XTime(smpte(0, 0, 1, 0)));
    EXPECT_TRUE(XTime(48000.0) != XTime(48001.0));
}

TEST_F(TimeBaseTest, SubtractingInPlaceStopsAtZeroButTheDifferenceMayGoNegative)
{
    XTime a(100.0);
    XTime b(300.0);
    // The binary difference is not limited, but -= stops at 0. Adding in either form stops at the
    // last sample of the day.
    EXPECT_EQ(-200.0, (a - b).GetSamples());
    a -= b;
    EXPECT_EQ(0.0, a.GetSamples());

    XTime nearEnd(4147199000.0);
    nearEnd += XTime(48000.0);
    EXPECT_EQ(4147199999.0, nearEnd.GetSamples());
    EXPECT_EQ(4147199999.0, (XTime(4147199000.0) + XTime(48000.0)).GetSamples());

    XTime code(smpte(0, 0, 1, 0));
    // Adding a sample time to a time-code value keeps the time-code format, and one second plus
    // 48000 samples reads as 00:00:02:00.
    code += XTime(48000.0);
    EXPECT_EQ(kTimeFormatSMPTE, code.GetFormat());
    EXPECT_STREQ("00:00:02:00", code.GetValueStr(kTimeFormatSMPTE).CStr());
}

struct FrameStepCase
{
    SMPTE before;
    unsigned int fps;
    SMPTE after;
};

TEST_F(TimeBaseTest, AddingAFrameCarriesIntoSecondsMinutesAndHours)
{
    // AddSMPTEFrame counts frames at the given rate, carrying into seconds, minutes and hours.
    // Past 23:59:59 the time wraps to 00:00:00:00 instead of stopping. A rate of 0 leaves the time
    // unchanged.
    FrameStepCase const cases[] = {
        {smpte(0, 0, 0, 0), 30, smpte(0, 0, 0, 1)},
        {smpte(0, 0, 0, 29), 30, smpte(0, 0, 1, 0)},
        {smpte(0, 0, 59, 24), 25, smpte(0, 1, 0, 0)},
        {smpte(0, 59, 59, 29), 30, smpte(1, 0, 0, 0)},
        {smpte(22, 59, 59, 29), 30, smpte(23, 0, 0, 0)},
        // The frame after the last of the day starts the next day.
        {smpte(23, 59, 59, 29), 30, smpte(0, 0, 0, 0)},
        {smpte(23, 59, 59, 23), 24, smpte(0, 0, 0, 0)},
        {smpte(1, 2, 3, 4), 0, smpte(1, 2, 3, 4)}, // no rate: nothing to count
    };
    for (FrameStepCase const& c : cases)
    {
        XTime t(c.before);
        t.AddSMPTEFrame(c.fps);
        EXPECT_EQ(smpteText(c.after), smpteText(t.GetSMPTE())) << smpteText(c.before) << " @" << c.fps;
    }
    XTime samples(1600.0);
    // On a sample-format time, AddSMPTEFrame leaves the sample count unchanged.
    samples.AddSMPTEFrame(30);
    EXPECT_EQ(1600.0, samples.GetSamples());
}

// ---- Time-code text -------------------------------------------------------------------------

TEST_F(TimeBaseTest, ValidTimeCodeTextHasElevenOrFourteenCharactersInRange)
{
    struct { char const* text; TimeFormatType format; bool valid; } const cases[] = {
        {"12:34:56:29", kTimeFormatSMPTE, true},    {"12:34:56:30", kTimeFormatSMPTE, false},
        {"1:2:3:4", kTimeFormatSMPTE, false},       {"23:59:59:29.99", kTimeFormatSMPTE, true},
        {"24:00:00:00", kTimeFormatSMPTE, false},   {"00:60:00:00", kTimeFormatSMPTE, false},
        {"00:00:60:00", kTimeFormatSMPTE, false},   {"00.00.00.00", kTimeFormatSMPTE, true},
        {"0a:00:00:00", kTimeFormatSMPTE, false},   {"12:34:56:29", kTimeFormatSamples, false},
        {"12:34:56:29", kTimeFormatBBT, false},     {nullptr, kTimeFormatSMPTE, false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.valid, XTime::IsValid(c.text, c.format)) << (c.text ? c.text : "null");
}

struct RepairCase
{
    char const* typed;
    bool carry;
    char const* repaired; // null: the repair fails
};

TEST_F(TimeBaseTest, TypedTimeCodeIsRegroupedAndLimited)
{
    // Digits are grouped in pairs from the right into frames, seconds, minutes and hours. Without
    // carry, a field over its limit is clamped. With carry, it becomes 00 and adds one to the
    // field before it, and hours are clamped to 23. Only the last four groups are kept, and only
    // the last 11 characters are read, so "00:01:00.50" keeps frames 50, which is clamped to 29.
    // When the repair fails, the text is left unchanged.
    RepairCase const cases[] = {
        {"", false, "00:00:00:00"},
        {"5", false, "00:00:00:05"},
        {"123", false, "00:00:01:23"},
        {"12345678", false, "12:34:56:29"},
        {"12345678", true, "12:34:57:00"},
        {"99:99:99:99", false, "23:59:59:29"},
        {"99:99:99:99", true, "23:00:00:00"},
        {"1:2", false, "00:00:01:02"},
        {":12", false, "00:00:00:12"},
        {"1.2,3;4", false, "01:02:03:04"},
        {"1:2:3:4:5", false, "02:03:04:05"},
        {"00:00:01:00.50", false, "00:01:00:29"}, // only the last 11 characters count
        {"::::::::::1", false, nullptr},
        {"ab", false, nullptr},
    };
    for (RepairCase const& c : cases)
    {
        SCOPED_TRACE(c.typed);
        XString text(c.typed);
        XStatus status = XTime::MakeValidSMPTE(text, c.carry);
        if (c.repaired == nullptr)
        {
            EXPECT_EQ(kXErrFailed, status);
            EXPECT_STREQ(c.typed, text.CStr());
        }
        else
        {
            EXPECT_EQ(kXNoErr, status);
            EXPECT_STREQ(c.repaired, text.CStr());
        }
    }
}

TEST_F(TimeBaseTest, TextSetsTheValueInTheTimesOwnFormat)
{
    XTime samples;
    // Text that does not parse as a number is refused, and the value is kept. BBT text cannot set
    // a sample time. An unknown format reports success but changes nothing.
    EXPECT_TRUE(samples.Set("1234", kTimeFormatSamples));
    EXPECT_EQ(1234.0, samples.GetSamples());
    EXPECT_FALSE(samples.Set("12a", kTimeFormatSamples));
    EXPECT_EQ(1234.0, samples.GetSamples());
    EXPECT_FALSE(samples.Set("1:1:0", kTimeFormatBBT));
    EXPECT_TRUE(samples.Set("anything", TimeFormatType(5)));
    EXPECT_EQ(1234.0, samples.GetSamples());

    XTime code(kTimeFormatSMPTE);
    EXPECT_TRUE(code.Set("01:02:03:04.05", kTimeFormatSMPTE));
    EXPECT_STREQ("01:02:03:04.05", code.GetValueStr(kTimeFormatSMPTE).CStr());
    // Time-code text is repaired the same way as in MakeValidSMPTE before it is stored. Text that
    // cannot be repaired leaves the old value.
    EXPECT_TRUE(code.Set("12345678", kTimeFormatSMPTE));
    EXPECT_STREQ("12:34:56:29", code.GetValueStr(kTimeFormatSMPTE).CStr());
    EXPECT_FALSE(code.Set("ab", kTimeFormatSMPTE));
    EXPECT_STREQ("12:34:56:29", code.GetValueStr(kTimeFormatSMPTE).CStr());

    // Time-code text given to a sample time is converted, never stored as raw bytes.
    XTime converted;
    // The time keeps its sample format and stores the converted count: 2 s at 48000 is 96000.
    EXPECT_TRUE(converted.Set("00:00:02:00", kTimeFormatSMPTE));
    EXPECT_EQ(kTimeFormatSamples, converted.GetFormat());
    EXPECT_EQ(96000.0, converted.GetSamples());

    XTime fromText("00:00:01:00", kTimeFormatSMPTE);
    EXPECT_EQ(48000.0, fromText.GetSamples());
    // Time-code text that cannot be repaired leaves a newly constructed time at 0 samples.
    XTime unusable("zz", kTimeFormatSMPTE);
    EXPECT_EQ(0.0, unusable.GetSamples());
}

TEST_F(TimeBaseTest, TheOwnerMayRereadTheValueInAnotherFormat)
{
    XTime zero;
    // Changing the format in place on a zero time reads back as zero time code.
    zero.SetFormatInPlace(kTimeFormatSMPTE);
    EXPECT_STREQ("00:00:00:00", zero.GetValueStr(kTimeFormatSMPTE).CStr());
}
