/*
 * Stacks panel views one after another along one axis inside a viewport and scrolls them with a
 * scaler strip. The scaler and the viewport are built when the container is attached; panels added
 * before that wait in the list and are adopted into the viewport at that point. m_Panels holds the
 * order, and UpdateTotalHeight sums the panels' extents along the axis. That total drives the
 * scroll range, whether the scaler is shown and how large the viewport is. Panels can be slid and
 * dropped to reorder them, after which their frames are laid out again starting from zero.
 */
#include "gui/lists/XPanelContainerView.h"

#include <algorithm>
#include <cstdlib>

#include "gui/controls/XControl.h"
#include "gui/controls/XScaler.h"
#include "gui/views/TemplateParser.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XQViewFactory.h"
#include "runtime/XMessage.h"

namespace {

// The masks are sums of bits: 3 plus 12 makes 15, which is all sides; 11 is 3 plus 8, and 14 is 2
// plus 12.
constexpr int32_t kResizeAll = 15;
constexpr int32_t kResizeLeftRight = 3;
constexpr int32_t kResizeTopBottom = 12;
constexpr int32_t kResizeLeftRightBottom = 11;
constexpr int32_t kResizeRightTopBottom = 14;
// Pixels moved by one StepScroll call.
constexpr int32_t kScrollStep = 15;

int32_t width(XRect const& r)
{
    // Absolute values, so a rect with swapped edges still gives a positive extent.
    return std::abs(r.right - r.left);
}

int32_t height(XRect const& r)
{
    return std::abs(r.bottom - r.top);
}

XQView* makePanelContainer()
{
    return new XPanelContainerView;
}

XQView* makePanel()
{
    return new XPanelView;
}

} // namespace

void RegisterPanelViews()
{
    XQViewFactory::RegisterView("PanelContainer", makePanelContainer);
    XQViewFactory::RegisterView("panel", makePanel);
}

XPanelContainerView::XPanelContainerView() = default;

XPanelContainerView::~XPanelContainerView()
{
    // Views do not delete their children here: the panels given to the stack (those still
    // in its viewport) and the scaler and viewport it made go with it.
    for (int32_t i = 0; i < m_Panels.GetCount(); ++i) {
        XPanelView* panel = m_Panels.GetItem(i);
        // A panel is deleted when there is no viewport, when it still lives in the viewport, or
        // when it has no parent; panels moved under another parent are left to that parent.
        if (panel != nullptr && (m_ViewPort == nullptr || panel->GetParent() == m_ViewPort || panel->GetParent() == nullptr))
            delete panel;
    }
    m_Panels.Clear();
    // The scaler and the viewport made by BuildScaler are deleted after the panels.
    delete m_Scaler;
    delete m_ViewPort;
}

int32_t XPanelContainerView::ownExtent(bool horizontal) const
{
    XRect const bounds = GetBounds();
    return horizontal ? width(bounds) : height(bounds);
}

int32_t XPanelContainerView::indexOf(XPanelView const* panel) const
{
    for (int32_t i = 0; i < m_Panels.GetCount(); ++i)
        if (m_Panels.GetItem(i) == panel)
            return i;
    return -1;
}

// ---- Description and life ------------------------------------------------------------------

void XPanelContainerView::ParseDesc(XMessage& desc)
{
    // The base parsing runs first. The style word "horizontal" then switches the axis, and the two
    // optional booleans override their defaults only when they are present.
    XQView::ParseDesc(desc);
    ForEachStyleWord(desc, [this](XString const& word) {
        if (word.CompareIgnoreCase("horizontal") == 0)
            m_Horizontal = true;
    });
    bool flag = false;
    if (desc.FindBool("useScalerImages", &flag) == kXNoErr)
        m_UseScalerImages = flag;
    if (desc.FindBool("hideMaxScrollbar", &flag) == kXNoErr)
        m_HideMaxScrollbar = flag;
}

