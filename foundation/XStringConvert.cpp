// Conversions of XString: numbers, hexadecimal, case, wide text, UTF-8, text data,
// length-prefixed strings, paths, version order and hashing.

#include "foundation/XString.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>

namespace
{
bool IsDigit(char c) { return XString::IsDigit(c); }
// ASCII only: the digits and the letters a to f in either case.
bool isHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The caller must already have checked isHexDigit. Example: 'c' gives 12 and 'C' gives 12.
unsigned hexDigitValue(char c)
{
    if (IsDigit(c))
        return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    return static_cast<unsigned>(c - 'A' + 10);
}

// Decimal text of a 64-bit value in buf (24 bytes); every value, the most negative included.
char const* decimal(long long value, char (&buf)[24])
{
    // to_chars may use every byte but the last, so the terminator always fits. The most negative
    // value takes 20 characters.
    auto const result = std::to_chars(buf, buf + sizeof buf - 1, value);
    *result.ptr = 0;
    return buf;
}

// Places used by the assignment and append of a double: 2 for a whole number that a
// 64-bit integer can hold (3.0 gives "3.00"), otherwise the short "%.9g" form.
int placesForDouble(double value)
{
    // The bounds are -2^63 and 2^63 as doubles. NaN and the infinities fail these tests, so they
    // get the short form.
    bool const whole = value >= -9223372036854775808.0 && value < 9223372036854775808.0 && value == std::trunc(value);
    return whole ? 2 : 0;
}

int placesForFloat(float value)
{
    // The same test for a float, with the bounds of a 32-bit int.
    bool const whole = value >= -2147483648.0f && value < 2147483648.0f && value == std::trunc(value);
    return whole ? 2 : 0;
}

XString hexText(unsigned long long value)
{
    static char const digits[] = "0123456789abcdef";
    char buf[20];
    // Hex digits are written backwards from the end. 20 bytes hold the 16 digits of a 64-bit value
    // plus the terminator.
    char* end = buf + sizeof buf - 1;
    char* p = end;
    *p = 0;
    do {
        *--p = digits[value & 0xf];
        value >>= 4;
    } while (value != 0);
    // A single digit gets a leading '0', so 0x5 gives "05", while 0x1a3 gives "1a3".
    if (end - p < 2)
        *--p = '0';
    return XString(p);
}

constexpr size_t kWideAlign = alignof(wchar_t);
} // namespace

// ---- Number constructors and operators ---------------------------------------------------

XString::XString(int value) : XString(static_cast<long long>(value)) {}

XString::XString(long long value) : m_block(&emptyString)
{
    char buf[24];
    char const* text = decimal(value, buf);
    m_block = makeTextBlock(text, static_cast<int>(std::strlen(text)));
}

XString::XString(double value, int places) : m_block(&emptyString)
{
    // The text is built in a temporary and its block is swapped in. The temporary then holds the
    // shared empty block when it is destroyed.
    XString text = doubleToStringWithDecPlaces(value, places);
    std::swap(m_block, text.m_block);
}

// A float is widened first, so its places show the double it becomes: 0.1f with 9 places
// gives "0.100000001", as its assignment and append do.
XString::XString(float value, int places) : XString(static_cast<double>(value), places)
{
}

XString& XString::operator=(int value) { return *this = static_cast<long long>(value); }

XString& XString::operator=(long long value)
{
    char buf[24];
    return *this = decimal(value, buf);
}

XString& XString::operator=(double value)
{
    // Example: 3.0 gives places 2 and so "3.00". 2.5 gives places 0 and so the "%.9g" form, "2.5".
    return *this = doubleToStringWithDecPlaces(value, placesForDouble(value));
}

XString& XString::operator=(float value)
{
    return *this = doubleToStringWithDecPlaces(static_cast<double>(value), placesForFloat(value));
}

XString& XString::operator+=(int value) { return *this += XString(value); }
XString& XString::operator+=(long long value) { return *this += XString(value); }

