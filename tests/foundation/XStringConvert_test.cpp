/*
 * Checks XString's conversions against tables of inputs and expected texts: reading and
 * classifying numbers, writing integers, reals and hexadecimal, changing case, converting to and
 * from wide text, UTF-8 and raw text data, editing paths, version order and hashing. Many tests
 * pass lambdas to ExpectTexts, which builds each string and compares its CStr() with the expected
 * text, labelled by name. Where a conversion must not disturb other strings, the tests make a copy
 * first and check it afterwards.
 */
#include "foundation/XString.h"

#include "XStringInternals.h"
#include "XStringCases.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using I = XStringInternals;

// ---- Reading numbers ---------------------------------------------------------------------

TEST(XStringNumbers, ReadsDecimalAndHexadecimalValues)
{
    struct Case { char const* text; long long large; int trailing; uint64_t hex; };
    // The hex readers skip characters that are not hex digits: "take-12" keeps a, e, 1 and 2 and
    // reads 0xae12, and "0xFF" reads 0xff because the x is skipped. The decimal reader accepts a
    // leading minus after spaces but gives 0 for a leading plus or for leading letters. For the
    // 19-digit text, only the last 16 hex digits fit in 64 bits.
    Case const cases[] = {
        { "  -42abc", -42, 0, 0x42abc },
        { "+5", 0, 5, 5 },
        { "take-12", 0, -12, 0xae12 },
        { "track 3", 0, 3, 0xac3 },
        { "9223372036854775807", LLONG_MAX, 0, 0x3372036854775807ull },
        { "", 0, 0, 0 },
        { "0xFF", 0, 0, 0xff },
        { "zz", 0, 0, 0 },
    };
    for (auto const& c : cases) {
        XString const s(c.text);
        EXPECT_EQ(s.GetLargeIntValue(), c.large) << c.text;
        EXPECT_EQ(s.GetHexValue64(), c.hex) << c.text;
        // The 32-bit reader must equal the low 32 bits of the 64-bit result.
        EXPECT_EQ(s.GetHexValue32(), static_cast<uint32_t>(c.hex)) << c.text;
    }
    EXPECT_EQ(XString("take-12").GetTrailingIntValue(), -12);
    EXPECT_EQ(XString("track 3").GetTrailingIntValue(), 3);
    // GetTrailingIntValue reads the number at the end of the text, keeping a minus before it; "3
    // tracks" ends in letters, so it gives 0.
    EXPECT_EQ(XString("3 tracks").GetTrailingIntValue(), 0);
    EXPECT_EQ(XString("ff").GetHexValue32(), 255u);
    // GetIntValue skips leading spaces and stops at the first non-digit.
    EXPECT_EQ(XString(" 12x").GetIntValue(), 12);
    EXPECT_DOUBLE_EQ(XString("2.5e1").GetDoubleValue(), 25.0);
    EXPECT_FLOAT_EQ(XString("0.1").GetFloatValue(), 0.1f);
}

TEST(XStringNumbers, ClassifiesNumberTexts)
{
    struct Case { char const* text; bool num; bool hex; bool flt; };
    // IsNum accepts digits with an optional leading sign, even a lone "-", but not a sign in the
    // middle. IsHexInt accepts plain digits or a lowercase 0x prefix, with or without digits after
    // it. IsFloat needs exactly one dot, with digits optional on either side. An empty text passes
    // none of the three.
    Case const cases[] = {
        { "123", true, true, false },
        { "-", true, false, false },
        { "+12", true, false, false },
        { "1-2", false, false, false },
        { "0x1F", false, true, false },
        { "0X1F", false, false, false },
        { "0x", false, true, false },
        { "5.", false, false, true },
        { ".5", false, false, true },
        { ".", false, false, true },
        { "-1.5", false, false, true },
        { "1.2.3", false, false, false },
        { "", false, false, false },
    };
    for (auto const& c : cases) {
        XString const s(c.text);
        EXPECT_EQ(s.IsNum(), c.num) << c.text;
        EXPECT_EQ(s.IsHexInt(), c.hex) << c.text;
        EXPECT_EQ(s.IsFloat(), c.flt) << c.text;
    }
}

