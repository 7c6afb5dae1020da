#pragma once
// XListHeader: the band of column titles at the top of a list view, and the parent of the
// row area, which it places under the titles and scrolls sideways. With the mouse the user
// widens or narrows a column by dragging near its right edge, moves a column by dragging
// its title, and sorts by a column by clicking its title.

#include <cstdint>

#include "foundation/XUString.h"
#include "gui/views/XViewPort.h"

class XListContainer;
class XListView;

// How a title cell is drawn.
enum HeaderDrawState : uint32_t
{
    kHeaderNormal = 0,
    kHeaderPressed = 2,
    kHeaderEmpty = 3,
};

class XListHeader : public XViewPort
{
public:
    XListHeader(XListView* list, XRect const& frame, uint32_t flags);
    // Deletes the row area.
    ~XListHeader() override;

    // Places the row area under the title band and repaints the band.
    void Layout();
    XListContainer* GetContainer() const { return m_Container; }
    int32_t GetHeight() const { return m_Height; }
    void SetHeight(int32_t height) { m_Height = height; }
    // The greater of the band's width and the columns' total width.
    int32_t GetTotalWidth() const;

    // The horizontal resize cursor (7) within 4 pixels of a column's right edge, else 0.
    int32_t GetPartCursor(XPoint const& point) override;
    void FrameSized(XPoint const& delta) override;
    bool IsEnabled() const override { return true; }
    void Draw(XCanvas& canvas) override;
    bool KeyDown(XKey key, KeyModifier const& modifiers) override;
    bool MouseDown(XPoint const& point, unsigned int button) override;
    bool MouseMove(XPoint const& point, unsigned int buttons) override;
    bool MouseUp(XPoint const& point, unsigned int buttons) override;
    bool HasFocus() override;

    void DrawHeaderButton(XCanvas& canvas, XUString const& title, XRect const& rect, bool sorted,
                          HeaderDrawState state);
    // The same cell for a caller that may have no canvas: nothing without one.
    void DrawHeaderFrame(XCanvas* canvas, XUString const& title, XRect const& rect, bool sorted,
                         HeaderDrawState state);
    // The title drawn at 150 of 255 opacity through a scratch canvas (a dragged title).
    void DrawAlphaHeaderButton(XCanvas& canvas, XUString const& title, XRect const& rect, bool sorted);

    // ---- Horizontal scrolling (the list's horizontal scroll target) ----------------------
    double GetScrollLeftTop() const;
    double GetScrollRightBottom() const;
    double GetScrollMax() const;
    void SetScrollValue(double value);
    void StepScroll(bool towardsLeft);
    void ScrollZoom(double start, double end);

    int32_t GetResizeColumn() const { return m_ResizeColumn; }
    int32_t GetPressedColumn() const { return m_PressedColumn; }
    XRect GetDragRect() const { return m_DragRect; }

private:
    int32_t visibleWidth() const;

    XListView* m_List;
    XListContainer* m_Container;
    int32_t m_ResizeColumn = -1;
    int32_t m_PressedColumn = -1;
    int32_t m_GrabOffset = -1;
    XRect m_DragRect;
    XPoint m_LastPoint;
    int32_t m_Height = 20;
    bool m_MouseDown = false;
    bool m_ResizeHeld = false;
    bool m_HeldAtRight = false;
    bool m_Moved = false;
};
