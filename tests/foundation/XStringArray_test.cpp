/*
 * Checks XStringArray's contract through its public members: out-of-range reads fall back to the
 * shared XString::Empty, edits ignore or clamp bad indexes, and ranges are cut at the array's end.
 * Most tests build an array with Make, apply one member, and compare the result as a std::vector
 * of std::string via Items, so a failure prints both lists. Case tables rebuild the array for
 * every case so one case cannot leak into the next. The last tests write arrays to a MemoryDataIO
 * buffer and read them back, including streams that end early.
 */
#include <gtest/gtest.h>

#include "foundation/IDataIO.h"
#include "foundation/XStringArray.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Copies each element's text into a std::string so gtest can compare whole arrays with EXPECT_EQ
// and print both sides on failure; it reads only indexes 0 to size()-1, never the Empty fallback.
Strings Items(XStringArray const& a)
{
    Strings out;
    for (int i = 0; i < a.size(); ++i)
        out.emplace_back(a[i].CStr());
    return out;
}

// Adds each text in order; an empty list gives an empty array, which several cases rely on.
XStringArray Make(Strings const& items)
{
    XStringArray a;
    for (auto const& s : items)
        a.add(XString(s.c_str()));
    return a;
}

} // namespace

TEST(XStringArray, ReadingOutsideTheArrayGivesTheEmptyString)
{
    XStringArray a = Make({"a", "b"});
    // Both negative and past-the-end indexes are probed; for the two elements "a","b", index 2 is
    // the first one outside.
    for (int i : {-1, -100, 2, 3, 1000})
    {
        EXPECT_STREQ(a[i].CStr(), "") << i;
        // Comparing addresses checks that the fallback is the one shared XString::Empty object,
        // not a fresh empty string.
        EXPECT_EQ(&a[i], &XString::Empty) << i;
    }
    // A default-built array has no elements, so even index 0 falls back.
    EXPECT_EQ(XStringArray()[0].Length(), 0);
}

TEST(XStringArray, AddedElementSharesTheGivenTextWithoutCopying)
{
    XString text("shared text");
    XStringArray a;
    a.add(text);
    // Equal CStr pointers mean the element and the source use the same characters rather than a
    // second copy.
    EXPECT_EQ(a[0].CStr(), text.CStr());
}

TEST(XStringArray, ElementsAreOwnedCopiesThatOutliveTheirSource)
{
    XStringArray a;
    {
        XString temp("temporary");
        a.add(temp);
        // The change made to temp after adding must not show through the element, even though the
        // previous test shows that the two share characters when the element is added.
        temp += " changed";
    }
    EXPECT_STREQ(a[0].CStr(), "temporary");
}

TEST(XStringArray, SetReplacesOrAppendsAndIgnoresNegativeIndex)
{
    struct Case { int index; Strings expected; };
    // Each case starts from "a","b": an index inside replaces, any index at or past the end
    // appends once at the end (5 gives the same result as 2), and a negative index changes
    // nothing.
    const Case cases[] = {
        {0, {"x", "b"}},
        {1, {"a", "x"}},
        {2, {"a", "b", "x"}},
        {5, {"a", "b", "x"}},   // past the end appends at the end, not at 5
        {-1, {"a", "b"}},
    };
    for (auto const& c : cases)
    {
        XStringArray a = Make({"a", "b"});
        a.set(c.index, XString("x"));
        EXPECT_EQ(Items(a), c.expected) << c.index;
    }
}

