/*
 * Tests that a preference document writes its saved parameters and its custom, non-parameter
 * preferences to a text file and reads them back the same. The file has a version line, a PARAMS
 * section and an OTHER section that appears only when custom preferences exist. One application
 * environment is shared by every test. Each test's fixture builds a fresh parameter group, hands
 * its saved parameters to a new document and clears the application's changed flag. Most tests
 * call UsePath first, so Save and Load with no arguments use a file in a private folder. Others
 * write files by hand to see what the reader accepts, refuses or passes over, and check notices
 * and destruction order.
 */
#include "model/XPrefDoc.h"

#include "foundation/XClock.h"
#include "model/FloatParam.h"
#include "model/XParam.h"
#include "model/XParamGroup.h"
#include "model/XParamInfo.h"
#include "runtime/XApplication.h"
#include "runtime/XMessage.h"

#include "tests/runtime/FileTestFolder.h"
#include "tests/model/AppEnvironment.h"
#include "tests/model/ParamRecord.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

namespace {

using AppEnvironment = SharedAppEnvironment<XApplication>;
::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new AppEnvironment([] { return new XApplication("PrefDocTest"); }));

// Builds one table entry. It passes 2 for the one ParamRecord argument that every record here
// shares, so each call gives only what differs.
XParamInfo Record(int32_t pid, char const* name, int32_t units, double min, double max, uint32_t flags)
{
    return ParamRecord(pid, name, units, min, max, 2, flags);
}

// Only parameters with this flag are written; Loose is created without it and never appears in a
// file.
constexpr uint32_t kSaved = kParamFlagSavedInPrefDoc;

// A group of saved parameters of every kind under "prefs\", a document watching them and
// a private folder for the file.
class PrefDocTest : public ::testing::Test
{
protected:
    // Every table in this file ends with a record of id 0 and an empty name. The group and its
    // parameters must exist before AddSaveParams hands them to the document.
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test runs without a usable folder.
        ASSERT_TRUE(folder.IsValid());
        table[0] = Record(1, "Sync", kUnitsOnOff, 0.0, 1.0, kSaved);
        table[1] = Record(2, "Count", kUnitsWhole, -100.0, 100.0, kSaved);
        table[2] = Record(3, "Level", kUnitsPlain, -1.0e9, 1.0e9, kSaved);
        table[3] = Record(4, "Title", kUnitsString, 0.0, 1.0, kSaved);
        table[4] = Record(5, "Loose", kUnitsPlain, 0.0, 1.0, 0);
        table[5] = Record(0, "", 0, 0.0, 1.0, 0);
        group = std::make_unique<XParamGroup>("prefs");
        group->AddGroup(table, "prefs");
        doc = std::make_unique<XPrefDoc>();
        // From here the document watches the saved parameters, which is what later marks the
        // preferences changed when one of them moves.
        doc->AddSaveParams(group.get());
        // The application is shared by all tests, so a change made in an earlier test would
        // otherwise still be flagged here.
        AppEnvironment::app->SetPrefsChanged(false);
    }

    // Releases the document before the parameters it watches. The last two tests check each
    // destruction order on its own.
    void TearDown() override
    {
        doc.reset();
        group.reset();
    }

    XParam* Param(int32_t pid) { return group->GetParamFromID(pid); }
    // Every test uses the same name, but each test's folder is its own, so no file outlives its
    // test.
    std::string FilePath() const { return folder / "test.prefs"; }
    // Sets the path to a file that does not exist yet.
    void UsePath() { EXPECT_EQ(doc->Load(FilePath().c_str()), kXErrFailed); }
    // A fresh document reading the file, as the next run of the program would.
    std::unique_ptr<XPrefDoc> Reopened()
    {
        auto reader = std::make_unique<XPrefDoc>();
        // ASSERT cannot be used in a function that returns a value. A failed load is therefore
        // reported, and the test goes on with whatever the reader holds.
        EXPECT_EQ(reader->Load(FilePath().c_str()), kXNoErr);
        return reader;
    }
    // Used to write files by hand, to test what Load makes of entries the document itself would
    // not write.
    void WriteFile(std::string const& text) { TempFolder::Write(FilePath(), text); }

    TempFolder folder;
    // Five parameters plus the closing record with id 0.
    XParamInfo table[6];
    std::unique_ptr<XParamGroup> group;
    std::unique_ptr<XPrefDoc> doc;
};