XString& XString::operator+=(float value)
{
    return *this += doubleToStringWithDecPlaces(static_cast<double>(value), placesForFloat(value));
}

XString& XString::operator+=(double value)
{
    return *this += doubleToStringWithDecPlaces(value, placesForDouble(value));
}

XString& XString::operator<<(short value) { return *this += XString(static_cast<int>(value)); }
XString& XString::operator<<(int value) { return *this += XString(value); }
// Streaming always uses the short form, so << 3.0 appends "3", while += 3.0 appends "3.00".
XString& XString::operator<<(float value) { return *this += doubleToStringWithDecPlaces(static_cast<double>(value), 0); }
XString& XString::operator<<(double value) { return *this += doubleToStringWithDecPlaces(value, 0); }

// ---- Decimal places ----------------------------------------------------------------------

namespace
{
// Digits are taken from the shortest decimal text that reads back as the same double,
// then cut, not rounded, after the requested places: 0.29 stays 0.29 although its binary
// value lies just below it, and 2.999 still gives 2.99.
// Returns the length written to out (80 bytes), or 0 when the text would not fit.
int cutDecimalPlaces(double value, int places, char (&out)[80])
{
    char digits[400];
    // If the fixed form does not fit in digits, to_chars reports an error and 0 is returned, so
    // the caller falls back to the short form.
    auto const result = std::to_chars(digits, digits + sizeof digits, std::fabs(value), std::chars_format::fixed);
    if (result.ec != std::errc())
        return 0;
    char const* end = result.ptr;
    char const* point = std::find(static_cast<char const*>(digits), end, '.');
    long const wholeDigits = point - digits;
    bool const negative = value < 0;
    // The check counts the point, the terminator and an optional sign. Example: 12.5 with 3 places
    // needs 2 + 3 + 2 = 7 of the 79 usable bytes.
    if (wholeDigits + places + 2 + (negative ? 1 : 0) > static_cast<long>(sizeof out) - 1)
        return 0;
    char* p = out;
    if (negative)
        *p++ = '-';
    std::memcpy(p, digits, static_cast<size_t>(wholeDigits));
    p += wholeDigits;
    *p++ = '.';
    char const* fraction = point == end ? end : point + 1;
    // Missing fraction digits are padded with '0', so 12.5 with 3 places gives "12.500". A value
    // with no point at all, such as 7.0, gives "7.000".
    for (int i = 0; i < places; ++i)
        *p++ = fraction + i < end ? fraction[i] : '0';
    return static_cast<int>(p - out);
}
} // namespace

XString XString::doubleToStringWithDecPlaces(double value, int places)
{
    char buf[80];
    int n = 0;
    if (places >= 1 && std::isfinite(value))
        n = cutDecimalPlaces(value, places, buf);
    if (n == 0) {
        // No places asked, not finite, or too long for the text buffer: the short form.
        n = std::snprintf(buf, sizeof buf, "%.9g", value);
        n = std::min(n, static_cast<int>(sizeof buf) - 1);
    }
    return n <= 0 ? emptyResult() : fromChars(buf, n);
}

// ---- Reading numbers ---------------------------------------------------------------------

int XString::GetIntValue() const { return std::atoi(m_block->text); }
// atof yields a double, which is then narrowed to float.
float XString::GetFloatValue() const { return static_cast<float>(std::atof(m_block->text)); }
double XString::GetDoubleValue() const { return std::atof(m_block->text); }

long long XString::GetLargeIntValue() const
{
    // Skips leading whitespace and takes an optional '-'. A leading '+' ends the digits at once,
    // so "+5" gives 0. Example: "  -42x" gives -42.
    char const* p = m_block->text;
    while (IsWhitespace(*p))
        ++p;
    bool const negative = *p == '-';
    if (negative)
        ++p;
    unsigned long long value = 0;   // wraps instead of overflowing
    for (; IsDigit(*p); ++p)
        value = value * 10 + static_cast<unsigned>(*p - '0');
    return static_cast<long long>(negative ? 0 - value : value);
}