TEST(XStringArray, InsertPlacesAtIndexAndRefusesIndexesOutsideTheArray)
{
    struct Case { int index; Strings expected; };
    // Index -1 appends just as index 2 does, while -2 and any index beyond size() (3 or 100 for
    // two elements) leave the array untouched.
    const Case cases[] = {
        {0, {"x", "a", "b"}},
        {1, {"a", "x", "b"}},
        {2, {"a", "b", "x"}},
        {-1, {"a", "b", "x"}},
        {-2, {"a", "b"}},
        {3, {"a", "b"}},
        {100, {"a", "b"}},
    };
    for (auto const& c : cases)
    {
        XStringArray a = Make({"a", "b"});
        a.insert(c.index, XString("x"));
        EXPECT_EQ(Items(a), c.expected) << c.index;
        // Insertion must not pad the array with placeholder slots; a slot that is the shared Empty
        // would show that a gap was filled.
        for (int i = 0; i < a.size(); ++i)
            EXPECT_NE(&a[i], &XString::Empty) << "no empty slot at " << i;
    }
}

TEST(XStringArray, RemoveTakesOutOneElementAndIgnoresBadIndexes)
{
    struct Case { int index; Strings expected; };
    // Only indexes 0 to 2 remove anything from the three elements; 3 and -1 are ignored.
    const Case cases[] = {
        {0, {"b", "c"}}, {1, {"a", "c"}}, {2, {"a", "b"}}, {3, {"a", "b", "c"}}, {-1, {"a", "b", "c"}},
    };
    for (auto const& c : cases)
    {
        XStringArray a = Make({"a", "b", "c"});
        a.remove(c.index);
        EXPECT_EQ(Items(a), c.expected) << c.index;
    }
}

TEST(XStringArray, ClearEmptiesTheArray)
{
    XStringArray a = Make({"a", "b"});
    a.clear();
    EXPECT_EQ(a.size(), 0);
    // Adding after clear checks that the array stays usable and that no old element comes back.
    a.add(XString("c"));
    EXPECT_EQ(Items(a), Strings({"c"}));
}

TEST(XStringArray, BuildsFromTablesOfCTexts)
{
    char const* table[] = {"one", nullptr, "three", nullptr};
    // With an explicit count, a null entry becomes an empty string instead of ending the table: a
    // count of 3 gives "one", "", "three".
    EXPECT_EQ(Items(XStringArray(table, 3)), Strings({"one", "", "three"}));
    EXPECT_EQ(Items(XStringArray(table, 0)), Strings());
    // A zero or negative count adds nothing.
    EXPECT_EQ(Items(XStringArray(table, -4)), Strings());
    // Without a count, reading stops at the first null entry, so only "one" is taken.
    EXPECT_EQ(Items(XStringArray(table)), Strings({"one"}));

    wchar_t const* wide[] = {L"alpha", L"beta", nullptr};
    // Wide tables follow the same rules, and their texts come back as narrow strings.
    EXPECT_EQ(Items(XStringArray(wide)), Strings({"alpha", "beta"}));
    EXPECT_EQ(Items(XStringArray(wide, 1)), Strings({"alpha"}));
}

TEST(XStringArray, CopiesAndAssignmentsAreIndependent)
{
    XStringArray a = Make({"a", "b"});
    XStringArray copy(a);
    XStringArray assigned = Make({"z"});
    assigned = a;
    // Changing the source after copying and assigning shows that neither target shares its element
    // list with it.
    a.set(0, XString("changed"));
    EXPECT_EQ(Items(copy), Strings({"a", "b"}));
    EXPECT_EQ(Items(assigned), Strings({"a", "b"}));

    XStringArray& self = assigned;
    // Self-assignment through a reference must keep the contents rather than clear them.
    assigned = self;
    EXPECT_EQ(Items(assigned), Strings({"a", "b"}));
}

TEST(XStringArray, EqualityComparesEveryElementWithCase)
{
    struct Case { Strings left, right; bool equal; };
    // Arrays are equal only with the same count and the same texts in the same order, with letters
    // compared by case; "a","" and "a" differ by count alone.
    const Case cases[] = {
        {{}, {}, true},
        {{"a", "b"}, {"a", "b"}, true},
        {{"a", "b"}, {"a", "B"}, false},
        {{"a", "b"}, {"b", "a"}, false},
        {{"a"}, {"a", "b"}, false},
        {{"a", ""}, {"a"}, false},
    };
    for (auto const& c : cases)
    {
        EXPECT_EQ(Make(c.left) == Make(c.right), c.equal);
        // != is checked to be the exact negation of == in every case.
        EXPECT_EQ(Make(c.left) != Make(c.right), !c.equal);
    }
}

