/*
 * Implements a linear slider whose knob position, in pixels along the track, is the control's
 * value; the orientation comes from the frame's shape. GetKnobRect is the one geometry source:
 * GetControlPixelSize, hit tests, drawing and invalidation all derive from it. With a parameter, a
 * press or drag converts the pointer into a 0..1 fraction through PixelToScaleValue, and the new
 * value returns through ParamMessage. Without one, setValueFromPoint stores a pixel value
 * directly. BeginInput in MouseDown pairs with EndInput in MouseUp, and a Shift drag can hand the
 * gesture to the top-level view as a swipe.
 */
#include "gui/controls/XSlider.h"

#include <algorithm>
#include <cstdlib>

#include "gui/controls/ControlInput.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XCursor.h"
#include "gui/views/XImage.h"
#include "gui/views/XInputQueries.h"
#include "gui/views/XResourceMgr.h"
#include "gui/views/XStyle.h"
#include "model/XParam.h"
#include "runtime/XMessage.h"

namespace {

XImage* imageNamed(XString const& name)
{
    // The false passed to GetImage is forwarded unchanged; the result can be null, and a null
    // image makes the geometry fall back to its defaults.
    return XResourceMgr::Instance()->GetImage(name, false);
}

} // namespace

// ---- Construction ---------------------------------------------------------------------------

XSlider::XSlider() : knobOnly(this, &XSlider::PropertyChanged, "", false)
{
    SetSliderDefaults();
}

XSlider::XSlider(XRect const& frame, XParam* param, XString const& trackImage, XString const& knobImage,
                 bool transparent)
    : XControl(frame, "", param), knobOnly(this, &XSlider::PropertyChanged, "", false)
{
    SetSliderDefaults();
    SetTrackImage(trackImage);
    SetKnobImage(knobImage);
    SetTransparent(transparent);
}

XSlider::XSlider(XRect const& frame, XParam* param, XRGB const& fore, XRGB const& back, bool transparent)
    : XControl(frame, "", param), knobOnly(this, &XSlider::PropertyChanged, "", false)
{
    SetSliderDefaults();
    SetTemplateBackColor(back);
    SetTemplateForeColor(fore);
    SetTransparent(transparent);
}

XSlider::XSlider(XRect const& frame, XString const& trackImage, XString const& knobImage, bool transparent)
    : XSlider(frame, nullptr, trackImage, knobImage, transparent)
{
}

XSlider::XSlider(XRect const& frame, XRGB const& fore, XRGB const& back, bool transparent)
    : XSlider(frame, nullptr, fore, back, transparent)
{
}

XSlider::XSlider(XString const& name, XParam* param)
    : XControl(name, param), knobOnly(this, &XSlider::PropertyChanged, "", false)
{
    SetSliderDefaults();
}

XSlider::~XSlider() = default;

void XSlider::SetSliderDefaults()
{
    m_Dragging = false;
    m_DrawsText = false;
    m_SimpleRender = false;
    m_Swiping = false;
    m_TextRect = XRect(0, 0, 0, 0);
    m_TrackImage = m_KnobImage = m_LitKnobImage = nullptr;
    m_KnobOffset = 0;
    m_ThumbHeight = 0;
    m_GrabOffset = 0;
    // Fixed default colours; a skin colour named "buttonDim", when found, replaces the fore
    // colour.
    SetTemplateForeColor(XRGB(223, 224, 225, 255));
    SetTemplateBackColor(XRGB(80, 80, 80, 255));
    XRGB dim;
    if (FindSkinColor("buttonDim", dim))
        SetTemplateForeColor(dim);
}

void XSlider::SetTrackImage(XString const& name)
{
    m_TrackImage = imageNamed(name);
}

void XSlider::SetKnobImage(XString const& name)
{
    m_KnobImage = imageNamed(name);
}

void XSlider::SetLitKnobImage(XString const& name)
{
    m_LitKnobImage = imageNamed(name);
}

// ---- Geometry -------------------------------------------------------------------------------

bool XSlider::IsVertical() const
{
    XRect const f = GetFrame();
    // Taller than wide is vertical, so a square slider is horizontal.
    return std::abs(f.bottom - f.top) > std::abs(f.right - f.left);
}

