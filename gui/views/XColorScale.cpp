/*
 * Scales each channel by an integer multiply and a truncating divide, then clamps to 0..255: 200
 * at 150 percent gives 300, stored as 255.
 */
#include "gui/views/XColorScale.h"

#include <algorithm>

XRGB ScaledRGB(XRGB const& colour, int percent)
{
    auto scale = [percent](unsigned char c) {
        int const v = std::max(0, static_cast<int>(c) * percent / 100);
        return static_cast<unsigned char>(std::min(255, v));
    };
    return XRGB(scale(colour.r), scale(colour.g), scale(colour.b), colour.a);
}
