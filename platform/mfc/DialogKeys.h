#pragma once
// The dialog manager's keys: how the keyboard moves through a dialog's controls and
// answers for its buttons, as every dialog of the class library (and the settings page,
// a dialog inside the frame) expects. Controls that want a key for themselves (a list's
// arrows, an edit box's characters) say so with WM_GETDLGCODE and are left alone.

#include "Wnd.h"

#include <vector>

// Uses the key message `msg` for the dialog `dialog` when it is one of the dialog's keys:
// - Tab and Shift+Tab move the focus to the next or previous tab stop, round the end;
// - arrow keys on a radio button move to the next or previous one of its group and check it;
// - Enter presses the focused push button, else the default button (BS_DEFPUSHBUTTON,
//   else an "OK" button), when there is one that is enabled;
// - Escape, in a dialog of its own (not one inside another window), sends IDCANCEL;
// - Space presses the focused button.
// True when the key was used; the caller then does not deliver it.
bool AfxIsDialogMessage(HWND dialog, MSG* msg);

// The tab stops of `dialog` in tab order: its enabled descendants with WS_TABSTOP that
// are shown within it (those of a child dialog in their place). A group of radio buttons
// with a stop among them is one stop: its checked button, else its first stop.
std::vector<HWND> AfxTabStops(HWND dialog);

// Gives `control` the focus as the Tab key does: an edit box's text is selected whole.
void AfxFocusControl(HWND control);

// The default button of `dialog` (see AfxIsDialogMessage), or null.
HWND AfxDefaultButton(HWND dialog);

// The window that takes the keys typed at top-level `window`: the focus when it lies
// inside, else the first tab stop (which then takes the focus), else `window` itself. For
// a disabled window, the target in the dialog that holds it, or null when none does.
HWND AfxKeyTarget(HWND window);

// Whether `window` is `ancestor` or lies inside it.
bool AfxIsWithin(HWND window, HWND ancestor);
