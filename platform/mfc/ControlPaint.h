#pragma once
// The toolkit's face of the common controls: how a list view, trackbar, combo box,
// progress bar, edit box, radio button or group box is drawn from its model, and what a
// press, drag or double click of the pointer does to it. The presenter of the windows
// asks these first and falls back to its own drawing when they decline.

#include "win32/WinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

// Window texts, list items and messages may carry bytes from the driver, a file or the
// user: the toolkit gets them as they are when they are strict UTF-8 and as 8-bit
// characters otherwise, never as UTF-8 it would decode wrongly.
juce::String AfxToolkitText(const std::string& text);

// Draws `window` into `area` when it is one of the common controls; false otherwise.
bool AfxPaintCommonControl(juce::Graphics& g, HWND window, juce::Rectangle<int> area);

enum class AfxPointerAction { Press, Drag, DoubleClick };
// The pointer acted at `point` (client pixels of the top-level `window`); true when a
// common control under it took the action.
bool AfxCommonControlPointer(HWND window, juce::Point<int> point, AfxPointerAction action);
