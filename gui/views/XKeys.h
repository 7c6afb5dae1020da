#pragma once
// Keys as the framework sees them: key codes (the named keys below, or the character typed,
// letters 'A' to 'Z' lower-cased) and a set of modifier bits in which each modifier sets
// both bits of its group.
// The toolkit's key presses are translated here once, for views and for the application's
// hot keys alike, and the hot-key text that commands are registered under is built here.

#include <cstdint>

#include "foundation/XString.h"

namespace juce { class KeyPress; }

// Modifier bits of a key: test a modifier by its group mask.
struct KeyModifier
{
    static constexpr uint32_t kShiftMask = 3;
    static constexpr uint32_t kControlMask = 12;
    static constexpr uint32_t kAltMask = 48;

    uint32_t bits = 0;

    bool HasShift() const { return (bits & kShiftMask) != 0; }
    bool HasControl() const { return (bits & kControlMask) != 0; }
    bool HasAlt() const { return (bits & kAltMask) != 0; }
};

// A key code: a named key below (all under 128), or the character the key typed as its
// Unicode code point. A character beyond ASCII keeps its whole code: cut to a byte, "ě"
// (U+011B) was Escape and "ĉ" (U+0109) Tab. 0 is no key.
using XKey = uint32_t;

// Framework key codes of the named keys.
enum XKeyCode : unsigned char
{
    kXKeyHome = 1,
    kXKeyEnd = 4,
    kXKeyInsert = 5,
    kXKeyBackspace = 8,
    kXKeyTab = 9,
    kXKeyReturn = 10,
    kXKeyPageUp = 11,
    kXKeyPageDown = 12,
    kXKeyF1 = 15, // F1 to F12 are 15 to 26
    kXKeyF12 = 26,
    kXKeyEscape = 27,
    kXKeyLeft = 28,
    kXKeyRight = 29,
    kXKeyUp = 30,
    kXKeyDown = 31,
    kXKeySpace = 32,
    kXKeyDelete = 127,
};

// The framework key code of a toolkit key press: the named keys above, 'A' to 'Z' as
// lower case, any other character as itself; 0 for a key that is neither (the toolkit's
// F13 and on), which no view is given.
XKey GetXKeyFromJUCE(juce::KeyPress const& key);

// The modifier set of a key press, replacing whatever the set held. Caps lock of the
// on-screen keyboard counts as shift.
void GetKeyModifiers(KeyModifier& modifiers, juce::KeyPress const& key);

// The hot-key text of a key: "Ctrl+", "Alt+", "Shift+" as the modifiers say, then the key
// ("DEL", "INS", "Left", "Right", "Up", "Down" or the character itself, in UTF-8). Empty
// for key 0.
XString BuildHotKeyStr(XKey key, KeyModifier const& modifiers);
