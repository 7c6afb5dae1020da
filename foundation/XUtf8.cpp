/*
 * Checks and converts text between strict UTF-8 and 8-bit bytes, where each byte is one character
 * from 0 to 255. decodeOne is the one strict decoder behind validation, XToTrustedUtf8,
 * XUtf8ToEightBit and XCharacterStarts. Text that fails the strict check is read as 8-bit and
 * re-encoded, so XToTrustedUtf8 hands back UTF-8 either way. The converting functions return an
 * empty string for a null pointer.
 */
#include "foundation/XUtf8.h"

#include <cstdint>
#include <cstring>

namespace {

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The strict sequence that starts at bytes[0] (at most `left` bytes): its length and its
// character, or 0 when the bytes there are no strict sequence. The second byte's range
// depends on the lead: that is where overlong forms (E0, F0), surrogates (ED) and
// characters past U+10FFFF (F4) are refused.
size_t decodeOne(unsigned char const* bytes, size_t left, uint32_t& character)
{
    unsigned char const lead = bytes[0];
    if (lead < 0x80)
    {
        character = lead;
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    }
    else
        return 0;   // a continuation byte, C0, C1 or F5 to FF
    // The left < length test refuses a sequence cut off at the end of the input before any byte
    // past it is read.
    if (left < length || bytes[1] < low || bytes[1] > high)
        return 0;
    // The lead keeps 7 minus length payload bits, and each continuation adds six: E2 82 AC gives
    // E2 & 0x0F = 2, then 0x82, then 0x20AC.
    uint32_t value = lead & (0x7Fu >> length);
    for (size_t i = 1; i < length; ++i)
    {
        if (!isContinuation(bytes[i]))
            return 0;
        value = (value << 6) | (bytes[i] & 0x3Fu);
    }
    character = value;
    return length;
}

// A value below 0x100 needs at most two bytes: 0xE9 becomes C3 A9.
void appendUtf8(std::string& out, uint32_t character)
{
    if (character < 0x80)
        out += static_cast<char>(character);
    else
    {
        // Only the 8-bit characters come here.
        out += static_cast<char>(0xC0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
}

size_t lengthOf(char const* text)
{
    return text != nullptr ? std::strlen(text) : 0;
}

} // namespace

bool XIsStrictUtf8(char const* bytes, size_t length)
{
    auto const* at = reinterpret_cast<unsigned char const*>(bytes);
    while (length > 0)
    {
        uint32_t character = 0;
        size_t const taken = decodeOne(at, length, character);
        if (taken == 0)
            return false;
        at += taken;
        length -= taken;
    }
    return true;
}

std::string XToTrustedUtf8(char const* bytes, size_t length)
{
    if (bytes == nullptr)
        return std::string();
    if (XIsStrictUtf8(bytes, length))
        return std::string(bytes, length);
    return XEightBitToUtf8(bytes, length);
}

std::string XToTrustedUtf8(char const* text)
{
    return XToTrustedUtf8(text, lengthOf(text));
}

std::string XEightBitToUtf8(char const* bytes, size_t length)
{
    std::string out;
    if (bytes == nullptr)
        return out;
    // Each input byte becomes at most two output bytes, so one reservation covers the whole
    // result.
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i)
        appendUtf8(out, static_cast<unsigned char>(bytes[i]));
    return out;
}

std::string XEightBitToUtf8(char const* text)
{
    return XEightBitToUtf8(text, lengthOf(text));
}

std::string XUtf8ToEightBit(char const* bytes, size_t length)
{
    std::string out;
    auto const* at = reinterpret_cast<unsigned char const*>(bytes);
    while (at != nullptr && length > 0)
    {
        uint32_t character = 0;
        size_t taken = decodeOne(at, length, character);
        // A byte that starts no strict sequence becomes one '?', and the scan goes on at the next
        // byte, so a broken three-byte sequence can give three '?'.
        if (taken == 0)
        {
            taken = 1;
            character = '?';
        }
        // Characters above 255 have no 8-bit form: E2 82 AC decodes to 0x20AC and becomes a single
        // '?'.
        out += static_cast<char>(character < 256 ? character : '?');
        at += taken;
        length -= taken;
    }
    return out;
}

// Picks the length by range, one byte under 0x80 up to four from 0x10000 on: 0x20AC gives E2 82
// AC.
void XAppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Gives the byte offset of each character plus a last entry equal to length, so character k spans
// starts[k] to starts[k+1]: "aé" (61 C3 A9) gives 0, 1, 3.
std::vector<size_t> XCharacterStarts(char const* bytes, size_t length)
{
    std::vector<size_t> starts;
    starts.reserve(length + 1);
    bool const utf8 = XIsStrictUtf8(bytes, length);
    for (size_t i = 0; i < length;) {
        starts.push_back(i);
        unsigned char const lead = static_cast<unsigned char>(bytes[i]);
        // The whole text passed the strict check, so the lead byte alone gives the sequence
        // length; otherwise each byte is one character.
        i += !utf8 || lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
    starts.push_back(length);
    return starts;
}

// Reads a numeric entity without '&' and ';': "#65" and "#x41" both give 65.
bool XReadCharReference(std::string const& entity, uint32_t& code)
{
    if (entity.size() < 2 || entity[0] != '#')
        return false;
    bool const hex = entity[1] == 'x' || entity[1] == 'X';
    size_t const first = hex ? 2 : 1;
    // Refuses "#x" with no digits, and more than eight digits, so a hex value fits in 32 bits.
    if (first >= entity.size() || entity.size() - first > 8)
        return false;
    code = 0;
    for (size_t i = first; i < entity.size(); ++i) {
        char const c = entity[i];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            return false;
        code = code * (hex ? 16 : 10) + digit;
    }
    return true;
}
