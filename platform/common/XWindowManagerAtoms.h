#pragma once
// The window manager's names, made on the X display before a program's toolkit connects.
// Both panels' starts make them; the X library's headers stay out of their files.

// Made before the toolkit starts and kept until it has connected to the display. The
// toolkit only looks up the window manager's atoms (the close request's among them), and a
// display without a window manager has none of them: the toolkit then sends None in their
// place, which the server refuses (debug builds print every refusal) and the window loses
// its close request. A window manager started after the program then meets a window that
// names no close request, and its close kills the program; and the toolkit asks the
// manager to minimise a window only through WM_CHANGE_STATE, which it leaves unsent
// without the name. It also writes what a window's frame offers (_MOTIF_WM_HINTS: no frame
// at all for a window that draws its own) only where that name exists, and a window
// manager started after the program framed such a window with a title bar of its own. They
// are made here on a connection of its own, held until the toolkit's is open so that the
// server does not reset and forget them in between.
class XWindowManagerAtoms {
public:
    XWindowManagerAtoms();
    ~XWindowManagerAtoms();
    XWindowManagerAtoms(const XWindowManagerAtoms&) = delete;
    XWindowManagerAtoms& operator=(const XWindowManagerAtoms&) = delete;

private:
    void* m_Display = nullptr;
};
