#pragma once
// XString: the framework's one text type. A value class holding a single pointer to a
// reference-counted block of 8-bit, NUL-terminated text; copies share the block and a
// string about to change first takes a private copy, so passing text around costs one
// atomic add. Text has no encoding; the C locale is assumed throughout.

#include "platform/carbon/OSAtomic.h"

#include <cstring>
#include <cstdarg>
#include <cstdint>
#include <cstddef>

class XString
{
public:
    // ---- Construction -------------------------------------------------------------------
    constexpr XString() noexcept : m_block(&emptyString) {}
    XString(XString const& other) noexcept : m_block(other.m_block) { addRef(m_block); }
    XString(XString&& other) noexcept : m_block(other.m_block) { other.m_block = &emptyString; }
    XString(char const* text);
    XString(char const* text, int count);
    XString(wchar_t const* text);
    XString(wchar_t const* text, int count);
    XString(int capacity, int unused);        // empty text with room reserved
    XString(int value);                       // decimal
    XString(long long value);                 // decimal
    XString(long value) : XString(static_cast<long long>(value)) {}
    XString(double value, int places);        // see doubleToStringWithDecPlaces
    XString(float value, int places);         // widened to double first
    ~XString() { deleteInternal(); }

    static XString const Empty;

    // ---- Assignment ---------------------------------------------------------------------
    XString& operator=(XString const& other);
    XString& operator=(XString&& other) noexcept;
    XString& operator=(char const* text);     // text must not lie inside this string's block
    XString& operator=(char c);
    XString& operator=(wchar_t c);
    XString& operator=(int value);
    XString& operator=(long long value);
    XString& operator=(long value) { return *this = static_cast<long long>(value); }
    XString& operator=(double value);
    XString& operator=(float value);

    // ---- Appending (in place) -----------------------------------------------------------
    XString& operator+=(char const* text);
    XString& operator+=(XString const& other);
    XString& operator+=(char c);
    XString& operator+=(wchar_t c);
    XString& operator+=(int value);
    XString& operator+=(long long value);
    XString& operator+=(long value) { return *this += static_cast<long long>(value); }
    XString& operator+=(float value);
    XString& operator+=(double value);

    XString& operator<<(char const* text);
    XString& operator<<(XString const& other);
    XString& operator<<(char c);
    XString& operator<<(wchar_t c);
    XString& operator<<(wchar_t const* text);
    XString& operator<<(short value);
    XString& operator<<(int value);
    XString& operator<<(float value);
    XString& operator<<(double value);

    XString& NCat(char const* text, unsigned int count);
    XString& Append(char const* text, int count);
    void PreAllocateStorage(int count);

    // ---- Concatenation (new strings) ----------------------------------------------------
    XString operator+(XString const& other) const;
    XString operator+(char const* text) const;
    XString operator+(char c) const;
    static XString CharToString(char c);
    // Empty when the result would be longer than a text can be (INT_MAX characters).
    static XString RepeatedString(char const* text, int times);

    // ---- Access -------------------------------------------------------------------------
    // Characters before the terminator: kept in the block, counted only when unknown.
    int Length() const
    {
        int32_t const known = m_block->length;
        return known >= 0 ? known : static_cast<int>(std::strlen(m_block->text));
    }
    char const* CStr() const { return m_block->text; }
    char GetCh(unsigned int index) const;
    char GetLastCharacter() const;
    void SetCh(unsigned int index, unsigned char c);
    char& operator[](int index);
    void SetLength(int length);
    void CopyToBuffer(char* buffer, int max) const;      // buffer holds max + 1 bytes
    void CopyToBuffer(wchar_t* buffer, int max) const;   // buffer holds max + 1 wide chars
    void SetFromSubstring(XString const& source, int start, int end);

    // ---- Comparison ---------------------------------------------------------------------
    // Inline: comparing two copies is one pointer test, and it sits in every lookup.
    bool operator==(XString const& other) const
    {
        return m_block == other.m_block || std::strcmp(m_block->text, other.m_block->text) == 0;
    }
    bool operator==(char const* text) const { return std::strcmp(m_block->text, text) == 0; }
    bool operator!=(XString const& other) const { return !(*this == other); }
    bool operator!=(char const* text) const { return !(*this == text); }
    bool operator<(char const* text) const;
    bool operator<=(char const* text) const;
    bool operator>(XString const& other) const;
    bool operator>=(XString const& other) const;
    int Compare(char const* text) const;
    int CompareIgnoreCase(char const* text) const;
    bool EqualsIgnoreCase(char const* text) const;
    bool EqualsIgnoreCase(XString const& other) const;
    int16_t Cmp(char const* text, bool caseSensitive = true) const;
    int16_t NCmp(char const* text, unsigned int count) const;   // ignores case
    int CompareLexicographically(char const* text) const;
    bool StartsWith(char const* text) const;
    bool StartsWithIgnoreCase(char const* text) const;
    bool StartsWith(char c) const;
    bool EndsWith(char const* text) const;
    bool EndsWithIgnoreCase(char const* text) const;
    bool EndsWith(char c) const;

