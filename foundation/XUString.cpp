/*
 * Fills the numbered markers of user messages. FindLowestNumberedOccurrence scans each '%'
 * followed by a digit from 1 to 9, and both arg overloads hand their text to withMarkerReplaced,
 * which puts it in place of the two-character marker.
 */
#include "foundation/XUString.h"

#include <cstdio>

namespace
{
// The marker lead-in, kept as a string so the search runs through FindStartingAt.
XString const& percentSign()
{
    static XString const percent("%");
    return percent;
}

// For "%2 of %1" and "3" the lowest marker is %1 at index 6, so the result is "%2 of 3"; a text
// without a marker comes back unchanged.
XUString withMarkerReplaced(XUString const& text, XString const& replacement)
{
    unsigned int number = 0, position = 0;
    if (!FindLowestNumberedOccurrence(text, number, position))
        return text;
    int const p = static_cast<int>(position);
    XString result = text.SubString(0, p);   // empty parts share rather than copy
    result += replacement;
    result += text.SubString(p + 2);
    return result;
}
} // namespace

bool FindLowestNumberedOccurrence(XUString const& text, unsigned int& number, unsigned int& position)
{
    // No marker digit reaches 10, so the first real marker always counts as lower.
    unsigned int constexpr kNone = 10;
    unsigned int lowest = kNone;
    unsigned int pos = 0;
    char const* marker = percentSign().CStr();
    while (text.FindStartingAt(marker, pos)) {
        char const next = text.GetCh(pos + 1);
        // The strict comparison keeps the first of equal markers, so in "%1 %1" the leftmost is
        // filled.
        if (next >= '1' && next <= '9' && static_cast<unsigned int>(next - '0') < lowest) {
            lowest = static_cast<unsigned int>(next - '0');
            position = pos;
        }
        ++pos;
    }
    if (lowest == kNone)
        return false;
    number = lowest;
    return true;
}

XUString XUString::arg(XUString const& replacement, int) const
{
    return withMarkerReplaced(*this, replacement);
}

XUString XUString::arg(int value, int, int) const
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    return withMarkerReplaced(*this, XString(buf));
}
