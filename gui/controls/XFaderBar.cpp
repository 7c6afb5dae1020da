/*
 * Draws a slider as a bar graph whose lit part follows the pixel value, in one of five styles,
 * with all geometry measured from the active area (the bounds less any sunken border). GetLitRect
 * and GetNubRect turn a value into rectangles; drawing and change notices both use them. Draw
 * picks a style routine, each of which records the value it drew. ParamMessage then compares a new
 * value against that recorded one and invalidates only what changed. The panning style hands
 * notices and drawing to the slider.
 */
#include "gui/controls/XFaderBar.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gui/controls/ControlInput.h"
#include "gui/controls/SliderPainter.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XImage.h"
#include "gui/views/XResourceMgr.h"
#include "model/XParam.h"
#include "runtime/XMessage.h"

namespace {

// A rectangle with no positive width or height counts as empty. The drawing helpers below skip
// such rectangles, so a lit part of zero size (value 0) or an unlit part of zero size (full value)
// draws nothing.
bool isEmpty(XRect const& r)
{
    return r.bottom <= r.top || r.right <= r.left;
}

int32_t widthOf(XRect const& r)
{
    return std::abs(r.right - r.left);
}

int32_t heightOf(XRect const& r)
{
    return std::abs(r.bottom - r.top);
}

void drawImagePart(XCanvas& canvas, XImage* image, XRect const& r)
{
    if (!isEmpty(r))
        canvas.DrawImage(image, r, r, 0);
}

void erase(XCanvas& canvas, XRect const& r)
{
    if (!isEmpty(r))
        canvas.EraseRect(r);
}

void fill(XCanvas& canvas, XRect const& r)
{
    if (!isEmpty(r))
        canvas.FillRect(r);
}

} // namespace

XFaderBar::XFaderBar() = default;

XFaderBar::~XFaderBar() = default;

void XFaderBar::SetDrawStyle(FBDrawStyle style)
{
    m_DrawStyle = style;
    Invalidate(GetBounds(true));
}

void XFaderBar::SetEffect(bool sunken, int16_t size, XRGB const& colour)
{
    m_Effect = sunken ? 1 : 0;
    m_EffectSize = size;
    m_EffectColor = colour;
}

XRect XFaderBar::GetActiveBounds() const
{
    XRect b = GetBounds(true);
    // Only a border effect shrinks the area: bounds 0,0,20,100 with effect size 4 give 4,4,16,96.
    if (m_Effect != 0) {
        b.left += m_EffectSize;
        b.top += m_EffectSize;
        b.right -= m_EffectSize;
        b.bottom -= m_EffectSize;
    }
    return b;
}

uint32_t XFaderBar::GetControlPixelSize()
{
    XRect const a = GetActiveBounds();
    // Example: active height 92 on a vertical bar gives 92, or 90 with simple rendering; a
    // negative length is clamped to 0.
    int32_t const length = (IsVertical() ? heightOf(a) : widthOf(a)) - (IsSimpleRender() ? 2 : 0);
    return static_cast<uint32_t>(std::max(length, 0));
}

int32_t XFaderBar::middle() const
{
    XRect const a = GetActiveBounds();
    // Integer halving: active top 4, bottom 96 gives height 92 and middle 96 - 46 = 50.
    return IsVertical() ? a.bottom - heightOf(a) / 2 : a.left + widthOf(a) / 2;
}

XRect XFaderBar::centreLine() const
{
    XRect const a = GetActiveBounds();
    int32_t const mid = middle();
    return IsVertical() ? XRect(a.left, mid, a.right, mid + 1) : XRect(mid, a.top, mid + 1, a.bottom);
}

