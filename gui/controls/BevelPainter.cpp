/*
 * Arrow buttons are drawn in three passes: erase the rectangle, add the bevel lines for a raised
 * button only, then draw the triangle. The triangle uses the fore colour the canvas had on entry,
 * which is read before the bevel changes it.
 */
#include "gui/controls/BevelPainter.h"

#include "gui/views/XColorRules.h"

#include <algorithm>
#include <cstdlib>

XRGB BevelLight(XRGB const& back)
{
    return LightenedColor(back, 100);
}

XRGB BevelDark(XRGB const& back)
{
    return DarkenedColor(back, 50);
}

void PaintBevelArrowButton(XCanvas& canvas, XRect const& r, bool pressed, TriangleDirection direction)
{
    canvas.EraseRect(r);
    XRGB const fore = canvas.GetForeColor();
    if (!pressed) {
        XRGB const back = canvas.GetBackColor();
        canvas.SetForeColor(BevelDark(back));
        canvas.FrameRect(r);
        canvas.DrawLine(r.right - 1, r.top, r.right - 1, r.bottom, true, true);
        canvas.DrawLine(r.left, r.bottom - 1, r.right, r.bottom - 1, true, true);
        canvas.SetForeColor(BevelLight(back));
        canvas.DrawLine(r.left + 1, r.top + 1, r.right - 2, r.top + 1, true, true);
        canvas.DrawLine(r.left + 1, r.top + 1, r.left + 1, r.bottom - 2, true, true);
    }
    canvas.SetForeColor(fore);
    // abs keeps the sizes positive. For r (0,0,30,18) the centre is (15,9) and the triangle size
    // is min(30,18)/3 = 6.
    int32_t const width = std::abs(r.right - r.left);
    int32_t const height = std::abs(r.bottom - r.top);
    XPoint const centre{r.left + width / 2, r.top + height / 2};
    canvas.DrawFillTriangle(centre, std::min(width, height) / 3, direction);
}
