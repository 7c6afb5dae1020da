#pragma once
// XDesktop: which screens exist and on which one a view lies, for placing windows. Also
// the conversions to and from the original's 16-bit rectangles, and the two desktop
// operations that do nothing on this platform.

#include "foundation/XArrays.h"
#include "foundation/XList.h"
#include "foundation/XString.h"
#include "foundation/XValueTypes.h"
#include "platform/carbon/QuickDraw.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace juce { class Component; }

class XDesktop
{
public:
    static XDesktop* Instance();

    int32_t CountScreens();
    // An index past the last screen gives the first one; {0, 0, 0, 0} without screens.
    XRect GetScreenRect(unsigned int index);
    // The first screen, in the toolkit's order, holding the view's top-left corner on
    // screen; {0, 0, 1024, 768} when none does. Takes any view (an XQView is a component).
    XRect GetScreenRect(juce::Component const& view);
    // That screen's index; 0 when none holds the corner.
    unsigned int GetScreenIndex(juce::Component const& view);

    // Screen modes cannot be read or changed here: fixed answers.
    int32_t GetScreenProperties(unsigned int&, unsigned int&, unsigned int&, XString&, unsigned int);
    int32_t SetScreenProperties(unsigned int, unsigned int, unsigned int, unsigned int);
    int32_t GetPossibleScreenModes(XList<XPoint>& sizes, XArray<unsigned char>& depths, unsigned int);

    // Tests supply the monitor areas here instead of the toolkit's; null restores it.
    using ScreenSource = std::function<std::vector<XRect>()>;
    static void SetScreenSource(ScreenSource source);

private:
    XDesktop();
    std::vector<XRect> Screens() const;
    // Index of the first screen holding p, or -1.
    int32_t ScreenAt(XPoint const& p) const;

    static XDesktop* s_Instance;
};

// The original's rectangle: 16-bit top, left, bottom, right.
void GetMacRect(Rect& mac, XRect const& r);
void GetXRect(XRect& r, Rect& mac);

void ToggleFullScreen();
void XSysBeep();
