/*
 * Provides a scroll and zoom bar that drives a list of IScalerTarget objects. Positions are read
 * from the first target, while every command goes to all of them. The geometry puts optional arrow
 * buttons at both ends and the track between them. The knob's position and length come from the
 * first target's left, right and max, scaled into track pixels. A press picks a tracking mode
 * (edge resize, knob drag, arrow step with a repeat timer, or a jump). Later moves scroll or zoom
 * the targets, and the release ends the mode, with SignalInputBegin and SignalInputEnd around it.
 * A poll timer repaints when the range changes, and drawing goes to the targets' overview, the
 * style, or the skin pictures composed on a scratch surface.
 */
#include "gui/controls/XScaler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gui/controls/BevelPainter.h"
#include "gui/controls/ScrollBarPainter.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XColorRules.h"
#include "gui/views/XImage.h"
#include "gui/views/XInputQueries.h"
#include "gui/views/XResourceMgr.h"
#include "gui/views/XStyle.h"

namespace {

// The knob is never shorter than this many pixels, so a tiny visible span can still be grabbed.
constexpr int32_t kMinKnobLength = 24;
// How close in pixels, along the bar, a press must land to a knob edge to resize instead of drag.
constexpr int32_t kEdgeThreshold = 5;
// Period for the timer that checks whether the targets' max has changed.
constexpr uint32_t kPollPeriod = 1000;
// Repeat periods while an arrow is held: the increment arrow repeats at 50 and the decrement arrow
// at 100.
constexpr uint32_t kIncRepeatPeriod = 50;
constexpr uint32_t kDecRepeatPeriod = 100;

// View cursor numbers (the view base maps them to the toolkit's cursors).
constexpr int32_t kCursorLeftRight = 7;
constexpr int32_t kCursorUpDown = 8;
constexpr int32_t kCursorHand = 5;


// Clamps each edge into the given rectangle. A rectangle lying wholly outside collapses onto the
// nearest edge, so a left of -5 against a left of 0 becomes 0.
XRect clipped(XRect r, XRect const& to)
{
    r.left = std::clamp(r.left, to.left, to.right);
    r.right = std::clamp(r.right, to.left, to.right);
    r.top = std::clamp(r.top, to.top, to.bottom);
    r.bottom = std::clamp(r.bottom, to.top, to.bottom);
    return r;
}

// The skin pictures in the order of the fields: increment arrow and lit, decrement arrow
// and lit, track tile, knob start cap, knob end cap, knob tile.
char const* const kHorizontalImages[8] = {
    "Widgets\\scrollBars\\horizScroll\\horizScrollRightArrow.png",
    "Widgets\\scrollBars\\horizScroll\\horizScrollRightArrowLit.png",
    "Widgets\\scrollBars\\horizScroll\\horizScrollLeftArrow.png",
    "Widgets\\scrollBars\\horizScroll\\horizScrollLeftArrowLit.png",
    "Widgets\\scrollBars\\horizScroll\\horizScrollMidTile.png",
    "Widgets\\scrollBars\\horizScroll\\horizScrollNubLeft.png",
    "Widgets\\scrollBars\\horizScroll\\horizScrollNubRight.png",
    "Widgets\\scrollBars\\horizScroll\\horizScrollNubMidTile.png",
};
// Same order as the horizontal names. InitScrollStuff picks one table by orientation.
char const* const kVerticalImages[8] = {
    "Widgets\\scrollBars\\vertScroll\\vertScrollBtmArrow.png",
    "Widgets\\scrollBars\\vertScroll\\vertScrollBtmArrowLit.png",
    "Widgets\\scrollBars\\vertScroll\\vertScrollTopArrow.png",
    "Widgets\\scrollBars\\vertScroll\\vertScrollTopArrowLit.png",
    "Widgets\\scrollBars\\vertScroll\\vertScrollMidTile.png",
    "Widgets\\scrollBars\\vertScroll\\vertScrollNubTop.png",
    "Widgets\\scrollBars\\vertScroll\\vertScrollNubBtm.png",
    "Widgets\\scrollBars\\vertScroll\\vertScrollNubMidTile.png",
};

} // namespace

