// Native windows on the display the test program runs on: the outline a skinned window is
// cut to where no compositing manager blends windows. Skipped without a display.

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "NativeWindowFacts.h"
#include "gui/views/XNativeWindow.h"

namespace {

using Pixel = std::pair<int, int>;

// The window's outline as the server holds it, pixel by pixel.
std::set<Pixel> shapeOf(juce::Component& window)
{
    std::set<Pixel> inside;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return inside;
    auto const native = reinterpret_cast<Window>(window.getPeer()->getNativeHandle());
    int count = 0, ordering = 0;
    if (XRectangle* rects = XShapeGetRectangles(display, native, ShapeBounding, &count, &ordering)) {
        for (int i = 0; i < count; ++i)
            for (int y = rects[i].y; y < rects[i].y + rects[i].height; ++y)
                for (int x = rects[i].x; x < rects[i].x + rects[i].width; ++x)
                    inside.insert({x, y});
        XFree(rects);
    }
    XCloseDisplay(display);
    return inside;
}

} // namespace

// A text property of the window's native window as the server holds it; empty when it has
// none. For the window tests, whose framework headers cannot meet the X headers.
std::string NativeTextProperty(juce::Component& window, char const* name);
std::string NativeTextProperty(juce::Component& window, char const* name)
{
    std::string text;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return text;
    auto const native = reinterpret_cast<Window>(window.getPeer()->getNativeHandle());
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, native, XInternAtom(display, name, False), 0, 1024, False, AnyPropertyType,
                           &type, &format, &count, &remaining, &data) == Success
        && data != nullptr && format == 8)
        text.assign(reinterpret_cast<char const*>(data), count);
    if (data != nullptr)
        XFree(data);
    XCloseDisplay(display);
    return text;
}

NativeWindowFacts ReadNativeWindowFacts(juce::Component& window)
{
    NativeWindowFacts facts;
    auto const native = static_cast<Window>(NativeWindowOf(window));
    Display* display = native != 0 ? XOpenDisplay(nullptr) : nullptr;
    if (display == nullptr)
        return facts;
    auto const read = [&](char const* name, Atom kind, int format, auto&& take) {
        Atom type = None;
        int got = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, native, XInternAtom(display, name, False), 0, 1024, False, kind, &type,
                               &got, &count, &remaining, &data) == Success
            && data != nullptr && got == format)
            take(data, count);
        if (data != nullptr)
            XFree(data);
    };
    auto const atoms = [&](std::vector<std::string>& names) {
        return [&](unsigned char* data, unsigned long count) {
            for (unsigned long i = 0; i < count; ++i)
                if (char* name = XGetAtomName(display, reinterpret_cast<Atom const*>(data)[i])) {
                    names.emplace_back(name);
                    XFree(name);
                }
        };
    };
    read("_NET_WM_NAME", AnyPropertyType, 8,
         [&](unsigned char* data, unsigned long count) { facts.name.assign(reinterpret_cast<char*>(data), count); });
    read("_NET_WM_WINDOW_TYPE", XA_ATOM, 32, atoms(facts.types));
    read("_NET_WM_STATE", XA_ATOM, 32, atoms(facts.states));
    read("WM_TRANSIENT_FOR", XA_WINDOW, 32, [&](unsigned char* data, unsigned long count) {
        if (count == 1)
            facts.owner = static_cast<uintptr_t>(*reinterpret_cast<Window const*>(data));
    });
    XCloseDisplay(display);
    return facts;
}

TEST(NativeWindows, AShapedWindowKeepsThePicturesOpaquePixelsAndLosesTheClearOnes)
{
    if (!XDesktopAvailable())
        GTEST_SKIP() << "no display";
    juce::Component window;
    window.setOpaque(true);
    window.setBounds(100, 100, 40, 20);
    XAddToDesktop(window, 0, nullptr);
    ASSERT_NE(nullptr, window.getPeer());
    if (window.getPeer()->getPlatformScaleFactor() != 1.0)
        GTEST_SKIP() << "the display is scaled";

    // A clear picture with an opaque block and a few edge pixels either side of half alpha.
    juce::Image picture(juce::Image::ARGB, 30, 10, true);
    picture.clear({5, 2, 20, 6}, juce::Colours::white);
    picture.setPixelAt(4, 2, juce::Colour(0x80ffffffu));  // half: kept
    picture.setPixelAt(25, 2, juce::Colour(0x7fffffffu)); // just under half: cut
    picture.setPixelAt(0, 9, juce::Colour(0xff000000u));  // a lone opaque pixel: kept
    picture.setPixelAt(10, 4, juce::Colour(0x00000000u)); // a hole in the block: cut

    ASSERT_TRUE(XShapeToPicture(window, picture, 3, 4));
    std::set<Pixel> expected;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (picture.getPixelAt(x, y).getAlpha() >= 128)
                expected.insert({x + 3, y + 4});
    EXPECT_EQ(expected.size(), 20u * 6u - 1u + 2u);
    EXPECT_EQ(shapeOf(window), expected);
    window.removeFromDesktop();
}

