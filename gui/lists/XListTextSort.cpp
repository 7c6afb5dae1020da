#include "gui/lists/XListTextSort.h"

#include "gui/lists/XListRow.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

// The folded bytes kept beside each text: most names differ within them.
constexpr size_t kWordBytes = sizeof(uint64_t);
constexpr size_t kPrefixBytes = 2 * kWordBytes;

struct Entry
{
    uint64_t high; // the first bytes folded as strcasecmp folds them, the first highest
    uint64_t low;  // the next ones
    char const* text;
    XListRow* row;
};

// The lower-case form of every byte, as the comparison of the texts sees it (the current
// locale's, which is what strcasecmp uses).
struct Folding
{
    Folding()
    {
        for (int c = 0; c < 256; ++c)
            lower[c] = static_cast<unsigned char>(std::tolower(c));
    }
    unsigned char lower[256];
};

// Eight bytes of a text from its start, folded, as a number; the bytes after the text's end
// count as 0, below every folded byte of a text (only the terminator folds to 0). Sets
// ended when the text ends within them.
uint64_t wordOf(char const* text, Folding const& folding, bool& ended)
{
    uint64_t word = 0;
    size_t i = 0;
    for (; i < kWordBytes && text[i] != 0; ++i)
        word = (word << 8) | folding.lower[static_cast<unsigned char>(text[i])];
    ended = i < kWordBytes;
    return i == 0 ? 0 : word << (8 * (kWordBytes - i));
}

Entry entryOf(char const* text, XListRow* row, Folding const& folding)
{
    bool ended = false;
    uint64_t const high = wordOf(text, folding, ended);
    uint64_t const low = ended ? 0 : wordOf(text + kWordBytes, folding, ended);
    return Entry{high, low, text, row};
}

// Whether a sorts before b in ascending order. Equal words mean equal first bytes, and
// when they hold a text's end both texts end there; otherwise the rest decides.
bool before(Entry const& a, Entry const& b)
{
    if (a.high != b.high)
        return a.high < b.high;
    if (a.low != b.low)
        return a.low < b.low;
    if ((a.low & 0xFF) == 0)
        return false;
    return strcasecmp(a.text + kPrefixBytes, b.text + kPrefixBytes) < 0;
}

} // namespace

bool SortRowsByText(std::vector<XListRow*>& rows, int32_t field, bool flip)
{
    static Folding const folding;
    std::vector<Entry> entries;
    entries.reserve(rows.size());
    for (XListRow* row : rows) {
        char const* text = row != nullptr ? row->SortText(field) : nullptr;
        if (text == nullptr)
            return false;
        entries.push_back(entryOf(text, row, folding));
    }
    if (flip)
        std::stable_sort(entries.begin(), entries.end(), [](Entry const& a, Entry const& b) { return before(b, a); });
    else
        std::stable_sort(entries.begin(), entries.end(), before);
    for (size_t i = 0; i < entries.size(); ++i)
        rows[i] = entries[i].row;
    return true;
}