int XString::GetTrailingIntValue() const
{
    char const* text = m_block->text;
    int start = Length();
    // Walks back over the digits at the end. Example: "item12" gives 12, "a-7" gives -7 because of
    // the '-' just before the digits, and "abc" gives 0.
    while (start > 0 && IsDigit(text[start - 1]))
        --start;
    unsigned value = 0;
    for (char const* p = text + start; *p != 0; ++p)
        value = value * 10 + static_cast<unsigned>(*p - '0');
    if (start > 0 && text[start - 1] == '-')
        value = 0 - value;
    return static_cast<int>(value);
}

uint32_t XString::GetHexValue32() const
{
    return static_cast<uint32_t>(GetHexValue64());
}

uint64_t XString::GetHexValue64() const
{
    uint64_t value = 0;
    // Every hex digit anywhere in the text is taken and anything else is skipped. "0x1F" gives
    // 0x1F, because its leading '0' adds nothing. Beyond 16 digits the earliest ones are shifted
    // out at the top.
    for (char const* p = m_block->text; *p != 0; ++p)
        if (isHexDigit(*p))
            value = (value << 4) | hexDigitValue(*p);
    return value;
}

bool XString::IsNum() const
{
    char const* p = m_block->text;
    if (*p == 0)
        return false;
    if (*p == '+' || *p == '-')
        ++p;
    for (; *p != 0; ++p)
        if (!IsDigit(*p))
            return false;
    return true;
}

bool XString::IsHexInt() const
{
    char const* p = m_block->text;
    if (*p == 0)
        return false;
    // Only a lowercase "0x" prefix is skipped, so "0X1" is false because 'X' is not a hex digit.
    if (p[0] == '0' && p[1] == 'x')
        p += 2;
    for (; *p != 0; ++p)
        if (!isHexDigit(*p))
            return false;
    return true;
}

bool XString::IsFloat() const
{
    char const* p = m_block->text;
    if (*p == 0)
        return false;
    if (*p == '+' || *p == '-')
        ++p;
    // Exactly one point is required, with digits on either side or none. "3." and ".5" are true,
    // while "3" and "1.2.3" are false.
    int points = 0;
    for (; *p != 0; ++p) {
        if (*p == '.')
            ++points;
        else if (!IsDigit(*p))
            return false;
    }
    return points == 1;
}

// ---- Hexadecimal forms -------------------------------------------------------------------

XString XString::ToHexString(char value) { return hexText(static_cast<unsigned char>(value)); }
XString XString::ToHexString(short value) { return hexText(static_cast<unsigned short>(value)); }
XString XString::ToHexString(int value) { return hexText(static_cast<unsigned int>(value)); }
XString XString::ToHexString(long long value) { return hexText(static_cast<unsigned long long>(value)); }

XString XString::ToHexString(unsigned char const* bytes, int count, int groupSize)
{
    if (bytes == nullptr || count < 1)
        return Empty;
    static char const digits[] = "0123456789abcdef";
    // A space separates each full group from the next, but none follows the last byte. Example:
    // bytes 12 ab 0f with count 3 and groupSize 2 give one space and total 7, which is "12ab 0f".
    size_t const spaces = groupSize > 0 ? static_cast<size_t>(count - 1) / static_cast<size_t>(groupSize) : 0;
    size_t const total = static_cast<size_t>(count) * 2 + spaces;
    // The text type counts its length in an int; a longer result cannot be held.
    if (total > static_cast<size_t>(INT_MAX))
        return Empty;
    TextBlock* block = allocBlock(static_cast<int>(total));
    char* out = block->text;
    for (int i = 0; i < count; ++i) {
        *out++ = digits[bytes[i] >> 4];
        *out++ = digits[bytes[i] & 0xf];
        if (groupSize > 0 && (i + 1) % groupSize == 0 && i + 1 < count)
            *out++ = ' ';
    }
    *out = 0;
    return XString(block);
}