// Starts with orientation 0 and no frame or targets.
XScaler::XScaler()
{
    InitScrollStuff(0);
}

XScaler::XScaler(XRect const& frame, long orientation, bool buttons)
    : XControl(frame, "", static_cast<XParam*>(nullptr))
{
    m_HasButtons = buttons;
    InitScrollStuff(orientation);
}

XScaler::~XScaler() = default;

// Resets the press and tracking state, and sets m_LastMax to 0 so the first poll with a nonzero
// max repaints.
void XScaler::InitScrollStuff(long orientation)
{
    m_TrackingMode = kTrackNothing;
    m_Orientation = static_cast<int32_t>(orientation);
    m_Pressed = m_IncPressed = m_DecPressed = false;
    m_LastMax = 0.0;
    if (!m_UseImages)
        return;
    // Skin pictures always come with arrow buttons. If any of the eight pictures is missing, image
    // drawing is turned off, but the buttons stay on.
    m_HasButtons = true;
    char const* const* names = IsHorizontal() ? kHorizontalImages : kVerticalImages;
    XImage** const images[8] = {&m_IncArrow, &m_IncArrowLit, &m_DecArrow, &m_DecArrowLit,
                                &m_TrackTile, &m_KnobStart,  &m_KnobEnd,  &m_KnobTile};
    for (int i = 0; i < 8; ++i) {
        *images[i] = XResourceMgr::Instance()->GetImage(XString(names[i]), true);
        if (*images[i] == nullptr)
            m_UseImages = false;
    }
    if (!m_UseImages)
        return;
    // The bar's thickness is set to the arrow picture's size across the bar.
    XRect frame = GetFrame();
    if (IsHorizontal())
        frame.bottom = frame.top + m_IncArrow->GetHeight();
    else
        frame.right = frame.left + m_IncArrow->GetWidth();
    SetFrame(frame);
}

// ---- Targets ---------------------------------------------------------------------------------

void XScaler::SetScaleTarget(IScalerTarget* target)
{
    // Adds to the list rather than replacing what is there.
    AddScaleTarget(target);
}

void XScaler::AddScaleTarget(IScalerTarget* target)
{
    // A null target or one already in the list is ignored.
    if (target != nullptr && !m_Targets.IsInList(target))
        m_Targets.AddTail(target);
}

// Runs the command on each target in the order it was added.
template <class Command>
void XScaler::forEachTarget(Command command)
{
    for (IScalerTarget* target : m_Targets)
        command(*target);
}

// Scrolls every target back to 0 along this bar's axis.
void XScaler::ResetTarget()
{
    bool const h = IsHorizontal();
    forEachTarget([h](IScalerTarget& t) { t.SetScrollValue(0.0, h); });
}

// Positions come only from the first target. Without targets, left and right read 0 and max reads
// 1.
double XScaler::GetLeft()
{
    IScalerTarget* first = m_Targets.GetItem(0);
    return first != nullptr ? first->GetScrollLeftTop(IsHorizontal()) : 0.0;
}

double XScaler::GetRight()
{
    IScalerTarget* first = m_Targets.GetItem(0);
    return first != nullptr ? first->GetScrollRightBottom(IsHorizontal()) : 0.0;
}

double XScaler::GetMax()
{
    IScalerTarget* first = m_Targets.GetItem(0);
    return first != nullptr ? first->GetScrollMax(IsHorizontal()) : 1.0;
}

// Pairs with SignalInputEnd: each enabled press begins input and MouseUp ends it, and each wheel
// step does both.
void XScaler::SignalInputBegin()
{
    bool const h = IsHorizontal();
    forEachTarget([h](IScalerTarget& t) { t.BeginScrollInput(h); });
}

