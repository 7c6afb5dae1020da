/*
 * Checks the strict UTF-8 test against a table of valid boundary encodings and malformed forms.
 * Also checks the conversions around it: XToTrustedUtf8 returns valid input unchanged and
 * otherwise converts it byte by byte, while XEightBitToUtf8 and XUtf8ToEightBit map each byte to
 * the character with the same number and back.
 */
#include "foundation/XUtf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One table row holds a label shown on failure, the raw bytes, and whether they must pass the
// strict check.
struct Sequence
{
    char const* what;
    // A std::string keeps the length explicit, so each function is given data() and size() instead
    // of relying on a terminating NUL.
    std::string bytes;
    bool strict;
};

// The boundaries of each encoding length and each kind of malformed sequence the toolkit
// would mis-size or let through.
Sequence const kSequences[] = {
    {"empty", "", true},
    {"ASCII", "plain text", true},
    {"U+0080, first of two bytes", "\xC2\x80", true},
    {"U+07FF, last of two bytes", "\xDF\xBF", true},
    {"U+0800, first of three bytes", "\xE0\xA0\x80", true},
    {"U+D7FF, below the surrogates", "\xED\x9F\xBF", true},
    {"U+E000, above the surrogates", "\xEE\x80\x80", true},
    {"U+FFFF, last of three bytes", "\xEF\xBF\xBF", true},
    {"U+10000, first of four bytes", "\xF0\x90\x80\x80", true},
    {"U+10FFFF, the last character", "\xF4\x8F\xBF\xBF", true},
    {"mixed text", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93", true},
    {"overlong NUL", "\xC0\x80", false},
    {"overlong two bytes", "\xC1\xBF", false},
    {"overlong three bytes", "\xE0\x9F\xBF", false},
    {"overlong four bytes", "\xF0\x80\x80\x81", false},
    {"overlong four bytes, last", "\xF0\x8F\xBF\xBF", false},
    {"first surrogate", "\xED\xA0\x80", false},
    {"last surrogate", "\xED\xBF\xBF", false},
    {"past U+10FFFF", "\xF4\x90\x80\x80", false},
    {"lead F5", "\xF5\x80\x80\x80", false},
    {"byte FF", "\xFF", false},
    {"lone continuation", "a\x80" "b", false},
    {"cut two bytes", "ab\xC3", false},
    {"cut three bytes", "\xE2\x9C", false},
    {"cut four bytes", "\xF0\x9F\x98", false},
    {"cut before ASCII", "\xC3" "A", false},
    {"five-byte lead", "\xF8\x88\x80\x80\x80", false},
    {"Latin-1 text", "caf\xE9", false},
};

TEST(XUtf8, StrictCheckRefusesEveryMalformedForm)
{
    for (Sequence const& s : kSequences)
        EXPECT_EQ(XIsStrictUtf8(s.bytes.data(), s.bytes.size()), s.strict) << s.what;
}

TEST(XUtf8, TrustedTextIsTheSameBytesOrElseEachByteAsACharacter)
{
    for (Sequence const& s : kSequences)
    {
        std::string const trusted = XToTrustedUtf8(s.bytes.data(), s.bytes.size());
        EXPECT_TRUE(XIsStrictUtf8(trusted.data(), trusted.size())) << s.what;
        // One bad byte sends the whole input through the byte-by-byte conversion. That conversion
        // keeps ASCII bytes as they are and turns every byte from 0x80 upward into two bytes, for
        // example F0 into C3 B0.
        if (s.strict)
            EXPECT_EQ(trusted, s.bytes) << s.what;
        else
            EXPECT_EQ(trusted, XEightBitToUtf8(s.bytes.data(), s.bytes.size())) << s.what;
    }
    // The overlong form of the fault, byte by byte: F0 80 80 81 are four characters.
    EXPECT_EQ(XToTrustedUtf8("\xF0\x80\x80\x81"), "\xC3\xB0\xC2\x80\xC2\x80\xC2\x81");
    // A null pointer gives an empty string.
    EXPECT_EQ(XToTrustedUtf8(nullptr), "");
}

TEST(XUtf8, EveryByteComesBackFromItsEightBitCharacter)
{
    std::string all;
    // Byte 0 is left out because the one-argument XEightBitToUtf8 is given c_str(), where a zero
    // would end the text.
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    std::string const utf8 = XEightBitToUtf8(all.c_str());
    EXPECT_TRUE(XIsStrictUtf8(utf8.data(), utf8.size()));
    EXPECT_EQ(XUtf8ToEightBit(utf8.data(), utf8.size()), all);
}

TEST(XUtf8, CharactersPastEightBitsAndBrokenBytesComeBackAsQuestionMarks)
{
    std::string const text = "\xE2\x9C\x93 \xC3\xA9 \xF0\x80 x";
    // E2 9C 93 is U+2713, which has no eight-bit form, so it gives one "?". C3 A9 gives byte E9,
    // and the cut sequence F0 80 gives one "?" per byte.
    EXPECT_EQ(XUtf8ToEightBit(text.data(), text.size()), "? \xE9 ?? x");
}

} // namespace
