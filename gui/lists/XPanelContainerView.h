#pragma once
// XPanelContainerView: a scrolling stack of collapsible panels. The panels lie end to end
// (top to bottom, or left to right in a horizontal container) inside an inner viewport,
// and a scaler bar along the right (or bottom) edge scrolls that viewport. Opening or
// closing a panel re-stacks them all; panels can be added, removed, loaded from a template
// and dropped at another place in the order.
//
// Main thread only.

#include <cstdint>

#include "foundation/ObjectArray.h"
#include "gui/lists/XPanelView.h"
#include "gui/views/IScalerTarget.h"
#include "gui/views/XViewPort.h"

class XScaler;

class XPanelContainerView : public XViewPort, public IScalerTarget
{
public:
    XPanelContainerView();
    // Deletes the panels it holds, its scaler and its viewport.
    ~XPanelContainerView() override;

    // Builds the scaler and the inner viewport once, takes in the panels added before,
    // and counts the stack.
    void AttachedToWindow() override;
    void FrameSized(XPoint const& delta) override;
    // "style" (the word "horizontal"), "useScalerImages", "hideMaxScrollbar".
    void ParseDesc(XMessage& desc) override;
    void Show() override;
    bool IsEnabled() const override { return true; }
    void Draw(XCanvas& canvas) override;
    bool MouseMove(XPoint const&, unsigned int) override { return true; }

    // Appends a panel at the end of the stack; update recounts the stack. A panel added
    // before the container is attached waits for the viewport that attachment makes.
    virtual void AddPanel(XPanelView* panel, bool update);
    // A panel of the stack changed its size: re-stack and scroll back when all fit.
    virtual void PanelOpened(XPanelView* panel);
    // Moves panel to just behind after (null or a stranger: to the front) and lays the
    // stack out again along the container's axis.
    virtual void DropPanel(XPanelView* panel, XPanelView* after);
    // Gives the panel the frame of its content view.
    virtual void AdjustPanelFrame(XPanelView* panel);
    virtual void DrawSlidingHeader(XPoint const&) {}
    virtual void BeginPanelSlide(XPanelView* panel, int32_t offset);
    virtual void EndPanelSlide(XPanelView* panel);

    void RemovePanel(uint32_t index);
    void RemoveAll(bool deletePanels);
    XPanelView* GetPanel(uint32_t index) const;
    uint32_t CountPanels() const { return static_cast<uint32_t>(m_Panels.GetCount()); }
    XPanelView* LoadPanel(char const* templatePath, char const* paramBase);
    XPanelView* FindPanelToInsertAfter() const;
    void EnsurePanelIsVisible(XPanelView*) {}

    void BuildScaler();
    void ShowHideScaler();
    void UpdateTotalHeight();
    void ShufflePanels();
    XRect GetScalerFrame() const;
    void SetScalerFrame(XRect const& frame);

    bool IsHorizontal() const { return m_Horizontal; }
    int32_t GetTotalExtent() const { return m_TotalExtent; }
    XScaler* GetScaler() const { return m_Scaler; }
    XViewPort* GetViewPort() const { return m_ViewPort; }
    bool UsesScalerImages() const { return m_UseScalerImages; }
    bool HidesMaxScrollbar() const { return m_HideMaxScrollbar; }
    void SetSlidePosition(XRect const& position) { m_SlidePosition = position; }

    // ---- IScalerTarget: positions are pixels from the start of the stack --------------
    double GetScrollLeftTop(bool h) override;
    double GetScrollRightBottom(bool h) override;
    double GetScrollMax(bool h) override;
    bool HasOverview(bool) override { return false; }
    void DrawOverview(XCanvas*, XRect const&, XRect const&, bool) override {}
    void ScrollZoom(double start, double end, bool h) override;
    void SetScrollValue(double value, bool h) override;
    void StepScroll(bool towardStart, bool h) override;
    bool CanResize(bool) override { return false; }

private:
    int32_t ownExtent(bool horizontal) const;
    int32_t indexOf(XPanelView const* panel) const;

    XPanelView* m_SlidingPanel = nullptr;
    XRect m_SlideStartFrame;
    XRect m_SlidePosition;
    int32_t m_SlideOffset = 0;
    ObjectArray<XPanelView> m_Panels;
    bool m_Horizontal = false;
    int32_t m_TotalExtent = 0;
    XScaler* m_Scaler = nullptr;
    XViewPort* m_ViewPort = nullptr;
    bool m_UseScalerImages = true;
    bool m_HideMaxScrollbar = false;
    int32_t m_ScalerThickness = 20;
};

// An effect container's panels carry a 20-pixel header above their content and a frame
// line either side.
class XEFfectContainer : public XPanelContainerView
{
public:
    void AdjustPanelFrame(XPanelView* panel) override;
};

// Registers "PanelContainer" and "panel" with the view factory.
void RegisterPanelViews();