void XPanelContainerView::AttachedToWindow()
{
    XQView::AttachedToWindow();
    // The scaler and viewport need the container's frame, so they are built here; on a second
    // attachment BuildScaler returns at once.
    BuildScaler();
    // Panels added before there was a viewport are taken in now, in their order.
    bool adopted = false;
    for (int32_t i = 0; i < m_Panels.GetCount(); ++i) {
        XPanelView* panel = m_Panels.GetItem(i);
        // Only panels without a parent are adopted; a panel that already has a parent keeps it.
        if (panel != nullptr && panel->GetParent() == nullptr && m_ViewPort != nullptr) {
            m_ViewPort->AddChild(panel);
            adopted = true;
        }
    }
    // Adopted panels may still have the frames they had before attachment, so they are restacked
    // before the total is summed.
    if (adopted)
        ShufflePanels();
    UpdateTotalHeight();
}

void XPanelContainerView::Show()
{
    XQView::Show();
    // The scaler's visibility is only decided while the container is visible, so it is decided
    // again after showing.
    ShowHideScaler();
}

void XPanelContainerView::Draw(XCanvas& canvas)
{
    // Only the background is erased here; the panels and the scaler draw themselves.
    if (!CanDraw())
        return;
    LoadCanvasDefaults(canvas);
    canvas.EraseRect(GetBounds());
}

void XPanelContainerView::FrameSized(XPoint const& delta)
{
    XQView::FrameSized(delta);
    // A resize changes the container's own extent, so the total and the scaler's visibility are
    // recomputed; when everything now fits, the scaler's target is reset.
    UpdateTotalHeight();
    if (ownExtent(m_Horizontal) > m_TotalExtent && m_Scaler != nullptr)
        m_Scaler->ResetTarget();
}

// ---- Layout ------------------------------------------------------------------------------

void XPanelContainerView::BuildScaler()
{
    if (m_Scaler != nullptr)
        return;
    m_Scaler = new XScaler;
    XMessage desc(0);
    XRect const bounds = GetBounds();
    XRect strip;
    if (m_Horizontal) {
        // The first guess puts a strip of m_ScalerThickness along the bottom or right edge; the
        // scaler's parsing may change this frame.
        strip = XRect(bounds.left, bounds.bottom - m_ScalerThickness, bounds.right, bounds.bottom);
        desc.AddString("label", "panelHScroll");
        desc.AddBool("horizontal", true);
    } else {
        strip = XRect(bounds.right - m_ScalerThickness, bounds.top, bounds.right, bounds.bottom);
        desc.AddString("label", "panelVScroll");
        desc.AddBool("horizontal", false);
    }
    if (m_UseScalerImages) {
        desc.AddString("style", "useImages");
    } else {
        desc.AddBool("buttons", true);
        desc.AddColor("forecolor", XRGB(220, 220, 220, 255));
        desc.AddColor("backcolor", XRGB(90, 90, 90, 255));
    }
    desc.AddRect("frame", strip);
    m_Scaler->ParseDesc(desc);

    // The scaler's frame after parsing gives the real thickness. For example, vertical bounds
    // 0..200 wide and a parsed width of 16 give the scaler x 184..200 and the viewport x 0..184.
    XRect const read = m_Scaler->GetFrame();
    XRect viewRect;
    if (m_Horizontal) {
        int32_t const h = height(read);
        m_Scaler->SetFrame(XRect(bounds.left, bounds.bottom - h, bounds.right, bounds.bottom));
        viewRect = XRect(bounds.left, bounds.top, bounds.right, bounds.bottom - h);
    } else {
        int32_t const w = width(read);
        m_Scaler->SetFrame(XRect(bounds.right - w, bounds.top, bounds.right, bounds.bottom));
        viewRect = XRect(bounds.left, bounds.top, bounds.right - w, bounds.bottom);
    }
    // The viewport fills the rest and follows every side of the container on resize.
    m_ViewPort = new XViewPort(viewRect);
    m_ViewPort->SetTemplateBackColor(GetTemplateBackColor());
    m_ViewPort->SetResizeMask(kResizeAll);
    XQView::AddChild(m_ViewPort);

    m_Scaler->SetResizeMask(m_Horizontal ? kResizeLeftRightBottom : kResizeRightTopBottom);
    XQView::AddChild(m_Scaler);
    // The container is made the scaler's target last, once both views are in place.
    m_Scaler->SetScaleTarget(this);
}

