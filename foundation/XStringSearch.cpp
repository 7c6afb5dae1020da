// Comparison, search, sub-strings and edits of XString.

#include "foundation/XString.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace
{
// Collapses any comparison result to -1, 0 or 1, so strcmp returning 7 becomes 1; callers can then
// store it in an int16_t without losing the sign.
int sign(int r) { return (r > 0) - (r < 0); }
} // namespace

// ---- Comparison --------------------------------------------------------------------------

bool XString::operator<(char const* text) const { return std::strcmp(m_block->text, text) < 0; }
bool XString::operator<=(char const* text) const { return std::strcmp(m_block->text, text) <= 0; }
bool XString::operator>(XString const& other) const { return std::strcmp(m_block->text, other.m_block->text) > 0; }
bool XString::operator>=(XString const& other) const { return std::strcmp(m_block->text, other.m_block->text) >= 0; }
int XString::Compare(char const* text) const { return std::strcmp(m_block->text, text); }
int XString::CompareIgnoreCase(char const* text) const { return strcasecmp(m_block->text, text); }
bool XString::EqualsIgnoreCase(char const* text) const { return strcasecmp(m_block->text, text) == 0; }

bool XString::EqualsIgnoreCase(XString const& other) const
{
    // When both strings share one text block they are equal without scanning any characters.
    return m_block == other.m_block || strcasecmp(m_block->text, other.m_block->text) == 0;
}

int16_t XString::Cmp(char const* text, bool caseSensitive) const
{
    return static_cast<int16_t>(sign(caseSensitive ? std::strcmp(m_block->text, text) : strcasecmp(m_block->text, text)));
}

int16_t XString::NCmp(char const* text, unsigned int count) const
{
    // Compares at most count characters and ignores case, then reduces the result to -1, 0 or 1.
    return static_cast<int16_t>(sign(strncasecmp(m_block->text, text, count)));
}

int XString::CompareLexicographically(char const* text) const
{
    // A null text compares as 1 when this string is empty, and as 0 otherwise.
    if (text == nullptr)
        return m_block->text[0] == 0 ? 1 : 0;
    // Characters other than letters and digits are skipped at the start of both sides, so "
    // (Apple" and "apple" give 0 from strcasecmp.
    char const* a = m_block->text;
    while (*a != 0 && !IsLetterOrDigit(*a))
        ++a;
    while (*text != 0 && !IsLetterOrDigit(*text))
        ++text;
    return strcasecmp(a, text);
}

bool XString::StartsWith(char const* text) const
{
    // Compares only strlen(text) characters, so an empty prefix gives strncmp of zero characters,
    // which is 0, and the result is true.
    return text != nullptr && std::strncmp(m_block->text, text, std::strlen(text)) == 0;
}

bool XString::StartsWithIgnoreCase(char const* text) const
{
    return text != nullptr && strncasecmp(m_block->text, text, std::strlen(text)) == 0;
}

bool XString::StartsWith(char c) const
{
    // On an empty string text[0] is the terminator, so only c == 0 matches there.
    return m_block->text[0] == c;
}

bool XString::EndsWith(char const* text) const
{
    if (text == nullptr)
        return false;
    size_t const length = std::strlen(m_block->text), n = std::strlen(text);
    // The n <= length test keeps the start pointer inside the text; for "report.txt" and ".txt",
    // length 10 and n 4 compare from offset 6.
    return n <= length && std::strcmp(m_block->text + length - n, text) == 0;
}

bool XString::EndsWithIgnoreCase(char const* text) const
{
    if (text == nullptr)
        return false;
    size_t const length = std::strlen(m_block->text), n = std::strlen(text);
    return n <= length && strcasecmp(m_block->text + length - n, text) == 0;
}

bool XString::EndsWith(char c) const
{
    // The length check keeps the index from reaching before the first character.
    int const length = Length();
    return length > 0 && m_block->text[length - 1] == c;
}

// ---- Search ------------------------------------------------------------------------------

