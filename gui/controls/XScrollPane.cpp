/*
 * Implements a scrolling pane whose content lives in an inner viewport (SubView), with two scaler
 * bars along the right and bottom edges. Views added to the pane go into the viewport, and the
 * viewport resizes itself to enclose them. Each size change, whether from content, the viewport or
 * the pane, ends in AdjustScalers, which creates the bars on first need and shows or hides each
 * one against the pane's size. Scroll requests pass from the pane, or from a bar through its
 * target, to the viewport, which clamps them to the content. A marquee viewport instead steps
 * itself down on a timer, and the pane then creates no bars.
 */
#include "gui/controls/XScrollPane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gui/controls/XScaler.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XColorDictionary.h"
#include "runtime/XMessage.h"

namespace {

// Lower bound applied in SubView::Show; a description asking for a shorter marquee period still
// pulses no more often than this.
constexpr int32_t kMinMarqueePeriod = 30;

XRGB dictionaryColor(char const* name)
{
    return XColorDictionary::s_GlobalColorDictionary.GetColor(name);
}

// Each "style" entry compared whole, ignoring case (a comma does not split it here).
template <class Visit>
void forEachStyleEntry(XMessage& desc, Visit visit)
{
    // FindString is asked for successive indices until it fails, so every repeated "style" value
    // is visited in order.
    char const* entry = nullptr;
    for (int i = 0; desc.FindString("style", &entry, i) == kXNoErr; ++i)
        visit(XString(entry));
}

} // namespace

// ---- The pane --------------------------------------------------------------------------------

XScrollPane::XScrollPane() : m_BarFore(dictionaryColor("scrollbarFore")), m_BarBack(dictionaryColor("scrollbarBack"))
{
}

XScrollPane::XScrollPane(XRect const& frame)
    : XQView(frame), m_BarFore(dictionaryColor("scrollbarFore")), m_BarBack(dictionaryColor("scrollbarBack"))
{
}

XScrollPane::~XScrollPane()
{
    // The bars point at the viewport: they go first.
    delete m_HBar;
    delete m_VBar;
    delete m_Inner;
}

XScrollPane::SubView* XScrollPane::makeInner()
{
    // The pane keeps the pointer and deletes it in its destructor; the caller still has to add it
    // as a child.
    m_Inner = new SubView(this);
    return m_Inner;
}

void XScrollPane::ParseDesc(XMessage& desc)
{
    // The pane's own view keys are read first; only then are the pane's bounds and colours used to
    // build the viewport's description.
    XQView::ParseDesc(desc);
    forEachStyleEntry(desc, [this](XString const& entry) {
        if (entry.CompareIgnoreCase("showVScroll") == 0)
            m_AlwaysShowV = true;
        else if (entry.CompareIgnoreCase("showHScroll") == 0)
            m_AlwaysShowH = true;
    });
    bool flag = false;
    if (desc.FindBool("drawFrame", &flag) == kXNoErr)
        m_DrawFrame = flag;
    if (desc.FindBool("useScrollImages", &flag) == kXNoErr)
        m_UseScrollImages = flag;

    // The viewport receives a copy of the same description with the pane's back colour as its fore
    // colour and a frame inset one pixel on each side, e.g. bounds 0,0,200,100 give 1,1,199,99.
    XMessage inner(desc);
    inner.ReplaceColor("forecolor", GetTemplateBackColor());
    XRect const bounds = GetBounds(true);
    inner.ReplaceRect("frame", XRect{bounds.left + 1, bounds.top + 1, bounds.right - 1, bounds.bottom - 1});

    // The colours are reset to the dictionary values before the optional keys are read, so a
    // second parse without them goes back to the defaults. Bars take these colours only when
    // makeBar creates them.
    m_BarFore = dictionaryColor("scrollbarFore");
    m_BarBack = dictionaryColor("scrollbarBack");
    desc.FindColor("scrollForecolor", m_BarFore);
    desc.FindColor("scrollBackcolor", m_BarBack);

    // Added through the base class so the pane's AddChild override does not treat the viewport as
    // content or place bars before the viewport is parsed.
    if (m_Inner == nullptr)
        XQView::AddChild(makeInner(), false);
    m_Inner->ParseDesc(inner);
}

