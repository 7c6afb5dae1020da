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

int32_t widthOf(XRect const& r)
{
    return std::abs(r.right - r.left);
}

int32_t heightOf(XRect const& r)
{
    return std::abs(r.bottom - r.top);
}

void paintGroove(XSlider& slider, XRect const& track, XRect const& knob, XCanvas& canvas, bool horizontal)
{
    if (!slider.IsTransparent())
        canvas.EraseRect(track);
    XRGB const back = canvas.GetBackColor();
    XRGB const dark = ScaledColor(back, 30);
    if (horizontal) {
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

void paintDrawnKnob(XRect const& knob, XCanvas& canvas, bool horizontal)
{
    XRGB const face = canvas.GetForeColor();
    canvas.FillRect(knob);
    // A face with a channel at 0 cannot be darkened without changing its hue: lighten it.
    XRGB edge = DarkenedColor(face, 100);
    if (edge == face)
        edge = LightenedColor(face, 150);
    canvas.SetForeColor(edge);
    canvas.FrameRect(knob);
    XRGB const bright = ScaledColor(edge, 200);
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

} // namespace

void PaintSlider(XStyle&, XSlider* slider, XRect const& track, XRect const& knob, XCanvas& canvas, bool horizontal,
                 bool highlighted, bool dragging)
{
    if (slider == nullptr)
        return;
    if (slider->GetTrackImage() != nullptr)
        canvas.DrawImage(slider->GetTrackImage(), track, 0);
    else
        paintGroove(*slider, track, knob, canvas, horizontal);
    if ((highlighted || dragging) && slider->GetLitKnobImage() != nullptr) {
        canvas.DrawImage(slider->GetLitKnobImage(), knob, 0);
        return;
    }
    if (slider->GetKnobImage() != nullptr) {
        canvas.DrawImage(slider->GetKnobImage(), knob, 0);
        return;
    }
    paintDrawnKnob(knob, canvas, horizontal);
}

void PaintPot(XStyle&, XPot* pot, float value, XRect const& rect, XCanvas& canvas)
{
    if (pot == nullptr)
        return;
    value = std::clamp(value, 0.0f, 1.0f);
    if (!pot->IsTransparent())
        canvas.EraseRect(rect);
    XRGB const fore = canvas.GetForeColor();
    XRGB const black(0, 0, 0, 255);
    XRGB const rings[] = {canvas.GetBackColor(), GetMidColor(black, fore, 0.0f), GetMidColor(black, fore, 0.5f),
                          GetMidColor(black, fore, 0.8f), fore};
    for (int32_t k = 0; k < 5; ++k) {
        XRect const r(rect.left + k, rect.top + k, rect.right - k, rect.bottom - k);
        int32_t const radius = std::min(widthOf(r), heightOf(r)) / 2;
        canvas.SetForeColor(rings[k]);
        canvas.FillCircle(r.left + radius, r.top + radius, radius, true);
    }
    canvas.SetForeColor(pot->GetTemplateTextColor());
    DrawHashLine(canvas, rect, value);
}
