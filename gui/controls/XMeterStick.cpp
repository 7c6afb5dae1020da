/*
 * Shows a level parameter as a fader bar that the user cannot move, with an optional peak marker
 * driven by a second parameter. The peak parameter is watched separately unless it is the bound
 * parameter itself. Each stored parameter pointer is paired with its token, and the pointer is
 * used only while the token still resolves to it. The marker is drawn only while the global "Peak
 * Hold" parameter is non-zero. It is invalidated from the last drawn position to the new one as
 * the peak parameter changes.
 */
#include "gui/controls/XMeterStick.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "gui/controls/ControlInput.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XColorRules.h"
#include "model/XParam.h"
#include "model/XParamRegistry.h"
#include "runtime/XMessage.h"

namespace {

constexpr char kPeakHoldPath[] = "gui\\meters\\Peak Hold";

// A pointer whose handler has gone away, or whose token now finds a different handler, is treated
// as missing.
bool stillAlive(XParam* param, int32_t token)
{
    return param != nullptr && XHandler::FindLiveHandler(token) == param;
}

// The "Peak Hold" switch, looked up until it exists and then kept while it lives.
XParam* peakHoldParam()
{
    // Cached across all meters. A failed lookup is retried on each call, so the switch is found
    // once it is created.
    static XParam* param = nullptr;
    static int32_t token = 0;
    if (!stillAlive(param, token)) {
        param = FindParam(kPeakHoldPath);
        token = param != nullptr ? param->GetToken() : 0;
    }
    return param;
}

} // namespace

XMeterStick::XMeterStick() = default;

XMeterStick::XMeterStick(XRect const& frame, XParam* param, XRGB const& fore, XRGB const& back)
{
    SetFrame(frame);
    SetParam(param);
    SetTemplateForeColor(fore);
    SetTemplateBackColor(back);
}

XMeterStick::XMeterStick(XRect const& frame, XParam* param, XString const& trackImage, XString const& knobImage)
{
    SetFrame(frame);
    SetParam(param);
    SetTrackImage(trackImage);
    SetKnobImage(knobImage);
}

XMeterStick::XMeterStick(XRect const& frame, XParam* param, XRGB const& fore, XRGB const& back, XRGB const& peak)
    : XMeterStick(frame, param, fore, back)
{
    m_PeakColor = peak;
}

XMeterStick::XMeterStick(XRect const& frame, XParam* param, XString const& trackImage, XString const& knobImage,
                         XRGB const& peak)
    : XMeterStick(frame, param, trackImage, knobImage)
{
    m_PeakColor = peak;
}

XMeterStick::XMeterStick(XString const& name, XParam* param)
{
    SetName(name.CStr());
    SetParam(param);
}

XMeterStick::~XMeterStick()
{
    // Stops watching the peak parameter so it does not message a destroyed meter.
    forgetPeakParam();
}

void XMeterStick::InitMembers()
{
    m_PeakValue = 0;
    m_PeakParam = nullptr;
    m_PeakParamToken = 0;
    m_Inverted = false;
}

void XMeterStick::forgetPeakParam()
{
    // The bound parameter shares the watch when it is the same one: the control lets go.
    if (stillAlive(m_PeakParam, m_PeakParamToken) && m_PeakParam != GetParam())
        m_PeakParam->RemoveWatcher(this);
    m_PeakParam = nullptr;
    m_PeakParamToken = 0;
}

void XMeterStick::SetPeakParam(XParam* param)
{
    // Setting the same parameter again is a no-op, so no second watcher is added.
    if (param == m_PeakParam)
        return;
    forgetPeakParam();
    m_PeakParam = param;
    m_PeakParamToken = param != nullptr ? param->GetToken() : 0;
    if (param != nullptr && param != GetParam())
        param->AddWatcher(this, 0, true);
}

XRect XMeterStick::GetPeakRect(uint32_t v) const
{
    XRect const b = GetBounds(true);
    auto const pos = static_cast<int32_t>(v);
    XRect const f = GetFrame();
    // Taller than wide means a vertical bar. The marker is then a 1-pixel row at v above the
    // bottom, for example rows 70..71 for a bottom of 100 and v of 30, clamped at 0. A horizontal
    // bar gets a 1-pixel column at v from the left.
    if (std::abs(f.bottom - f.top) > std::abs(f.right - f.left)) {
        int32_t const t = std::max(b.bottom - pos, 0);
        return XRect(b.left, t, b.right, t + 1);
    }
    return XRect(b.left + pos, b.top, b.left + pos + 1, b.bottom);
}

