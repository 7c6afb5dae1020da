/*
 * Tests a text-valued parameter whose units stay text and whose number is its text read as a
 * number. Its setters, input and reset report to a recorder that is attached in SetUp and removed
 * in TearDown. The second fixture adds a string procedure naming 0, 1 and 2. After that, only
 * those names or empty text are accepted, and a text maps back to its name's number.
 */
#include "model/StringParam.h"

#include <gtest/gtest.h>

#include <vector>

#include "ParamRecorder.h"
#include "tests/model/ParamRecord.h"

namespace {

// The fraction is cut off, so 1.9 names Mid, and anything outside 0 to 2 gives "?", which matches
// no accepted name.
char const* levelName(XParam*, double value, XParamUserWord)
{
    static char const* const names[] = {"Low", "Mid", "High"};
    int const i = static_cast<int>(value);
    return i >= 0 && i < 3 ? names[i] : "?";
}

XParamInfo textRecord(double max = 1.0, double defaultValue = 0.0)
{
    return ParamRecord(3, "", kUnitsString, 0.0, max, 1, 0, defaultValue);
}

class StringParamTest : public ::testing::Test
{
protected:
    XParamInfo info = textRecord();
    StringParam text{&info};
    NoticeRecorder watcher;
    void SetUp() override { text.AddWatcher(&watcher, 0, false); }
    void TearDown() override { text.RemoveWatcher(&watcher); }
};

class StringParamWithNamesTest : public StringParamTest
{
protected:
    void SetUp() override
    {
        // Raising max to 2 lets the three names cover 0..2, and the default of 1 names Mid for the
        // reset test; the watcher is attached only after reconfiguring.
        info = textRecord(2.0, 1.0);
        text.Configure(&info);
        text.SetStrProc(levelName, 0);
        StringParamTest::SetUp();
    }
};

} // namespace

TEST_F(StringParamTest, StartsEmptyAndIsAlwaysText)
{
    EXPECT_STREQ(text.GetStr(), "");
    EXPECT_EQ(text.GetUnits(), kUnitsString);
    EXPECT_EQ(text.GetParamClass(), kParamClassString);
    XParamInfo numeric = textRecord();
    numeric.units = kUnitsDecibels;
    // Even a record that declares decibels yields text units.
    EXPECT_EQ(StringParam(&numeric).GetUnits(), kUnitsString);
    EXPECT_EQ(StringParam().GetInfo()->units, kUnitsString);
}

TEST_F(StringParamTest, SetValueStoresNewTextAndRefusesACaseChangeAlone)
{
    EXPECT_TRUE(text.SetValue("Hello", true));
    EXPECT_STREQ(text.GetStr(), "Hello");
    EXPECT_STREQ(text.GetStr(12.0), "Hello") << "without a procedure the number is ignored";
    EXPECT_FALSE(text.SetValue("HELLO", true));
    EXPECT_TRUE(text.SetValue("", false));
    EXPECT_FALSE(text.SetValue(static_cast<char const*>(nullptr), true)) << "null reads as the empty text";
    // Only one notice arrives: the empty text was set silently, null then matches it, and the
    // case-only change was refused.
    EXPECT_EQ(watcher.Codes(), std::vector<unsigned int>{kParamChanged});
}

TEST_F(StringParamTest, NumericValueIsTheTextReadAsANumber)
{
    struct Case
    {
        char const* stored;
        double value;
    };
    // "0.1" comes back as the single-precision 0.1 widened to double, and text that is not a
    // number reads as 0.
    Case const cases[] = {
        {"42", 42.0}, {"-7", -7.0}, {"+5", 5.0}, {"2.5", 2.5}, {"0.1", static_cast<double>(0.1f)}, {"abc", 0.0}, {"", 0.0},
    };
    for (Case const& c : cases) {
        text.SetValue(c.stored, false);
        EXPECT_EQ(text.GetValue(), c.value) << c.stored;
    }
}

TEST_F(StringParamTest, NumbersBecomeTheirText)
{
    EXPECT_TRUE(text.SetValue(3.0, true));
    EXPECT_EQ(text.GetValue(), 3.0);
    XString expected;
    expected = 3.0;
    EXPECT_STREQ(text.GetStr(), expected.CStr());
    EXPECT_TRUE(text.SetValueAutomated(4.0, true));
    EXPECT_EQ(watcher.Codes(), (std::vector<unsigned int>{kParamChanged, kParamChanged}))
        << "an automated text change notifies like an ordinary one";
}

TEST_F(StringParamTest, ResetWithoutProcedureEmptiesTheText)
{
    text.SetValue("x", false);
    EXPECT_TRUE(text.Reset());
    EXPECT_STREQ(text.GetStr(), "");
}

