/*
 * Paints a closed popup-menu control. It erases the box, draws a down triangle in a square at the
 * right end, and writes the display text in the remaining area when the control shows a title. The
 * box is framed last.
 */
#include "gui/lists/PopupPainter.h"

#include <cstdint>

#include "gui/lists/XPopupMenu.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XColorRules.h"
#include "gui/views/XFont.h"

void PaintPopup(XStyle&, XPopupMenu* popup, XRect const& rect, XCanvas& canvas, bool open, bool disabled)
{
    if (popup == nullptr)
        return;
    canvas.EraseRect(rect);
    // The arrow sits in a square at the right end, three pixels in from the edges.
    int32_t const arrowRight = rect.right - 3;
    int32_t const arrowTop = rect.top + 3;
    // The arrow square is as wide as it is tall, both inset by three: a box 20 tall gives an arrow
    // area 14 wide that ends 3 pixels from the right edge.
    int32_t const arrowLeft = arrowRight - ((rect.bottom - 3) - arrowTop);
    XFont* font = canvas.GetFont();
    int32_t const size = font != nullptr ? static_cast<int32_t>(static_cast<uint16_t>(font->GetTextHeight(false))) - 6 : 4;
    canvas.DrawFillTriangle(XPoint(arrowLeft + (arrowRight - arrowLeft) / 2, arrowTop + (rect.bottom - rect.top - 6) / 2),
                            size, kTriangleDown);

    XRect const text = open ? XRect(rect.left + 1, rect.top + 1, arrowLeft - 1, rect.bottom + 1)
                            : XRect(rect.left, rect.top, arrowLeft - 2, rect.bottom);
    if (popup->IsShowTitle() && popup->GetDisplayText().Length() != 0) {
        if (disabled)
            canvas.SetForeColor(DisabledColor(canvas.GetForeColor(), canvas.GetBackColor()));
        canvas.DrawString(text, popup->GetDisplayText(), 164, -1);
    }
    canvas.FrameRect(rect);
}