void XScaler::SignalInputEnd()
{
    bool const h = IsHorizontal();
    forEachTarget([h](IScalerTarget& t) { t.EndScrollInput(h); });
}

// A null entry fails the overview, and Draw then paints normally. Success is returned even when no
// target has an overview, in which case Draw paints nothing more.
XStatus XScaler::DrawOverview(XCanvas& canvas, XRect const&, XRect const& knob, XRect const& track)
{
    bool const h = IsHorizontal();
    for (IScalerTarget* target : m_Targets) {
        if (target == nullptr)
            return kXErrFailed;
        if (target->HasOverview(h))
            target->DrawOverview(&canvas, track, knob, h);
    }
    return kXNoErr;
}

// ---- Geometry --------------------------------------------------------------------------------

XRect XScaler::GetDecFrame() const
{
    return endButtonFrame(false);
}

XRect XScaler::GetIncFrame() const
{
    return endButtonFrame(true);
}

XRect XScaler::endButtonFrame(bool increment) const
{
    // Without buttons, both arrows get an empty rectangle.
    if (!m_HasButtons)
        return XRect{0, 0, 0, 0};
    XRect const b = GetBounds(true);
    // Along the bar the arrow picture's length, else a square of the bar's thickness.
    int32_t length;
    if (m_UseImages)
        length = IsHorizontal() ? m_IncArrow->GetWidth() : m_IncArrow->GetHeight();
    else
        length = IsHorizontal() ? std::abs(b.bottom - b.top) : std::abs(b.right - b.left);
    // The increment arrow sits at the far end and the decrement arrow at the start. For a
    // horizontal bar from 0 to 200 that is 16 high and drawn without images, increment is 184..200
    // and decrement is 0..16.
    XRect r = b;
    if (IsHorizontal())
        (increment ? r.left : r.right) = increment ? b.right - length : b.left + length;
    else
        (increment ? r.top : r.bottom) = increment ? b.bottom - length : b.top + length;
    // Clipped to the bounds only when drawn without images.
    return m_UseImages ? r : clipped(r, b);
}

// The space between the two arrows, or the whole bounds without buttons. In the example above it
// is 16..184.
XRect XScaler::GetKnobTrack() const
{
    XRect const b = GetBounds(true);
    if (!m_HasButtons)
        return b;
    XRect track = b;
    if (IsHorizontal()) {
        track.left = GetDecFrame().right;
        track.right = GetIncFrame().left;
    } else {
        track.top = GetDecFrame().bottom;
        track.bottom = GetIncFrame().top;
    }
    return clipped(track, b);
}

XRect XScaler::GetKnobFrame()
{
    XRect const track = GetKnobTrack();
    bool const h = IsHorizontal();
    int32_t const start = h ? track.left : track.top;
    int32_t const end = h ? track.right : track.bottom;
    int32_t const n = end - start;
    // A zero span counts as 1, and a max of 0 or less takes the span, which makes the knob fill
    // the track.
    double const left = GetLeft();
    double span = GetRight() - left;
    if (span == 0.0)
        span = 1.0;
    double max = GetMax();
    if (max <= 0.0)
        max = span;
    // Worked through with track 16..184 (n = 168), left 25, right 75 and max 100: the knob is
    // max(24, 50 * 168 / 100) = 84 long and starts at 16 + 25 * 168 / 100 = 58, so it runs from 58
    // to 142.
    auto const k = std::max(kMinKnobLength, static_cast<int32_t>(span * n / max));
    int32_t const s = left == 0.0 ? start : start + static_cast<int32_t>(left * n / max);
    int32_t from;
    int32_t to;
    if (s + k > end) {
        // Moved back to end at the track's end, or the whole track when it is too short.
        from = s >= start ? end - k : start;
        to = end;
    } else {
        from = s >= start ? s : start;
        to = from + k;
    }
    XRect knob = track;
    if (h) {
        knob.left = from;
        knob.right = to;
    } else {
        knob.top = from;
        knob.bottom = to;
    }
    return clipped(knob, track);
}

