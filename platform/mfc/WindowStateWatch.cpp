#include "WindowStateWatch.h"

#include "OwnDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <map>
#include <utility>
#include <vector>

namespace {

int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

// Asks the server with errors dropped: a watched window may be gone by then, no fault of ours.
class QuietErrors {
public:
    explicit QuietErrors(Display* display) : display_(display), previous_(XSetErrorHandler(IgnoreErrors)) {}
    ~QuietErrors()
    {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    Display* display_;
    XErrorHandler previous_;
};

}  // namespace

struct WindowStateWatch::Impl {
    Display* display = nullptr;
    Atom wmState = None;
    Atom netState = None;
    Atom hidden = None;
    std::function<void(unsigned long, bool)> changed;
    // Each watched window, and whether its manager has given it a state yet.
    std::map<Window, bool> said;

    // Normal (0), minimised (1), or -1 while the window manager does not manage it (no
    // window manager, a window not yet or no longer mapped).
    int StateOf(Window window)
    {
        int state = -1;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, wmState, 0, 2, False, wmState, &type, &format, &count, &remaining,
                               &data) == Success &&
            type == wmState && format == 32 && count >= 1 && data) {
            const long value = *reinterpret_cast<const long*>(data);
            state = value == IconicState ? 1 : value == NormalState ? 0 : -1;
        }
        if (data) {
            XFree(data);
            data = nullptr;
        }
        // A manager may mark a minimised window only here, its WM_STATE left normal.
        if (state == 0 &&
            XGetWindowProperty(display, window, netState, 0, 64, False, XA_ATOM, &type, &format, &count, &remaining,
                               &data) == Success &&
            type == XA_ATOM && format == 32 && data)
            for (unsigned long i = 0; i < count; ++i)
                if (reinterpret_cast<const Atom*>(data)[i] == hidden)
                    state = 1;
        if (data)
            XFree(data);
        return state;
    }

    // Takes every event waiting and says what changed once the batch is read. What comes
    // in while the batch's windows are asked about is read by the next round
    // (AfxReadAllThatCameIn): a manager writes WM_STATE a moment after _NET_WM_STATE.
    void ReadEvents()
    {
        std::map<Window, bool> touched;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == PropertyNotify && (event.xproperty.atom == wmState || event.xproperty.atom == netState))
                touched[event.xproperty.window] = true;
            else if (event.type == DestroyNotify && event.xdestroywindow.event == event.xdestroywindow.window)
                touched[event.xdestroywindow.window] = false;
        }
        std::vector<std::pair<Window, bool>> news;
        {
            QuietErrors quiet(display);
            for (const auto& entry : touched) {
                auto it = said.find(entry.first);
                if (it == said.end())
                    continue;
                if (!entry.second) {
                    said.erase(it);
                    continue;
                }
                // The state the manager first gives a window is the one the program asked
                // for (or is still asking for): only what the manager says afterwards is
                // its own doing. Said at each change, not only when it differs from the
                // last one read: a window minimised and given back before these events
                // were read reads as it was.
                const int state = StateOf(entry.first);
                if (state < 0)
                    continue;
                if (it->second)
                    news.emplace_back(entry.first, state == 1);
                it->second = true;
            }
        }
        for (const auto& change : news)
            if (changed)
                changed(change.first, change.second);
    }
};

WindowStateWatch::WindowStateWatch(std::function<void(unsigned long, bool)> changed)
    : impl_(std::make_shared<Impl>())
{
    impl_->changed = std::move(changed);
    if (!AfxOpenOwnDisplay(impl_))
        return;
    Display* display = impl_->display;
    // Made when missing: a window manager started later uses the same names.
    impl_->wmState = XInternAtom(display, "WM_STATE", False);
    impl_->netState = XInternAtom(display, "_NET_WM_STATE", False);
    impl_->hidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
}

WindowStateWatch::~WindowStateWatch()
{
    AfxCloseOwnDisplay(*impl_);
}

int WindowStateWatch::StateNow(unsigned long window)
{
    if (!impl_->display || window == 0)
        return -1;
    int state = -1;
    {
        QuietErrors quiet(impl_->display);
        state = impl_->StateOf(static_cast<Window>(window));
    }
    AfxReadLaterWhatCameIn(impl_);
    return state;
}

void WindowStateWatch::Watch(unsigned long window)
{
    Display* display = impl_->display;
    if (!display || window == 0)
        return;
    {
        QuietErrors quiet(display);
        XSelectInput(display, static_cast<Window>(window), PropertyChangeMask | StructureNotifyMask);
        impl_->said[static_cast<Window>(window)] = impl_->StateOf(static_cast<Window>(window)) >= 0;
    }
    AfxReadLaterWhatCameIn(impl_);
}