    // ---- Search (indexes from 0, -1 when not found) -------------------------------------
    int IndexOfChar(char c) const;
    int IndexOfChar(int start, char c) const;
    int LastIndexOfChar(char c) const;
    int IndexOf(char const* text) const;
    int IndexOf(int start, char const* text) const;
    int IndexOfIgnoreCase(char const* text) const;
    int IndexOfIgnoreCase(int start, char const* text) const;
    int LastIndexOf(char const* text) const;
    int LastIndexOfIgnoreCase(char const* text) const;
    bool Contains(char const* text) const;
    bool ContainsIgnoreCase(char const* text) const;
    bool ContainsChar(char c) const;
    bool ContainsWholeWord(char const* word) const;
    bool ContainsWholeWordIgnoreCase(char const* word) const;
    bool ContainsOnly(char const* set) const;
    bool ContainsAnyOf(char const* set) const;
    bool FindStartingAt(char const* text, unsigned int& pos, bool ignoreCase = false) const;
    bool Find(char const* text, unsigned int& pos, bool ignoreCase = false) const;
    bool MatchesWildcard(char const* pattern, bool ignoreCase) const;

    // ---- Sub-strings (new strings) ------------------------------------------------------
    XString SubString(int start, int end) const;
    XString SubString(int start) const;
    XString Left(unsigned int count) const;
    XString Right(unsigned int count) const;
    XString Mid(unsigned int start, unsigned int count) const;
    XString DropLastCharacters(int count) const;
    XString UpToFirstOccurrenceOf(char const* sub, bool include, bool ignoreCase) const;
    XString UpToLastOccurrenceOf(char const* sub, bool include, bool ignoreCase) const;
    // Note the third flag: true searches case-sensitively here.
    XString FromFirstOccurrenceOf(char const* sub, bool include, bool caseSensitive) const;
    XString FromLastOccurrenceOf(char const* sub, bool include, bool caseSensitive) const;
    XString TrimStart() const;
    XString Trim() const;
    XString TrimEnd(char c = ' ') const;
    XString Quoted(char quote = '"') const;
    XString UnQuoted() const;
    bool IsQuotedString() const;

    // ---- Edits --------------------------------------------------------------------------
    XString ReplaceSection(int start, int count, char const* text) const;
    XString Replace(char const* find, char const* with, bool ignoreCase = false) const;
    XString ReplaceCharacter(char from, char to) const;
    XString ReplaceCharacters(XString const& from, char const* to) const;
    XString RetainCharacters(char const* set) const;
    XString RemoveCharacters(char const* set) const;
    void Insert(unsigned int pos, char c);
    void Insert(unsigned int pos, XString const& text);
    void Remove(unsigned int pos, unsigned int count);
    void StripChar(unsigned char c);
    void ReplaceChar(char from, char to);

    // ---- Formatting (printf style; arguments may point into this string) ----------------
    void Format(char const* format, ...) __attribute__((format(printf, 2, 3)));
    static XString Formatted(char const* format, ...) __attribute__((format(printf, 1, 2)));
    void VPrintf(char const* format, va_list args) __attribute__((format(printf, 2, 0)));

    // ---- Lines and words (pos advances) -------------------------------------------------
    char GetNextChar(unsigned int* pos) const;
    XString GetNextLine(unsigned int* pos) const;
    XString GetNextWord(unsigned int* pos, char delim) const;

    // ---- Whole files (implemented with the file stream) ---------------------------------
    bool LoadFile(char const* path);
    // False for an empty text; a failed save leaves the old file whole.
    bool SaveFile(char const* path) const;

    // ---- Reading numbers ----------------------------------------------------------------
    int GetIntValue() const;
    float GetFloatValue() const;
    double GetDoubleValue() const;
    long long GetLargeIntValue() const;
    int GetTrailingIntValue() const;
    uint32_t GetHexValue32() const;
    uint64_t GetHexValue64() const;
    bool IsNum() const;
    bool IsHexInt() const;
    bool IsFloat() const;

    // ---- Writing numbers ----------------------------------------------------------------
    static XString doubleToStringWithDecPlaces(double value, int places);
    static XString ToHexString(char value);
    static XString ToHexString(short value);
    static XString ToHexString(int value);
    static XString ToHexString(long long value);
    // Empty for a count below 1, or when the text would be longer than a text can be.
    static XString ToHexString(unsigned char const* bytes, int count, int groupSize = 0);