// ---- Case and character classes ----------------------------------------------------------

XString XString::ToUpperCase() const
{
    XString result = fromChars(m_block->text, Length());
    // strupr and strlwr work byte by byte through toupper and tolower, so a multibyte character is
    // only changed as far as the current C locale treats each of its bytes.
    strupr(result.m_block->text);
    return result;
}

XString XString::ToLowerCase() const
{
    XString result = fromChars(m_block->text, Length());
    strlwr(result.m_block->text);
    return result;
}

void XString::MakeUpperCase() { *this = ToUpperCase(); }
void XString::MakeLowerCase() { *this = ToLowerCase(); }

void XString::MakeWordsUpperCase()
{
    if (m_block->text[0] == 0)
        return;
    // The letters are changed in place, so the block is first made private to this string.
    dupeInternalIfMultiplyReferenced();
    char previous = ' ';
    for (char* p = m_block->text; *p != 0; ++p) {
        // Only a to z are raised, and only after a character that is not a letter. previous starts
        // as ' ', so the first character counts. Example: "hello wORLD-x" becomes "Hello WORLD-X".
        if (!IsLetter(previous) && *p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - ('a' - 'A'));
        previous = *p;
    }
}

char* strupr(char* text)
{
    for (char* p = text; *p != 0; ++p)
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return text;
}

char* strlwr(char* text)
{
    for (char* p = text; *p != 0; ++p)
        *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return text;
}

wchar_t XString::ToUpperCase(wchar_t c) { return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c))); }
wchar_t XString::ToLowerCase(wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); }
bool XString::IsWhitespace(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }
bool XString::IsLetter(wchar_t c) { return std::iswalpha(static_cast<wint_t>(c)) != 0; }
bool XString::IsLetterOrDigit(wchar_t c) { return std::iswalnum(static_cast<wint_t>(c)) != 0; }
// ASCII digits only, unlike the locale-based tests above.
bool XString::IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// ---- Wide text ---------------------------------------------------------------------------

// Characters the C library cannot convert keep their low byte when that is all they have
// (Latin-1), and become '?' otherwise, so conversions never fail half-way.
XString::TextBlock* XString::narrowBlock(wchar_t const* text, int count)
{
    if (count <= 0)
        return makeBlock(nullptr, 0);
    // The output block has count bytes, so the multibyte text is cut where it would outgrow them.
    // Example: with count 3 and a first character that takes 2 bytes, the third character no
    // longer fits and is dropped.
    TextBlock* block = allocBlock(count);
    int out = 0;
    std::mbstate_t state{};
    for (int i = 0; i < count; ++i) {
        char bytes[MB_LEN_MAX];
        size_t n = std::wcrtomb(bytes, text[i], &state);
        if (n == static_cast<size_t>(-1)) {
            // After a failed conversion the shift state is undefined, so it is reset before the
            // next character.
            state = std::mbstate_t{};
            bytes[0] = (text[i] > 0 && text[i] <= 0xff) ? static_cast<char>(text[i]) : '?';
            n = 1;
        }
        if (out + static_cast<int>(n) > count)
            break;   // its multibyte form no longer fits
        std::memcpy(block->text + out, bytes, n);
        out += static_cast<int>(n);
    }
    block->text[out] = 0;
    return block; // the length stays unknown: the C library chose the bytes
}

void XString::widen(char const* text, int count, wchar_t* out)
{
    std::mbstate_t state{};
    for (int i = 0; i < count; ++i) {
        wchar_t w = 0;
        // Each byte is converted alone, so a byte that starts a longer sequence returns -2 and
        // keeps its own byte value. out always gets exactly count units, one per byte.
        size_t const n = std::mbrtowc(&w, text + i, 1, &state);
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
            state = std::mbstate_t{};
            w = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
        }
        out[i] = w;
    }
}

