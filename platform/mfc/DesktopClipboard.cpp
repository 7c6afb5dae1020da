#include "DesktopClipboard.h"

#include "foundation/XUtf8.h"

#include "OwnDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>

struct DesktopClipboard::Impl {
    Display* display = nullptr;
    Window window = 0;  // owns the selection, and receives what others give
    Atom clipboard = None;
    Atom utf8 = None;
    Atom targets = None;
    Atom incoming = None;  // the property of `window` that others' text is put in
    std::string text;      // what this program copied, while it holds the clipboard
    bool holding = false;

    // Takes every event that has come in, whether the descriptor announced it or a reply
    // brought it along.
    void ReadEvents()
    {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            Handle(event);
        }
    }

    void Handle(XEvent& event)
    {
        if (event.type == SelectionClear && event.xselectionclear.selection == clipboard) {
            // Another program copied; but the word may come late, after this one copied
            // again, which the server alone knows of.
            holding = XGetSelectionOwner(display, clipboard) == window;
            if (!holding)
                text.clear();
        } else if (event.type == SelectionRequest) {
            Answer(event.xselectionrequest);
        }
    }

    // Gives another program what this one copied, in the form it asks for when it is one
    // of ours; says no otherwise. A requester that is gone by now raises an error, which
    // the toolkit's handler drops.
    void Answer(const XSelectionRequestEvent& request)
    {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;
        // A requester of the old kind names no property: the target is the property.
        const Atom property = request.property != None ? request.property : request.target;
        if (holding && request.selection == clipboard && request.owner == window) {
            if (request.target == targets) {
                const Atom offered[] = {targets, utf8, XA_STRING};
                XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered), 3);
                reply.property = property;
            } else if (request.target == utf8 || request.target == XA_STRING) {
                const std::string bytes = request.target == utf8 ? text : XUtf8ToEightBit(text.data(), text.size());
                // What one request cannot carry is refused (a name never comes near).
                const long most = (XExtendedMaxRequestSize(display) ? XExtendedMaxRequestSize(display)
                                                                     : XMaxRequestSize(display)) * 4 - 64;
                if (static_cast<long>(bytes.size()) <= most) {
                    XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(bytes.data()),
                                    static_cast<int>(bytes.size()));
                    reply.property = property;
                }
            }
        }
        XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(display);
    }

    // Waits (until `until`) for the holder's answer to the request for `type`, handling
    // what else comes meanwhile: 1 when it put the text in `incoming`, 0 when it refused,
    // -1 when it did not answer in time.
    int AwaitAnswer(std::chrono::steady_clock::time_point until, Atom type)
    {
        for (;;) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == SelectionNotify && event.xselection.requestor == window &&
                    event.xselection.selection == clipboard && event.xselection.target == type)
                    return event.xselection.property != None ? 1 : 0;
                Handle(event);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return -1;
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(left.count()));
        }
    }

    // The text the holder put in `incoming`, as UTF-8; empty for anything but text in
    // one piece (a text too long for one request comes in parts, which a name never needs).
    std::string TakeIncoming()
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        std::string got;
        if (XGetWindowProperty(display, window, incoming, 0, 0x1FFFFFFF, True, AnyPropertyType, &type, &format, &count,
                               &remaining, &data) == Success &&
            data != nullptr && format == 8) {
            const char* bytes = reinterpret_cast<const char*>(data);
            if (type == utf8)
                got = XToTrustedUtf8(bytes, count);
            else if (type == XA_STRING)
                got = XEightBitToUtf8(bytes, count);
        }
        if (data)
            XFree(data);
        return got;
    }
};

DesktopClipboard::DesktopClipboard() : impl_(std::make_shared<Impl>())
{
    if (!AfxOpenOwnDisplay(impl_))
        return;
    Display* display = impl_->display;
    XSetWindowAttributes attributes{};
    impl_->window = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, CopyFromParent, InputOnly,
                                  CopyFromParent, 0, &attributes);
    impl_->clipboard = XInternAtom(display, "CLIPBOARD", False);
    impl_->utf8 = XInternAtom(display, "UTF8_STRING", False);
    impl_->targets = XInternAtom(display, "TARGETS", False);
    impl_->incoming = XInternAtom(display, "ORV_PASTED", False);
    XFlush(display);
}

DesktopClipboard::~DesktopClipboard()
{
    if (impl_->display)
        XDestroyWindow(impl_->display, impl_->window);
    AfxCloseOwnDisplay(*impl_);
}

void DesktopClipboard::Put(const std::string& text)
{
    Impl& clip = *impl_;
    if (!clip.display)
        return;
    clip.text = text;
    XSetSelectionOwner(clip.display, clip.clipboard, clip.window, CurrentTime);
    clip.holding = XGetSelectionOwner(clip.display, clip.clipboard) == clip.window;
    if (!clip.holding)
        clip.text.clear();
    AfxReadLaterWhatCameIn(impl_);
}

std::string DesktopClipboard::Get()
{
    Impl& clip = *impl_;
    if (!clip.display)
        return {};
    const Window holder = XGetSelectionOwner(clip.display, clip.clipboard);
    std::string got;
    if (holder == clip.window) {
        got = clip.holding ? clip.text : std::string();
    } else if (holder != None) {
        // UTF-8 first; Latin-1 from a holder that has no UTF-8. One deadline for both: a
        // holder that does not answer is not asked again.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMs);
        for (Atom type : {clip.utf8, static_cast<Atom>(XA_STRING)}) {
            XConvertSelection(clip.display, clip.clipboard, type, clip.incoming, clip.window, CurrentTime);
            XFlush(clip.display);
            const int answer = clip.AwaitAnswer(until, type);
            if (answer > 0)
                got = clip.TakeIncoming();
            if (answer != 0)
                break;
        }
    }
    AfxReadLaterWhatCameIn(impl_);
    return got;
}
