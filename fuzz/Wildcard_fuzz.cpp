// The wildcard match of folder listings, with names from the disk and patterns from
// callers. Compared with the matching rules worked out over every pair of positions (which
// takes name length times pattern length and no backtracking at all); a match that takes
// longer than the time-out is a failure too.

#include "FuzzSupport.h"

#include "foundation/XString.h"

#include <cctype>
#include <vector>

namespace {

// matches[i][j]: the pattern from i matches the name from j, by the rules: '?' is any one
// character, a star that ends the pattern takes the rest, a star followed by more pattern
// hands that rest over at a character of the name (never at its end).
bool matchByTable(std::string const& pattern, std::string const& name, bool ignoreCase)
{
    size_t const m = pattern.size();
    size_t const n = name.size();
    std::vector<std::vector<char>> matches(m + 1, std::vector<char>(n + 1, 0));
    matches[m][n] = 1;
    for (size_t i = m; i-- > 0;)
    {
        for (size_t j = n + 1; j-- > 0;)
        {
            char const p = pattern[i];
            bool result = false;
            if (p == '*')
            {
                if (i + 1 == m)
                    result = true;
                else
                    for (size_t k = j; k < n && !result; ++k)
                        result = matches[i + 1][k] != 0;
            }
            else if (j < n)
            {
                char const c = name[j];
                bool const same = p == '?' || p == c ||
                                  (ignoreCase && std::tolower(static_cast<unsigned char>(p)) ==
                                                     std::tolower(static_cast<unsigned char>(c)) &&
                                   static_cast<unsigned char>(p) < 0x80 && static_cast<unsigned char>(c) < 0x80);
                result = same && matches[i + 1][j + 1] != 0;
            }
            matches[i][j] = result ? 1 : 0;
        }
    }
    return matches[0][0] != 0;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::string const longName(255, 'a');
    return {
        std::string("\x01*.TXT") + '\0' + "notes.txt",
        std::string("\x00a*b", 4) + '\0' + "axxb",
        std::string("\x00a**", 4) + '\0' + "a",
        std::string("\x01****x") + '\0' + longName,
    };
}

// Byte 0: bit 0 ignores case. Then the pattern, a NUL and the name.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size == 0)
        return 0;
    bool const ignoreCase = (data[0] & 1) != 0;
    std::string pattern;
    std::string name;
    fuzz::SplitAtNul(data + 1, size - 1, pattern, name);
    name = name.c_str();   // a name ends at its first NUL, as the text type keeps it
    bool const matched = XString(name.c_str()).MatchesWildcard(pattern.c_str(), ignoreCase);
    if (pattern.size() * name.size() <= 1u << 20)
        FUZZ_CHECK(matched == matchByTable(pattern, name, ignoreCase));
    return 0;
}