TEST_F(PrefDocTest, SavedDocumentReadsBackTheSameParameterValues)
{
    UsePath();
    // The second argument is false throughout this test, where no notice is needed, only the
    // value.
    Param(1)->SetValue(1.0, false);
    Param(2)->SetValue(-42.0, false);
    // Thirteen significant decimals. They come back exactly only if reals are written with more
    // than six places when needed.
    Param(3)->SetValue(0.1234567890123, false);
    Param(4)->SetValue("Main Out", false);
    ASSERT_EQ(doc->Save(), kXNoErr);

    Param(1)->SetValue(0.0, false);
    Param(2)->SetValue(7.0, false);
    Param(3)->SetValue(0.5, false);
    Param(4)->SetValue("other", false);
    // Load with no argument reads back from the path set by UsePath into the same parameters,
    // replacing the values set just above.
    ASSERT_EQ(doc->Load(), kXNoErr);

    EXPECT_EQ(Param(1)->GetValue(), 1.0);
    EXPECT_EQ(Param(2)->GetValue(), -42.0);
    EXPECT_EQ(Param(3)->GetValue(), 0.1234567890123);
    EXPECT_STREQ(Param(4)->GetStr(), "Main Out");
}

TEST_F(PrefDocTest, FileHasTheVersionLineThenOneLinePerSavedParameter)
{
    UsePath();
    Param(1)->SetValue(0.5, false);   // a switch is true for any value other than 0
    Param(2)->SetValue(-2.7, false);  // a whole number is cut toward zero
    Param(3)->SetValue(5.0, false);
    Param(4)->SetValue("x", false);
    ASSERT_EQ(doc->Save(), kXNoErr);
    // Lines end in CR LF. Each name is quoted and carries its group with a backslash. The switch
    // is written as true, the whole number as an integer (-2.7 gives -2), the real with six
    // decimals and the text quoted. Loose is absent because it lacks the save flag.
    EXPECT_EQ(TempFolder::Read(FilePath()),
              "[VERSION]=2\r\n"
              "[PARAMS]\r\n"
              "\"prefs\\Sync\"=true\r\n"
              "\"prefs\\Count\"=-2\r\n"
              "\"prefs\\Level\"=5.000000\r\n"
              "\"prefs\\Title\"=\"x\"\r\n");
}

TEST_F(PrefDocTest, RealsKeepValuesThatSixDecimalsWouldLose)
{
    struct Case
    {
        double value;
        char const* text;   // null: any text that reads back
    };
    // Cases with text pin the exact form written. 1e-7 as "0.000000" would read back as zero, so
    // it gets as many places as it needs; 987654321.125 still fits in six. Null cases only have to
    // read back equal.
    Case const cases[] = {
        {5.0, "5.000000"},
        {0.25, "0.250000"},
        {1.0e-7, "0.0000001"},
        {-3.0e-7, "-0.0000003"},
        {1.5e-30, nullptr},
        {0.1, nullptr},
        {-123456.78901234567, nullptr},
        {987654321.125, "987654321.125000"},
    };
    UsePath();
    for (Case const& c : cases)
    {
        // A false result from SetValue is accepted only when the parameter already holds the
        // value. A value the parameter refuses therefore stops the test.
        ASSERT_TRUE(Param(3)->SetValue(c.value, false) || Param(3)->GetValue() == c.value);
        ASSERT_EQ(doc->Save(), kXNoErr);
        if (c.text != nullptr)
        {
            // A substring search, so the other parameter lines do not matter.
            EXPECT_NE(TempFolder::Read(FilePath()).find(std::string("Level\"=") + c.text + "\r\n"), std::string::npos)
                << c.value;
        }
        // 0.75 is not among the cases, so the equality check below proves Load replaced it.
        Param(3)->SetValue(0.75, false);
        ASSERT_EQ(doc->Load(), kXNoErr);
        EXPECT_EQ(Param(3)->GetValue(), c.value);
    }
}

TEST_F(PrefDocTest, TextWithDoubleQuotesReadsBackWhole)
{
    // Quotes alone, doubled, at either end, and next to other text; also the empty string and a
    // backslash, the character that separates group and name.
    char const* const texts[] = {"say \"hi\" now", "\"", "\"\"", "a\"\"b", "ends\"", "\"starts", "", "back\\slash"};
    UsePath();
    int32_t saved = 0;
    for (char const* text : texts)
    {
        // Every text is a different name, so each pass adds one custom preference and the count
        // rises by one.
        ++saved;
        Param(4)->SetValue(text, false);
        XString const custom(text);
        // The text is also used as the preference's name, so quotes in names are tested as well as
        // in values. The empty text is stored under "empty".
        doc->SaveNonParamPref(text[0] != '\0' ? text : "empty", XToken::kStringConst, &custom);
        ASSERT_EQ(doc->Save(), kXNoErr);

        Param(4)->SetValue("changed", false);
        ASSERT_EQ(doc->Load(), kXNoErr);
        EXPECT_STREQ(Param(4)->GetStr(), text);
        XString back;
        EXPECT_EQ(doc->LoadNonParamPref(text[0] != '\0' ? text : "empty", &back), kXNoErr) << text;
        EXPECT_STREQ(back.CStr(), text);
        // The entries after it are still read: every custom preference saved so far.
        EXPECT_EQ(doc->CountNonParamPrefs(), saved);
    }
}

