#pragma once
// A shade of a colour by whole-number arithmetic, as the drawing of frames, circles, title
// texts and grid headers needs it, so that what is drawn can be checked to the byte.

#include "foundation/XValueTypes.h"

// Red, green and blue each times percent / 100, truncated, 255 at most; alpha stays.
XRGB ScaledRGB(XRGB const& colour, int percent);
