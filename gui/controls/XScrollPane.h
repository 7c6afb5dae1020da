#pragma once
// XScrollPane: a view that shows more content than fits in it. The content lives in an
// inner viewport (SubView) that grows to enclose the views added to the pane; when the
// content is taller or wider than the pane, scaler bars appear along the right and bottom
// edges and scroll the viewport. The viewport can instead run as a marquee: it scrolls
// itself down a pixel at a time and starts again at the top, and the pane shows no bars.
// The factory makes it as "scrollpane".

#include "gui/views/IScalerTarget.h"
#include "gui/views/XViewPort.h"

class XScaler;

constexpr int32_t kXMarqueeTimer = 0x6D617271; // 'marq'

class XScrollPane : public XQView
{
public:
    class SubView;

    XScrollPane();
    explicit XScrollPane(XRect const& frame);
    // The inner viewport and the bars are the pane's own; the content is not.
    ~XScrollPane() override;

    // The view's keys, the style words "showVScroll" and "showHScroll" (each a whole
    // entry), "drawFrame", "useScrollImages", "scrollForecolor" and "scrollBackcolor";
    // then the inner viewport reads the same description with the pane's back colour as
    // its fore colour and the pane's bounds less a pixel as its frame.
    void ParseDesc(XMessage& desc) override;
    // A pane never described gets its inner viewport here.
    void AttachedToWindow() override;
    // Views added to the pane become content.
    void AddChild(XQView* view, bool flag = true) override;
    using XQView::AddChild;
    // Creates, places, shows and hides the bars for the content's size.
    void AdjustScalers();
    void FrameSized(XPoint const& delta) override;
    void childBoundsChanged(juce::Component* child) override;
    void Show() override;
    void Draw(XCanvas& canvas) override;

    // The inner viewport's range, for whoever scrolls the pane as a whole.
    virtual double GetScrollLeftTop(bool h);
    virtual double GetScrollRightBottom(bool h);
    virtual double GetScrollMax(bool h);
    virtual void ScrollZoom(double left, double right, bool h);
    virtual void SetScrollValue(double value, bool h);
    virtual void StepScroll(bool back, bool h);

    SubView* GetInner() const { return m_Inner; }
    XScaler* GetVerticalBar() const { return m_VBar; }
    XScaler* GetHorizontalBar() const { return m_HBar; }
    bool AlwaysShowsVertical() const { return m_AlwaysShowV; }
    bool AlwaysShowsHorizontal() const { return m_AlwaysShowH; }
    int32_t GetBarThickness() const { return m_BarThickness; }

private:
    SubView* makeInner();
    XScaler* makeBar(bool horizontal);
    void placeBar(XScaler* bar, XRect const& frame, bool needed);

    bool m_AlwaysShowH = false;
    bool m_AlwaysShowV = false;
    bool m_DrawFrame = false;
    // Read from descriptions; the bars are drawn by the style either way.
    bool m_UseScrollImages = true;
    XRGB m_BarFore;
    XRGB m_BarBack;
    int32_t m_BarThickness = 20;
    SubView* m_Inner = nullptr;
    XScaler* m_VBar = nullptr;
    XScaler* m_HBar = nullptr;
};

// The content container: a viewport as large as its content, scrolled by the pane's bars.
class XScrollPane::SubView : public XViewPort, public IScalerTarget
{
public:
    explicit SubView(XScrollPane* pane);
    ~SubView() override;

    // "style" entry "marquee", "stepsize" and "marquee period" (each when above 0), then
    // the view's keys.
    void ParseDesc(XMessage& desc) override;
    // A marquee starts over at the top, a pixel per pulse, never faster than every 30 ms.
    void Show() override;
    void Hide() override;
    // Scrolls vertically: back (up) for a positive delta.
    bool WheelDelta(XPoint const& point, int32_t delta) override;
    void AddChild(XQView* view, bool flag = true) override;
    using XViewPort::AddChild;
    void RemoveChild(XQView* view) override;
    using XViewPort::RemoveChild;
    void ChildFrameChanged(XQView* child) override;
    // Keeps the top-left and encloses every child, measured as if not scrolled.
    void AdjustBounds();
    void TimerPulse(int timerId) override;
    void paintOverChildren(juce::Graphics&) override {}

    // ---- What the bars read and ask -------------------------------------------------------
    bool HasOverview(bool) override { return false; }
    bool CanResize(bool) override { return false; }
    void DrawOverview(XCanvas*, XRect const&, XRect const&, bool) override {}
    double GetScrollLeftTop(bool h) override;
    double GetScrollRightBottom(bool h) override;
    double GetScrollMax(bool h) override;
    // Shows the part from left; the viewport does not zoom.
    void ScrollZoom(double left, double right, bool h) override;
    // Cut so that the visible part stays within the content.
    void SetScrollValue(double value, bool h) override;
    // One step, cut at the start and the end; a marquee at its end starts over at the top.
    void StepScroll(bool back, bool h) override;

    bool IsMarquee() const { return m_Marquee; }
    int32_t GetStepSize() const { return m_StepSize; }
    int32_t GetMarqueePeriod() const { return m_MarqueePeriod; }

private:
    XScrollPane* m_Pane;
    int32_t m_StepSize = 10;
    bool m_Marquee = false;
    int32_t m_MarqueePeriod = 150;
};