TEST_F(PrefDocTest, EveryKindOfCustomPreferenceReadsBackTheSame)
{
    UsePath();
    int32_t const number = -17;
    XString const text("hello");
    bool const flag = true;
    XRect const rect(10, 20, 110, 220);
    XPoint const point(3, -4);
    XRGB const opaque(255, 128, 0);
    XRGB const translucent(1, 2, 3, 128);
    float const tiny = 1.0e-7f;
    float const huge = 3.0e38f;
    // 1.0e-45f rounds to the smallest positive subnormal float. The writer must keep enough digits
    // for it not to read back as zero.
    float const smallest = 1.0e-45f;
    doc->SaveNonParamPref("number", XToken::kIntConst, &number);
    doc->SaveNonParamPref("text", XToken::kStringConst, &text);
    doc->SaveNonParamPref("flag", XToken::kBool, &flag);
    doc->SaveNonParamPref("rect", XToken::kRect, &rect);
    doc->SaveNonParamPref("point", XToken::kPoint, &point);
    doc->SaveNonParamPref("opaque", XToken::kColor, &opaque);
    doc->SaveNonParamPref("translucent", XToken::kColor, &translucent);
    doc->SaveNonParamPref("tiny", XToken::kReal, &tiny);
    doc->SaveNonParamPref("huge", XToken::kReal, &huge);
    doc->SaveNonParamPref("smallest", XToken::kReal, &smallest);
    ASSERT_EQ(doc->Save(), kXNoErr);
    // The OTHER section follows the parameters, and its entries appear in the order they were
    // saved.
    EXPECT_NE(TempFolder::Read(FilePath()).find("[OTHER]\r\n\"number\"=-17\r\n\"text\"=\"hello\"\r\n"), std::string::npos);
    EXPECT_NE(TempFolder::Read(FilePath()).find("\"translucent\"=r:1,g:2,b:3,a:128\r\n"), std::string::npos);

    // A new document, so the values come from the file and not from what the writer holds in
    // memory.
    std::unique_ptr<XPrefDoc> reader = Reopened();
    EXPECT_EQ(reader->CountNonParamPrefs(), 10);
    int32_t numberBack = 0;
    XString textBack;
    bool flagBack = false;
    XRect rectBack;
    XPoint pointBack;
    XRGB opaqueBack, translucentBack;
    float tinyBack = 0, hugeBack = 0, smallestBack = 0;
    EXPECT_EQ(reader->LoadNonParamPref("number", &numberBack), kXNoErr);
    EXPECT_EQ(reader->LoadNonParamPref("text", &textBack), kXNoErr);
    EXPECT_EQ(reader->LoadNonParamPref("flag", &flagBack), kXNoErr);
    EXPECT_EQ(reader->LoadNonParamPref("rect", &rectBack), kXNoErr);
    EXPECT_EQ(reader->LoadNonParamPref("point", &pointBack), kXNoErr);
    EXPECT_EQ(reader->LoadNonParamPref("opaque", &opaqueBack), kXNoErr);
    EXPECT_EQ(reader->LoadNonParamPref("translucent", &translucentBack), kXNoErr);
    EXPECT_EQ(reader->LoadNonParamPref("tiny", &tinyBack), kXNoErr);
    EXPECT_EQ(reader->LoadNonParamPref("huge", &hugeBack), kXNoErr);
    EXPECT_EQ(reader->LoadNonParamPref("smallest", &smallestBack), kXNoErr);
    EXPECT_EQ(numberBack, number);
    EXPECT_STREQ(textBack.CStr(), "hello");
    EXPECT_EQ(flagBack, flag);
    EXPECT_EQ(rectBack, rect);
    EXPECT_EQ(pointBack, point);
    EXPECT_EQ(opaqueBack, opaque);
    EXPECT_EQ(translucentBack, translucent);
    EXPECT_EQ(tinyBack, tiny);
    EXPECT_EQ(hugeBack, huge);
    EXPECT_EQ(smallestBack, smallest);
}