// Max divided by the track's length along the bar. In the example that is 100 / 168, about 0.595.
// A track with no width or height gives 1.
double XScaler::GetValuesPerPixel()
{
    XRect const track = GetKnobTrack();
    int32_t const width = track.right - track.left;
    int32_t const height = track.bottom - track.top;
    if (width == 0 || height == 0)
        return 1.0;
    return GetMax() / (IsHorizontal() ? width : height);
}

// The decrement arrow's length along the bar. Presses subtract it to turn a point into a track
// offset.
int32_t XScaler::decLength() const
{
    XRect const dec = GetDecFrame();
    return IsHorizontal() ? dec.right - dec.left : dec.bottom - dec.top;
}

int32_t XScaler::GetTrackingMode(XPoint const& p)
{
    // While an arrow is held and nothing is tracked, no part is reported, so the cursor stays
    // plain.
    if (m_TrackingMode == kTrackNothing && (m_IncPressed || m_DecPressed))
        return kTrackNothing;
    XRect const k = GetKnobFrame();
    bool const h = IsHorizontal();
    bool resizable = false;
    for (IScalerTarget* target : m_Targets) {
        if (target->CanResize(h)) {
            resizable = true;
            break;
        }
    }
    // Edges are offered only when some target can resize. The start edge is tested first, and the
    // point must lie within the knob's band across the bar. With the knob at 58, a press at 61
    // grabs the start edge.
    if (resizable) {
        int32_t const along = h ? p.x : p.y;
        int32_t const across = h ? p.y : p.x;
        bool const inBand = h ? across >= k.top && across <= k.bottom : across >= k.left && across <= k.right;
        int32_t const startEdge = h ? k.left : k.top;
        int32_t const endEdge = h ? k.right : k.bottom;
        if (inBand && std::abs(along - startEdge) <= kEdgeThreshold)
            return kTrackStartEdge;
        if (inBand && std::abs(along - endEdge) <= kEdgeThreshold)
            return kTrackEndEdge;
    }
    // Otherwise a point on the knob, edges included, drags it.
    return ContainsWithEdges(k, p) ? kTrackKnob : kTrackNothing;
}

// Resize cursors on the edges, a hand on the knob, and 0 elsewhere.
int32_t XScaler::GetPartCursor(XPoint const& point)
{
    switch (GetTrackingMode(point)) {
    case kTrackStartEdge:
    case kTrackEndEdge: return IsHorizontal() ? kCursorLeftRight : kCursorUpDown;
    case kTrackKnob: return kCursorHand;
    default: return 0;
    }
}

// ---- Description -----------------------------------------------------------------------------

void XScaler::ParseDesc(XMessage& desc)
{
    XControl::ParseDesc(desc);
    bool flag = false;
    // A missing "horizontal" key leaves the flag false, which gives orientation 0.
    desc.FindBool("horizontal", &flag);
    m_Orientation = flag ? 1 : 0;
    flag = false;
    // The "buttons" key can only turn the buttons on. "useImages" likewise only turns images on,
    // and "hasOverview" changes the overview setting only when the key is present.
    if (desc.FindBool("buttons", &flag) == kXNoErr && flag)
        m_HasButtons = true;
    ForEachStyleWord(desc, [this](XString const& word) {
        if (word.CompareIgnoreCase("useImages") == 0)
            m_UseImages = true;
    });
    if (desc.FindBool("hasOverview", &flag) == kXNoErr)
        m_HasOverview = flag;
    // Runs after parsing, so the pictures load for the parsed orientation and the frame is resized
    // to the parsed frame.
    InitScrollStuff(m_Orientation);
}

// The poll timer starts only once the bar is in a window.
void XScaler::AttachedToWindow()
{
    XControl::AttachedToWindow();
    AddTimer(kXScalerPollTimer, kPollPeriod, false);
}

