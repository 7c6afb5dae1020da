#pragma once
// XViewPort: a view that scrolls its children by an offset. The children are moved, not
// the drawing origin, so a child's frame is always where it shows. The offset tells how
// far the content is moved; it is never above 0 on either axis (scrolling right or down
// makes it negative). The scroll pane's inner view, the text edit view, the list container
// and header and the panel container build on it.
//
// Mouse events the viewport gets (those its children do not take) go on to its parent in
// content coordinates: the parent sees the point as if the content were not scrolled.

#include "gui/views/XQView.h"

class XViewPort : public XQView
{
public:
    XViewPort();
    explicit XViewPort(XRect const& frame);
    ~XViewPort() override;

    // Moves the content by delta. The offset stays at or below 0 on each axis, and the
    // children move by exactly as much as the offset did, so the two never part.
    void ScrollBy(XPoint const& delta);
    void ScrollTo(XPoint const& target);
    XPoint GetScrollPosition() const { return m_ScrollOffset; }

    // A right click opens the context menu and still reaches the parent.
    bool MouseDown(XPoint const& point, unsigned int button) override;
    bool MouseMove(XPoint const& point, unsigned int buttons) override;
    bool MouseUp(XPoint const& point, unsigned int buttons) override;
    bool WheelDelta(XPoint const& point, int32_t delta) override;

private:
    XPoint toParent(XPoint const& point) const;

    XPoint m_ScrollOffset;
};