TEST_F(PrefDocTest, RectanglesAndPointsWithNegativeNumbersReadBackTheSame)
{
    // Negative numbers in every position: first, inner and last, and in both coordinates.
    XRect const rects[] = {XRect(-1900, 100, -100, 900), XRect(-5, -6, 7, 8), XRect(0, -20, 30, -10)};
    XPoint const points[] = {XPoint(-5, 7), XPoint(-5, -7), XPoint(3, -4)};
    UsePath();
    for (size_t i = 0; i < 3; ++i)
    {
        doc->SaveNonParamPref(("rect" + std::to_string(i)).c_str(), XToken::kRect, &rects[i]);
        doc->SaveNonParamPref(("point" + std::to_string(i)).c_str(), XToken::kPoint, &points[i]);
    }
    // An entry after the rectangles and points, to show that reading them leaves the following
    // line intact.
    int32_t const after = 5;
    doc->SaveNonParamPref("after", XToken::kIntConst, &after);
    ASSERT_EQ(doc->Save(), kXNoErr);

    std::unique_ptr<XPrefDoc> reader = Reopened();
    // Three rectangles, three points and the one integer.
    EXPECT_EQ(reader->CountNonParamPrefs(), 7);
    for (size_t i = 0; i < 3; ++i)
    {
        XRect rect;
        XPoint point;
        EXPECT_EQ(reader->LoadNonParamPref(("rect" + std::to_string(i)).c_str(), &rect), kXNoErr);
        EXPECT_EQ(reader->LoadNonParamPref(("point" + std::to_string(i)).c_str(), &point), kXNoErr);
        EXPECT_EQ(rect, rects[i]) << i;
        EXPECT_EQ(point, points[i]) << i;
    }
    int32_t afterBack = 0;
    EXPECT_EQ(reader->LoadNonParamPref("after", &afterBack), kXNoErr);
    EXPECT_EQ(afterBack, after);
}