// ---- Mouse, wheel and timers -----------------------------------------------------------------

bool XScaler::MouseDown(XPoint const& p, unsigned int button)
{
    if (!IsEnabled())
        return XControl::MouseDown(p, button);
    bool const h = IsHorizontal();
    // Input begins before the press is classified, so even a press on empty track is matched by
    // the SignalInputEnd in MouseUp.
    SignalInputBegin();
    int32_t const mode = GetTrackingMode(p);
    // For an edge or knob drag, the last point is kept as a track offset, matching the offset
    // MouseMove computes.
    m_LastPoint = p;
    m_Pressed = true;
    m_IncPressed = m_DecPressed = false;
    if (mode != kTrackNothing) {
        (h ? m_LastPoint.x : m_LastPoint.y) -= decLength();
        m_TrackingMode = mode;
    } else if (m_HasButtons && ContainsWithEdges(GetIncFrame(), p)) {
        // The increment arrow steps forward (back = false) and starts the repeat timer, which
        // keeps stepping from TimerPulse.
        forEachTarget([h](IScalerTarget& t) { t.StepScroll(false, h); });
        AddTimer(kXScalerRepeatTimer, kIncRepeatPeriod, false);
        m_IncPressed = true;
        Invalidate(GetBounds(true));
    } else if (m_HasButtons && ContainsWithEdges(GetDecFrame(), p)) {
        // The decrement arrow steps back and repeats more slowly.
        forEachTarget([h](IScalerTarget& t) { t.StepScroll(true, h); });
        AddTimer(kXScalerRepeatTimer, kDecRepeatPeriod, false);
        m_DecPressed = true;
        Invalidate(GetBounds(true));
    } else {
        // The knob's centre jumps to the pressed point.
        XRect const knob = GetKnobFrame();
        int32_t const knobLength = h ? knob.right - knob.left : knob.bottom - knob.top;
        // Continuing the example: with an 84-pixel knob, a press at 100 gives the offset 100 - 16
        // - 42 = 42. The value is then 42 * 0.595 = 25, which puts the knob's centre back at 100.
        int32_t const offset = std::max(0, (h ? p.x : p.y) - decLength() - knobLength / 2);
        double const value = offset * GetValuesPerPixel();
        forEachTarget([h, value](IScalerTarget& t) { t.SetScrollValue(value, h); });
        Invalidate(GetBounds(true));
    }
    // Focus goes to the parent, not to the bar.
    if (XQView* parent = GetParent())
        parent->MakeFocus(true);
    return true;
}