// ---- Writing numbers ---------------------------------------------------------------------

TEST(XStringNumbers, WritesIntegersWithAllTheirDigits)
{
    // Integers are written in full, including the most negative int and long long values;
    // assignment replaces the old text, += appends, and << appends each value in turn.
    ExpectTexts({
        { "int min", [] { return XString(INT_MIN); }, "-2147483648" },
        { "zero", [] { return XString(0); }, "0" },
        { "long long min", [] { return XString(LLONG_MIN); }, "-9223372036854775808" },
        { "assign", [] { XString s("old text"); s = 42; return s; }, "42" },
        { "append", [] { XString s("n="); s += -7; return s; }, "n=-7" },
        { "append 64", [] { XString s("n="); s += 10000000000LL; return s; }, "n=10000000000" },
        { "stream", [] { XString s; s << 1 << static_cast<short>(-2); return s; }, "1-2" },
    });
}

TEST(XStringNumbers, DecimalPlacesAreCutNotRounded)
{
    struct Case { double value; int places; char const* expected; };
    // Digits beyond the requested places are dropped, never rounded, so 2.999 with 2 places gives
    // 2.99. The cut works on the double's shortest decimal form, so 1.15 and 0.1 + 0.2 give 1.15
    // and 0.30. Negative zero loses its sign, and 0 places gives the plain short form, 3.5 or
    // 1e+30.
    Case const cases[] = {
        { 2.999, 2, "2.99" },
        { -0.25, 1, "-0.2" },
        { 7.0, 3, "7.000" },
        { 2.675, 2, "2.67" },
        { 3.14159, 2, "3.14" },
        { 0.5, 2, "0.50" },
        { 123.0, 2, "123.00" },
        { 0.29, 2, "0.29" },          // the binary value lies just below 0.29
        { 1.15, 2, "1.15" },
        { 0.1 + 0.2, 2, "0.30" },
        { -0.0, 2, "0.00" },
        { 1e-20, 3, "0.000" },
        { 1234567.891, 1, "1234567.8" },
        { 3.5, 0, "3.5" },
        { 1e30, 0, "1e+30" },
    };
    for (auto const& c : cases)
        EXPECT_STREQ(XString::doubleToStringWithDecPlaces(c.value, c.places).CStr(), c.expected)
            << c.value << " with " << c.places;
    EXPECT_STREQ(XString(2.5, 1).CStr(), "2.5");
}

TEST(XStringNumbers, FloatsAreWidenedToDoubleBeforeTheirPlacesAreCut)
{
    // The places show the double a float becomes, not the float's own shortest digits.
    struct Case { float value; int places; char const* expected; };
    // 0.29f widens to a double just under 0.29, so cutting at 2 places gives 0.28; with 0 places,
    // 0.1f shows every shortest digit of the widened double.
    Case const cases[] = {
        { 0.1f, 9, "0.100000001" },
        { 0.29f, 2, "0.28" },         // 0.2899999916...
        { -1.15f, 2, "-1.14" },       // -1.1499999761...
        { 2.5f, 1, "2.5" },
        { 0.1f, 0, "0.100000001" },
    };
    for (auto const& c : cases)
        EXPECT_STREQ(XString(c.value, c.places).CStr(), c.expected) << c.value << " with " << c.places;
}

TEST(XStringNumbers, TextsThatDoNotFitTheBufferUseTheShortForm)
{
    // A value whose fixed-place text would be too long, or an infinity, falls back to the short
    // form, and so does a request for 200 places.
    EXPECT_STREQ(XString::doubleToStringWithDecPlaces(1e100, 2).CStr(), "1e+100");
    EXPECT_STREQ(XString::doubleToStringWithDecPlaces(std::numeric_limits<double>::infinity(), 2).CStr(), "inf");
    EXPECT_STREQ(XString::doubleToStringWithDecPlaces(-std::numeric_limits<double>::infinity(), 2).CStr(), "-inf");
    EXPECT_STREQ(XString::doubleToStringWithDecPlaces(1.5, 200).CStr(), "1.5");
    // 1e78 with one place is only checked to stay under 80 characters, not for its exact text.
    EXPECT_LT(XString::doubleToStringWithDecPlaces(1e78, 1).Length(), 80);
}

