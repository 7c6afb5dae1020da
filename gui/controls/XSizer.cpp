/*
 * Implements a splitter bar that moves the boundary between sibling views. ParseDesc only records
 * neighbour names. AttachedToWindow decides the orientation, trims the bar's thickness and
 * resolves the names among the parent's children. AddTopLeft and AddBottomRight fit each neighbour
 * against the bar and record it once. During a drag, MouseMove turns pointer travel in global
 * coordinates into a delta, CheckForThreshold cuts that delta to protect the shrinking side, and
 * AdjustSiblings applies it before the bar moves itself. m_Limited then holds the bar still until
 * the pointer comes back over its edge.
 */
#include "gui/controls/XSizer.h"

#include <algorithm>
#include <cstdlib>

#include "gui/views/XCanvas.h"
#include "runtime/XMessage.h"

namespace {

constexpr int32_t kBarThickness = 5;
// View cursor numbers (the view base maps them to the toolkit's cursors).
constexpr int16_t kCursorLeftRight = 7;
constexpr int16_t kCursorUpDown = 8;

void readNames(XMessage& desc, char const* key, std::vector<XString>& names)
{
    // Every value of a repeated key is appended in order.
    char const* name = nullptr;
    for (int i = 0; desc.FindString(key, &name, i) == kXNoErr; ++i)
        names.emplace_back(name);
}

void addOnce(std::vector<XQView*>& views, XQView* view)
{
    // A view already on a side is not added again, so binding the same name twice has no effect.
    if (std::find(views.begin(), views.end(), view) == views.end())
        views.push_back(view);
}

} // namespace

XSizer::XSizer() = default;

XSizer::~XSizer() = default;

int32_t XSizer::thickness() const
{
    // A bar that is not drawn takes no space across its length.
    return m_Draw ? kBarThickness : 0;
}

void XSizer::SetupSizer()
{
    // Only the thickness across the bar changes; position and length stay. m_Horizontal must
    // already be set, which AttachedToWindow ensures.
    XRect frame = GetFrame();
    if (m_Horizontal)
        frame.bottom = frame.top + thickness();
    else
        frame.right = frame.left + thickness();
    SetFrame(frame);
}

void XSizer::ParseDesc(XMessage& desc)
{
    XQView::ParseDesc(desc);
    // Names are kept until attachment because the siblings they refer to may not exist yet.
    readNames(desc, "addtopleft", m_TopLeftNames);
    readNames(desc, "addbottomright", m_BottomRightNames);
    bool draw = true;
    if (desc.FindBool("draw", &draw) == kXNoErr)
        m_Draw = draw;
}

void XSizer::AttachedToWindow()
{
    XQView::AttachedToWindow();
    XRect const frame = GetFrame();
    // The orientation comes from the frame as described, before SetupSizer trims it. Example: a
    // 300x5 frame is horizontal and gets the up-down cursor; a square frame counts as vertical.
    m_Horizontal = std::abs(frame.right - frame.left) > std::abs(frame.bottom - frame.top);
    m_PartCursor = m_Horizontal ? kCursorUpDown : kCursorLeftRight;
    SetupSizer();
    XQView* parent = GetParent();
    if (parent == nullptr)
        return;
    // AddTopLeft and AddBottomRight skip any null lookup result. The name lists are cleared so a
    // later attachment does not look them up again.
    for (XString const& name : m_TopLeftNames)
        AddTopLeft(parent->FindChild(name.CStr(), false));
    m_TopLeftNames.clear();
    for (XString const& name : m_BottomRightNames)
        AddBottomRight(parent->FindChild(name.CStr(), false));
    m_BottomRightNames.clear();
}