void XScrollPane::AttachedToWindow()
{
    XQView::AttachedToWindow();
    // Only a pane that was never given a description reaches this branch. Here the viewport covers
    // the pane's full bounds rather than the inset frame used in ParseDesc.
    if (m_Inner == nullptr) {
        SubView* inner = makeInner();
        inner->SetFrame(GetBounds(true));
        inner->SetTemplateBackColor(GetTemplateBackColor());
        inner->SetTemplateForeColor(GetTemplateForeColor());
        AddChild(inner, false);
    }
    // The pane sizes its viewport itself.
    m_Inner->SetResizeMask(0);
    if (IsTransparent())
        m_Inner->SetTransparent(true);
}

void XScrollPane::AddChild(XQView* view, bool flag)
{
    // Before the viewport exists, any view, content included, becomes the pane's own child. The
    // flag is passed on only to the viewport.
    if (m_Inner != nullptr && view != m_Inner)
        m_Inner->AddChild(view, flag);
    else
        XQView::AddChild(view, false);
    AdjustScalers();
}

XScaler* XScrollPane::makeBar(bool horizontal)
{
    // Each bar starts with an empty frame and hidden; placeBar later sets its frame and
    // visibility.
    auto* bar = new XScaler;
    XMessage desc;
    desc.AddRect("frame", XRect{0, 0, 0, 0});
    desc.AddBool("horizontal", horizontal);
    desc.AddColor("forecolor", m_BarFore);
    desc.AddColor("backcolor", m_BarBack);
    desc.AddBool("buttons", true);
    bar->ParseDesc(desc);
    XQView::AddChild(bar, false);
    bar->Hide();
    return bar;
}

void XScrollPane::placeBar(XScaler* bar, XRect const& frame, bool needed)
{
    bar->SetFrame(frame);
    // A bar is bound to the viewport only while it is shown, and a hidden bar drops its target.
    if (needed) {
        bar->Show();
        bar->SetScaleTarget(m_Inner);
    } else {
        bar->Hide();
        bar->ResetTarget();
    }
}

void XScrollPane::AdjustScalers()
{
    // A marquee viewport returns here before any bar is created, so a marquee pane never has bars.
    if (m_Inner == nullptr || m_Inner->IsMarquee())
        return;
    if (m_HBar == nullptr)
        m_HBar = makeBar(true);
    if (m_VBar == nullptr)
        m_VBar = makeBar(false);
    int32_t const width = Width();
    int32_t const height = Height();
    int32_t const t = m_BarThickness;
    // Content exactly as tall as the pane shows the vertical bar; exactly as wide does
    // not show the horizontal one.
    bool const vertical = m_Inner->Height() >= height || m_AlwaysShowV;
    bool const horizontal = m_Inner->Width() > width || m_AlwaysShowH;
    // Example: a 200x100 pane with 20-pixel bars and 150x100 content shows the vertical bar at x
    // 180..200 (100 >= 100). The horizontal bar stays hidden (150 is not > 200); had it been
    // shown, it would stop at x 180 to leave room for the vertical bar.
    placeBar(m_VBar, XRect{width - t, 0, width, height}, vertical);
    placeBar(m_HBar, XRect{0, height - t, vertical ? width - t : width, height}, horizontal);
}

void XScrollPane::FrameSized(XPoint const& delta)
{
    XQView::FrameSized(delta);
    if (m_Inner == nullptr)
        return;
    XRect const bounds = GetBounds(true);
    XRect const inner{bounds.left + 1, bounds.top + 1, bounds.right - 1, bounds.bottom - 1};
    // The viewport first shrinks or grows to its content. Then each dimension smaller than the
    // inset area is stretched to reach one pixel short of it: with bounds 0..200, inner.right is
    // 199, so 120-wide content gets frame.right 198.
    m_Inner->AdjustBounds();
    XRect frame = m_Inner->GetFrame();
    if (m_Inner->Width() < inner.right - inner.left)
        frame.right = inner.right - 1;
    if (m_Inner->Height() < inner.bottom - inner.top)
        frame.bottom = inner.bottom - 1;
    m_Inner->SetFrame(frame);
    AdjustScalers();
}

