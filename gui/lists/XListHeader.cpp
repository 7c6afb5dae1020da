/*
 * Draws a list view's title band and hosts the row area, an XListContainer, as a child placed
 * below the titles; column frames and display order all come from that container. A press on the
 * titles either grabs a column's right edge to resize it or picks a title: released without
 * dragging it sorts by that column, dragged it moves the column to the display position under the
 * pointer. MouseDown sets the press state, MouseMove acts on it and MouseUp always resets it. The
 * band is also the list's horizontal scroll target, its offset kept as the negated x scroll
 * position.
 */
#include "gui/lists/XListHeader.h"

#include <algorithm>

#include "gui/lists/XListContainer.h"
#include "gui/lists/XListView.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XStyle.h"

namespace {

// The cursor GetPartCursor returns over a resizable edge; 0 stands for the default cursor.
constexpr int32_t kResizeCursor = 7;
// How near a column's right edge a press resizes it.
constexpr int32_t kEdgeGrab = 4;
// The narrowest a column gets, and how far inside the band its edge stops.
constexpr int32_t kMinColumnWidth = 3;
// Pixels moved by one horizontal StepScroll.
constexpr int32_t kHorizontalStep = 10;
// Opacity, out of 255, of the title that follows the pointer while a column is dragged.
constexpr unsigned char kDragTitleAlpha = 150;

} // namespace

// The row area starts with the band's frame; Layout moves it below the titles. It takes the band's
// template colours.
XListHeader::XListHeader(XListView* list, XRect const& frame, uint32_t flags) : XViewPort(frame), m_List(list)
{
    SetLabel("header_view");
    SetResizeMask(kXResizeLeft | kXResizeTop);
    m_Container = new XListContainer(list, frame, flags);
    m_Container->SetLabel("scrolling container");
    m_Container->SetName("scrolling container");
    AddChild(m_Container, false);
    m_Container->SetTemplateBackColor(GetTemplateBackColor());
    m_Container->SetTemplateForeColor(GetTemplateForeColor());
}

XListHeader::~XListHeader()
{
    delete m_Container;
}

void XListHeader::Layout()
{
    // The row area is this band's child, so it is placed in the band's own coordinates:
    // right under the titles, down to the band's bottom.
    m_Container->SetFrame(XRect(0, m_Height, Width(), Height()));
    repaint(0, 0, getWidth(), std::max(0, m_Height));
}

int32_t XListHeader::GetTotalWidth() const
{
    // Never less than the band's width, so columns 250 wide in a 400-wide band still give 400.
    return std::max(Width(), m_Container->GetWidthOfAllColumns());
}

// Only x is tested: a right edge at 120 makes x from 116 to 124 a resize spot on any y. Display
// positions are checked in order, so the first edge in reach wins.
int32_t XListHeader::GetPartCursor(XPoint const& point)
{
    for (int32_t p = 0; p < m_Container->CountDisplayPositions(); ++p) {
        if (XListColumn* column = m_Container->GetColumn(p)) {
            if (std::abs(point.x - column->GetFrame().right) <= kEdgeGrab)
                return kResizeCursor;
        }
    }
    return 0;
}

void XListHeader::FrameSized(XPoint const& delta)
{
    XQView::FrameSized(delta);
    Layout();
}

bool XListHeader::KeyDown(XKey key, KeyModifier const& modifiers)
{
    return m_List != nullptr && m_List->KeyDown(key, modifiers);
}

bool XListHeader::HasFocus()
{
    return hasKeyboardFocus(false) || m_Container->HasFocus();
}

// ---- Mouse ----------------------------------------------------------------------------------