void XPanelContainerView::UpdateTotalHeight()
{
    // Sums the widths (horizontal) or heights (vertical) of the listed panels and skips nulls; for
    // example, heights 100, 50 and 80 give 230.
    int32_t total = 0;
    for (int32_t i = 0; i < m_Panels.GetCount(); ++i)
        if (XPanelView* panel = m_Panels.GetItem(i))
            total += m_Horizontal ? width(panel->GetFrame()) : height(panel->GetFrame());
    m_TotalExtent = total;
    ShowHideScaler();
}

void XPanelContainerView::ShowHideScaler()
{
    // Acts only when hideMaxScrollbar is set, the scaler and viewport exist, and the container is
    // visible.
    if (m_ViewPort == nullptr || !m_HideMaxScrollbar || m_Scaler == nullptr || !IsVisible())
        return;
    // Only a strictly larger own extent hides the scaler: a 300-high container with panels
    // totalling 230 hides it, while a total of exactly 300 keeps it shown.
    if (ownExtent(m_Horizontal) > m_TotalExtent) {
        if (m_Scaler->IsVisible())
            m_Scaler->Hide();
    } else if (!m_Scaler->IsVisible()) {
        m_Scaler->Show();
    }
    XRect view = m_ViewPort->GetFrame();
    XRect const scaler = m_Scaler->GetFrame();
    XRect const bounds = GetBounds();
    // The viewport then stops at the scaler's near edge or, when the scaler is hidden, grows to
    // the container's full extent on that axis.
    if (m_Scaler->IsVisible()) {
        if (m_Horizontal)
            view.bottom = scaler.top;
        else
            view.right = scaler.left;
    } else {
        if (m_Horizontal)
            view.bottom = view.top + height(bounds);
        else
            view.right = view.left + width(bounds);
    }
    m_ViewPort->SetFrame(view);
}

void XPanelContainerView::ShufflePanels()
{
    // Each panel after the first moves to start at the previous panel's far edge and keeps its own
    // size; the first panel is not moved. For example, vertical frames 0..100 and 150..200 become
    // 0..100 and 100..150.
    XPanelView* previous = nullptr;
    for (int32_t i = 0; i < m_Panels.GetCount(); ++i) {
        XPanelView* panel = m_Panels.GetItem(i);
        if (panel == nullptr)
            continue;
        if (previous != nullptr) {
            XRect const before = previous->GetFrame();
            XRect frame = panel->GetFrame();
            if (m_Horizontal) {
                int32_t const w = frame.right - frame.left;
                frame.left = before.right;
                frame.right = frame.left + w;
            } else {
                int32_t const h = frame.bottom - frame.top;
                frame.top = before.bottom;
                frame.bottom = frame.top + h;
            }
            panel->SetFrame(frame);
        }
        previous = panel;
    }
}

XRect XPanelContainerView::GetScalerFrame() const
{
    return m_Scaler != nullptr ? m_Scaler->GetFrame() : XRect();
}

void XPanelContainerView::SetScalerFrame(XRect const& frame)
{
    if (m_Scaler != nullptr)
        m_Scaler->SetFrame(frame);
}

// ---- Panels ------------------------------------------------------------------------------

void XPanelContainerView::AddPanel(XPanelView* panel, bool update)
{
    if (panel == nullptr)
        return;
    // Set first, so the panel knows its container even when it cannot yet be placed in a viewport.
    panel->m_Container = this;
    // Panels stretch across the axis: in a vertical stack they resize with the left and right
    // edges.
    panel->SetResizeMask(m_Horizontal ? kResizeTopBottom : kResizeLeftRight);
    // Before attachment there is no viewport yet; attachment takes such panels in.
    if (panel->GetParent() == nullptr && m_ViewPort != nullptr)
        m_ViewPort->AddChild(panel);

    XRect frame = panel->GetFrame();
    // The cross-axis size is forced to the container's, so each panel spans the container fully.
    if (m_Horizontal)
        frame.bottom = frame.top + height(GetBounds());
    else
        frame.right = frame.left + width(GetBounds());
    panel->SetFrame(frame);

    // The new panel is appended after the last panel's far edge; vertically it starts one pixel
    // below it. For example, a last panel at 0..100 and a new height of 40 give 101..141.
    if (XPanelView* last = m_Panels.GetLast()) {
        XRect const l = last->GetFrame();
        int32_t const w = frame.right - frame.left;
        int32_t const h = frame.bottom - frame.top;
        if (m_Horizontal)
            panel->SetFrame(XRect(l.right, 0, l.right + w, h));
        else
            panel->SetFrame(XRect(0, l.bottom + 1, w, l.bottom + 1 + h));
    }
    // The panel is listed only after its frame is set, so GetLast above saw the previous last
    // panel.
    m_Panels.AddItem(panel);
    // With update false, the total and the scaler stay stale until a later UpdateTotalHeight.
    if (update)
        UpdateTotalHeight();
    if (IsVisible()) {
        Invalidate(GetBounds());
        if (m_Scaler != nullptr)
            m_Scaler->Invalidate(m_Scaler->GetBounds());
    }
}

