/*
 * Paints buttons, check boxes, radio buttons and window buttons. Each painter returns at once on a
 * null control. Where it can, each one draws through the style's own operations, so a style that
 * replaces one drawing also changes the painters that call it. Disabled parts are faded with
 * DisabledColor toward the template back colour, or toward the lit or dim colour. The canvas fore
 * colour is left changed by the button painters, but the check-box painter restores it.
 */
#include "gui/controls/ButtonPainter.h"

#include <algorithm>
#include <cstdlib>

#include "gui/controls/XButton.h"
#include "gui/controls/XCheckBox.h"
#include "gui/controls/XWindowButtons.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XColorRules.h"
#include "gui/views/XImage.h"
#include "gui/views/XStyle.h"

namespace {

constexpr int32_t kLabelCentred = 164; // centred both ways
constexpr int32_t kLabelLeft = 161;    // left-aligned, vertically centred
// Strength of the template-back-colour wash that FillRectAlpha lays over a disabled image face or
// check-box picture. It is shared so that both fade alike.
constexpr unsigned char kDisabledFaceAlpha = 150;

int32_t widthOf(XRect const& r)
{
    return std::abs(r.right - r.left);
}

int32_t heightOf(XRect const& r)
{
    return std::abs(r.bottom - r.top);
}

// Shrinks by n on every side. For example, inset((0,0,20,20), 4) gives (4,4,16,16).
XRect inset(XRect const& r, int32_t n)
{
    return XRect(r.left + n, r.top + n, r.right - n, r.bottom - n);
}

// Shifts the rectangle without resizing it. The label of a lit or pressed button is drawn here so
// that it looks pushed in.
XRect movedByOne(XRect const& r)
{
    return XRect(r.left + 1, r.top + 1, r.right + 1, r.bottom + 1);
}

// The square a drawn check box or radio button fills: one pixel in from the left, top
// and bottom, as wide as it is high.
XRect drawnBox(XRect const& rect)
{
    // right is set last so the width follows the height. For rect (0,0,100,18) the box is
    // (1,1,17,17), 16 pixels square.
    XRect box(rect.left + 1, rect.top + 1, 0, rect.bottom - 1);
    box.right = box.left + (box.bottom - box.top);
    return box;
}

enum class Glyph { Cross, Bar, Plus };

// Draws the body through the style's DrawButton, so a replaced button drawing also changes window
// buttons. The glyph is then drawn with a pen 2 wide, and the old pen width is restored
// afterwards.
void paintWindowButton(XStyle& style, XButton* button, XRect const& rect, XCanvas& canvas, bool lit, bool pressed,
                       Glyph glyph)
{
    style.DrawButton(button, rect, canvas, lit, pressed);
    XRGB glyphColour = style.GetGlyphColor();
    if (!button->IsEnabled()) // the glyph fades with the face under it
        glyphColour = DisabledColor(glyphColour, lit || pressed ? button->GetLitColor() : button->GetDimColor());
    canvas.SetForeColor(glyphColour);
    int32_t const penWidth = canvas.GetPenWidth();
    canvas.SetPenWidth(2);
    // The glyph moves with the pressed face.
    XRect const g = pressed ? XRect(rect.left + 5, rect.top + 5, rect.right - 3, rect.bottom - 3) : inset(rect, 4);
    // For rect (0,0,16,16), released g is (4,4,12,12) and pressed g is (5,5,13,13): the glyph
    // shifts one pixel right and down.
    switch (glyph) {
    case Glyph::Cross:
        canvas.DrawLine(g.left, g.top + 1, g.right, g.bottom - 1, true, true);
        canvas.DrawLine(g.left, g.bottom - 1, g.right, g.top + 1, true, true);
        break;
    case Glyph::Bar:
        canvas.DrawLine(g.left, g.bottom, g.right, g.bottom, true, true);
        break;
    case Glyph::Plus: {
        // The plus is centred in g. For g (4,4,12,12) the centre is (8,8).
        int32_t const cx = g.left + std::abs(g.right - g.left) / 2;
        int32_t const cy = g.top + std::abs(g.bottom - g.top) / 2;
        canvas.DrawLine(cx, g.top, cx, g.bottom, true, true);
        canvas.DrawLine(g.left, cy, g.right, cy, true, true);
        break;
    }
    }
    canvas.SetPenWidth(penWidth);
}

} // namespace