TEST(XStringNumbers, AssignedRealsUseTwoPlacesOnlyForWholeNumbers)
{
    // Assigning or appending a real writes two places when the value is whole and within int
    // range, and otherwise writes its shortest form: 3.0 gives 3.00, while 1e30 and 1e10f give
    // exponent forms. Streaming with << never adds places, so 3.0 gives 3.
    ExpectTexts({
        { "whole double", [] { XString s; s = 3.0; return s; }, "3.00" },
        { "huge double", [] { XString s; s = 1e30; return s; }, "1e+30" },
        { "fraction", [] { XString s; s = 0.1; return s; }, "0.1" },
        { "half", [] { XString s; s = 3.5; return s; }, "3.5" },
        { "nan", [] { XString s; s = std::nan(""); return s; }, "nan" },
        { "whole float", [] { XString s; s = 2.0f; return s; }, "2.00" },
        { "float fraction", [] { XString s; s = 0.1f; return s; }, "0.100000001" },
        { "float beyond int", [] { XString s; s = 1e10f; return s; }, "1e+10" },
        { "append double", [] { XString s("v="); s += 4.0; return s; }, "v=4.00" },
        { "append float", [] { XString s("v="); s += 0.5f; return s; }, "v=0.5" },
        { "stream double", [] { XString s; s << 3.0; return s; }, "3" },
        { "stream float", [] { XString s; s << 0.25f; return s; }, "0.25" },
    });
}

TEST(XStringNumbers, HexadecimalFormsHaveAtLeastTwoDigits)
{
    // Each value is written as lowercase two's complement for its own width, padded to at least
    // two digits: char -1 gives ff, short -1 gives ffff, and int 5 gives 05.
    ExpectTexts({
        { "char -1", [] { return XString::ToHexString(static_cast<char>(-1)); }, "ff" },
        { "char 10", [] { return XString::ToHexString(static_cast<char>(10)); }, "0a" },
        { "short", [] { return XString::ToHexString(static_cast<short>(0x1234)); }, "1234" },
        { "short -1", [] { return XString::ToHexString(static_cast<short>(-1)); }, "ffff" },
        { "int 5", [] { return XString::ToHexString(5); }, "05" },
        { "int 0", [] { return XString::ToHexString(0); }, "00" },
        { "int -1", [] { return XString::ToHexString(-1); }, "ffffffff" },
        { "long long", [] { return XString::ToHexString(0x100000000LL); }, "100000000" },
    });
    unsigned char const bytes[] = { 0x01, 0xAB, 0x02 };
    // The third argument puts a space after every group of that many bytes: group 2 turns three
    // bytes into "01ab 02", group 0 adds no spaces, and a length of 0 gives an empty text.
    EXPECT_STREQ(XString::ToHexString(bytes, 3, 2).CStr(), "01ab 02");
    EXPECT_STREQ(XString::ToHexString(bytes, 3, 0).CStr(), "01ab02");
    EXPECT_STREQ(XString::ToHexString(bytes, 2, 2).CStr(), "01ab");
    EXPECT_STREQ(XString::ToHexString(bytes, 3, 1).CStr(), "01 ab 02");
    EXPECT_STREQ(XString::ToHexString(bytes, 0, 1).CStr(), "");
}

// ---- Case --------------------------------------------------------------------------------