void XPanelContainerView::PanelOpened(XPanelView* panel)
{
    // Panels that are not in this container are ignored.
    if (panel == nullptr || indexOf(panel) < 0)
        return;
    // The panel's new size must be known before the total and the restacking use it.
    panel->AdjustZoomFrames();
    UpdateTotalHeight();
    ShufflePanels();
    Invalidate(GetBounds());
    if (ownExtent(m_Horizontal) > m_TotalExtent && m_Scaler != nullptr)
        m_Scaler->ResetTarget();
    if (m_Scaler != nullptr)
        m_Scaler->Invalidate(m_Scaler->GetBounds());
}

void XPanelContainerView::RemovePanel(uint32_t index)
{
    int32_t const i = static_cast<int32_t>(index);
    // Later panels slide back by the removed panel's extent, so no gap is left. For example,
    // removing a 50-high panel at 100..150 moves one at 150..230 to 100..180.
    if (i < m_Panels.GetCount()) {
        if (XPanelView* panel = m_Panels.GetItem(i)) {
            XRect const gone = panel->GetFrame();
            int32_t const s = m_Horizontal ? width(gone) : height(gone);
            for (int32_t j = i + 1; j < m_Panels.GetCount(); ++j) {
                if (XPanelView* later = m_Panels.GetItem(j)) {
                    XRect f = later->GetFrame();
                    if (m_Horizontal) {
                        f.left -= s;
                        f.right -= s;
                    } else {
                        f.top -= s;
                        f.bottom -= s;
                    }
                    later->SetFrame(f);
                }
            }
            m_Panels.Delete(i);
            // The panel is detached from the viewport first and then deleted.
            if (m_ViewPort != nullptr && panel->GetParent() == m_ViewPort)
                m_ViewPort->RemoveChild(panel);
            delete panel;
        }
    }
    int32_t const oldTotal = m_TotalExtent;
    UpdateTotalHeight();
    // The scroll position drops by the amount the total shrank, and anything below 1 becomes 0.
    // For example, scrolled 120 with a total going from 500 to 450 gives 70; SetScrollValue then
    // also clamps it to the remaining room.
    int32_t const p = static_cast<int32_t>(GetScrollLeftTop(m_Horizontal) - (oldTotal - m_TotalExtent));
    ScrollZoom(p >= 1 ? p : 0, 0, m_Horizontal);
    if (m_Scaler != nullptr)
        m_Scaler->Invalidate(m_Scaler->GetBounds());
    Invalidate(GetBounds());
}

void XPanelContainerView::RemoveAll(bool deletePanels)
{
    for (int32_t i = 0; i < m_Panels.GetCount(); ++i) {
        XPanelView* panel = m_Panels.GetItem(i);
        if (m_ViewPort != nullptr && panel != nullptr && panel->GetParent() == m_ViewPort)
            m_ViewPort->RemoveChild(panel);
        // Without deletePanels the panels are only detached, and the caller keeps them.
        if (deletePanels)
            delete panel;
    }
    m_Panels.Clear();
    UpdateTotalHeight();
    if (m_Scaler != nullptr)
        m_Scaler->Invalidate(m_Scaler->GetBounds());
}

XPanelView* XPanelContainerView::GetPanel(uint32_t index) const
{
    return static_cast<int32_t>(index) < m_Panels.GetCount() ? m_Panels.GetItem(static_cast<int32_t>(index))
                                                              : nullptr;
}

