#pragma once
// XScrollBar: a control whose value runs from a minimum to a maximum, shown as a bar with
// a decrement button at its start, an increment button at its end and a knob between
// them. Dragging the knob follows the pointer; an arrow press steps once and then repeats
// faster and faster while held; a press in the track beside the knob steps ten times as
// far, with the same repeat. Every change sends the invoke message with "final" (false
// while the knob is dragged) and moves the viewports that follow the bar.
//
// It draws itself: from the skin's "winframe" pictures when the skin has a thumb picture,
// else with simple bevels in its own colours. The factory makes it as "scrollbar".

#include "foundation/XList.h"
#include "gui/controls/XControl.h"

class XImage;
class XViewPort;

constexpr int32_t kXScrollBarRepeatTimer = 66;

class XScrollBar : public XControl
{
public:
    XScrollBar();
    XScrollBar(XRect const& frame, long horizontal);
    ~XScrollBar() override;

    // Every field back to its start value for that orientation; the thumb picture is
    // looked up again, and when there is one the bar takes its thickness.
    void InitScrollStuff(long horizontal);
    void SetProportion(float proportion);

    // Viewports that follow the value (scrolled to minus the value along the bar). The bar
    // only points at them.
    void AddScrollTarget(XQView* target);
    void RemoveScrollTarget(XQView* target);
    uint32_t CountScrollTargets() const { return m_ScrollTargets.GetCount(); }
    XViewPort* GetScrollTarget(unsigned int index) const { return m_ScrollTargets.GetItem(index); }

    XPoint GetPreferredSize(bool wide);

    // ---- Geometry, in the bar's own coordinates --------------------------------------------
    XRect GetDecFrame() const;
    XRect GetIncFrame() const;
    XRect GetKnobFrame(unsigned long value) const;
    // The value that puts the knob's start where the pointer, less the grab offset, is: the
    // inverse of GetKnobFrame, clamped to min .. max.
    uint32_t PosToVal(XPoint const& point) const;

    // ---- View and control ------------------------------------------------------------------
    void AttachedToWindow() override;
    // The control's keys, then "horizontal", "min", "max", "smallstep", "bigstep" and
    // "scrolltarget" (repeated); bound to a parameter, max is its step count.
    void ParseDesc(XMessage& desc) override;
    void Draw(XCanvas& canvas) override;
    bool MouseDown(XPoint const& point, unsigned int button) override;
    bool MouseMove(XPoint const& point, unsigned int buttons) override;
    bool MouseUp(XPoint const& point, unsigned int buttons) override;
    // Kept within min .. max; a change repaints, invokes and scrolls the targets.
    void SetValue(uint32_t value) override;
    // Adds "final": true unless the knob is being dragged.
    XStatus Invoke(XMessage* message = nullptr) override;
    // SetValue without the clamp, leaving out one target (the one that asked).
    virtual void SetValueExcluding(unsigned long value, XQView* excluded);
    void TimerPulse(int timerId) override;

    // ---- State (tests and the style) --------------------------------------------------------
    int32_t GetMin() const { return m_Min; }
    int32_t GetMax() const { return m_Max; }
    int32_t GetSmallStep() const { return m_SmallStep; }
    int32_t GetBigStep() const { return m_BigStep; }
    bool IsHorizontal() const { return m_Horizontal != 0; }
    bool IsDrawn() const { return m_Drawn; }
    bool IsTracking() const { return m_Tracking; }
    bool IsIncPressed() const { return m_IncPressed; }
    bool IsDecPressed() const { return m_DecPressed; }
    XString const& GetScrollTargetNames() const { return m_ScrollTargetNames; }

private:
    XRect trackFrame() const;
    int32_t knobLength(XRect const& track) const;
    // The value less amount, never below min.
    uint32_t steppedDown(uint32_t amount) const;
    uint32_t steppedUp(uint32_t amount) const;
    void startRepeat();
    void scrollTargets(uint32_t value, XQView* excluded);
    void drawButton(XCanvas& canvas, bool increment);

    XList<XViewPort> m_ScrollTargets;
    int32_t m_Min = 0;
    int32_t m_Max = 1000;
    float m_Proportion = 0.1f;
    int32_t m_SmallStep = 1;
    int32_t m_BigStep = 10;
    int32_t m_Horizontal = 0;
    int32_t m_RepeatAcceleration = 0;
    int32_t m_StepMultiplier = 1;
    XImage* m_ThumbImage = nullptr;
    bool m_ValueChanged = false;
    bool m_Tracking = false;
    bool m_IncPressed = false;
    bool m_DecPressed = false;
    bool m_Drawn = true;
    XPoint m_GrabOffset;
    // The pointer's place along the bar at the last knob step, so a move across the bar
    // (or none at all) leaves the value alone.
    int32_t m_LastTrackPos = 0;
    XString m_ScrollTargetNames;
};
