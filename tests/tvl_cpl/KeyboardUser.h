#pragma once
// The person at the keyboard, as the presenter hands keys on: each key goes to the focus
// inside the top-level window it was typed at (AfxKeyTarget) through the thread's queue,
// a typed character follows its key as WM_CHAR, and the queue is pumped.

#include "platform/mfc/DialogKeys.h"
#include "platform/win32/WinUser.h"

#include <cctype>
#include <string>

inline void PressKey(HWND top, UINT virtualKey, UINT modifiers = 0)
{
    winuser::PostKeyDown(AfxKeyTarget(top), virtualKey, modifiers);
    winuser::PumpMessages();
}

inline void TypeText(HWND top, const std::string& text)
{
    for (char c : text) {
        const HWND target = AfxKeyTarget(top);
        const bool letter = std::isalnum(static_cast<unsigned char>(c)) != 0;
        if (letter || c == ' ')
            winuser::PostKeyDown(target, letter ? static_cast<UINT>(std::toupper(static_cast<unsigned char>(c))) : VK_SPACE,
                                 std::isupper(static_cast<unsigned char>(c)) ? winuser::kShiftKey : 0u);
        winuser::PostCharacter(target, static_cast<unsigned char>(c));
        winuser::PumpMessages();
    }
}

// Types one character of any language (its code): text alone, with no key of its own.
inline void TypeCharacter(HWND top, UINT character)
{
    winuser::PostCharacter(AfxKeyTarget(top), character);
    winuser::PumpMessages();
}