XPanelView* XPanelContainerView::LoadPanel(char const* templatePath, char const* paramBase)
{
    // The template reads the parameter base through the variable "paramBase"; a null base becomes
    // empty text.
    TemplateParser parser(templatePath);
    parser.SetVariable("paramBase", paramBase != nullptr ? paramBase : "");
    auto* panel = new XPanelView;
    // The template's content view is built and handed to the panel before the panel is
    // attached, so that attachment keeps it instead of making an empty one.
    auto* content = new XQView;
    parser.BuildIntoView(content, panel);
    panel->setContentView(content);
    // The panel goes under the container itself, not the viewport, and is not added to m_Panels
    // here.
    XQView::AddChild(panel);
    if (XQView* parent = GetParent(); parent != nullptr && parent->IsVisible())
        panel->Show();
    // Sized last, from the content view's frame, once the content exists.
    AdjustPanelFrame(panel);
    return panel;
}

void XPanelContainerView::AdjustPanelFrame(XPanelView* panel)
{
    // Without a content view, the panel keeps its frame.
    if (panel != nullptr && panel->GetContentView() != nullptr)
        panel->SetFrame(panel->GetContentView()->GetFrame());
}

void XEFfectContainer::AdjustPanelFrame(XPanelView* panel)
{
    if (panel == nullptr)
        return;
    // Adds 2 pixels of width and a 20-pixel band above the content. For example, content at 0..100
    // by 0..60 gives a panel at 0..102 by 0..80, with the content placed at 1..101 by 20..80.
    XPanelContainerView::AdjustPanelFrame(panel);
    XRect const f = panel->GetFrame();
    panel->SetFrame(XRect(f.left, f.top, f.right + 2, f.bottom + 20));
    if (XQView* content = panel->GetContentView())
        content->SetFrame(XRect(f.left + 1, f.top + 20, f.right + 1, f.bottom + 20));
}

// ---- Slide and drop ----------------------------------------------------------------------

void XPanelContainerView::BeginPanelSlide(XPanelView* panel, int32_t offset)
{
    if (panel == nullptr)
        return;
    m_SlidingPanel = panel;
    // The offset and starting frame are stored for the slide; the drop position is read later from
    // m_SlidePosition.
    m_SlideOffset = offset;
    m_SlideStartFrame = panel->GetFrame();
}

void XPanelContainerView::EndPanelSlide(XPanelView* panel)
{
    // Only the panel that began the slide can end it.
    if (panel == nullptr || panel != m_SlidingPanel)
        return;
    DropPanel(m_SlidingPanel, FindPanelToInsertAfter());
    m_SlidingPanel = nullptr;
    Invalidate(GetBounds());
}

XPanelView* XPanelContainerView::FindPanelToInsertAfter() const
{
    // A negative position answers the sliding panel itself, which DropPanel treats as no move.
    int32_t const x = m_SlidePosition.left;
    if (x < 0)
        return m_SlidingPanel;
    XPanelView* answer = nullptr;
    for (int32_t i = 0; i < m_Panels.GetCount(); ++i) {
        XPanelView* panel = m_Panels.GetItem(i);
        if (panel == nullptr || panel == m_SlidingPanel)
            continue;
        XRect const f = panel->GetFrame();
        // The scan stops at the first panel whose span does not contain the position.
        if (x < f.left || x > f.right)
            break;
        // Being past a panel's midpoint means inserting after it: over 0..100, x 60 picks the
        // panel and x 40 does not. When nothing matches, the answer is null, which DropPanel takes
        // as the front.
        if (x > f.right - (f.right - f.left) / 2)
            answer = panel;
    }
    return answer;
}