TEST(XStringArray, AddArrayCopiesARangeCutAtTheEnd)
{
    struct Case { int start, count; Strings expected; };
    // A count of -1 means to the end; a negative start acts as 0 (start -5, count 2 takes
    // "a","b"); a count running past the end is cut (start 2, count 10 takes only "c"); a start at
    // or beyond size(), or a count of 0, adds nothing.
    const Case cases[] = {
        {0, -1, {"x", "a", "b", "c"}},
        {1, -1, {"x", "b", "c"}},
        {-5, 2, {"x", "a", "b"}},
        {1, 1, {"x", "b"}},
        {2, 10, {"x", "c"}},
        {3, -1, {"x"}},
        {7, 2, {"x"}},
        {0, 0, {"x"}},
    };
    XStringArray other = Make({"a", "b", "c"});
    for (auto const& c : cases)
    {
        XStringArray a = Make({"x"});
        a.addArray(other, c.start, c.count);
        EXPECT_EQ(Items(a), c.expected) << c.start << "," << c.count;
    }
}

TEST(XStringArray, AddArrayOfItselfDoublesTheElements)
{
    XStringArray a = Make({"a", "b"});
    // Adding an array to itself uses the size from before the call, so two elements become exactly
    // four.
    a.addArray(a, 0, -1);
    EXPECT_EQ(Items(a), Strings({"a", "b", "a", "b"}));
}

TEST(XStringArray, SearchesHonourTheIgnoreCaseFlag)
{
    XStringArray a = Make({"Alpha", "beta", "alpha"});
    // contains(text, ignoreCase): with false, "BETA" misses "beta"; with true, it matches.
    EXPECT_TRUE(a.contains(XString("beta"), false));
    EXPECT_FALSE(a.contains(XString("BETA"), false));
    EXPECT_TRUE(a.contains(XString("BETA"), true));
    EXPECT_FALSE(a.contains(XString("gamma"), true));

    struct Case { char const* text; bool ignoreCase; int start; int expected; };
    // indexOf returns the first match at or after start, or -1. A case-sensitive "alpha" is found
    // at 2, and ignoring case it is found at 0. Start 1 skips ahead to 2, a negative start acts as
    // 0, and start 3 is past the end.
    const Case cases[] = {
        {"alpha", false, 0, 2},
        {"alpha", true, 0, 0},
        {"alpha", true, 1, 2},
        {"alpha", true, -3, 0},
        {"alpha", true, 3, -1},
        {"gamma", true, 0, -1},
    };
    for (auto const& c : cases)
        EXPECT_EQ(a.indexOf(XString(c.text), c.ignoreCase, c.start), c.expected) << c.text << " " << c.start;
}

TEST(XStringArray, AddIfNotAlreadyThereSkipsKnownTexts)
{
    XStringArray a = Make({"One"});
    // Ignoring case, "one" matches "One" and is skipped; with case kept it is new and is added;
    // the last call finds the exact "One" already there.
    a.addIfNotAlreadyThere(XString("one"), true);
    a.addIfNotAlreadyThere(XString("one"), false);
    a.addIfNotAlreadyThere(XString("One"), false);
    EXPECT_EQ(Items(a), Strings({"One", "one"}));
}

TEST(XStringArray, RemoveStringRemovesEveryMatch)
{
    XStringArray a = Make({"a", "A", "b", "a"});
    XStringArray b = a;
    // Every matching element goes, not just the first: with case kept, both "a"s are removed, and
    // ignoring case, "A" goes too.
    a.removeString(XString("a"), false);
    b.removeString(XString("a"), true);
    EXPECT_EQ(Items(a), Strings({"A", "b"}));
    EXPECT_EQ(Items(b), Strings({"b"}));
}

