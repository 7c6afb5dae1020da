/*
 * Reads set-up files and splits their text into numbered section and key/value lines, trimming
 * spaces and tabs and undoing the value escapes. EscapeConfigValue is the inverse of that
 * unescaping, so a written value reads back unchanged. ParseConfigNumber turns one value into a
 * 32-bit number.
 */
#include "platform/common/ConfigText.h"

#include "platform/common/RegularFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>


namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only "\\" and "\x" followed by two hex digits are accepted. A lone trailing backslash or "\q"
// makes the whole value fail.
bool Unescape(const std::string& in, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        if (i + 1 < in.size() && in[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (i + 3 < in.size() && in[i + 1] == 'x' && HexDigit(in[i + 2]) >= 0 &&
                   HexDigit(in[i + 3]) >= 0) {
            out += static_cast<char>(HexDigit(in[i + 2]) * 16 + HexDigit(in[i + 3]));
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

// "[word]" with a word of letters, digits or '-' / '_'.
bool SectionWord(const std::string& line, std::string& word)
{
    // The size check also rejects "[]", which has no word.
    if (line.size() < 3 || line.front() != '[' || line.back() != ']')
        return false;
    word = line.substr(1, line.size() - 2);
    for (char c : word) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

std::string TrimConfigText(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Control bytes, the backslash and spaces at either end would not survive a re-read.
std::string EscapeConfigValue(const std::string& in)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        // Only the first and last characters count as edge spaces, because SplitConfigLines trims
        // before unescaping: " a b" is written as "\x20a b".
        const bool edgeSpace = (c == ' ' || c == '\t') && (i == 0 || i + 1 == in.size());
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F || edgeSpace) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string ConfigLineError(const ConfigLine& line, const std::string& what)
{
    return "line " + std::to_string(line.number) + ": " + what;
}

bool SplitConfigLines(const std::string& text, std::vector<ConfigLine>& lines, std::string& error)
{
    size_t start = 0;
    int number = 0;
    // The <= also reads a last line with no final newline. Text ending in '\n' yields one more
    // empty line, which is skipped, but blank and '#' lines still advance the line number.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string raw = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // Accepts CRLF line ends; the trim below removes only spaces and tabs.
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        const std::string line = TrimConfigText(raw);
        if (line.empty() || line[0] == '#')
            continue;
        ConfigLine parsed;
        parsed.number = number;
        if (SectionWord(line, parsed.section)) {
            lines.push_back(parsed);
            continue;
        }
        // The first '=' splits, so "a = b=c" has key "a" and value "b=c". A '#' after the value
        // stays part of it.
        const size_t eq = line.find('=');
        parsed.key = eq == std::string::npos ? std::string() : TrimConfigText(line.substr(0, eq));
        if (parsed.key.empty()) {
            error = ConfigLineError(parsed, "expected \"key = value\"");
            return false;
        }
        // The value is trimmed before unescaping, so escaped edge spaces survive.
        if (!Unescape(TrimConfigText(line.substr(eq + 1)), parsed.value)) {
            error = ConfigLineError(parsed, "bad escape in value");
            return false;
        }
        lines.push_back(parsed);
    }
    return true;
}

bool ParseConfigNumber(const std::string& text, uint32_t& value)
{
    // Requiring a leading digit rejects "+5" and " 5", which strtoull would accept.
    if (text.empty() || !(text[0] >= '0' && text[0] <= '9'))
        return false;
    // Decimal, or hexadecimal after "0x"; a leading zero does not mean octal.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = text.c_str() + (hex ? 2 : 0);
    // Rejects "0x-5" and "0x 5" before strtoull could read a sign or spaces. "0x" alone is not
    // hex: strtoull stops at the 'x', and the end check fails it.
    if (HexDigit(digits[0]) < 0 || (!hex && HexDigit(digits[0]) > 9))
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(digits, &end, hex ? 16 : 10);
    // ERANGE covers numbers past 64 bits, and the bound covers those past 32. Any text left over
    // also fails.
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull)
        return false;
    value = static_cast<uint32_t>(v);
    return true;
}

bool ReadConfigFile(const std::string& path, std::string& text, std::string& error, size_t maxBytes)
{
    // A missing, refused or too-large file all give false, with the reason in error.
    return ReadRegularFile(path, maxBytes, text, error) == RegularFileRead::Read;
}
