/*
 * Checks the scanner that splits an in-memory text into typed tokens, along with its token-type
 * names and the colour-string reader. Each case builds a Scanned wrapper that owns the text, a
 * MemoryDataIO over it and an XScanner reading that stream. It then pulls tokens with Get and
 * compares type and text as Tok pairs, or checks the number, point, colour and rectangle values a
 * token carries. Other cases cover one-token push-back with UnGet, GetStringConst and
 * CheckAndSkip, keyword and property table lookup, and the option that returns runs of blanks as
 * tokens.
 */
#include <gtest/gtest.h>

#include "foundation/IDataIO.h"
#include "foundation/XScanner.h"

#include <cfloat>
#include <climits>
#include <string>
#include <vector>

namespace {

// A comparable, printable copy of a token's type and text, so a whole token sequence can be
// checked with one EXPECT_EQ and a failure shows both fields.
struct Tok
{
    // Holds either an XToken type constant or, for punctuation, the character code itself.
    int32_t type;
    std::string text;
    bool operator==(Tok const& o) const { return type == o.type && text == o.text; }
};

// Lets gtest print a Tok in failure messages; the type is shown both as a number and as a
// character, which reads directly for punctuation types that are character codes.
std::ostream& operator<<(std::ostream& os, Tok const& t)
{
    return os << "{" << t.type << " '" << static_cast<char>(t.type) << "', \"" << t.text << "\"}";
}

// A scanner over a text held in memory, as the file readers use it.
class Scanned
{
public:
    // Members initialise in declaration order, so fText is moved in before fStream takes its data
    // pointer and size, and fStream exists before fScanner binds to it. Null tables make the
    // scanner use its default keywords, as DefaultKeywordTableNamesTheTemplateVerbs shows.
    explicit Scanned(std::string text, bool keepBlanks = false,
                     ParseTableEntry* keywords = nullptr, ParseTableEntry* properties = nullptr)
        : fText(std::move(text)), fStream(fText.data(), fText.size()),
          fScanner(fStream, keywords, properties, keepBlanks) {}

    // Gives tests access to UnGet, GetStringConst and CheckAndSkip, which the wrapper does not
    // forward.
    XScanner& scanner() { return fScanner; }
    XToken Get() { return fScanner.Get(); }

    // Every token up to and including the first end of input.
    std::vector<Tok> All()
    {
        std::vector<Tok> out;
        // The guard caps a sequence at 200 tokens, so a scanner that never reports end of input
        // fails the comparison instead of hanging the test.
        for (int guard = 0; guard < 200; ++guard)
        {
            XToken t = fScanner.Get();
            // Building a std::string from CStr keeps the text after this XToken goes out of scope.
            out.push_back({t.type, t.text.CStr()});
            // The end token itself is included, so expected sequences end with a kEnd entry; with
            // kept blanks its text holds any trailing blanks.
            if (t.type == XToken::kEndOfInput)
                break;
        }
        return out;
    }

private:
    // Must stay declared before fStream, which reads from this string's buffer.
    std::string fText;
    MemoryDataIO fStream;
    XScanner fScanner;
};

// Short name for the end-of-input type used throughout the expected sequences.
constexpr int32_t kEnd = XToken::kEndOfInput;

} // namespace

// These PrintTo overloads let gtest print XRGB, XPoint and XRect values when an EXPECT_EQ on them
// fails; channels are cast to int so they print as numbers even if their type is a character type.
static void PrintTo(XRGB const& c, std::ostream* os)
{
    *os << "rgba(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}

static void PrintTo(XPoint const& p, std::ostream* os)
{
    *os << "(" << p.x << "," << p.y << ")";
}

static void PrintTo(XRect const& r, std::ostream* os)
{
    *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

// A scanner over no text reports end of input on the first Get and on each later one.
TEST(XScanner, EmptyTextGivesEndOfInputOnEveryGet)
{
    Scanned s("");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.Get().type, kEnd);
}

TEST(XScanner, EndOfInputStaysOnceReached)
{
    Scanned s("x");
    EXPECT_EQ(s.Get().type, XToken::kIdentifier);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.Get().type, kEnd);
}

