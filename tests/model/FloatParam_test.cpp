/*
 * Pins FloatParam's behaviour with exact expected tables: how steps map to values and back on each
 * units curve, the text shown for a value, and which setters accept or refuse a value. They also
 * check which notices reach a watcher, how input events move the value, and the scaled fraction
 * forms. record builds an XParamInfo from only the units, range, step count and default. The value
 * tests share a fixture whose NoticeRecorder watches param from SetUp to TearDown, so each test
 * can count the notices that a call sends.
 */
#include "model/FloatParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "model/XParamCurves.h"
#include "ParamRecorder.h"
#include "tests/model/ParamRecord.h"

namespace {

XParamInfo record(int32_t units, double min, double max, uint32_t steps, double defaultValue = 0.0)
{
    return ParamRecord(1, "", units, min, max, steps, 0, defaultValue);
}

struct StepValue
{
    uint32_t step;
    float value;
};

struct ValueStep
{
    double value;
    uint32_t step;
};

// A quiet NaN, used to check refusal by the setters and its text form "nan Hz".
double const kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// ---- Step curves -------------------------------------------------------------------------

TEST(FloatParamCurveTest, FaderCurveGivesTheSameLevelsOnEveryBuild)
{
    // Expected levels are float literals compared exactly. The fader curve falls into segments: 9
    // dB per step from step 0 to 4 (-96 to -60), about 1.667 dB per step to step 16, 0.833 dB per
    // step to step 52, then 0.4167 dB per step to step 100; step 76 is 0 dB, and step 101 stays at
    // the maximum of 10.
    XParamInfo info = record(kUnitsFaderDB, -96.0, 10.0, 101);
    FloatParam fader(&info);
    StepValue const golden[] = {
        {0, -96.0f}, {1, -87.0f}, {2, -78.0f}, {3, -69.0f}, {4, -60.0f}, {5, -58.3333321f},
        {10, -50.0f}, {16, -40.0f}, {20, -36.6666679f}, {30, -28.333334f}, {40, -20.0f},
        {52, -10.0f}, {60, -6.66666651f}, {70, -2.5f}, {76, 0.0f}, {80, 1.66666663f},
        {90, 5.83333349f}, {99, 9.58333302f}, {100, 10.0f}, {101, 10.0f},
    };
    for (StepValue const& g : golden)
        EXPECT_EQ(fader.StepToVal(g.step), static_cast<double>(g.value)) << "step " << g.step;
}

TEST(FloatParamCurveTest, FaderCurveMapsLevelsBackToTheirSteps)
{
    XParamInfo info = record(kUnitsFaderDB, -96.0, 10.0, 101);
    FloatParam fader(&info);
    // A level maps to the step at or below it: -3 dB lies between step 68 (about -3.33) and step
    // 69 (about -2.92) and gives 68. Levels above the maximum give 100, and levels below the
    // minimum give 0.
    ValueStep const golden[] = {
        {10.0, 100}, {12.0, 100}, {6.0, 90}, {0.0, 76}, {-3.0, 68}, {-10.0, 52}, {-20.0, 40},
        {-40.0, 16}, {-50.0, 10}, {-60.0, 4}, {-80.0, 1}, {-95.0, 0}, {-96.0, 0}, {-120.0, 0},
    };
    for (ValueStep const& g : golden)
        EXPECT_EQ(fader.ValToStep(g.value), g.step) << "level " << g.value;
}

TEST(FloatParamCurveTest, DecibelsFromSilenceToZeroMoveAlongTheCubicCurve)
{
    XParamInfo info = record(kUnitsDecibels, -96.0, 0.0, 101);
    FloatParam level(&info);
    // The step's fraction, cubed, is the amplitude: step 50 gives 0.5³ = 0.125, or -18.06 dB; step
    // 10 gives 0.001, or -60 dB; step 1 gives 1e-6, or -120 dB. Step 0 is amplitude zero, which is
    // shown as the -96 floor.
    StepValue const toValue[] = {
        {0, -96.0f}, {1, -120.0f}, {2, -101.938202f}, {5, -78.0617981f}, {10, -60.0f},
        {25, -36.1236f}, {50, -18.0618f}, {75, -7.49632406f}, {90, -2.74545074f},
        {99, -0.261887729f}, {100, 0.0f}, {101, 0.0f},
    };
    for (StepValue const& g : toValue)
        EXPECT_EQ(level.StepToVal(g.step), static_cast<double>(g.value)) << "step " << g.step;

    // Backwards, a level becomes an amplitude, whose cube root times 100 is truncated to a step:
    // -6 dB is 0.501, with a root of 0.794, giving step 79. +3 dB is 1.413, with a root of 1.122,
    // giving 112, past the last step; -96 gives 0.
    ValueStep const toStep[] = {
        {0.0, 100}, {-1.0, 96}, {-6.0, 79}, {-18.0618, 50}, {-24.0, 39}, {-48.0, 15},
        {-60.0, 10}, {-95.9, 2}, {-96.0, 0}, {3.0, 112},
    };
    for (ValueStep const& g : toStep)
        EXPECT_EQ(level.ValToStep(g.value), g.step) << "level " << g.value;
    EXPECT_STREQ(level.GetStr(level.StepToVal(50)), "-18.06 dB");
}

TEST(FloatParamCurveTest, DecibelsOnOtherRangesMoveLinearly)
{
    // On -60..0 with 61 steps the mapping is linear at 1 dB per step, so step 30 is -30.
    XParamInfo info = record(kUnitsDecibels, -60.0, 0.0, 61);
    FloatParam level(&info);
    EXPECT_EQ(level.StepToVal(30), -30.0);
    EXPECT_EQ(level.ValToStep(-30.0), 30u);
}

TEST(FloatParamCurveTest, LinearCurveSpreadsTheRangeOverTheSteps)
{
    // 11 steps give ten intervals of 0.1, computed in float, hence 0.100000001; steps past 10 stay
    // at 1.0.
    XParamInfo info = record(kUnitsPlain, 0.0, 1.0, 11);
    FloatParam plain(&info);
    StepValue const toValue[] = {
        {0, 0.0f}, {1, 0.100000001f}, {2, 0.200000003f}, {3, 0.300000012f}, {5, 0.5f},
        {7, 0.699999988f}, {9, 0.900000036f}, {10, 1.0f}, {11, 1.0f}, {12, 1.0f},
    };
    for (StepValue const& g : toValue)
        EXPECT_EQ(plain.StepToVal(g.step), static_cast<double>(g.value)) << "step " << g.step;

    // Values round to the nearest step, with halves going up (0.05 gives 1, 0.35 gives 4). -0.3
    // gives 0, while 7.0 gives 70.
    ValueStep const toStep[] = {
        {0.0, 0}, {0.04, 0}, {0.05, 1}, {0.26, 3}, {0.35, 4}, {0.5, 5}, {0.95, 10}, {1.0, 10},
        {-0.3, 0}, {7.0, 70},
    };
    for (ValueStep const& g : toStep)
        EXPECT_EQ(plain.ValToStep(g.value), g.step) << "value " << g.value;

    // The range 20..20000 over 128 steps is 19980 / 127 ≈ 157.32 per step, so step 1 is 177.32 and
    // step 63 is about 9931.34; 10000 Hz is step 63.44, which gives 63.
    XParamInfo hertz = record(kUnitsHertz, 20.0, 20000.0, 128);
    FloatParam frequency(&hertz);
    EXPECT_EQ(frequency.StepToVal(1), static_cast<double>(177.32283f));
    EXPECT_EQ(frequency.StepToVal(63), static_cast<double>(9931.33789f));
    EXPECT_EQ(frequency.StepToVal(127), 20000.0);
    EXPECT_EQ(frequency.ValToStep(10000.0), 63u);
}

TEST(FloatParamCurveTest, WholeNumbersHaveOneStepPerNumber)
{
    // Whole numbers ignore the 99 steps given: 2..6 has 5 steps, one per number, so step 3 is 5.
    // 5.9 truncates to step 3, 1.0 lies below the minimum and gives step 0, and a reversed range
    // counts no steps.
    XParamInfo info = record(kUnitsWhole, 2.0, 6.0, 99);
    FloatParam whole(&info);
    EXPECT_EQ(whole.GetNumSteps(), 5u);
    EXPECT_EQ(whole.StepToVal(3), 5.0);
    EXPECT_EQ(whole.ValToStep(5.9), 3u);
    EXPECT_EQ(whole.ValToStep(1.0), 0u);

    XParamInfo reversed = record(kUnitsWhole, 6.0, 2.0, 99);
    EXPECT_EQ(FloatParam(&reversed).GetNumSteps(), 0u);
}

TEST(FloatParamCurveTest, OnOffSwitchHasOneStepAndTogglesBothWays)
{
    // Any nonzero value counts as on: 0.7 gives step 1, and 0.5 shows "On". With wrapping,
    // DeltaSteps toggles: up from 0 gives 1, up from 1 wraps to 0, and down from 0 wraps to 1.
    XParamInfo info = record(kUnitsOnOff, 0.0, 1.0, 2);
    FloatParam onOff(&info);
    EXPECT_EQ(onOff.GetNumSteps(), 1u);
    EXPECT_TRUE(onOff.IsSwitch());
    EXPECT_TRUE(onOff.WrapValue());
    EXPECT_EQ(onOff.ValToStep(0.7), 1u);
    EXPECT_STREQ(onOff.GetStr(0.0), "Off");
    EXPECT_STREQ(onOff.GetStr(0.5), "On");

    EXPECT_TRUE(onOff.DeltaSteps(1, true));
    EXPECT_EQ(onOff.GetValue(), 1.0);
    EXPECT_TRUE(onOff.DeltaSteps(1, true));
    EXPECT_EQ(onOff.GetValue(), 0.0);
    EXPECT_TRUE(onOff.DeltaSteps(-1, true));
    EXPECT_EQ(onOff.GetValue(), 1.0);
}

TEST(FloatParamCurveTest, StepProcedureReplacesTheCurveInBothDirections)
{
    // Static, because info only points at it. The procedure replaces the fader curve in both
    // directions at 10 per step, so step 4 is 40 and 73 truncates to step 7.
    static XParamProcs procs{};
    procs.stepProc = [](XParam*, double& value, uint32_t& step, bool toStep) {
        if (toStep)
            step = static_cast<uint32_t>(value / 10.0);
        else
            value = step * 10.0;
        return true;
    };
    XParamInfo info = record(kUnitsFaderDB, 0.0, 100.0, 11);
    info.procs = &procs;
    FloatParam custom(&info);
    EXPECT_EQ(custom.StepToVal(4), 40.0);
    EXPECT_EQ(custom.ValToStep(73.0), 7u);
}

TEST(FloatParamCurveTest, AmplitudeAndDecibelsConvertInSinglePrecision)
{
    // Amplitude 0 gives the -96 floor, and -96 or below gives amplitude 0; half amplitude is about
    // -6.02 dB.
    EXPECT_EQ(PAmpToDB(0.5f), -6.02060032f);
    EXPECT_EQ(PAmpToDB(0.0f), -96.0f);
    EXPECT_EQ(PDBToAmp(-6.0f), 0.501187205f);
    EXPECT_EQ(PDBToAmp(-96.0f), 0.0f);
    EXPECT_EQ(PDBToAmp(-200.0f), 0.0f);
}

// ---- Text forms --------------------------------------------------------------------------

TEST(FloatParamTextTest, TextFollowsTheUnits)
{
    struct Case
    {
        int32_t units;
        double value;
        char const* text;
    };
    // Units 77 have no form of their own and show like plain, with two decimals. Whole numbers
    // truncate toward zero and clamp to the int range, percent multiplies by 100 and drops the
    // fraction (0.257 gives 25%), and milliseconds keep one decimal. 1000 Hz stays in Hz while
    // 1500 becomes 1.50 kHz, and decibel levels at or below -96 show -oo.
    Case const cases[] = {
        {kUnitsPlain, 0.126, "0.13"},
        {77, 2.0, "2.00"},
        {kUnitsWhole, 3.9, "3"},
        {kUnitsWhole, -3.9, "-3"},
        {kUnitsWhole, 1e12, "2147483647"},
        {kUnitsOnOff, 0.0, "Off"},
        {kUnitsOnOff, -0.5, "On"},
        {kUnitsPercent, 0.257, "25%"},
        {kUnitsSeconds, 1.5, "1.50 s"},
        {kUnitsMilliseconds, 12.25, "12.2 ms"},
        {kUnitsHertz, 1000.0, "1000.00 Hz"},
        {kUnitsHertz, 1500.0, "1.50 kHz"},
        {kUnitsHertz, kNaN, "nan Hz"},
        {kUnitsDecibels, -96.0, "-oo dB"},
        {kUnitsDecibels, -95.5, "-95.50 dB"},
        {kUnitsFaderDB, -200.0, "-oo dB"},
        {kUnitsFaderDB, 6.0, "6.00 dB"},
    };
    for (Case const& c : cases) {
        // The wide range keeps every case's value between min and max.
        XParamInfo info = record(c.units, -1e13, 1e13, 11);
        FloatParam param(&info);
        EXPECT_STREQ(param.GetStr(c.value), c.text) << "units " << c.units << " value " << c.value;
    }
}

TEST(FloatParamTextTest, BalanceShowsTheSideOfItsStep)
{
    // Over 0..100 the centre is 50: 30 is 20 to the left and 75 is 25 to the right.
    XParamInfo info = record(kUnitsBalance, 0.0, 100.0, 101);
    FloatParam balance(&info);
    EXPECT_STREQ(balance.GetStr(50.0), "C");
    EXPECT_STREQ(balance.GetStr(30.0), "L 20");
    EXPECT_STREQ(balance.GetStr(75.0), "R 25");
}

TEST(FloatParamTextTest, StringProcedureTakesPrecedence)
{
    XParamInfo info = record(kUnitsDecibels, -96.0, 0.0, 101);
    FloatParam level(&info);
    // The switch procedure replaces the decibel text: -3 is nonzero and shows "On", while 0 shows
    // "Off".
    level.SetStrProc(OnOffSwitchProc, 0);
    EXPECT_STREQ(level.GetStr(-3.0), "On");
    EXPECT_STREQ(level.GetStr(0.0), "Off");
}

TEST(FloatParamTextTest, DisplayTextShowsWhatFollowsTheLastColon)
{
    XParamInfo info = record(kUnitsPlain, 0.0, 1.0, 11);
    FloatParam param(&info);
    struct Case
    {
        char const* procText;
        char const* shown;
    };
    // Static so that the capture-free procedure below can read it.
    static char const* s_Text = "";
    // The shown text keeps what follows the last colon and turns each '|' into ':'. The bar is
    // turned after the split, so "a:b|c" gives "b:c", and a trailing colon leaves nothing.
    Case const cases[] = {{"a:b|c", "b:c"}, {"group:x:Name", "Name"}, {"plain", "plain"}, {"a|b", "a:b"}, {"end:", ""}};
    param.SetDisplayStrProc([](XParam*, double, XParamUserWord, XParamUserWord) { return s_Text; }, 1, 2);
    for (Case const& c : cases) {
        s_Text = c.procText;
        EXPECT_STREQ(param.GetDisplayStr(), c.shown) << c.procText;
    }
    param.SetDisplayStrProc(nullptr, 0, 0);
    // With no procedure, the display text falls back to the plain form, with two decimals.
    EXPECT_STREQ(param.GetDisplayStr(0.5), "0.50");
}

TEST(FloatParamTextTest, LongTextsAreCutToTheSharedBuffer)
{
    XParamInfo info = record(kUnitsPlain, -1e300, 1e300, 11);
    FloatParam param(&info);
    // 1e200 with two decimals is far longer than the buffer, so the text is cut to kTextSize - 1
    // characters, leaving room for the terminator.
    EXPECT_EQ(std::string(param.GetStr(1e200)).size(), ParamCurves::kTextSize - 1);
}

// ---- Setting values ----------------------------------------------------------------------

class FloatParamValueTest : public ::testing::Test
{
protected:
    // info must be declared before param, because members are initialised in declaration order and
    // param takes info's address.
    XParamInfo info = record(kUnitsPlain, 0.0, 1.0, 11);
    FloatParam param{&info};
    NoticeRecorder watcher;
    void SetUp() override { param.AddWatcher(&watcher, 0, false); }
    void TearDown() override { param.RemoveWatcher(&watcher); }
};

TEST_F(FloatParamValueTest, SetValueRefusesOutOfRangeAndUnchangedValues)
{
    // 1.5 lies outside 0..1 and is refused without a notice. A repeated value is refused as
    // unchanged, and passing false changes the value silently.
    EXPECT_FALSE(param.SetValue(1.5, true));
    EXPECT_EQ(watcher.Count(), 0u);
    EXPECT_TRUE(param.SetValue(1.0, true));
    EXPECT_EQ(watcher.Codes(), std::vector<unsigned int>{kParamChanged});
    EXPECT_FALSE(param.SetValue(1.0, true));
    EXPECT_FALSE(param.SetValue(-0.1, true));
    EXPECT_EQ(watcher.Count(), 1u);
    EXPECT_TRUE(param.SetValue(0.5, false));
    EXPECT_EQ(watcher.Count(), 1u) << "silent change";
    EXPECT_EQ(param.GetValue(), 0.5);
}

TEST_F(FloatParamValueTest, NotANumberIsRefusedByEverySetter)
{
    // Every setter refuses NaN, including the text "nan", and the value stays 0 with no notice.
    EXPECT_FALSE(param.SetValue(kNaN, true));
    EXPECT_FALSE(param.ReadValue(kNaN, true));
    EXPECT_FALSE(param.SetValueAutomated(kNaN, true));
    EXPECT_FALSE(param.SetValue("nan", true));
    EXPECT_EQ(param.GetValue(), 0.0);
    EXPECT_EQ(watcher.Count(), 0u);
}

TEST_F(FloatParamValueTest, TextNumbersKeepTheirSignAndFraction)
{
    XParamInfo wide = record(kUnitsPlain, -10.0, 10.0, 21);
    FloatParam signedParam(&wide);
    struct Case
    {
        char const* text;
        bool accepted;
        double value;
    };
    // After each refused text the value stays at 7, the last one accepted; "11" lies outside
    // -10..10.
    Case const cases[] = {
        {"-1", true, -1.0}, {"-2.5", true, -2.5}, {"0.25", true, 0.25}, {"+3", true, 3.0},
        {"7", true, 7.0}, {"11", false, 7.0}, {"abc", false, 7.0}, {"", false, 7.0}, {"1e2", false, 7.0},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(signedParam.SetValue(c.text, false), c.accepted) << c.text;
        EXPECT_EQ(signedParam.GetValue(), c.value) << c.text;
    }
    // The cast selects the text overload; a null text is refused.
    EXPECT_FALSE(signedParam.SetValue(static_cast<char const*>(nullptr), false));
}

TEST_F(FloatParamValueTest, TextOfAStepSetsThatStepExactly)
{
    XParamInfo onOffInfo = record(kUnitsOnOff, 0.0, 1.0, 2);
    FloatParam onOff(&onOffInfo);
    // A text that matches a step's shown text sets that step, so "On" sets 1.0.
    EXPECT_TRUE(onOff.SetValue("On", true));
    EXPECT_EQ(onOff.GetValue(), 1.0);
    EXPECT_FALSE(onOff.SetValue("off", true)) << "step texts compare case-sensitively";
    EXPECT_TRUE(onOff.SetValue("Off", true));

    XParamInfo manyInfo = record(kUnitsBalance, 0.0, 100.0, 101);
    FloatParam many(&manyInfo);
    EXPECT_FALSE(many.SetValue("C", true)) << "texts of more than 19 steps are not searched";
}

TEST_F(FloatParamValueTest, ReadValueIsUserInputThroughTheInputProcedure)
{
    struct Seen
    {
        std::vector<InputState> phases;
    };
    static Seen s_Seen;
    s_Seen = {};
    // The input procedure may change or refuse what ReadValue gets: 0.6 is halved to 0.3, 0.9 is
    // refused and the value stays. An accepted change sends kParamInputChanged rather than
    // kParamChanged, and every call receives the data word 42 and the phase kInputValue.
    param.SetInputProc(
        [](XParam*, double& value, XParamUserWord data, InputState phase) {
            s_Seen.phases.push_back(phase);
            EXPECT_EQ(data, 42);
            if (value > 0.8)
                return false;
            value = value / 2.0;
            return true;
        },
        42);

    EXPECT_TRUE(param.ReadValue(0.6, true));
    EXPECT_EQ(param.GetValue(), 0.3);
    EXPECT_FALSE(param.ReadValue(0.9, true));
    EXPECT_EQ(param.GetValue(), 0.3);
    EXPECT_EQ(watcher.Codes(), std::vector<unsigned int>{kParamInputChanged});
    EXPECT_TRUE(param.ReadValue(0.2, false));
    EXPECT_EQ(watcher.Count(), 1u);
    EXPECT_EQ(s_Seen.phases, (std::vector<InputState>{kInputValue, kInputValue, kInputValue}));
}

TEST_F(FloatParamValueTest, InputEventProcedureSeesUserValuesInsteadOfTheInputProcedure)
{
    static std::vector<XParamEvent> s_Events;
    static int s_InputCalls;
    s_Events.clear();
    s_InputCalls = 0;
    // Once an event procedure is set, ReadValue sends it a kParamEventValue event and never runs
    // the input procedure; the event procedure's answer decides the result, so 0.25 is accepted
    // and 0.75 refused.
    param.SetInputProc([](XParam*, double&, XParamUserWord, InputState) { return ++s_InputCalls > 0; }, 0);
    param.SetInputEventProc(
        [](XParam*, XParamEvent const& event, XParamUserWord) {
            s_Events.push_back(event);
            return event.value < 0.5f;
        },
        0);

    EXPECT_TRUE(param.ReadValue(0.25, true));
    EXPECT_FALSE(param.ReadValue(0.75, true));
    ASSERT_EQ(s_Events.size(), 2u);
    EXPECT_EQ(s_Events[0].type, kParamEventValue);
    EXPECT_EQ(s_Events[0].value, 0.25f);
    EXPECT_EQ(s_Events[0].reserved, 0);
    EXPECT_EQ(s_InputCalls, 0);
    EXPECT_EQ(param.GetValue(), 0.25);
}

TEST_F(FloatParamValueTest, ReadValueFromTextReadsNumbersAndPercentages)
{
    XParamInfo wide = record(kUnitsPlain, -10.0, 10.0, 21);
    FloatParam number(&wide);
    NoticeRecorder numberWatcher;
    number.AddWatcher(&numberWatcher, 0, false);
    EXPECT_TRUE(number.ReadValue("-1", true));
    EXPECT_EQ(number.GetValue(), -1.0);
    EXPECT_EQ(numberWatcher.Codes(), std::vector<unsigned int>{kParamInputChanged});
    EXPECT_TRUE(number.ReadValue("2.5", true));
    EXPECT_FALSE(number.ReadValue("two", true));
    number.RemoveWatcher(&numberWatcher);

    XParamInfo percentInfo = record(kUnitsPercent, 0.0, 1.0, 101);
    FloatParam percent(&percentInfo);
    // Percent text is read as a percentage with or without the sign: "25" gives 0.25 and "12.5%"
    // gives 0.125, both computed in float.
    EXPECT_TRUE(percent.ReadValue("25", true));
    EXPECT_EQ(percent.GetValue(), static_cast<double>(0.25f));
    EXPECT_TRUE(percent.ReadValue("12.5%", true));
    EXPECT_EQ(percent.GetValue(), static_cast<double>(12.5f / 100.0f));
}

TEST_F(FloatParamValueTest, GetValueProcedureShapesTheReportedValue)
{
    param.SetValue(0.5, false);
    // The procedure receives the stored value and the data word: 0.5 × 4 = 2.
    param.SetGetValueProc([](XParam*, double stored, XParamUserWord data) { return stored * data; }, 4);
    EXPECT_EQ(param.GetValue(), 2.0);
}

TEST_F(FloatParamValueTest, AutomatedValuesReachWatchersWithoutSignal)
{
    // Automated changes reach watchers as kParamChanged marked as automated, but nothing reaches
    // the signal recorder; a repeated or out-of-range value sends nothing.
    SignalRecorder signal(param);
    EXPECT_TRUE(param.SetValueAutomated(0.3, true));
    EXPECT_FALSE(param.SetValueAutomated(0.3, true));
    EXPECT_FALSE(param.SetValueAutomated(3.0, true));
    ASSERT_EQ(watcher.Count(), 1u);
    EXPECT_TRUE(watcher.Notices()[0].automated);
    EXPECT_EQ(watcher.Notices()[0].code, kParamChanged);
    EXPECT_EQ(signal.Count(), 0u);
}

TEST_F(FloatParamValueTest, ResetRestoresTheDefaultWithNotice)
{
    // The default, 0.75, is also the starting value. Reset sends one notice, which carries the
    // watcher's user data, 3.
    XParamInfo withDefault = record(kUnitsPlain, 0.0, 1.0, 11, 0.75);
    FloatParam param2(&withDefault);
    EXPECT_EQ(param2.GetValue(), 0.75);
    param2.SetValue(0.1, false);
    NoticeRecorder w;
    param2.AddWatcher(&w, 3, false);
    EXPECT_TRUE(param2.Reset());
    EXPECT_EQ(param2.GetValue(), 0.75);
    ASSERT_EQ(w.Count(), 1u);
    EXPECT_EQ(w.Notices()[0].userData, 3);
    param2.RemoveWatcher(&w);
}

TEST_F(FloatParamValueTest, ConfigureReplacesTheDescriptionAndResetsTheValueSilently)
{
    param.SetValue(0.5, false);
    // Configure takes the new units and the default of 4. Whole numbers 0..9 count 10 steps,
    // ignoring the 2 given, and no notice is sent; Configure with null keeps the current
    // description.
    XParamInfo other = record(kUnitsWhole, 0.0, 9.0, 2, 4.0);
    param.Configure(&other);
    EXPECT_EQ(param.GetValue(), 4.0);
    EXPECT_EQ(param.GetNumSteps(), 10u);
    EXPECT_EQ(param.GetUnits(), kUnitsWhole);
    EXPECT_NE(param.GetInfo(), &other) << "the parameter keeps its own copy";
    EXPECT_EQ(watcher.Count(), 0u);
    param.Configure(nullptr);
    EXPECT_EQ(param.GetUnits(), kUnitsWhole);
}

TEST_F(FloatParamValueTest, SetMinAndSetMaxRecountTheSteps)
{
    // The count becomes 6 after SetMax(5) and 4 after SetMin(2), one more than the width of the
    // range each time.
    param.SetMax(5.0);
    EXPECT_EQ(param.GetNumSteps(), 6u);
    param.SetMin(2.0);
    EXPECT_EQ(param.GetNumSteps(), 4u);
    EXPECT_TRUE(param.SetValue(4.5, false));
}

TEST_F(FloatParamValueTest, OwnCopyOfProceduresIgnoresLaterChangesToTheTable)
{
    // The parameter copies the procedure table when it is built, so clearing strProc afterwards
    // does not reach it.
    static XParamProcs procs{};
    procs.Init();
    procs.strProc = OnOffSwitchProc;
    XParamInfo described = record(kUnitsPlain, 0.0, 1.0, 11);
    described.procs = &procs;
    FloatParam copy(&described);
    procs.strProc = nullptr;
    EXPECT_STREQ(copy.GetStr(1.0), "On");
    EXPECT_EQ(copy.GetInfo()->procs->strProc, &OnOffSwitchProc);
}

// ---- Input events ------------------------------------------------------------------------

TEST_F(FloatParamValueTest, InputEventsMoveTheValueByType)
{
    struct Case
    {
        char const* what;
        XParamEvent event;
        double start;
        bool result;
        double value;
    };
    // Value and Fraction set the value directly. Step goes to step n (3 gives 0.3) and clamps at 0
    // when negative. Delta adds to the value, clamped to the range, yet returns false. Steps moves
    // by whole steps and clamps at both ends, a count under one moves nothing, and a huge count
    // clamps. Type 9 is refused.
    Case const cases[] = {
        {"value", {kParamEventValue, 0.5f, 0, 0}, 0.0, true, 0.5},
        {"step", {kParamEventStep, 3.0f, 0, 0}, 0.0, true, static_cast<double>(0.300000012f)},
        {"negative step", {kParamEventStep, -4.0f, 0, 0}, 0.5, true, 0.0},
        {"fraction", {kParamEventFraction, 0.25f, 0, 0}, 0.0, true, 0.25},
        {"delta", {kParamEventDelta, 0.25f, 0, 0}, 0.5, false, 0.75},
        {"delta past max", {kParamEventDelta, 3.0f, 0, 0}, 0.5, false, 1.0},
        {"delta past min", {kParamEventDelta, -3.0f, 0, 0}, 0.5, false, 0.0},
        {"steps up", {kParamEventSteps, 2.0f, 0, 0}, 0.5, true, static_cast<double>(0.699999988f)},
        {"steps past top", {kParamEventSteps, 20.0f, 0, 0}, 0.5, true, 1.0},
        {"steps past bottom", {kParamEventSteps, -20.0f, 0, 0}, 0.5, true, 0.0},
        {"no steps", {kParamEventSteps, 0.4f, 0, 0}, 0.5, false, 0.5},
        {"huge step count", {kParamEventSteps, 1e30f, 0, 0}, 0.5, true, 1.0},
        {"unknown type", {9, 1.0f, 0, 0}, 0.5, false, 0.5},
    };
    for (Case const& c : cases) {
        // Each case starts silently from its own value with a cleared watcher, so any change must
        // send exactly kParamInputChanged.
        param.SetValue(c.start, false);
        watcher.Clear();
        EXPECT_EQ(param.ReadInputEvent(c.event), c.result) << c.what;
        EXPECT_EQ(param.GetValue(), c.value) << c.what;
        if (param.GetValue() != c.start) {
            EXPECT_EQ(watcher.Codes(), std::vector<unsigned int>{kParamInputChanged}) << c.what;
        }
    }
}

TEST_F(FloatParamValueTest, GestureEventsBracketTheInputProcedureAndTheSwitchFlag)
{
    static std::vector<int> s_Calls;
    s_Calls.clear();
    param.SetInputProc(
        [](XParam*, double& value, XParamUserWord, InputState phase) {
            // An input call is recorded as its phase times 10, plus 1 if the value is nonzero; an
            // event call is recorded as 100 plus the event's type.
            s_Calls.push_back(phase * 10 + (value == 0.0 ? 0 : 1));
            return true;
        },
        0);
    param.SetInputEventProc(
        [](XParam*, XParamEvent const& event, XParamUserWord) {
            s_Calls.push_back(100 + event.type);
            return true;
        },
        0);

    // Begin and End both return false, yet they set and then clear the switch-held flag. Each one
    // also runs the input procedure with its own phase, between its two event calls.
    EXPECT_FALSE(param.ReadInputEvent({kParamEventBegin, 0.0f, 0, 0}));
    EXPECT_TRUE(param.IsSwitchHeld());
    EXPECT_FALSE(param.ReadInputEvent({kParamEventEnd, 0.0f, 0, 0}));
    EXPECT_FALSE(param.IsSwitchHeld());
    // The event procedure sees each gesture event twice: as sent, and as the gesture's own.
    EXPECT_EQ(s_Calls, (std::vector<int>{100, 0, 100, 106, 20, 106}));
}

TEST_F(FloatParamValueTest, RefusedInputEventChangesNothing)
{
    // While this procedure refuses everything, DeltaSteps is refused as well, and no value or
    // notice changes.
    param.SetInputEventProc([](XParam*, XParamEvent const&, XParamUserWord) { return false; }, 0);
    EXPECT_FALSE(param.ReadInputEvent({kParamEventValue, 0.5f, 0, 0}));
    EXPECT_FALSE(param.DeltaSteps(1, true));
    EXPECT_EQ(param.GetValue(), 0.0);
    EXPECT_EQ(watcher.Count(), 0u);
}

// ---- Scaled values -----------------------------------------------------------------------

TEST(FloatParamScaledTest, FractionsSpanTheSteps)
{
    // The scaled value is the value as a fraction across the steps: with two steps, a value of 1
    // gives 1.0.
    XParamInfo twoSteps = record(kUnitsPlain, 0.0, 1.0, 2);
    FloatParam two(&twoSteps);
    two.SetValue(1.0, false);
    EXPECT_EQ(two.GetValueScaled(), 1.0);

    XParamInfo oneStep = record(kUnitsPlain, 0.0, 1.0, 1);
    FloatParam one(&oneStep);
    one.SetValue(1.0, false);
    EXPECT_EQ(one.GetValueScaled(), static_cast<double>(one.ValToStep(1.0)));

    XParamInfo elevenSteps = record(kUnitsPlain, 0.0, 1.0, 11);
    FloatParam eleven(&elevenSteps);
    // Fractions map onto the range, with negative ones clamped to 0. SetValueScaled(0.3) lands on
    // 0.3 in float, ReadValueScaled(1.0) reaches the last step, 10, and ReadStepVal(4) sets 0.4.
    EXPECT_EQ(eleven.CalcValueFromScaled(0.5f), 0.5f);
    EXPECT_EQ(eleven.CalcValueFromScaled(-1.0f), 0.0f);
    EXPECT_TRUE(eleven.SetValueScaled(0.3, false));
    EXPECT_EQ(eleven.GetValue(), static_cast<double>(0.300000012f));
    EXPECT_TRUE(eleven.ReadValueScaled(1.0, false));
    EXPECT_EQ(eleven.GetStepVal(), 10u);
    EXPECT_TRUE(eleven.ReadStepVal(4));
    EXPECT_EQ(eleven.GetValue(), static_cast<double>(0.400000006f));

    // A reversed whole range counts no steps, and its scaled value is 0.
    XParamInfo noSteps = record(kUnitsWhole, 1.0, 0.0, 1);
    FloatParam none(&noSteps);
    EXPECT_EQ(none.GetValueScaled(), 0.0) << "no steps: no division by zero";
}

TEST(FloatParamScaledTest, DefaultParameterIsAPlainNumberFromZeroToOne)
{
    // A default-built parameter has pid -1, plain units over 0..1, the float class, and is its own
    // proxy target; the automator data it is given comes back unchanged.
    FloatParam plain;
    EXPECT_EQ(plain.GetUnits(), kUnitsPlain);
    EXPECT_EQ(plain.GetPID(), -1);
    EXPECT_EQ(plain.GetMin(), 0.0);
    EXPECT_EQ(plain.GetMax(), 1.0);
    EXPECT_EQ(plain.GetParamClass(), kParamClassFloat);
    EXPECT_EQ(plain.GetProxyTarget(), &plain);
    plain.SetAutomatorData(12);
    EXPECT_EQ(plain.GetAutomatorData(), 12);
}