TEST(XStringArray, RemoveEmptyStringsOptionallyCountsBlanksAsEmpty)
{
    XStringArray a = Make({"", "a", " \t", "", "b", ""});
    XStringArray b = a;
    a.removeEmptyStrings(false);
    // With true, whitespace-only elements such as " \t" count as empty and are removed as well;
    // with false, only zero-length ones go.
    b.removeEmptyStrings(true);
    EXPECT_EQ(Items(a), Strings({"a", " \t", "b"}));
    EXPECT_EQ(Items(b), Strings({"a", "b"}));
}

TEST(XStringArray, TrimTrimsEveryElement)
{
    XStringArray a = Make({"  a ", "b", "\t\n", ""});
    a.Trim();
    // Each element is trimmed in place; whitespace-only elements become empty but stay in the
    // array.
    EXPECT_EQ(Items(a), Strings({"a", "b", "", ""}));
}

TEST(XStringArray, RemoveDuplicatesKeepsFirstInstances)
{
    struct Case { Strings input; bool ignoreCase; Strings expected; };
    // The first instance of each text keeps its place and later ones are removed; with case kept,
    // "A" and "a" are different texts.
    const Case cases[] = {
        {{"A", "b", "a", "B"}, true, {"A", "b"}},
        {{"A", "b", "a", "B"}, false, {"A", "b", "a", "B"}},
        {{"x", "x", "x", "y", "x"}, false, {"x", "y"}},
        {{}, false, {}},
    };
    for (auto const& c : cases)
    {
        XStringArray a = Make(c.input);
        a.removeDuplicates(c.ignoreCase);
        EXPECT_EQ(Items(a), c.expected);
    }
}

TEST(XStringArray, AppendNumbersToDuplicatesNumbersLaterInstances)
{
    struct Case { Strings input; bool ignoreCase, numberFirst; char const* before; char const* after; Strings expected; };
    // Each later instance gets before + its instance number + after, and the first stays plain
    // unless numberFirst is set. A null before or after adds nothing, so the second "a" in
    // "a","b","a" becomes "a2": numbering counts instances, not positions. Texts with no duplicate
    // stay untouched even when numberFirst is set.
    const Case cases[] = {
        {{"a", "a", "a"}, false, false, " (", ")", {"a", "a (2)", "a (3)"}},
        {{"a", "a", "a"}, false, true, " (", ")", {"a (1)", "a (2)", "a (3)"}},
        {{"a", "b", "a"}, false, false, nullptr, nullptr, {"a", "b", "a2"}},
        {{"x", "X"}, true, false, "-", nullptr, {"x", "X-2"}},
        {{"x", "X"}, false, false, "-", nullptr, {"x", "X"}},
        {{"a", "b"}, false, true, "(", ")", {"a", "b"}},
    };
    for (auto const& c : cases)
    {
        XStringArray a = Make(c.input);
        a.appendNumbersToDuplicates(c.ignoreCase, c.numberFirst, c.before, c.after);
        EXPECT_EQ(Items(a), c.expected);
    }
}

