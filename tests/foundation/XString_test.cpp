/*
 * Exercises XString through googletest: storage and block sharing, appends and concatenation up to
 * the length limit, character access, comparison, search and wildcard matching, substrings, edits,
 * formatting, line and word reading, and reference counting under threads. Checks of block
 * identity, counts and room go through XStringInternals, so many tests assert on the private
 * storage and not only on the text. Table-driven cases pair a label and a lambda with the expected
 * value, so each case builds its own strings. The wildcard tests also compare MatchesWildcard
 * against a brute-force reference matcher over every short pattern and name.
 */
#include "foundation/XString.h"
#include "foundation/XStringArray.h"

#include "XStringInternals.h"
#include "XStringCases.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>

using I = XStringInternals;

namespace
{
// One integer check: a label for failure messages, a lambda evaluated only when the case runs, and
// the value it must return. Boolean results compare as 1 or 0 because they widen to long long.
struct IntCase
{
    char const* what;
    std::function<long long()> eval;
    long long expected;
};

// Uses EXPECT_EQ rather than ASSERT, so one mismatch does not hide the rest, and the label names
// the failing case.
void ExpectInts(std::vector<IntCase> const& cases)
{
    for (auto const& c : cases)
        EXPECT_EQ(c.eval(), c.expected) << c.what;
}
} // namespace

// ---- Storage and sharing -----------------------------------------------------------------

TEST(XStringStorage, EmptyStringsReferToTheStaticBlock)
{
    // Seeding the empty block's count with a known value lets the next check show whether default
    // construction touched it.
    I::SetEmptyCount(5);
    XString def;
    EXPECT_TRUE(I::OnEmptyBlock(def));
    EXPECT_EQ(I::EmptyCount(), 5) << "the default constructor leaves the count alone";

    XString const fromEmpty("");
    XString const fromNull(static_cast<char const*>(nullptr));
    // Every construction route must give a non-null, zero-length C string from the shared block; a
    // null pointer must not crash or allocate.
    for (XString const* s : std::initializer_list<XString const*>{ &def, &fromEmpty, &fromNull }) {
        EXPECT_TRUE(I::OnEmptyBlock(*s));
        ASSERT_NE(s->CStr(), nullptr);
        EXPECT_STREQ(s->CStr(), "");
        EXPECT_EQ(s->Length(), 0);
    }
    // The lower bound sits far above the seeded 5, so it passes only if the count was reset, not
    // merely raised by the two constructions.
    EXPECT_GE(I::EmptyCount(), 0x3fffffff - 4) << "construction from \"\" resets the count";
}

TEST(XStringStorage, CopiesShareOneBlockAndCountReferences)
{
    XString a("abc");
    EXPECT_EQ(I::Count(a), 1);
    {
        XString b(a);
        XString c;
        c = a;
        EXPECT_TRUE(I::SameBlock(a, b));
        EXPECT_TRUE(I::SameBlock(a, c));
        // Copy construction and copy assignment each add one reference: a, b and c make 3.
        EXPECT_EQ(I::Count(a), 3);
    }
    // Leaving the scope destroys b and c, each dropping one reference, back to 1.
    EXPECT_EQ(I::Count(a), 1);
    XString& self = a; // assigning a string to itself
    // Self-assignment has to keep both the text and the count of 1, so releasing the old block
    // must not free the one being assigned.
    a = self;
    EXPECT_STREQ(a.CStr(), "abc");
    EXPECT_EQ(I::Count(a), 1);
}

TEST(XStringStorage, ChangingACopyLeavesTheOriginalUntouched)
{
    XString a("abc");
    XString b(a);
    // b shares a's block, so the append must first give b a private block; a keeps its text and
    // its count falls back to 1.
    b += "def";
    EXPECT_STREQ(a.CStr(), "abc");
    EXPECT_STREQ(b.CStr(), "abcdef");
    EXPECT_EQ(I::Count(a), 1);

    XString c(a);
    // SetCh and operator[] both write, and c shares a's block, so each must leave a's text alone.
    c.SetCh(0, 'x');
    c[1] = 'y';
    EXPECT_STREQ(a.CStr(), "abc");
    EXPECT_STREQ(c.CStr(), "xyc");
}

TEST(XStringStorage, AssignmentReusesAnUnsharedBlockTheTextFillsMoreThanHalf)
{
    XString s(7, 0);
    EXPECT_EQ(I::Allocated(s), 7);
    char const* block = s.CStr();
    // Four characters fill more than half of 7, so the unshared block is reused: same address,
    // same allocation.
    s = "abcd";
    EXPECT_EQ(s.CStr(), block);
    EXPECT_EQ(I::Allocated(s), 7);
    // Three characters fill less than half of 7 (3 < 3.5), so the assignment takes a new block
    // sized exactly to the text.
    s = "abc";
    EXPECT_EQ(I::Allocated(s), 3);
    EXPECT_STREQ(s.CStr(), "abc");

    XString shared(7, 0);
    XString other(shared);
    // Four characters would fit, but the block is shared with other, so the assignment must leave
    // it and other keeps its empty text.
    shared = "abcd";
    EXPECT_FALSE(I::SameBlock(shared, other)) << "a shared block is never written";
    EXPECT_STREQ(other.CStr(), "");
}

TEST(XStringStorage, CharacterAssignmentGivesAPrivateOneCharacterText)
{
    XString s;
    s = 'x';
    EXPECT_STREQ(s.CStr(), "x");
    EXPECT_FALSE(I::OnEmptyBlock(s));
    // 0x141 has low byte 0x41, the code of 'A'.
    s = L'\x141';   // cut to its low byte
    EXPECT_STREQ(s.CStr(), "A");
    // A NUL character gives an empty text, yet the string stays on a private block instead of
    // returning to the shared empty one.
    s = '\0';
    EXPECT_STREQ(s.CStr(), "");
    EXPECT_FALSE(I::OnEmptyBlock(s));
}