XString::operator wchar_t const*() const
{
    static wchar_t const emptyWide[1] = { 0 };
    int const length = Length();
    if (length == 0)
        return emptyWide;
    // The wide text lives behind the 8-bit text in the same (private, enlarged) block.
    XString* self = const_cast<XString*>(this);
    self->dupeInternalIfMultiplyReferenced();
    // Places the wide text just past the allocated+1 bytes of 8-bit storage, rounded up to wchar_t
    // alignment measured from the block start. Example: with text 8 bytes into the block,
    // allocated 10 and 4-byte alignment, (10 + 1 + 8 + 3) / 4 * 4 - 8 = 12.
    size_t const offset = (static_cast<size_t>(m_block->allocated) + 1 + offsetof(TextBlock, text) + kWideAlign - 1)
                          / kWideAlign * kWideAlign - offsetof(TextBlock, text);
    size_t const size = offsetof(TextBlock, text) + offset + (static_cast<size_t>(length) + 1) * sizeof(wchar_t);
    // realloc may move the block, so a pointer returned by an earlier call may no longer be valid
    // after this one.
    void* grown = std::realloc(m_block, size);
    if (grown == nullptr)
        throw std::bad_alloc();
    self->m_block = static_cast<TextBlock*>(grown);
    auto* wide = reinterpret_cast<wchar_t*>(m_block->text + offset);
    widen(m_block->text, length, wide);
    wide[length] = 0;
    return wide;
}

// ---- UTF-8 and text data -----------------------------------------------------------------

XString XString::FromUTF8(unsigned char const* bytes, int count)
{
    if (bytes == nullptr)
        return Empty;
    // A negative count reads up to the terminator. Otherwise the length stops at count or at an
    // earlier zero byte. The block is sized to the input, which the output never exceeds.
    size_t const available = count < 0 ? std::strlen(reinterpret_cast<char const*>(bytes))
                                        : strnlen(reinterpret_cast<char const*>(bytes), static_cast<size_t>(count));
    TextBlock* block = allocBlock(static_cast<int>(available));
    char* out = block->text;
    for (size_t i = 0; i < available;) {
        unsigned char const lead = bytes[i++];
        unsigned code = lead;
        if (lead >= 0x80) {
            // k counts the 1 bits after the top bit of the lead byte. Example: C3 A9 gives k 1 and
            // code 0x03, then (3 << 6) | 0x29 = 0xE9, which is stored as one byte. Only the low 8
            // bits of any code point are kept.
            int k = 0;
            while (k < 7 && (lead & (0x40 >> k)) != 0)
                ++k;
            code = lead & (0x7Fu >> k);
            for (int j = 0; j < k && i < available && (bytes[i] & 0xC0) == 0x80; ++j)
                code = (code << 6) | (bytes[i++] & 0x3Fu);
        }
        char const c = static_cast<char>(code & 0xff);
        // A stray continuation byte such as 0x80 gives k 0 and code 0, so the text also ends
        // there.
        if (c == 0)
            break;   // a zero byte would end the text
        *out++ = c;
    }
    *out = 0;
    return XString(block);
}

char const* XString::ToUTF8() const
{
    static char const emptyText[1] = { 0 };
    if (m_block->text[0] == 0)
        return emptyText;
    // The returned text is this string's own bytes, made private first so the pointer belongs to
    // this string alone.
    const_cast<XString*>(this)->dupeInternalIfMultiplyReferenced();
    return m_block->text;
}

int XString::CopyToUTF8(unsigned char*) const
{
    return 0;   // nothing calls it; the text is already its own byte form
}

