#pragma once
// The small text format of the simulated hardware's set-up files: lines of
// "key = value", blank lines and lines starting with '#' skipped, and "[word]" lines that
// start a section (a card, a device). Values may carry the escapes "\\" and "\xHH" (any
// byte); numbers are decimal, or hexadecimal after "0x". Each simulator gives the keys
// their meaning; this only splits and reads.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Far more than any set-up of ours needs; a file past it is not one of them.
constexpr size_t kMaxConfigFileBytes = 1 << 20;

// Reads a whole set-up file of at most maxBytes. False, with what is wrong in error ("is
// a folder", ...), for a path that cannot be opened, is not a regular file (a folder, a
// pipe, a device such as /dev/zero) or holds more; a pipe never blocks it.
bool ReadConfigFile(const std::string& path, std::string& text, std::string& error,
                    size_t maxBytes = kMaxConfigFileBytes);

struct ConfigLine {
    int number = 0;        // 1-based line in the text
    std::string section;   // for a "[word]" line the word, else empty
    std::string key;
    std::string value;     // unescaped, trimmed
};

// Splits the text into its meaningful lines. False with "line N: problem" in error for a
// line that is neither a section nor "key = value", or a value with a bad escape.
bool SplitConfigLines(const std::string& text, std::vector<ConfigLine>& lines, std::string& error);

// Decimal, or hexadecimal after "0x"; the whole text must be the number and fit 32 bits.
bool ParseConfigNumber(const std::string& text, uint32_t& value);

// The value in a form that SplitConfigLines reads back unchanged.
std::string EscapeConfigValue(const std::string& in);

// "line N: what".
std::string ConfigLineError(const ConfigLine& line, const std::string& what);

std::string TrimConfigText(const std::string& s);