void XSizer::AddTopLeft(XQView* view)
{
    if (view == nullptr)
        return;
    XRect const bar = GetFrame();
    XRect frame = view->GetFrame();
    if (m_Horizontal) {
        // The view loses its bottom (or right) resize flag, so parent resizing does not move the
        // edge the bar now controls.
        view->SetResizeMask(view->GetResizeMask() & ~kXResizeBottom);
        // The view is clipped to the bar's span along its length, and its far edge is set to the
        // bar's near edge: under a bar whose top is 100, the view's bottom becomes 100.
        frame.right = std::min(frame.right, bar.right);
        frame.left = std::max(frame.left, bar.left);
        frame.bottom = bar.top;
    } else {
        view->SetResizeMask(view->GetResizeMask() & ~kXResizeRight);
        frame.bottom = std::min(frame.bottom, bar.bottom);
        frame.top = std::max(frame.top, bar.top);
        frame.right = bar.left;
    }
    view->SetFrame(frame);
    addOnce(m_TopLeftViews, view);
    view->Invalidate(view->GetBounds(true));
}

void XSizer::AddBottomRight(XQView* view)
{
    if (view == nullptr)
        return;
    XRect const bar = GetFrame();
    XRect frame = view->GetFrame();
    // moveTo shifts a whole span and keeps its size. Example: with a bar bottom of 105, a view
    // spanning 90..200 moves to 105..215.
    auto const moveTo = [](int32_t& nearEdge, int32_t& farEdge, int32_t to) {
        farEdge += to - nearEdge;
        nearEdge = to;
    };
    if (m_Horizontal) {
        view->SetResizeMask(view->GetResizeMask() & ~kXResizeTop);
        if (frame.left < bar.left)
            moveTo(frame.left, frame.right, bar.left);
        frame.right = std::min(bar.right, frame.right);
        if (frame.top < bar.bottom)
            moveTo(frame.top, frame.bottom, bar.bottom);
    } else {
        view->SetResizeMask(view->GetResizeMask() & ~kXResizeLeft);
        if (frame.top < bar.top)
            moveTo(frame.top, frame.bottom, bar.top);
        frame.bottom = std::min(bar.bottom, frame.bottom);
        if (frame.left < bar.right)
            moveTo(frame.left, frame.right, bar.right);
    }
    view->SetFrame(frame);
    addOnce(m_BottomRightViews, view);
    view->Invalidate(view->GetBounds(true));
}

long XSizer::CheckForThreshold(long delta)
{
    // A negative delta shrinks the views before the bar, whose far edge moves; a positive delta
    // shrinks the views after it, whose near edge moves. Only the shrinking side is checked.
    bool const shrinkingBefore = delta < 0;
    std::vector<XQView*> const& views = shrinkingBefore ? m_TopLeftViews : m_BottomRightViews;
    bool failed = false;
    long smallest = 0;
    for (XQView* view : views) {
        // Scanning stops at the first null entry.
        if (view == nullptr)
            break;
        XRect frame = view->GetFrame();
        long const size = m_Horizontal ? frame.bottom - frame.top : frame.right - frame.left;
        if (shrinkingBefore)
            (m_Horizontal ? frame.bottom : frame.right) += static_cast<int32_t>(delta);
        else
            (m_Horizontal ? frame.top : frame.left) += static_cast<int32_t>(delta);
        long const newSize = m_Horizontal ? frame.bottom - frame.top : frame.right - frame.left;
        bool const wellFormed = frame.left <= frame.right && frame.top <= frame.bottom;
        if (newSize >= m_Threshold && wellFormed)
            continue;
        // Example: with a threshold of 10 and views 50 and 15 high, a delta of -20 leaves the
        // first at 30 but the second at -5, so its allowance of 5 makes the result -5.
        long const allowance = size - m_Threshold;
        smallest = failed ? std::min(smallest, allowance) : allowance;
        failed = true;
    }
    if (!failed)
        return delta;
    // A view already below the threshold allows no move at all, not one back past it.
    smallest = std::max(0L, smallest);
    return shrinkingBefore ? -smallest : smallest;
}