// The limits of every kind of value the file holds, parameters and custom preferences
// alike, come back as they went out: the document writes no word its reader cannot read.
TEST_F(PrefDocTest, ExtremesOfEveryValueReadBackTheSame)
{
    // Parameters spanning the full int32 range and the full float range. Together with the shared
    // Title, they carry the limits through both Save and Load.
    XParamInfo wideTable[] = {Record(1, "Whole", kUnitsWhole, INT32_MIN, INT32_MAX, kSaved),
                              Record(2, "Real", kUnitsPlain, -FLT_MAX, FLT_MAX, kSaved),
                              Record(0, "", 0, 0.0, 1.0, 0)};
    XParamGroup wide("wide");
    wide.AddGroup(wideTable, "wide");
    doc->AddSaveParams(&wide);
    std::string everyByte;
    // Every byte value except 0, which would end the C string.
    for (int c = 1; c < 256; ++c)
        everyByte += static_cast<char>(c);

    struct Extreme { double whole; double real; char const* title; };
    // Each row pairs opposite limits. The real values include the smallest double subnormal of
    // each sign, inside the ±FLT_MAX range the Real parameter accepts.
    Extreme const params[] = {
        {INT32_MIN, -FLT_MAX, everyByte.c_str()},
        {INT32_MAX, FLT_MAX, "\xFF"},
        {-1.0, std::numeric_limits<double>::denorm_min(), "\"\xFF\""},
        {0.0, -std::numeric_limits<double>::denorm_min(), ""},
    };
    UsePath();
    for (Extreme const& e : params)
    {
        ASSERT_TRUE(wide.GetParamFromID(1)->SetValue(e.whole, false) || wide.GetParamValue(1) == e.whole);
        ASSERT_TRUE(wide.GetParamFromID(2)->SetValue(e.real, false) || wide.GetParamValue(2) == e.real);
        Param(4)->SetValue(e.title, false);
        ASSERT_EQ(doc->Save(), kXNoErr);
        // Moved to other values before Load, so matching values afterwards must come from the
        // file.
        wide.GetParamFromID(1)->SetValue(5.0, false);
        wide.GetParamFromID(2)->SetValue(5.0, false);
        Param(4)->SetValue("changed", false);
        ASSERT_EQ(doc->Load(), kXNoErr);
        EXPECT_EQ(wide.GetParamFromID(1)->GetValue(), e.whole);
        EXPECT_EQ(wide.GetParamFromID(2)->GetValue(), e.real);
        EXPECT_EQ(std::string(Param(4)->GetStr()), e.title);
    }

    int32_t const ints[] = {INT32_MIN, INT32_MAX};
    // Includes -0.0f, which equals 0.0f under ==. Its sign is therefore checked separately with
    // signbit.
    float const reals[] = {FLT_MAX, -FLT_MAX, std::numeric_limits<float>::denorm_min(), FLT_MIN, -0.0f};
    XRect const rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    XPoint const points[] = {XPoint(INT32_MIN, INT32_MAX), XPoint(INT32_MAX, INT32_MIN)};
    XRGB const colors[] = {XRGB(0, 0, 0, 0), XRGB(255, 255, 255, 255)};
    XString const text(everyByte.c_str());
    doc->SaveNonParamPref("int0", XToken::kIntConst, &ints[0]);
    doc->SaveNonParamPref("int1", XToken::kIntConst, &ints[1]);
    for (size_t i = 0; i < std::size(reals); ++i)
        doc->SaveNonParamPref(("real" + std::to_string(i)).c_str(), XToken::kReal, &reals[i]);
    doc->SaveNonParamPref("rect", XToken::kRect, &rect);
    doc->SaveNonParamPref("point0", XToken::kPoint, &points[0]);
    doc->SaveNonParamPref("point1", XToken::kPoint, &points[1]);
    doc->SaveNonParamPref("color0", XToken::kColor, &colors[0]);
    doc->SaveNonParamPref("color1", XToken::kColor, &colors[1]);
    // The name itself holds every byte, so name quoting is tested at the limit too.
    doc->SaveNonParamPref(everyByte.c_str(), XToken::kStringConst, &text);
    ASSERT_EQ(doc->Save(), kXNoErr);

    std::unique_ptr<XPrefDoc> reader = Reopened();
    // The reader must hold exactly what the writer held. An entry it could not read would lower
    // its count.
    EXPECT_EQ(reader->CountNonParamPrefs(), doc->CountNonParamPrefs());
    for (size_t i = 0; i < 2; ++i)
    {
        int32_t back = 0;
        EXPECT_EQ(reader->LoadNonParamPref(("int" + std::to_string(i)).c_str(), &back), kXNoErr);
        EXPECT_EQ(back, ints[i]);
    }
    for (size_t i = 0; i < std::size(reals); ++i)
    {
        float back = 1.0f;
        EXPECT_EQ(reader->LoadNonParamPref(("real" + std::to_string(i)).c_str(), &back), kXNoErr);
        EXPECT_EQ(back, reals[i]) << i;
        EXPECT_EQ(std::signbit(back), std::signbit(reals[i])) << i;
    }
    XRect rectBack;
    EXPECT_EQ(reader->LoadNonParamPref("rect", &rectBack), kXNoErr);
    EXPECT_EQ(rectBack, rect);
    for (size_t i = 0; i < 2; ++i)
    {
        XPoint pointBack;
        XRGB colorBack;
        EXPECT_EQ(reader->LoadNonParamPref(("point" + std::to_string(i)).c_str(), &pointBack), kXNoErr);
        EXPECT_EQ(reader->LoadNonParamPref(("color" + std::to_string(i)).c_str(), &colorBack), kXNoErr);
        EXPECT_EQ(pointBack, points[i]);
        EXPECT_EQ(colorBack, colors[i]);
    }
    XString textBack;
    EXPECT_EQ(reader->LoadNonParamPref(everyByte.c_str(), &textBack), kXNoErr);
    EXPECT_EQ(std::string(textBack.CStr()), everyByte);
}

