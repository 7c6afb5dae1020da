#include "gui/lists/XListViewPort.h"

#include <algorithm>

void XListViewPort::ScrollBy(XPoint const& delta)
{
    // The children move by what the offset really changes, so they stay where the offset
    // says they are.
    XPoint const target(std::min(0, m_Offset.x + delta.x), std::min(0, m_Offset.y + delta.y));
    XPoint const moved(target.x - m_Offset.x, target.y - m_Offset.y);
    if (moved.x == 0 && moved.y == 0)
        return;
    for (juce::Component* child : getChildren()) {
        if (auto* view = dynamic_cast<XQView*>(child))
            view->MoveViewBy(moved);
        else
            child->setTopLeftPosition(child->getX() + moved.x, child->getY() + moved.y);
    }
    m_Offset = target;
    repaint();
}

void XListViewPort::ScrollTo(XPoint const& position)
{
    ScrollBy(XPoint(position.x - m_Offset.x, position.y - m_Offset.y));
}
