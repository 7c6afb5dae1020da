#pragma once
// IScalerTarget: what a scaler bar scrolls. Along one axis (h true: horizontal) the target
// has a range from 0 to GetScrollMax of which the part from GetScrollLeftTop to
// GetScrollRightBottom is visible; the bar reads that part and asks the target to show
// another. The bar never owns its targets.

class XCanvas;
struct XRect;

class IScalerTarget
{
public:
    virtual double GetScrollLeftTop(bool h) = 0;
    virtual double GetScrollRightBottom(bool h) = 0;
    virtual double GetScrollMax(bool h) = 0;
    // A target with an overview draws it in place of the bar's track and knob.
    virtual bool HasOverview(bool h) = 0;
    virtual void DrawOverview(XCanvas* canvas, XRect const& track, XRect const& knob, bool h) = 0;
    // Shows exactly the part from left to right.
    virtual void ScrollZoom(double left, double right, bool h) = 0;
    // Scrolls so that the visible part starts at value.
    virtual void SetScrollValue(double value, bool h) = 0;
    virtual void StepScroll(bool back, bool h) = 0;
    // The visible part may be resized by dragging the knob's ends.
    virtual bool CanResize(bool h) = 0;
    // A user's interaction with the bar begins and ends (an edit gesture, for instance).
    virtual void BeginScrollInput(bool) {}
    virtual void EndScrollInput(bool) {}

protected:
    // Targets are views and lists that the bar only points at; nobody deletes through this.
    virtual ~IScalerTarget() = default;
};