XRect XSlider::GetKnobRect(uint32_t v)
{
    XRect const b = GetBounds(true);
    auto const pos = static_cast<int32_t>(v);
    if (!IsVertical()) {
        // Without a knob image a horizontal knob is 15 wide and spans the full height. A knob that
        // would overrun the right edge is pushed back inside while keeping its width.
        int32_t const kw = m_KnobImage != nullptr ? static_cast<int16_t>(m_KnobImage->GetWidth()) : 15;
        XRect k(b.left + pos, b.top, b.left + pos + kw, b.bottom);
        if (k.right > b.right) {
            k.left -= k.right - b.right;
            k.right = b.right;
        }
        return k;
    }
    // The vertical thumb height defaults to a quarter of the bounds' height and is stored on the
    // first call. A knob image replaces both the height and the width.
    if (m_ThumbHeight == 0)
        m_ThumbHeight = std::abs(b.bottom - b.top) / 4;
    int32_t th = m_ThumbHeight;
    int32_t kw = std::abs(b.right - b.left);
    if (m_KnobImage != nullptr) {
        th = m_KnobImage->GetHeight();
        kw = m_KnobImage->GetWidth();
    }
    int32_t offset = static_cast<int16_t>(m_KnobOffset);
    // A knob offset of 0 centres the knob across the track. The value counts up from the bottom,
    // and a knob that would pass the top is pulled back down.
    if (offset == 0)
        offset = (std::abs(b.right - b.left) - kw) / 2;
    XRect k(b.left + offset, b.bottom - pos - th, b.left + offset + kw, b.bottom - pos);
    if (k.top < b.top) {
        k.bottom += b.top - k.top;
        k.top = b.top;
    }
    return k;
}

uint32_t XSlider::GetControlPixelSize()
{
    XRect const k = GetKnobRect(0);
    XRect const f = GetFrame();
    // Travel is the frame's length less the knob's length, e.g. 100 wide less a 15-wide knob
    // leaves 85.
    int32_t const travel = IsVertical() ? std::abs(f.bottom - f.top) - std::abs(k.bottom - k.top)
                                        : std::abs(f.right - f.left) - std::abs(k.right - k.left);
    // A knob larger than the slider leaves it no travel.
    return static_cast<uint32_t>(std::max(travel, 0));
}

float XSlider::PixelToScaleValue(XPoint const& point)
{
    XRect const b = GetBounds(true);
    auto const px = static_cast<int32_t>(GetControlPixelSize());
    // With no travel every point maps to 0.
    if (px == 0)
        return 0.0f;
    float result;
    if (!IsVertical()) {
        int32_t const width = std::abs(b.right - b.left);
        // The margin is half the knob's length. Example: width 100 with 85 of travel gives m 7.5,
        // so x 50 maps to (50 - 7.5) / 85 = 0.5.
        float const m = static_cast<float>(width - px) * 0.5f;
        auto const mi = static_cast<int32_t>(m);
        if (point.x < mi)
            result = 0.0f;
        else if (point.x > width - mi)
            result = 1.0f;
        else
            result = (static_cast<float>(point.x) - m) / static_cast<float>(px);
    } else {
        int32_t const height = std::abs(b.bottom - b.top);
        // Vertical runs from the bottom: height 200 with a 50-high thumb gives 150 of travel and a
        // margin of 25, so y 100 maps to (200 - 25 - 100) / 150 = 0.5.
        auto const mi = static_cast<int32_t>(static_cast<float>(height - px) * 0.5f);
        if (point.y < mi)
            result = 1.0f;
        else if (point.y > height - mi)
            result = 0.0f;
        else
            result = static_cast<float>(height - mi - point.y) / static_cast<float>(px);
    }
    return std::clamp(result, 0.0f, 1.0f);
}

uint32_t XSlider::PointInTrack(XPoint& point)
{
    XRect const b = GetBounds(true);
    // Returns 0 for a hidden slider, for one without a parameter, and for a point outside the
    // bounds.
    if (!IsVisible() || GetParam() == nullptr || !ContainsInclusive(b, point))
        return 0;
    XRect const k = GetKnobRect(GetValue());
    int32_t value;
    int32_t length;
    if (!IsVertical()) {
        // A point on the knob returns the current value. Otherwise the knob would be centred on
        // the point, clamped to the full track length.
        if (point.x >= k.left && point.x <= k.right)
            return GetValue();
        value = point.x - std::abs(k.right - k.left) / 2;
        length = std::abs(b.right - b.left);
    } else {
        if (point.y >= k.top && point.y <= k.bottom)
            return GetValue();
        value = b.bottom - std::abs(k.bottom - k.top) / 2 - point.y;
        length = std::abs(b.bottom - b.top);
    }
    return static_cast<uint32_t>(std::clamp(value, 0, length));
}

