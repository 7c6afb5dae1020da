/*
 * Toolkit key presses become this program's key codes and modifier bits, and a key with its
 * modifiers becomes hot-key text. A key is looked up in the named-key table first. Capital letters
 * are then folded to lower case, and any other valid Unicode code point passes through as itself.
 * Caps lock, read from a parameter, counts as shift.
 */
#include "gui/views/XKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "foundation/XUtf8.h"
#include "gui/views/XGuiHooks.h"
#include "model/XParam.h"

namespace {

struct NamedKey
{
    int const& toolkitCode; // the toolkit's codes are run-time constants
    unsigned char code;
};

// F2 to F11 are taken as kXKeyF1 plus 1 to 10, and F12 has its own constant.
NamedKey const kNamedKeys[] = {
    {juce::KeyPress::spaceKey, kXKeySpace},
    {juce::KeyPress::returnKey, kXKeyReturn},
    {juce::KeyPress::escapeKey, kXKeyEscape},
    {juce::KeyPress::insertKey, kXKeyInsert},
    {juce::KeyPress::deleteKey, kXKeyDelete},
    {juce::KeyPress::backspaceKey, kXKeyBackspace},
    {juce::KeyPress::homeKey, kXKeyHome},
    {juce::KeyPress::endKey, kXKeyEnd},
    {juce::KeyPress::upKey, kXKeyUp},
    {juce::KeyPress::downKey, kXKeyDown},
    {juce::KeyPress::leftKey, kXKeyLeft},
    {juce::KeyPress::rightKey, kXKeyRight},
    {juce::KeyPress::pageUpKey, kXKeyPageUp},
    {juce::KeyPress::pageDownKey, kXKeyPageDown},
    {juce::KeyPress::F1Key, kXKeyF1},
    {juce::KeyPress::F2Key, kXKeyF1 + 1},
    {juce::KeyPress::F3Key, kXKeyF1 + 2},
    {juce::KeyPress::F4Key, kXKeyF1 + 3},
    {juce::KeyPress::F5Key, kXKeyF1 + 4},
    {juce::KeyPress::F6Key, kXKeyF1 + 5},
    {juce::KeyPress::F7Key, kXKeyF1 + 6},
    {juce::KeyPress::F8Key, kXKeyF1 + 7},
    {juce::KeyPress::F9Key, kXKeyF1 + 8},
    {juce::KeyPress::F10Key, kXKeyF1 + 9},
    {juce::KeyPress::F11Key, kXKeyF1 + 10},
    {juce::KeyPress::F12Key, kXKeyF12},
};

} // namespace

XKey GetXKeyFromJUCE(juce::KeyPress const& key)
{
    int const code = key.getKeyCode();
    // The table is searched before the character rules, so codes such as space and return map to
    // their named keys.
    for (NamedKey const& named : kNamedKeys)
        if (named.toolkitCode == code)
            return named.code;
    // For example, 'Q' (81) becomes 'q' (113). Shift is reported through the modifiers instead.
    if (code >= 'A' && code <= 'Z')
        return static_cast<XKey>(code - 'A' + 'a');
    // The toolkit gives a typed character as its code point, and its other keys codes
    // above every character (a flag bit set).
    if (code <= 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return static_cast<XKey>(code);
}

void GetKeyModifiers(KeyModifier& modifiers, juce::KeyPress const& key)
{
    juce::ModifierKeys const mods = key.getModifiers();
    uint32_t bits = 0;
    XParam* capsLock = GetGuiHooks().capsLockParam();
    // A caps-lock parameter whose value is exactly 1.0 sets shift even when the shift key is up.
    if ((capsLock != nullptr && capsLock->GetValue() == 1.0) || mods.isShiftDown())
        bits |= KeyModifier::kShiftMask;
    // Only the control key sets this bit; the command key sets none here.
    if (mods.isCtrlDown())
        bits |= KeyModifier::kControlMask;
    if (mods.isAltDown())
        bits |= KeyModifier::kAltMask;
    modifiers.bits = bits;
}

XString BuildHotKeyStr(XKey key, KeyModifier const& modifiers)
{
    XString text;
    // Key 0 gives empty text, whatever the modifiers are.
    if (key == 0)
        return text;
    // The prefixes always come in the order Ctrl, Alt, Shift: Ctrl and Shift with 'a' give
    // "Ctrl+Shift+a".
    if (modifiers.HasControl())
        text += "Ctrl+";
    if (modifiers.HasAlt())
        text += "Alt+";
    if (modifiers.HasShift())
        text += "Shift+";
    switch (key) {
    case kXKeyDelete: text += "DEL"; break;
    case kXKeyInsert: text += "INS"; break;
    case kXKeyLeft: text += "Left"; break;
    case kXKeyRight: text += "Right"; break;
    case kXKeyUp: text += "Up"; break;
    case kXKeyDown: text += "Down"; break;
    default: {
        // Every other key, including named ones such as Home and the function keys, is written as
        // the UTF-8 of its code.
        std::string character;
        XAppendUtf8(character, key);
        text += character.c_str();
        break;
    }
    }
    return text;
}
