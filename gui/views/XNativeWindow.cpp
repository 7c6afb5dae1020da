#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "gui/views/XNativeWindow.h"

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
    window.addToDesktop(styleFlags);
    ::Display* display = openDisplay();
    if (owner == nullptr || display == nullptr)
        return;
    ::Window const child = nativeWindowOf(window);
    ::Window const parent = nativeWindowOf(*owner);
    if (child == 0 || parent == 0)
        return;
    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    Atom const transientFor = x11->xInternAtom(display, "WM_TRANSIENT_FOR", False);
    x11->xChangeProperty(display, child, transientFor, XA_WINDOW, 32, PropModeReplace,
                         reinterpret_cast<unsigned char const*>(&parent), 1);
    x11->xFlush(display);
}

uintptr_t XGetTransientFor(juce::Component& window)
{
    ::Display* display = openDisplay();
    ::Window const child = nativeWindowOf(window);
    if (display == nullptr || child == 0)
        return 0;
    Atom transientFor;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        transientFor = juce::X11Symbols::getInstance()->xInternAtom(display, "WM_TRANSIENT_FOR", False);
    }
    juce::XWindowSystemUtilities::GetXProperty property(display, child, transientFor, 0, 1, false, XA_WINDOW);
    if (!property.success || property.data == nullptr || property.numItems != 1 || property.actualFormat != 32)
        return 0;
    return static_cast<uintptr_t>(*reinterpret_cast<::Window const*>(property.data));
}
