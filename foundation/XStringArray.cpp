/*
 * Implements an ordered list of texts that keeps one heap-allocated XString per slot in an
 * ObjectArray of pointers. add and insert store a new copy of the caller's text, and remove, clear
 * and the destructor delete those copies, so each slot owns exactly one string. Reads go through
 * operator[], which maps a bad index to the shared XString::Empty, so the search, filter and join
 * methods loop over indices without range checks of their own. Methods that remove while scanning
 * walk from the last index down, so the indices still to visit are not shifted by a removal. Text
 * comes in by copying, tokenising, line or path splitting or an IDataIO stream, and goes out
 * through joinIntoString or the stream operator.
 */
#include "foundation/XStringArray.h"

#include "foundation/IDataIO.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Used by contains, indexOf, removeString and removeDuplicates, so each of them compares with or
// without case in the same way.
bool SameText(XString const& a, XString const& b, bool ignoreCase)
{
    return ignoreCase ? a.EqualsIgnoreCase(b) : a == b;
}

// The end of a [start, start + count) range over `size` elements; a negative count means
// up to the end. Computed wide so that a large count cannot wrap.
int RangeEnd(int size, int start, int count)
{
    if (count < 0)
        return size;
    // Example: size 5, start 3, count INT_MAX gives min(5, 3 + INT_MAX) = 5. A start past the
    // size, such as 7 with count 2, gives min(5, 9) = 5, so the caller's loop from 7 to 5 adds
    // nothing.
    return static_cast<int>(std::min<long long>(size, static_cast<long long>(start) + count));
}

} // namespace

XStringArray::XStringArray() = default;

XStringArray::XStringArray(XStringArray const& other)
{
    // Going through addArray gives this array its own heap copy of each element of other.
    addArray(other, 0, -1);
}

XStringArray::XStringArray(char const** texts, int count)
{
    // A null table gives an empty array. Each entry goes through the XString constructor for a C
    // text.
    for (int i = 0; texts != nullptr && i < count; ++i)
        add(XString(texts[i]));
}

XStringArray::XStringArray(char const** texts)
{
    // Stops at the first null entry, so the table must end with one.
    for (int i = 0; texts != nullptr && texts[i] != nullptr; ++i)
        add(XString(texts[i]));
}

XStringArray::XStringArray(wchar_t const** texts, int count)
{
    for (int i = 0; texts != nullptr && i < count; ++i)
        add(XString(texts[i]));
}

XStringArray::XStringArray(wchar_t const** texts)
{
    for (int i = 0; texts != nullptr && texts[i] != nullptr; ++i)
        add(XString(texts[i]));
}

XStringArray::~XStringArray()
{
    // Deletes each owned copy before fStrings itself goes away.
    clear();
}

XStringArray& XStringArray::operator=(XStringArray const& other)
{
    // Without this check, clear() would empty other, which is this array, before anything was
    // copied from it, and the array would end up empty.
    if (&other != this)
    {
        clear();
        addArray(other, 0, -1);
    }
    return *this;
}

bool XStringArray::operator==(XStringArray const& other) const
{
    // Sizes are compared first, so the loop only pairs positions that exist in both arrays.
    if (size() != other.size())
        return false;
    for (int i = size() - 1; i >= 0; --i)
        if ((*this)[i] != other[i])
            return false;
    return true;
}

bool XStringArray::operator!=(XStringArray const& other) const
{
    return !(*this == other);
}

int XStringArray::size() const
{
    return fStrings.GetCount();
}

XString const& XStringArray::operator[](int i) const
{
    // A null item is mapped to the shared Empty, so the caller still gets a reference it can read.
    XString const* s = (i >= 0) ? fStrings.GetItem(i) : nullptr;
    return s != nullptr ? *s : XString::Empty;
}

void XStringArray::add(XString const& text)
{
    XString* copy = new XString(text);
    // If the pointer array cannot take the new copy, the copy is freed and the text is silently
    // not added.
    if (XFailed(fStrings.AddItem(copy)))
        delete copy;
}

void XStringArray::insert(int i, XString const& text)
{
    if (i == -1)
    {
        add(text);
        return;
    }
    // The pointer array would pad a far index with null entries; an array of texts must
    // never hold a slot without a string, so such an index is refused.
    if (i < 0 || i > size())
        return;
    XString* copy = new XString(text);
    // On failure the copy is freed, as in add, and the array is left unchanged.
    if (XFailed(fStrings.Insert(i, copy)))
        delete copy;
}

void XStringArray::set(int i, XString const& text)
{
    if (i < 0)
        return;
    // An existing slot is assigned in place, so the slot keeps its pointer and only the text
    // changes.
    if (XString* s = fStrings.GetItem(i))
        *s = text;
    else
        add(text);
}