    // ---- Case and character classes -----------------------------------------------------
    XString ToUpperCase() const;
    XString ToLowerCase() const;
    void MakeUpperCase();
    void MakeLowerCase();
    void MakeWordsUpperCase();
    static char ToUpperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }
    static char ToLowerCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }
    static wchar_t ToUpperCase(wchar_t c);
    static wchar_t ToLowerCase(wchar_t c);
    static bool IsWhitespace(char c) { return c == ' ' || (c >= 9 && c <= 13); }
    static bool IsWhitespace(wchar_t c);
    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsLetter(wchar_t c);
    static bool IsLetterOrDigit(char c) { return IsLetter(c) || IsDigit(c); }
    static bool IsLetterOrDigit(wchar_t c);
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsDigit(wchar_t c);

    // ---- Wide text, UTF-8 and text data -------------------------------------------------
    // Explicit so that two strings never compare or convert as wide pointers by accident.
    // The wide text lives until the string changes; earlier CStr() pointers become invalid.
    explicit operator wchar_t const*() const;
    static XString FromUTF8(unsigned char const* bytes, int count);
    char const* ToUTF8() const;
    int CopyToUTF8(unsigned char* buffer) const;
    static XString CreateStringFromData(char const* data, int count);

    // ---- Paths ('/' separated) ----------------------------------------------------------
    void CatDelimiter();
    void EnsureDelimited();
    void ReplacePathDelimiters();
    void GetFileName(XString& out);
    void GetExtension(XString& out) const;
    void RemoveExt();
    void ShrinkPathName();
    void ShrinkPathName(XString& out) const;
    XString GetLastPathWord() const;
    void MakePathRelative();
    char GetDriveLetter() const;

    // ---- Version order and hashing ------------------------------------------------------
    int VersionCmp(char const* text) const;
    uint32_t HashCode() const;
    uint64_t HashCode64() const;

private:
    // The shared block: count, capacity and length, then the text. Never null;
    // allocated with malloc so appends can grow it with realloc.
    //
    // The length is kept so that appending and measuring need not scan the text. It is
    // either the position of the first NUL or kLengthUnknown, which makes Length() count
    // afresh: a block starts unknown, the operations that know the length they wrote
    // store it, and handing out a writable character (operator[], SetCh) forgets it,
    // since the caller may write a NUL anywhere.
    struct TextBlock
    {
        int32_t refCount;
        int32_t allocated;   // characters it can hold, terminator not counted
        int32_t length;      // characters before the terminator, or kLengthUnknown
        char text[1];
    };
    static constexpr int32_t kLengthUnknown = -1;

    static TextBlock emptyString;

    explicit XString(TextBlock* block) noexcept : m_block(block) {}   // adopts the reference
    // The empty block's count decides nothing, so copies and releases leave it alone:
    // empty strings then cost no atomic operation and threads do not contend for it.
    static void addRef(TextBlock* block) noexcept
    {
        if (block != &emptyString)
            OSAtomicAdd32(1, &block->refCount);
    }
    static void releaseBlock(TextBlock* block) noexcept
    {
        if (block != &emptyString && OSAtomicAdd32(-1, &block->refCount) == 0)
            freeBlock(block);
    }
    static void freeBlock(TextBlock* block) noexcept;
    static TextBlock* allocBlock(int allocated);
    static TextBlock* growBlock(TextBlock* block, int allocated);      // unshared blocks only
    static TextBlock* makeBlock(char const* text, int count);         // count <= 0: the empty block
    // Like makeBlock, for count characters known to hold no NUL: the length is kept.
    static TextBlock* makeTextBlock(char const* text, int count);
    static void setKnownLength(TextBlock* block, int length) noexcept { block->length = length; }
    static TextBlock* narrowBlock(wchar_t const* text, int count);
    static void widen(char const* text, int count, wchar_t* out);
    static XString fromChars(char const* text, int count);
    static XString emptyResult();
    static XString concat(char const* a, int aLength, char const* b, int bLength);
    int lastIndexOf(char const* text, bool ignoreCase) const;
    bool containsWholeWord(char const* word, bool ignoreCase) const;
    static void resetEmptyCount();
    void referToEmpty();                        // release, point at the empty block, reset count
    void deleteInternal() noexcept { releaseBlock(m_block); }   // leaves m_block dangling
    void createInternal(int allocated);         // new private block with an empty text
    void dupeInternalIfMultiplyReferenced();
    void appendInternal(char const* text, int count);
    bool isShared() const;

    friend struct XStringInternals;             // lets tests look at block sharing and counts

    mutable TextBlock* m_block;   // mutable: the wide and UTF-8 views make the block private
};

XString operator+(char const* text, XString const& s);
XString operator+(wchar_t const* text, XString const& s);

// Length-prefixed strings of the platform's file calls, converted in place.
int P2C(unsigned char* pascalText);
void C2P(char* text);

// C texts converted in place; return their argument.
char* strupr(char* text);
char* strlwr(char* text);