bool XScaler::MouseMove(XPoint const& p, unsigned int buttons)
{
    if (!IsEnabled())
        return XQView::MouseMove(p, buttons);
    bool const h = IsHorizontal();
    // Turns the point into a track offset along the bar; the position across the bar is unchanged.
    XPoint q = p;
    (h ? q.x : q.y) -= decLength();
    // A press on an arrow or on empty track tracks nothing, so moves are ignored.
    if (m_TrackingMode == kTrackNothing)
        return true;
    if (m_TrackingMode == kTrackStartEdge || m_TrackingMode == kTrackEndEdge) {
        // The edge position in target units. The start edge is moved only up to the right value,
        // and the end edge only down to the left value.
        double const v = (h ? q.x : q.y) * GetValuesPerPixel();
        double const left = GetLeft();
        double const right = GetRight();
        // An edge dragged past the other one changes nothing.
        if (m_TrackingMode == kTrackStartEdge && v <= right)
            forEachTarget([=](IScalerTarget& t) { t.ScrollZoom(v, right, h); });
        else if (m_TrackingMode == kTrackEndEdge && left <= v)
            forEachTarget([=](IScalerTarget& t) { t.ScrollZoom(left, v, h); });
        Invalidate(GetBounds(true));
        return true;
    }
    XRect const knob = GetKnobFrame();
    bool const inBand = h ? q.y >= knob.top && q.y <= knob.bottom : q.x >= knob.left && q.x <= knob.right;
    // Picks the dominant axis: a larger move along the bar drags, and a larger move across it
    // zooms. Equal moves keep both.
    int32_t const d = h ? q.x - m_LastPoint.x : q.y - m_LastPoint.y;
    int32_t e = h ? q.y - m_LastPoint.y : q.x - m_LastPoint.x;
    int32_t move = d;
    if (std::abs(d) > std::abs(e))
        e = 0;
    else if (std::abs(d) < std::abs(e))
        move = 0;
    m_LastPoint = q;
    double const vpp = GetValuesPerPixel();
    double const left = GetLeft();
    double const right = GetRight();
    double const max = GetMax();
    double delta = move * vpp;
    // The shift is clamped so the range stays within 0..max. With left 25, right 75 and max 100, a
    // shift of 30 becomes 25.
    if (left + delta < 0.0)
        delta = -left;
    if (delta + right > max)
        delta = max - right;
    double newLeft = left + delta;
    double newRight = right + delta;
    // A move across the bar, made outside the knob's band without Shift or Control, widens the
    // range on both sides for a positive move and narrows it for a negative one.
    if (!inBand && !HasShiftAsync() && !HasControlAsync() && e != 0) {
        double const z = e * vpp;
        newLeft -= z;
        newRight += z;
    }
    // A range that would turn inside out is not sent.
    if (newRight >= newLeft) {
        forEachTarget([=](IScalerTarget& t) { t.ScrollZoom(newLeft, newRight, h); });
        Invalidate(GetBounds(true));
    }
    return true;
}

bool XScaler::MouseUp(XPoint const&, unsigned int)
{
    // Ends any tracking and arrow hold. The repeat timer stops before input is signalled as ended.
    m_TrackingMode = kTrackNothing;
    m_Pressed = false;
    if (m_IncPressed)
        Invalidate(GetIncFrame());
    else if (m_DecPressed)
        Invalidate(GetDecFrame());
    m_IncPressed = m_DecPressed = false;
    RemoveTimer(kXScalerRepeatTimer);
    SignalInputEnd();
    Invalidate(GetBounds(true));
    return true;
}

bool XScaler::WheelDelta(XPoint const& p, int32_t delta)
{
    if (!IsEnabled())
        return XControl::WheelDelta(p, delta);
    bool const h = IsHorizontal();
    // On a horizontal bar a negative delta steps back; on a vertical bar a positive delta does.
    bool const back = h ? delta < 0 : delta > 0;
    SignalInputBegin();
    forEachTarget([=](IScalerTarget& t) { t.StepScroll(back, h); });
    SignalInputEnd();
    Invalidate(GetBounds(true));
    return true;
}

void XScaler::TimerPulse(int timerId)
{
    bool const h = IsHorizontal();
    // The poll repaints only when max differs from the previous pulse.
    if (timerId == kXScalerPollTimer) {
        double const max = GetMax();
        if (max != m_LastMax) {
            m_LastMax = max;
            Invalidate(GetBounds(true));
        }
    } else if (timerId == kXScalerRepeatTimer && (m_IncPressed || m_DecPressed)) {
        // Repeats the step of whichever arrow is still held; the timer does nothing once both are
        // released.
        bool const back = m_DecPressed;
        forEachTarget([=](IScalerTarget& t) { t.StepScroll(back, h); });
        Invalidate(GetBounds(true));
    }
}

// ---- Drawing ---------------------------------------------------------------------------------

void XScaler::DrawButton(XCanvas& canvas, bool increment)
{
    XRect const rect = increment ? GetIncFrame() : GetDecFrame();
    bool const held = increment ? m_IncPressed : m_DecPressed;
    XRGB const fore = canvas.GetForeColor();
    // The foreground colour is swapped only for the arrow and put back afterwards.
    canvas.SetForeColor(GetTemplateForeColor());
    TriangleDirection const direction = IsHorizontal() ? (increment ? kTriangleRight : kTriangleLeft)
                                                       : (increment ? kTriangleDown : kTriangleUp);
    PaintBevelArrowButton(canvas, rect, held, direction);
    canvas.SetForeColor(fore);
}

