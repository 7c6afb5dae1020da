/*
 * Paints sliders and rotary pots on a canvas, taking colours from the canvas's current fore and
 * back colours, so callers set those before calling. PaintSlider draws the track (its image, else
 * a drawn groove) and then one knob (the lit image, else the knob image, else a drawn knob).
 * Pictures go through FadeIfDisabled, which washes a disabled control's area with its background
 * colour at a fixed alpha. Drawn grooves, knobs and pots instead swap each colour through
 * DisabledColor. PaintPot clamps its value, fills five nested circles and draws the pointer line.
 */
#include "gui/controls/SliderPainter.h"

#include <algorithm>
#include <cstdlib>

#include "gui/controls/XPot.h"
#include "gui/controls/XSlider.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XColorRules.h"
#include "gui/views/XImage.h"
#include "gui/views/XStyle.h"

namespace {

// How much of the background a disabled slider's pictures take on (as a disabled picture
// button's face does).
constexpr unsigned char kDisabledPictureAlpha = 150;

int32_t widthOf(XRect const& r)
{
    // The absolute value keeps the size positive even for a rectangle whose edges are reversed.
    return std::abs(r.right - r.left);
}

int32_t heightOf(XRect const& r)
{
    return std::abs(r.bottom - r.top);
}

// The groove is two 2-pixel gradients meeting on the centre line, background to dark and then dark
// to background, so it is darkest in the middle. Both ends are pulled in by a fifth of the knob's
// extent along the track: a 20-pixel knob shortens each end by 4.
void paintGroove(XSlider& slider, XRect const& track, XRect const& knob, XCanvas& canvas, bool horizontal)
{
    if (!slider.IsTransparent())
        canvas.EraseRect(track);
    XRGB const back = canvas.GetBackColor();
    XRGB dark = ScaledColor(back, 30);
    if (!slider.IsEnabled())
        dark = DisabledColor(dark, back);
    if (horizontal) {
        // For a track spanning 10..30 vertically, the centre line is 30 - 20 / 2 = 20.
        int32_t const cy = track.bottom - heightOf(track) / 2;
        int32_t const inset = widthOf(knob) / 5;
        int32_t const x1 = track.left + inset;
        int32_t const x2 = track.right - inset;
        canvas.FillGradient(XRect(x1, cy - 2, x2, cy), back, dark, true);
        canvas.FillGradient(XRect(x1, cy, x2, cy + 2), dark, back, true);
    } else {
        int32_t const cx = track.right - widthOf(track) / 2;
        int32_t const inset = heightOf(knob) / 5;
        int32_t const y1 = track.top + inset;
        int32_t const y2 = track.bottom - inset;
        canvas.FillGradient(XRect(cx - 2, y1, cx, y2), back, dark, false);
        canvas.FillGradient(XRect(cx, y1, cx + 2, y2), dark, back, false);
    }
}

void paintDrawnKnob(XSlider& slider, XRect const& knob, XCanvas& canvas, bool horizontal)
{
    XRGB face = canvas.GetForeColor();
    // A face with a channel at 0 cannot be darkened without changing its hue: lighten it.
    XRGB edge = DarkenedColor(face, 100);
    // Darkening can leave the face unchanged, so the edge is then lightened and still shows
    // against the face.
    if (edge == face)
        edge = LightenedColor(face, 150);
    XRGB bright = ScaledColor(edge, 200);
    if (!slider.IsEnabled()) {
        XRGB const back = canvas.GetBackColor();
        face = DisabledColor(face, back);
        edge = DisabledColor(edge, back);
        bright = DisabledColor(bright, back);
    }
    canvas.SetForeColor(face);
    canvas.FillRect(knob);
    canvas.SetForeColor(edge);
    canvas.FrameRect(knob);
    // The grip runs across the direction of travel: a line in the edge colour through the centre,
    // then a bright line one pixel further along and one pixel shorter at each end.
    if (!horizontal) {
        int32_t const cy = knob.top + heightOf(knob) / 2;
        canvas.DrawLine(knob.left + 2, cy, knob.right - 2, cy, true, true);
        canvas.SetForeColor(bright);
        canvas.DrawLine(knob.left + 3, cy + 1, knob.right - 3, cy + 1, true, true);
    } else {
        int32_t const cx = knob.left + widthOf(knob) / 2;
        canvas.DrawLine(cx, knob.top + 2, cx, knob.bottom - 2, true, true);
        canvas.SetForeColor(bright);
        canvas.DrawLine(cx + 1, knob.top + 3, cx + 1, knob.bottom - 3, true, true);
    }
}

// A picture of a disabled slider fades toward the slider's background.
void paintPicture(XSlider& slider, XImage* image, XRect const& rect, XCanvas& canvas)
{
    // The fade is painted over the same rectangle as the image, so only that picture is dimmed.
    canvas.DrawImage(image, rect, 0);
    FadeIfDisabled(slider, canvas, rect);
}

} // namespace