// Each input holds exactly one token, so the second Get must be end of input; the cases fix which
// type a text becomes and what text it keeps.
TEST(XScanner, SingleTokensGetTheirTypeAndText)
{
    struct Case { char const* input; int32_t type; char const* text; };
    // From the table: an unclosed string is kInvalid but keeps what it read; true and false are
    // booleans only in lower case, while a keyword like set matches in any case; a minus not
    // directly followed by a digit gives kInvalid; a real may run on through a comma, as 1.5,2
    // does.
    const Case cases[] = {
        {"12", XToken::kIntConst, "12"},
        {"1.5", XToken::kReal, "1.5"},
        {"1.5,2", XToken::kReal, "1.5,2"},
        {"10,20", XToken::kPoint, "10,20"},
        {"10,-5", XToken::kPoint, "10,-5"},
        {"255,0,0", XToken::kColor, "255,0,0"},
        {"0,0,100,20", XToken::kRect, "0,0,100,20"},
        {"1,2,3,4,5", XToken::kRect, "1,2,3,4,5"},
        {"\"a b\"", XToken::kStringConst, "a b"},
        {"\"two\nlines\"", XToken::kStringConst, "two\nlines"},
        {"\"\"", XToken::kStringConst, ""},
        {"\"abc", XToken::kInvalid, "abc"},
        // a byte 0xFF inside a string is a character of it, not the end of the input
        {"\"a\xFF" "b\"", XToken::kStringConst, "a\xFF" "b"},
        {"foo_1", XToken::kIdentifier, "foo_1"},
        {"_x9", XToken::kIdentifier, "_x9"},
        {"true", XToken::kBool, "true"},
        {"false", XToken::kBool, "false"},
        {"True", XToken::kIdentifier, "True"},
        {"set", XToken::kKeyword, "set"},
        {"SET", XToken::kKeyword, "SET"},
        {"- x", XToken::kInvalid, "- x"},
        {"-", XToken::kInvalid, "-"},
        {"-ab", XToken::kInvalid, "-ab"},
        {"@", XToken::kInvalid, "@"},
        {"\xE9", XToken::kInvalid, "\xE9"},
    };
    for (auto const& c : cases)
    {
        Scanned s(c.input);
        XToken t = s.Get();
        EXPECT_EQ((Tok{t.type, t.text.CStr()}), (Tok{c.type, c.text})) << c.input;
        EXPECT_EQ(s.Get().type, kEnd) << c.input;
    }
}

TEST(XScanner, PunctuationCharactersAreTheirOwnTokens)
{
    // Each of these characters becomes a token whose type is its own character code and whose text
    // is that character alone.
    for (char c : std::string("*=+&[]();:,.#{}"))
    {
        Scanned s(std::string(1, c));
        XToken t = s.Get();
        EXPECT_EQ(t.type, static_cast<int32_t>(c)) << c;
        EXPECT_STREQ(t.text.CStr(), std::string(1, c).c_str()) << c;
    }
}