int XString::IndexOfChar(char c) const
{
    // strchr also finds the terminator, so IndexOfChar(0) returns Length().
    char const* hit = std::strchr(m_block->text, c);
    return hit == nullptr ? -1 : static_cast<int>(hit - m_block->text);
}

int XString::IndexOfChar(int start, char c) const
{
    // A start at or past the end finds nothing, and a negative start is clamped to 0 below.
    if (start >= Length())
        return -1;
    char const* hit = std::strchr(m_block->text + std::max(start, 0), c);
    return hit == nullptr ? -1 : static_cast<int>(hit - m_block->text);
}

int XString::LastIndexOfChar(char c) const
{
    // Without this test strrchr would find the terminator and return Length().
    if (c == 0)
        return -1;
    char const* hit = std::strrchr(m_block->text, c);
    return hit == nullptr ? -1 : static_cast<int>(hit - m_block->text);
}

int XString::IndexOf(char const* text) const
{
    // An empty text makes strstr return the start of the string, so the result is 0.
    char const* hit = text == nullptr ? nullptr : std::strstr(m_block->text, text);
    return hit == nullptr ? -1 : static_cast<int>(hit - m_block->text);
}

int XString::IndexOf(int start, char const* text) const
{
    if (text == nullptr || start >= Length())
        return -1;
    char const* hit = std::strstr(m_block->text + std::max(start, 0), text);
    return hit == nullptr ? -1 : static_cast<int>(hit - m_block->text);
}

int XString::IndexOfIgnoreCase(char const* text) const
{
    return IndexOfIgnoreCase(0, text);
}

int XString::IndexOfIgnoreCase(int start, char const* text) const
{
    if (text == nullptr || text[0] == 0)
        return -1;
    int const n = static_cast<int>(std::strlen(text));
    // last is the final index where n characters still fit; for length 5 and n 2 the loop tries 0
    // to 3, and when n exceeds the length, last is negative and the loop does not run.
    int const last = Length() - n;
    for (int i = std::max(start, 0); i <= last; ++i)
        if (strncasecmp(m_block->text + i, text, static_cast<size_t>(n)) == 0)
            return i;
    return -1;
}

int XString::lastIndexOf(char const* text, bool ignoreCase) const
{
    if (text == nullptr || text[0] == 0)
        return -1;
    size_t const n = std::strlen(text);
    // Scanning back from the last position where text fits makes the first hit the rightmost one;
    // "abab" with "ab" starts at i = 2 and returns 2.
    for (int i = Length() - static_cast<int>(n); i >= 0; --i) {
        char const* at = m_block->text + i;
        if ((ignoreCase ? strncasecmp(at, text, n) : std::strncmp(at, text, n)) == 0)
            return i;
    }
    return -1;
}

int XString::LastIndexOf(char const* text) const { return lastIndexOf(text, false); }
int XString::LastIndexOfIgnoreCase(char const* text) const { return lastIndexOf(text, true); }

bool XString::Contains(char const* text) const
{
    return text != nullptr && std::strstr(m_block->text, text) != nullptr;
}

bool XString::ContainsIgnoreCase(char const* text) const
{
    // IndexOfIgnoreCase rejects an empty text, so ContainsIgnoreCase("") is false while
    // Contains("") is true through strstr.
    return IndexOfIgnoreCase(text) >= 0;
}

bool XString::ContainsChar(char c) const
{
    return std::strchr(m_block->text, c) != nullptr;
}

bool XString::containsWholeWord(char const* word, bool ignoreCase) const
{
    if (word == nullptr || word[0] == 0)
        return false;
    size_t const n = std::strlen(word);
    char const* text = m_block->text;
    // Matches are tried from the right; a match counts only when the character before it, if any,
    // and the one after it are not letters or digits.
    for (int i = Length() - static_cast<int>(n); i >= 0; --i) {
        if ((ignoreCase ? strncasecmp(text + i, word, n) : std::strncmp(text + i, word, n)) != 0)
            continue;
        bool const clearBefore = i == 0 || !IsLetterOrDigit(text[i - 1]);
        if (clearBefore && !IsLetterOrDigit(text[static_cast<size_t>(i) + n]))
            return true;
    }
    return false;
}

