#pragma once
// How the style paints lists: the list background, one cell of a row, the background of a
// row position without a row, and a column title. XStyle's list drawing runs these
// (through the view system's hooks, which VelLists_Register fills); each takes the style
// that asked.
//
// The colours come from the global colour dictionary, each looked up once, on first use,
// and remembered for the process; so does the row font ("listText", else Arial 10).

#include <cstdint>

#include "foundation/XValueTypes.h"

class XCanvas;
class XFont;
class XListRow;
class XStyle;
class XUString;

// Row background, alternate row background, selected row background, row text, selected
// row text.
void GetListRowColors(XRGB& back, XRGB& altBack, XRGB& selectedBack, XRGB& text, XRGB& selectedText);
// List fore colour, list background, header background, header text (fore first).
void GetListColors(XRGB& fore, XRGB& back, XRGB& headerBack, XRGB& headerText);

// The area with a one-pixel border in the list fore colour.
void PaintListBackground(XStyle& style, XCanvas& canvas, XRect const& rect);
// One field of a row: the background (a band darkest in the middle when selected or
// highlighted), then a spacer line, an image, a glyph or the text, and the divider.
void PaintListRow(XStyle& style, XListRow* row, XRect const& rect, XCanvas& canvas, int32_t column, bool selected,
                  bool highlighted, bool hasFocus, bool drawDividers, bool even, bool active);
void PaintEmptyListRow(XStyle& style, XCanvas& canvas, XRect const& rect, bool even);
// A raised cell (state 2 sunken, state 3 flat) with the title centred and, when it fits,
// the sort arrow at its right end.
void PaintListHeaderCell(XStyle& style, XCanvas& canvas, XUString const& text, XRect const& rect, bool showArrow,
                         uint32_t state, bool descending);

// The font of the rows' texts, to measure them by (null when none can be found).
XFont* GetListRowFont();

// Forgets the remembered colours and font, so the next drawing looks them up again (tests
// that change the colour dictionary).
void ResetListPaintCaches();