void FadeIfDisabled(XControl& control, XCanvas& canvas, XRect const& area)
{
    if (control.IsEnabled())
        return;
    // The caller's fore colour is saved and put back after the wash, so later drawing is
    // unaffected.
    XRGB const colour = canvas.GetForeColor();
    XQView* parent = control.GetParent();
    canvas.SetForeColor(parent != nullptr ? parent->GetTemplateBackColor() : control.GetTemplateBackColor());
    canvas.FillRectAlpha(area, kDisabledPictureAlpha);
    canvas.SetForeColor(colour);
}

void PaintSlider(XStyle&, XSlider* slider, XRect const& track, XRect const& knob, XCanvas& canvas, bool horizontal,
                 bool highlighted, bool dragging)
{
    // A null slider draws nothing.
    if (slider == nullptr)
        return;
    if (slider->GetTrackImage() != nullptr)
        paintPicture(*slider, slider->GetTrackImage(), track, canvas);
    else
        paintGroove(*slider, track, knob, canvas, horizontal);
    // The lit image is used only when it exists; otherwise the plain knob image, and last the
    // drawn knob. Exactly one knob is painted.
    if ((highlighted || dragging) && slider->GetLitKnobImage() != nullptr) {
        paintPicture(*slider, slider->GetLitKnobImage(), knob, canvas);
        return;
    }
    if (slider->GetKnobImage() != nullptr) {
        paintPicture(*slider, slider->GetKnobImage(), knob, canvas);
        return;
    }
    paintDrawnKnob(*slider, knob, canvas, horizontal);
}

void PaintPot(XStyle&, XPot* pot, float value, XRect const& rect, XCanvas& canvas)
{
    if (pot == nullptr)
        return;
    // Out-of-range values are pinned: 1.3 draws as 1.0.
    value = std::clamp(value, 0.0f, 1.0f);
    if (!pot->IsTransparent())
        canvas.EraseRect(rect);
    XRGB const fore = canvas.GetForeColor();
    XRGB const back = canvas.GetBackColor();
    XRGB const black(0, 0, 0, 255);
    XRGB rings[] = {back, GetMidColor(black, fore, 0.0f), GetMidColor(black, fore, 0.5f),
                    GetMidColor(black, fore, 0.8f), fore};
    XRGB pointer = pot->GetTemplateTextColor();
    if (!pot->IsEnabled()) {
        for (XRGB& ring : rings)
            ring = DisabledColor(ring, back);
        pointer = DisabledColor(pointer, back);
    }
    // Each circle is inset one more pixel and painted over the previous one, leaving 1-pixel rims.
    // For a 40x40 rect at the origin, k=0 gives radius 20 centred at (20,20) and k=1 gives radius
    // 19 at the same centre. For a non-square rect the circles sit in its top-left square.
    for (int32_t k = 0; k < 5; ++k) {
        XRect const r(rect.left + k, rect.top + k, rect.right - k, rect.bottom - k);
        int32_t const radius = std::min(widthOf(r), heightOf(r)) / 2;
        canvas.SetForeColor(rings[k]);
        canvas.FillCircle(r.left + radius, r.top + radius, radius, true);
    }
    canvas.SetForeColor(pointer);
    DrawHashLine(canvas, rect, value);
}