bool XString::ContainsWholeWord(char const* word) const { return containsWholeWord(word, false); }
bool XString::ContainsWholeWordIgnoreCase(char const* word) const { return containsWholeWord(word, true); }

bool XString::ContainsOnly(char const* set) const
{
    // An empty string returns true for any set, null included; a non-empty string with a null set
    // returns false.
    for (char const* p = m_block->text; *p != 0; ++p)
        if (set == nullptr || std::strchr(set, *p) == nullptr)
            return false;
    return true;
}

bool XString::ContainsAnyOf(char const* set) const
{
    if (set == nullptr)
        return false;
    for (char const* p = m_block->text; *p != 0; ++p)
        if (std::strchr(set, *p) != nullptr)
            return true;
    return false;
}

// pos is both the start of the search and the result; an early return below leaves it unchanged.
bool XString::FindStartingAt(char const* text, unsigned int& pos, bool ignoreCase) const
{
    if (text == nullptr || text[0] == 0)
        return false;
    unsigned int const length = static_cast<unsigned int>(Length());
    size_t const n = std::strlen(text);
    if (length == 0 || pos >= length || n > length)
        return false;
    for (unsigned int p = pos; p <= length - n; ++p) {
        char const* at = m_block->text + p;
        if ((ignoreCase ? strncasecmp(at, text, n) : std::strncmp(at, text, n)) == 0) {
            pos = p;
            return true;
        }
        // Each miss moves pos on, so a failed scan leaves it one past the last start tried; length
        // 5, n 2, pos 0 with no hit ends with pos 4.
        pos = p + 1;
    }
    return false;
}

bool XString::Find(char const* text, unsigned int& pos, bool ignoreCase) const
{
    // Find always searches from the first character.
    pos = 0;
    return FindStartingAt(text, pos, ignoreCase);
}

namespace
{
bool sameWildcardChar(char p, char c, bool ignoreCase)
{
    // '?' matches any one character; with ignoreCase both sides are lowered before the comparison.
    return p == '?' || p == c || (ignoreCase && XString::ToLowerCase(p) == XString::ToLowerCase(c));
}
} // namespace

// One pass with a single saved position: on a mismatch only the latest star takes one more
// character, which finds every match that trying all splits would find, in time
// proportional to name length times pattern length (names come from the disk, and a
// pattern of a few stars against a long name must not take minutes).
//
// The matching rules: '?' is any one character, never the end; a star that ends the
// pattern takes the whole rest. A star followed by more pattern hands that rest over only
// at a character of the name, never at its end; this matters only for a run of two or
// more stars that ends the pattern, which therefore needs at least one character left. A
// run of stars inside the pattern matches as one star does.
bool XString::MatchesWildcard(char const* pattern, bool ignoreCase) const
{
    if (pattern == nullptr)
        return false;
    char const* p = pattern;
    char const* t = m_block->text;
    char const* afterStar = nullptr;   // the pattern after the latest run of stars
    char const* taken = nullptr;       // where the name stood when that run was reached
    for (;;) {
        if (*p == '*') {
            char const* run = p;
            while (*run == '*')
                ++run;
            // A trailing run of one star matches even an empty rest, but "a**" against "a" fails
            // here and goes on to the mismatch path.
            if (*run == 0 && (run - p == 1 || *t != 0))
                return true;
            // The resume point is saved so a later mismatch can return here with the star having
            // taken one more character.
            if (*run != 0) {
                afterStar = run;
                taken = t;
                p = run;
                continue;
            }
            // A final run of stars with nothing left of the name: as a mismatch.
        } else if (*t != 0 && *p != 0 && sameWildcardChar(*p, *t, ignoreCase)) {
            ++p;
            ++t;
            continue;
        } else if (*p == 0 && *t == 0) {
            return true;
        }
        // With no earlier star, or with that star's start already at the end of the name, nothing
        // can be tried again.
        if (afterStar == nullptr || *taken == 0)
            return false;
        // Backtracking: "*.txt" against "a.txt" first fails comparing '.' with 'a', then retries
        // from ".txt" and matches to the end.
        p = afterStar;
        t = ++taken;
    }
}

