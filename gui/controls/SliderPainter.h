#pragma once
// How the style paints sliders (and the fader bar's panning style) and rotary pots.
// XStyle::DrawSlider and XStyle::DrawPot run these through the view system's hooks, which
// VelControls_Register fills.

class XCanvas;
class XControl;
class XPot;
class XSlider;
class XStyle;
struct XRect;

// The track image, else a 4-pixel groove dark in its middle and fading to the canvas
// background at both edges; then the lit knob image (highlighted or dragging), else the
// knob image, else a knob filled in the canvas colour with an edge and a two-line grip.
void PaintSlider(XStyle& style, XSlider* slider, XRect const& track, XRect const& knob, XCanvas& canvas,
                 bool horizontal, bool highlighted, bool dragging);
// When the control is not enabled, washes the area over with the colour of what it stands
// on (its parent's background, else its own), as a disabled picture button's face is:
// pictures and bars then read as switched off. The canvas colour is kept.
void FadeIfDisabled(XControl& control, XCanvas& canvas, XRect const& area);
// A round knob in the canvas colour: a background rim, a black ring and shading from black
// toward the colour; then the pointer for value 0..1 in the pot's text colour.
void PaintPot(XStyle& style, XPot* pot, float value, XRect const& rect, XCanvas& canvas);