bool XListHeader::MouseDown(XPoint const& point, unsigned int)
{
    int32_t const count = m_Container->CountDisplayPositions();
    // Presses with no columns or below the title band are swallowed without setting any press
    // state.
    if (count == 0 || point.y >= m_Height)
        return true;
    m_LastPoint = point;
    m_Moved = false;
    int32_t const cursor = GetPartCursor(point);
    m_MouseDown = true;
    MakeFocus(true);
    if (cursor != kResizeCursor) {
        for (int32_t p = 0; p < count; ++p) {
            XListColumn* column = m_Container->GetColumn(p);
            if (column != nullptr && point.x >= column->GetFrame().left && point.x <= column->GetFrame().right) {
                m_PressedColumn = p;
                break;
            }
        }
    } else {
        for (int32_t p = 0; p < count; ++p) {
            XListColumn* column = m_Container->GetColumn(p);
            if (column == nullptr)
                continue;
            XRect const frame = column->GetFrame();
            if (point.x >= frame.left && point.x <= frame.right) {
                // Nearer the left edge means the edge of the column before.
                bool const nearLeft = point.x - frame.left < frame.right - point.x;
                // With columns [0,100] and [100,200], x = 102 falls in the second, nearer its left
                // edge, so column 0 is resized; x = 100 hits the first column and resizes it.
                m_ResizeColumn = nearLeft && p > 0 ? p - 1 : p;
                break;
            }
            // A press past the last column's right edge resizes the last column.
            if (p == count - 1 && point.x > frame.right)
                m_ResizeColumn = p;
        }
        m_ResizeHeld = false;
    }
    repaint(0, 0, getWidth(), m_Height);
    return true;
}

bool XListHeader::MouseMove(XPoint const& point, unsigned int buttons)
{
    if (!m_MouseDown)
        return XQView::MouseMove(point, buttons);
    // Motion is ignored until the pointer first leaves the press point; afterwards every move
    // counts.
    if (!m_Moved && point.x == m_LastPoint.x && point.y == m_LastPoint.y)
        return true;
    m_Moved = true;

    // A resize grab takes precedence over a title drag.
    if (XListColumn* column = m_ResizeColumn >= 0 ? m_Container->GetColumn(m_ResizeColumn) : nullptr) {
        XRect frame = column->GetFrame();
        // A clamped edge stays held: it is freed once the pointer is back inside the band; held at
        // minimum width, moves left of the edge outside the band are ignored and others free it;
        // held at the right, moves outside the band go on but are clamped again.
        if (m_ResizeHeld) {
            XRect const bounds = GetBounds();
            bool const inside = point.x >= bounds.left && point.x < bounds.right && point.y >= bounds.top
                                && point.y < bounds.bottom;
            if (inside)
                m_ResizeHeld = false;
            else if (!m_HeldAtRight && point.x < frame.right)
                return true;
            else if (!m_HeldAtRight)
                m_ResizeHeld = false;
        }
        // The edge follows the pointer's x change since the last handled move.
        frame.right += point.x - m_LastPoint.x;
        // Past the band's right side the edge stops 3 pixels inside it; at a width of 2 or less it
        // becomes 3 wide. With [100,150] and a move of -60 the edge would be at 90, so it is set
        // to 103.
        if (frame.right - frame.left > 2 && frame.right > GetBounds().right) {
            frame.right = GetBounds().right - kMinColumnWidth;
            m_ResizeHeld = true;
            m_HeldAtRight = true;
        } else if (frame.right - frame.left <= 2) {
            frame.right = frame.left + kMinColumnWidth;
            m_ResizeHeld = true;
            m_HeldAtRight = false;
        }
        column->SetFrame(frame);
        // The strips are laid out again and the list is laid out and repainted, so the rows follow
        // the new width.
        m_Container->LayoutColumns();
        if (m_List != nullptr) {
            m_List->Layout();
            m_List->repaint();
        }
        repaint(0, 0, getWidth(), m_Height);
        m_LastPoint = point;
        return true;
    }

    if (XListColumn* column = m_PressedColumn >= 0 ? m_Container->GetColumn(m_PressedColumn) : nullptr) {
        XRect const frame = column->GetFrame();
        // Fixed on the first drag move: the pointer's distance from the title's left edge, so the
        // floating title keeps its place under the pointer.
        if (m_GrabOffset == -1)
            m_GrabOffset = point.x <= frame.left ? 0 : point.x - frame.left;
        XRect title(point.x - m_GrabOffset, 0, point.x - m_GrabOffset + (frame.right - frame.left), m_Height);
        XRect const bounds = GetBounds();
        // A floating title wholly right of the band is not moved.
        if (title.left > bounds.right)
            return true;
        if (title.left < bounds.left) {
            int32_t const w = title.right - title.left;
            title.left = bounds.left;
            title.right = title.left + w;
        }
        title.right = std::min(title.right, bounds.right);
        // Both the old and new floating-title rectangles are repainted.
        Invalidate(m_DragRect);
        m_DragRect = title;
        Invalidate(m_DragRect);
    }
    return true;
}

