#pragma once
// The style's painting of a closed popup-menu control: a box with a down arrow at its
// right end and the control's display text centred in the rest. XStyle::DrawPopup runs it
// through the view system's hooks; the control has already set the canvas colours
// (highlighted while the control is pressed or its menu is open).

class XCanvas;
class XPopupMenu;
class XStyle;
struct XRect;

// Nothing for a null control. disabled dims the text colour to half.
void PaintPopup(XStyle& style, XPopupMenu* popup, XRect const& rect, XCanvas& canvas, bool open, bool disabled);