void XSlider::setValueFromPoint(XPoint const& point)
{
    XRect const b = GetBounds(true);
    // The knob rect at value 0 supplies only the knob's size. The value is the pointer less half
    // the knob, clamped to the bounds' length, not the travel.
    XRect const k = GetKnobRect(0);
    int32_t value;
    int32_t length;
    if (!IsVertical()) {
        value = point.x - std::abs(k.right - k.left) / 2;
        length = std::abs(b.right - b.left);
    } else {
        length = std::abs(b.bottom - b.top);
        value = (length - std::abs(k.bottom - k.top) / 2) - point.y;
    }
    SetValue(static_cast<uint32_t>(std::clamp(value, 0, length)));
}

// ---- Views, descriptions, notices -----------------------------------------------------------

void XSlider::AttachedToWindow()
{
    XControl::AttachedToWindow();
    // Without a track image the slider is made transparent with black. With one, the frame keeps
    // its top-left and takes the image's size.
    if (m_TrackImage == nullptr) {
        SetTransparency(true, gBlackRGB);
        return;
    }
    XRect const f = GetFrame();
    SetFrame(XRect(f.left, f.top, f.left + m_TrackImage->GetWidth(), f.top + m_TrackImage->GetHeight()));
}

void XSlider::ParseDesc(XMessage& desc)
{
    XControl::ParseDesc(desc);
    XResourceMgr* const resources = XResourceMgr::Instance();
    // Description images 0, 1 and 2 become the track, the knob and the lit knob; any missing one
    // is left null.
    m_TrackImage = resources->GetImage(desc, 0, false);
    m_KnobImage = resources->GetImage(desc, 1, false);
    m_LitKnobImage = resources->GetImage(desc, 2, false);
    int number = 0;
    if (desc.FindInt32("knoboffset", &number) == kXNoErr)
        m_KnobOffset = number;
    if (desc.FindInt32("thumbheight", &number) == kXNoErr)
        m_ThumbHeight = number;
    ForEachStyleWord(desc, [this](XString const& word) {
        if (word.EqualsIgnoreCase("drawtext"))
            m_DrawsText = true;
        else if (word.EqualsIgnoreCase("simplerender"))
            m_SimpleRender = true;
    });
    // The text rectangle is read only when the drawtext style word is present.
    if (m_DrawsText)
        desc.FindRect("textrect", m_TextRect);
}

void XSlider::ParamMessage(unsigned int code, XParam* param, int32_t userData)
{
    if (param == nullptr)
        return;
    // Only change notices for the slider's own parameter are handled here; everything else goes to
    // the base control.
    if ((code != kParamChanged && code != kParamInputChanged) || param != GetParam()) {
        XControl::ParamMessage(code, param, userData);
        return;
    }
    uint32_t const value = ParamToControlValue(param);
    StoreValue(value);
    // Stored even when unchanged on screen. When the slider is visible, only the union of the old
    // and new knob areas is repainted; a hidden slider records the value as drawn, since no paint
    // will do it.
    if (value == GetDrawnValue())
        return;
    if (IsVisible())
        Invalidate(UnionOf(GetKnobRect(GetDrawnValue()), GetKnobRect(value)));
    else
        SetDrawnValue(value);
}

void XSlider::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    LoadCanvasDefaults(canvas);
    // The drawn value is updated before painting so ParamMessage compares later values against
    // what is actually shown. Without a style nothing is drawn.
    SetDrawnValue(GetValue());
    if (XStyle* style = GetStyle())
        style->DrawSlider(this, GetBounds(true), GetKnobRect(GetDrawnValue()), canvas, !IsVertical(), false,
                          m_Dragging);
}

int32_t XSlider::GetPartCursor(XPoint const&)
{
    // The same cursor number, 0, is returned wherever the pointer is.
    return 0;
}

