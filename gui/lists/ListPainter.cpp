/*
 * Paints lists for the style: the list background, row cells, empty row positions and column
 * titles. All of them draw from one palette and one row font held in file-scope caches. palette()
 * fills the colours on its first call from the global colour dictionary, and each name has a
 * built-in fallback. Two of those fallbacks are scaled from another palette entry, so the order of
 * the lookups matters. rowFont() looks the font up again whenever the remembered one stops being
 * current, and ResetListPaintCaches empties both caches so the next paint call rebuilds them.
 */
#include "gui/lists/ListPainter.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "foundation/XUString.h"
#include "gui/lists/XListRow.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XColorDictionary.h"
#include "gui/views/XFont.h"
#include "gui/views/XImage.h"
#include "gui/views/XResourceMgr.h"

namespace {

// Each channel times the factor, rounded and kept within a byte; alpha stays.
XRGB scaled(XRGB const& c, double factor)
{
    // Rounds to the nearest integer and clips only at 255; every factor passed in this file is
    // positive, so nothing goes below 0. Example: 240 times 1.2 is 288 and is kept at 255; 234
    // times 0.95 is 222.3 and gives 222.
    auto channel = [factor](unsigned char v) {
        return static_cast<unsigned char>(std::min(255L, std::lround(static_cast<double>(v) * factor)));
    };
    return XRGB(channel(c.r), channel(c.g), channel(c.b), c.a);
}

// The nine colours one paint pass needs; the row calls read the first five, and the background and
// header calls read the rest.
struct ListPalette
{
    XRGB rowBack, rowAltBack, selectedBack, rowText, selectedText;
    XRGB listBack, listFore, headerBack, headerText;
};

// Empty until the first palette() call and again after ResetListPaintCaches; it is the only store
// of the colours.
std::optional<ListPalette> gPalette;
// Holds the row font between paints; rowFont() replaces it whenever IsCurrent() reports false.
XRememberedFont gRowFont;

// A name missing from the dictionary, or any other result than kXNoErr, yields the fallback.
XRGB lookup(char const* name, XRGB const& fallback)
{
    XRGB found;
    if (XColorDictionary::s_GlobalColorDictionary.GetColor(name, found) == kXNoErr)
        return found;
    return fallback;
}

ListPalette const& palette()
{
    if (!gPalette) {
        ListPalette p;
        p.rowBack = lookup("listRowBack", XRGB(234, 238, 240, 255));
        // The alternate row default is derived from p.rowBack, so it must be looked up after that
        // entry: a dictionary rowBack of (200,200,200) gives (190,190,190).
        p.rowAltBack = lookup("listRowAltBack", scaled(p.rowBack, 0.95));
        p.selectedBack = lookup("listRowSelected", XRGB(60, 60, 240, 255));
        p.rowText = lookup("listRowText", XRGB(0, 0, 0, 255));
        p.selectedText = lookup("listRowTextSelected", XRGB(255, 255, 255, 255));
        p.listBack = lookup("listBack", XRGB(234, 238, 240, 255));
        p.listFore = lookup("listFore", XRGB(34, 38, 40, 255));
        // The header default is 70 percent of the list background as found; with the built-in
        // (234,238,240) that is (164,167,168).
        p.headerBack = lookup("listHeaderBack", scaled(p.listBack, 0.70));
        p.headerText = lookup("listHeaderText", XRGB(0, 0, 0, 255));
        // The cache is stored only after every field is set.
        gPalette = p;
    }
    return *gPalette;
}

XFont* rowFont()
{
    // When the "listText" alias is missing it falls back to Arial 10; that may still be null,
    // which callers must allow for.
    if (!gRowFont.IsCurrent()) {
        XFont* font = XFont::GetAliasedFont("listText", true);
        gRowFont = font != nullptr ? font : XFont::GetFont("arial", 10, false, false, false);
    }
    return gRowFont;
}

int32_t width(XRect const& r) { return r.right - r.left; }
int32_t height(XRect const& r) { return r.bottom - r.top; }

void line(XCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    canvas.SetPenPos(XPoint(x1, y1));
    canvas.LineTo(x2, y2, true);
}

// The field's content: an image, a glyph or the text, with the divider where it belongs.
void paintField(XListRow& row, XRect const& rect, XCanvas& canvas, int32_t column, bool drawDividers, int32_t textHeight)
{
    XString text;
    row.GetFieldText(static_cast<uint32_t>(column), text);
    int32_t const type = row.GetFieldType(static_cast<uint32_t>(column));
    // An image cell uses the field text as a resource name. The image's top-left is offset by half
    // the spare width and height, so a 16x16 image in a 40x20 cell starts 12 right and 2 down. A
    // missing image draws nothing, but the divider is still drawn.
    if (type == XListRow::kImage) {
        if (XImage* image = XResourceMgr::Instance()->GetImage(text, true)) {
            XRect const dest(rect.left + (width(rect) - image->GetWidth()) / 2,
                             rect.top + (height(rect) - image->GetHeight()) / 2, rect.right, rect.bottom);
            canvas.DrawImage(image, dest, kBlitTransparent);
        }
        // An image cell's divider lies on the bottom coordinate itself.
        if (drawDividers)
            line(canvas, rect.left, rect.bottom, rect.right, rect.bottom);
        return;
    }
    if (type == XListRow::kGlyph) {
        // Glyphs keep the plain text colour on selected rows too.
        canvas.SetForeColor(palette().rowText);
        if (text.Cmp(".renderCircle", false) == 0) {
            // The radius is an eighth of the cell height and the circle sits near the top-left: a
            // 24 pixel cell gives q 6 and r 3, drawn at (left+3, top+3).
            int32_t const q = height(rect) / 4;
            int32_t const r = q / 2;
            canvas.FillCircle(rect.left + r, rect.top + r, r, true);
        } else if (text.Cmp(".renderArrow", false) == 0) {
            // A right-pointing triangle of size 8 at the cell's centre.
            canvas.DrawFillTriangle(XPoint(rect.left + width(rect) / 2, rect.top + height(rect) / 2), 8, kTriangleRight);
        }
        return;
    }
    // Centres the text box vertically: a 20 pixel cell with 12 pixel text gives top = rect.top +
    // 10 - 6 = rect.top + 4. The text also starts 5 pixels in from the left.
    int32_t const top = (rect.top + height(rect) / 2) - textHeight / 2;
    canvas.DrawString(XRect(rect.left + 5, top, rect.right, top + textHeight), XUString(text), -1, -1);
    // Text cells draw the divider one pixel above the bottom coordinate, unlike image cells.
    if (drawDividers)
        line(canvas, rect.left, rect.bottom - 1, rect.right, rect.bottom - 1);
}

} // namespace