void XScaler::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    XRect const bounds = GetBounds(true);
    // The targets' overview goes first, then the style, then the skin pictures.
    if (HasOverview() && DrawOverview(canvas, bounds, GetKnobFrame(), GetKnobTrack()) == kXNoErr)
        return;
    if (!m_UseImages) {
        LoadCanvasDefaults(canvas);
        if (XStyle* style = GetStyle())
            style->DrawScaler(this, bounds, canvas, m_Pressed);
        return;
    }
    drawImages(canvas);
}

namespace {

// Repeats the tile along the area from its start, each copy at the tile's own size, the
// last one cut at the area's end. False for a tile of no length.
bool tile(XCanvas& canvas, XImage* image, XRect const& area, bool horizontal)
{
    // Copies are cut from the tile's start. A 10-wide tile over a 25-wide area draws 10, 10 and
    // then 5 pixels.
    XRect const source = image->GetBounds();
    int32_t const length = horizontal ? source.right : source.bottom;
    if (length <= 0)
        return false;
    int32_t const total = horizontal ? area.right - area.left : area.bottom - area.top;
    for (int32_t at = 0; at < total; at += length) {
        int32_t const piece = std::min(length, total - at);
        XRect src = source;
        XRect dst = area;
        if (horizontal) {
            src.right = piece;
            dst.left = area.left + at;
            dst.right = dst.left + piece;
        } else {
            src.bottom = piece;
            dst.top = area.top + at;
            dst.bottom = dst.top + piece;
        }
        canvas.DrawImage(image, src, dst, kBlitCopy);
    }
    return true;
}

} // namespace

void XScaler::drawImages(XCanvas& canvas)
{
    XRect const bounds = GetBounds(true);
    // The scene is composed off screen and copied to the canvas in one blit.
    CheckMaxScratchCanvasSize(bounds.right, bounds.bottom);
    XCanvas* scratch = GetScratchSurface();
    // Without a scratch surface nothing is drawn this time.
    if (scratch == nullptr)
        return;
    bool const h = IsHorizontal();
    scratch->FillRect(bounds, GetTemplateBackColor());
    XRect const inc = GetIncFrame();
    XRect const dec = GetDecFrame();
    scratch->DrawImage(m_IncPressed ? m_IncArrowLit : m_IncArrow, inc, kBlitCopy);
    scratch->DrawImage(m_DecPressed ? m_DecArrowLit : m_DecArrow, dec, kBlitCopy);

    XRect area = inc;
    if (h) {
        area.left = dec.right;
        area.right = inc.left;
    } else {
        area.top = dec.bottom;
        area.bottom = inc.top;
    }
    // If the track tile has no length, the knob is skipped and nothing is copied to the canvas.
    bool complete = tile(*scratch, m_TrackTile, area, h);
    if (complete) {
        XRect knob = GetKnobFrame();
        // Across the bar no thicker than the cap picture, centred on the buttons.
        int32_t const thickness = h ? m_KnobStart->GetHeight() : m_KnobStart->GetWidth();
        int32_t const extent = h ? inc.bottom - inc.top : inc.right - inc.left;
        int32_t const across = std::min(thickness, extent);
        // With buttons 16 thick and a cap 12 thick, the knob is 12 across and sits 2 pixels in
        // from the button's edge.
        int32_t const offset = (extent - across) / 2;
        if (h) {
            knob.top = inc.top + offset;
            knob.bottom = knob.top + across;
        } else {
            knob.left = inc.left + offset;
            knob.right = knob.left + across;
        }
        XRect startCap = knob;
        XRect endCap = knob;
        XRect middle = knob;
        if (h) {
            startCap.right = knob.left + m_KnobStart->GetWidth();
            // The end cap ends one pixel past the knob's end. The middle never has a negative
            // length, even when the caps overlap.
            endCap.right = knob.right + 1;
            endCap.left = endCap.right - m_KnobEnd->GetWidth();
            middle.left = startCap.right;
            middle.right = std::max(middle.left, endCap.left);
        } else {
            startCap.bottom = knob.top + m_KnobStart->GetHeight();
            endCap.bottom = knob.bottom + 1;
            endCap.top = endCap.bottom - m_KnobEnd->GetHeight();
            middle.top = startCap.bottom;
            middle.bottom = std::max(middle.top, endCap.top);
        }
        // If the knob tile has no length, the whole scratch image is dropped. The caps are drawn
        // after the tile so they cover its ends.
        complete = tile(*scratch, m_KnobTile, middle, h);
        scratch->DrawImage(m_KnobStart, startCap, kBlitCopy);
        scratch->DrawImage(m_KnobEnd, endCap, kBlitCopy);
    }
    if (complete)
        canvas.Blit(scratch, bounds, bounds, kBlitCopy);
    // The scratch surface is released on every path once it has been obtained.
    ReleaseScratchSurface(scratch);
}