TEST(XStringCase, ChangesOnlyAsciiLetters)
{
    // Only a to z and A to Z change, and the byte 0xe9 is left as it is. MakeWordsUpperCase raises
    // any letter that follows a non-letter, so the apostrophe and the digit both start new words.
    ExpectTexts({
        { "upper", [] { return XString("abc-\xe9z").ToUpperCase(); }, "ABC-\xe9Z" },
        { "lower", [] { return XString("ABC-Z").ToLowerCase(); }, "abc-z" },
        { "make upper", [] { XString s("aB"); s.MakeUpperCase(); return s; }, "AB" },
        { "make lower", [] { XString s("aB"); s.MakeLowerCase(); return s; }, "ab" },
        { "words", [] { XString s("o'neil 2nd"); s.MakeWordsUpperCase(); return s; }, "O'Neil 2Nd" },
    });
    char text[] = "MiXed";
    // strupr and strlwr change the buffer in place and return it, so the second call sees the
    // result of the first.
    EXPECT_STREQ(strupr(text), "MIXED");
    EXPECT_STREQ(strlwr(text), "mixed");
    EXPECT_EQ(XString::ToUpperCase('q'), 'Q');
    // The single-character helpers follow the same ASCII-only rule for narrow and wide characters.
    EXPECT_EQ(XString::ToLowerCase('\xc9'), '\xc9');
    EXPECT_EQ(XString::ToUpperCase(L'q'), L'Q');
    EXPECT_TRUE(XString::IsWhitespace('\v'));
    EXPECT_FALSE(XString::IsWhitespace('x'));
    EXPECT_TRUE(XString::IsLetterOrDigit('7'));
    EXPECT_FALSE(XString::IsLetter('7'));
    EXPECT_TRUE(XString::IsDigit(L'7'));

    XString original("abc");
    XString copy(original);
    // Changing the copy must leave the original's text as it was.
    copy.MakeWordsUpperCase();
    EXPECT_STREQ(original.CStr(), "abc");
    EXPECT_STREQ(copy.CStr(), "Abc");
}

// ---- Wide text, UTF-8 and text data ------------------------------------------------------

TEST(XStringWide, WideFormFollowsTheText)
{
    XString s("abc");
    XString copy(s);
    // The wide form is obtained by casting the string to const wchar_t*.
    auto const* wide = static_cast<wchar_t const*>(s);
    EXPECT_EQ(std::wstring(wide), L"abc");
    EXPECT_STREQ(s.CStr(), "abc");
    EXPECT_FALSE(I::SameBlock(s, copy)) << "the block is made private first";
    s += "de";
    // After an append, the wide form reflects the new text rather than an earlier conversion.
    EXPECT_EQ(std::wstring(static_cast<wchar_t const*>(s)), L"abcde");
    EXPECT_EQ(std::wstring(static_cast<wchar_t const*>(XString())), L"");
    EXPECT_EQ(std::wstring(static_cast<wchar_t const*>(XString("\xe9"))), L"\xe9") << "a byte the C locale cannot read";
}

TEST(XStringWide, UnconvertibleWideCharactersStayInsideTheBlock)
{
    // A wide character with no narrow form becomes '?', so the length stays at one byte per
    // character.
    XString const s(L"a\x20AC" L"b");
    EXPECT_EQ(s.Length(), 3);
    EXPECT_STREQ(s.CStr(), "a?b");
}

TEST(XStringWide, FromUtf8KeepsTheLowByteOfEachCodePoint)
{
    struct Case { std::vector<unsigned char> bytes; int count; char const* expected; };
    // count limits how many bytes are read, and -1 reads up to the zero byte added below; each
    // decoded code point keeps only its low byte.
    Case const cases[] = {
        { { 0xC3, 0xA9 }, 2, "\xe9" },
        { { 0xE2, 0x82, 0xAC }, 3, "\xac" },
        { { 'a', 'b', 'c' }, 2, "ab" },
        { { 'a', 0, 'c' }, -1, "a" },
        { { 'a', 0x81, 'c' }, 3, "a\x01" "c" },
        { { 'a', 0x80, 'c' }, 3, "a" },
        { { 0xC3, 'x' }, 2, "\x03x" },
    };
    for (auto const& c : cases) {
        std::vector<unsigned char> bytes = c.bytes;
        bytes.push_back(0);
        EXPECT_STREQ(XString::FromUTF8(bytes.data(), c.count).CStr(), c.expected);
    }
    // A null pointer gives an empty string whatever the count.
    EXPECT_STREQ(XString::FromUTF8(nullptr, 3).CStr(), "");

    XString s("text");
    XString copy(s);
    EXPECT_STREQ(s.ToUTF8(), "text");
    // ToUTF8 also leaves s no longer sharing its storage with copy.
    EXPECT_FALSE(I::SameBlock(s, copy));
    unsigned char buf[4] = { 9, 9, 9, 9 };
    // Here CopyToUTF8 is expected to write nothing and return 0, so the buffer keeps its 9s.
    EXPECT_EQ(s.CopyToUTF8(buf), 0);
    EXPECT_EQ(buf[0], 9);
}

