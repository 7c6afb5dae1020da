/*
 * Answers screen questions from a test-supplied source when one is set, otherwise from the
 * toolkit's displays, as rectangles with right and bottom edges. A view's screen is the first
 * whose area holds the view's top-left corner on screen. The single XDesktop is made on the first
 * Instance call. Screen-mode calls return fixed answers.
 */
#include "gui/views/XDesktop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

XDesktop* XDesktop::s_Instance = nullptr;

namespace {
XDesktop::ScreenSource& screenSource()
{
    // A function-local static, so a source set before any XDesktop exists is kept and shared.
    static XDesktop::ScreenSource source;
    return source;
}

// Where no screen holds a view, windows are placed as on the original's smallest screen.
constexpr XRect kFallbackScreen{0, 0, 1024, 768};
} // namespace

XDesktop::XDesktop()
{
    // Instance discards the result of new and relies on this assignment to find the object.
    s_Instance = this;
}

XDesktop* XDesktop::Instance()
{
    if (!s_Instance)
        new XDesktop();
    return s_Instance;
}

void XDesktop::SetScreenSource(ScreenSource source)
{
    screenSource() = std::move(source);
}

std::vector<XRect> XDesktop::Screens() const
{
    // A set source replaces the toolkit entirely, even when it returns no screens.
    if (screenSource())
        return screenSource()();
    std::vector<XRect> screens;
    // Without a display (tests, a headless start) the toolkit reports no monitors.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return screens;
    for (auto const& display : juce::Desktop::getInstance().getDisplays().displays) {
        auto const& a = display.totalArea;
        // The toolkit gives position and size; right and bottom are derived, so a display at x
        // 1920 with width 1280 gives right 3200.
        screens.emplace_back(a.getX(), a.getY(), a.getRight(), a.getBottom());
    }
    return screens;
}

int32_t XDesktop::CountScreens()
{
    return static_cast<int32_t>(Screens().size());
}

XRect XDesktop::GetScreenRect(unsigned int index)
{
    std::vector<XRect> const screens = Screens();
    if (screens.empty())
        return XRect();
    // Each call rebuilds the list. With two screens, index 5 gives screen 0.
    return index < screens.size() ? screens[index] : screens.front();
}

int32_t XDesktop::ScreenAt(XPoint const& p) const
{
    std::vector<XRect> const screens = Screens();
    for (size_t i = 0; i < screens.size(); ++i) {
        XRect const& s = screens[i];
        // Left and top edges count but right and bottom do not: with screens ending and starting
        // at x 1920, x = 1920 belongs to the second.
        if (s.left <= p.x && p.x < s.right && s.top <= p.y && p.y < s.bottom)
            return static_cast<int32_t>(i);
    }
    return -1;
}

static XPoint screenTopLeft(juce::Component const& view)
{
    juce::Point<int> const p = view.getScreenPosition();
    return XPoint(p.x, p.y);
}

XRect XDesktop::GetScreenRect(juce::Component const& view)
{
    int32_t const index = ScreenAt(screenTopLeft(view));
    return index < 0 ? kFallbackScreen : GetScreenRect(static_cast<unsigned int>(index));
}

unsigned int XDesktop::GetScreenIndex(juce::Component const& view)
{
    int32_t const index = ScreenAt(screenTopLeft(view));
    return index < 0 ? 0u : static_cast<unsigned int>(index);
}

int32_t XDesktop::GetScreenProperties(unsigned int&, unsigned int&, unsigned int&, XString&, unsigned int)
{
    return 0;
}

int32_t XDesktop::SetScreenProperties(unsigned int, unsigned int, unsigned int, unsigned int)
{
    return 0;
}

int32_t XDesktop::GetPossibleScreenModes(XList<XPoint>& sizes, XArray<unsigned char>& depths, unsigned int)
{
    sizes.Clear();
    depths.Clear();
    return 0;
}

// Each edge is narrowed to int16_t, so only coordinates inside that range pass unchanged.
void GetMacRect(Rect& mac, XRect const& r)
{
    mac.top = static_cast<int16_t>(r.top);
    mac.left = static_cast<int16_t>(r.left);
    mac.bottom = static_cast<int16_t>(r.bottom);
    mac.right = static_cast<int16_t>(r.right);
}

void GetXRect(XRect& r, Rect& mac)
{
    // XRect takes left, top, right, bottom, while Rect stores top, left, bottom, right.
    r = XRect(mac.left, mac.top, mac.right, mac.bottom);
}

void ToggleFullScreen() {}

void XSysBeep() {}