// ---- Sub-strings -------------------------------------------------------------------------

XString XString::SubString(int start, int end) const
{
    int const length = Length();
    // Both ends are clamped into the text; "hello" with SubString(-3, 99) becomes 0 to 5 and
    // returns this string itself.
    start = std::max(start, 0);
    end = std::min(end, length);
    if (start >= end)
        return emptyResult();
    if (start == 0 && end == length)
        return *this;
    return fromChars(m_block->text + start, end - start);
}

XString XString::SubString(int start) const
{
    // Any start below 1 yields the whole string.
    if (start < 1)
        return *this;
    return SubString(start, Length());
}

XString XString::Left(unsigned int count) const
{
    // A count too large for int turns negative here and gives an empty result.
    int const n = static_cast<int>(count);
    if (n < 1)
        return emptyResult();
    return SubString(0, n);
}

XString XString::Right(unsigned int count) const
{
    int const length = Length();
    // Right(2) of "hello" becomes SubString(3), "lo"; a count at or beyond the length returns the
    // whole string.
    if (count >= static_cast<unsigned int>(length))
        return *this;
    return SubString(length - static_cast<int>(count));
}

XString XString::Mid(unsigned int start, unsigned int count) const
{
    // The end is summed in long long so start + count cannot overflow, then capped at INT32_MAX;
    // Mid(1, 3) of "hello" is SubString(1, 4), "ell".
    long long const from = static_cast<int>(start);
    long long const to = from + static_cast<int>(count);
    return SubString(static_cast<int>(from), static_cast<int>(std::min<long long>(to, INT32_MAX)));
}

XString XString::DropLastCharacters(int count) const
{
    // "hello" with count 2 keeps 3, "hel"; a negative count makes keep exceed the length, and
    // SubString clamps it.
    int const keep = Length() - count;
    if (keep < 1)
        return emptyResult();
    return SubString(0, keep);
}

XString XString::UpToFirstOccurrenceOf(char const* sub, bool include, bool ignoreCase) const
{
    if (sub == nullptr || sub[0] == 0)
        return *this;
    int const at = ignoreCase ? IndexOfIgnoreCase(sub) : IndexOf(sub);
    if (at < 0)
        return *this;
    // With include the found text stays in the result: "a=b=c" with "=" gives "a", or "a=" with
    // include.
    return SubString(0, at + (include ? static_cast<int>(std::strlen(sub)) : 0));
}

XString XString::UpToLastOccurrenceOf(char const* sub, bool include, bool ignoreCase) const
{
    if (sub == nullptr || sub[0] == 0)
        return *this;
    // lastIndexOf takes the rightmost match, so "a=b=c" with "=" gives "a=b".
    int const at = lastIndexOf(sub, ignoreCase);
    if (at < 0)
        return *this;
    return SubString(0, at + (include ? static_cast<int>(std::strlen(sub)) : 0));
}

XString XString::FromFirstOccurrenceOf(char const* sub, bool include, bool caseSensitive) const
{
    // Unlike FromLastOccurrenceOf, an empty or missing sub yields Empty rather than the whole
    // string; the flag here is caseSensitive, the inverse of ignoreCase in the UpTo methods.
    if (sub == nullptr || sub[0] == 0)
        return Empty;
    int const at = caseSensitive ? IndexOf(sub) : IndexOfIgnoreCase(sub);
    if (at < 0)
        return Empty;
    // "a=b=c" with "=" and include false gives SubString(2), "b=c".
    return SubString(at + (include ? 0 : static_cast<int>(std::strlen(sub))));
}

XString XString::FromLastOccurrenceOf(char const* sub, bool include, bool caseSensitive) const
{
    if (sub == nullptr || sub[0] == 0)
        return *this;
    int const at = lastIndexOf(sub, !caseSensitive);
    if (at < 0)
        return *this;
    // "a=b=c" with "=" finds index 3 and, without include, gives "c".
    return SubString(at + (include ? 0 : static_cast<int>(std::strlen(sub))));
}

