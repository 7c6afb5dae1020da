/*
 * Checks the shared font cache. XFont::GetFont hands out one shared font for each face, size and
 * style, and turns a size into a pixel height of twelve tenths. Faces this system lacks are drawn
 * with installed families, and named fonts come from code or from font-file text. Each case runs
 * under the ViewCachesTest fixture, here called FontCache. Cases that load several texts call
 * ResetViewCaches first, so names and sizes from one text never answer for the next. Refused sizes
 * are checked by capturing the log and searching it for the exact message.
 */
#include "GuiTestEnvironment.h"

#include "gui/views/XFont.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "ResourceFolder.h"

namespace {

using FontCache = ViewCachesTest;

// True only when the toolkit's list of typeface families on this system has this exact name. The
// substitution tests use it to prove a face resolved to a family that really exists.
bool installed(juce::String const& family)
{
    return juce::Font::findAllTypefaceNames().contains(family);
}

TEST_F(FontCache, SizesBecomePixelHeightsByTwelveTenths)
{
    // The table's heights are the size times 1.2, cut down to a whole number. For example, 13
    // gives 15.6, which becomes 15, and 8 gives 9.6, which becomes 9. No case rounds up.
    struct Case
    {
        int size;
        int height;
    } const cases[] = {{10, 12}, {13, 15}, {18, 21}, {8, 9}, {11, 13}};
    for (Case const& c : cases) {
        XFont* font = XFont::GetFont("arial", c.size, false, false, false);
        // The cached pixel size, the reported text height and the height of the underlying toolkit
        // font must all agree, so none of them is computed a second, different way.
        EXPECT_EQ(font->GetPixelSize(), c.height) << c.size;
        EXPECT_EQ(font->GetTextHeight(true), c.height) << c.size;
        EXPECT_FLOAT_EQ(font->GetJuceFont().getHeight(), static_cast<float>(c.height)) << c.size;
    }
}

// Before anything is assigned, a remembered font is neither current nor holding a font. After
// XFont::ResetAll it must stop handing out the pointer it took, even though it still holds it.
TEST_F(FontCache, ARememberedFontIsForgottenWhenTheSharedFontsAre)
{
    XRememberedFont remembered;
    EXPECT_FALSE(remembered.IsCurrent()) << "nothing remembered yet";
    EXPECT_EQ(nullptr, remembered.Get());

    XFont* font = XFont::GetFont("arial", 10, false, false, false);
    remembered = font;
    EXPECT_TRUE(remembered.IsCurrent());
    EXPECT_EQ(font, static_cast<XFont*>(remembered));

    XFont::ResetAll(); // deletes every shared font
    EXPECT_FALSE(remembered.IsCurrent());
    EXPECT_EQ(nullptr, remembered.Get()) << "a cache must not hand out the deleted font";

    remembered = nullptr; // looked up again and found none
    // Whether it is current differs from whether it holds a font. A null assigned after the reset
    // counts as current, while a default-constructed one with the same null does not.
    EXPECT_TRUE(remembered.IsCurrent());
    EXPECT_EQ(nullptr, remembered.Get());
}

// The cache key is the face text plus the bold, italic and underline flags and the size. Equal
// keys return the same pointer, and a change of any flag returns another entry.
TEST_F(FontCache, OneFontPerFaceSizeAndStyle)
{
    XFont* plain = XFont::GetFont("arial", 10, false, false, false);
    EXPECT_EQ(XFont::GetFont("arial", 10, false, false, false), plain);
    EXPECT_NE(XFont::GetFont("arial", 10, true, false, false), plain);

    XFont* underlined = XFont::GetFont("arial", 10, false, false, true);
    EXPECT_NE(underlined, plain);
    // Underline makes a separate cache entry but is not carried into the toolkit font, which keeps
    // the plain font's typeface.
    EXPECT_FALSE(underlined->GetJuceFont().isUnderlined());
    EXPECT_EQ(underlined->GetJuceFont().getTypefaceName(), plain->GetJuceFont().getTypefaceName());

    // Faces that differ only in case are separate entries of the same look.
    XFont* capital = XFont::GetFont("Arial", 10, false, false, false);
    // Face names are compared with case kept, so "Arial" and "arial" are two cache entries. Both
    // still resolve to one typeface.
    EXPECT_NE(capital, plain);
    EXPECT_EQ(capital->GetJuceFont().getTypefaceName(), plain->GetJuceFont().getTypefaceName());
}

TEST_F(FontCache, FacesThisSystemLacksAreDrawnWithInstalledOnes)
{
    // Every listed face, whether it is a common name, a name in odd case or a display face, must
    // map to a family this system has installed.
    for (char const* face : {"arial", "Arial", "ARIALBLACK", "arial black", "tahoma", "LCD", "Espy", "VelmoranLCD"}) {
        juce::String const family = XFont::InstalledFace(face);
        EXPECT_TRUE(installed(family)) << face << " -> " << family;
    }
    // The exact choice for "arial" is checked only where that family exists. Elsewhere only the
    // installed-family rule above applies.
    if (installed("Liberation Sans")) {
        EXPECT_EQ(XFont::InstalledFace("arial"), juce::String("Liberation Sans"));
    }
    // A face given in lower case comes back with the spelling of the installed family.
    EXPECT_EQ(XFont::InstalledFace("dejavu sans mono"), juce::String("DejaVu Sans Mono"));

    // A face nobody has still draws text.
    XFont* unknown = XFont::GetFont("No Such Face", 12, false, false, false);
    // A face that nothing maps falls to the toolkit's default sans-serif family, and it still
    // measures text with a real width.
    EXPECT_EQ(unknown->GetJuceFont().getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_GT(unknown->GetTextWidth("Internal", true), 20);

    XFont* lcd = XFont::GetFont("LCD", 8, false, false, false);
    // Size 8 gives 9.6, which is cut to 9, the same rule as the size table, and it holds for a
    // substituted face too.
    EXPECT_EQ(lcd->GetPixelSize(), 9);
    EXPECT_EQ(lcd->GetJuceFont().getTypefaceName(), XFont::InstalledFace("VelmoranLCD"));
    // The "arial black" face comes back bold even though the bold flag passed was false.
    EXPECT_TRUE(XFont::GetFont("arial black", 12, false, false, false)->GetJuceFont().isBold());
}

TEST_F(FontCache, TextWidths)
{
    XFont* font = XFont::GetFont("arial", 11, false, false, false);
    // Empty text and character 0 both measure zero, so callers may measure before they have any
    // text.
    EXPECT_EQ(font->GetTextWidth("", true), 0);
    EXPECT_EQ(font->CharWidth(0, true), 0);
    int const internal = font->GetTextWidth("Internal", true);
    // The bounds are loose, so any installed substitute family passes.
    EXPECT_GT(internal, 20);
    EXPECT_LT(internal, 60);
    // One character measured alone and the same character as a one-letter string must agree, so
    // the two ways of measuring don't drift apart.
    EXPECT_EQ(font->CharWidth('W', true), font->GetTextWidth("W", true));
    // Texts that are not UTF-8 are measured byte by byte instead of being dropped.
    EXPECT_GT(font->GetTextWidth("caf\xe9", true), font->GetTextWidth("caf", true));
}

TEST_F(FontCache, NamedFontsCreatedOnRequestAnswerOnTheNextCall)
{
    // The names here differ only in case. The first two lookups return null, a later lookup under
    // "TITLE" returns the arial 10 font, and GetAliasedFont under "Title" returns that same
    // pointer.
    EXPECT_EQ(XFont::GetDefaultFont("title", false), nullptr);
    EXPECT_EQ(XFont::GetDefaultFont("title", true), nullptr);
    XFont* title = XFont::GetDefaultFont("TITLE", false);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title, XFont::GetFont("arial", 10, false, false, false));
    EXPECT_EQ(XFont::GetAliasedFont("Title", false), title);
}

// Sizes run from 1 to 1000. In code, a size outside that range is refused with a log line and held
// at the nearest end. For example, 999999999 and INT_MAX both give 1000 * 1.2 = 1200 pixels, and
// -5 and INT_MIN give 1 * 1.2, which is cut to 1. In font text, a refused size leaves the size the
// definition already had.
TEST_F(FontCache, SizesOutsideTheRangeAreRefusedWhereverTheyEnter)
{
    struct Case
    {
        char const* what;
        std::function<XFont*()> font;
        int height;
        char const* logged;
    };
    // Loads the text as a font file, then looks up the named font it should have defined.
    auto fromFile = [](char const* text, char const* name) {
        XFont::LoadDefaultsFromText(text, std::strlen(text));
        return XFont::GetDefaultFont(name, false);
    };
    std::vector<Case> const cases = {
        {"code, a size past int's room at twelve tenths", [] { return XFont::GetFont("arial", 999999999, false, false, false); },
         1200, "font size 999999999 refused"},
        {"code, the largest int", [] { return XFont::GetFont("arial", INT_MAX, false, false, false); }, 1200,
         "font size 2147483647 refused"},
        {"code, a negative size", [] { return XFont::GetFont("arial", -5, false, false, false); }, 1,
         "font size -5 refused"},
        {"code, a named font",
         [] {
             // A named font defined in code with the smallest int as its size goes through the
             // same refusal as GetFont.
             XFont::SetDefaultFont("huge", new XFontDescriptor("arial", INT_MIN));
             return XFont::GetDefaultFont("huge", false);
         },
         1, "font size -2147483648 refused"},
        {"the font file, a huge size", [&] { return fromFile("font : x { size = 999999999 }", "x"); }, 14,
         "font \"x\" of the font file: size 999999999 refused"},
        {"the font file, a size of 0 after a good one", [&] { return fromFile("font : y { size = 20 pt = 0 }", "y"); },
         24, "font \"y\" of the font file: size 0 refused"},
        {"the font file, a size past an int's room", [&] { return fromFile("font : z { size = 99999999999 }", "z"); },
         14, "font \"z\" of the font file: size 99999999999 refused"},
        {"the font file, a negative size past an int's room",
         [&] { return fromFile("font : w { size = -99999999999 }", "w"); }, 14,
         "font \"w\" of the font file: size -99999999999 refused"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from empty caches with its own captured log. This way the font and the
        // message both come from this case and not from an entry an earlier case left behind.
        ResetViewCaches();
        CapturedLog log;
        XFont* font = c.font();
        ASSERT_NE(nullptr, font);
        // For the file cases, 14 is the default size 12 times 1.2, cut down, and it shows the
        // refused size was dropped. In the "pt = 0" case, 24 is the earlier good size 20 times
        // 1.2.
        EXPECT_EQ(c.height, font->GetPixelSize());
        // The message repeats the size as it was written, even values past an int's range such as
        // 99999999999, so the text is never wrapped into another number before it is reported.
        EXPECT_NE(std::string::npos, log.Text().find(c.logged)) << log.Text();
    }
    // A font made directly keeps to the range as well.
    XFont const direct("arial", INT_MAX, 40, false);
    // Building a font directly still applies the 1 to 1000 range, giving 1000 * 1.2.
    EXPECT_EQ(1200, direct.GetPixelSize());
    // A size word of a description.
    EXPECT_EQ(10, XFont::SizeFromWord("99999999999999999999", 10));
    EXPECT_EQ(10, XFont::SizeFromWord("4294967306", 10)); // would wrap to 10 in 32 bits
    EXPECT_EQ(7, XFont::SizeFromWord("0", 7));
    // A leading plus sign is accepted, and 1000, the top of the range, is kept.
    EXPECT_EQ(1000, XFont::SizeFromWord("+1000", 7));
    EXPECT_EQ(7, XFont::SizeFromWord("big", 7));
}

// A size written in a form the file does not allow, or past the range, is refused by name
// with its reason; the definition keeps its size and its other entries, and the
// definitions after it are read. Such a size used to end the reading without a word.
TEST_F(FontCache, OddSizesInTheFontFileAreRefusedAndReadingGoesOn)
{
    struct Case
    {
        char const* size;    // as written
        char const* reason;
    } const cases[] = {
        {"12.7", "not a whole number"},
        {"1e9", "not a whole number"},
        {"0x7fffffff", "not a whole number"},
        {"\"14\"", "not a whole number"},
        {"twelve", "not a whole number"},
        {"+2000", "sizes run from 1 to 1000"},
        {"-3", "sizes run from 1 to 1000"},
        {"0", "sizes run from 1 to 1000"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.size);
        ResetViewCaches();
        CapturedLog log;
        // Each text has three definitions. "odd" has a good size, then the size under test, then a
        // bold entry. "later" has an out-of-range size and then italic. "last" uses the "pt" key
        // with a plus sign. This way one text checks the refusal, the entries after it and the
        // definitions after it.
        std::string const text = std::string("font : odd { size = 9 size = ") + c.size +
                                 " bold = true }\nfont : later { size = 5000 italic = true } font : last { pt = +15 }";
        // A refused size is not an error for the whole load, which still reports kXNoErr.
        EXPECT_EQ(kXNoErr, XFont::LoadDefaultsFromText(text.data(), text.size()));
        // The first size, 9, survives the refused second size, and the bold entry after it still
        // applies.
        EXPECT_EQ(XFont::GetDefaultFont("odd", false), XFont::GetFont("arial", 9, true, false, false));
        // Size 5000 is refused, so "later" keeps the default 12, and the italic entry after it
        // still applies.
        EXPECT_EQ(XFont::GetDefaultFont("later", false), XFont::GetFont("arial", 12, false, true, false));
        // "+15" is accepted in a file, unlike "+2000", which fails only on range.
        EXPECT_EQ(XFont::GetDefaultFont("last", false), XFont::GetFont("arial", 15, false, false, false));
        std::string const said = log.Text();
        // Each message has the same form: the font's name, the key and its text as written,
        // "refused", the reason, and the value kept.
        EXPECT_NE(said.find(std::string("font \"odd\" of the font file: size ") + c.size + " refused, " + c.reason +
                            "; 9 kept"),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("font \"later\" of the font file: size 5000 refused, sizes run from 1 to 1000; 12 kept"),
                  std::string::npos)
            << said;
    }
    // Other entries of the wrong kind are said the same way.
    ResetViewCaches();
    CapturedLog log;
    // "bold = yes" is neither true nor false, and "face = 12" is a number, not a name. Both are
    // refused, while "italic = true" between them still applies, and an empty "b" definition is
    // still made.
    char const text[] = "font : a { bold = yes face = 12 italic = true } font : b { }";
    EXPECT_EQ(kXNoErr, XFont::LoadDefaultsFromText(text, sizeof text - 1));
    // Font "a" ends up as the defaults, arial 12, with only italic changed.
    EXPECT_EQ(XFont::GetDefaultFont("a", false), XFont::GetFont("arial", 12, false, true, false));
    EXPECT_NE(XFont::GetDefaultFont("b", false), nullptr);
    EXPECT_NE(log.Text().find("font \"a\" of the font file: bold yes refused, neither true nor false; false kept"),
              std::string::npos)
        << log.Text();
    EXPECT_NE(log.Text().find("font \"a\" of the font file: face 12 refused, not a face name; \"arial\" kept"),
              std::string::npos)
        << log.Text();
}

// ---- The font file ----------------------------------------------------------------------

struct Expected
{
    char const* name; // null: not defined
    char const* face;
    int size;
    bool bold;
    bool italic;
};

// One font-file text, the status LoadDefaultsFromText must return, the fonts it must define and
// the names it must leave undefined.
struct FileCase
{
    char const* what;
    char const* text;
    XStatus status;
    std::vector<Expected> fonts;
    std::vector<char const*> undefined;
};

TEST_F(FontCache, FontFiles)
{
    // The defaults are arial, 12, not bold and not italic. These cases also show how the reader
    // behaves. "copy" takes over the other font's size and style even after a size was given.
    // "dup" of an unknown name is ignored. A key without '=' drops its definition and changes the
    // status while earlier definitions stay. A missing ':' or '{', or another leading word, stops
    // reading quietly. The end of the text closes an open definition. Empty text fails.
    std::vector<FileCase> const cases = {
        {"the documented form", "font : small { face = \"arial\" size = 12 bold = false }", kXNoErr,
         {{"small", "arial", 12, false, false}}, {}},
        {"keys ignore case and are known by their start", "font: mono { FACE = courier PT = 9 Italic = true }",
         kXNoErr, {{"MONO", "courier", 9, false, true}}, {}},
        {"a later copy wins over an earlier size",
         "font : small { size = 11 bold = true } font : big { size = 20 copy = small }", kXNoErr,
         {{"big", "arial", 11, true, false}}, {}},
        {"dup of an unknown font is ignored", "font : x { points = 7 dup = nothing }", kXNoErr,
         {{"x", "arial", 7, false, false}}, {}},
        {"a redefinition replaces", "font : a { size = 8 } FONT : \"A\" { size = 9 }", kXNoErr,
         {{"a", "arial", 9, false, false}}, {}},
        {"a value of the wrong kind is passed over", "font : a { size = \"x\" face = courier } font : b { }", kXNoErr,
         {{"a", "courier", 12, false, false}, {"b", "arial", 12, false, false}}, {}},
        {"a key without '=' drops the definition", "font : a { } font : b { size 9 }",
         static_cast<XStatus>(0x8000000B), {{"a", "arial", 12, false, false}}, {"b"}},
        {"a missing ':' ends reading", "font : a { } font b { size = 9 }", kXNoErr,
         {{"a", "arial", 12, false, false}}, {"b"}},
        {"a missing '{' ends reading", "font : a { } font : b size = 9 }", kXNoErr,
         {{"a", "arial", 12, false, false}}, {"b"}},
        {"another word ends reading", "font : a { } colour : b { }", kXNoErr, {{"a", "arial", 12, false, false}},
         {"b"}},
        {"the end of the text ends a definition", "font : a { size = 14", kXNoErr, {{"a", "arial", 14, false, false}},
         {}},
        {"nothing to read", "", kXErrFailed, {}, {"small"}},
    };
    for (FileCase const& c : cases) {
        ResetViewCaches();
        // The caches are emptied first so that definitions from the previous case's text can't
        // satisfy this one.
        EXPECT_EQ(XFont::LoadDefaultsFromText(c.text, std::strlen(c.text)), c.status) << c.what;
        for (Expected const& e : c.fonts) {
            XFont* font = XFont::GetDefaultFont(e.name, false);
            ASSERT_NE(font, nullptr) << c.what;
            // A defined font must be the very same cached object GetFont returns for these
            // parameters, so one pointer comparison checks face, size and both styles at once.
            EXPECT_EQ(font, XFont::GetFont(e.face, e.size, e.bold, e.italic, false)) << c.what;
        }
        for (char const* name : c.undefined)
            EXPECT_EQ(XFont::GetDefaultFont(name, false), nullptr) << c.what << ": " << name;
    }
}

} // namespace
