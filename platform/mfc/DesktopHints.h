#pragma once
// What a window of the program tells the desktop (a window manager, a task bar) beyond
// what the toolkit says: its name in the form desktops read first (_NET_WM_NAME, UTF-8),
// and, for a dialog, the window it belongs to (WM_TRANSIENT_FOR, with the dialog's window
// type), so that a window manager keeps it above that window, minimises it with it and
// gives it the keys back as the platform's owned windows behave; what its frame offers
// and, for a window that cannot be sized, its fixed size; and a modal dialog's state.
// Kept apart from the window layer's headers: it needs the X headers, whose names clash
// with that layer's.

#include <string>

// `window` and `owner` are the toolkit's native window handles (its peers'); a null owner
// leaves the window standing alone. Call before the window is first shown.
void AfxTellDesktopOwner(void* window, void* owner);
// The name as the desktop shows it; UTF-8.
void AfxTellDesktopName(void* window, const std::string& name);

// What the window's frame offers the user, for the window manager's buttons and menu
// (_MOTIF_WM_HINTS): always moving, and closing, minimising, maximising and sizing as
// asked. Written whether or not a window manager runs yet: one started later reads it.
struct AfxDesktopFunctions {
    bool close = false;
    bool minimise = false;
    bool maximise = false;
    bool resize = false;
};
void AfxTellDesktopFunctions(void* window, const AfxDesktopFunctions& functions);
// A window that cannot be sized says so in its size hints (WM_NORMAL_HINTS): its least and
// greatest size are both `width` by `height`; `x`, `y` and the size are where the program
// placed it.
void AfxTellDesktopFixedSize(void* window, int x, int y, int width, int height);
// A dialog that holds its owner until it is answered (_NET_WM_STATE_MODAL, with the
// dialog's window type). Call before the window is first shown.
void AfxTellDesktopModal(void* window);

// Whether the desktop has given `window` the keys: the server's input focus is on it. The
// toolkit hears of it a moment later.
bool AfxDesktopGaveKeys(void* window);
