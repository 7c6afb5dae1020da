/*
 * Derives shades of a colour by integer arithmetic; channel clamps every intermediate result to
 * 0..255 before it is narrowed back to a byte.
 */
#include "gui/views/XColorRules.h"

#include <algorithm>
#include <cstdlib>

namespace {

unsigned char channel(int value)
{
    return static_cast<unsigned char>(std::clamp(value, 0, 255));
}

} // namespace

XRGB ScaledColor(XRGB const& colour, int percent)
{
    auto const scale = [percent](unsigned char c) {
        return channel(static_cast<int>(static_cast<double>(c) * percent / 100.0));
    };
    return XRGB(scale(colour.r), scale(colour.g), scale(colour.b), colour.a);
}

XRGB DarkenedColor(XRGB const& colour, int n)
{
    // Worked example: (200, 100, 50) with n 80 has darkest channel 50, so d is 50 and the result
    // is (150, 50, 0); all three channels move by the same d.
    int const d = std::min<int>(n, std::min({colour.r, colour.g, colour.b}));
    return XRGB(channel(colour.r - d), channel(colour.g - d), channel(colour.b - d), colour.a);
}

XRGB LightenedColor(XRGB const& colour, int n)
{
    int const d = std::min<int>(n, 255 - std::max({colour.r, colour.g, colour.b}));
    return XRGB(channel(colour.r + d), channel(colour.g + d), channel(colour.b + d), colour.a);
}

XRGB DisabledColor(XRGB const& colour, XRGB const& background)
{
    auto const toward = [](unsigned char from, unsigned char to) {
        // Integer division truncates towards zero: 0 towards 255 gives 153, and 255 towards 0
        // gives 255 - 153 = 102.
        return channel(from + (static_cast<int>(to) - from) * 60 / 100);
    };
    return XRGB(toward(colour.r, background.r), toward(colour.g, background.g), toward(colour.b, background.b),
                colour.a);
}

namespace {

// Perceived brightness, 0 to 255.
int lumaOf(XRGB const& c)
{
    return (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
}

} // namespace

XRGB ReadableOn(XRGB const& text, XRGB const& background)
{
    // Below this difference in brightness a text is hard to read; black on white is 255.
    constexpr int kReadable = 100;
    int const back = lumaOf(background);
    if (std::abs(lumaOf(text) - back) >= kReadable)
        return text;
    // A background of luma 128 or more counts as light and gets black text; darker ones get white.
    return back >= 128 ? XRGB(0, 0, 0, text.a) : XRGB(255, 255, 255, text.a);
}