TEST(XStringArray, AddTokensSplitsAtBreaksOutsideQuotes)
{
    struct Case { char const* text; char const* breaks; char const* quotes; Strings expected; };
    // Adjacent breaks and a trailing break give empty tokens, empty or null text gives none, and
    // null breaks leave the text whole. A quoted run keeps its breaks and its quote marks, closes
    // only on the quote that opened it, and runs to the end if it is never closed.
    const Case cases[] = {
        {"a,,b", ",", nullptr, {"a", "", "b"}},
        {"a,", ",", "", {"a", ""}},
        {"abc", ",", nullptr, {"abc"}},
        {"", ",", nullptr, {}},
        {nullptr, ",", nullptr, {}},
        {"a,b", nullptr, nullptr, {"a,b"}},
        {"'x,y',z", ",", "'", {"'x,y'", "z"}},
        {"'x\",y',z", ",", "'\"", {"'x\",y'", "z"}},      // only the opening quote closes
        {"'open,end", ",", "'", {"'open,end"}},
    };
    for (auto const& c : cases)
    {
        XStringArray a;
        int added = a.addTokens(c.text, c.breaks, c.quotes);
        EXPECT_EQ(Items(a), c.expected) << (c.text ? c.text : "(null)");
        // The return value is the number of tokens added by that call.
        EXPECT_EQ(added, static_cast<int>(c.expected.size()));
    }
}

TEST(XStringArray, AddTokensOnBlanksOptionallyRespectsDoubleQuotes)
{
    XStringArray quoted, plain;
    // With true, a double-quoted run stays one token with its quotes, giving three tokens instead
    // of four.
    EXPECT_EQ(quoted.addTokens("one \"two three\" four", true), 3);
    EXPECT_EQ(Items(quoted), Strings({"one", "\"two three\"", "four"}));
    EXPECT_EQ(plain.addTokens("one \"two three\" four", false), 4);
    EXPECT_EQ(Items(plain), Strings({"one", "\"two", "three\"", "four"}));

    XStringArray mixed;
    mixed.addTokens("a\tb\r\nc", false);
    // Every whitespace character is its own break, so the \r\n pair yields an empty token between
    // "b" and "c".
    EXPECT_EQ(Items(mixed), Strings({"a", "b", "", "c"}));
}

