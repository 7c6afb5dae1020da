#pragma once
// XTouchKey: a key of the on-screen keyboard ("touchkey" in templates). A press inside it
// sends its message at once (a key press for the text-entry dialog) and, held, again from
// the fifth pulse of an 80 ms repeat timer on, every pulse, until it is let go. A key
// bound to a parameter instead of a message is a modifier: it sets the parameter to 1
// while held, or, with the style word "notmomentary", toggles it at each press (Caps Lock
// and Shift are such keys). Its look is the button's.

#include <cstdint>

#include "gui/controls/XButton.h"

// The repeat timer of a held key and its period.
constexpr int32_t kXTouchKeyRepeatTimer = 4001;
constexpr uint32_t kXTouchKeyRepeatPeriod = 80;

class XTouchKey : public XButton
{
public:
    XTouchKey();
    ~XTouchKey() override;

    // The button's keys, then the style word "notmomentary". A key that types one
    // character and has no label is labelled with that character.
    void ParseDesc(XMessage& desc) override;
    bool MouseDown(XPoint const& point, unsigned int button) override;
    bool MouseUp(XPoint const& point, unsigned int buttons) override;
    void TimerPulse(int timerId) override;

    bool IsPressed() const { return m_Pressed; }
    bool IsMomentary() const { return m_Momentary; }

    // True while any touch key is held; set once any toggling key has been pressed.
    static bool IsAnyKeyDown();
    static bool ModifierKeyWasUsed();

private:
    bool hasMessage() const;

    bool m_Pressed = false;
    bool m_Momentary = true;
    bool m_RepeatEnabled = true;
    int32_t m_RepeatCount = 0;
};
