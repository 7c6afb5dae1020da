#pragma once
// What the desktop's notification area is doing, asked of the X display itself: whether a
// tray is there, whether a window of ours has really been docked into it, and when a tray
// appears (it announces itself with a MANAGER message on the root window). A tray that
// comes up after the program, as the desktop's panel often does at log-in, then gets the
// program's icons; and a window is only hidden into a tray that holds its icon.
//
// One connection of its own to the display, read on the toolkit's message thread when it
// has something to say; nothing polls.

#include <functional>
#include <memory>

class TrayWatch {
public:
    // trayAppeared runs on the message thread whenever a tray announces itself.
    explicit TrayWatch(std::function<void()> trayAppeared);
    ~TrayWatch();
    TrayWatch(const TrayWatch&) = delete;
    TrayWatch& operator=(const TrayWatch&) = delete;

    // Some client holds the screen's tray selection.
    bool TrayPresent();
    // The window (an X window id) sits inside a tray: taken off the root window by another
    // client, and not as a window manager's framed client, which is what a tray that
    // never docks it leaves it as.
    bool IsDocked(unsigned long window);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;  // shared with the loop's callbacks, which may outlive it
};