void XSizer::AdjustSiblings(long delta, bool opposite)
{
    // The views before the bar always move their far edge by delta. The views after it move their
    // near edge by delta, or by -delta when opposite is set.
    auto const d = static_cast<int32_t>(delta);
    for (XQView* view : m_TopLeftViews) {
        if (view == nullptr)
            break;
        XRect frame = view->GetFrame();
        (m_Horizontal ? frame.bottom : frame.right) += d;
        view->SetFrame(frame);
        view->Invalidate(view->GetBounds(true));
    }
    for (XQView* view : m_BottomRightViews) {
        if (view == nullptr)
            break;
        XRect frame = view->GetFrame();
        (m_Horizontal ? frame.top : frame.left) += opposite ? -d : d;
        view->SetFrame(frame);
        view->Invalidate(view->GetBounds(true));
    }
}

void XSizer::FrameMoved(XPoint const& delta)
{
    // During a drag the neighbours are moved by MouseMove itself, so they are left alone here.
    if (!m_Dragging)
        AdjustSiblings(m_Horizontal ? delta.y : delta.x, true);
}

int32_t XSizer::GetPartCursor(XPoint const&)
{
    return m_PartCursor;
}

bool XSizer::MouseDown(XPoint const& point, unsigned int button)
{
    // Presses other than the left button are consumed without starting a drag.
    if (button != kXMouseLeft)
        return true;
    MakeFocus(true);
    m_LastPoint = point;
    // The last point is kept in global coordinates because the bar moves under the pointer, which
    // would shift local coordinates between moves.
    ConvertToGlobal(m_LastPoint);
    m_Limited = false;
    m_Dragging = true;
    return true;
}

bool XSizer::MouseMove(XPoint const& point, unsigned int buttons)
{
    if (!m_Dragging)
        return XQView::MouseMove(point, buttons);
    XPoint global = point;
    ConvertToGlobal(global);
    if (m_Limited) {
        // The pointer has come back over the bar's edge on the side it left from.
        bool released;
        if (m_Horizontal)
            released = m_LimitNegative ? point.y > 0 : point.y < 0;
        else
            released = m_LimitNegative ? point.x >= 1 : point.x < 0;
        if (released)
            m_Limited = false;
    }
    // Only the coordinate across the bar matters, and a move that does not change it is ignored.
    int32_t const along = m_Horizontal ? global.y : global.x;
    int32_t const last = m_Horizontal ? m_LastPoint.y : m_LastPoint.x;
    if (along == last)
        return true;
    long const delta = along - last;
    // The last point advances even while the bar is held, so pointer travel during that time is
    // never applied later.
    m_LastPoint = global;
    if (m_Limited)
        return true;
    long const allowed = CheckForThreshold(delta);
    // A cut move sets the limit, recording the direction so MouseMove can later tell when the
    // pointer has crossed back.
    if (allowed != delta) {
        m_LimitNegative = delta < 0;
        m_Limited = true;
    }
    if (allowed != 0) {
        // Neighbours are moved first and the bar second, by the same allowed amount.
        AdjustSiblings(allowed, false);
        XRect frame = GetFrame();
        if (m_Horizontal) {
            frame.top += static_cast<int32_t>(allowed);
            frame.bottom += static_cast<int32_t>(allowed);
        } else {
            frame.left += static_cast<int32_t>(allowed);
            frame.right += static_cast<int32_t>(allowed);
        }
        SetFrame(frame);
    }
    return true;
}

bool XSizer::MouseUp(XPoint const& point, unsigned int buttons)
{
    if (!m_Dragging)
        return XQView::MouseUp(point, buttons);
    m_Dragging = false;
    m_Limited = false;
    return true;
}

void XSizer::Draw(XCanvas& canvas)
{
    if (!m_Draw || !CanDraw())
        return;
    LoadCanvasDefaults(canvas);
    XRect const bounds = GetBounds(true);
    // The whole bar is cleared, then filled except for a one-pixel border.
    canvas.EraseRect(bounds);
    canvas.FillRect(XRect{bounds.left + 1, bounds.top + 1, bounds.right - 1, bounds.bottom - 1});
}