XString XString::TrimStart() const
{
    char const* text = m_block->text;
    int start = 0;
    while (IsWhitespace(text[start]))
        ++start;
    // When nothing was trimmed the string is returned as it is.
    return start == 0 ? *this : SubString(start, Length());
}

XString XString::Trim() const
{
    char const* text = m_block->text;
    int start = 0;
    while (IsWhitespace(text[start]))
        ++start;
    int end = Length();
    // The end > start bound stops the trailing scan at the leading one, so an all-whitespace
    // string gives start equal to end and an empty result.
    while (end > start && IsWhitespace(text[end - 1]))
        --end;
    return SubString(start, end);
}

XString XString::TrimEnd(char c) const
{
    char const* text = m_block->text;
    int end = Length();
    // A space means any whitespace; any other character strips only itself, so "x;;" with ';'
    // gives "x".
    while (end > 0 && (c == ' ' ? IsWhitespace(text[end - 1]) : text[end - 1] == c))
        --end;
    return SubString(0, end);
}

XString XString::Quoted(char quote) const
{
    XString result;
    // A quote is added only on a side that lacks it: "\"abc" gives "\"abc\"", and an empty string
    // gives two quotes because both tests look at this string, not the result.
    if (!StartsWith(quote))
        result += quote;
    result += *this;
    if (!EndsWith(quote))
        result += quote;
    return result;
}

XString XString::UnQuoted() const
{
    int start = 0, end = Length();
    char const* text = m_block->text;
    // One quote of either kind is removed at each end independently, so the two may differ; a lone
    // "\"" gives start 1 and end 1, an empty result.
    if (end > 0 && (text[0] == '"' || text[0] == '\''))
        start = 1;
    if (end > start && (text[end - 1] == '"' || text[end - 1] == '\''))
        --end;
    return SubString(start, end);
}

bool XString::IsQuotedString() const
{
    char const* text = m_block->text;
    // Leading whitespace is skipped, and only an opening quote is checked.
    while (IsWhitespace(*text))
        ++text;
    return *text == '"' || *text == '\'';
}

// ---- Edits -------------------------------------------------------------------------------

XString XString::ReplaceSection(int start, int count, char const* text) const
{
    int const length = Length();
    start = std::max(start, 0);
    count = std::max(count, 0);
    // A start past the end turns the call into an append, and count is capped to the characters
    // after start.
    if (start > length) {
        start = length;
        count = 0;
    }
    count = std::min(count, length - start);
    if (text == nullptr)
        text = "";
    int const n = static_cast<int>(std::strlen(text));
    // "hello" with ReplaceSection(1, 3, "EY") gives length 5, count 3, n 2, total 4, and "h" +
    // "EY" + "o" makes "hEYo".
    int const total = length - count + n;
    TextBlock* block = allocBlock(total);
    // A new block is filled in three copies (the prefix, the new text, then the tail) before the
    // terminator and the known length are set.
    std::memcpy(block->text, m_block->text, static_cast<size_t>(start));
    std::memcpy(block->text + start, text, static_cast<size_t>(n));
    std::memcpy(block->text + start + n, m_block->text + start + count, static_cast<size_t>(length - start - count));
    block->text[total] = 0;
    setKnownLength(block, total);
    return XString(block);
}

XString XString::Replace(char const* find, char const* with, bool ignoreCase) const
{
    XString result(*this);
    if (find == nullptr || find[0] == 0)
        return result;
    int const findLength = static_cast<int>(std::strlen(find));
    int const withLength = with == nullptr ? 0 : static_cast<int>(std::strlen(with));
    int pos = 0;
    for (;;) {
        int const at = ignoreCase ? result.IndexOfIgnoreCase(pos, find) : result.IndexOf(pos, find);
        if (at < 0)
            break;
        result = result.ReplaceSection(at, findLength, with);
        // The search resumes after the inserted text so it is never searched again; "a" replaced
        // by "aa" in "aa" gives "aaa" at pos 2, then "aaaa" at pos 4, then stops.
        pos = at + withLength;
    }
    return result;
}

