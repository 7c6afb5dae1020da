#pragma once
// The one look of a skin's scroll bars. A skin that has scroll-bar pictures draws its
// scroll bars and "useImages" scaler bars from them; the style's drawn scaler bars (the
// lists', the scroll panes') take the same look here, drawn to their own size: a quiet
// track with a hairline along its inner edge, a rounded knob, chevron arrows, a held arrow
// on the accent colour. A skin without the pictures keeps the bevelled look everywhere.

#include "foundation/XValueTypes.h"

class XCanvas;

// The parts of a bar, in the canvas's coordinates; an empty button rectangle is no button.
struct XScrollBarParts
{
    XRect increment;
    XRect decrement;
    XRect track;
    XRect knob;
    bool vertical = true;
    bool incrementHeld = false;
    bool decrementHeld = false;
};

// Whether the skin draws its scroll bars from pictures (and so in the look above).
bool SkinHasScrollBarPictures();

// Paints the bar in the skin's look, in the colours of the skin's colour dictionary.
void PaintSkinScrollBar(XCanvas& canvas, XScrollBarParts const& parts);