TEST(XScanner, SequencesSplitAtTheDocumentedBoundaries)
{
    struct Case { char const* input; std::vector<Tok> expected; };
    // Traced from the cases: 1.2.3 gives a real that takes one dot, then the second dot as
    // punctuation; 12ab splits the number from the letters; a lone slash that starts no comment is
    // dropped; an unclosed block comment just ends the input; 0,0,-1,-1 yields the colour text
    // 0,0, and then the point text 1,-1, because a minus sign is not kept in number text.
    const Case cases[] = {
        {"  // note\n set", {{XToken::kKeyword, "set"}, {kEnd, ""}}},
        {"/* a **/ 5", {{XToken::kIntConst, "5"}, {kEnd, ""}}},
        {"a/b", {{XToken::kIdentifier, "a"}, {XToken::kIdentifier, "b"}, {kEnd, ""}}},
        {"1.2.3", {{XToken::kReal, "1.2"}, {'.', "."}, {XToken::kIntConst, "3"}, {kEnd, ""}}},
        {"0,0,-1,-1", {{XToken::kColor, "0,0,"}, {XToken::kPoint, "1,-1"}, {kEnd, ""}}},
        {"-x y", {{XToken::kInvalid, "-x"}, {XToken::kIdentifier, "y"}, {kEnd, ""}}},
        {"a=1;", {{XToken::kIdentifier, "a"}, {'=', "="}, {XToken::kIntConst, "1"}, {';', ";"}, {kEnd, ""}}},
        {"12ab", {{XToken::kIntConst, "12"}, {XToken::kIdentifier, "ab"}, {kEnd, ""}}},
        {"x // tail", {{XToken::kIdentifier, "x"}, {kEnd, ""}}},
        {"x /* open", {{XToken::kIdentifier, "x"}, {kEnd, ""}}},
        {"x /", {{XToken::kIdentifier, "x"}, {kEnd, ""}}},
        // a 0xFF byte ends the input for one Get; reading goes on behind it
        {"a\xFF b", {{XToken::kIdentifier, "a"}, {kEnd, ""}}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Scanned(c.input).All(), c.expected) << c.input;
}

// After a 0xFF byte yields end of input once, the next Get resumes with the following token, so a
// caller that stops at the first end of input never sees b.
TEST(XScanner, ReadingGoesOnBehindAByteFF)
{
    Scanned s("a\xFF b");
    EXPECT_EQ(s.Get().type, XToken::kIdentifier);
    EXPECT_EQ(s.Get().type, kEnd);
    XToken t = s.Get();
    EXPECT_EQ(t.type, XToken::kIdentifier);
    EXPECT_STREQ(t.text.CStr(), "b");
}

// A minus sign is folded into the value but not the text: -12 has intValue -12 and text 12, and
// -1.5 likewise keeps text 1.5.
TEST(XScanner, NumbersCarryTheirValues)
{
    // Read in order: 12, -12, 0, then two values beyond 32 bits, then the two exact 32-bit limits.
    Scanned ints("12 -12 0 99999999999 -99999999999 2147483647 -2147483648");
    EXPECT_EQ(ints.Get().intValue, 12);
    XToken negative = ints.Get();
    EXPECT_EQ(negative.type, XToken::kIntConst);
    EXPECT_EQ(negative.intValue, -12);
    EXPECT_STREQ(negative.text.CStr(), "12");
    EXPECT_EQ(ints.Get().intValue, 0);
    // out-of-range values saturate at the 32-bit limits; both limits read as themselves
    EXPECT_EQ(ints.Get().intValue, INT32_MAX);
    EXPECT_EQ(ints.Get().intValue, INT32_MIN);
    EXPECT_EQ(ints.Get().intValue, INT32_MAX);
    EXPECT_EQ(ints.Get().intValue, INT32_MIN);

    // A number ending in a bare dot, 2., still yields a realValue of 2.0.
    Scanned reals("1.5 -1.5 2.");
    EXPECT_FLOAT_EQ(reals.Get().realValue, 1.5f);
    XToken negReal = reals.Get();
    EXPECT_EQ(negReal.type, XToken::kReal);
    EXPECT_FLOAT_EQ(negReal.realValue, -1.5f);
    EXPECT_STREQ(negReal.text.CStr(), "1.5");
    EXPECT_FLOAT_EQ(reals.Get().realValue, 2.0f);
}

// A real is held as a float. A number past the float's range has no value to give (the
// narrowing would give infinity, undefined in the language), so it is an invalid token,
// and the scanner goes on behind it.
TEST(XScanner, RealsPastTheFloatRangeAreInvalid)
{
    // Forty nines before the point is about 1e40, far past FLT_MAX at about 3.4e38.
    std::string const forty = std::string(40, '9') + ".5";
    // FLT_MAX exactly, and the next double above it.
    std::string const largest = "340282346638528859811704183484516925440.0";
    std::string const beyond = "340282346638528897590636046441678635008.0";
    // The value field is the expected realValue; invalid tokens must leave it at zero.
    struct Case { std::string input; int32_t type; std::string text; float value; };
    Case const cases[] = {
        {forty, XToken::kInvalid, forty, 0.0f},
        {"-" + forty, XToken::kInvalid, forty, 0.0f},
        {beyond, XToken::kInvalid, beyond, 0.0f},
        {"-" + beyond, XToken::kInvalid, beyond, 0.0f},
        {largest, XToken::kReal, largest, FLT_MAX},
        {"-" + largest, XToken::kReal, largest, -FLT_MAX},
        // far below the smallest float is still a number: it narrows to zero
        {"0." + std::string(60, '0') + "1", XToken::kReal, "0." + std::string(60, '0') + "1", 0.0f},
    };
    for (auto const& c : cases)
    {
        // The trailing 7 checks that scanning resumes behind each case: the next Get must give the
        // int 7, including after an invalid real.
        Scanned s(c.input + " 7");
        XToken t = s.Get();
        EXPECT_EQ((Tok{t.type, t.text.CStr()}), (Tok{c.type, c.text})) << c.input;
        // Exact comparison is sound here since zero, FLT_MAX and its negation are each exact float
        // values.
        EXPECT_EQ(t.realValue, c.value) << c.input;
        EXPECT_EQ(s.Get().intValue, 7) << c.input;
    }
}

TEST(XScanner, TuplesCarryPointColourAndRectangle)
{
    // A three-number colour gets alpha 255; in the last tuple left 5 lies past right 1.
    Scanned s("10,-5 255,128,0 0,0,100,20 5,5,1,9");
    EXPECT_EQ(s.Get().point, XPoint(10, -5));
    EXPECT_EQ(s.Get().color, XRGB(255, 128, 0, 255));
    EXPECT_EQ(s.Get().rect, XRect(0, 0, 100, 20));
    EXPECT_EQ(s.Get().rect, XRect(0, 0, 0, 0));   // left past right is no rectangle
}

// Only the first number's sign is taken in; the -1,0,0 case expects a red channel of 255, the low
// eight bits of -1.
TEST(XScanner, NegativeTupleKeepsTheSignOfItsFirstNumber)
{
    struct Case { char const* input; int32_t type; XPoint point; XRGB color; XRect rect; };
    const Case cases[] = {
        {"-3,4", XToken::kPoint, {-3, 4}, {}, {}},
        {"-3,-4", XToken::kPoint, {-3, -4}, {}, {}},
        {"0,0,-1,-1", XToken::kColor, {}, {0, 0, 0, 255}, {}},
        {"-1,0,0", XToken::kColor, {}, {255, 0, 0, 255}, {}},
        {"-10,0,5,5", XToken::kRect, {}, {}, {-10, 0, 5, 5}},
    };
    for (auto const& c : cases)
    {
        Scanned s(c.input);
        XToken t = s.Get();
        // ASSERT ends the whole test on a wrong type, since the value fields of a mistyped token
        // cannot be compared meaningfully.
        ASSERT_EQ(t.type, c.type) << c.input;
        EXPECT_EQ(t.point, c.point) << c.input;
        EXPECT_EQ(t.color, c.color) << c.input;
        EXPECT_EQ(t.rect, c.rect) << c.input;
    }
    // the point behind the colour prefix in 0,0,-1,-1 is negative too
    Scanned rest("0,0,-1,-1");
    // The first Get consumes the colour prefix 0,0, so the second returns the point.
    rest.Get();
    EXPECT_EQ(rest.Get().point, XPoint(-1, -1));
}

// A default XToken is kNone with every value zeroed except the colour, whose alpha is 255; a
// scanned point leaves the int, colour and rect fields at those defaults.
TEST(XScanner, TokensLeaveUnusedFieldsEmpty)
{
    XToken empty;
    EXPECT_EQ(empty.type, XToken::kNone);
    EXPECT_STREQ(empty.text.CStr(), "");
    EXPECT_EQ(empty.intValue, 0);
    EXPECT_FALSE(empty.boolValue);
    EXPECT_EQ(empty.realValue, 0.0f);
    EXPECT_EQ(empty.color, XRGB(0, 0, 0, 255));
    EXPECT_EQ(empty.rect, XRect());
    EXPECT_EQ(empty.point, XPoint());
    EXPECT_EQ(empty.keywordId, 0);

    Scanned s("12,3");
    XToken point = s.Get();
    EXPECT_EQ(point.intValue, 0);
    EXPECT_EQ(point.color, XRGB(0, 0, 0, 255));
    EXPECT_EQ(point.rect, XRect());
}

TEST(XScanner, BooleansAreCaseSensitive)
{
    // Only the exact lower-case words are booleans; TRUE falls through to an identifier.
    Scanned s("true false TRUE");
    XToken t = s.Get();
    EXPECT_EQ(t.type, XToken::kBool);
    EXPECT_TRUE(t.boolValue);
    t = s.Get();
    EXPECT_EQ(t.type, XToken::kBool);
    EXPECT_FALSE(t.boolValue);
    EXPECT_EQ(s.Get().type, XToken::kIdentifier);
}

// Words match table rows ignoring case, and each table is read in order up to a row named
// end_table in any case, so rows after it are never reached and end_table itself is not a word. A
// word in both tables is a keyword, and a given keyword table replaces the default one.
TEST(XScanner, WordsAreLookedUpInKeywordThenPropertyTable)
{
    // PARAMS and Params both match params; the earlier row's id 1 is returned.
    ParseTableEntry keywords[] = {{"VERSION", 0}, {"PARAMS", 1}, {"shared", 7}, {"Params", 9}, {"end_table", 0}};
    ParseTableEntry properties[] = {{"width", 40}, {"shared", 41}, {"END_TABLE", 0}, {"hidden", 42}};
    struct Case { char const* word; int32_t type; int32_t id; };
    const Case cases[] = {
        {"version", XToken::kKeyword, 0},
        {"params", XToken::kKeyword, 1},      // the first matching row wins
        {"SHARED", XToken::kKeyword, 7},      // the keyword table comes first
        {"Width", XToken::kProperty, 40},
        {"hidden", XToken::kIdentifier, 0},   // behind the end row
        {"set", XToken::kIdentifier, 0},      // the default table is not consulted
        {"end_table", XToken::kIdentifier, 0},
    };
    for (auto const& c : cases)
    {
        Scanned s(c.word, false, keywords, properties);
        XToken t = s.Get();
        EXPECT_EQ(t.type, c.type) << c.word;
        EXPECT_EQ(t.keywordId, c.id) << c.word;
    }
}

// With no tables given, the six verbs here are keywords with ids 0 to 5 in any case, while width
// stays an identifier.
TEST(XScanner, DefaultKeywordTableNamesTheTemplateVerbs)
{
    struct Case { char const* word; int32_t id; };
    const Case cases[] = {{"set", 0}, {"Begin", 1}, {"END", 2}, {"define", 3}, {"add", 4}, {"create", 5}};
    for (auto const& c : cases)
    {
        Scanned s(c.word);
        XToken t = s.Get();
        EXPECT_EQ(t.type, XToken::kKeyword) << c.word;
        EXPECT_EQ(t.keywordId, c.id) << c.word;
    }
    EXPECT_EQ(Scanned("width").Get().type, XToken::kIdentifier);
}

// With blanks kept, each whitespace run becomes a kBlanks token holding it exactly, and blanks
// before the end become the end token's text, so joining all texts gives back the input minus the
// string's quotes.
TEST(XScanner, KeptBlanksRebuildTheText)
{
    const std::string text = "a  =\t1\n\"s\" ";
    std::vector<Tok> tokens = Scanned(text, true).All();
    std::vector<Tok> expected = {{XToken::kIdentifier, "a"}, {XToken::kBlanks, "  "}, {'=', "="},
                                 {XToken::kBlanks, "\t"}, {XToken::kIntConst, "1"}, {XToken::kBlanks, "\n"},
                                 {XToken::kStringConst, "s"}, {kEnd, " "}};
    EXPECT_EQ(tokens, expected);
}

// The comment is dropped entirely, while the blank before it is still returned.
TEST(XScanner, CommentsAreSkippedWhenBlanksAreKept)
{
    std::vector<Tok> expected = {{XToken::kIdentifier, "a"}, {XToken::kBlanks, " "}, {XToken::kIdentifier, "b"}, {kEnd, ""}};
    EXPECT_EQ(Scanned("a /* c */b", true).All(), expected);
}

// UnGet steps back to the token before the last one and holds the last one back, so the next Get
// returns it again.
TEST(XScanner, UnGetReturnsToThePreviousTokenWithoutRereading)
{
    Scanned s("a b c");
    EXPECT_STREQ(s.Get().text.CStr(), "a");
    EXPECT_STREQ(s.Get().text.CStr(), "b");
    EXPECT_STREQ(s.scanner().UnGet().text.CStr(), "a");
    EXPECT_STREQ(s.Get().text.CStr(), "b");
    EXPECT_STREQ(s.Get().text.CStr(), "c");
    EXPECT_EQ(s.Get().type, kEnd);
}

// Trace: after Get a, Get b and UnGet, a is current and b waits; the second UnGet replaces b with
// a, so b is lost and the next Gets give a then c.
TEST(XScanner, SecondUnGetOverwritesThePushedBackToken)
{
    Scanned s("a b c");
    s.Get();
    s.Get();
    s.scanner().UnGet();                                   // current a, pushed back b
    EXPECT_STREQ(s.scanner().UnGet().text.CStr(), "a");    // pushed back a
    EXPECT_STREQ(s.Get().text.CStr(), "a");
    EXPECT_STREQ(s.Get().text.CStr(), "c");
}

// GetStringConst consumes one token per call, whatever its type: the 5 yields an empty string and
// is gone, and end of input also yields an empty string.
TEST(XScanner, GetStringConstGivesTextOnlyForStrings)
{
    Scanned s("\"path/one\" 5 \"two\"");
    EXPECT_STREQ(s.scanner().GetStringConst(), "path/one");
    EXPECT_STREQ(s.scanner().GetStringConst(), "");
    EXPECT_STREQ(s.scanner().GetStringConst(), "two");
    EXPECT_STREQ(s.scanner().GetStringConst(), "");
}

// CheckAndSkip consumes the token it tests even when the type differs, so after a false result the
// next check sees the token after it.
TEST(XScanner, CheckAndSkipConsumesAndComparesType)
{
    Scanned s("[ x ]");
    EXPECT_TRUE(s.scanner().CheckAndSkip(XToken::TokenType('[')));
    EXPECT_FALSE(s.scanner().CheckAndSkip(XToken::TokenType(']')));   // consumed x
    EXPECT_TRUE(s.scanner().CheckAndSkip(XToken::TokenType(']')));
    EXPECT_TRUE(s.scanner().CheckAndSkip(XToken::kEndOfInput));
}

TEST(XScanner, TypeToTextNamesTheKnownTypes)
{
    struct Case { int32_t type; char const* text; };
    // Type codes are written as characters here; besides the named types only some punctuation
    // maps to its own character, while dot, braces, zero and unlisted codes all give invalid
    // XToken.
    const Case cases[] = {
        {'a', "end of input"}, {'c', "int constant"}, {'d', "invalid XToken"}, {'e', "identifier"},
        {'f', "property"}, {'g', "name"}, {'h', "type keyword"}, {'i', "const"}, {'j', "invalid XToken"},
        {'k', "invalid XToken"}, {'q', "invalid XToken"}, {'#', "#"}, {'&', "&"}, {'(', "("}, {')', ")"},
        {'*', "*"}, {'+', "+"}, {',', ","}, {':', ":"}, {';', ";"}, {'=', "="}, {'[', "["}, {']', "]"},
        {'.', "invalid XToken"}, {'{', "invalid XToken"}, {'}', "invalid XToken"}, {0, "invalid XToken"},
    };
    for (auto const& c : cases)
        EXPECT_STREQ(TypeToText(XToken::TokenType(c.type)), c.text) << c.type;
}

// StringToColor reads comma-separated numbers: missing channels give 0, and alpha stays 255 when
// absent or not a number. Values outside 0..255 keep their low eight bits, as 256 to 0 and -1 to
// 255 show. Other text is matched against colour names ignoring case, and an unknown name, a
// single letter or the empty string gives opaque black.
TEST(StringToColor, ReadsNumbersOrNames)
{
    struct Case { char const* text; XRGB expected; };
    const Case cases[] = {
        {"255, 128, 0", {255, 128, 0, 255}},
        {"1,2,3,4", {1, 2, 3, 4}},
        {"1,2,3,x", {1, 2, 3, 255}},
        {"1,2,3,", {1, 2, 3, 255}},
        {"256,-1,0", {0, 255, 0, 255}},
        {"7", {7, 0, 0, 255}},
        {"Red", {255, 0, 0, 255}},
        {"black", {0, 0, 0, 255}},
        {"blue", {0, 0, 255, 255}},
        {"dark gray", {50, 50, 50, 255}},
        {"green", {0, 255, 0, 255}},
        {"gray", {100, 100, 100, 255}},
        {"grey", {0, 255, 0, 255}},
        {"LightGray", {190, 190, 190, 255}},
        {"off-white", {230, 230, 230, 255}},
        {"white", {255, 255, 255, 255}},
        {"yellow", {255, 255, 0, 255}},
        {"purple", {0, 0, 0, 255}},
        {"b", {0, 0, 0, 255}},
        {"", {0, 0, 0, 255}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(StringToColor(XString(c.text)), c.expected) << c.text;
}
