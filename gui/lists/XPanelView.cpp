/*
 * Implements the collapsible panel. Attachment builds a content view below the header band and
 * starts watching the private open parameter. That parameter's change notices reach ParamMessage,
 * which calls HeightChanged to resize the panel and tell the container to re-stack. Mouse input
 * toggles the open state through the disclosure rectangle or a header double click, and forwards
 * slide moves, slide ends and wheel steps to the container. PaintPanelViewFrame draws the header's
 * triangle and title.
 */
#include "gui/lists/XPanelView.h"

#include <algorithm>
#include <cstdlib>

#include "gui/controls/XControl.h"
#include "gui/lists/XPanelContainerView.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XStyle.h"
#include "model/XParam.h"

namespace {

// The resize mask given to the content view in AttachedToWindow.
constexpr int32_t kResizeAll = 15;

} // namespace

XPanelView::XPanelView()
    : OpenHeight(this, &XPanelView::PropertyChanged, "OpenHeight", 0),
      HeaderTitle(this, &XPanelView::PropertyChanged, "HeaderTitle", XString()),
      SelectedColor(this, &XPanelView::PropertyChanged, "SelectedColor", XRGB(0, 0, 0, 255)),
      OpenClickRect(this, &XPanelView::PropertyChanged, "OpenClickRect", XRect())
{
    // A panel starts with no extra hot spots, so MouseDown tests only the disclosure rectangle and
    // the header double click.
    m_ClickRects.DeleteAllMembers();
    m_ClickRects.Clear();
    // Panels start open.
    m_OpenParam.SetValue(1.0, true);
}

XPanelView::~XPanelView()
{
    // The watcher exists only if AttachedToWindow added it.
    if (m_Watching)
        m_OpenParam.RemoveWatcher(this);
    m_ClickRects.DeleteAllMembers();
    // Views do not delete their children here; the panel made its content view and was
    // given the views in it, so it frees them.
    if (m_Content != nullptr) {
        m_Content->deleteAllChildren();
        delete m_Content;
    }
}

void XPanelView::AttachedToWindow()
{
    XQView::AttachedToWindow();
    // The content view is made once; a later attachment, or one set through setContentView, keeps
    // the existing view.
    if (m_Content != nullptr)
        return;
    XStyle* style = GetStyle();
    // Without a style the header is 20 pixels and the frame 2.
    int32_t const header = style != nullptr ? style->GetPanelViewHeaderHeight() : 20;
    int32_t const frameWidth = style != nullptr ? style->GetPanelViewFrameWidth() : 2;
    XRect const bounds = GetBounds();

    // The open height is settled first, so that a panel described without one gets a content
    // area of its own height rather than one that ends above its top.
    if (OpenHeight.value() == 0) {
        // Example: bounds from 0 to 120, header 20, frame 2 give OpenHeight 120 and a content
        // rectangle from y 20 to 20 + 118 = 138.
        XVariant height(static_cast<int32_t>(std::abs(bounds.bottom - bounds.top)));
        OpenHeight.set(height);
    }
    // The height is clamped at zero so a tiny open height gives an empty content view, not an
    // inverted one.
    m_Content = new XQView(XRect(bounds.left + frameWidth, header, bounds.right - frameWidth,
                                 header + std::max(0, OpenHeight.value() - frameWidth)));
    m_Content->SetTransparent(true);
    m_Content->SetResizeMask(kResizeAll);
    XQView::AddChild(m_Content, false);

    XRect const click = OpenClickRect.value();
    // A disclosure rectangle with zero width and zero height takes the default one.
    if (click.bottom == click.top && click.right == click.left) {
        XVariant defaultRect(XRect(5, 2, 22, 19));
        OpenClickRect.set(defaultRect);
    }
    // The flag stops a second attachment from adding the watcher twice, and tells the destructor
    // to remove it.
    if (!m_Watching) {
        m_Watching = true;
        m_OpenParam.AddWatcher(this, 0, true);
    }
}

void XPanelView::ParamMessage(unsigned int code, XParam* param, int32_t userData)
{
    if (param == nullptr)
        return;
    // Only value notices of the open parameter resize the panel; every notice still reaches the
    // base class.
    if ((code == kParamChanged || code == kParamInputChanged) && param == &m_OpenParam)
        HeightChanged();
    XQView::ParamMessage(code, param, userData);
}

void XPanelView::ToggleOpen()
{
    // The resize happens later, on the parameter's notice, not here.
    m_OpenParam.SetValue(IsOpen() ? 0.0 : 1.0, true);
}

