#include "gui/dialogs/XTouchKey.h"

#include "model/XParam.h"
#include "runtime/XMessage.h"

namespace {

// Shared by every key: a held key and whether a toggling key was ever pressed (the
// text-entry dialog then releases Shift when it closes). Main thread only.
bool gButtonIsDown = false;
bool gKeyboardModifierKeyOn = false;

bool inside(XRect const& r, XPoint const& p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

} // namespace

XTouchKey::XTouchKey()
{
    SetTransparent(true);
    // The on-screen keys are for the pointer; the keyboard types into the text field, and
    // Tab passes the keys by.
    SetNoFocus(true);
}

XTouchKey::~XTouchKey() = default;

bool XTouchKey::IsAnyKeyDown()
{
    return gButtonIsDown;
}

bool XTouchKey::ModifierKeyWasUsed()
{
    return gKeyboardModifierKeyOn;
}

bool XTouchKey::hasMessage() const
{
    return GetMessage() != nullptr;
}

void XTouchKey::ParseDesc(XMessage& desc)
{
    XButton::ParseDesc(desc);
    ForEachStyleWord(desc, [this](XString const& word) {
        if (word.EqualsIgnoreCase("notmomentary"))
            m_Momentary = false;
    });
    // A character key without a label of its own shows the character it types (a
    // template's "label:1" would be read as a number, not a text).
    char const* name = nullptr;
    if (GetLabel().Length() == 0 && GetMessage() != nullptr && GetMessage()->FindString("value", &name) == kXNoErr) {
        XString const key = XString(name).GetLastPathWord();
        if (key.Length() == 1)
            SetLabel(key.CStr());
    }
}

bool XTouchKey::MouseDown(XPoint const& point, unsigned int button)
{
    if (m_Pressed)
        return true;
    if (button != kXMouseLeft || !IsEnabled())
        return XButton::MouseDown(point, button);
    m_Pressed = inside(GetBounds(true), point);
    if (!m_Pressed)
        return true;
    gButtonIsDown = true;
    Invoke();
    XParam* param = GetParam();
    if (!hasMessage() && param != nullptr) {
        if (!m_Momentary) {
            param->ReadValue(param->GetValue() == 0.0 ? 1.0 : 0.0, true);
            gKeyboardModifierKeyOn = true;
            return true;
        }
        param->ReadValue(1.0, true);
    }
    if (param == nullptr) {
        m_RepeatCount = 0;
        AddTimer(kXTouchKeyRepeatTimer, kXTouchKeyRepeatPeriod, false);
    }
    XButton::SetValue(1);
    return true;
}

bool XTouchKey::MouseUp(XPoint const&, unsigned int)
{
    if (!m_Pressed)
        return true;
    m_Pressed = false;
    RemoveTimer(kXTouchKeyRepeatTimer);
    m_RepeatCount = 0;
    gButtonIsDown = false;
    XParam* param = GetParam();
    if (param != nullptr && !hasMessage()) {
        if (m_Momentary)
            param->ReadValue(0.0, true);
        return true;
    }
    XButton::SetValue(0);
    Invalidate(GetBounds(true));
    return true;
}

void XTouchKey::TimerPulse(int timerId)
{
    if (!IsEnabled() || timerId != kXTouchKeyRepeatTimer || !m_Pressed || !IsVisible() || !m_RepeatEnabled
        || !gButtonIsDown)
        return;
    if (++m_RepeatCount > 4)
        Invoke();
}
