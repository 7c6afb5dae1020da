#pragma once
// What a window of the program tells the desktop (a window manager, a task bar) beyond
// what the toolkit says: its name in the form desktops read first (_NET_WM_NAME, UTF-8),
// and, for a dialog, the window it belongs to (WM_TRANSIENT_FOR, with the dialog's window
// type), so that a window manager keeps it above that window, minimises it with it and
// gives it the keys back as the platform's owned windows behave. Kept apart from the
// window layer's headers: it needs the X headers, whose names clash with that layer's.

#include <string>

// `window` and `owner` are the toolkit's native window handles (its peers'); a null owner
// leaves the window standing alone. Call before the window is first shown.
void AfxTellDesktopOwner(void* window, void* owner);
// The name as the desktop shows it; UTF-8.
void AfxTellDesktopName(void* window, const std::string& name);