// ---- Input ----------------------------------------------------------------------------------

bool XSlider::KeyDown(XKey key, KeyModifier const& modifiers)
{
    // A disabled slider skips the control's key handling entirely.
    if (!IsEnabled())
        return XQView::KeyDown(key, modifiers);
    XParam* const param = GetParam();
    if (param == nullptr)
        return XControl::KeyDown(key, modifiers);
    // A key that steps the parameter, scaled by GetDeltaFactor, is consumed; any other key goes to
    // the control.
    if (StepParamForKey(*param, key, GetDeltaFactor()))
        return true;
    return XControl::KeyDown(key, modifiers);
}

bool XSlider::MouseDown(XPoint const& point, unsigned int button)
{
    bool const handled = XControl::MouseDown(point, button);
    // A disabled slider, a right press and an async control state return the base result without
    // starting a drag.
    if (!IsEnabled() || button == kXMouseRight || HasControlAsync())
        return handled;
    m_LastPoint = point;
    m_GrabOffset = 0;
    XRect const k = GetKnobRect(GetValue());
    bool const onKnob = ContainsInclusive(k, point);
    // With knobOnly set, a press off the knob is consumed but neither moves the value nor starts a
    // drag.
    if (!onKnob && knobOnly.value()) {
        m_Dragging = false;
        return true;
    }
    if (XParam* const param = GetParam()) {
        param->BeginInput();
        if (onKnob) {
            // The knob keeps its place under the pointer instead of jumping to it.
            m_GrabOffset = IsVertical() ? k.top + std::abs(k.bottom - k.top) / 2 - point.y
                                        : k.left + std::abs(k.right - k.left) / 2 - point.x;
        } else {
            param->ReadValueScaled(PixelToScaleValue(point), true);
        }
    } else {
        setValueFromPoint(point);
    }
    XQView* const top = GetTopLevelView();
    // Shift held at the press hands the gesture to the top-level view as a swipe from the start.
    if (HasShiftAsync() && top != nullptr) {
        top->SetSwipeChild(this);
        m_Swiping = true;
    }
    XHideCursor();
    m_Dragging = true;
    // The lit knob shows from the press on, not from the first move.
    if (m_LitKnobImage != nullptr)
        Invalidate(GetKnobRect(GetValue()));
    MakeFocus(true);
    return true;
}

bool XSlider::MouseMove(XPoint const& point, unsigned int buttons)
{
    if (!IsEnabled() || !m_Dragging)
        return XQView::MouseMove(point, buttons);
    XQView* const top = GetTopLevelView();
    bool const shift = HasShiftAsync();
    // A slider its window may not swipe from would otherwise start the swipe on every move
    // and never follow the pointer while Shift is held.
    if (shift && top != nullptr && CanSwipe() && top->GetSwipeChild() != this) {
        top->SetSwipeChild(this);
        m_Swiping = true;
        return true;
    }
    if (m_Swiping && !shift)
        endSwipe();
    // Only a drag with exactly the left button changes the value; other button states are
    // consumed.
    if (buttons != kXMouseLeft)
        return true;
    if (XParam* const param = GetParam()) {
        XPoint moved = point;
        if (IsVertical())
            moved.y += m_GrabOffset;
        else
            moved.x += m_GrabOffset;
        param->ReadValueScaled(PixelToScaleValue(moved), true);
    } else {
        setValueFromPoint(point);
    }
    m_LastPoint = point;
    return true;
}

bool XSlider::MouseUp(XPoint const& point, unsigned int buttons)
{
    bool const wasDragging = m_Dragging;
    // EndInput matches the BeginInput of a press that started a drag with a parameter; the cursor
    // is shown and the swipe ended on every release.
    if (m_Dragging && GetParam() != nullptr)
        GetParam()->EndInput();
    XShowCursor();
    m_Dragging = false;
    endSwipe();
    if (m_LitKnobImage != nullptr && wasDragging)
        Invalidate(GetKnobRect(GetDrawnValue()));
    return XQView::MouseUp(point, buttons);
}

void XSlider::endSwipe()
{
    // Runs on every release, whether or not a swipe was started.
    EndSwipeOf(*this);
    m_Swiping = false;
}