XString XString::CreateStringFromData(char const* data, int count)
{
    if (data == nullptr || count < 1)
        return Empty;
    if (count == 1)
        return CharToString(data[0]);
    // An FF FE or FE FF mark at the start selects UTF-16 in little- or big-endian order. Any other
    // start is taken as 8-bit text.
    auto const b0 = static_cast<unsigned char>(data[0]);
    auto const b1 = static_cast<unsigned char>(data[1]);
    bool const little = b0 == 0xFF && b1 == 0xFE;
    bool const big = b0 == 0xFE && b1 == 0xFF;
    if (little || big) {
        XString result;
        result.PreAllocateStorage(count / 2 + 1);
        // The mark is not counted, and an odd final byte is ignored. Example: FF FE 41 00 42 00
        // with count 6 gives 2 units, "AB".
        int const units = count / 2 - 1;
        for (int i = 0; i < units; ++i) {
            auto const lo = static_cast<unsigned char>(data[2 + 2 * i]);
            auto const hi = static_cast<unsigned char>(data[3 + 2 * i]);
            wchar_t const unit = little ? static_cast<wchar_t>(lo | (hi << 8)) : static_cast<wchar_t>(hi | (lo << 8));
            // Zero units are skipped. Each other unit is narrowed alone through the wide-text
            // constructor.
            if (unit == 0)
                continue;
            wchar_t const wide[2] = { unit, 0 };
            XString const one(wide);
            result.appendInternal(one.CStr(), one.Length());
        }
        return result;
    }
    // Data that begins with a zero byte gives an empty string.
    if (data[0] == 0)
        return emptyResult();
    return XString(data, count);
}

// ---- Length-prefixed strings -------------------------------------------------------------

int P2C(unsigned char* pascalText)
{
    // Works in place: the length byte (0 to 255) is dropped and the text moved down one byte.
    // Example: [3, a, b, c] becomes "abc" with its terminator in the old last byte.
    int const length = pascalText[0];
    std::memmove(pascalText, pascalText + 1, static_cast<size_t>(length));
    pascalText[length] = 0;
    return length;
}

void C2P(char* text)
{
    size_t length = std::strlen(text);
    // Texts over 255 bytes keep only their first 255. Example: "abc" becomes [3, a, b, c], with no
    // terminator after the text.
    if (length > 255)
        length = 255;
    std::memmove(text + 1, text, length);
    text[0] = static_cast<char>(static_cast<unsigned char>(length));
}

// ---- Paths -------------------------------------------------------------------------------

void XString::CatDelimiter() { *this += '/'; }

void XString::EnsureDelimited()
{
    if (!EndsWith('/'))
        *this += '/';
}

void XString::ReplacePathDelimiters() { ReplaceChar('\\', '/'); }

void XString::GetFileName(XString& out)
{
    // This string itself is changed: backslashes become '/' before the name is taken. Example:
    // "a\\b\\c.txt" gives "c.txt", and a trailing '/' gives an empty name.
    ReplacePathDelimiters();
    if (m_block->text[0] == 0 || EndsWith('/'))
        out = XString();
    else
        out = FromLastOccurrenceOf("/", false, true);
}

void XString::GetExtension(XString& out) const
{
    // No dot gives an empty extension. Example: "a.tar.gz" gives "gz".
    int const dot = LastIndexOfChar('.');
    out = dot < 0 ? XString() : SubString(dot + 1);
}

void XString::RemoveExt()
{
    // Example: "a.tar.gz" becomes "a.tar"; a text with no dot is left as it is.
    int const dot = LastIndexOfChar('.');
    if (dot >= 0)
        *this = SubString(0, dot);
}

void XString::ShrinkPathName()
{
    ReplacePathDelimiters();
    XString const trimmed = TrimEnd('/');
    // A text shorter than 2 characters is left unchanged. Example: "a/b" becomes "a", while "/a"
    // has its slash at index 0 and becomes empty.
    if (trimmed.Length() < 2)
        return;
    int const slash = trimmed.LastIndexOfChar('/');
    *this = slash >= 1 ? trimmed.SubString(0, slash) : emptyResult();
}