void XScrollPane::childBoundsChanged(juce::Component* child)
{
    // Bounds changes of any other child do not move the bars.
    if (child != nullptr && child == m_Inner)
        AdjustScalers();
    XQView::childBoundsChanged(child);
}

void XScrollPane::Show()
{
    // The bars are placed before the pane becomes visible, so they match the content from the
    // first paint.
    AdjustScalers();
    XQView::Show();
}

void XScrollPane::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    XQView::Draw(canvas);
    if (!m_DrawFrame)
        return;
    LoadCanvasDefaults(canvas);
    // Right and bottom are pulled in by one pixel so the outline stays inside the bounds.
    XRect frame = GetBounds(true);
    frame.right -= 1;
    frame.bottom -= 1;
    canvas.FrameRect(frame);
}

double XScrollPane::GetScrollLeftTop(bool h)
{
    // Without a viewport, these forwarding methods report an empty start (0.0) with an end and
    // maximum of 1.0, and scroll requests are dropped.
    return m_Inner != nullptr ? m_Inner->GetScrollLeftTop(h) : 0.0;
}

double XScrollPane::GetScrollRightBottom(bool h)
{
    return m_Inner != nullptr ? m_Inner->GetScrollRightBottom(h) : 1.0;
}

double XScrollPane::GetScrollMax(bool h)
{
    return m_Inner != nullptr ? m_Inner->GetScrollMax(h) : 1.0;
}

void XScrollPane::ScrollZoom(double left, double right, bool h)
{
    if (m_Inner != nullptr)
        m_Inner->ScrollZoom(left, right, h);
}

void XScrollPane::SetScrollValue(double value, bool h)
{
    if (m_Inner != nullptr)
        m_Inner->SetScrollValue(value, h);
}

void XScrollPane::StepScroll(bool back, bool h)
{
    if (m_Inner != nullptr)
        m_Inner->StepScroll(back, h);
}

// ---- The inner viewport ----------------------------------------------------------------------

XScrollPane::SubView::SubView(XScrollPane* pane) : m_Pane(pane) {}

XScrollPane::SubView::~SubView() = default;

void XScrollPane::SubView::ParseDesc(XMessage& desc)
{
    // The marquee style is a whole-entry, case-insensitive match. Non-positive step sizes and
    // periods are ignored, and the viewport's own base keys are read last.
    forEachStyleEntry(desc, [this](XString const& entry) {
        if (entry.CompareIgnoreCase("marquee") == 0)
            m_Marquee = true;
    });
    int value = 0;
    if (desc.FindInt32("stepsize", &value) == kXNoErr && value > 0)
        m_StepSize = value;
    value = 0;
    if (desc.FindInt32("marquee period", &value) == kXNoErr && value > 0)
        m_MarqueePeriod = value;
    XViewPort::ParseDesc(desc);
}

void XScrollPane::SubView::Show()
{
    if (m_Marquee) {
        // Every marquee scrolls one pixel per pulse, whatever step size the description gave, and
        // restarts from the top each time it is shown.
        m_StepSize = 1;
        m_MarqueePeriod = std::max(m_MarqueePeriod, kMinMarqueePeriod);
        ScrollTo(XPoint{0, 0});
        AddTimer(kXMarqueeTimer, static_cast<uint32_t>(m_MarqueePeriod), false);
    }
    XViewPort::Show();
}

void XScrollPane::SubView::Hide()
{
    // The timer is removed so a hidden marquee stops stepping; Show adds it again.
    if (m_Marquee)
        RemoveTimer(kXMarqueeTimer);
    XViewPort::Hide();
}

bool XScrollPane::SubView::WheelDelta(XPoint const&, int32_t delta)
{
    // Vertical only, and the wheel event is always consumed, even when the viewport cannot move.
    StepScroll(delta > 0, false);
    return true;
}

void XScrollPane::SubView::AddChild(XQView* view, bool)
{
    XViewPort::AddChild(view, false);
    // The content size is recomputed after each add, remove or child frame change, which feeds the
    // pane's bars through childBoundsChanged.
    AdjustBounds();
}

void XScrollPane::SubView::RemoveChild(XQView* view)
{
    XViewPort::RemoveChild(view);
    AdjustBounds();
}

void XScrollPane::SubView::ChildFrameChanged(XQView*)
{
    AdjustBounds();
}

