/*
 * Bounds-checked get and set over a vector of rectangles.
 */
#include "foundation/XRectArray.h"

XStatus XRectArray::Get(int32_t i, XRect& out) const
{
    // A negative i becomes a large unsigned value, so one comparison rejects it.
    const uint32_t index = static_cast<uint32_t>(i);
    if (index >= rects.size())
        return kXErrFailed;
    if (&out != &rects[index])
        out = rects[index];
    return kXNoErr;
}

XStatus XRectArray::Set(int32_t i, XRect r)
{
    if (i < 0)
        return kXErrFailed;
    const size_t index = static_cast<size_t>(i);
    if (index >= rects.size())
        rects.resize(index + 1, XRect());
    rects[index] = r;
    return kXNoErr;
}
