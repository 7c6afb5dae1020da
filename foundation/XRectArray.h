#pragma once
// A growable array of rectangles (views keep their dirty and hit areas in one).
// Unlike the value arrays it is not an XMemory block: it takes no lock and needs
// no zero-filled raw storage.

#include "foundation/XTypes.h"
#include "foundation/XValueTypes.h"

#include <cstdint>
#include <vector>

class XRectArray
{
public:
    int32_t GetLength() const { return static_cast<int32_t>(rects.size()); }
    void Clear() { rects.clear(); }

    // 0x80000001 when i (taken as unsigned) is not below the length.
    XStatus Get(int32_t i, XRect& out) const;
    // Grows to i + 1 rectangles (new ones zero) when needed, then sets rectangle i.
    XStatus Set(int32_t i, XRect r);

private:
    std::vector<XRect> rects;
};
