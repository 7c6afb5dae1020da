#pragma once
// XSlider: the linear slider. A knob is dragged along a track, horizontally when the
// control is at least as wide as it is high, vertically otherwise. The control value is
// the knob's pixel position along the track (0 .. the knob's travel); a bound parameter
// follows the knob through its scaled input 0..1. Arrow and page keys step the parameter;
// Shift held while dragging swipes the slider's value across its like neighbours. The
// style paints it (XStyle::DrawSlider).

#include <cstdint>

#include "foundation/XString.h"
#include "gui/controls/XControl.h"
#include "runtime/PropertyBase.h"

class XImage;

class XSlider : public XControl
{
public:
    XSlider();
    XSlider(XRect const& frame, XParam* param, XString const& trackImage, XString const& knobImage,
            bool transparent);
    XSlider(XRect const& frame, XParam* param, XRGB const& fore, XRGB const& back, bool transparent);
    XSlider(XRect const& frame, XString const& trackImage, XString const& knobImage, bool transparent);
    XSlider(XRect const& frame, XRGB const& fore, XRGB const& back, bool transparent);
    XSlider(XString const& name, XParam* param);
    ~XSlider() override;

    // While true a press off the knob is ignored.
    XProperty<XSlider, bool, read_write, variable> knobOnly;

    // Images by name from the resource manager; null when there is none.
    void SetTrackImage(XString const& name);
    void SetKnobImage(XString const& name);
    void SetLitKnobImage(XString const& name);
    XImage* GetTrackImage() const { return m_TrackImage; }
    XImage* GetKnobImage() const { return m_KnobImage; }
    XImage* GetLitKnobImage() const { return m_LitKnobImage; }

    // Height greater than width.
    bool IsVertical() const;
    // The knob for the control value v, kept inside the bounds.
    XRect GetKnobRect(uint32_t v);
    bool IsDragging() const { return m_Dragging; }
    bool IsSwiping() const { return m_Swiping; }
    bool DrawsText() const { return m_DrawsText; }
    bool IsSimpleRender() const { return m_SimpleRender; }
    XRect GetTextRect() const { return m_TextRect; }

    // ---- Control and view operations -----------------------------------------------------
    // Without a track image the slider is transparent with black as key; with one the
    // frame takes the image's size.
    void AttachedToWindow() override;
    // The control's keys, then images 0..2 (track, knob, lit knob), "knoboffset",
    // "thumbheight", the style words "drawtext" and "simplerender", and "textrect".
    void ParseDesc(XMessage& desc) override;
    // Value notices repaint only the old and new knob.
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;
    void Draw(XCanvas& canvas) override;
    int32_t GetPartCursor(XPoint const& point) override;
    // Arrows step the parameter by the delta factor (at least one step), page keys ten
    // times that.
    bool KeyDown(XKey key, KeyModifier const& modifiers) override;
    // Its arrow keys make it a tab stop while it is enabled.
    bool IsTabStop() override { return IsEnabled(); }
    bool MouseDown(XPoint const& point, unsigned int button) override;
    bool MouseMove(XPoint const& point, unsigned int buttons) override;
    bool MouseUp(XPoint const& point, unsigned int buttons) override;
    // The knob's travel: the length along the axis less the knob's.
    uint32_t GetControlPixelSize() override;

    // The control value a point stands for, changing nothing.
    virtual uint32_t PointInTrack(XPoint& point);
    // The parameter's scaled input 0..1 for a pointer position; the knob's centre follows
    // the pointer, so half a knob at each end gives the end values.
    virtual float PixelToScaleValue(XPoint const& point);

protected:
    void SetSliderDefaults();
    void SetDragging(bool dragging) { m_Dragging = dragging; }

private:
    // The control value from the pointer without a parameter: the knob centred on it.
    void setValueFromPoint(XPoint const& point);
    void endSwipe();

    bool m_Dragging = false;
    bool m_DrawsText = false;
    bool m_SimpleRender = false;
    bool m_Swiping = false;
    XRect m_TextRect{0, 0, 0, 0};
    XPoint m_LastPoint{0, 0};
    XImage* m_TrackImage = nullptr; // the resource manager's
    XImage* m_KnobImage = nullptr;
    XImage* m_LitKnobImage = nullptr;
    int32_t m_KnobOffset = 0;
    int32_t m_ThumbHeight = 0;
    int32_t m_GrabOffset = 0;

protected:
    void SetSimpleRender(bool simple) { m_SimpleRender = simple; }
};
