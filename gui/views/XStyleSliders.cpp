// The style's drawing of sliders and pots. The painting of the controls themselves
// belongs to the controls layer (XGuiHooks); the pot's pointer needs nothing but the
// canvas and is drawn here.

#include "gui/views/XStyle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gui/views/XCanvas.h"
#include "gui/views/XGuiHooks.h"

void XStyle::DrawSlider(XSlider* slider, XRect const& track, XRect const& knob, XCanvas& canvas, bool horizontal,
                        bool highlighted, bool dragging)
{
    GetGuiHooks().drawSlider(*this, slider, track, knob, canvas, horizontal, highlighted, dragging);
}

void XStyle::DrawPot(XPot* pot, float value, XRect const& rect, XCanvas& canvas)
{
    GetGuiHooks().drawPot(*this, pot, value, rect, canvas);
}

void DrawHashLine(XCanvas& canvas, XRect const& rect, float value)
{
    int32_t const half = std::min(std::abs(rect.right - rect.left), std::abs(rect.bottom - rect.top)) / 2;
    // A knob under 8 pixels has no room for a pointer beside its rim.
    int32_t const length = std::max(half - 4, 0);
    int32_t const cx = rect.left + half;
    int32_t const cy = rect.top + half;
    auto const degrees = static_cast<int32_t>(value * 316.0f + 22.0f);
    double const t = degrees / 180.0 * 3.1415926538;
    int32_t const x = cx - static_cast<int32_t>(length * std::sin(t));
    int32_t const y = cy + static_cast<int32_t>(length * std::cos(t));
    canvas.DrawLine(cx, cy, x, y, true, true);
    canvas.DrawLine(cx + 1, cy, x + 1, y, true, true);
}
