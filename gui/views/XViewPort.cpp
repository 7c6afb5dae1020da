/*
 * Scrolls a view by moving its children and records the total shift in m_ScrollOffset, which
 * ScrollBy keeps at or below 0. ScrollTo turns an absolute target into a delta for ScrollBy. The
 * mouse handlers pass events up to the parent after toParent adds the viewport's position and
 * takes away the offset.
 */
#include "gui/views/XViewPort.h"

#include <algorithm>

XViewPort::XViewPort() = default;

XViewPort::XViewPort(XRect const& frame) : XQView(frame) {}

XViewPort::~XViewPort() = default;

void XViewPort::ScrollBy(XPoint const& delta)
{
    if (delta.x == 0 && delta.y == 0)
        return;
    XPoint const before = m_ScrollOffset;
    // Example: offset.x is -30 and delta.x is +50; the offset becomes 0 and dx is 30, not 50.
    m_ScrollOffset.x = std::min(0, m_ScrollOffset.x + delta.x);
    m_ScrollOffset.y = std::min(0, m_ScrollOffset.y + delta.y);
    // Only the part of the delta the offset took moves the content: a request past the
    // start would otherwise leave the children beyond where the offset says they are.
    int32_t const dx = m_ScrollOffset.x - before.x;
    int32_t const dy = m_ScrollOffset.y - before.y;
    if (dx != 0 || dy != 0) {
        for (int i = 0; i < getNumChildComponents(); ++i) {
            juce::Component* child = getChildComponent(i);
            child->setTopLeftPosition(child->getX() + dx, child->getY() + dy);
        }
    }
    // Repaints even when clamping left nothing to move.
    Invalidate(GetBounds(true));
}

void XViewPort::ScrollTo(XPoint const& target)
{
    // A target above 0 on an axis ends at 0 there.
    ScrollBy(XPoint{target.x - m_ScrollOffset.x, target.y - m_ScrollOffset.y});
}

XPoint XViewPort::toParent(XPoint const& point) const
{
    // Example: point (10,5) in a viewport at (100,50) scrolled to (0,-40) gives (110,95).
    return XPoint{point.x + getX() - m_ScrollOffset.x, point.y + getY() - m_ScrollOffset.y};
}

bool XViewPort::MouseDown(XPoint const& point, unsigned int button)
{
    bool handled = false;
    if (button == kXMouseRight)
        handled = TrackContextMenu(point);
    XQView* parent = GetParent();
    if (parent == nullptr)
        return handled;
    // The parent is asked even when the menu took the click; either one handling it returns true.
    return parent->MouseDown(toParent(point), button) || handled;
}

bool XViewPort::MouseMove(XPoint const& point, unsigned int buttons)
{
    XQView* parent = GetParent();
    return parent != nullptr && parent->MouseMove(toParent(point), buttons);
}

bool XViewPort::MouseUp(XPoint const& point, unsigned int buttons)
{
    XQView* parent = GetParent();
    return parent != nullptr && parent->MouseUp(toParent(point), buttons);
}

bool XViewPort::WheelDelta(XPoint const& point, int32_t delta)
{
    XQView* parent = GetParent();
    // A zero wheel step is never passed on.
    if (delta == 0 || parent == nullptr)
        return false;
    return parent->WheelDelta(toParent(point), delta);
}
