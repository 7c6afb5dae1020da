#pragma once
// XCustomRegion: an area a canvas may be told to clip to, and that a view may be asked to
// repaint. Canvases only keep it (no drawing clips to it), so all it needs to say is the
// rectangle that bounds it.

#include "foundation/XValueTypes.h"

class XCustomRegion
{
public:
    XCustomRegion() = default;
    explicit XCustomRegion(XRect const& bounds) : m_Bounds(bounds) {}
    virtual ~XCustomRegion() = default;

    XRect GetBounds() const { return m_Bounds; }
    void SetBounds(XRect const& bounds) { m_Bounds = bounds; }

private:
    XRect m_Bounds;
};
