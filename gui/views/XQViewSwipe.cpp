// Swiping: one drag across a row or column of like controls sets each of them to the value
// the first one had when the drag began. The state lives on the window's top-level view;
// a control arms it (SetSwipeChild) and the drag handling runs one SwipeChildren step per
// drag event.

#include "gui/views/XQView.h"

#include <cstdlib>
#include <cstring>

#include "model/XParam.h"
#include "model/XProxyParam.h"

namespace {

// The screen band a candidate's screen bounds must reach: its left at most maxLeft, its
// right at least minRight, its top at most maxTop, its bottom at least minBottom.
struct SwipeBand
{
    int32_t maxLeft = 10000;
    int32_t minRight = 0;
    int32_t maxTop = 10000;
    int32_t minBottom = 0;

    bool Holds(XRect const& v) const
    {
        return v.left <= maxLeft && v.right >= minRight && v.top <= maxTop && v.bottom >= minBottom;
    }
};

XRect visibleOnScreen(XQView& view)
{
    XRect r = view.GetVisBounds();
    view.ConvertToGlobal(r);
    return r;
}

} // namespace

void XQView::GetSwipeChildren(XParam* param, char const* name, XList<XQView>& out)
{
    for (int i = 0; i < getNumChildComponents(); ++i) {
        auto* child = dynamic_cast<XQView*>(getChildComponent(i));
        // Whatever is hidden, and everything inside it, takes no part.
        if (child == nullptr || !child->IsVisible())
            continue;
        XParam* const childParam = child->GetParam();
        if (child->CanSwipe() && childParam != nullptr && XProxyParam::ParamsAreSimilar(childParam, param)
            && std::strcmp(child->GetName(), name) == 0) {
            out.AddTail(child);
            continue;
        }
        child->GetSwipeChildren(param, name, out);
    }
}

void XQView::SwipeChildren(XPoint const& point)
{
    XQView* const start = m_SwipeChild;
    if (start == nullptr)
        return;
    // The toolkit tells a parent about a child taken out only while it shows, and only the
    // parent: a swipe child that left this tree by another way ends the swipe here.
    if (!isParentOf(start)) {
        SetSwipeChild(nullptr);
        return;
    }
    XString family(start->GetName());
    if (family.Length() == 0)
        family = start->GetLabel();
    if (family.Length() == 0)
        return;
    XParam* const param = start->GetParam();
    if (param == nullptr)
        return;
    if (m_SwipeRestart) {
        m_SwipeValue = static_cast<float>(param->GetValue());
        m_SwipeRestart = false;
        m_SwipedViews.Clear();
    }
    XRect const startLocal = start->GetVisBounds();
    XRect const g = visibleOnScreen(*start);
    if (g.left <= point.x && point.x <= g.right && g.top <= point.y && point.y <= g.bottom)
        return; // still on the control the swipe started on

    XList<XQView> candidates;
    GetSwipeChildren(param, family.CStr(), candidates);
    bool bandSet = false;
    bool vertical = false;
    SwipeBand band;
    for (XQView* candidate : candidates) {
        XParam* const candidateParam = candidate != nullptr ? candidate->GetParam() : nullptr;
        if (candidateParam == nullptr)
            break;
        if (!bandSet) {
            if (candidate == start)
                continue;
            // The first other member tells whether the family is a row or a column.
            XRect const v = visibleOnScreen(*candidate);
            if (std::abs(v.left - g.left) < std::abs(v.top - g.top))
                vertical = true;
            if (vertical) {
                if (point.y < g.top) {
                    band.maxTop = g.top;
                    band.minBottom = point.y;
                } else {
                    band.maxTop = point.y + 1;
                    band.minBottom = g.top;
                }
            } else if (point.x < g.left) {
                band.maxLeft = g.left + 1;
                band.minRight = point.x;
            } else if (point.x >= g.right) {
                band.maxLeft = point.x + 1;
                band.minRight = g.right + 1;
            } else {
                continue; // left the row straight up or down: no member lies that way
            }
            bandSet = true;
        }
        if (m_SwipedViews.IsInList(candidate) || !band.Holds(visibleOnScreen(*candidate)))
            continue;
        // Only members that show the same part of themselves as the start control do.
        XRect const local = candidate->GetVisBounds();
        bool const differs = candidateParam->GetValue() != static_cast<double>(m_SwipeValue);
        if (!vertical) {
            if (local.top == startLocal.top && local.bottom == startLocal.bottom && differs) {
                candidateParam->ReadValue(m_SwipeValue, true);
                m_SwipedViews.AddTail(candidate);
            }
        } else if (local.left == startLocal.left && local.right == startLocal.right) {
            if (differs)
                candidateParam->ReadValue(m_SwipeValue, true);
            m_SwipedViews.AddTail(candidate);
        }
    }
}

void XQView::childrenChanged()
{
    juce::Component::childrenChanged();
    // The swipe state lives on the top-level view, which hears only of its own children.
    for (XQView* view : {this, GetTopLevelView()}) {
        if (view->m_SwipeChild != nullptr && !view->isParentOf(view->m_SwipeChild))
            view->SetSwipeChild(nullptr);
    }
}
