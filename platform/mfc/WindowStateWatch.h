#pragma once
// What a window manager does to the program's top-level windows on its own: it minimises
// one (from its frame's button, its menu, or another program's request) and gives it back
// (from a task bar or its window list), and says so in the window's WM_STATE (iconic or
// normal) and _NET_WM_STATE (hidden or not). The toolkit neither tells its components of
// this nor offers a way to hear it, so the window layer's idea of a minimised window is
// kept in step from here.
//
// One connection of its own to the display, read on the toolkit's message thread when it
// has something to say; nothing polls.

#include <functional>
#include <memory>

class WindowStateWatch {
public:
    // `changed` runs on the message thread with a watched window (an X window id) and
    // whether the window manager now shows it minimised, each time the manager changes
    // the window's state after the first state it gave it (which is the program's
    // request). A window the manager does not (or no longer) manage says nothing.
    explicit WindowStateWatch(std::function<void(unsigned long window, bool minimised)> changed);
    ~WindowStateWatch();
    WindowStateWatch(const WindowStateWatch&) = delete;
    WindowStateWatch& operator=(const WindowStateWatch&) = delete;

    // Watches a window from now until it is destroyed.
    void Watch(unsigned long window);

    // How the window manager shows `window` now, asked of the X server: minimised (1),
    // normal (0), or -1 where no manager keeps it (none runs, or it is not mapped).
    int StateNow(unsigned long window);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;  // shared with the loop's callbacks, which may outlive it
};