XRect XFaderBar::GetLitRect(uint32_t value)
{
    XRect const a = GetActiveBounds();
    auto const v = static_cast<int32_t>(value);
    bool const vertical = IsVertical();
    switch (m_DrawStyle) {
    case kFBPosNeg: {
        // From the middle to the lit edge, whichever side of the middle that is.
        int32_t const mid = middle();
        // The edge lies where the normal style's lit part would end, so the lit part runs between
        // it and the middle. Example, vertical, active 4..96, middle 50: v = 20 gives edge 76 and
        // lit 50..76; v = 70 gives edge 26 and lit 26..50.
        int32_t const edge = vertical ? a.bottom - v : a.left + v;
        int32_t const from = std::min(mid, edge);
        int32_t const to = std::max(mid, edge);
        return vertical ? XRect(a.left, from, a.right, to) : XRect(from, a.top, to, a.bottom);
    }
    case kFBGrowFromCenter: {
        // The lit part is the active length inset by v/2 at both ends: v = 20 on a height of 92
        // from top 4 gives 14..86.
        int32_t const h = v / 2;
        return vertical ? XRect(a.left, a.top + h, a.right, a.top + heightOf(a) - h)
                        : XRect(a.left + h, a.top, a.left + widthOf(a) - h, a.bottom);
    }
    case kFBInverted:
        // Inverted bars light from the top downward or from the right leftward.
        return vertical ? XRect(a.left, a.top, a.right, a.top + v) : XRect(a.right - v, a.top, a.right, a.bottom);
    default:
        // Normal style: from the bottom upward on a vertical bar, from the left rightward on a
        // horizontal one.
        return vertical ? XRect(a.left, a.bottom - v, a.right, a.bottom) : XRect(a.left, a.top, a.left + v, a.bottom);
    }
}

XRect XFaderBar::GetNubRect(uint32_t value)
{
    XRect const b = GetBounds(true);
    XRect const a = GetActiveBounds();
    // Without a nub image the size is 0, so the rectangle has no extent along the axis.
    int32_t const w = m_NubImage != nullptr ? m_NubImage->GetWidth() : 0;
    int32_t const h = m_NubImage != nullptr ? m_NubImage->GetHeight() : 0;
    auto const v = static_cast<int32_t>(value);
    bool const inverted = m_DrawStyle == kFBInverted;
    if (IsVertical()) {
        int32_t const y = inverted ? a.top + v : a.bottom - v;
        // The nub spans the full bounds across the bar and is centred on the lit edge; for an odd
        // height the extra pixel goes below the edge (h = 5 gives y-2 .. y+3).
        return XRect(b.left, y - h / 2, b.right, y + h - h / 2);
    }
    int32_t const x = inverted ? a.right - v : a.left + v;
    // For an odd width the extra pixel goes to the left of the edge (w = 5 gives x-3 .. x+2).
    return XRect(x - w + w / 2, b.top, x + w / 2, b.bottom);
}

uint32_t XFaderBar::PointInTrack(XPoint& point)
{
    XRect const a = GetActiveBounds();
    // Points on the active area's edges count as inside. A hidden bar, an unbound bar or a point
    // outside gives 0.
    if (!IsVisible() || GetParam() == nullptr || point.x < a.left || point.x > a.right || point.y < a.top
        || point.y > a.bottom)
        return 0;
    // Distance from the bottom (vertical) or the left (horizontal) of the active area, matching
    // the normal style's lit edge.
    return static_cast<uint32_t>(IsVertical() ? a.bottom - point.y : point.x - a.left);
}

float XFaderBar::PixelToScaleValue(XPoint const& point)
{
    float result = XSlider::PixelToScaleValue(point);
    // The slider's fraction is turned around for the inverted style (0.25 becomes 0.75), then
    // clamped to 0..1.
    if (m_DrawStyle == kFBInverted)
        result = 1.0f - result;
    return std::clamp(result, 0.0f, 1.0f);
}

// ---- Descriptions and notices ---------------------------------------------------------------