void XPanelContainerView::DropPanel(XPanelView* panel, XPanelView* after)
{
    int32_t const from = indexOf(panel);
    // Unknown panels, an empty list and a drop after the panel itself change nothing.
    if (panel == nullptr || panel == after || m_Panels.GetCount() == 0 || from < 0)
        return;
    int32_t const target = indexOf(after);
    m_Panels.Delete(from);
    // Removal shifts later indexes down by one, so the target gets +1 only when it lay before the
    // panel. For example, moving index 3 after index 1 inserts at 2, and moving index 1 after
    // index 3 inserts at 3, right after it.
    if (target < 0)
        m_Panels.Insert(0, panel);
    else
        m_Panels.Insert(from > target ? target + 1 : target, panel);

    // The stack is laid out again along the container's own axis: a vertical stack stays a
    // column after a drop.
    int32_t next = 0;
    // Restacked from 0 along the axis using each panel's own size, so any gaps close.
    for (int32_t i = 0; i < m_Panels.GetCount(); ++i) {
        XPanelView* p = m_Panels.GetItem(i);
        if (p == nullptr)
            continue;
        XRect f = p->GetFrame();
        if (m_Horizontal) {
            int32_t const w = f.right - f.left;
            f.left = next;
            f.right = next + w;
            next = f.right;
        } else {
            int32_t const h = f.bottom - f.top;
            f.top = next;
            f.bottom = next + h;
            next = f.bottom;
        }
        p->SetFrame(f);
    }
}

// ---- Scrolling ---------------------------------------------------------------------------

double XPanelContainerView::GetScrollLeftTop(bool)
{
    if (m_ViewPort == nullptr)
        return 0.0;
    XPoint const offset = m_ViewPort->GetScrollPosition();
    // The viewport's offset is 0 or negative, so its negation is the distance scrolled; the axis
    // argument is ignored in favour of m_Horizontal.
    return -(m_Horizontal ? offset.x : offset.y);
}

double XPanelContainerView::GetScrollRightBottom(bool h)
{
    if (m_ViewPort == nullptr)
        return GetScrollLeftTop(h);
    XRect const view = m_ViewPort->GetBounds();
    // The far edge of the visible range is the start plus the viewport's extent.
    return GetScrollLeftTop(h) + (h ? width(view) : height(view));
}

double XPanelContainerView::GetScrollMax(bool)
{
    // The scroll range is the panels' summed extent.
    return m_TotalExtent;
}

void XPanelContainerView::ScrollZoom(double start, double, bool h)
{
    // Only the start is used; the end of the range is ignored.
    SetScrollValue(start, h);
}

void XPanelContainerView::SetScrollValue(double value, bool h)
{
    if (m_ViewPort == nullptr)
        return;
    // The value is clamped to 0..(total minus own extent). For example, with a total of 500 and an
    // own height of 300, 250 scrolls to offset −200 and −5 to 0; when everything fits, the offset
    // becomes 0.
    if (value < 0.0)
        value = 0.0;
    XPoint target = m_ViewPort->GetScrollPosition();
    int32_t const extent = ownExtent(h);
    int32_t axis = 0;
    if (extent <= m_TotalExtent)
        axis = -static_cast<int32_t>(std::min(value, static_cast<double>(m_TotalExtent - extent)));
    (h ? target.x : target.y) = axis;
    m_ViewPort->ScrollTo(target);
}

void XPanelContainerView::StepScroll(bool towardStart, bool h)
{
    if (m_ViewPort == nullptr)
        return;
    int32_t const extent = ownExtent(h);
    // There is nothing to scroll when the content fits.
    if (extent > m_TotalExtent)
        return;
    XPoint const offset = m_ViewPort->GetScrollPosition();
    int32_t const o = h ? offset.x : offset.y;
    int32_t by = 0;
    // Scrolling toward the start moves by +15 but never past 0: an offset of −10 moves by 10.
    if (towardStart) {
        if (o >= 0)
            return;
        by = o + kScrollStep > 0 ? -o : kScrollStep;
    } else {
        // Scrolling toward the end moves by −15 but stops at the room. For example, total 500,
        // extent 300 and offset −190 give 205 > 200, so the step is 190 − 200 = −10, landing at
        // −200.
        int32_t const room = m_TotalExtent - extent;
        by = std::abs(o) + kScrollStep > room ? std::abs(o) - room : -kScrollStep;
    }
    m_ViewPort->ScrollBy(h ? XPoint(by, 0) : XPoint(0, by));
    if (m_Scaler != nullptr)
        m_Scaler->Invalidate(m_Scaler->GetBounds());
}