void XScrollPane::SubView::AdjustBounds()
{
    // The children stand where the scrolling moved them; their unscrolled frames give the
    // content's size, so adding content while scrolled does not shrink it. The toolkit's
    // own child list is read, so a child deleted without RemoveChild is never reached.
    XPoint const offset = GetScrollPosition();
    // Sizes start at 0, so a viewport with no XQView children collapses to zero size at its
    // top-left. Example: scrolled to y -40, a child whose current bottom is 60 counts as 100 high.
    int32_t width = 0;
    int32_t height = 0;
    for (int i = 0; i < getNumChildComponents(); ++i) {
        auto const* child = dynamic_cast<XQView const*>(getChildComponent(i));
        if (child == nullptr)
            continue;
        XRect const frame = child->GetFrame();
        width = std::max(width, frame.right - offset.x);
        height = std::max(height, frame.bottom - offset.y);
    }
    XRect const frame = GetFrame();
    SetFrame(XRect{frame.left, frame.top, frame.left + width, frame.top + height});
}

void XScrollPane::SubView::TimerPulse(int timerId)
{
    // Each marquee pulse is one forward vertical step; any other timer goes to the base viewport.
    if (timerId == kXMarqueeTimer)
        StepScroll(false, false);
    else
        XViewPort::TimerPulse(timerId);
}

double XScrollPane::SubView::GetScrollLeftTop(bool h)
{
    // Scroll positions are zero or negative, so they are negated: a position y of -40 reads as 40.
    XPoint const position = GetScrollPosition();
    return h ? -position.x : -position.y;
}

double XScrollPane::SubView::GetScrollRightBottom(bool h)
{
    if (m_Pane == nullptr)
        return 0.0;
    // The end adds the pane's visible extent to the start, e.g. 40 + 100 = 140.
    return GetScrollLeftTop(h) + (h ? m_Pane->Width() : m_Pane->Height());
}

double XScrollPane::SubView::GetScrollMax(bool h)
{
    return h ? Width() : Height();
}

// The right end is ignored, and a negative left is treated as 0.
void XScrollPane::SubView::ScrollZoom(double left, double, bool h)
{
    SetScrollValue(std::max(0.0, left), h);
}

void XScrollPane::SubView::SetScrollValue(double value, bool h)
{
    int32_t const visible = m_Pane == nullptr ? 0 : (h ? m_Pane->Width() : m_Pane->Height());
    int32_t const content = h ? Width() : Height();
    // Example: with 300 of content and 100 visible, a value of 250 becomes 200 and the viewport
    // scrolls to -200. Content shorter than the visible part gives a negative value, which is then
    // raised to 0.
    if (value + visible > content)
        value = content - visible;
    if (value < 0.0)
        value = 0.0;
    XPoint const position = GetScrollPosition();
    auto const offset = -static_cast<int32_t>(value);
    ScrollTo(h ? XPoint{offset, position.y} : XPoint{position.x, offset});
}

void XScrollPane::SubView::StepScroll(bool back, bool h)
{
    if (m_Pane == nullptr)
        return;
    // p is zero or negative. Going back by 10 from -5, p + s = 5 > 0, so the step is cut to 5 and
    // the viewport lands at 0; at 0 itself the step becomes 0 and nothing moves.
    int32_t s = m_StepSize;
    XPoint const position = GetScrollPosition();
    int32_t const p = h ? position.x : position.y;
    if (back) {
        if (p + s > 0)
            s = std::abs(p); // stop at the start
        if (s != 0)
            ScrollBy(h ? XPoint{s, 0} : XPoint{0, s});
        return;
    }
    // Going forward with 300 of content, 100 visible and p at -195, 195 + 100 + 10 exceeds 300, so
    // the step is cut to 5. At the end the step is 0 or less, and only a vertical marquee jumps
    // back to the top.
    int32_t const visible = h ? m_Pane->Width() : m_Pane->Height();
    int32_t const content = h ? Width() : Height();
    if (std::abs(p) + visible + s > content)
        s = content - (std::abs(p) + visible); // stop at the end
    if (s > 0)
        ScrollBy(h ? XPoint{-s, 0} : XPoint{0, -s});
    else if (!h && m_Marquee)
        ScrollTo(XPoint{position.x, 0});
}