TEST(XStringStorage, WideTextConvertsOneByteEach)
{
    // A count stops at the source's terminator, as in "count past end"; zero or negative counts
    // and null pointers all give an empty text.
    ExpectTexts({
        { "whole", [] { return XString(L"abc"); }, "abc" },
        { "counted", [] { return XString(L"abcdef", 3); }, "abc" },
        { "count past end", [] { return XString(L"ab", 9); }, "ab" },
        { "zero count", [] { return XString(L"ab", 0); }, "" },
        { "null", [] { return XString(static_cast<wchar_t const*>(nullptr)); }, "" },
        { "narrow counted", [] { return XString("abcdef", 2); }, "ab" },
        { "narrow negative count", [] { return XString("abc", -1); }, "" },
    });
}

// ---- Appending and concatenation ---------------------------------------------------------

TEST(XStringAppend, AppendsTextCharactersAndCountedText)
{
    // NUL characters, null pointers and zero counts append nothing, and NCat copies up to its
    // count or the source's end, whichever comes first. 0xffffffffu passed as the count reads as
    // -1, so nothing is appended.
    ExpectTexts({
        { "text", [] { XString s("ab"); s += "cd"; return s; }, "abcd" },
        { "null text", [] { XString s("ab"); s += static_cast<char const*>(nullptr); return s; }, "ab" },
        { "stream form", [] { XString s; s << "a" << 'b' << XString("c") << L"d" << L'e'; return s; }, "abcde" },
        { "character 0", [] { XString s("ab"); s += '\0'; return s; }, "ab" },
        { "NCat stops at count", [] { XString s("x"); s.NCat("abcdef", 3); return s; }, "xabc" },
        { "NCat stops at end", [] { XString s("x"); s.NCat("ab", 10); return s; }, "xab" },
        { "NCat huge count is negative", [] { XString s("x"); s.NCat("ab", 0xffffffffu); return s; }, "x" },
        { "Append zero", [] { XString s("x"); s.Append("ab", 0); return s; }, "x" },
        { "wide char 0", [] { XString s("x"); s += L'\0'; return s; }, "x" },
    });
}

TEST(XStringAppend, AppendingToAnEmptyStringSharesTheOther)
{
    XString other("shared");
    XString s;
    // Appending to an empty string takes a reference to the other's block instead of copying its
    // text.
    s += other;
    EXPECT_TRUE(I::SameBlock(s, other));
    EXPECT_TRUE(s == other);
}

TEST(XStringAppend, AppendingItsOwnTextRepeatsIt)
{
    XString s("abc");
    // The source lies inside the destination's own block, which the append may grow or replace;
    // the doubled text shows the source is read correctly either way.
    s += s;
    EXPECT_STREQ(s.CStr(), "abcabc");
    // Same with a raw pointer into the block: 6 characters become 12.
    s += s.CStr();
    EXPECT_STREQ(s.CStr(), "abcabcabcabc");
    XString t("xyz");
    // The source starts inside the text: CStr() + 1 gives "yz", two characters appended to make
    // "xyzyz".
    t.NCat(t.CStr() + 1, 2);
    EXPECT_STREQ(t.CStr(), "xyzyz");
}

TEST(XStringAppend, PreAllocatedRoomIsUsedWithoutReallocating)
{
    XString s;
    // Reserving 64 on an empty string gives a block of exactly 64, and 64 one-character appends
    // fill it without moving the text.
    s.PreAllocateStorage(64);
    EXPECT_EQ(I::Allocated(s), 64);
    char const* block = s.CStr();
    for (int i = 0; i < 64; ++i)
        s += 'x';
    EXPECT_EQ(s.CStr(), block);
    EXPECT_EQ(s.Length(), 64);

    XString shared("ab");
    XString copy(shared);
    // 1 is below the current length of 2, so no room is needed and the block stays shared with
    // copy.
    shared.PreAllocateStorage(1);
    EXPECT_TRUE(I::SameBlock(shared, copy)) << "enough room: not even made private";
}

TEST(XStringAppend, ManyAppendsKeepTheTextAndGrowTheRoomGeometrically)
{
    XString s;
    std::string model;
    int growths = 0;
    int32_t room = I::Allocated(s);
    // Each group of four iterations appends 3 + 1 + 2 + 2 = 8 characters, so 1000 iterations end
    // at 2000, checked after every step against a std::string model.
    for (int i = 0; i < 1000; ++i)
    {
        switch (i % 4)
        {
        case 0: s += "abc"; model += "abc"; break;
        case 1: s += 'd'; model += 'd'; break;
        case 2: s += XString("ef"); model += "ef"; break;
        default: s.Append("ghijk", 2); model += "gh"; break;
        }
        ASSERT_EQ(std::string(s.CStr()), model) << i;
        ASSERT_EQ(s.Length(), static_cast<int>(model.size())) << i;
        // Counts each change of the allocated size: doubling from a small block reaches 2000 in
        // about 11 steps (2^11 = 2048), well inside the bound of 14, while growth per append would
        // change it hundreds of times.
        if (I::Allocated(s) != room)
        {
            ++growths;
            room = I::Allocated(s);
        }
    }
    EXPECT_LE(growths, 14) << "the room grows by doubling, not append by append";

    // copy shares s's block here, so the next append must leave copy's text and length as they
    // were.
    XString copy(s);
    s += "z";
    EXPECT_EQ(std::string(copy.CStr()), model) << "an append never writes a shared block";
    EXPECT_EQ(copy.Length(), static_cast<int>(model.size()));
}