// Only the dim image decides which drawing is used. A button with a lit or pressed image but no
// dim one gets the rendered drawing.
void PaintButton(XStyle& style, XButton* button, XRect const& rect, XCanvas& canvas, bool lit, bool pressed)
{
    if (button == nullptr)
        return;
    if (button->GetImageDim() != nullptr)
        style.DrawButtonImages(button, rect, canvas, lit, pressed);
    else
        style.DrawButtonRendered(button, rect, canvas, lit, pressed);
}

void PaintButtonImages(XStyle& style, XButton* button, XRect const& rect, XCanvas& canvas, bool lit, bool pressed)
{
    if (button == nullptr)
        return;
    XImage* image = button->GetImageDim();
    // Pressed wins when its image exists. A pressed button without a pressed image still shows the
    // lit image if it is also lit, and otherwise shows dim.
    if (pressed && button->GetImagePressed() != nullptr)
        image = button->GetImagePressed();
    else if (lit && button->GetImageLit() != nullptr)
        image = button->GetImageLit();
    if (image != nullptr)
        canvas.DrawImage(image, rect, kBlitCopy);
    if (!button->IsEnabled()) {
        canvas.SetForeColor(button->GetTemplateBackColor());
        // The wash is inset by 3, so the outer three pixels of the picture keep full strength.
        canvas.FillRectAlpha(inset(rect, 3), kDisabledFaceAlpha);
    }
    style.DrawButtonLabel(button, button->GetLabelFrame(), canvas, lit || pressed);
}

void PaintButtonRendered(XStyle& style, XButton* button, XRect const& rect, XCanvas& canvas, bool lit,
                         bool pressed)
{
    if (button == nullptr)
        return;
    if (!button->IsTransparent())
        canvas.EraseRect(rect);
    XRGB const black(0, 0, 0, 255);
    // When pressed, the lit colour is used whether or not lit is set.
    XRGB face = pressed ? GetMidColor(button->GetLitColor(), black, 0.2f)
                        : lit ? button->GetLitColor() : button->GetDimColor();
    XRGB edge = black;
    XRGB ring = GetMidColor(black, face, 0.6f);
    // The fading comes after the face is chosen, so a disabled button still shows pressed, lit and
    // dim apart.
    if (!button->IsEnabled()) {
        XRGB const back = button->GetTemplateBackColor();
        face = DisabledColor(face, back);
        edge = DisabledColor(edge, back);
        ring = DisabledColor(ring, back);
    }
    XRect r = rect;
    canvas.SetForeColor(edge);
    canvas.FillRect(r);
    // The strict test means a 20-pixel side gets no ring. For (0,0,80,24) the ring is (1,1,79,23)
    // and the face (2,2,78,22). For (0,0,16,16) the face is (1,1,15,15), inside a one-pixel edge.
    if (widthOf(rect) > 20 && heightOf(rect) > 20) {
        r = inset(r, 1);
        canvas.SetForeColor(ring);
        canvas.FillRect(r);
    }
    r = inset(r, 1);
    canvas.SetForeColor(face);
    canvas.FillRect(r);
    style.DrawButtonLabel(button, button->GetLabelFrame(), canvas, lit || pressed);
}

void PaintButtonLabel(XStyle&, XButton* button, XRect const& labelRect, XCanvas& canvas, bool litOrPressed)
{
    if (button == nullptr)
        return;
    XString const text = button->GetDrawLabel(litOrPressed);
    // Empty text returns before the fore colour is touched.
    if (text.Length() == 0)
        return;
    XRGB colour = litOrPressed ? button->GetLitTextColor() : button->GetTextColor();
    if (!button->IsEnabled())
        colour = DisabledColor(colour, litOrPressed ? button->GetLitColor() : button->GetDimColor());
    canvas.SetForeColor(colour);
    canvas.DrawString(litOrPressed ? movedByOne(labelRect) : labelRect, XUString(text), kLabelCentred, -1);
}