bool XListHeader::MouseUp(XPoint const& point, unsigned int buttons)
{
    // Only a title press sets m_PressedColumn, so releasing after a resize neither sorts nor
    // moves.
    if (m_PressedColumn >= 0) {
        // A release with no move, or before any drag rectangle was made, is a click: it toggles
        // the sort when the display position maps to a column.
        if (!m_Moved || m_GrabOffset == -1) {
            if (m_Container->GetColumnMappedIndex(m_PressedColumn) >= 0)
                m_Container->Sort(m_PressedColumn, true);
        } else {
            int32_t const x = std::max(0, point.x);
            // The target is the display position under the pointer, x clamped to 0; when none
            // contains it, the last position.
            int32_t target = m_Container->CountDisplayPositions() - 1;
            for (int32_t p = 0; p < m_Container->CountDisplayPositions(); ++p) {
                XListColumn* column = m_Container->GetColumn(p);
                if (column != nullptr && x >= column->GetFrame().left && x <= column->GetFrame().right) {
                    target = p;
                    break;
                }
            }
            m_Container->MoveColumn(m_PressedColumn, target);
        }
    }
    // All press state is reset on every release, whatever happened.
    m_ResizeColumn = m_PressedColumn = m_GrabOffset = -1;
    m_MouseDown = m_ResizeHeld = false;
    m_DragRect = XRect();
    repaint(0, 0, getWidth(), std::max(0, m_Height));
    XQView::MouseUp(point, buttons);
    return true;
}

// ---- Drawing --------------------------------------------------------------------------------

void XListHeader::DrawHeaderButton(XCanvas& canvas, XUString const& title, XRect const& rect, bool sorted,
                                   HeaderDrawState state)
{
    LoadCanvasDefaults(canvas);
    if (m_List != nullptr && m_List->GetHeaderFont() != nullptr)
        canvas.SetFont(m_List->GetHeaderFont());
    // The list's style is used when the list is set, the band's own otherwise; the container's
    // direction picks the sort marker.
    if (XStyle* style = m_List != nullptr ? m_List->GetStyle() : GetStyle())
        style->DrawListHeaderCell(canvas, title, rect, sorted, state, m_Container->IsDescending());
}

void XListHeader::DrawHeaderFrame(XCanvas* canvas, XUString const& title, XRect const& rect, bool sorted,
                                  HeaderDrawState state)
{
    if (canvas != nullptr)
        DrawHeaderButton(*canvas, title, rect, sorted, state);
}

void XListHeader::DrawAlphaHeaderButton(XCanvas& canvas, XUString const& title, XRect const& rect, bool sorted)
{
    // The pressed title is drawn at the scratch surface's origin, blitted at the drag opacity, and
    // the alpha is restored to 255 before the surface is released.
    XCanvas* scratch = GetScratchSurface();
    if (scratch == nullptr)
        return;
    XRect const local(0, 0, rect.right - rect.left, rect.bottom - rect.top);
    DrawHeaderButton(*scratch, title, local, sorted, kHeaderPressed);
    scratch->SetAlpha(kDragTitleAlpha);
    canvas.Blit(scratch, local, rect, kBlitCopy);
    scratch->SetAlpha(255);
    ReleaseScratchSurface(scratch);
}

