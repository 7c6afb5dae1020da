#pragma once
// XSizer: a splitter bar between sibling views. Dragging it moves the boundary between
// the views before it (above a horizontal bar, left of a vertical one), which grow or
// shrink at their far edge, and the views after it, which move their near edge. No view
// on the shrinking side becomes smaller than the threshold: a move is cut short there,
// and further moves are ignored until the pointer comes back over the bar's edge.
//
// A plain view, always enabled; the factory makes it as "sizer". The neighbours are named
// in the description and found among the parent's children when the bar is attached.

#include <vector>

#include "foundation/XString.h"
#include "gui/views/XQView.h"

class XSizer : public XQView
{
public:
    XSizer();
    // The neighbours stay with their owners.
    ~XSizer() override;

    // Decides the orientation from the frame (wider than high: horizontal), makes the bar
    // 5 pixels thick (0 when not drawn) and binds the named neighbours.
    void AttachedToWindow() override;
    // The view's keys, then "addtopleft" and "addbottomright" (repeated names) and "draw".
    void ParseDesc(XMessage& desc) override;
    // Moved from outside (not by a drag): the neighbours follow, those after it the
    // opposite way.
    void FrameMoved(XPoint const& delta) override;
    bool IsEnabled() const override { return true; }
    void Draw(XCanvas& canvas) override;
    int32_t GetPartCursor(XPoint const& point) override;
    bool MouseDown(XPoint const& point, unsigned int button) override;
    bool MouseMove(XPoint const& point, unsigned int buttons) override;
    bool MouseUp(XPoint const& point, unsigned int buttons) override;

    // Thickness from the orientation and the draw flag.
    void SetupSizer();
    // The view is cut to end at the bar (before) or moved clear of it (after), and joins
    // that side once.
    void AddTopLeft(XQView* view);
    void AddBottomRight(XQView* view);
    // Moves the far edges of the views before the bar and the near edges of those after.
    void AdjustSiblings(long delta, bool opposite);
    // delta, or the largest part of it that leaves every view on the shrinking side at
    // least the threshold.
    long CheckForThreshold(long delta);

    bool IsHorizontal() const { return m_Horizontal; }
    bool IsDragging() const { return m_Dragging; }
    bool IsLimited() const { return m_Limited; }
    int32_t GetThreshold() const { return m_Threshold; }
    std::vector<XQView*> const& GetTopLeftViews() const { return m_TopLeftViews; }
    std::vector<XQView*> const& GetBottomRightViews() const { return m_BottomRightViews; }

private:
    int32_t thickness() const;

    std::vector<XQView*> m_TopLeftViews;
    std::vector<XQView*> m_BottomRightViews;
    std::vector<XString> m_TopLeftNames;
    std::vector<XString> m_BottomRightNames;
    XPoint m_LastPoint{-1, -1};
    int16_t m_PartCursor = 8;
    bool m_Dragging = false;
    bool m_Horizontal = true;
    bool m_Draw = true;
    int32_t m_Threshold = 10;
    bool m_LimitNegative = false;
    bool m_Limited = false;
};
