#pragma once
// The ordered list of texts: directory listings, path components, the tokens of a line,
// the lines of a text, file filters. It owns a heap copy of every element, so callers add
// and read texts by value and never manage lifetimes; reading an index that does not exist
// gives the empty string instead of failing.

#include "foundation/ObjectArray.h"
#include "foundation/XString.h"

#include <cstdint>

class IDataIO;

class XStringArray
{
public:
    XStringArray();
    XStringArray(XStringArray const& other);
    // The first `count` C texts of the table; a null text becomes "".
    XStringArray(char const** texts, int count);
    // Every C text of the table up to the first null entry.
    explicit XStringArray(char const** texts);
    XStringArray(wchar_t const** texts, int count);
    explicit XStringArray(wchar_t const** texts);
    virtual ~XStringArray();

    XStringArray& operator=(XStringArray const& other);
    // Case-sensitive, element by element.
    bool operator==(XStringArray const& other) const;
    bool operator!=(XStringArray const& other) const;

    // Number of elements.
    int size() const;

    // Element i; XString::Empty when i is negative or at/past the end.
    XString const& operator[](int i) const;

    void add(XString const& text);
    // i of -1 appends; an index below -1 or past the end is refused (nothing is added).
    void insert(int i, XString const& text);
    // Negative i does nothing; i at or past the end appends (at the end, not at i).
    void set(int i, XString const& text);
    // Out-of-range i does nothing.
    void remove(int i);
    void clear();
    // Copies of other's elements from `start` (negative counts as 0) for `count` elements
    // (negative: up to the end); the range is cut at the end of other.
    void addArray(XStringArray const& other, int start = 0, int count = -1);
    void addIfNotAlreadyThere(XString const& text, bool ignoreCase = false);

    bool contains(XString const& text, bool ignoreCase = false) const;
    // First index at or after `start` whose element equals the text; -1 when none.
    int indexOf(XString const& text, bool ignoreCase = false, int start = 0) const;
    void removeString(XString const& text, bool ignoreCase = false);
    // withWhitespace true also removes elements made only of blanks.
    void removeEmptyStrings(bool withWhitespace);
    void Trim();
    // Keeps the first instance of each text in its place.
    void removeDuplicates(bool ignoreCase);
    // Later duplicates become text + before + n + after (n from 2; the first becomes n 1
    // when numberFirst is set). Null before/after texts mean none.
    void appendNumbersToDuplicates(bool ignoreCase, bool numberFirst,
                                   char const* before = nullptr, char const* after = nullptr);
    // Kept for callers of the interface; they have no effect.
    void sort(bool ignoreCase);
    void move(int from, int to);
    void minimiseStorageOverheads();

    // Splits text at any of the break characters; quote characters protect breaks between
    // them and stay in the tokens. Consecutive breaks give empty tokens. Returns the number
    // of tokens added.
    int addTokens(char const* text, char const* breakChars, char const* quoteChars);
    // Breaks on space, line feed, carriage return and tab; double quotes when asked.
    int addTokens(char const* text, bool respectDoubleQuotes);
    // Splits at CR, LF or CR LF; a break at the very end adds no empty line.
    int addLines(char const* text);
    // Clears, then "Root" first when withRoot, then every non-empty '/'-separated component.
    void splitPathIntoStrings(XString const& path, bool withRoot);
    // Empty when the joined text would be longer than a text can be (INT_MAX characters).
    XString joinIntoString(XString const& separator, int start = 0, int count = -1) const;

private:
    ObjectArray<XString> fStrings;
};

// Stream form: int32 count, then each string in its own stream form.
IDataIO& operator<<(IDataIO& io, XStringArray const& array);
// Clears, then reads the count and that many strings. A count that is negative, or larger
// than the stream could hold, is bounded: reading stops as soon as the stream fails.
IDataIO& operator>>(IDataIO& io, XStringArray& array);
