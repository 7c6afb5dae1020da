#pragma once
// The raised arrow buttons at the ends of scroll bars and scaler bars, drawn with plain
// canvas operations in shades of the canvas back colour, so that bars without skin
// pictures still look like the platform's bars.

#include "foundation/XValueTypes.h"
#include "gui/views/XCanvas.h"

// The canvas back colour lightened by up to 100 per channel (no channel past 255, so the
// hue stays), and darkened by up to 50 (no channel below 0).
XRGB BevelLight(XRGB const& back);
XRGB BevelDark(XRGB const& back);

// Erases rect; unless pressed, frames it in the dark shade with a dark right and bottom
// edge and a light inner top and left edge; then a filled triangle in the canvas fore
// colour at its centre, a third of its smaller side, pointing in direction. The canvas
// fore colour is as it was afterwards.
void PaintBevelArrowButton(XCanvas& canvas, XRect const& rect, bool pressed, TriangleDirection direction);
