/*
 * Checks that each XUString::arg call fills only the lowest-numbered %n marker and returns a new
 * string, and that FindLowestNumberedOccurrence reports that marker's number and position.
 */
#include "foundation/XUString.h"

#include "XStringInternals.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

TEST(XUString, ArgFillsTheLowestNumberedMarkerEachCall)
{
    struct Case { char const* text; std::vector<char const*> args; char const* expected; };
    // Traces: "%10" gives "x0", so a marker reads one digit. With "%3%2", "c" goes into %2 and
    // then "b" into %3. Text inserted by one call is searched by the next, so "[%1]" then "in"
    // gives "[in]". %0 is not a marker, and %% is no escape.
    Case const cases[] = {
        { "%2 of %1", { "a", "b" }, "b of a" },
        { "%1 and %1", { "x" }, "x and %1" },
        { "%1 and %1", { "x", "y" }, "x and y" },
        { "no markers", { "x" }, "no markers" },
        { "%0 %% 100%", { "x" }, "%0 %% 100%" },
        { "%%1", { "x" }, "%x" },
        { "%10", { "x" }, "x0" },
        { "%1", { "[%1]", "in" }, "[in]" },
        { "%3%2", { "c", "b" }, "bc" },
        { "", { "x" }, "" },
    };
    for (auto const& c : cases) {
        XUString s(c.text);
        for (char const* a : c.args)
            s = s.arg(a);
        EXPECT_STREQ(s.CStr(), c.expected) << c.text;
    }
}

TEST(XUString, ArgWithANumberWritesItInDecimal)
{
    XUString const s("Value: %1");
    EXPECT_STREQ(s.arg(-5).CStr(), "Value: -5");
    EXPECT_STREQ(s.CStr(), "Value: %1") << "the original is unchanged";
}

TEST(XUString, ResultsShareBlocksWhereNothingIsCopied)
{
    XUString const marker("%1");
    XUString const replacement("whole");
    // When the string is only a marker, or has no marker at all, the result shares storage with
    // the replacement or the original rather than copying it.
    EXPECT_TRUE(XStringInternals::SameBlock(marker.arg(replacement), replacement));
    XUString const plain("plain");
    EXPECT_TRUE(XStringInternals::SameBlock(plain.arg("x"), plain));
}

TEST(XUString, FindsTheLeftmostOfTheLowestMarkers)
{
    unsigned int number = 0, position = 0;
    EXPECT_TRUE(FindLowestNumberedOccurrence(XUString("a %3 %2 %2"), number, position));
    EXPECT_EQ(number, 2u);
    EXPECT_EQ(position, 5u);
    EXPECT_FALSE(FindLowestNumberedOccurrence(XUString("50%"), number, position));
}
