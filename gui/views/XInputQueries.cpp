#include "gui/views/XInputQueries.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

#include "gui/views/XNativeWindow.h"

namespace {

std::function<juce::ModifierKeys()> gModifierQuery;
std::function<XPoint()> gMousePositionQuery;

juce::ModifierKeys currentModifiers()
{
    return gModifierQuery ? gModifierQuery() : XRealtimeModifiers();
}

} // namespace

bool HasAltAsync()
{
    return currentModifiers().isAltDown();
}

bool HasControlAsync()
{
    juce::ModifierKeys const mods = currentModifiers();
    return mods.isCtrlDown() || mods.isCommandDown();
}

bool HasShiftAsync()
{
    return currentModifiers().isShiftDown();
}

unsigned int GetMouseButtonsAsync()
{
    return currentModifiers().isAnyMouseButtonDown() ? 1u : 0u;
}

XPoint GetMousePosAsync()
{
    if (gMousePositionQuery)
        return gMousePositionQuery();
    juce::Point<int> const at = XRealtimeMousePosition();
    return XPoint{at.x, at.y};
}

void InitMACInputSystem()
{
    // The toolkit tracks the modifier keys itself; asking for the desktop opens the display
    // (when there is one), so the real-time queries answer from the first event on.
    XStartWindowSystem();
    juce::Desktop::getInstance();
}

void SetModifierQuery(std::function<juce::ModifierKeys()> query)
{
    gModifierQuery = std::move(query);
}

void SetMousePositionQuery(std::function<XPoint()> query)
{
    gMousePositionQuery = std::move(query);
}
