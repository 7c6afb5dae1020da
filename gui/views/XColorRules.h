#pragma once
// The colour rules the style's drawing shares (sliders, pots, scalers, frames, lists):
// shades of one colour made by whole-number arithmetic, so that what is drawn can be
// checked to the byte. Each works on red, green and blue; alpha stays.

#include "foundation/XValueTypes.h"

// Each channel times percent / 100, truncated; above 255 becomes 255.
XRGB ScaledColor(XRGB const& colour, int percent);
// Each channel less d, d being the smaller of n and the darkest channel, so the hue stays.
XRGB DarkenedColor(XRGB const& colour, int n);
// Each channel plus d, d being the smaller of n and 255 less the brightest channel.
XRGB LightenedColor(XRGB const& colour, int n);
// How a disabled control shows a colour: 60 percent of the way from it to the background
// it stands on, so it fades on a light skin and on a dark one alike (scaling towards black
// made text on a light face darker, which reads as more enabled, not less). Alpha stays.
XRGB DisabledColor(XRGB const& colour, XRGB const& background);
// The text colour to use on a background: the given one when it stands out from the
// background clearly enough to read, else black or white, whichever stands out more.
XRGB ReadableOn(XRGB const& text, XRGB const& background);
