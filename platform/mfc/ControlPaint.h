#pragma once
// The toolkit's face of the windows: how a window of the model and its children are
// drawn in the light look (frames, status bars, buttons, texts, icons, and the common
// controls from their models, with a focus mark on the control that has the keys), and
// what a press, drag, release or double click of the pointer does to them.

#include "win32/WinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

// Window texts, list items and messages may carry bytes from the driver, a file or the
// user: the toolkit gets them as they are when they are strict UTF-8 and as 8-bit
// characters otherwise, never as UTF-8 it would decode wrongly.
juce::String AfxToolkitText(const std::string& text);


// Draws `window` and its shown children into `area` of `g` (headless too, into an image).
void AfxPaintWindow(juce::Graphics& g, HWND window, juce::Rectangle<int> area);

// Where a child window lies in the client pixels of its top-level window.
juce::Rectangle<int> AfxAreaInTopLevel(HWND window);

enum class AfxPointerAction { Press, Drag, Release, DoubleClick };
// The pointer acted at `point` (client pixels of the top-level `window`, whose client
// origin is at `clientOnScreen` on the screen). A press gives the control under it the
// focus; a release over the button that was pressed clicks it; a list's header edges
// resize its columns and its scroll bar scrolls it; a drop-down list opens under its box. Nothing in a disabled window
// (or a disabled part of one) takes it. True when a control took it.
bool AfxPointerEvent(HWND window, juce::Point<int> point, AfxPointerAction action,
                     juce::Point<int> clientOnScreen = {});

// The wheel turned over top-level `window` at `point` (as above): a list under it scrolls,
// three rows a notch. True when one did.
bool AfxPointerWheel(HWND window, juce::Point<int> point, float deltaY);

// Opens the list of a drop-down list box under the box, as wide as it, its chosen entry
// lit, and lets the user choose; returns when it has closed. The presenter's drop-down
// handler (AfxSetDropDownHandler).
void AfxShowDropDownList(HWND combo);

// Shows the balloon an edit box's model holds, as a window of its own the desktop does
// not manage: above the box and pointing at it, so that it covers neither the box nor
// what lies under it in its window (under the whole window where the screen has no room
// above). Takes it away when the model holds none or the box is gone. The presenter's
// balloon handler (AfxSetBalloonHandler).
void AfxShowBalloon(HWND edit);
// Takes every balloon away, as the presenter goes.
void AfxCloseBalloons();

// The text offset of an edit box nearest to `x` pixels from its left edge.
int AfxEditOffsetAt(HWND edit, int x);

// Keeps the toolkit's own windows (menus, the drop-down list, the file chooser) drawn at
// the display's pace until the last of them has closed; called as one opens. Does
// nothing where the program runs without its presenter.
void AfxDrawWhileToolkitModal();