XString XString::ReplaceCharacter(char from, char to) const
{
    if (from == 0 || std::strchr(m_block->text, from) == nullptr)
        return *this;
    // The text is copied first so writing through the new block leaves this string's block
    // untouched.
    XString result = fromChars(m_block->text, Length());
    for (char* p = result.m_block->text; *p != 0; ++p)
        if (*p == from)
            *p = to;
    if (to == 0)
        setKnownLength(result.m_block, kLengthUnknown); // the text now ends at the first one
    return result;
}

XString XString::ReplaceCharacters(XString const& from, char const* to) const
{
    int const toLength = to == nullptr ? 0 : static_cast<int>(std::strlen(to));
    XString result;
    result.PreAllocateStorage(Length());
    for (char const* p = m_block->text; *p != 0; ++p) {
        // Each character is looked up in from and replaced by the character at the same index in
        // to; with from "abc" and to "xy", 'c' has no partner and is kept.
        int const k = from.IndexOfChar(*p);
        result += (k >= 0 && k < toLength) ? to[k] : *p;
    }
    return result;
}

XString XString::RetainCharacters(char const* set) const
{
    // A null set or empty string gives an empty result, while RemoveCharacters returns the string
    // unchanged in the same cases.
    if (set == nullptr || m_block->text[0] == 0)
        return emptyResult();
    XString result;
    result.PreAllocateStorage(Length());
    for (char const* p = m_block->text; *p != 0; ++p)
        if (std::strchr(set, *p) != nullptr)
            result += *p;
    return result;
}

XString XString::RemoveCharacters(char const* set) const
{
    if (set == nullptr || m_block->text[0] == 0)
        return *this;
    XString result;
    result.PreAllocateStorage(Length());
    for (char const* p = m_block->text; *p != 0; ++p)
        if (std::strchr(set, *p) == nullptr)
            result += *p;
    return result;
}

void XString::Insert(unsigned int pos, char c)
{
    // pos equal to Length() appends; any larger pos leaves the string unchanged.
    if (pos > static_cast<unsigned int>(Length()))
        return;
    *this = (Left(pos) + c) + SubString(static_cast<int>(pos));
}

void XString::Insert(unsigned int pos, XString const& text)
{
    if (pos > static_cast<unsigned int>(Length()))
        return;
    *this = (Left(pos) + text) + SubString(static_cast<int>(pos));
}

void XString::Remove(unsigned int pos, unsigned int count)
{
    unsigned int const length = static_cast<unsigned int>(Length());
    if (pos > length)
        return;
    // The sum is taken in unsigned long long so pos + count cannot wrap; Remove(1, 2) on "hello"
    // gives "h" + "lo", "hlo".
    unsigned long long const tail = static_cast<unsigned long long>(pos) + count;
    *this = Left(pos) + (tail >= length ? XString() : SubString(static_cast<int>(tail)));
}

void XString::StripChar(unsigned char c)
{
    // Returning before the dupe call avoids copying a shared block when there is nothing to strip.
    if (c == 0 || std::strchr(m_block->text, c) == nullptr)
        return;
    dupeInternalIfMultiplyReferenced();
    // out trails the reading pointer, so kept characters are compacted in place, and the new
    // length is recorded afterwards.
    char* out = m_block->text;
    for (char const* p = m_block->text; *p != 0; ++p)
        if (static_cast<unsigned char>(*p) != c)
            *out++ = *p;
    *out = 0;
    setKnownLength(m_block, static_cast<int>(out - m_block->text));
}

void XString::ReplaceChar(char from, char to)
{
    if (m_block->text[0] == 0 || from == 0)
        return;
    // The block is made private before writing so that other strings sharing it keep their text.
    dupeInternalIfMultiplyReferenced();
    // The length is read before any write, so the loop covers every character even when to is 0.
    int const length = Length();
    for (int i = 0; i < length; ++i)
        if (m_block->text[i] == from)
            m_block->text[i] = to;
    if (to == 0)
        setKnownLength(m_block, kLengthUnknown); // the text now ends at the first one
}

