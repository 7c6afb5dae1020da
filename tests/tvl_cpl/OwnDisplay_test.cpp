// A watcher's own display connection, as the window-state watch, the tray watch and the
// clipboard use one: what comes in while the watcher asks the X server about what it read
// is read too, at once, though the descriptor no longer shows it.

#include "ToolkitEnvironment.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>

// Last: the X headers define short macro names.
#include "platform/mfc/OwnDisplay.h"

#include <X11/Xatom.h>

namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

namespace {

constexpr int kWaitMs = 20000;

// Watches a property of a window of its own, which another program changes. Having read
// the first change it asks the server about it (a sync, as the window-state watch asks for
// the window's state), and the other program changes the property again meanwhile: the
// word of it comes in with the answer.
struct PropertyWatcher {
    Display* display = nullptr;
    Display* other = nullptr;
    Window window = 0;
    Atom property = None;
    int changes = 0;

    void ReadEvents()
    {
        bool read = false;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == PropertyNotify && event.xproperty.atom == property) {
                ++changes;
                read = true;
            }
        }
        if (read && changes == 1) {
            Change();
            XSync(display, False);
        }
    }
    void Change()
    {
        const long value = changes;
        XChangeProperty(other, window, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
        XSync(other, False);
    }
};

TEST(OwnDisplay, WhatCameInWithTheWatchersOwnAnswerIsReadAtOnce)
{
    auto watcher = std::make_shared<PropertyWatcher>();
    ASSERT_TRUE(AfxOpenOwnDisplay(watcher));
    Display* display = watcher->display;
    watcher->other = XOpenDisplay(nullptr);
    ASSERT_NE(watcher->other, nullptr);
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    watcher->window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                                    CopyFromParent, CWEventMask, &attributes);
    watcher->property = XInternAtom(display, "ORV_WATCHED", False);
    XSync(display, False);

    watcher->Change();
    EXPECT_TRUE(WaitUntil(
        [&] {
            juce::dispatchNextMessageOnSystemQueue(true);
            return watcher->changes == 2;
        },
        kWaitMs))
        << "the second change waits unread (read " << watcher->changes << ")";

    XDestroyWindow(display, watcher->window);
    XCloseDisplay(watcher->other);
    AfxCloseOwnDisplay(*watcher);
}

}  // namespace
