/*
 * Interns the window manager's names on a display connection of its own, creating any that are
 * missing, and holds that connection until destruction; without a display it holds nothing.
 */
#include "platform/common/XWindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <initializer_list>

XWindowManagerAtoms::XWindowManagerAtoms()
{
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    for (const char* name : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                             "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                             "_MOTIF_WM_HINTS"})
        XInternAtom(display, name, False);
    // A round trip, so that every name exists before the constructor returns.
    XSync(display, False);
    m_Display = display;
}

XWindowManagerAtoms::~XWindowManagerAtoms()
{
    if (m_Display != nullptr)
        XCloseDisplay(static_cast<::Display*>(m_Display));
}
