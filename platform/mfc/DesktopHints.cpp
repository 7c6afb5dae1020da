// Writes window-manager properties onto the toolkit's native X windows, using the toolkit's own
// display connection and its table of X functions. Each call takes the toolkit's X lock before
// touching the server. Each returns without effect when the toolkit has no display yet or the
// handle is null. The owner call and the modal call both set the window type to dialog. The frame
// call packs a five-long hints array, the fixed-size call fills and frees a size-hints record, and
// the focus call reads the server's focus back.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "DesktopHints.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace {

::Display* ToolkitDisplay()
{
    // Does not create the windowing system: before the toolkit has opened its display this gives
    // null, and every call below then does nothing.
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowing != nullptr ? windowing->getDisplay() : nullptr;
}

// The toolkit calls every window a normal one; an owned or modal window is a dialog.
void SayDialog(::Display* display, ::Window handle, juce::X11Symbols* x)
{
    // PropModeReplace with a single atom leaves the dialog type as the window's only type,
    // replacing whatever the toolkit wrote there.
    const Atom dialog = x->xInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    x->xChangeProperty(display, handle, x->xInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                       PropModeReplace, reinterpret_cast<const unsigned char*>(&dialog), 1);
}

}  // namespace

void AfxTellDesktopOwner(void* window, void* owner)
{
    ::Display* display = ToolkitDisplay();
    if (display == nullptr || window == nullptr)
        return;
    const auto handle = reinterpret_cast<::Window>(window);
    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const Atom transientFor = x->xInternAtom(display, "WM_TRANSIENT_FOR", False);
    // A null owner only removes WM_TRANSIENT_FOR; a dialog type written by an earlier call stays.
    if (owner == nullptr) {
        x->xDeleteProperty(display, handle, transientFor);
        return;
    }
    const auto ownerHandle = reinterpret_cast<::Window>(owner);
    x->xChangeProperty(display, handle, transientFor, XA_WINDOW, 32, PropModeReplace,
                       reinterpret_cast<const unsigned char*>(&ownerHandle), 1);
    // The dialog type is written only when an owner is given, after the transient-for property.
    SayDialog(display, handle, x);
}

void AfxTellDesktopName(void* window, const std::string& name)
{
    ::Display* display = ToolkitDisplay();
    if (display == nullptr || window == nullptr)
        return;
    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const Atom utf8 = x->xInternAtom(display, "UTF8_STRING", False);
    // Both properties get the same bytes, with format 8 and the string's byte count, so no
    // terminating zero is stored.
    for (const char* property : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
        x->xChangeProperty(display, reinterpret_cast<::Window>(window), x->xInternAtom(display, property, False),
                           utf8, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(name.data()),
                           static_cast<int>(name.size()));
}

void AfxTellDesktopFunctions(void* window, const AfxDesktopFunctions& functions)
{
    ::Display* display = ToolkitDisplay();
    if (display == nullptr || window == nullptr)
        return;
    // The hints' five fields: which of the two that follow count, the functions, the
    // decorations, and two this program leaves alone.
    enum : long { kFunctions = 1, kDecorations = 2 };
    enum : long { kFuncResize = 2, kFuncMove = 4, kFuncMinimise = 8, kFuncMaximise = 16, kFuncClose = 32 };
    enum : long { kDecorBorder = 2, kDecorResizeHandle = 4, kDecorTitle = 8, kDecorMenu = 16,
                  kDecorMinimise = 32, kDecorMaximise = 64 };
    // Worked example: with every flag false, the functions are move alone (4) and the decorations
    // are border, title and menu (2|8|16 = 26). With every flag true they become 62 and 126.
    long hints[5] = {kFunctions | kDecorations, kFuncMove, kDecorBorder | kDecorTitle | kDecorMenu, 0, 0};
    if (functions.close)
        hints[1] |= kFuncClose;
    if (functions.minimise) {
        hints[1] |= kFuncMinimise;
        hints[2] |= kDecorMinimise;
    }
    if (functions.maximise) {
        hints[1] |= kFuncMaximise;
        hints[2] |= kDecorMaximise;
    }
    if (functions.resize) {
        hints[1] |= kFuncResize;
        hints[2] |= kDecorResizeHandle;
    }
    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // Made when missing: the toolkit writes these hints only where a window manager already
    // made the name, and one started later found a window that could be maximised and sized.
    const Atom motif = x->xInternAtom(display, "_MOTIF_WM_HINTS", False);
    // The property's type is the same atom as its name, holding five 32-bit items taken from the
    // longs above.
    x->xChangeProperty(display, reinterpret_cast<::Window>(window), motif, motif, 32, PropModeReplace,
                       reinterpret_cast<const unsigned char*>(hints), 5);
}

void AfxTellDesktopFixedSize(void* window, int x, int y, int width, int height)
{
    ::Display* display = ToolkitDisplay();
    // A zero or negative size writes no hints at all.
    if (display == nullptr || window == nullptr || width <= 0 || height <= 0)
        return;
    auto* symbols = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XSizeHints* hints = symbols->xAllocSizeHints();
    if (hints == nullptr)
        return;
    // The toolkit writes the least and greatest size of a window that cannot be sized and
    // then, in the same move, the place alone over them; both are said here at once.
    hints->flags = PMinSize | PMaxSize | USPosition | USSize;
    hints->x = x;
    hints->y = y;
    hints->width = hints->min_width = hints->max_width = width;
    hints->height = hints->min_height = hints->max_height = height;
    symbols->xSetWMNormalHints(display, reinterpret_cast<::Window>(window), hints);
    // Xlib has copied the hints into the property by this point, so the record can be freed.
    symbols->xFree(hints);
}

void AfxTellDesktopModal(void* window)
{
    ::Display* display = ToolkitDisplay();
    if (display == nullptr || window == nullptr)
        return;
    const auto handle = reinterpret_cast<::Window>(window);
    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    SayDialog(display, handle, x);
    // The toolkit's own states (kept off the task bar, always on top) stay.
    const Atom states = x->xInternAtom(display, "_NET_WM_STATE", False);
    const Atom modal = x->xInternAtom(display, "_NET_WM_STATE_MODAL", False);
    Atom kind = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    bool marked = false;
    // Reads at most 64 items of the current state list. Modal is looked for only when the reply
    // holds 32-bit atoms.
    if (x->xGetWindowProperty(display, handle, states, 0, 64, False, XA_ATOM, &kind, &format, &count, &remaining,
                              &data) == Success &&
        kind == XA_ATOM && format == 32 && data != nullptr)
        for (unsigned long i = 0; i < count && !marked; ++i)
            marked = reinterpret_cast<const Atom*>(data)[i] == modal;
    // Freed whenever Xlib returned data, even when its type did not match.
    if (data != nullptr)
        x->xFree(data);
    // Appended only when absent, so calling this twice leaves a single modal entry and keeps the
    // states already there.
    if (!marked)
        x->xChangeProperty(display, handle, states, XA_ATOM, 32, PropModeAppend,
                           reinterpret_cast<const unsigned char*>(&modal), 1);
}

bool AfxDesktopGaveKeys(void* window)
{
    ::Display* display = ToolkitDisplay();
    if (display == nullptr || window == nullptr)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window focus = 0;
    int revertTo = 0;
    juce::X11Symbols::getInstance()->xGetInputFocus(display, &focus, &revertTo);
    // True only when the focus is this exact window. Focus on any other window, or a PointerRoot
    // or None focus, gives false.
    return focus == reinterpret_cast<::Window>(window);
}