void XFaderBar::ParseDesc(XMessage& desc)
{
    // The slider reads its keys first, so the track and knob images that InImageMode tests below
    // are already known.
    XSlider::ParseDesc(desc);
    int number = 0;
    if (desc.FindInt32("effectsize", &number) == kXNoErr)
        m_EffectSize = static_cast<int16_t>(number);
    char const* text = nullptr;
    // Only "sunken" turns the border on; any other effect string leaves the current setting.
    if (desc.FindString("effect", &text) == kXNoErr && std::strcmp(text, "sunken") == 0)
        m_Effect = 1;
    desc.FindColor("effectcolor", m_EffectColor);
    if (InImageMode() && desc.FindString("nubImage", &text) == kXNoErr)
        m_NubImage = *text != 0 ? XResourceMgr::Instance()->GetImage(XString(text), false) : nullptr;
    // Each draw-style word replaces the previous one, so the last such word wins. "panning" also
    // switches on simple rendering, which takes 2 pixels off the control's pixel size.
    ForEachStyleWord(desc, [this](XString const& word) {
        if (word.EqualsIgnoreCase("posNegDraw")) {
            m_DrawStyle = kFBPosNeg;
        } else if (word.EqualsIgnoreCase("growFromCenter")) {
            m_DrawStyle = kFBGrowFromCenter;
        } else if (word.EqualsIgnoreCase("inverted")) {
            m_DrawStyle = kFBInverted;
        } else if (word.EqualsIgnoreCase("panning")) {
            m_DrawStyle = kFBPanning;
            SetSimpleRender(true);
        } else if (word.EqualsIgnoreCase("dashed")) {
            m_Dashed = true;
        }
    });
    // The highlight colour matters only for the positive/negative style and falls back to the
    // template foreground colour; the dash colour falls back to the template background colour.
    if (m_DrawStyle == kFBPosNeg && desc.FindColor("hiliteforecolor", m_HiliteColor) != kXNoErr)
        m_HiliteColor = GetTemplateForeColor();
    if (m_Dashed && desc.FindColor("color1", m_DashColor) != kXNoErr)
        m_DashColor = GetTemplateBackColor();
}

// o and n are the old and new lit parts; the strip returned runs from the old lit edge to the new
// one. Example, vertical normal style, active bottom 96: the value going from 20 to 30 moves the
// top edge from 76 to 66, so the strip is 66..76.
XRect XFaderBar::repaintRegion(XRect const& o, XRect const& n) const
{
    bool const inverted = m_DrawStyle == kFBInverted;
    if (!IsVertical()) {
        bool const shrinks = widthOf(n) <= widthOf(o);
        if (!inverted)
            return shrinks ? XRect(n.right, o.top, o.right + 1, o.bottom) : XRect(o.right, n.top, n.right, n.bottom);
        return shrinks ? XRect(o.left, o.top, n.left, o.bottom) : XRect(n.left, n.top, o.left, n.bottom);
    }
    bool const shrinks = heightOf(n) <= heightOf(o);
    if (!inverted)
        return shrinks ? XRect(o.left, o.top, o.right, n.top) : XRect(n.left, n.top, n.right, o.top);
    return shrinks ? XRect(o.left, n.bottom, o.right, o.bottom) : XRect(n.left, o.bottom, n.right, n.bottom);
}

void XFaderBar::ParamMessage(unsigned int code, XParam* param, int32_t userData)
{
    if (param == nullptr)
        return;
    // Other notice codes, and notices for any parameter other than the bound one (such as the
    // disable parameter), take the slider's path.
    if ((code != kParamChanged && code != kParamInputChanged) || param != GetParam()) {
        XSlider::ParamMessage(code, param, userData);
        return;
    }
    // A panning bar is drawn as a slider: its knob moves, and the slider repaints the old
    // and new knob (the lit strip of the other styles would leave the old knob behind).
    if (m_DrawStyle == kFBPanning) {
        XSlider::ParamMessage(code, param, userData);
        return;
    }
    uint32_t const value = ParamToControlValue(param);
    // The value is stored without a repaint; the repaint below covers only the changed part.
    StoreValue(value);
    uint32_t const drawn = GetDrawnValue();
    if (value == drawn)
        return;
    // A hidden bar records the value as drawn, so later notices compare against it; nothing is
    // invalidated.
    if (!IsVisible()) {
        SetDrawnValue(value);
        return;
    }
    XRect region = GetBounds(true);
    // Only the normal and inverted styles change at a single edge. The positive/negative and
    // grow-from-centre styles change around the middle or at both ends, so they invalidate the
    // whole bounds.
    if (m_DrawStyle == kFBNormal || m_DrawStyle == kFBInverted)
        region = repaintRegion(GetLitRect(drawn), GetLitRect(value));
    Invalidate(region);
    // The old and new nub places both need painting: the old to erase the nub, the new to draw it.
    if (m_NubImage != nullptr)
        Invalidate(UnionOf(GetNubRect(drawn), GetNubRect(value)));
}

// ---- Drawing --------------------------------------------------------------------------------

