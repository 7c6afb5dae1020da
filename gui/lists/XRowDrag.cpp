/*
 * Paints a list row into a view that is never shown and turns it into the faded image a row drag
 * carries. Draw lays each column's field into its own slice, left to right. MakeRowDragImage
 * builds the view on the stack, takes a snapshot and multiplies every alpha.
 */
#include "gui/lists/XRowDrag.h"

#include "gui/lists/XListRow.h"
#include "gui/views/XStyle.h"

namespace {

constexpr float kDragOpacity = 0.7f;

} // namespace

RowDragComponent::RowDragComponent(XRect const& frame, XListRow* row, XStyle* style,
                                   std::vector<int32_t> const* widths)
    : XQView(frame), m_Row(row), m_Style(style), m_Widths(widths)
{
}

void RowDragComponent::Draw(XCanvas& canvas)
{
    if (m_Row == nullptr || m_Style == nullptr || m_Widths == nullptr)
        return;
    LoadCanvasDefaults(canvas);
    int32_t x = 0;
    for (size_t i = 0; i < m_Widths->size(); ++i) {
        int32_t const width = (*m_Widths)[i];
        // Widths of 0 or less are skipped without moving x, so hidden columns leave no gap: widths
        // 40, 0, 30 paint at x 0 and x 40.
        if (width <= 0)
            continue;
        m_Row->Paint(XRect(x, 0, x + width, Height()), canvas, *m_Style, static_cast<uint32_t>(i), true, true, true,
                     false, false, true);
        x += width;
    }
}

juce::Image MakeRowDragImage(XListRow* row, XStyle* style, std::vector<int32_t> const& widths, XRect const& frame)
{
    RowDragComponent picture(frame, row, style, &widths);
    picture.SetTransparent(true);
    // An empty frame returns an invalid image instead of a snapshot.
    if (picture.getWidth() <= 0 || picture.getHeight() <= 0)
        return {};
    juce::Image image = picture.createComponentSnapshot(picture.getLocalBounds());
    if (image.isValid())
        image.multiplyAllAlphas(kDragOpacity);
    return image;
}
