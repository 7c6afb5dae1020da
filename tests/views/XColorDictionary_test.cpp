/*
 * Checks the colour dictionary's text parser, case-blind lookup and file round trip. Reading stops
 * at the first entry it cannot take, while earlier entries are kept, and an unknown name yields
 * red. Saving writes upper-case names without alpha, so colours come back opaque.
 */
#include "GuiTestEnvironment.h"
#include "tests/runtime/FileTestFolder.h"

#include "gui/views/XColorDictionary.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Passes the text with its length, not counting the terminating null.
XStatus load(XColorDictionary& d, char const* text)
{
    return d.LoadFromText(text, std::strlen(text));
}

TEST(XColorDictionary, NamesMatchInAnyCaseAndUnknownNamesAreRed)
{
    XColorDictionary d;
    ASSERT_EQ(load(d, "buttonlit:255,255,100\r\n"), kXNoErr);
    for (char const* name : {"buttonLit", "BUTTONLIT", "buttonlit"})
        EXPECT_EQ(d.GetColor(name), XRGB(255, 255, 100, 255)) << name;

    // The colour is preset so that overwriting it with red on failure is visible.
    XRGB colour(1, 2, 3, 4);
    EXPECT_EQ(d.GetColor("missing", colour), kXErrFailed);
    EXPECT_EQ(colour, gRedRGB);
    EXPECT_EQ(d.GetColor("missing"), gRedRGB);
}

TEST(XColorDictionary, ColourFiles)
{
    struct Case
    {
        char const* what;
        char const* text;
        XStatus status;
        std::vector<std::pair<char const*, XRGB>> colours;
        std::vector<char const*> absent;
    } const cases[] = {
        {"any separator between name and colour", "a:1,2,3\nb=4,5,6\nc;7,8,9", kXNoErr,
         {{"a", {1, 2, 3, 255}}, {"b", {4, 5, 6, 255}}, {"c", {7, 8, 9, 255}}}, {}},
        {"a name given twice takes the later colour", "a:1,2,3 a:9,9,9", kXNoErr, {{"a", {9, 9, 9, 255}}}, {}},
        {"spaces inside a colour end reading", "a:1,2,3\nb:4, 5, 6\nc:7,8,9", kXNoErr, {{"a", {1, 2, 3, 255}}},
         {"b", "c"}},
        {"a name that is not a word ends reading", "a:1,2,3\n\"b\":4,5,6", kXNoErr, {{"a", {1, 2, 3, 255}}}, {"b"}},
        {"a keyword ends reading", "a:1,2,3\nend:4,5,6", kXNoErr, {{"a", {1, 2, 3, 255}}}, {"end"}},
        {"comments are skipped", "// skin colours\na:1,2,3 /* b:4,5,6 */ c:7,8,9", kXNoErr,
         {{"a", {1, 2, 3, 255}}, {"c", {7, 8, 9, 255}}}, {"b"}},
        {"nothing to read", "", kXErrFailed, {}, {"a"}},
    };
    // Each case loads into a fresh dictionary, so no case sees another's colours.
    for (Case const& c : cases) {
        XColorDictionary d;
        EXPECT_EQ(load(d, c.text), c.status) << c.what;
        for (auto const& [name, colour] : c.colours)
            EXPECT_EQ(d.GetColor(name), colour) << c.what << ": " << name;
        for (char const* name : c.absent) {
            XRGB ignored;
            EXPECT_EQ(d.GetColor(name, ignored), kXErrFailed) << c.what << ": " << name;
        }
    }
}

TEST(XColorDictionary, SaveThenLoadGivesTheSameOpaqueColours)
{
    TempFolder folder;
    std::string const path = folder / "colors.dat";
    XColorDictionary saved;
    saved.SetColor("zeta", XRGB(1, 2, 3, 40));
    saved.SetColor("Alpha", XRGB(200, 100, 0, 255));
    // The alpha of 40 is not written, so zeta loads as opaque; ALPHA is listed first although zeta
    // was set first.
    ASSERT_EQ(saved.Save(path.c_str()), kXNoErr);
    EXPECT_EQ(TempFolder::Read(path), "ALPHA:200,100,0\r\nZETA:1,2,3\r\n");

    XColorDictionary loaded;
    ASSERT_EQ(loaded.Load(path.c_str()), kXNoErr);
    EXPECT_STREQ(loaded.GetColorKey(0), "ALPHA");
    EXPECT_STREQ(loaded.GetColorKey(1), "ZETA");
    // A key index past the end gives "N-A".
    EXPECT_STREQ(loaded.GetColorKey(2), "N-A");
    EXPECT_EQ(loaded.GetColor("zeta"), XRGB(1, 2, 3, 255));
}

TEST(XColorDictionary, EmptyDictionaries)
{
    TempFolder folder;
    std::string const path = folder / "colors.dat";
    XColorDictionary empty;
    EXPECT_STREQ(empty.GetColorKey(0), "N-A");
    // Saving an empty dictionary succeeds but writes no file, so loading that path fails.
    EXPECT_EQ(empty.Save(path.c_str()), kXNoErr);
    EXPECT_FALSE(TempFolder::Exists(path));
    EXPECT_EQ(empty.Load(path.c_str()), kXErrFailed);
}

} // namespace
