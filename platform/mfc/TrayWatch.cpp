#include "TrayWatch.h"

#include "OwnDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace {

Atom TraySelection(Display* display)
{
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    return XInternAtom(display, name.c_str(), False);
}

// A window manager marks the top-level clients it manages with WM_STATE, normal or iconic;
// a tray's docked icons are embedded, not managed.
bool ManagedByWindowManager(Display* display, Window window)
{
    const Atom wmState = XInternAtom(display, "WM_STATE", True);
    if (wmState == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    bool managed = false;
    if (XGetWindowProperty(display, window, wmState, 0, 1, False, wmState, &type, &format, &count, &remaining,
                           &data) == Success &&
        type == wmState && format == 32 && count == 1 && data) {
        const long state = *reinterpret_cast<const long*>(data);
        managed = state == NormalState || state == IconicState;
    }
    if (data)
        XFree(data);
    return managed;
}

int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

}  // namespace

struct TrayWatch::Impl {
    Display* display = nullptr;
    Window root = 0;
    Atom selection = None;
    Atom manager = None;
    std::function<void()> trayAppeared;

    // Takes every event that has come in, whether the descriptor announced it or a reply
    // brought it along.
    void ReadEvents()
    {
        bool appeared = false;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == manager &&
                static_cast<Atom>(event.xclient.data.l[1]) == selection)
                appeared = true;
        }
        if (appeared && trayAppeared)
            trayAppeared();
    }
};

TrayWatch::TrayWatch(std::function<void()> trayAppeared) : impl_(std::make_shared<Impl>())
{
    impl_->trayAppeared = std::move(trayAppeared);
    if (!AfxOpenOwnDisplay(impl_))
        return;
    Display* display = impl_->display;
    impl_->root = DefaultRootWindow(display);
    impl_->selection = TraySelection(display);
    impl_->manager = XInternAtom(display, "MANAGER", False);
    // A tray sends its MANAGER announcement to the root window for this mask.
    XSelectInput(display, impl_->root, StructureNotifyMask);
    XFlush(display);
}

TrayWatch::~TrayWatch()
{
    AfxCloseOwnDisplay(*impl_);
}

bool TrayWatch::TrayPresent()
{
    if (!impl_->display)
        return false;
    const bool present = XGetSelectionOwner(impl_->display, impl_->selection) != None;
    AfxReadLaterWhatCameIn(impl_);
    return present;
}

bool TrayWatch::IsDocked(unsigned long window)
{
    Display* display = impl_->display;
    if (!display || window == 0)
        return false;
    // The window may be gone by the time it is asked about: no fault of ours.
    XErrorHandler previous = XSetErrorHandler(IgnoreErrors);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    const bool known = XQueryTree(display, static_cast<Window>(window), &root, &parent, &children, &count) != 0;
    if (children)
        XFree(children);
    const bool docked = known && parent != 0 && parent != impl_->root &&
                        !ManagedByWindowManager(display, static_cast<Window>(window));
    XSync(display, False);
    XSetErrorHandler(previous);
    AfxReadLaterWhatCameIn(impl_);
    return docked;
}
