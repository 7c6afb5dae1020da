/*
 * Small helpers the dragged controls share: stepping a parameter from a key press, ending a swipe,
 * and rectangle union and containment.
 */
#include "gui/controls/ControlInput.h"

#include <algorithm>
#include <cmath>

#include "gui/views/XKeys.h"
#include "gui/views/XQView.h"
#include "model/XParam.h"

bool StepParamForKey(XParam& param, XKey key, float factor)
{
    // ceil lifts 0.3 to 1 but leaves 1.5 as it is. The casts then truncate, so with 1.5 an arrow
    // key steps 1 and a page key steps 15.
    if (factor < 1.0f)
        factor = std::ceil(factor);
    switch (key) {
    case kXKeyUp:
        param.DeltaSteps(static_cast<int32_t>(factor), true);
        return true;
    case kXKeyDown:
        param.DeltaSteps(static_cast<int32_t>(-factor), true);
        return true;
    case kXKeyPageUp:
        param.DeltaSteps(static_cast<int32_t>(factor * 10.0f), true);
        return true;
    case kXKeyPageDown:
        param.DeltaSteps(static_cast<int32_t>(-(factor * 10.0f)), true);
        return true;
    default:
        return false;
    }
}

void EndSwipeOf(XQView& control)
{
    XQView* const top = control.GetTopLevelView();
    // The swipe child is cleared only when it is this control, so one control ending its swipe
    // cannot release another control's swipe.
    if (top != nullptr && top->GetSwipeChild() == &control)
        top->SetSwipeChild(nullptr);
}

XRect UnionOf(XRect const& a, XRect const& b)
{
    return XRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

bool ContainsInclusive(XRect const& r, XPoint const& p)
{
    // The point (right, bottom) counts as inside.
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}