void XString::ShrinkPathName(XString& out) const
{
    out = *this;
    out.ShrinkPathName();
}

XString XString::GetLastPathWord() const
{
    return TrimEnd('/').FromLastOccurrenceOf("/", false, true);
}

void XString::MakePathRelative()
{
    // Everything up to and including the first ':' is dropped. Example: "C:dir/x" becomes "dir/x".
    int const colon = IndexOfChar(':');
    if (colon >= 0)
        *this = SubString(colon + 1);
}

char XString::GetDriveLetter() const { return 0; }

// ---- Version order and hashing -----------------------------------------------------------

int XString::VersionCmp(char const* text) const
{
    // States: normal, inside an integer, inside a fraction (a number that began with '0'
    // followed by other digits), inside leading zeros. Classes: not a digit, 1-9, '0'.
    enum : int8_t { N = 0, I = 4, F = 8, Z = 12 };
    enum : int8_t { BYTES = 2, LENGTHS = 3 };
    static int8_t const nextState[16] = {
        N, I, Z, N,
        N, I, I, I,
        N, F, F, F,
        N, F, Z, Z,
    };
    static int8_t const resultType[64] = {
        BYTES, BYTES, BYTES, BYTES,  BYTES, LENGTHS, BYTES, BYTES,
        BYTES, BYTES, BYTES, BYTES,  BYTES, BYTES, BYTES, BYTES,
        BYTES, -1, -1, BYTES,        +1, LENGTHS, LENGTHS, BYTES,
        +1, LENGTHS, LENGTHS, BYTES, BYTES, BYTES, BYTES, BYTES,
        BYTES, BYTES, BYTES, BYTES,  BYTES, LENGTHS, BYTES, BYTES,
        BYTES, BYTES, BYTES, BYTES,  BYTES, BYTES, BYTES, BYTES,
        BYTES, +1, +1, BYTES,        -1, BYTES, BYTES, BYTES,
        -1, BYTES, BYTES, BYTES,     BYTES, BYTES, BYTES, BYTES,
    };
    // The class is 0 for a non-digit, 1 for the digits 1 to 9 and 2 for '0'. The state is a
    // multiple of 4, so state + class indexes nextState.
    auto cls = [](unsigned char c) { return (c == '0') + (c >= '0' && c <= '9'); };

    auto const* p1 = reinterpret_cast<unsigned char const*>(m_block->text);
    auto const* p2 = reinterpret_cast<unsigned char const*>(text);
    // The same pointer compares equal without scanning.
    if (p1 == p2)
        return 0;
    unsigned char c1 = *p1++;
    unsigned char c2 = *p2++;
    int state = N + cls(c1);
    int diff;
    // Steps while the bytes agree, advancing the state on each shared byte. Both texts ending
    // together give 0.
    while ((diff = c1 - c2) == 0) {
        if (c1 == 0)
            return 0;
        state = nextState[state];
        c1 = *p1++;
        c2 = *p2++;
        state += cls(c1);
    }
    // At the first difference, the state with c1's class, times 4, plus c2's class picks the
    // result. It is either a fixed sign, the byte difference or a comparison of digit-run lengths.
    int const result = resultType[state * 4 + cls(c2)];
    if (result == BYTES)
        return diff;
    if (result != LENGTHS)
        return result;
    // The digit run that continues further gives the larger value. When both runs end together,
    // the first differing byte decides.
    while (std::isdigit(*p1++))
        if (!std::isdigit(*p2++))
            return 1;
    return std::isdigit(*p2) ? -1 : diff;
}

uint32_t XString::HashCode() const
{
    uint32_t h = 0;
    for (char const* p = m_block->text; *p != 0; ++p)
        h = h * 31 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    return h;
}

uint64_t XString::HashCode64() const
{
    uint64_t h = 0;
    for (char const* p = m_block->text; *p != 0; ++p)
        h = h * 101 + static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(*p)));
    return h;
}