TEST_F(StringParamTest, StepsAreWholeNumbersAndInputEventsAreIgnored)
{
    EXPECT_EQ(text.StepToVal(4), 4.0);
    EXPECT_EQ(text.ValToStep(4.7), 4u);
    EXPECT_EQ(text.ValToStep(-3.0), 0u);
    // Steps truncate, clamp below at 0 and clamp above at 4294967295.
    EXPECT_EQ(text.ValToStep(1e20), 4294967295u);
    EXPECT_FALSE(text.ReadInputEvent({kParamEventValue, 1.0f, 0, 0}));
    EXPECT_FALSE(text.DeltaSteps(1, true));
}

TEST_F(StringParamTest, ReadValueNotifiesUserInputAndLetsTheInputProcedureRefuse)
{
    static std::vector<double> s_Offered;
    s_Offered.clear();
    // The lambda cannot capture, so the offered values go to a static that is cleared first.
    text.SetInputProc(
        [](XParam*, double& value, XParamUserWord, InputState) {
            s_Offered.push_back(value);
            bool const accept = value < 10.0;
            value = 99.0; // ignored by a text parameter
            return accept;
        },
        0);
    EXPECT_TRUE(text.ReadValue(5.0, true));
    EXPECT_EQ(text.GetValue(), 5.0);
    EXPECT_FALSE(text.ReadValue(50.0, true));
    EXPECT_TRUE(text.ReadValue("free text", true)) << "without a string procedure text input is not vetted";
    EXPECT_EQ(s_Offered, (std::vector<double>{5.0, 50.0}));
    // The procedure saw only numeric input, and its rewrite to 99 was not stored, since the value
    // stayed 5.
    EXPECT_EQ(watcher.Codes(), (std::vector<unsigned int>{kParamInputChanged, kParamInputChanged}));
}

TEST_F(StringParamTest, DisplayTextShowsWhatFollowsTheLastColon)
{
    text.SetValue("group:Label|x", false);
    // Only the part after the last colon is shown, with the bar shown as a colon.
    EXPECT_STREQ(text.GetDisplayStr(), "Label:x");
}

TEST_F(StringParamWithNamesTest, OnlyTheProcedureTextsOrEmptyAreAccepted)
{
    EXPECT_TRUE(text.SetValue("Mid", true));
    EXPECT_EQ(text.GetValue(), 1.0);
    EXPECT_FALSE(text.SetValue("Max", true));
    EXPECT_FALSE(text.SetValue("mid", true)) << "unchanged ignoring case";
    EXPECT_TRUE(text.SetValue("high", true));
    EXPECT_EQ(text.GetValue(), 2.0);
    EXPECT_TRUE(text.SetValue("", true));
    EXPECT_EQ(text.GetValue(), 0.0);
    // Three notices arrive, for Mid, high and the empty text; the "mid" attempt counts as no
    // change.
    EXPECT_EQ(watcher.Count(), 3u);
}

TEST_F(StringParamWithNamesTest, NumbersSetTheirProcedureText)
{
    EXPECT_TRUE(text.SetValue(2.0, true));
    EXPECT_STREQ(text.GetStr(), "High");
    EXPECT_STREQ(text.GetStr(0.0), "Low");
    // The procedure names 7 as "?", which is not the text of any number from 0 to max.
    EXPECT_FALSE(text.SetValue(7.0, true)) << "the procedure's text for 7 is none of 0..max";
}

TEST_F(StringParamWithNamesTest, ResetSetsTheTextOfTheDefault)
{
    EXPECT_TRUE(text.Reset());
    EXPECT_STREQ(text.GetStr(), "Mid");
}

TEST_F(StringParamWithNamesTest, InputProcedureSeesTheNumberOfAMatchingText)
{
    static std::vector<double> s_Offered;
    s_Offered.clear();
    text.SetInputProc(
        [](XParam*, double& value, XParamUserWord, InputState) {
            s_Offered.push_back(value);
            return value != 2.0;
        },
        0);
    // Texts are matched to a name ignoring case, and the procedure is offered that name's number.
    // "mid" offers 1 and is kept as typed, "High" offers 2 and is refused, and "nothing" matches
    // no name, so the procedure is never asked.
    EXPECT_TRUE(text.ReadValue("mid", true));
    EXPECT_FALSE(text.ReadValue("High", true));
    EXPECT_FALSE(text.ReadValue("nothing", true));
    EXPECT_EQ(s_Offered, (std::vector<double>{1.0, 2.0}));
    EXPECT_STREQ(text.GetStr(), "mid");
    EXPECT_EQ(watcher.Codes(), std::vector<unsigned int>{kParamInputChanged});
}