void XFaderBar::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    LoadCanvasDefaults(canvas);
    switch (m_DrawStyle) {
    case kFBNormal:
        drawNormal(canvas, false);
        break;
    case kFBPosNeg:
        drawAroundMiddle(canvas, false);
        break;
    case kFBGrowFromCenter:
        drawAroundMiddle(canvas, true);
        break;
    case kFBInverted:
        drawNormal(canvas, true);
        break;
    case kFBPanning:
        // The panning style returns here, so the fade below is not applied by this routine.
        XSlider::Draw(canvas);
        return;
    }
    FadeIfDisabled(*this, canvas, GetBounds(true));
}

void XFaderBar::DrawOutline(XCanvas& canvas)
{
    XRect const b = GetBounds(true);
    canvas.SetForeColor(gBlackRGB);
    canvas.FrameRect(b);
    // The sunken border is drawn inside the outline, as wide as the effect size, which the active
    // area leaves out.
    if (m_Effect == 1)
        canvas.FillSunkenRect(b, m_EffectColor, GetTemplateBackColor(), m_EffectSize);
}

void XFaderBar::DrawNub(XCanvas& canvas, uint32_t value)
{
    if (m_NubImage == nullptr)
        return;
    XRect const n = GetNubRect(value);
    // The image is drawn from its own origin, sized to the nub rectangle.
    canvas.DrawImage(m_NubImage, XRect(0, 0, widthOf(n), heightOf(n)), n, 0);
}

void XFaderBar::drawNormal(XCanvas& canvas, bool inverted)
{
    uint32_t const value = GetValue();
    // The drawn value is recorded before drawing; ParamMessage compares new values against it.
    SetDrawnValue(value);
    bool const images = InImageMode();
    // Image mode skips the outline and border, since the two images cover the bar.
    if (!images)
        DrawOutline(canvas);
    XRect const lit = GetLitRect(value);
    XRect unlit = GetActiveBounds();
    // The unlit part is the active area minus the lit side. Example, vertical normal style with
    // lit top 76: unlit is 4..76.
    if (IsVertical()) {
        if (inverted)
            unlit.top = lit.bottom;
        else
            unlit.bottom = lit.top;
    } else if (inverted) {
        unlit.right = lit.left;
    } else {
        unlit.left = lit.right;
    }
    if (!images) {
        LoadCanvasDefaults(canvas);
        erase(canvas, unlit);
        canvas.SetForeColor(GetTemplateForeColor());
        fill(canvas, lit);
        return;
    }
    // Source and destination are the same rectangle, so both images are used in view coordinates
    // and must be as large as the bar.
    drawImagePart(canvas, GetTrackImage(), unlit);
    drawImagePart(canvas, GetKnobImage(), lit);
    DrawNub(canvas, value);
}

void XFaderBar::drawAroundMiddle(XCanvas& canvas, bool growFromCentre)
{
    uint32_t const value = GetValue();
    XRect const a = GetActiveBounds();
    XRect const lit = GetLitRect(value);
    XRect const line = centreLine();
    // The grow-from-centre style is always drawn in colours, even with both images set.
    bool const images = InImageMode() && !growFromCentre;
    // Unlike drawNormal, the outline and border are drawn in image mode too.
    DrawOutline(canvas);
    XRect before = a;
    XRect after = a;
    if (IsVertical()) {
        before.bottom = lit.top;
        after.top = lit.bottom;
    } else {
        before.right = lit.left;
        after.left = lit.right;
    }
    LoadCanvasDefaults(canvas);
    if (images) {
        drawImagePart(canvas, GetTrackImage(), before);
        drawImagePart(canvas, GetTrackImage(), after);
        drawImagePart(canvas, GetKnobImage(), lit);
        DrawNub(canvas, value);
    } else {
        erase(canvas, before);
        erase(canvas, after);
        int32_t const half = (IsVertical() ? heightOf(a) : widthOf(a)) / 2;
        // For the positive/negative style, values from half the active length up use the highlight
        // colour. Example: active length 92, half 46; value 50 uses the highlight colour, value 40
        // the foreground colour.
        bool const positive = !growFromCentre && static_cast<int32_t>(value) >= half;
        canvas.SetForeColor(positive ? m_HiliteColor : GetTemplateForeColor());
        fill(canvas, lit);
        // The one-pixel centre line is filled in the same colour as the lit part, so the middle
        // shows even at an empty lit part.
        fill(canvas, line);
    }
    SetDrawnValue(value);
}