void GetListRowColors(XRGB& back, XRGB& altBack, XRGB& selectedBack, XRGB& text, XRGB& selectedText)
{
    ListPalette const& p = palette();
    back = p.rowBack;
    altBack = p.rowAltBack;
    selectedBack = p.selectedBack;
    text = p.rowText;
    selectedText = p.selectedText;
}

void GetListColors(XRGB& fore, XRGB& back, XRGB& headerBack, XRGB& headerText)
{
    ListPalette const& p = palette();
    fore = p.listFore;
    back = p.listBack;
    headerBack = p.headerBack;
    headerText = p.headerText;
}

void PaintListBackground(XStyle&, XCanvas& canvas, XRect const& rect)
{
    ListPalette const& p = palette();
    // Filling the whole area with the fore colour and then the area inset by one pixel with the
    // background leaves a one-pixel frame.
    canvas.FillRect(rect, p.listFore);
    canvas.FillRect(XRect(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1), p.listBack);
}

XFont* GetListRowFont()
{
    return rowFont();
}

void PaintEmptyListRow(XStyle&, XCanvas& canvas, XRect const& rect, bool even)
{
    ListPalette const& p = palette();
    // Even positions take the alternate colour, the same choice PaintListRow makes.
    canvas.FillRect(rect, even ? p.rowAltBack : p.rowBack);
}