uint32_t XMeterStick::ParamToControlValue(XParam* param)
{
    if (param == nullptr)
        return 0;
    if (!m_Inverted)
        return XFaderBar::ParamToControlValue(param);
    // An inverted meter measures from the other end: a scaled value of 0.25 over 200 pixels gives
    // 150.
    float const value = static_cast<float>(1.0 - param->GetValueScaled()) * static_cast<float>(GetControlPixelSize());
    // Written as !(value > 0) so that a NaN result also maps to 0.
    if (!(value > 0.0f))
        return 0;
    if (value >= static_cast<float>(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(value);
}

void XMeterStick::ParseDesc(XMessage& desc)
{
    XFaderBar::ParseDesc(desc);
    XParam* peak = nullptr;
    void* pointer = nullptr;
    char const* path = nullptr;
    // A pointer takes precedence over a path. An empty or unknown path leaves the current peak
    // parameter in place.
    if (desc.FindPointer("peakparam", &pointer) == kXNoErr)
        peak = static_cast<XParam*>(pointer);
    else if (desc.FindString("peakparam", &path) == kXNoErr && *path != 0)
        peak = FindParam(path);
    if (peak != nullptr)
        SetPeakParam(peak);
    bool inverse = false;
    // The key can only turn inversion on, never off.
    if (desc.FindBool("inverseValue", &inverse) == kXNoErr && inverse)
        m_Inverted = true;
    if (desc.FindColor("peakColor", m_PeakColor) != kXNoErr)
        m_PeakColor = XRGB(180, 180, 40, 255);
}

void XMeterStick::ParamMessage(unsigned int code, XParam* param, int32_t userData)
{
    if (param == nullptr)
        return;
    if (param == m_PeakParam && (code == kParamChanged || code == kParamInputChanged)) {
        // Only the marker's old and new rows are invalidated, not the bar. m_PeakValue is the
        // position last drawn and is updated in Draw.
        uint32_t const peak = ParamToControlValue(param);
        if (peak != m_PeakValue)
            Invalidate(UnionOf(GetPeakRect(m_PeakValue), GetPeakRect(peak)));
        return;
    }
    if (param == m_PeakParam && code == kParamGoingAway) {
        // The parameter is going away, so it is dropped without RemoveWatcher. When it is also the
        // bound parameter, the base still needs to hear about it.
        m_PeakParam = nullptr;
        m_PeakParamToken = 0;
        if (param != GetParam())
            return;
    }
    XFaderBar::ParamMessage(code, param, userData);
}

void XMeterStick::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    LoadCanvasDefaults(canvas);
    XFaderBar::Draw(canvas);
    XParam* const hold = peakHoldParam();
    if (m_PeakParam == nullptr || hold == nullptr || hold->GetValue() == 0.0)
        return;
    uint32_t const peak = ParamToControlValue(m_PeakParam);
    XRect r = GetPeakRect(peak);
    XRGB edge = ScaledColor(m_PeakColor, 75);
    XRGB mark = m_PeakColor;
    if (!IsEnabled()) {
        edge = DisabledColor(edge, GetTemplateBackColor());
        mark = DisabledColor(mark, GetTemplateBackColor());
    }
    // The edge colour fills the whole marker, and the mark colour fills it again 2 pixels in on
    // each side. The 1-pixel-wide marker of a horizontal bar leaves nothing after the inset, so
    // only the edge colour shows.
    canvas.FillRect(r, edge);
    r.left += 2;
    r.right -= 2;
    if (r.right > r.left)
        canvas.FillRect(r, mark);
    m_PeakValue = peak;
}

bool XMeterStick::MouseDown(XPoint const&, unsigned int)
{
    // Presses are consumed, so the user cannot move the level and the press does not reach the
    // fader bar.
    return true;
}

bool XMeterStick::WheelDelta(XPoint const&, int32_t)
{
    return true;
}