// A number past the float range has no float value. It used to become infinity, was saved
// as the word inf, and the next load dropped that word as unknown: the setting was gone.
TEST_F(PrefDocTest, RealPastTheFloatRangeIsRefusedAndNeverSavedAsInfinity)
{
    // Forty nines then ".5", about 1e40, past the largest float. The decimal point makes the
    // reader treat it as a real rather than an integer.
    std::string const huge = std::string(40, '9') + ".5";
    WriteFile("[VERSION]=2\r\n[PARAMS]\r\n"
              "\"prefs\\Level\"=" + huge + "\r\n"
              "\"prefs\\Count\"=7\r\n"
              "[OTHER]\r\n"
              "\"big\"=" + huge + "\r\n"
              "\"small\"=-" + huge + "\r\n"
              "\"after\"=5\r\n");
    // Set beforehand so that a refused entry, which leaves 0.25, can be told apart from one read
    // as zero.
    Param(3)->SetValue(0.25, false);
    ASSERT_EQ(doc->Load(FilePath().c_str()), kXNoErr);
    EXPECT_EQ(Param(3)->GetValue(), 0.25);   // refused, not read as 0.0
    EXPECT_EQ(Param(2)->GetValue(), 7.0);    // the entries behind it are still read
    float real = 1.0f;
    // Both signs are refused, and the output value is not set to an infinity.
    EXPECT_EQ(doc->LoadNonParamPref("big", &real), kXErrFailed);
    EXPECT_EQ(doc->LoadNonParamPref("small", &real), kXErrFailed);
    int32_t after = 0;
    EXPECT_EQ(doc->LoadNonParamPref("after", &after), kXNoErr);
    EXPECT_EQ(after, 5);

    // Values held in memory that no file could hold are refused or left out, never
    // written as a word the reader drops.
    float const infinite = std::numeric_limits<float>::infinity();
    float const notANumber = std::numeric_limits<float>::quiet_NaN();
    // A custom real that cannot be written as a finite number is refused at save time.
    EXPECT_EQ(doc->SaveNonParamPref("inf", XToken::kReal, &infinite), kXErrFailed);
    EXPECT_EQ(doc->SaveNonParamPref("nan", XToken::kReal, &notANumber), kXErrFailed);
    XParamInfo wideTable[] = {Record(1, "Real", kUnitsPlain, -1.0e300, 1.0e300, kSaved),
                              Record(0, "", 0, 0.0, 1.0, 0)};
    XParamGroup wide("wide");
    wide.AddGroup(wideTable, "wide");
    doc->AddSaveParams(&wide);
    ASSERT_TRUE(wide.GetParamFromID(1)->SetValue(1.0e39, false));
    ASSERT_EQ(doc->Save(), kXNoErr);
    std::string const saved = TempFolder::Read(FilePath());
    EXPECT_EQ(saved.find("inf"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("nan"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("wide\\Real"), std::string::npos) << saved;
    // The after entry loaded earlier is still written, so leaving one entry out does not cut the
    // rest short.
    EXPECT_NE(saved.find("\"after\"=5\r\n"), std::string::npos) << saved;
}

TEST_F(PrefDocTest, ThreeNumberColourIsReadAsAnOpaqueColour)
{
    WriteFile("[VERSION]=2\r\n[OTHER]\r\n\"c\"=255,0,10\r\n\"n\"=4\r\n");
    std::unique_ptr<XPrefDoc> reader = Reopened();
    XRGB color;
    int32_t number = 0;
    EXPECT_EQ(reader->LoadNonParamPref("c", &color), kXNoErr);
    // Three numbers read as red, green and blue, with alpha taken as 255.
    EXPECT_EQ(color, XRGB(255, 0, 10, 255));
    EXPECT_EQ(reader->LoadNonParamPref("n", &number), kXNoErr);
    // The entry after the colour is still read.
    EXPECT_EQ(number, 4);
}

TEST_F(PrefDocTest, WithoutAPathNothingIsWrittenAndResetStillWorks)
{
    Param(2)->SetValue(9.0, false);
    EXPECT_EQ(doc->Save(), kXErrFailed);
    EXPECT_EQ(doc->SaveVersion(), kXErrFailed);
    EXPECT_EQ(doc->SaveParamPrefs(true), kXErrFailed);
    // The false argument leaves the call nothing to do when nothing has changed. With true it must
    // write, and without a path that fails.
    EXPECT_EQ(doc->SaveParamPrefs(false), kXNoErr);   // nothing changed: nothing to do
    EXPECT_EQ(doc->Load(), kXErrFailed);
    // Resetting needs no file: Count goes back to its default of 0.
    EXPECT_EQ(doc->ResetToDefaults(), kXNoErr);
    EXPECT_EQ(Param(2)->GetValue(), 0.0);
    // No call above created a file.
    EXPECT_TRUE(TempFolder::Names(folder.Path()).empty());
}

TEST_F(PrefDocTest, ChangeOfASavedParameterMarksThePreferencesChanged)
{
    XApplication& app = *AppEnvironment::app;
    // The second argument true makes watchers hear the change. Loose is not saved, so the document
    // does not count it.
    Param(5)->SetValue(0.5, true);   // not saved: not watched
    EXPECT_FALSE(app.ArePrefsChanged());
    EXPECT_FALSE(doc->IsChanged());

    Param(3)->SetValue(0.5, true);
    EXPECT_TRUE(app.ArePrefsChanged());
    EXPECT_TRUE(doc->IsChanged());

    UsePath();
    // A successful save clears the document's changed state.
    EXPECT_EQ(doc->SaveParamPrefs(false), kXNoErr);
    EXPECT_FALSE(doc->IsChanged());
}

// A notice posted from another thread may be handled after its parameter is gone: the
// document must drop it without touching the parameter.
TEST_F(PrefDocTest, PostedNoticeOfAParameterDestroyedMeanwhileIsDropped)
{
    XParamInfo record = Record(9, "Gone", kUnitsPlain, 0.0, 1.0, kSaved);
    auto* gone = new FloatParam(&record);
    XMessage notice(kXParamNoticeCode, gone);
    notice.AddInt32("code", static_cast<int>(kParamChanged));
    notice.AddInt32("userData", 1234);
    // The notice holds the parameter's pointer and token. The parameter is deleted before the
    // document receives the notice.
    notice.AddInt32("paramToken", gone->GetToken());
    delete gone;

    doc->ReceiveMessage(&notice);

    EXPECT_FALSE(doc->IsChanged());
    EXPECT_FALSE(AppEnvironment::app->ArePrefsChanged());
}

TEST_F(PrefDocTest, ChangeOfAWatchedParameterThatLostItsSaveFlagMarksNothing)
{
    // The parameter is still watched, because the document took it in SetUp, but without the flag
    // its change is not counted.
    Param(3)->SetFlags(Param(3)->GetFlags() & ~kSaved);
    Param(3)->SetValue(0.5, true);
    EXPECT_FALSE(AppEnvironment::app->ArePrefsChanged());
    EXPECT_FALSE(doc->IsChanged());
}

TEST_F(PrefDocTest, VersionEntryDecidesWhetherTheFileIsRead)
{
    struct Case
    {
        char const* text;
        XStatus status;
    };
    // Comment lines, surrounding whitespace, spaces inside the brackets and lower case are
    // accepted, as is the version after another bracketed word on the same line. A number other
    // than 2, or a non-integer, gives the version error. A file with no version line, or with a
    // version line that has no value, just fails.
    Case const cases[] = {
        {"[VERSION]=2\r\n", kXNoErr},
        {"// saved by hand\r\n  [ VERSION ] =\t2", kXNoErr},
        {"[version]=2", kXNoErr},
        {"[VERSION]=3\r\n", kXErrVersion},
        {"[VERSION]=2.0\r\n", kXErrVersion},
        {"[VERSION]=two\r\n", kXErrVersion},
        {"[PARAMS]\r\n\"a\"=1\r\n", kXErrFailed},
        {"[VERSION]\r\n", kXErrFailed},
        {"[NOTE] [VERSION]=2", kXNoErr},
    };
    for (Case const& c : cases)
    {
        WriteFile(c.text);
        // Clears the previous case's state so each load is judged on its own file.
        doc->Reset();
        EXPECT_EQ(doc->Load(FilePath().c_str()), c.status) << c.text;
    }
}

TEST_F(PrefDocTest, FileOfAnotherVersionSetsNoParameter)
{
    WriteFile("[VERSION]=3\r\n[PARAMS]\r\n\"prefs\\Count\"=5\r\n");
    EXPECT_EQ(doc->Load(FilePath().c_str()), kXErrVersion);
    // Count stays at its default of 0: a file of another version applies none of its parameter
    // lines.
    EXPECT_EQ(Param(2)->GetValue(), 0.0);
}

TEST_F(PrefDocTest, FileWithoutParametersChangesNone)
{
    WriteFile("[VERSION]=2\r\n");
    Param(2)->SetValue(3.0, false);
    EXPECT_EQ(doc->Load(FilePath().c_str()), kXNoErr);
    // With no PARAMS section, loading the parameter preferences succeeds and leaves Count at the 3
    // set above.
    EXPECT_EQ(doc->LoadParamPrefs(), kXNoErr);
    EXPECT_EQ(Param(2)->GetValue(), 3.0);
}

TEST_F(PrefDocTest, EntriesThatCannotBeAppliedArePassedOver)
{
    // In order: an unknown name, a parameter without the save flag, a name holding a printf
    // format, a value outside Count's range of -100 to 100, an integer for a real, and finally a
    // line that must still apply.
    WriteFile("[VERSION]=2\r\n[PARAMS]\r\n"
              "\"prefs\\Missing\"=\"x\"\r\n"
              "\"prefs\\Loose\"=0.5\r\n"
              "\"100%s\"=1\r\n"
              "\"prefs\\Count\"=500\r\n"
              "\"prefs\\Level\"=5\r\n"
              "\"prefs\\Sync\"=true\r\n");
    // 2.0 beforehand shows that the integer 5 was applied, not skipped.
    Param(3)->SetValue(2.0, false);
    EXPECT_EQ(doc->Load(FilePath().c_str()), kXNoErr);
    EXPECT_EQ(Param(5)->GetValue(), 0.0);   // not saved
    EXPECT_EQ(Param(2)->GetValue(), 0.0);   // refused: outside its range
    EXPECT_EQ(Param(3)->GetValue(), 0.0);   // no decimal point: an integer, read as 0.0
    EXPECT_EQ(Param(1)->GetValue(), 1.0);   // still read after all of them
}

TEST_F(PrefDocTest, CustomPreferenceNamesAreExactAndStoredOnce)
{
    int32_t const first = 1, second = 2;
    EXPECT_EQ(doc->SaveNonParamPref("Width", XToken::kIntConst, &first), kXNoErr);
    // The same name replaces the held value instead of adding a second entry.
    EXPECT_EQ(doc->SaveNonParamPref("Width", XToken::kIntConst, &second), kXNoErr);
    EXPECT_EQ(doc->CountNonParamPrefs(), 1);
    // Names match case by case, so "width" is a second entry.
    EXPECT_EQ(doc->SaveNonParamPref("width", XToken::kIntConst, &first), kXNoErr);
    EXPECT_EQ(doc->CountNonParamPrefs(), 2);
    // Identifier is not a kind the document stores, so the call fails and the count stays at 2.
    EXPECT_EQ(doc->SaveNonParamPref("Other", XToken::kIdentifier, &first), kXErrFailed);
    EXPECT_EQ(doc->CountNonParamPrefs(), 2);

    int32_t value = 0;
    EXPECT_EQ(doc->LoadNonParamPref("Width", &value), kXNoErr);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(doc->LoadNonParamPref("WIDTH", &value), kXErrFailed);
    // A failed lookup leaves the output untouched.
    EXPECT_EQ(value, 2);
}

TEST_F(PrefDocTest, OtherSectionAppearsOnlyWithCustomPreferences)
{
    UsePath();
    ASSERT_EQ(doc->Save(), kXNoErr);
    // With no custom preferences, not even the OTHER header is written.
    EXPECT_EQ(TempFolder::Read(FilePath()).find("OTHER"), std::string::npos);

    int32_t const kept = 8;
    doc->SaveNonParamPref("kept", XToken::kIntConst, &kept);
    // The file written above has no OTHER section, so loading keeps the preference held in memory
    // instead of clearing it.
    EXPECT_EQ(doc->LoadNonParamPrefs(), kXNoErr);   // the file has no OTHER: keep what is held
    EXPECT_EQ(doc->CountNonParamPrefs(), 1);
}

TEST_F(PrefDocTest, LoadOfAMissingFileKeepsThePathAndThenWritesDefaults)
{
    Param(2)->SetValue(12.0, false);
    // The file does not exist yet, but its path is still kept, and the extension "prefs" is taken
    // from it.
    EXPECT_EQ(doc->Load(FilePath().c_str()), kXErrFailed);
    EXPECT_STREQ(doc->GetPath().CStr(), FilePath().c_str());
    EXPECT_STREQ(doc->GetExtension(), "prefs");
    // A second load of the missing file succeeds. It puts Count back to its default and writes a
    // file holding those defaults.
    EXPECT_EQ(doc->Load(), kXNoErr);
    EXPECT_EQ(Param(2)->GetValue(), 0.0);
    EXPECT_NE(TempFolder::Read(FilePath()).find("\"prefs\\Count\"=0\r\n"), std::string::npos);
}

TEST_F(PrefDocTest, ParametersDestroyedFirstLeaveNoTraceInTheDocument)
{
    UsePath();
    group.reset();   // the parameters go while the document still holds them
    // With its parameters gone, the document writes only the two header lines.
    EXPECT_EQ(doc->Save(), kXNoErr);
    EXPECT_EQ(TempFolder::Read(FilePath()), "[VERSION]=2\r\n[PARAMS]\r\n");
    // Released here, while no parameters exist, instead of in TearDown.
    doc.reset();
}

TEST_F(PrefDocTest, DocumentDestroyedFirstHearsNoMoreNotices)
{
    XParam* level = Param(3);
    doc->Reset();   // forgets the parameters but still watches them
    doc.reset();
    // Destroying the document must detach it from every parameter it watched, including those
    // Reset had forgotten.
    EXPECT_EQ(level->CountWatchers(), 0);
    level->SetValue(0.5, true);   // would reach a destroyed document
}

} // namespace
