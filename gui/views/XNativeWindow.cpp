#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "gui/views/XNativeWindow.h"

#include "gui/views/XGuiLoop.h"

#include <X11/extensions/shape.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <cstdlib>
#include <cstring>
#include <vector>

// The window property is set through libX11 itself, which the view layer links. Linked,
// the library also stays loaded when the toolkit lets go of its own handle at shut-down:
// unloaded, it would strand the caches it keeps for the process.

namespace {

::Display* openDisplay()
{
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowing != nullptr ? windowing->getDisplay() : nullptr;
}

::Window nativeWindowOf(juce::Component& component)
{
    juce::ComponentPeer* peer = component.getPeer();
    return peer != nullptr ? reinterpret_cast<::Window>(peer->getNativeHandle()) : 0;
}

} // namespace

bool XHaveDisplay()
{
    return openDisplay() != nullptr;
}

void XStartWindowSystem()
{
    if (juce::XWindowSystem::getInstanceWithoutCreating() != nullptr)
        return;
    char const* const named = std::getenv("DISPLAY");
    if (named != nullptr && *named != '\0') {
        juce::XWindowSystem::getInstance();
        return;
    }
    // The toolkit reads DISPLAY only while it connects, and falls back to the first local
    // display when it is unset or empty. Named for that moment as a display no server
    // answers to (no ':', so no connection is even tried), it connects to none, and the
    // window system it keeps till it shuts down has no display, as an X program started
    // without DISPLAY has none.
    bool const wasSet = named != nullptr;
    setenv("DISPLAY", "none", 1);
    juce::XWindowSystem::getInstance();
    if (wasSet)
        setenv("DISPLAY", "", 1);
    else
        unsetenv("DISPLAY");
}

bool XDesktopAvailable()
{
    if (XHaveDisplay())
        return true;
    // Made on first use; without a display it stays without a connection.
    XStartWindowSystem();
    return XHaveDisplay();
}

bool XScreenAvailable()
{
    return XDesktopAvailable() && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

juce::ModifierKeys XRealtimeModifiers()
{
    // The toolkit's query reads the pointer from the server and would use a null
    // connection headless.
    if (!XHaveDisplay())
        return juce::ModifierKeys::currentModifiers;
    return juce::ComponentPeer::getCurrentModifiersRealtime();
}

juce::Point<int> XRealtimeMousePosition()
{
    if (!XHaveDisplay())
        return {};
    return juce::Desktop::getMousePosition();
}

void XAddToDesktop(juce::Component& window, int styleFlags, juce::Component* owner)
{
    XReadyForDesktop(window);
    window.addToDesktop(styleFlags);
    XSetOwner(window, owner);
}

void XSetOwner(juce::Component& window, juce::Component* owner)
{
    ::Display* display = openDisplay();
    if (owner == nullptr || display == nullptr)
        return;
    ::Window const child = nativeWindowOf(window);
    ::Window const parent = nativeWindowOf(*owner);
    if (child == 0 || parent == 0)
        return;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XChangeProperty(display, child, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char const*>(&parent), 1);
    XFlush(display);
}

void XMarkModalDialog(juce::Component& window)
{
    ::Display* display = openDisplay();
    ::Window const native = nativeWindowOf(window);
    if (display == nullptr || native == 0)
        return;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // Made when missing: without a window manager nobody has made them, and a window manager
    // started later still reads them.
    Atom const type = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, native, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char const*>(&type), 1);
    // The toolkit's own states (kept off the task bar, always on top) stay.
    Atom const states = XInternAtom(display, "_NET_WM_STATE", False);
    Atom const modal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
    Atom kind = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    bool marked = false;
    if (XGetWindowProperty(display, native, states, 0, 64, False, XA_ATOM, &kind, &format, &count, &remaining, &data)
            == Success
        && kind == XA_ATOM && format == 32 && data != nullptr)
        for (unsigned long i = 0; i < count && !marked; ++i)
            marked = reinterpret_cast<Atom const*>(data)[i] == modal;
    if (data != nullptr)
        XFree(data);
    if (!marked)
        XChangeProperty(display, native, states, XA_ATOM, 32, PropModeAppend,
                        reinterpret_cast<unsigned char const*>(&modal), 1);
    XFlush(display);
}