void XStringArray::remove(int i)
{
    if (i < 0 || i >= size())
        return;
    // The pointer is read before Delete drops the slot and freed afterwards, so each string is
    // deleted exactly once.
    XString* s = fStrings.GetItem(i);
    fStrings.Delete(i, 1);
    delete s;
}

void XStringArray::clear()
{
    // Frees every copy first; Clear then empties the pointer slots.
    for (int i = size() - 1; i >= 0; --i)
        delete fStrings.GetItem(i);
    fStrings.Clear();
}

void XStringArray::addArray(XStringArray const& other, int start, int count)
{
    start = std::max(start, 0);
    // Fixed before the loop, so adding an array to itself copies each element once.
    const int end = RangeEnd(other.size(), start, count);
    // Example: other of size 4 with start 1 and count 2 gives end 3, so elements 1 and 2 are
    // copied.
    for (int i = start; i < end; ++i)
        add(other[i]);
}

void XStringArray::addIfNotAlreadyThere(XString const& text, bool ignoreCase)
{
    // This is a linear scan of the whole array on each call.
    if (!contains(text, ignoreCase))
        add(text);
}

bool XStringArray::contains(XString const& text, bool ignoreCase) const
{
    for (int i = size() - 1; i >= 0; --i)
        if (SameText((*this)[i], text, ignoreCase))
            return true;
    return false;
}

int XStringArray::indexOf(XString const& text, bool ignoreCase, int start) const
{
    // A negative start counts as 0, and size() is read again on each pass.
    for (int i = std::max(start, 0); i < size(); ++i)
        if (SameText((*this)[i], text, ignoreCase))
            return i;
    return -1;
}

void XStringArray::removeString(XString const& text, bool ignoreCase)
{
    // The text may be one of our own elements, which the loop destroys.
    const XString wanted(text);
    for (int i = size() - 1; i >= 0; --i)
        if (SameText((*this)[i], wanted, ignoreCase))
            remove(i);
}

void XStringArray::removeEmptyStrings(bool withWhitespace)
{
    for (int i = size() - 1; i >= 0; --i)
    {
        XString const& s = (*this)[i];
        // Trim() returns a trimmed copy for the test only, so kept elements are not changed. The
        // reference s is not used after remove.
        if (withWhitespace ? s.Trim().Length() == 0 : s.Length() == 0)
            remove(i);
    }
}

void XStringArray::Trim()
{
    for (int i = 0; i < size(); ++i)
        *fStrings.GetItem(i) = fStrings.GetItem(i)->Trim();
}

void XStringArray::removeDuplicates(bool ignoreCase)
{
    for (int i = 0; i < size(); ++i)
    {
        const XString first((*this)[i]);
        // The inner loop runs from the end down to i + 1. Example: [a, b, a, a] at i = 0 removes
        // index 3 and then 2, which leaves [a, b].
        for (int j = size() - 1; j > i; --j)
            if (SameText((*this)[j], first, ignoreCase))
                remove(j);
    }
}

void XStringArray::appendNumbersToDuplicates(bool ignoreCase, bool numberFirst,
                                             char const* before, char const* after)
{
    // The last element cannot have a later duplicate, and an empty array gives a bound of -1, so
    // the loop does not run.
    for (int i = 0; i < size() - 1; ++i)
    {
        int next = indexOf((*this)[i], ignoreCase, i + 1);
        if (next < 0)
            continue;

        // Copied before set changes element i, so later searches keep looking for the unnumbered
        // text. Example: [x, y, x, x] with numberFirst, before " (" and after ")" becomes [x (1),
        // y, x (2), x (3)]. Once numbered, element 2 no longer matches when i reaches it.
        const XString original((*this)[i]);
        if (numberFirst)
            set(i, original + before + "1" + after);

        int number = 1;
        while (next >= 0)
        {
            ++number;
            set(next, (*this)[next] + before + XString(number) + after);
            next = indexOf(original, ignoreCase, next + 1);
        }
    }
}

void XStringArray::sort(bool)
{
}

void XStringArray::move(int, int)
{
}

void XStringArray::minimiseStorageOverheads()
{
}

