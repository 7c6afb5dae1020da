#pragma once
// XListViewPort: the scrolling base of the list's title band and row area. It moves its
// children by an offset that is never above 0 in either direction, which is all the list
// asks of a viewport. The view system's own viewport is meant to replace it: it offers the
// same three operations, so the title band and the row area then derive from it instead
// and this class goes.

#include "gui/views/XQView.h"

class XListViewPort : public XQView
{
public:
    XListViewPort() = default;
    explicit XListViewPort(XRect const& frame) : XQView(frame) {}

    // The offset by which the children are moved (0 or negative in each direction).
    XPoint GetScrollPosition() const { return m_Offset; }
    // Moves every child by the delta and adds it to the offset; an offset that would come
    // above 0 stops at 0. Repaints.
    void ScrollBy(XPoint const& delta);
    // Scrolls so that the offset becomes the position.
    void ScrollTo(XPoint const& position);

private:
    XPoint m_Offset;
};
