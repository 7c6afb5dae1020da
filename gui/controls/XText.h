#pragma once
// XText: the text label. It shows its label, or the display text of its parameter when it
// is bound to one, in the view's font and fore colour. It can wrap a long label to its
// width, draw a one-pixel shadow, dim itself while its disable parameter disables it,
// show itself for 2000 ticks whenever the user changes its parameter ("autoshow"), and in
// "trackmouse" mode change its parameter when dragged vertically, like a number field.

#include <cstdint>

#include "foundation/XUString.h"
#include "gui/controls/XControl.h"

class XFont;

// The one-shot timer that hides an "autoshow" label again.
constexpr int32_t kXTextAutoHideTimer = 0x74784153; // 'txAS'
constexpr uint32_t kXTextAutoHidePeriod = 2000;
// Posted to the application on a touch of a label with a parameter; nothing answers it.
constexpr unsigned int kXMsgTextTouched = 1004006;

class XText : public XControl
{
public:
    XText();
    XText(XRect const& frame, char const* label);
    XText(XRect const& frame, char const* label, XRGB const& fore, unsigned char justification);
    XText(XRect const& frame, char const* label, XRGB const& fore, XFont* font, unsigned char justification);
    XText(XRect const& frame, XParam* param);
    XText(XRect const& frame, XParam* param, XRGB const& fore, unsigned char justification);
    // The panel's version text: the parameter's display text in that colour and font.
    XText(XRect const& frame, XParam* param, XRGB const& fore, XFont* font, unsigned char justification);
    ~XText() override;

    // A multi-line label is first broken at spaces ("\r\n") so each line fits the width;
    // any other label is set unchanged.
    void SetLabelWrapped(char const* text);
    // The widest "\r\n"-separated line in the view's font; -1 without font or text.
    int32_t GetMaxTextWidth(char const* text);
    int32_t GetMaxTextHeight(char const* text);
    // The label, or the parameter's display text when bound.
    void GetDrawText(XUString& out);
    void SetupFont();

    bool IsMultiline() const { return m_Multiline; }
    void SetMultiline(bool multiline) { m_Multiline = multiline; }
    bool DrawsShadow() const { return m_DrawShadow; }
    void SetDrawShadow(bool shadow) { m_DrawShadow = shadow; }
    bool TracksMouse() const { return m_TrackMouse; }
    void SetTrackMouse(bool track) { m_TrackMouse = track; }
    bool AutoShows() const { return m_AutoShow; }

    void AttachedToWindow() override;
    // The control's keys, then "trackmouse", "style" (autoshow, nonTransparent,
    // multiline) and "drawShadow".
    void ParseDesc(XMessage& desc) override;
    void Show() override;
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;
    // The "trackmouse" flag.
    bool IsEnabled() const override;
    void Draw(XCanvas& canvas) override;
    void LabelChanged() override;
    int32_t GetPartCursor(XPoint const& point) override;
    bool MouseDown(XPoint const& point, unsigned int button) override;
    bool MouseMove(XPoint const& point, unsigned int buttons) override;
    bool MouseUp(XPoint const& point, unsigned int buttons) override;
    bool WheelDelta(XPoint const& point, int32_t delta) override;
    bool TouchDown(XPoint const& point) override;
    void TimerPulse(int timerId) override;

private:
    void SetupTextDefaults();
    bool fits(XString const& text, int32_t width);
    XString wrap(XString const& text, int32_t width);

    bool m_Tracking = false;
    bool m_TrackMouse = false;
    bool m_Multiline = false;
    bool m_WrapPending = false;
    bool m_AutoShow = false;
    bool m_DrawShadow = false;
    XPoint m_LastMousePoint;
    XUString m_DrawText{""};
};

// Forgets the shared label font (after the font cache was emptied).
void ResetTextFont();