TEST(XStringArray, AddLinesSplitsAtEveryKindOfLineBreak)
{
    struct Case { char const* text; Strings expected; };
    const Case cases[] = {
        {"a\r\nb\n", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"x\r\ry", {"x", "", "y"}},
        {"x\n\r\ny", {"x", "", "y"}},
        {"single", {"single"}},
        {"\n", {""}},
        {"\nz", {"", "z"}},
        {"", {}},
        {nullptr, {}},
    };
    for (auto const& c : cases)
    {
        // The existing "keep" shows that addLines appends after the current contents; the count it
        // returns covers only the new lines.
        XStringArray a = Make({"keep"});
        int added = a.addLines(c.text);
        Strings expected{"keep"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(Items(a), expected) << (c.text ? c.text : "(null)");
        EXPECT_EQ(added, static_cast<int>(c.expected.size()));
    }
}

TEST(XStringArray, SplitPathSkipsEmptyComponentsAndReplacesContents)
{
    struct Case { char const* path; bool withRoot; Strings expected; };
    // Empty components from doubled or trailing slashes are dropped; withRoot puts "Root" first,
    // even for an empty path.
    const Case cases[] = {
        {"/usr//local/", true, {"Root", "usr", "local"}},
        {"/usr//local/", false, {"usr", "local"}},
        {"C:/Audio/", true, {"Root", "C:", "Audio"}},
        {"file", false, {"file"}},
        {"", true, {"Root"}},
        {"", false, {}},
    };
    for (auto const& c : cases)
    {
        // The "old" element must be gone afterwards: splitting replaces the contents instead of
        // appending.
        XStringArray a = Make({"old"});
        a.splitPathIntoStrings(XString(c.path), c.withRoot);
        EXPECT_EQ(Items(a), c.expected) << c.path;
    }
}

TEST(XStringArray, JoinIntoStringPutsTheSeparatorBetweenElements)
{
    struct Case { char const* separator; int start, count; char const* expected; };
    // start and count are clamped as in addArray: -2 acts as 0, count 5 from start 1 is cut to
    // "b","c", and a start of 3 or a count of 0 gives an empty string.
    const Case cases[] = {
        {", ", 0, -1, "a, b, c"},
        {", ", 0, 1, "a"},
        {", ", 3, -1, ""},
        {", ", 1, 5, "b, c"},
        {", ", -2, 2, "a, b"},
        {"", 0, -1, "abc"},
        {"-", 0, 0, ""},
    };
    XStringArray a = Make({"a", "b", "c"});
    for (auto const& c : cases)
        EXPECT_STREQ(a.joinIntoString(XString(c.separator), c.start, c.count).CStr(), c.expected)
            << c.start << "," << c.count;
}

TEST(XStringArray, JoiningOneElementSharesItsText)
{
    XStringArray a = Make({"only"});
    // With one element there is nothing to join, so the result shares that element's characters.
    EXPECT_EQ(a.joinIntoString(XString(","), 0, -1).CStr(), a[0].CStr());
}

TEST(XStringArray, NoOpMembersLeaveTheArrayAlone)
{
    XStringArray a = Make({"b", "a"});
    // These calls are expected to change nothing: "b","a" keeps its order even after a sort and a
    // move.
    a.sort(true);
    a.move(0, 1);
    a.minimiseStorageOverheads();
    EXPECT_EQ(Items(a), Strings({"b", "a"}));
}

TEST(XStringArray, StreamFormRoundTrips)
{
    for (Strings const& items : {Strings{}, Strings{"a"}, Strings{"one", "", "three"}})
    {
        unsigned char buffer[256] = {};
        MemoryDataIO out(buffer, sizeof buffer);
        XStringArray written = Make(items);
        // kXNoErr confirms that the 256-byte buffer held the whole array.
        out << written;
        EXPECT_EQ(out.GetStatus(), kXNoErr);

        MemoryDataIO in(buffer, sizeof buffer);
        // Reading into an array that already holds "stale" checks that >> replaces the contents.
        XStringArray read = Make({"stale"});
        in >> read;
        EXPECT_TRUE(read == written);
        // Equal positions show that reading consumes exactly the bytes that writing produced.
        EXPECT_EQ(in.GetPos(), out.GetPos());
    }
}

TEST(XStringArray, StreamFormIsCountThenStrings)
{
    unsigned char buffer[32] = {};
    MemoryDataIO out(buffer, sizeof buffer);
    out << Make({"ab"});
    // The array is written as its element count followed by each string in the stream's own string
    // form.
    const unsigned char expected[] = {1, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 0};
    ASSERT_EQ(out.GetPos(), static_cast<int32_t>(sizeof expected));
    EXPECT_EQ(0, memcmp(buffer, expected, sizeof expected));

    MemoryDataIO empty(buffer, sizeof buffer);
    empty << XStringArray();
    // An empty array writes only its count, four bytes.
    EXPECT_EQ(empty.GetPos(), 4);
}

TEST(XStringArray, ReadingStopsWhenTheStreamRunsOutWhateverTheCount)
{
    struct Case { char const* name; std::vector<unsigned char> bytes; Strings expected; };
    // A count larger than the data stops at the end of the data, a negative count reads nothing,
    // and a stream too short to hold the count leaves the array empty.
    const Case cases[] = {
        // a missing string arrives as "", and reading ends there
        {"count beyond the strings", {0xFF, 0xFF, 0xFF, 0x7F, 2, 0, 0, 0, 'x', 0}, {"x", ""}},
        {"one string short", {2, 0, 0, 0, 2, 0, 0, 0, 'x', 0}, {"x", ""}},
        {"negative count", {0xFE, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 'x', 0}, {}},
        {"stream ends inside the count", {2, 0}, {}},
    };
    for (auto const& c : cases)
    {
        std::vector<unsigned char> bytes = c.bytes;
        MemoryDataIO in(bytes.data(), bytes.size());
        // The "stale" element must be gone in every case, even when nothing could be read.
        XStringArray a = Make({"stale"});
        in >> a;
        EXPECT_EQ(Items(a), c.expected) << c.name;
    }
}