void PaintListRow(XStyle&, XListRow* row, XRect const& rect, XCanvas& canvas, int32_t column, bool selected,
                  bool highlighted, bool, bool drawDividers, bool even, bool)
{
    if (row == nullptr)
        return;
    ListPalette const& p = palette();
    XFont* font = rowFont();
    canvas.SetFont(font);
    // The text height passes through uint16_t before widening, and is 10 when there is no font.
    int32_t const textHeight = font != nullptr ? static_cast<uint16_t>(font->GetTextHeight(true)) : 10;

    // The upper half shades between the 120 percent colour and the selection colour, and the lower
    // half shades back, giving the band. With the built-in (60,60,240) the light colour is
    // (72,72,255).
    if (selected || highlighted) {
        canvas.SetBackColor(p.selectedBack);
        canvas.SetForeColor(p.selectedText);
        XRGB const light = scaled(p.selectedBack, 1.2);
        int32_t const middle = rect.top + height(rect) / 2;
        canvas.FillGradient(XRect(rect.left, rect.top, rect.right, middle), light, p.selectedBack, true);
        canvas.FillGradient(XRect(rect.left, middle, rect.right, rect.bottom), p.selectedBack, light, true);
    } else {
        // The back colour alternates by row parity and is set before EraseRect.
        canvas.SetBackColor(even ? p.rowAltBack : p.rowBack);
        canvas.SetForeColor(p.rowText);
        canvas.EraseRect(rect);
    }

    // Spacer rows get only the background and a fixed dark grey line across the middle; their
    // fields are not drawn.
    if (row->IsSpacer()) {
        canvas.SetForeColor(XRGB(60, 60, 60, 255));
        int32_t const middle = rect.top + height(rect) / 2;
        line(canvas, rect.left, middle, rect.right, middle);
        return;
    }
    paintField(*row, rect, canvas, column, drawDividers, textHeight);
}

void PaintListHeaderCell(XStyle&, XCanvas& canvas, XUString const& text, XRect const& rect, bool showArrow,
                         uint32_t state, bool descending)
{
    ListPalette const& p = palette();
    XRGB back = p.headerBack;
    XRGB light = scaled(back, 1.3);
    XRGB dark = scaled(back, 0.7);
    // State 2 swaps the bevel colours so the cell looks sunken. State 3 darkens the face to 90
    // percent and draws both bevels in that same colour, so the cell is flat.
    if (state == 2) {
        std::swap(light, dark);
    } else if (state == 3) {
        back = scaled(back, 0.9);
        light = dark = back;
    }
    canvas.SetBackColor(back);
    canvas.EraseRect(rect);

    canvas.SetForeColor(light);
    // Light lines run along the top and down just inside the right edge, and dark ones run along
    // the bottom and down one pixel further right, forming the raised bevel and a separator.
    line(canvas, rect.right - 1, rect.top, rect.left - 1, rect.top);
    line(canvas, rect.right - 2, rect.bottom - 4, rect.right - 2, rect.top + 3);
    canvas.SetForeColor(dark);
    line(canvas, rect.right, rect.bottom - 1, rect.left - 1, rect.bottom - 1);
    line(canvas, rect.right - 1, rect.bottom - 4, rect.right - 1, rect.top + 3);

    canvas.SetForeColor(p.headerText);
    XFont* font = canvas.GetFont();
    int32_t const textHeight = font != nullptr ? static_cast<uint16_t>(font->GetTextHeight(true)) : 10;
    // Both measures use the canvas's current font, not the row font; with no font the width counts
    // as 1.
    int32_t const textWidth = font != nullptr ? static_cast<uint16_t>(font->GetTextWidth(text, true)) : 1;
    canvas.DrawString(rect, text, kTextHCentred, -1);

    if (showArrow) {
        // The arrow's size is half the text height less one. It sits that far below the top and 10
        // plus that far in from the right: with 14 pixel text, s is 6 and the arrow is at
        // (right-16, top+6). It is drawn only when that point is more than 10 pixels past the text
        // width, measured from the left edge.
        int32_t const s = textHeight / 2 - 1;
        int32_t const ax = rect.right - s - 10;
        int32_t const ay = rect.top + s;
        if (ax > rect.left + textWidth + 10)
            canvas.DrawFillTriangle(XPoint(ax, ay), s, descending ? kTriangleDown : kTriangleUp);
    }
}

void ResetListPaintCaches()
{
    // Both caches return to their empty state; nothing is looked up again until the next paint.
    gPalette.reset();
    gRowFont = XRememberedFont();
}