int XStringArray::addTokens(char const* text, char const* breakChars, char const* quoteChars)
{
    // An empty or null text adds no token at all, not even an empty one.
    if (text == nullptr || *text == 0)
        return 0;
    if (breakChars == nullptr)
        breakChars = "";
    if (quoteChars == nullptr)
        quoteChars = "";

    int added = 0;
    int tokenStart = 0;
    bool inQuotes = false;
    char quote = 0;
    for (int i = 0;; ++i)
    {
        const char c = text[i];
        // The terminator always counts as a break, even inside quotes, so an unclosed quote runs
        // to the end and still ends the last token.
        const bool isBreak = c == 0 || (!inQuotes && std::strchr(breakChars, c) != nullptr);
        if (!isBreak)
        {
            // Inside quotes, only the character that opened them closes them; any other quote
            // character is kept as plain text.
            if (std::strchr(quoteChars, c) != nullptr)
            {
                if (!inQuotes)
                {
                    inQuotes = true;
                    quote = c;
                }
                else if (c == quote)
                {
                    inQuotes = false;
                }
            }
            continue;
        }
        // Example: `a "b c"  d` with breaks " " and quotes `"` adds a, "b c" with its quotes, an
        // empty token and d, and returns 4. A break just before the end, as in "a ", adds a final
        // empty token.
        add(XString(text + tokenStart, i - tokenStart));
        ++added;
        tokenStart = i + 1;
        if (c == 0)
            break;
    }
    return added;
}

int XStringArray::addTokens(char const* text, bool respectDoubleQuotes)
{
    return addTokens(text, " \n\r\t", respectDoubleQuotes ? "\"" : "");
}

int XStringArray::addLines(char const* text)
{
    if (text == nullptr)
        return 0;
    int added = 0;
    char const* p = text;
    while (*p != 0)
    {
        char const* end = p;
        while (*end != 0 && *end != '\r' && *end != '\n')
            ++end;
        add(XString(p, static_cast<int>(end - p)));
        ++added;
        // A CR followed by LF counts as one break. Example: "a\r\nb\n" adds a and b, while
        // "a\n\nb" adds a, "" and b.
        if (*end == '\r')
        {
            ++end;
            if (*end == '\n')
                ++end;
        }
        else if (*end == '\n')
        {
            ++end;
        }
        p = end;
    }
    return added;
}

void XStringArray::splitPathIntoStrings(XString const& path, bool withRoot)
{
    // The path may be one of our own elements, which clear() destroys.
    const XString source(path);
    clear();
    if (withRoot)
        add(XString("Root"));
    const unsigned int length = static_cast<unsigned int>(source.Length());
    unsigned int pos = 0;
    while (pos < length)
    {
        // The loop ends only because GetNextWord moves pos forward; words of length 0 are not
        // added.
        XString word = source.GetNextWord(&pos, '/');
        if (word.Length() > 0)
            add(word);
    }
}

XString XStringArray::joinIntoString(XString const& separator, int start, int count) const
{
    start = std::max(start, 0);
    const int end = RangeEnd(size(), start, count);
    if (start >= end)
        return XString::Empty;
    // A single element is returned as it is, with no separator.
    if (end - start == 1)
        return (*this)[start];

    const size_t separatorLength = static_cast<size_t>(separator.Length());
    // Example: ["a", "bc", "d"] with ", " gives 2 * 2 + 1 + 2 + 1 = 8, which is "a, bc, d".
    size_t total = separatorLength * static_cast<size_t>(end - start - 1);
    for (int i = start; i < end; ++i)
        total += static_cast<size_t>((*this)[i].Length());
    if (total == 0)
        return XString();
    // The text type counts its length in an int; a longer result cannot be held.
    if (total > static_cast<size_t>(INT_MAX))
        return XString::Empty;

    XString result;
    result.PreAllocateStorage(static_cast<int>(total));
    // The text is written straight into its storage, so PreAllocateStorage must leave room for
    // total characters plus the terminator written after the loop.
    char* out = &result[0];
    for (int i = start; i < end; ++i)
    {
        if (i > start && separatorLength > 0)
        {
            std::memcpy(out, separator.CStr(), separatorLength);
            out += separatorLength;
        }
        XString const& s = (*this)[i];
        const size_t length = static_cast<size_t>(s.Length());
        std::memcpy(out, s.CStr(), length);
        out += length;
    }
    *out = 0;
    return result;
}

IDataIO& operator<<(IDataIO& io, XStringArray const& array)
{
    // The count is written as an int, so it occupies the same bytes that operator>> reads back.
    io << static_cast<int>(array.size());
    for (int i = 0; i < array.size(); ++i)
        io << array[i];
    return io;
}

IDataIO& operator>>(IDataIO& io, XStringArray& array)
{
    // Old contents are dropped even if the read then fails. A negative count skips the loop and
    // leaves the array empty.
    array.clear();
    int count = 0;
    io >> count;
    for (int i = 0; i < count; ++i)
    {
        XString text;
        io >> text;
        array.add(text);
        // A stored count is not trusted: once the stream has failed, every further string
        // would arrive empty, so the first one that could not be read is the last added.
        if (io.GetStatus() != kXNoErr)
            break;
    }
    return io;
}