void XListHeader::Draw(XCanvas& canvas)
{
    // A band with no title height draws nothing.
    if (!CanDraw() || m_Height < 1)
        return;
    LoadCanvasDefaults(canvas);
    canvas.SetBackColor(gBlackRGB);
    XRect const bounds = GetBounds();
    canvas.EraseRect(XRect(bounds.left, bounds.top, bounds.right, m_Height));
    int32_t lastRight = 0;
    for (int32_t p = 0; p < m_Container->CountDisplayPositions(); ++p) {
        XListColumn* column = m_Container->GetColumn(p);
        if (column == nullptr)
            continue;
        XRect const frame = column->GetFrame();
        XRect const cell(frame.left, 0, frame.right, m_Height);
        auto const state = m_MouseDown && p == m_PressedColumn ? kHeaderPressed : kHeaderNormal;
        // The sort marker shows only while sorting is allowed and the column's field is the sort
        // field.
        bool const sorted = m_Container->GetAllowSorting() && column->GetFieldId() == m_Container->GetSortField();
        DrawHeaderButton(canvas, XUString(column->GetLabel()), cell, sorted, state);
        lastRight = frame.right;
    }
    // The band right of the last column gets an empty cell; with no columns that is the whole
    // width.
    if (bounds.right >= lastRight)
        DrawHeaderButton(canvas, XUString(""), XRect(lastRight, 0, bounds.right, m_Height), false, kHeaderEmpty);
    // The floating title is drawn last, over the others, once a drag has made a non-empty
    // rectangle.
    if (m_MouseDown && m_PressedColumn >= 0 && m_DragRect.right > m_DragRect.left && m_DragRect.bottom > m_DragRect.top) {
        if (XListColumn* column = m_Container->GetColumn(m_PressedColumn))
            DrawAlphaHeaderButton(canvas, XUString(column->GetLabel()), m_DragRect, false);
    }
}

// ---- Horizontal scrolling -------------------------------------------------------------------

int32_t XListHeader::visibleWidth() const
{
    return m_List != nullptr ? m_List->Width() : Width();
}

double XListHeader::GetScrollLeftTop() const
{
    // The scroll position's x goes negative as the content moves left, so the offset is reported
    // positive.
    return -GetScrollPosition().x;
}

double XListHeader::GetScrollRightBottom() const
{
    return GetScrollLeftTop() + visibleWidth();
}

double XListHeader::GetScrollMax() const
{
    return GetTotalWidth();
}

void XListHeader::SetScrollValue(double value)
{
    auto v = static_cast<int32_t>(value);
    // Offsets are clamped between 0 and the total width.
    v = std::clamp(v, 0, GetTotalWidth());
    ScrollTo(XPoint(-v, GetScrollPosition().y));
}

void XListHeader::StepScroll(bool towardsLeft)
{
    int32_t const offset = -GetScrollPosition().x;
    if (towardsLeft) {
        // A left step goes no further than offset 0: at offset 4 it moves 4.
        int32_t const step = std::min(kHorizontalStep, offset);
        if (step > 0)
            ScrollBy(XPoint(step, 0));
        return;
    }
    int32_t const total = GetTotalWidth();
    int32_t const visible = visibleWidth();
    // Near the end the offset goes exactly to total less visible: total 600, visible 400, offset
    // 195 gives 605 > 600, so the target is 200 and the band scrolls by -5.
    if (visible + offset + kHorizontalStep > total) {
        int32_t const target = total - visible;
        if (target != offset)
            ScrollBy(XPoint(offset - target, 0));
    } else {
        ScrollBy(XPoint(-kHorizontalStep, 0));
    }
}

void XListHeader::ScrollZoom(double start, double)
{
    // Only the start is used; a negative start scrolls to 0.
    SetScrollValue(std::max(0.0, start));
}
