#pragma once
// The picture a dragged row shows under the pointer: RowDragComponent paints the row's
// fields side by side across the columns' widths in the selected look, and
// MakeRowDragImage turns that into a translucent image. The component is never put in a
// window; it lives only while its snapshot is taken.

#include <cstdint>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/views/XQView.h"

class XListRow;
class XStyle;

class RowDragComponent : public XQView
{
public:
    // Owns none of the three; widths are in column-index order.
    RowDragComponent(XRect const& frame, XListRow* row, XStyle* style, std::vector<int32_t> const* widths);

    // Each column wider than 0 gets the field of its index, selected, highlighted and
    // focused, without dividers, not alternate, active.
    void Draw(XCanvas& canvas) override;

private:
    XListRow* m_Row;
    XStyle* m_Style;
    std::vector<int32_t> const* m_Widths;
};

// The row painted over a rectangle of the frame's size with every alpha at 70 %; an invalid
// image when no picture could be taken.
juce::Image MakeRowDragImage(XListRow* row, XStyle* style, std::vector<int32_t> const& widths, XRect const& frame);
