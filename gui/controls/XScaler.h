#pragma once
// XScaler: a scroll-and-zoom bar. Along one axis its targets show the part from a left
// to a right value of a range from 0 to a maximum; the bar's knob shows that part. The
// user pans by dragging the knob, zooms by dragging it across the bar, moves one end of
// the visible part by dragging an end of the knob (when a target allows resizing), steps
// with the end buttons (repeating while held) or the wheel, and jumps by pressing the
// track. Left, right and the maximum are read from the first target; every command goes
// to all targets in the order they were added.
//
// It is drawn by the style (XStyle::DrawScaler), from skin pictures with the style word
// "useImages", or by its targets as an overview. It has no factory type name: the scroll
// pane, the list view and the panel container build it, describe it and give it targets.

#include "foundation/XList.h"
#include "gui/controls/XControl.h"
#include "gui/views/IScalerTarget.h"

class XImage;

constexpr int32_t kXScalerPollTimer = 100;
constexpr int32_t kXScalerRepeatTimer = 101;

class XScaler : public XControl
{
public:
    // What a press started.
    enum TrackingMode : int32_t
    {
        kTrackNothing = 0,
        kTrackStartEdge = 1,
        kTrackEndEdge = 2,
        kTrackKnob = 3,
    };

    XScaler();
    XScaler(XRect const& frame, long orientation, bool buttons);
    // The targets stay with their owners.
    ~XScaler() override;

    // Both append the target unless it is already there.
    void SetScaleTarget(IScalerTarget* target);
    void AddScaleTarget(IScalerTarget* target);
    // Scrolls every target back to the start.
    virtual void ResetTarget();
    uint32_t CountTargets() const { return m_Targets.GetCount(); }

    virtual bool IsVertical() const { return m_Orientation == 0; }
    virtual bool IsHorizontal() const { return m_Orientation == 1; }
    virtual bool HasButtons() const { return m_HasButtons; }
    virtual void SetHasOverview(bool has) { m_HasOverview = has; }
    virtual bool HasOverview() const { return m_HasOverview; }
    bool UsesImages() const { return m_UseImages; }
    bool IsIncPressed() const { return m_IncPressed; }
    bool IsDecPressed() const { return m_DecPressed; }
    int32_t GetTrackingMode() const { return m_TrackingMode; }

    // The first target's visible part and range: 0, 0 and 1 without targets.
    double GetLeft();
    double GetRight();
    double GetMax();

    // ---- Geometry, in the bar's own coordinates ------------------------------------------
    XRect GetDecFrame() const;
    XRect GetIncFrame() const;
    XRect GetKnobTrack() const;
    XRect GetKnobFrame();
    double GetValuesPerPixel();
    // What a press at the point would start.
    int32_t GetTrackingMode(XPoint const& point);

    void SignalInputBegin();
    void SignalInputEnd();
    // Each target with an overview draws it; 0x80000001 at a null target, else 0.
    XStatus DrawOverview(XCanvas& canvas, XRect const& bounds, XRect const& knob, XRect const& track);
    // One end button with plain canvas operations (the style draws its own).
    void DrawButton(XCanvas& canvas, bool increment);
    // Resets the tracking state; with "useImages" loads the skin pictures (falling back to
    // the style when one is missing) and takes the arrow picture's thickness.
    void InitScrollStuff(long orientation);

    // ---- View and control ----------------------------------------------------------------
    // Starts the poll that notices a target's range changing.
    void AttachedToWindow() override;
    // The control's keys, then "horizontal", "buttons", "style" ("useImages") and
    // "hasOverview".
    void ParseDesc(XMessage& desc) override;
    void Draw(XCanvas& canvas) override;
    int32_t GetPartCursor(XPoint const& point) override;
    bool MouseDown(XPoint const& point, unsigned int button) override;
    bool MouseMove(XPoint const& point, unsigned int buttons) override;
    bool MouseUp(XPoint const& point, unsigned int buttons) override;
    bool WheelDelta(XPoint const& point, int32_t delta) override;
    void TimerPulse(int timerId) override;

private:
    int32_t decLength() const;
    XRect endButtonFrame(bool increment) const;
    template <class Command>
    void forEachTarget(Command command);
    void drawImages(XCanvas& canvas);

    int32_t m_TrackingMode = kTrackNothing;
    XPoint m_LastPoint;
    int32_t m_Orientation = 0;
    XList<IScalerTarget> m_Targets;
    bool m_Pressed = false;
    bool m_IncPressed = false;
    bool m_DecPressed = false;
    double m_LastMax = 0.0;
    bool m_HasButtons = false;
    bool m_UseImages = false;
    XImage* m_IncArrow = nullptr;
    XImage* m_IncArrowLit = nullptr;
    XImage* m_DecArrow = nullptr;
    XImage* m_DecArrowLit = nullptr;
    XImage* m_TrackTile = nullptr;
    XImage* m_KnobStart = nullptr;
    XImage* m_KnobEnd = nullptr;
    XImage* m_KnobTile = nullptr;
    bool m_HasOverview = false;
};

// How the style paints a scaler bar (XStyle::DrawScaler runs it through the view
// system's hooks): in a skin with scroll-bar pictures, the look of those pictures drawn to
// the bar's size (ScrollBarPainter.h); otherwise raised end buttons (flat while held) with
// arrows, a black-edged track at 70 % of the back colour, and a raised knob with a black
// edge.
void PaintScaler(XStyle& style, XScaler* scaler, XRect const& rect, XCanvas& canvas, bool pressed);