TEST(XStringWide, CreateStringFromDataReadsByteOrderMarks)
{
    struct Case { std::vector<unsigned char> bytes; char const* expected; };
    // The cases cover little- and big-endian marked data, a zero unit inside marked data, an odd
    // final byte that is dropped, and unmarked data that stops at its first zero byte.
    Case const cases[] = {
        { { 0xFF, 0xFE, 'A', 0, 'B', 0 }, "AB" },
        { { 0xFE, 0xFF, 0, 'A' }, "A" },
        { { 0xFF, 0xFE, 'A', 0, 0, 0, 'C', 0 }, "AC" },
        { { 0xFF, 0xFE, 'A', 0, 'B' }, "A" },
        { { 'h', 'i', 0, 'x' }, "hi" },
        { { 0, 'x' }, "" },
        { { 'q' }, "q" },
    };
    for (auto const& c : cases)
        EXPECT_STREQ(XString::CreateStringFromData(reinterpret_cast<char const*>(c.bytes.data()),
                                                   static_cast<int>(c.bytes.size())).CStr(), c.expected);
    // A length of 0 gives an empty string even though the pointer points to text.
    EXPECT_STREQ(XString::CreateStringFromData("abc", 0).CStr(), "");
}

TEST(XStringWide, LengthPrefixedStringsRoundTrip)
{
    char text[8] = "abc";
    // C2P turns the C string into a length-prefixed one in place, with the length in the first
    // byte; P2C undoes this and returns that length.
    C2P(text);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), 3);
    EXPECT_EQ(std::memcmp(text + 1, "abc", 3), 0);
    EXPECT_EQ(P2C(reinterpret_cast<unsigned char*>(text)), 3);
    EXPECT_STREQ(text, "abc");
}

// ---- Paths -------------------------------------------------------------------------------

