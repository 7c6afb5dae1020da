#pragma once
// How the style paints push buttons, check boxes and radio buttons, and the close,
// minimise and maximise boxes. XStyle's drawing operations for them run these (through
// the view system's hooks, which VelControls_Register fills); each takes the style that
// asked, so it can go on through the style's other, possibly replaced, operations.

#include "foundation/XValueTypes.h"

class XButton;
class XCanvas;
class XCheckBox;
class XCloseBox;
class XMaximizeButton;
class XMinimizeButton;
class XStyle;

// With a dim image: DrawButtonImages, else DrawButtonRendered.
void PaintButton(XStyle& style, XButton* button, XRect const& rect, XCanvas& canvas, bool lit, bool pressed);
// The pressed, lit or dim image (as available), a face faded toward the button's
// background when disabled, the label.
void PaintButtonImages(XStyle& style, XButton* button, XRect const& rect, XCanvas& canvas, bool lit, bool pressed);
// A black edge, a ring at 60 % of the face colour on buttons above 20 x 20, the face, the
// label. Pressed, the face is the lit colour a fifth darker, so a held button differs from a
// lit one; disabled, edge, ring and face fade toward the background.
void PaintButtonRendered(XStyle& style, XButton* button, XRect const& rect, XCanvas& canvas, bool lit,
                         bool pressed);
// The label centred in its rectangle, one pixel right and down when lit or pressed; faded
// toward the face when the button is disabled.
void PaintButtonLabel(XStyle& style, XButton* button, XRect const& labelRect, XCanvas& canvas, bool litOrPressed);
// The box or circle (from the images, else drawn) and the label to its right.
void PaintCheckBox(XStyle& style, XCheckBox* box, XRect const& rect, XCanvas& canvas, bool lit, bool pressed);
// The button's body, then a cross, a bar or a plus sign.
void PaintCloseBox(XStyle& style, XCloseBox* box, XRect const& rect, XCanvas& canvas, bool lit, bool pressed);
void PaintMinimizeButton(XStyle& style, XMinimizeButton* button, XRect const& rect, XCanvas& canvas, bool lit,
                         bool pressed);
void PaintMaximizeButton(XStyle& style, XMaximizeButton* button, XRect const& rect, XCanvas& canvas, bool lit,
                         bool pressed);
