#pragma once
// What the desktop reads of a window, read from the X server by the test itself (through
// Xlib, in XNativeWindow_test.cpp, where the X headers are): its name, what kind of window
// it says it is, its states and the window it asks to be kept above.

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

struct NativeWindowFacts
{
    std::string name;                // _NET_WM_NAME
    std::vector<std::string> types;  // _NET_WM_WINDOW_TYPE
    std::vector<std::string> states; // _NET_WM_STATE
    uintptr_t owner = 0;             // WM_TRANSIENT_FOR

    bool Has(std::vector<std::string> const& list, char const* atom) const
    {
        return std::find(list.begin(), list.end(), atom) != list.end();
    }
};

// Empty facts for a window without a native window.
NativeWindowFacts ReadNativeWindowFacts(juce::Component& window);

// The window's native window, as the server names it; 0 without one.
inline uintptr_t NativeWindowOf(juce::Component const& window)
{
    juce::ComponentPeer* peer = window.getPeer();
    return peer != nullptr ? reinterpret_cast<uintptr_t>(peer->getNativeHandle()) : 0;
}