TEST(XStringPaths, PathHelpers)
{
    // ShrinkPathName drops the last component, ignoring a trailing delimiter and turning
    // backslashes into slashes. A single component, with or without a leading slash, becomes
    // empty, while "a/" and "/" are kept. RemoveExt removes only the last extension,
    // GetLastPathWord skips trailing slashes, and MakePathRelative drops everything up to the
    // first colon.
    ExpectTexts({
        { "CatDelimiter", [] { XString s("a"); s.CatDelimiter(); return s; }, "a/" },
        { "EnsureDelimited", [] { XString s("a/"); s.EnsureDelimited(); return s; }, "a/" },
        { "EnsureDelimited empty", [] { XString s; s.EnsureDelimited(); return s; }, "/" },
        { "ReplacePathDelimiters", [] { XString s("a\\b"); s.ReplacePathDelimiters(); return s; }, "a/b" },
        { "RemoveExt", [] { XString s("name.tar.gz"); s.RemoveExt(); return s; }, "name.tar" },
        { "RemoveExt none", [] { XString s("name"); s.RemoveExt(); return s; }, "name" },
        { "Shrink", [] { XString s("a/b/c/"); s.ShrinkPathName(); return s; }, "a/b" },
        { "Shrink backslashes", [] { XString s("a\\b\\c"); s.ShrinkPathName(); return s; }, "a/b" },
        { "Shrink short", [] { XString s("a/"); s.ShrinkPathName(); return s; }, "a/" },
        { "Shrink root", [] { XString s("/"); s.ShrinkPathName(); return s; }, "/" },
        { "Shrink top", [] { XString s("/usr"); s.ShrinkPathName(); return s; }, "" },
        { "Shrink word", [] { XString s("abc"); s.ShrinkPathName(); return s; }, "" },
        { "LastPathWord", [] { return XString("a/b/c//").GetLastPathWord(); }, "c" },
        { "LastPathWord plain", [] { return XString("abc").GetLastPathWord(); }, "abc" },
        { "Relative", [] { XString s("Disk:Folder:File"); s.MakePathRelative(); return s; }, "Folder:File" },
        { "Relative none", [] { XString s("a/b"); s.MakePathRelative(); return s; }, "a/b" },
    });
    XString path("dir\\sub\\file.txt"), name;
    // GetFileName also rewrites the backslashes in path itself, as the next check shows.
    path.GetFileName(name);
    EXPECT_STREQ(name.CStr(), "file.txt");
    EXPECT_STREQ(path.CStr(), "dir/sub/file.txt");
    XString("dir/").GetFileName(name);
    EXPECT_STREQ(name.CStr(), "");
    XString("plain").GetFileName(name);
    EXPECT_STREQ(name.CStr(), "plain");

    XString ext;
    XString("archive").GetExtension(ext);
    EXPECT_STREQ(ext.CStr(), "");
    XString("a.b/c").GetExtension(ext);
    // The extension is everything after the last dot, even across a slash.
    EXPECT_STREQ(ext.CStr(), "b/c");

    XString const original("x/y/z");
    XString parent;
    // The overload that takes an output string leaves the const source unchanged.
    original.ShrinkPathName(parent);
    EXPECT_STREQ(parent.CStr(), "x/y");
    EXPECT_STREQ(original.CStr(), "x/y/z");
    // A path without a drive gives 0.
    EXPECT_EQ(original.GetDriveLetter(), 0);
}

// ---- Version order and hashing -----------------------------------------------------------

TEST(XStringVersion, NumbersInsideTextsCompareByValue)
{
    struct Case { char const* a; char const* b; int sign; };
    // Runs of digits compare by value, so a9 sorts before a10 and 1.10 sorts after 1.9. When
    // values tie, the run with more leading zeros sorts first: 1.01 before 1.1, x01 before x1, and
    // 000 before 00.
    Case const cases[] = {
        { "a9", "a10", -1 },
        { "item2", "item10", -1 },
        { "1.01", "1.1", -1 },
        { "1.05", "1.5", -1 },
        { "1.10", "1.9", 1 },
        { "abc", "abc", 0 },
        { "000", "00", -1 },
        { "a", "b", -1 },
        { "2.0", "10.0", -1 },
        { "x01", "x1", -1 },
    };
    // Only the sign of VersionCmp is compared, and each pair is also checked in reverse, which
    // must flip the sign.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (auto const& c : cases) {
        EXPECT_EQ(sign(XString(c.a).VersionCmp(c.b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(XString(c.b).VersionCmp(c.a)), -c.sign) << c.b << " vs " << c.a;
    }
    XString const s("v1");
    // Comparing a string with its own text gives 0.
    EXPECT_EQ(s.VersionCmp(s.CStr()), 0);
}

TEST(XStringHash, HashesFoldSignedBytes)
{
    EXPECT_EQ(XString("abc").HashCode(), 96354u);
    EXPECT_EQ(XString("abc").HashCode64(), 999494u);
    // The empty string hashes to 0 at both widths.
    EXPECT_EQ(XString().HashCode(), 0u);
    EXPECT_EQ(XString().HashCode64(), 0u);
    // The byte 0xff is folded in as a signed char, which sets every bit at both widths.
    EXPECT_EQ(XString("\xff").HashCode(), 0xffffffffu);
    EXPECT_EQ(XString("\xff").HashCode64(), 0xffffffffffffffffull);
}