// ---- The style's painting --------------------------------------------------------------------

void PaintScaler(XStyle&, XScaler* scaler, XRect const&, XCanvas& canvas, bool)
{
    // The style's scaler painting; it draws only from the scaler's public geometry and state.
    if (scaler == nullptr)
        return;
    // A skin with scroll-bar pictures shows one look for every bar: the drawn bars take it.
    if (SkinHasScrollBarPictures()) {
        XScrollBarParts parts;
        parts.increment = scaler->GetIncFrame();
        parts.decrement = scaler->GetDecFrame();
        parts.track = scaler->GetKnobTrack();
        parts.knob = scaler->GetKnobFrame();
        parts.vertical = scaler->IsVertical();
        parts.incrementHeld = scaler->IsIncPressed();
        parts.decrementHeld = scaler->IsDecPressed();
        PaintSkinScrollBar(canvas, parts);
        return;
    }
    // Bevelled arrows, after which the canvas colours are restored for the track and knob.
    if (scaler->HasButtons()) {
        XRGB const fore = canvas.GetForeColor();
        XRGB const back = canvas.GetBackColor();
        bool const vertical = scaler->IsVertical();
        PaintBevelArrowButton(canvas, scaler->GetIncFrame(), scaler->IsIncPressed(),
                              vertical ? kTriangleDown : kTriangleRight);
        PaintBevelArrowButton(canvas, scaler->GetDecFrame(), scaler->IsDecPressed(),
                              vertical ? kTriangleUp : kTriangleLeft);
        canvas.SetForeColor(fore);
        canvas.SetBackColor(back);
    }
    XRGB const back = canvas.GetBackColor();
    XRect const knob = scaler->GetKnobFrame();
    XRect const track = scaler->GetKnobTrack();
    XRGB const black(0, 0, 0, 255);
    canvas.SetForeColor(black);
    canvas.FrameRect(track);
    // The track is filled with the background at 70 percent, so a channel of 200 becomes 140. The
    // knob keeps the plain background, has light lines along its top and left, and gets a black
    // frame.
    auto const scaled = [](unsigned char c) { return static_cast<unsigned char>(c * 70 / 100); };
    canvas.SetBackColor(XRGB(scaled(back.r), scaled(back.g), scaled(back.b), back.a));
    canvas.EraseRect(track);
    canvas.SetBackColor(back);
    canvas.EraseRect(knob);
    canvas.SetForeColor(LightenedColor(back, 50));
    canvas.DrawLine(knob.left + 1, knob.top + 1, knob.right - 2, knob.top + 1, true, true);
    canvas.DrawLine(knob.left + 1, knob.top + 1, knob.left + 1, knob.bottom - 2, true, true);
    canvas.SetForeColor(black);
    canvas.FrameRect(knob);
}
