#pragma once
// The view system's one place that talks to the X server beneath the toolkit: whether there
// is a display at all, the real-time modifier and mouse queries that need one, and keeping
// a window above its owner. The toolkit's old add-to-desktop call took a parent window for
// that; today's takes a native window to embed into instead, so stacking is asked of the
// window manager through the window's WM_TRANSIENT_FOR property. (The window manager's
// names, made before the toolkit starts, are shared with the card panel:
// platform/common/XWindowManagerAtoms.h.)

#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

// True when the toolkit has an open connection to an X display.
bool XHaveDisplay();
// True when windows can be put on the desktop: the toolkit's connection to the display is
// made (when it is not yet) and succeeds.
bool XDesktopAvailable();
// Makes the toolkit's window system (when it is not made yet), connected to the display
// DISPLAY names. Without DISPLAY the toolkit would take the first local display on its own;
// a program of the framework started without DISPLAY has no display instead, as X programs
// have none, until the toolkit shuts down. Called before anything of the toolkit may need
// the display (asking for the desktop, the mouse or a window).
void XStartWindowSystem();

// True when the toolkit is connected to a display that has a screen to show windows on.
bool XScreenAvailable();

// The toolkit's real-time modifiers and mouse position; without a display, the modifiers
// of the last event and the origin.
juce::ModifierKeys XRealtimeModifiers();
juce::Point<int> XRealtimeMousePosition();

// Puts the window on the desktop with the toolkit's style flags and, when an owner is given
// and both have native windows, keeps it above the owner (WM_TRANSIENT_FOR). Every window
// other than the main one is added this way, with the main window as owner.
void XAddToDesktop(juce::Component& window, int styleFlags, juce::Component* owner);
// Keeps a window already on the desktop above the owner (WM_TRANSIENT_FOR), for windows the
// toolkit puts on the desktop itself. Nothing without an owner or native windows.
void XSetOwner(juce::Component& window, juce::Component* owner);

// Tells the desktop that the window is a dialog that holds the windows below it until it
// is answered (_NET_WM_WINDOW_TYPE_DIALOG, and _NET_WM_STATE_MODAL added to its states): a
// window manager keeps it above its owner, decorates it as a dialog and sends the user back
// to it. Called while the window is not shown, as a window manager reads both when the
// window is mapped. Nothing without a native window.
void XMarkModalDialog(juce::Component& window);

// Tells the desktop that the window cannot be sized: its least and greatest size are both
// its size (WM_NORMAL_HINTS), so that a window manager offers neither sizing nor
// maximising it. The toolkit writes that for a window without its resizable flag and then,
// each time it places the window, writes the hints again with only the place and size: it
// does so when the window is moved or sized, and also at a paint, when it makes the
// window's picture anew (the first time, and again after a few idle seconds). Called after
// each; the hints are written only when they lack the fixed size, so that a window manager
// is not made to read them again at every paint. Nothing for a window with the resizable
// flag, or without a native window.
void XSayFixedSize(juce::Component& window);

// Brings the window in front of the others, and asks for the keyboard. The toolkit only
// asks a window manager for it; the window is also raised itself, which a window manager
// honours as a request and which, without one, is all there is.
void XBringToFront(juce::Component& window);

// Gives the window's native window its title wherever the desktop reads one: the old name
// properties the toolkit sets (WM_NAME, WM_ICON_NAME) and the ones task bars and window
// switchers read first (_NET_WM_NAME, _NET_WM_ICON_NAME). Nothing without a native window.
void XSetWindowTitle(juce::Component& window, juce::String const& title);

// The native window the window is kept above, 0 when none (or no display).
uintptr_t XGetTransientFor(juce::Component& window);

// Sends what the toolkit has queued for the X server (drawn pictures among it) now. The
// toolkit only sends when its connection is next read or its buffer fills, and a framework
// program waits on its own port in between: what it drew would reach the screen only at
// the next event or timer.
void XFlushToServer();

// Whether a compositing manager blends windows with what lies below them. Without one,
// the server blends a see-through window itself, in software, at every change.
bool XWindowsBlend();

// Gives the window the outline of the picture's opaque pixels (alpha at least half), the
// picture lying at left, top in the window: what lies outside shows what is below the
// window, which can then be drawn opaque. False where the display cannot shape windows.
bool XShapeToPicture(juce::Component& window, juce::Image const& picture, int left, int top);

// The toolkit takes events from the display only when its loop sees the connection ready
// to read. Every flush of the connection (the framework flushes after each drawing) and
// every call that waits for the server reads all events that arrived meanwhile into the
// connection's queue, where the loop no longer sees them: they waited there until the
// server happened to send something more just before the loop looked. With a timer always
// due, the loop never waits for the connection and clicks and keys waited for seconds. This
// reads what the connection holds and, when any event is queued, has the toolkit take them
// all now; true when it did. Nothing without a display. The framework's loops call it at
// every turn, before they dispatch or wait.
bool XDispatchQueuedEvents();