// The length the block keeps must follow every way the text can change, including writes
// of a NUL through character access; appending shows a stale length at once.
TEST(XStringAppend, AppendingAfterAnyEditFollowsTheTextsEnd)
{
    // For example, a NUL at index 1 of "abc" leaves the text "a", so the "!" must land at index 1
    // to give "a!"; a kept length of 3 would put it after the stale "c". SetLength(4) pads "ab"
    // with two spaces before the "!".
    ExpectTexts({
        { "NUL written through []", [] { XString s("abc"); s[1] = 0; return s += "!"; }, "a!" },
        { "NUL written by SetCh", [] { XString s("abc"); s.SetCh(1, 0); return s += "!"; }, "a!" },
        { "character written through []", [] { XString s("abc"); s[2] = 'z'; return s += "!"; }, "abz!" },
        { "ReplaceChar to NUL", [] { XString s("abcb"); s.ReplaceChar('b', 0); return s += "!"; }, "a!" },
        { "ReplaceCharacter to NUL", [] { return XString("abcb").ReplaceCharacter('b', 0) += "!"; }, "a!" },
        { "Format with a NUL", [] { XString s; s.Format("x%cy", 0); return s += "!"; }, "x!" },
        { "character assignment of NUL", [] { XString s("abc"); s = '\0'; return s += "!"; }, "!" },
        { "StripChar", [] { XString s("a-b-"); s.StripChar('-'); return s += "!"; }, "ab!" },
        { "SetLength longer", [] { XString s("ab"); s.SetLength(4); return s += "!"; }, "ab  !" },
        { "SetLength shorter", [] { XString s("abcd"); s.SetLength(1); return s += "!"; }, "a!" },
        { "SetFromSubstring", [] { XString s("abcdef"); s.SetFromSubstring(s, 1, 3); return s += "!"; }, "bc!" },
        { "in-place assignment", [] { XString s(7, 0); s = "abcde"; s = "wxyz"; return s += "!"; }, "wxyz!" },
        { "wide view taken", [] { XString s("ab"); (void)static_cast<wchar_t const*>(s); return s += "!"; }, "ab!" },
        { "pre-allocated, then filled by hand", [] {
              XString s;
              s.PreAllocateStorage(8);
              // strcpy writes through a reference into the block without any XString call, so the
              // expected "hand!" requires the append to follow the terminator strcpy left.
              std::strcpy(&s[0], "hand");
              return s += "!";
          }, "hand!" },
    });
}

TEST(XStringConcat, EmptyOperandsShareTheOtherBlock)
{
    XString a("abc"), empty;
    // Concatenation with an empty string, a "" text or a NUL character returns a string on the
    // other operand's block, not a copy.
    EXPECT_TRUE(I::SameBlock(a + empty, a));
    EXPECT_TRUE(I::SameBlock(empty + a, a));
    EXPECT_TRUE(I::SameBlock(a + "", a));
    EXPECT_TRUE(I::SameBlock(a + '\0', a));
    EXPECT_TRUE(I::SameBlock("" + a, a));
    ExpectTexts({
        { "strings", [] { return XString("ab") + XString("cd"); }, "abcd" },
        { "text", [] { return XString("ab") + "cd"; }, "abcd" },
        { "char", [] { return XString("ab") + 'c'; }, "abc" },
        { "text first", [] { return "ab" + XString("cd"); }, "abcd" },
        { "wide first", [] { return L"ab" + XString("cd"); }, "abcd" },
        { "CharToString", [] { return XString::CharToString('q'); }, "q" },
        { "CharToString 0", [] { return XString::CharToString('\0'); }, "" },
        { "Repeated", [] { return XString::RepeatedString("ab", 3); }, "ababab" },
        { "Repeated none", [] { return XString::RepeatedString("ab", 0); }, "" },
    });
    // RepeatedString with a count of 0 still yields a private block, unlike the other empty
    // results here.
    EXPECT_FALSE(I::OnEmptyBlock(XString::RepeatedString("ab", 0)));
}

