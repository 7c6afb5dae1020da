#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "DesktopHints.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace {

::Display* ToolkitDisplay()
{
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowing != nullptr ? windowing->getDisplay() : nullptr;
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
    const Atom type = x->xInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    if (owner == nullptr) {
        x->xDeleteProperty(display, handle, transientFor);
        return;
    }
    const auto ownerHandle = reinterpret_cast<::Window>(owner);
    x->xChangeProperty(display, handle, transientFor, XA_WINDOW, 32, PropModeReplace,
                       reinterpret_cast<const unsigned char*>(&ownerHandle), 1);
    // The toolkit calls every window a normal one; an owned window is a dialog.
    const Atom dialog = x->xInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    x->xChangeProperty(display, handle, type, XA_ATOM, 32, PropModeReplace,
                       reinterpret_cast<const unsigned char*>(&dialog), 1);
}

void AfxTellDesktopName(void* window, const std::string& name)
{
    ::Display* display = ToolkitDisplay();
    if (display == nullptr || window == nullptr)
        return;
    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const Atom utf8 = x->xInternAtom(display, "UTF8_STRING", False);
    for (const char* property : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
        x->xChangeProperty(display, reinterpret_cast<::Window>(window), x->xInternAtom(display, property, False),
                           utf8, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(name.data()),
                           static_cast<int>(name.size()));
}