void PaintCheckBox(XStyle&, XCheckBox* box, XRect const& rect, XCanvas& canvas, bool lit, bool pressed)
{
    if (box == nullptr)
        return;
    // Every drawing below uses the fore colour, so setting the disabled colour here fades the
    // frame, circle, cross and label alike. The remembered colour is put back at the end.
    XRGB const remembered = canvas.GetForeColor();
    if (!box->IsEnabled())
        canvas.SetForeColor(DisabledColor(remembered, box->GetTemplateBackColor()));
    XRect square;
    if (XImage* dim = box->GetImageDim()) {
        // With images, the square is the dim image's bounds rather than rect. The pressed image,
        // lit image or dim image is drawn into it, and the label is placed to its right.
        square = dim->GetBounds();
        XImage* image = dim;
        if (pressed)
            image = box->GetImagePressed() ? box->GetImagePressed() : box->GetImageLit() ? box->GetImageLit() : dim;
        else if (lit && box->GetImageLit() != nullptr)
            image = box->GetImageLit();
        canvas.DrawImage(image, square, kBlitTransparent);
        if (!box->IsEnabled()) {
            // The picture fades toward the background too, as the label does.
            XRGB const label = canvas.GetForeColor();
            canvas.SetForeColor(box->GetTemplateBackColor());
            canvas.FillRectAlpha(square, kDisabledFaceAlpha);
            canvas.SetForeColor(label);
        }
    } else if (box->IsRadio()) {
        square = drawnBox(rect);
        // For the box (1,1,17,17): r = 8 and the centre is (9,9). The inner box (4,4,14,14) gives
        // r2 = 5 around the same centre.
        int32_t const r = std::min(widthOf(square), heightOf(square)) / 2;
        canvas.DrawCircle(square.left + r, square.top + r, r, true);
        if (pressed || lit) {
            XRect const inner = inset(square, 3);
            int32_t const r2 = std::min(widthOf(inner), heightOf(inner)) / 2;
            canvas.FillCircle(inner.left + r2, inner.top + r2, r2, true);
        }
    } else {
        square = drawnBox(rect);
        canvas.FrameRect(square);
        if (pressed || lit) {
            // A cross two pixels thick.
            int32_t const l = square.left, t = square.top, r = square.right, b = square.bottom;
            // Each diagonal is drawn twice, with its ends one row apart.
            canvas.DrawLine(l, t, r, b, false, true);
            canvas.DrawLine(l, b - 1, r, t - 1, false, true);
            canvas.DrawLine(l, t + 1, r, b - 1, false, true);
            canvas.DrawLine(l, b - 2, r, t, false, true);
        }
    }
    if (box->GetLabel().Length() != 0)
        canvas.DrawString(XRect(square.right + 8, rect.top, rect.right, rect.bottom), XUString(box->GetLabel()),
                          kLabelLeft, -1);
    canvas.SetForeColor(remembered);
}

void PaintCloseBox(XStyle& style, XCloseBox* box, XRect const& rect, XCanvas& canvas, bool lit, bool pressed)
{
    if (box != nullptr)
        paintWindowButton(style, box, rect, canvas, lit, pressed, Glyph::Cross);
}

void PaintMinimizeButton(XStyle& style, XMinimizeButton* button, XRect const& rect, XCanvas& canvas, bool lit,
                         bool pressed)
{
    if (button != nullptr)
        paintWindowButton(style, button, rect, canvas, lit, pressed, Glyph::Bar);
}

void PaintMaximizeButton(XStyle& style, XMaximizeButton* button, XRect const& rect, XCanvas& canvas, bool lit,
                         bool pressed)
{
    if (button != nullptr)
        paintWindowButton(style, button, rect, canvas, lit, pressed, Glyph::Plus);
}