TEST(XStringConcat, ResultsLongerThanATextCanHoldAreRefused)
{
    // A text counts its length in an int. Each case asks for 2^31 characters or more,
    // several of them a size whose int product wraps to a small positive number.
    // Gigabyte inputs cost nothing here: the hex bytes are untouched zero pages and the
    // joined elements share one block.
    size_t const mapped = size_t(1) << 30;
    void* zeros = mmap(nullptr, mapped, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(zeros, MAP_FAILED);
    auto const* bytes = static_cast<unsigned char const*>(zeros);

    XString const megabyte = XString::RepeatedString("x", 1 << 20);
    // Builds an array holding elements copies of element and joins them with separator.
    auto join = [](XString const& element, int elements, XString const& separator) {
        XStringArray array;
        for (int i = 0; i < elements; ++i)
            array.add(element);
        return array.joinIntoString(separator);
    };
    struct Case
    {
        char const* what;
        std::function<XString()> make;
    };
    // Sizes asked for: 2 * 2^30 = 2^31; 3 * 0x55555556 = 0x100000002, whose low 32 bits are 2; two
    // hex digits per byte for 2^30 bytes give 2^31; 2048 one-megabyte elements give 2^31; 2049
    // elements need 2048 megabyte separators, 2^31 plus 2049. For the spaced hex case, 0x30000000
    // bytes make 0x60000000 digits, under 2^31, so only the spacing takes it past the limit.
    Case const cases[] = {
        {"repeated 2^31 times", [] { return XString::RepeatedString("ab", 1 << 30); }},
        {"repeated, product wraps to 2", [] { return XString::RepeatedString("abc", 0x55555556); }},
        {"hex of 2^30 bytes", [&] { return XString::ToHexString(bytes, 1 << 30); }},
        {"hex with spaces beyond the limit", [&] { return XString::ToHexString(bytes, 0x30000000, 1); }},
        {"joined elements", [&] { return join(megabyte, 2048, XString()); }},
        {"joined separators", [&] { return join(XString("a"), 2049, megabyte); }},
    };
    // A refused result is an empty text, so every case must report length 0 rather than a
    // truncated or wrapped length.
    for (Case const& c : cases)
        EXPECT_EQ(c.make().Length(), 0) << c.what;
    munmap(zeros, mapped);
}

// ---- Access ------------------------------------------------------------------------------

TEST(XStringAccess, CharactersAndLength)
{
    XString s("ab\xe9");
    EXPECT_EQ(s.GetCh(0), 'a');
    // \xe9 is byte 233; read through a signed char it becomes 233 - 256 = -23.
    EXPECT_EQ(s.GetCh(2), static_cast<char>(-23)) << "bytes above 127 read as signed";
    // Index 3 is the terminator and 100 lies past it; both read as 0 instead of failing.
    EXPECT_EQ(s.GetCh(3), 0);
    EXPECT_EQ(s.GetCh(100), 0);
    EXPECT_EQ(s.GetLastCharacter(), static_cast<char>(0xe9));
    // An empty text has no last character and reports 0.
    EXPECT_EQ(XString().GetLastCharacter(), 0);
}

TEST(XStringAccess, SetLengthCutsOrPadsWithSpaces)
{
    ExpectTexts({
        { "pad", [] { XString s("ab"); s.SetLength(5); return s; }, "ab   " },
        { "cut", [] { XString s("abc"); s.SetLength(1); return s; }, "a" },
        { "empty", [] { XString s; s.SetLength(2); return s; }, "  " },
    });
    XString s("abc");
    XString copy(s);
    // copy shares the block, so the cut must leave copy's "abc" intact, while s still reports 3
    // allocated after cutting to 1.
    s.SetLength(1);
    EXPECT_EQ(I::Allocated(s), 3) << "a cut keeps the allocation";
    EXPECT_STREQ(copy.CStr(), "abc");
}

TEST(XStringAccess, CopyToBufferCopiesAtMostMaxCharacters)
{
    char buf[8];
    // The limit counts characters: 3 copies "abc", and the buffer must be terminated after them
    // since STREQ reads it as a C string.
    XString("abcdef").CopyToBuffer(buf, 3);
    EXPECT_STREQ(buf, "abc");
    XString("ab").CopyToBuffer(buf, 7);
    EXPECT_STREQ(buf, "ab");
    wchar_t wide[8];
    // The wide overload widens each byte; 4 copies "abcd" and terminates it.
    XString("abcdef").CopyToBuffer(wide, 4);
    EXPECT_EQ(std::wstring(wide), L"abcd");
}

TEST(XStringAccess, SetFromSubstringTakesTheRangeEvenFromItself)
{
    // Start and end are clipped to 0 and the length, and a reversed range empties the target. When
    // the source is the target itself, the result must be the requested range and not what a first
    // write left behind.
    ExpectTexts({
        { "middle", [] { XString s; s.SetFromSubstring(XString("abcdef"), 1, 4); return s; }, "bcd" },
        { "negative start", [] { XString s; s.SetFromSubstring(XString("abcdef"), -3, 2); return s; }, "ab" },
        { "end past length", [] { XString s; s.SetFromSubstring(XString("abc"), 1, 50); return s; }, "bc" },
        { "reversed", [] { XString s("x"); s.SetFromSubstring(XString("abc"), 2, 1); return s; }, "" },
        { "from itself", [] { XString s("abcdef"); s.SetFromSubstring(s, 2, 5); return s; }, "cde" },
        { "from itself, grown", [] { XString s("abcdef"); s = "ab"; s.SetFromSubstring(s, 0, 2); return s; }, "ab" },
    });
}

// ---- Comparison --------------------------------------------------------------------------

TEST(XStringCompare, OrderAndEquality)
{
    XString const abc("abc");
    XString const same(abc);
    EXPECT_TRUE(abc == same);
    EXPECT_FALSE(abc != same);
    EXPECT_TRUE(abc == XString("abc"));
    EXPECT_TRUE(abc == "abc");
    EXPECT_TRUE(abc != "abd");
    EXPECT_TRUE(abc < "abd");
    EXPECT_TRUE(abc <= "abc");
    EXPECT_TRUE(XString("b") > abc);
    EXPECT_TRUE(abc >= same);
    // 0xe9 is 233, above 'a' at 97, so compared as unsigned bytes it sorts after "abc".
    EXPECT_TRUE(XString("\xe9") > abc) << "bytes order as unsigned";
    EXPECT_TRUE(abc.EqualsIgnoreCase("ABC"));
    EXPECT_TRUE(abc.EqualsIgnoreCase(XString("aBc")));
    // Cmp's flag means case-sensitive: with true, "ABC" sorts before "abc" since 'A' (65) < 'a'
    // (97). CompareLexicographically skips the leading dashes and spaces and ignores case; against
    // null it gives 1 for an empty string and 0 for "a".
    ExpectInts({
        { "Compare", [] { return XString("a").Compare("b") < 0; }, 1 },
        { "CompareIgnoreCase", [] { return XString("ABC").CompareIgnoreCase("abc"); }, 0 },
        { "Cmp case", [] { return XString("ABC").Cmp("abc", true); }, -1 },
        { "Cmp no case", [] { return XString("ABC").Cmp("abc", false); }, 0 },
        { "Cmp greater", [] { return XString("b").Cmp("a", true); }, 1 },
        { "NCmp ignores case and tail", [] { return XString("ABCdef").NCmp("abcxyz", 3); }, 0 },
        { "Lexicographic skips leading", [] { return XString("--Abc").CompareLexicographically("  abc"); }, 0 },
        { "Lexicographic null, empty", [] { return XString().CompareLexicographically(nullptr); }, 1 },
        { "Lexicographic null, text", [] { return XString("a").CompareLexicographically(nullptr); }, 0 },
    });
}

TEST(XStringCompare, StartsAndEnds)
{
    // Empty prefixes and suffixes match and null ones do not. The character forms test the first
    // and last byte, so an empty text starts with NUL (its terminator) but does not end with it.
    XString const s("Hello.TXT");
    EXPECT_TRUE(s.StartsWith("Hell"));
    EXPECT_TRUE(s.StartsWith(""));
    EXPECT_FALSE(s.StartsWith(static_cast<char const*>(nullptr)));
    EXPECT_FALSE(s.StartsWith("hell"));
    EXPECT_TRUE(s.StartsWithIgnoreCase("hell"));
    EXPECT_TRUE(s.StartsWith('H'));
    EXPECT_TRUE(XString().StartsWith('\0'));
    EXPECT_TRUE(s.EndsWith(".TXT"));
    EXPECT_TRUE(s.EndsWith(""));
    EXPECT_FALSE(s.EndsWith("x.Hello.TXT"));
    EXPECT_FALSE(s.EndsWith(static_cast<char const*>(nullptr)));
    EXPECT_TRUE(s.EndsWithIgnoreCase(".txt"));
    EXPECT_TRUE(s.EndsWith('T'));
    EXPECT_FALSE(XString().EndsWith('\0'));
}

// ---- Search ------------------------------------------------------------------------------

TEST(XStringSearch, IndexesOfCharactersAndTexts)
{
    // IndexOfChar('\0') finds the terminator at the length, 3, but a search starting at the length
    // returns -1, and LastIndexOfChar('\0') is -1 too. A start below 0 is raised to 0. Empty or
    // null patterns give -1.
    ExpectInts({
        { "IndexOfChar", [] { return XString("abcabc").IndexOfChar('c'); }, 2 },
        { "IndexOfChar 0 gives length", [] { return XString("abc").IndexOfChar('\0'); }, 3 },
        { "IndexOfChar missing", [] { return XString("abc").IndexOfChar('x'); }, -1 },
        { "IndexOfChar from", [] { return XString("abcabc").IndexOfChar(3, 'a'); }, 3 },
        { "IndexOfChar from negative", [] { return XString("abc").IndexOfChar(-5, 'a'); }, 0 },
        { "IndexOfChar from end", [] { return XString("abc").IndexOfChar(3, '\0'); }, -1 },
        { "LastIndexOfChar", [] { return XString("abcabc").LastIndexOfChar('a'); }, 3 },
        { "LastIndexOfChar 0", [] { return XString("abc").LastIndexOfChar('\0'); }, -1 },
        { "IndexOf", [] { return XString("abcabc").IndexOf("ca"); }, 2 },
        { "IndexOf from", [] { return XString("abcabc").IndexOf(1, "ab"); }, 3 },
        { "IndexOf from past end", [] { return XString("abc").IndexOf(3, ""); }, -1 },
        { "IndexOf null", [] { return XString("abc").IndexOf(0, nullptr); }, -1 },
        { "IndexOfIgnoreCase", [] { return XString("xxABC").IndexOfIgnoreCase("abc"); }, 2 },
        { "IndexOfIgnoreCase from", [] { return XString("abAB").IndexOfIgnoreCase(1, "ab"); }, 2 },
        { "IndexOfIgnoreCase empty", [] { return XString("abc").IndexOfIgnoreCase(""); }, -1 },
        { "LastIndexOf", [] { return XString("abcabc").LastIndexOf("bc"); }, 4 },
        { "LastIndexOf longer", [] { return XString("ab").LastIndexOf("abc"); }, -1 },
        { "LastIndexOfIgnoreCase", [] { return XString("abcABC").LastIndexOfIgnoreCase("abc"); }, 3 },
    });
}

TEST(XStringSearch, ContainsForms)
{
    // An empty needle is never contained, while ContainsChar('\0') finds the terminator. "at"
    // inside "Cat" and "sat" is no whole word. An empty text passes ContainsOnly and fails
    // ContainsAnyOf.
    XString const s("the Cat sat");
    EXPECT_TRUE(s.Contains("Cat"));
    EXPECT_FALSE(s.Contains("cat"));
    EXPECT_TRUE(s.ContainsIgnoreCase("cat"));
    EXPECT_FALSE(s.ContainsIgnoreCase(""));
    EXPECT_TRUE(s.ContainsChar('\0'));
    EXPECT_TRUE(s.ContainsWholeWord("sat"));
    EXPECT_TRUE(s.ContainsWholeWord("the"));
    EXPECT_FALSE(s.ContainsWholeWord("at"));
    EXPECT_FALSE(s.ContainsWholeWord("cat"));
    EXPECT_TRUE(s.ContainsWholeWordIgnoreCase("cat"));
    EXPECT_TRUE(XString("at, at2").ContainsWholeWord("at")) << "a later occurrence counts";
    EXPECT_FALSE(s.ContainsWholeWord(""));
    EXPECT_TRUE(XString("abba").ContainsOnly("ab"));
    EXPECT_FALSE(XString("abc").ContainsOnly("ab"));
    EXPECT_TRUE(XString().ContainsOnly("ab"));
    EXPECT_TRUE(XString("xyb").ContainsAnyOf("ab"));
    EXPECT_FALSE(XString().ContainsAnyOf("ab"));
}

TEST(XStringSearch, FindStartingAtMovesPosToTheMatch)
{
    XString const s("abcABCabc");
    unsigned int pos = 1;
    EXPECT_TRUE(s.FindStartingAt("abc", pos));
    EXPECT_EQ(pos, 6u);
    pos = 1;
    // The third argument true makes the search case-blind: from 1 it stops at "ABC" at 3, while
    // the case-sensitive search goes on to 6.
    EXPECT_TRUE(s.FindStartingAt("abc", pos, true));
    EXPECT_EQ(pos, 3u);
    pos = 7;
    EXPECT_FALSE(s.FindStartingAt("abc", pos));
    EXPECT_EQ(pos, 7u) << "one past the last position tried";
    pos = 9;
    EXPECT_FALSE(s.FindStartingAt("a", pos));
    EXPECT_EQ(pos, 9u);
    // Find reports the match at 3 although pos began at 5, so unlike FindStartingAt it does not
    // begin its search at pos.
    pos = 5;
    EXPECT_TRUE(s.Find("ABC", pos));
    EXPECT_EQ(pos, 3u);
}

TEST(XStringSearch, WildcardsMatchRunsAndSingleCharacters)
{
    struct Case { char const* text; char const* pattern; bool ignoreCase; bool expected; };
    // '?' needs a character to consume and '*' matches any run, including none. Yet "a**" fails
    // against "a": a run of stars that ends the pattern needs one character after its first star.
    Case const cases[] = {
        { "notes.txt", "*.TXT", true, true },
        { "notes.txt", "*.TXT", false, false },
        { "a", "a?", false, false },
        { "ab", "a?", false, true },
        { "a", "a*", false, true },
        { "ab", "a*b", false, true },
        { "axxb", "a*b", false, true },
        { "axxc", "a*b", false, false },
        { "a", "a**", false, false },
        { "abcbd", "a*b*d", false, true },
        { "", "*", false, true },
        { "", "", false, true },
        { "abc", "abc", false, true },
        { "abc", "ab", false, false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(XString(c.text).MatchesWildcard(c.pattern, c.ignoreCase), c.expected) << c.text << " ~ " << c.pattern;
}

namespace
{
// The matching rules written as directly as they read: at a star that does not end the
// pattern, try the rest of the pattern at every later character of the name. Exponential,
// so only for short inputs.
bool matchBySplits(char const* pattern, char const* text, bool ignoreCase)
{
    // Walks pattern and text together, one character of each per pass.
    for (;; ++pattern, ++text) {
        // A lone final star matches whatever remains, even nothing. Any other star tries the rest
        // of the pattern at each position from the current character up to, but not including, the
        // terminator, so "**" at the end needs at least one character.
        if (*pattern == '*') {
            if (pattern[1] == 0)
                return true;
            for (char const* from = text; *from != 0; ++from)
                if (matchBySplits(pattern + 1, from, ignoreCase))
                    return true;
            return false;
        }
        // Outside a star, pattern and text succeed only by ending together.
        if (*pattern == 0 || *text == 0)
            return *pattern == 0 && *text == 0;
        // '?' matches any one character, and case folding applies only when asked.
        bool const same = *pattern == '?' || *pattern == *text ||
                          (ignoreCase && std::tolower(*pattern) == std::tolower(*text));
        if (!same)
            return false;
    }
}

// Every text of up to maxLength characters drawn from the alphabet.
std::vector<std::string> allTexts(std::string const& alphabet, size_t maxLength)
{
    // Breadth-first: shorter texts come first, so the loop stops at the first full-length one
    // after every shorter text has been extended by each letter. For 4 letters and length 5 that
    // gives 1 + 4 + 16 + 64 + 256 + 1024 = 1365 texts.
    std::vector<std::string> texts{""};
    for (size_t from = 0; texts[from].size() < maxLength; ++from)
        for (char c : alphabet)
            texts.push_back(texts[from] + c);
    return texts;
}
} // namespace

TEST(XStringSearch, WildcardsMatchExactlyWhatTryingEverySplitMatches)
{
    // Runs of stars, a final run of stars (which needs a character left), '?' against the
    // end and case folding are all in reach of these.
    std::vector<std::string> const patterns = allTexts("a*?B", 5);
    std::vector<std::string> const names = allTexts("abA", 4);
    // 1365 patterns against 121 names (1 + 3 + 9 + 27 + 81) in both case modes make 330,330
    // comparisons; ASSERT_EQ stops at the first disagreement so one fault does not print thousands
    // of failures.
    for (bool ignoreCase : {false, true})
        for (std::string const& pattern : patterns)
            for (std::string const& name : names)
                ASSERT_EQ(XString(name.c_str()).MatchesWildcard(pattern.c_str(), ignoreCase),
                          matchBySplits(pattern.c_str(), name.c_str(), ignoreCase))
                    << '"' << name << "\" ~ \"" << pattern << "\" ignoreCase " << ignoreCase;
}

// A folder listing matches names from the disk: a few stars against a long name must not
// take minutes. The time per match is measured in bench/XString_bench; here the cases only
// have to end within the test's time-out.
TEST(XStringSearch, WildcardsWithManyStarsAgainstLongNamesEndQuickly)
{
    auto repeated = [](std::string const& part, size_t count) {
        std::string out;
        while (count-- > 0)
            out += part;
        return out;
    };
    // Each "*?" pair consumes at least one character, so 255 pairs fit the 255-character name and
    // 256 do not; with a final "**" instead of "*" one more character would be needed.
    std::string const name(255, 'a');
    struct Case { std::string pattern; bool expected; };
    Case const cases[] = {
        {"****x", false},
        {repeated("*a", 16) + "*b", false},
        {repeated("*a", 16) + "*", true},
        {repeated("*?", 255) + "*", true},
        {repeated("*?", 256) + "*", false},
        {repeated("*?", 255) + "**", false},   // a final run of stars needs one more character
        {std::string(300, '*') + "a", true},
    };
    // Each case runs in both case modes; the message shows only the first 40 pattern characters to
    // keep failure output short.
    for (auto const& c : cases)
        for (bool ignoreCase : {false, true})
            EXPECT_EQ(XString(name.c_str()).MatchesWildcard(c.pattern.c_str(), ignoreCase), c.expected)
                << c.pattern.substr(0, 40) << " ignoreCase " << ignoreCase;
}

// ---- Sub-strings -------------------------------------------------------------------------

TEST(XStringSubString, RangesAreClipped)
{
    // Start is clipped to 0 and end to the length, and a reversed range is empty; SubString(3) on
    // a 3-character text is empty.
    ExpectTexts({
        { "SubString", [] { return XString("abcdef").SubString(1, 3); }, "bc" },
        { "SubString negative start", [] { return XString("abc").SubString(-2, 2); }, "ab" },
        { "SubString end clipped", [] { return XString("abc").SubString(1, 99); }, "bc" },
        { "SubString reversed", [] { return XString("abc").SubString(2, 1); }, "" },
        { "SubString tail", [] { return XString("abc").SubString(1); }, "bc" },
        { "SubString tail past end", [] { return XString("abc").SubString(3); }, "" },
        { "Left", [] { return XString("abc").Left(2); }, "ab" },
        { "Left 0", [] { return XString("abc").Left(0); }, "" },
        { "Left past end", [] { return XString("abc").Left(9); }, "abc" },
        { "Right", [] { return XString("abc").Right(2); }, "bc" },
        { "Right 0", [] { return XString("abc").Right(0); }, "" },
        { "Right past end", [] { return XString("abc").Right(7); }, "abc" },
        { "Mid", [] { return XString("abcdef").Mid(2, 3); }, "cde" },
        { "DropLast", [] { return XString("abcdef").DropLastCharacters(2); }, "abcd" },
        { "DropLast all", [] { return XString("ab").DropLastCharacters(2); }, "" },
    });
    XString const s("abc");
    // A substring covering the whole text returns the same block, and an empty range returns the
    // shared empty block.
    EXPECT_TRUE(I::SameBlock(s.SubString(0, 3), s));
    EXPECT_TRUE(I::SameBlock(s.SubString(0), s));
    EXPECT_TRUE(I::OnEmptyBlock(s.SubString(2, 1)));
}

TEST(XStringSubString, OccurrenceCutsFollowTheirFlags)
{
    // The first bool keeps the found text in the result. By these cases the second makes UpTo
    // searches case-blind when true but From searches case-sensitive when true. When nothing is
    // found, UpToFirst and FromLast return the whole text and FromFirst returns empty.
    ExpectTexts({
        { "UpToFirst", [] { return XString("a/b/c").UpToFirstOccurrenceOf("/", false, false); }, "a" },
        { "UpToFirst included", [] { return XString("a/b/c").UpToFirstOccurrenceOf("/", true, false); }, "a/" },
        { "UpToFirst no case", [] { return XString("aXb").UpToFirstOccurrenceOf("x", false, true); }, "a" },
        { "UpToFirst missing", [] { return XString("abc").UpToFirstOccurrenceOf("x", false, false); }, "abc" },
        { "UpToLast", [] { return XString("name.tar.gz").UpToLastOccurrenceOf(".", false, true); }, "name.tar" },
        { "FromFirst", [] { return XString("a/B/c").FromFirstOccurrenceOf("/", false, true); }, "B/c" },
        { "FromFirst included", [] { return XString("a/B/c").FromFirstOccurrenceOf("/", true, true); }, "/B/c" },
        { "FromFirst missing", [] { return XString("abc").FromFirstOccurrenceOf("x", false, true); }, "" },
        { "FromFirst case-blind", [] { return XString("aXb").FromFirstOccurrenceOf("x", false, false); }, "b" },
        { "FromFirst case-sensitive", [] { return XString("aXb").FromFirstOccurrenceOf("x", false, true); }, "" },
        { "FromLast", [] { return XString("a/b/c").FromLastOccurrenceOf("/", false, true); }, "c" },
        { "FromLast missing", [] { return XString("abc").FromLastOccurrenceOf("x", false, true); }, "abc" },
        { "FromLast null", [] { return XString("abc").FromLastOccurrenceOf(nullptr, false, true); }, "abc" },
    });
}

TEST(XStringSubString, TrimmingAndQuoting)
{
    // Trim removes spaces, tabs, CR, LF and VT from both ends. Quoted adds only the quote marks
    // missing at each end, so "'abc" gains just the closing one. UnQuoted strips a quote of either
    // kind from each end where one is present.
    ExpectTexts({
        { "TrimStart", [] { return XString(" \t\nab ").TrimStart(); }, "ab " },
        { "Trim", [] { return XString(" \r ab c \v").Trim(); }, "ab c" },
        { "Trim all space", [] { return XString(" \t ").Trim(); }, "" },
        { "TrimEnd space", [] { return XString("ab \t").TrimEnd(' '); }, "ab" },
        { "TrimEnd char", [] { return XString("a//b///").TrimEnd('/'); }, "a//b" },
        { "Quoted", [] { return XString("abc").Quoted('"'); }, "\"abc\"" },
        { "Quoted half", [] { return XString("'abc").Quoted('\''); }, "'abc'" },
        { "Quoted empty", [] { return XString().Quoted('"'); }, "\"\"" },
        { "UnQuoted", [] { return XString("\"abc'").UnQuoted(); }, "abc" },
        { "UnQuoted one side", [] { return XString("abc\"").UnQuoted(); }, "abc" },
    });
    // IsQuotedString looks past leading spaces to the first character; a quote only at the end
    // does not count.
    EXPECT_TRUE(XString("  'x").IsQuotedString());
    EXPECT_FALSE(XString("x'").IsQuotedString());
}

// ---- Edits -------------------------------------------------------------------------------

TEST(XStringEdit, NewStringEdits)
{
    // ReplaceSection clamps its start to the length and its count to the text, a negative start
    // and count insert at the front, and a null replacement deletes. Replacing "a" with "aa" gives
    // "aaaa", so inserted text is not searched again. ReplaceCharacters maps by position, and "c"
    // has no partner so it stays. A null set makes RetainCharacters keep nothing and
    // RemoveCharacters remove nothing.
    ExpectTexts({
        { "ReplaceSection", [] { return XString("abcdef").ReplaceSection(1, 2, "XY"); }, "aXYdef" },
        { "ReplaceSection past end", [] { return XString("abc").ReplaceSection(9, 2, "Z"); }, "abcZ" },
        { "ReplaceSection long count", [] { return XString("abc").ReplaceSection(1, 99, nullptr); }, "a" },
        { "ReplaceSection negative", [] { return XString("abc").ReplaceSection(-1, -1, "Z"); }, "Zabc" },
        { "Replace", [] { return XString("a.b.c").Replace(".", "::"); }, "a::b::c" },
        { "Replace grows text", [] { return XString("aa").Replace("a", "aa"); }, "aaaa" },
        { "Replace ignoring case", [] { return XString("aXbx").Replace("x", "-", true); }, "a-b-" },
        { "Replace empty find", [] { return XString("abc").Replace("", "z"); }, "abc" },
        { "ReplaceCharacter", [] { return XString("a-b-c").ReplaceCharacter('-', '+'); }, "a+b+c" },
        { "ReplaceCharacters", [] { return XString("abcd").ReplaceCharacters(XString("abc"), "AB"); }, "ABcd" },
        { "RetainCharacters", [] { return XString("a1b2c3").RetainCharacters("0123456789"); }, "123" },
        { "RetainCharacters null", [] { return XString("abc").RetainCharacters(nullptr); }, "" },
        { "RemoveCharacters", [] { return XString("a1b2c3").RemoveCharacters("abc"); }, "123" },
        { "RemoveCharacters null", [] { return XString("abc").RemoveCharacters(nullptr); }, "abc" },
    });
    XString const s("abc");
    // With no character to replace, the result shares the original block.
    EXPECT_TRUE(I::SameBlock(s.ReplaceCharacter('x', 'y'), s));
}

TEST(XStringEdit, InPlaceEdits)
{
    // Inserting at the length appends and inserting past it does nothing; inserting a string into
    // itself uses the text from before the change, "ab" at 1 giving "aabb". A count of
    // 0xffffffffu, like any count past the length, removes to the end.
    ExpectTexts({
        { "Insert char", [] { XString s("ac"); s.Insert(1, 'b'); return s; }, "abc" },
        { "Insert at end", [] { XString s("ab"); s.Insert(2, 'c'); return s; }, "abc" },
        { "Insert past end", [] { XString s("ab"); s.Insert(3, 'c'); return s; }, "ab" },
        { "Insert string", [] { XString s("ad"); s.Insert(1, XString("bc")); return s; }, "abcd" },
        { "Insert itself", [] { XString s("ab"); s.Insert(1, s); return s; }, "aabb" },
        { "Remove", [] { XString s("abcdef"); s.Remove(1, 2); return s; }, "adef" },
        { "Remove past end", [] { XString s("abc"); s.Remove(1, 99); return s; }, "a" },
        { "Remove huge count", [] { XString s("abc"); s.Remove(1, 0xffffffffu); return s; }, "a" },
        { "StripChar", [] { XString s("a-b--c"); s.StripChar('-'); return s; }, "abc" },
        { "ReplaceChar", [] { XString s("a\\b\\c"); s.ReplaceChar('\\', '/'); return s; }, "a/b/c" },
    });
    XString s("a-b");
    XString copy(s);
    s.StripChar('-');
    s.ReplaceChar('a', 'z');
    // StripChar and ReplaceChar edit in place while copy shares the block; copy must keep "a-b".
    EXPECT_STREQ(copy.CStr(), "a-b");
}

// ---- Formatting --------------------------------------------------------------------------

TEST(XStringFormat, FormatsLongAndEmptyResults)
{
    std::string const longText(300, 'q');
    XString s;
    // Long results check that formatting returns the whole text, not a prefix: 300 characters
    // here, and below 5000 plus two angle brackets make 5002.
    s.Format("%s", longText.c_str());
    EXPECT_EQ(s.Length(), 300);
    EXPECT_EQ(std::string(s.CStr()), longText);

    std::string const veryLong(5000, 'z');
    EXPECT_EQ(XString::Formatted("<%s>", veryLong.c_str()).Length(), 5002);

    s.Format("%s", "");
    // An empty result lands on the shared empty block.
    EXPECT_TRUE(I::OnEmptyBlock(s));
    EXPECT_STREQ(XString::Formatted("%d-%s", 7, "x").CStr(), "7-x");
}

TEST(XStringFormat, FormatsFromItsOwnText)
{
    XString s("abc");
    // The argument points into s's own block, which Format rewrites; the result must still contain
    // the old text.
    s.Format("%s!", s.CStr());
    EXPECT_STREQ(s.CStr(), "abc!");
    std::string const longText(400, 'w');
    XString t(longText.c_str());
    // Both arguments point into t's block: 400 characters twice make 800.
    t.Format("%s%s", t.CStr(), t.CStr());
    EXPECT_EQ(std::string(t.CStr()), longText + longText);
}

TEST(XStringFormat, AnEncodingErrorGivesAnEmptyTextInsteadOfRetryingForever)
{
    XString s("old");
    // The C library's conversion of a wide character the locale cannot encode fails at every
    // buffer size, so treating that failure as too little room would never end; the old text must
    // be dropped too.
    s.Format("%ls", L"\x20AC");   // not representable in the C locale
    EXPECT_STREQ(s.CStr(), "");
}

// ---- Lines and words ---------------------------------------------------------------------

TEST(XStringLines, WordsSplitAtEveryDelimiter)
{
    XString const s("a,,b");
    unsigned int pos = 0;
    std::vector<std::string> words;
    for (int i = 0; i < 4; ++i)
        words.emplace_back(s.GetNextWord(&pos, ',').CStr());
    EXPECT_EQ(words, (std::vector<std::string>{ "a", "", "b", "" }));
    EXPECT_EQ(pos, 4u);
}

TEST(XStringLines, LinesEndAtLineFeedsAndCarriageReturnPairs)
{
    XString const s("x\r\ny");
    unsigned int pos = 0;
    // CR LF ends a line and is consumed whole, so after "x" pos is 3. After the last line pos is
    // 5, one past the length 4, and a further call returns empty and leaves it there.
    EXPECT_STREQ(s.GetNextLine(&pos).CStr(), "x");
    EXPECT_EQ(pos, 3u);
    EXPECT_STREQ(s.GetNextLine(&pos).CStr(), "y");
    EXPECT_EQ(pos, 5u);
    EXPECT_STREQ(s.GetNextLine(&pos).CStr(), "");
    EXPECT_EQ(pos, 5u);

    XString const t("a\rb\nc");
    pos = 0;
    EXPECT_STREQ(t.GetNextLine(&pos).CStr(), "a\rb") << "a lone carriage return stays in the line";
    pos = 0;
    // With '\0' as the delimiter, GetNextWord reads to the end, carriage return included.
    EXPECT_STREQ(t.GetNextWord(&pos, '\0').CStr(), "a\rb");
}

TEST(XStringLines, NextCharSwallowsCarriageReturns)
{
    unsigned int pos = 0;
    XString const s("a\rb");
    // A carriage return followed by another character is skipped, so "a\rb" reads 'a' then 'b',
    // with pos 3 after them.
    EXPECT_EQ(s.GetNextChar(&pos), 'a');
    EXPECT_EQ(s.GetNextChar(&pos), 'b');
    EXPECT_EQ(pos, 3u);
    EXPECT_EQ(s.GetNextChar(&pos), 0);

    XString const t("a\r");
    pos = 0;
    EXPECT_EQ(t.GetNextChar(&pos), 'a');
    // A carriage return that ends the text reads as '\n', leaving pos at 2.
    EXPECT_EQ(t.GetNextChar(&pos), '\n');
    EXPECT_EQ(pos, 2u);
}

// ---- Threads -----------------------------------------------------------------------------

TEST(XStringThreads, CopiesReleasedOnManyThreadsKeepTheSharedBlockIntact)
{
    XString const original("shared text");
    XString const empty;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Four threads each make 2000 rounds of copies of one shared block and of the empty block,
        // so counts rise and fall concurrently; a lost update would leave original's count other
        // than 1 after the joins.
        threads.emplace_back([&original, &empty] {
            for (int i = 0; i < 2000; ++i) {
                XString copy(original);
                XString other;
                other = copy;
                XString e(empty);
                // Assigning "" also resets the empty block's count while the other threads are
                // changing it.
                e = "";
                if (i % 100 == 0) {
                    other += "!";   // a private copy made while others share the block
                    EXPECT_STREQ(other.CStr(), "shared text!");
                }
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(I::Count(original), 1);
    EXPECT_STREQ(original.CStr(), "shared text");
}

TEST(XStringThreads, LastReleaseOnAnotherThreadFreesTheBlock)
{
    // owner, handed and the worker's captured copy share one block. Deleting owner here and the
    // worker's append, which moves that copy to a block of its own, release references
    // concurrently.
    auto* owner = new XString(XString::RepeatedString("ab", 50));
    XString handed(*owner);
    std::thread worker([copy = handed]() mutable { copy += "tail"; });
    delete owner;
    worker.join();
    // Only handed still refers to the block, and its text of 2 * 50 = 100 characters must be
    // intact.
    EXPECT_EQ(I::Count(handed), 1);
    EXPECT_EQ(handed.Length(), 100);
}
