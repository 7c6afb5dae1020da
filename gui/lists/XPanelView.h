#pragma once
// XPanelView: a collapsible panel. A header band carries a disclosure mark and a title;
// below it a content view holds the panel's children. Opening and closing go through a
// private 0/1 parameter, so that they reach the panel (and anyone else watching) as
// ordinary parameter notices, also when they are made on another thread. The panel
// resizes itself and tells its container, which re-stacks its panels.
//
// Main thread only, like every view.

#include <cstdint>

#include "foundation/ObjectArray.h"
#include "foundation/XString.h"
#include "foundation/XValueTypes.h"
#include "gui/views/XQView.h"
#include "model/FloatParam.h"
#include "runtime/PropertyBase.h"

class XPanelContainerView;
class XStyle;

using PanelRectType = int32_t;

// An extra hot spot in the header; kind 0 toggles the header flag, other kinds do nothing.
struct XPanelRect
{
    XRect rect;
    PanelRectType kind = 0;
};

class XPanelView : public XQView
{
public:
    XPanelView();
    // Deletes the content view and the views in it.
    ~XPanelView() override;

    // Makes the content view once, defaults the open height and disclosure rectangle, and
    // starts watching the open parameter, which at once gives the panel its open or closed
    // size.
    void AttachedToWindow() override;
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;
    bool IsEnabled() const override { return true; }
    void Draw(XCanvas& canvas) override;
    // Button 1 on the disclosure mark (or a double click in the header) opens or closes.
    bool MouseDown(XPoint const& point, unsigned int button) override;
    bool MouseMove(XPoint const& point, unsigned int buttons) override;
    bool MouseUp(XPoint const& point, unsigned int buttons) override;
    // The wheel scrolls the container the panel lives in.
    bool WheelDelta(XPoint const& point, int32_t delta) override;
    // Children go into the content view once it exists.
    void AddChild(XQView* child, bool unused = true) override;
    void RemoveChild(XQView* child) override;
    using XQView::AddChild;
    using XQView::RemoveChild;

    virtual void AdjustZoomFrames() {}
    virtual void Select(bool) {}
    virtual XParam* GetSelectParam() { return nullptr; }
    virtual bool IsSelected() { return false; }

    void ToggleOpen();
    // Resizes the panel for its open state and tells the container.
    void HeightChanged();
    void HandleClick(PanelRectType kind);
    void PropertyChanged() override {}

    bool IsOpen() { return m_OpenParam.GetValue() > 0.0; }
    FloatParam& GetOpenParam() { return m_OpenParam; }
    XPanelContainerView* GetContainer() const { return m_Container; }
    XQView* GetContentView() const { return m_Content; }
    bool IsHeaderFlagSet() const { return m_HeaderFlag; }
    bool IsSliding() const { return m_Sliding; }
    void SetSliding(bool sliding) { m_Sliding = sliding; }
    ObjectArray<XPanelRect>& GetClickRects() { return m_ClickRects; }

    XProperty<XPanelView, int32_t, read_write, variable> OpenHeight;
    XProperty<XPanelView, XString, read_write, variable> HeaderTitle;
    XProperty<XPanelView, XRGB, read_write, variable> SelectedColor;
    XProperty<XPanelView, XRect, read_write, variable> OpenClickRect;

private:
    friend class XPanelContainerView;
    // Used by LoadPanel, which builds the content view from a template.
    void setContentView(XQView* content) { m_Content = content; }

    FloatParam m_OpenParam;
    XPanelContainerView* m_Container = nullptr;
    XQView* m_Content = nullptr;
    bool m_Sliding = false;
    bool m_HeaderFlag = true;
    bool m_Watching = false;
    ObjectArray<XPanelRect> m_ClickRects;
};

// The style's painting of a panel header: the disclosure triangle (down while open, right
// while closed) centred in the disclosure rectangle and the title to the right of it.
// XStyle::DrawPanelViewFrame runs it through the view system's hooks.
void PaintPanelViewFrame(XStyle& style, XPanelView& panel, XCanvas& canvas, XRect const& rect);
