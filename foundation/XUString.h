#pragma once
// XUString: text for user messages with numbered markers "%1" to "%9". A message is
// written once and arg() fills its lowest-numbered marker per call, so translations may
// put the variable parts in any order. Stored and shared exactly like an XString.

#include "foundation/XString.h"

class XUString : public XString
{
public:
    XUString(XString const& other) noexcept : XString(other) {}
    XUString(char const* text) : XString(text) {}
    ~XUString() = default;

    // The text with its lowest-numbered marker replaced; this object is unchanged.
    // The trailing arguments are accepted and ignored.
    XUString arg(XUString const& replacement, int unused = 0) const;
    XUString arg(int value, int unused1 = 0, int unused2 = 0) const;
};

// Finds the marker with the lowest number (the leftmost of equals): its number and the
// index of its '%'. False when the text holds no marker.
bool FindLowestNumberedOccurrence(XUString const& text, unsigned int& number, unsigned int& position);
