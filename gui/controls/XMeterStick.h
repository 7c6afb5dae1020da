#pragma once
// XMeterStick: the level meter, a fader bar that only displays. Its bound parameter drives
// the bar; a second, the peak parameter, drives a one-pixel peak line drawn over it while
// the global parameter "gui\meters\Peak Hold" exists and is not 0. The meter keeps no peak
// of its own and lets nothing decay: the peak parameter's owner decides the peak. An
// inverted meter shows the complement of its parameter (gain reduction fills the bar as
// the value falls). Presses and the wheel do nothing.
//
// The meter watches its peak parameter and never owns it: it stops watching when it is
// destroyed and forgets a peak parameter that goes away first.

#include <cstdint>

#include "gui/controls/XFaderBar.h"

class XMeterStick : public XFaderBar
{
public:
    XMeterStick();
    XMeterStick(XRect const& frame, XParam* param, XRGB const& fore, XRGB const& back);
    XMeterStick(XRect const& frame, XParam* param, XString const& trackImage, XString const& knobImage);
    XMeterStick(XRect const& frame, XParam* param, XRGB const& fore, XRGB const& back, XRGB const& peak);
    XMeterStick(XRect const& frame, XParam* param, XString const& trackImage, XString const& knobImage,
                XRGB const& peak);
    XMeterStick(XString const& name, XParam* param);
    ~XMeterStick() override;

    void InitMembers();
    // Stops watching the old peak parameter and watches this one (its value at once).
    void SetPeakParam(XParam* param);
    XParam* GetPeakParam() const { return m_PeakParam; }
    void SetPeakColor(XRGB const& colour) { m_PeakColor = colour; }
    void SetPeakColor(unsigned char r, unsigned char g, unsigned char b) { m_PeakColor = XRGB(r, g, b, 255); }
    XRGB GetPeakColor() const { return m_PeakColor; }
    void SetInverted(bool inverted) { m_Inverted = inverted; }
    bool IsInverted() const { return m_Inverted; }
    uint32_t GetPeakValue() const { return m_PeakValue; }
    // The one-pixel peak line for the peak control value v.
    XRect GetPeakRect(uint32_t v) const;

    // The fader bar's keys, then "peakparam", "inverseValue" and "peakColor".
    void ParseDesc(XMessage& desc) override;
    // Peak notices repaint the old and new peak line; the peak parameter going away is
    // forgotten; the rest is the fader bar's.
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;
    void Draw(XCanvas& canvas) override;
    bool MouseDown(XPoint const& point, unsigned int button) override;
    bool WheelDelta(XPoint const& point, int32_t delta) override;
    uint32_t ParamToControlValue(XParam* param) override;

private:
    void forgetPeakParam();

    uint32_t m_PeakValue = 0;
    XParam* m_PeakParam = nullptr;
    int32_t m_PeakParamToken = 0; // tells whether the peak parameter still exists
    XRGB m_PeakColor{0, 0, 0, 255};
    bool m_Inverted = false;
};
