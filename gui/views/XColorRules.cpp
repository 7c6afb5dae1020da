#include "gui/views/XColorRules.h"

#include <algorithm>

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
    int const d = std::min<int>(n, std::min({colour.r, colour.g, colour.b}));
    return XRGB(channel(colour.r - d), channel(colour.g - d), channel(colour.b - d), colour.a);
}

XRGB LightenedColor(XRGB const& colour, int n)
{
    int const d = std::min<int>(n, 255 - std::max({colour.r, colour.g, colour.b}));
    return XRGB(channel(colour.r + d), channel(colour.g + d), channel(colour.b + d), colour.a);
}