void XSayFixedSize(juce::Component& window)
{
    ::Display* display = openDisplay();
    juce::ComponentPeer* peer = window.getPeer();
    ::Window const native = nativeWindowOf(window);
    if (display == nullptr || native == 0 || (peer->getStyleFlags() & juce::ComponentPeer::windowIsResizable) != 0)
        return;
    // In the display's pixels, as the toolkit places the window.
    juce::Rectangle<int> const bounds = (peer->getBounds().toDouble() * peer->getPlatformScaleFactor()).toNearestInt();
    if (bounds.isEmpty())
        return;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr)
        return;
    long supplied = 0;
    bool const said = XGetWMNormalHints(display, native, hints, &supplied) != 0
                      && (hints->flags & (PMinSize | PMaxSize)) == (PMinSize | PMaxSize)
                      && hints->min_width == bounds.getWidth() && hints->max_width == bounds.getWidth()
                      && hints->min_height == bounds.getHeight() && hints->max_height == bounds.getHeight();
    if (said) {
        XFree(hints);
        return;
    }
    // The place and size the toolkit's last hints said, and the least and greatest size
    // they dropped.
    hints->flags = PMinSize | PMaxSize | USPosition | USSize;
    hints->x = bounds.getX();
    hints->y = bounds.getY();
    hints->width = hints->min_width = hints->max_width = bounds.getWidth();
    hints->height = hints->min_height = hints->max_height = bounds.getHeight();
    XSetWMNormalHints(display, native, hints);
    XFree(hints);
    XFlush(display);
}

void XBringToFront(juce::Component& window)
{
    window.toFront(true);
    ::Display* display = openDisplay();
    ::Window const native = nativeWindowOf(window);
    if (display == nullptr || native == 0)
        return;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XRaiseWindow(display, native);
    XFlush(display);
}

void XFlushToServer()
{
    ::Display* display = openDisplay();
    if (display == nullptr)
        return;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XFlush(display);
}

bool XWindowsBlend()
{
    return XHaveDisplay() && juce::Desktop::canUseSemiTransparentWindows();
}

bool XShapeToPicture(juce::Component& window, juce::Image const& picture, int left, int top)
{
    ::Display* display = openDisplay();
    ::Window const native = nativeWindowOf(window);
    if (display == nullptr || native == 0 || !picture.isValid())
        return false;
    double const scale = window.getPeer()->getPlatformScaleFactor();
    auto const physical = [scale](int v) { return static_cast<int>(v * scale + 0.5); };
    // Each row's runs of opaque pixels, top to bottom and left to right, as the server
    // takes them fastest.
    std::vector<XRectangle> runs;
    juce::Image::BitmapData const pixels(picture, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < picture.getHeight(); ++y) {
        short const rowTop = static_cast<short>(physical(top + y));
        unsigned short const height = static_cast<unsigned short>(physical(top + y + 1) - rowTop);
        int x = 0;
        while (x < picture.getWidth()) {
            while (x < picture.getWidth() && pixels.getPixelColour(x, y).getAlpha() < 128)
                ++x;
            int const start = x;
            while (x < picture.getWidth() && pixels.getPixelColour(x, y).getAlpha() >= 128)
                ++x;
            if (x > start && height > 0) {
                short const runLeft = static_cast<short>(physical(left + start));
                runs.push_back({runLeft, rowTop, static_cast<unsigned short>(physical(left + x) - runLeft), height});
            }
        }
    }
    juce::XWindowSystemUtilities::ScopedXLock lock;
    int event = 0, error = 0;
    if (!XShapeQueryExtension(display, &event, &error))
        return false;
    XShapeCombineRectangles(display, native, ShapeBounding, 0, 0, runs.data(), static_cast<int>(runs.size()),
                            ShapeSet, YXBanded);
    XFlush(display);
    return true;
}

uintptr_t XGetTransientFor(juce::Component& window)
{
    ::Display* display = openDisplay();
    ::Window const child = nativeWindowOf(window);
    if (display == nullptr || child == 0)
        return 0;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    uintptr_t owner = 0;
    if (XGetWindowProperty(display, child, XA_WM_TRANSIENT_FOR, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &remaining, &data) == Success
        && type == XA_WINDOW && format == 32 && count == 1 && data != nullptr)
        owner = static_cast<uintptr_t>(*reinterpret_cast<::Window const*>(data));
    if (data != nullptr)
        XFree(data);
    return owner;
}

bool XDispatchQueuedEvents()
{
    ::Display* display = openDisplay();
    if (display == nullptr)
        return false;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        // Reads what the connection holds without waiting; counts what was read before.
        if (XEventsQueued(display, QueuedAfterReading) == 0)
            return false;
    }
    // The toolkit's own handler of the connection, as its loop calls it when the connection
    // can be read: it takes every event queued, one after another.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(ConnectionNumber(display));
    return true;
}

void XSetWindowTitle(juce::Component& window, juce::String const& title)
{
    juce::ComponentPeer* peer = window.getPeer();
    if (peer == nullptr)
        return;
    peer->setTitle(title); // WM_NAME and WM_ICON_NAME
    ::Display* display = openDisplay();
    ::Window const native = nativeWindowOf(window);
    if (display == nullptr || native == 0)
        return;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    Atom const utf8 = XInternAtom(display, "UTF8_STRING", False);
    char const* text = title.toRawUTF8();
    auto const length = static_cast<int>(std::strlen(text));
    for (char const* name : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
        XChangeProperty(display, native, XInternAtom(display, name, False), utf8, 8, PropModeReplace,
                        reinterpret_cast<unsigned char const*>(text), length);
    XFlush(display);
}