void XPanelView::HeightChanged()
{
    XStyle* style = GetStyle();
    int32_t const header = style != nullptr ? style->GetPanelViewHeaderHeight() : 20;
    // Example, vertical: top 40, header 20, OpenHeight 100 gives bottom 160 when open and 60 when
    // closed. Horizontal: the width is OpenHeight when open and zero when closed.
    bool const horizontal = m_Container != nullptr && m_Container->IsHorizontal();
    XRect frame = GetFrame();
    if (IsOpen()) {
        if (horizontal)
            frame.right = frame.left + OpenHeight.value();
        else
            frame.bottom = frame.top + header + OpenHeight.value();
    } else {
        if (horizontal)
            frame.right = frame.left;
        else
            frame.bottom = frame.top + header;
    }
    SetFrame(frame);
    // The container re-stacks after the frame has changed.
    if (m_Container != nullptr)
        m_Container->PanelOpened(this);
}

void XPanelView::HandleClick(PanelRectType kind)
{
    // Only kind 0 acts: it flips the header flag and redraws.
    if (kind != 0)
        return;
    m_HeaderFlag = !m_HeaderFlag;
    Invalidate(GetBounds());
}

void XPanelView::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    XQView::Draw(canvas);
    LoadCanvasDefaults(canvas);
    XRect const bounds = GetBounds();
    canvas.EraseRect(bounds);
    if (XStyle* style = GetStyle())
        style->DrawPanelViewFrame(*this, canvas, bounds);
}

bool XPanelView::MouseDown(XPoint const& point, unsigned int button)
{
    if (button != kXMouseLeft)
        return XQView::MouseDown(point, button);
    // The disclosure rectangle is tested first, then the hot spots in order; the first hit wins.
    if (ContainsWithEdges(OpenClickRect.value(), point)) {
        ToggleOpen();
        return true;
    }
    for (int32_t i = 0; i < m_ClickRects.GetCount(); ++i) {
        XPanelRect* hot = m_ClickRects.GetItem(i);
        if (hot != nullptr && ContainsWithEdges(hot->rect, point)) {
            HandleClick(hot->kind);
            return true;
        }
    }
    // Any other left click is consumed; only a double click inside the header band toggles.
    if (IsDoubleClick()) {
        XStyle* style = GetStyle();
        int32_t const header = style != nullptr ? style->GetPanelViewHeaderHeight() : 20;
        XRect const bounds = GetBounds();
        if (ContainsWithEdges(XRect(bounds.left, bounds.top, bounds.right, bounds.top + header), point))
            ToggleOpen();
    }
    return true;
}

bool XPanelView::MouseMove(XPoint const& point, unsigned int buttons)
{
    if (m_Sliding && m_Container != nullptr) {
        // While a slide runs, moves go to the container in its own coordinates.
        XPoint inParent = point;
        ConvertToParent(&inParent);
        m_Container->MouseMove(inParent, buttons);
    }
    return true;
}

bool XPanelView::MouseUp(XPoint const& point, unsigned int button)
{
    if (button != kXMouseLeft)
        return XQView::MouseUp(point, button);
    // The sliding flag is cleared even when there is no container.
    if (m_Container != nullptr && m_Sliding)
        m_Container->EndPanelSlide(this);
    m_Sliding = false;
    return true;
}

bool XPanelView::WheelDelta(XPoint const&, int32_t delta)
{
    // A positive delta steps toward the start, on the vertical axis.
    if (m_Container != nullptr)
        m_Container->StepScroll(delta > 0, false);
    return true;
}

void XPanelView::AddChild(XQView* child, bool unused)
{
    // Before attachment makes the content view, children go to the panel itself.
    if (m_Content != nullptr)
        m_Content->AddChild(child, unused);
    else
        XQView::AddChild(child, unused);
}

void XPanelView::RemoveChild(XQView* child)
{
    if (m_Content != nullptr)
        m_Content->RemoveChild(child);
    else
        XQView::RemoveChild(child);
}

void PaintPanelViewFrame(XStyle&, XPanelView& panel, XCanvas& canvas, XRect const&)
{
    XRect const d = panel.OpenClickRect.value();
    int32_t const w = d.right - d.left;
    int32_t const h = d.bottom - d.top;
    XPoint const centre(d.left + w / 2, d.top + h / 2);
    // Example: the default rectangle (5,2,22,19) gives w = h = 17, centre (13,10) and a triangle
    // of size 8.
    int32_t const size = std::min(w, h) / 2;
    canvas.DrawFillTriangle(centre, size, panel.IsOpen() ? kTriangleDown : kTriangleRight);
    XRect title = panel.GetBounds();
    // The title rectangle is the panel bounds shifted right by the disclosure rectangle's right
    // edge plus 5, and down by 4.
    title.left += d.right + 5;
    title.right += d.right + 5;
    title.top += 4;
    title.bottom += 4;
    canvas.DrawString(title, XUString(panel.HeaderTitle.value()), 8, -1);
}
