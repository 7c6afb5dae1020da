/*
 * Shows balls on a panel, each tied to an x and a y parameter, and lets the mouse move them.
 * readBalls builds the balls from the description's indexed "xparam" and "yparam" entries and
 * watches both parameters with userData set to the index plus one. A parameter notice recomputes
 * that ball's rect from where each value lies in its range and invalidates both its old and its
 * new area. Draw records what it painted in the drawn fields, which hit-testing and invalidation
 * then use. A press grabs the topmost ball under the point, a drag writes clamped positions back
 * into the parameters, Control resets the ball, and Shift hands the drag to the top-level view as
 * its swipe child.
 */
#include "gui/lists/XYPanner.h"

#include <algorithm>

#include "gui/controls/XControl.h"
#include "gui/lists/SurroundPanner.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XCursor.h"
#include "gui/views/XFont.h"
#include "gui/views/XImage.h"
#include "gui/views/XInputQueries.h"
#include "gui/views/XQViewFactory.h"
#include "gui/views/XResourceMgr.h"
#include "model/XParam.h"
#include "model/XParamRegistry.h"
#include "runtime/XMessage.h"

namespace {

// The diameter used when "ballheight" is missing or below 1 and the ball has no image.
constexpr int32_t kDefaultBallSize = 6;

XImage* imageNamed(char const* name)
{
    // A null or empty name gives no image without asking the resource manager.
    if (name == nullptr || *name == 0)
        return nullptr;
    return XResourceMgr::Instance()->GetImage(XString(name), false);
}

bool insideInclusive(XRect const& r, XPoint const& p)
{
    // The edges count as inside: a point exactly on r.right or r.bottom is a hit.
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// The fraction of the parameter's range at which the value lies.
double fraction(XParam* param)
{
    // Example: range -1 to 1 with value 0.5 gives 1.5 / 2 = 0.75; SetupBallRect returns before
    // calling this when a range is empty.
    return (param->GetValue() - param->GetMin()) / (param->GetMax() - param->GetMin());
}

void stopWatching(XParam* param, int32_t token, XHandler* watcher)
{
    // A parameter destroyed before the panner has already let go of its watchers.
    if (param != nullptr && XHandler::FindLiveHandler(token) == param)
        param->RemoveWatcher(watcher);
}

XQView* makeXYPanner()
{
    return new XYPanner;
}

XQView* makeSurroundPanner()
{
    return new SurroundPanner;
}

} // namespace

XParam* DescribedParam(XMessage& desc, char const* name, int index)
{
    // A pointer entry at the index wins; otherwise a non-empty string is looked up as a parameter
    // path, and finding neither gives null, which ends readBalls' loop.
    void* pointer = nullptr;
    if (desc.FindPointer(name, &pointer, index) == kXNoErr)
        return static_cast<XParam*>(pointer);
    char const* path = nullptr;
    if (desc.FindString(name, &path, index) == kXNoErr && path != nullptr && *path != 0)
        return FindParam(path);
    return nullptr;
}

void RegisterXYPanner()
{
    // A description row "xypanner" creates an XYPanner, "surroundpanner" a SurroundPanner.
    XQViewFactory::RegisterView("xypanner", makeXYPanner);
    XQViewFactory::RegisterView("surroundpanner", makeSurroundPanner);
}

XYPanner::XYPanner()
{
    // Shift-drags make the panner its window's swipe child, which takes swipeable views only.
    SetSwipeable(true);
}

XYPanner::~XYPanner()
{
    // Each ball's watchers are removed before the balls are deleted, but only from parameters that
    // are still found alive under their recorded tokens.
    for (int32_t i = 0; i < m_Balls.GetCount(); ++i) {
        PannerBall* ball = m_Balls.GetItem(i);
        stopWatching(ball->xParam, ball->xToken, this);
        stopWatching(ball->yParam, ball->yToken, this);
    }
    m_Balls.DeleteAllMembers();
}

PannerBall* XYPanner::GetBall(long index) const
{
    // Any out-of-range index, including the -1 that marks no grabbed ball, gives null.
    if (index < 0 || index >= m_Balls.GetCount())
        return nullptr;
    return m_Balls.GetItem(static_cast<int32_t>(index));
}

// ---- Description -----------------------------------------------------------------------------

void XYPanner::ParseDesc(XMessage& desc)
{
    XQView::ParseDesc(desc);
    char const* name = nullptr;
    if (desc.FindString("imagename", &name) == kXNoErr) {
        m_Background = imageNamed(name);
        if (m_Background != nullptr) {
            XRect frame = GetFrame();
            frame.right = frame.left + m_Background->GetWidth();
            frame.bottom = frame.top + m_Background->GetHeight();
            SetFrame(frame);
        }
    }
    readBalls(desc);
    // Both are reset to on at every parse, so only this description's style words can turn them
    // off.
    m_Crosshairs = m_Labels = true;
    ForEachStyleWord(desc, [this](XString const& word) {
        if (word.CompareIgnoreCase("nocrosshairs") == 0)
            m_Crosshairs = false;
        else if (word.CompareIgnoreCase("nolabels") == 0)
            m_Labels = false;
    });
}

void XYPanner::readBalls(XMessage& desc)
{
    int height = 0;
    if (desc.FindInt32("ballheight", &height) != kXNoErr || height < 1)
        height = kDefaultBallSize;
    // Balls are read at indexes 0, 1, 2 and so on until either parameter is missing; an index with
    // only "xparam" ends the list there.
    for (int i = 0;; ++i) {
        XParam* x = DescribedParam(desc, "xparam", i);
        XParam* y = DescribedParam(desc, "yparam", i);
        if (x == nullptr || y == nullptr)
            return;
        auto* ball = new PannerBall;
        ball->xParam = x;
        ball->yParam = y;
        // The tokens let the destructor tell later whether each parameter still exists.
        ball->xToken = x->GetToken();
        ball->yToken = y->GetToken();
        char const* text = nullptr;
        if (desc.FindString("ballimage", &text, i) == kXNoErr)
            ball->image = imageNamed(text);
        // An image sets the size to its larger side (12 by 8 gives 12); otherwise every ball takes
        // the ball height.
        ball->size = ball->image != nullptr ? std::max(ball->image->GetWidth(), ball->image->GetHeight()) : height;
        // An unnamed ball is labelled with its index, such as "0" or "1".
        if (desc.FindString("ballName", &text, i) == kXNoErr && text != nullptr && *text != 0)
            ball->name = text;
        else
            ball->name.Format("%d", i);
        // "color1" fills the ball and "color2" colours its label.
        desc.FindColor("color1", ball->color, i);
        desc.FindColor("color2", ball->labelColor, i);
        m_Balls.AddItem(ball);
        // userData is the index plus one, so ParamMessage treats 0 as no ball and finds the ball
        // at userData - 1.
        x->AddWatcher(this, i + 1, true);
        y->AddWatcher(this, i + 1, true);
    }
}

// ---- Placing the balls -----------------------------------------------------------------------

void XYPanner::AttachedToWindow()
{
    SetupAllBallRects();
    // The last ball becomes current, or -1 with no balls, which GetBall treats as none.
    m_CurrentBall = m_Balls.GetCount() - 1;
}

void XYPanner::SetupAllBallRects()
{
    for (int32_t i = 0; i < m_Balls.GetCount(); ++i)
        SetupBallRect(i);
}

void XYPanner::SetupBallRect(long index)
{
    PannerBall* ball = GetBall(index);
    if (ball == nullptr || ball->xParam == nullptr || ball->yParam == nullptr)
        return;
    XParam* x = ball->xParam;
    XParam* y = ball->yParam;
    // Only an empty range leaves the ball where it is; a range ending at 0 (-1..0) is a
    // range like any other.
    if (x->GetMax() == x->GetMin() || y->GetMax() == y->GetMin())
        return;
    // Example: bounds 200 by 100, x fraction 0.25, y fraction 0.75, size 6: px = 50, py = 100 - 75
    // = 25, half = 3, rect (47, 22, 53, 28); an odd size such as 7 still has half 3.
    XRect const bounds = GetBounds(true);
    double const w = bounds.right - bounds.left;
    double const h = bounds.bottom - bounds.top;
    double const px = w * fraction(x);
    double const py = h - h * fraction(y); // y grows upward
    int32_t const half = ball->size / 2;
    ball->rect = XRect(static_cast<int32_t>(px - half), static_cast<int32_t>(py - half),
                       static_cast<int32_t>(px + half), static_cast<int32_t>(py + half));
}

void XYPanner::InvalidateBall(long index, bool useDrawn)
{
    PannerBall* ball = GetBall(index);
    if (ball == nullptr)
        return;
    // useDrawn picks where the ball was last painted, otherwise where it will be. With crosshairs,
    // the full-width and full-height strips through the ball are invalidated, one pixel larger on
    // each side, so both lines are erased too.
    XRect const r = useDrawn ? ball->drawnRect : ball->rect;
    XRect const bounds = GetBounds(true);
    if (m_Crosshairs) {
        Invalidate(XRect(bounds.left - 1, r.top - 1, bounds.right + 1, r.bottom + 1));
        Invalidate(XRect(r.left - 1, bounds.top - 1, r.right + 1, bounds.bottom + 1));
    } else {
        Invalidate(XRect(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1));
    }
}

void XYPanner::ParamMessage(unsigned int code, XParam* param, int32_t userData)
{
    if (param == nullptr)
        return;
    // Only change notices with userData of at least 1 are ball notices, and the parameter must
    // belong to that ball; the ball moved last becomes current, so the crosshairs follow it.
    if ((code == kParamChanged || code == kParamInputChanged) && userData >= 1 && m_Balls.GetCount() > 0) {
        long const i = userData - 1;
        PannerBall* ball = GetBall(i);
        if (ball != nullptr && (param == ball->xParam || param == ball->yParam)) {
            m_CurrentBall = static_cast<int32_t>(i);
            SetupBallRect(i);
            // Redrawn only when its position, name or colour differs from what Draw last painted;
            // both areas are invalidated so the old image is erased.
            if (ball->rect != ball->drawnRect || ball->name != ball->drawnName || ball->color != ball->drawnColor) {
                InvalidateBall(i, false);
                InvalidateBall(i, true);
            }
        }
        // Ball notices return here even when no ball matches and never reach XQView::ParamMessage.
        return;
    }
    XQView::ParamMessage(code, param, userData);
}

XParam* XYPanner::GetParam()
{
    // With no current ball, the first ball's x parameter stands for the panner.
    PannerBall* ball = GetBall(m_CurrentBall < 0 ? 0 : m_CurrentBall);
    return ball != nullptr ? ball->xParam : nullptr;
}

// ---- Drawing ---------------------------------------------------------------------------------

void XYPanner::DrawBackground(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    LoadCanvasDefaults(canvas);
    XRect const bounds = GetBounds(true);
    canvas.EraseRect(bounds);
    if (m_Background != nullptr) {
        canvas.DrawImage(m_Background, bounds, bounds, 0);
        return;
    }
    XRGB cross = GetTemplateBackColor();
    // The crosshair colour is the template background darkened by the same amount on each channel,
    // at most 50 and never below 0: (200, 180, 30) gives d = 30 and (170, 150, 0).
    int const d = std::min<int>({cross.r, cross.g, cross.b, 50});
    cross.r = static_cast<uint8_t>(cross.r - d);
    cross.g = static_cast<uint8_t>(cross.g - d);
    cross.b = static_cast<uint8_t>(cross.b - d);
    canvas.SetForeColor(cross);
    int32_t const midY = (bounds.bottom - bounds.top) / 2;
    int32_t const midX = (bounds.right - bounds.left) / 2;
    canvas.DrawLine(bounds.left, midY, bounds.right - 1, midY, false, false);
    canvas.DrawLine(midX, bounds.top, midX, bounds.bottom, false, false);
}

void XYPanner::Draw(XCanvas& canvas)
{
    DrawBackground(canvas);
    if (!CanDraw())
        return;
    LoadCanvasDefaults(canvas);
    XRect const bounds = GetBounds(true);
    // Only the current ball gets crosshairs, drawn through its centre; a centre past the last row
    // or column is pulled back inside the bounds.
    if (PannerBall* current = m_Crosshairs ? GetBall(m_CurrentBall) : nullptr) {
        LoadCanvasDefaults(canvas);
        current->drawnRect = current->rect;
        current->drawnName = current->name;
        current->drawnColor = current->color;
        XRect const& r = current->rect;
        int32_t cx = r.left + (r.right - r.left) / 2;
        int32_t cy = r.top + (r.bottom - r.top) / 2;
        if (bounds.bottom - bounds.top <= cy)
            cy = bounds.bottom - bounds.top - 1;
        canvas.DrawLine(bounds.left, cy, bounds.right, cy, false, false);
        cx = std::min(cx, bounds.right - 1);
        canvas.DrawLine(cx, bounds.top, cx, bounds.bottom, false, false);
    }
    int32_t const textHeight = GetFont()->GetTextHeight(false);
    for (int32_t i = 0; i < m_Balls.GetCount(); ++i) {
        PannerBall* ball = m_Balls.GetItem(i);
        // A ball without both parameters stops the loop, so no ball after it is drawn.
        if (ball == nullptr || ball->xParam == nullptr || ball->yParam == nullptr)
            break;
        // The painted state is recorded for hit-testing in MouseDown and for the comparison in
        // ParamMessage.
        ball->drawnRect = ball->rect;
        ball->drawnName = ball->name;
        ball->drawnColor = ball->color;
        XRect const& r = ball->rect;
        if (ball->image == nullptr) {
            canvas.SetForeColor(ball->color);
            // The circle fits the smaller side: a 6 by 6 rect gives centre (left + 3, top + 3) and
            // radius 3.
            int32_t const d = std::min(r.right - r.left, r.bottom - r.top);
            canvas.FillCircle(r.left + d / 2, r.top + d / 2, d / 2, true);
        } else {
            canvas.DrawImage(ball->image, r, 36);
        }
        // Labels need a ball wider than 9 pixels and a name; a 12-pixel ball with 8-pixel text
        // moves the label down by 2.
        if (m_Labels && r.right - r.left > 9 && ball->name.Length() != 0) {
            canvas.SetForeColor(ball->labelColor);
            XRect label = r;
            if (textHeight < r.bottom - r.top)
                label.top += (r.bottom - r.top - textHeight) / 2;
            canvas.DrawString(label, ball->name, 1, -1);
        }
    }
}

// ---- Mouse -----------------------------------------------------------------------------------

void XYPanner::setSwipeCapture(bool on)
{
    XQView* top = GetTopLevelView();
    // Turning capture on always takes the swipe child; turning it off releases it only when this
    // panner took it and still holds it, leaving another view's claim alone.
    if (on) {
        top->SetSwipeChild(this);
        m_SwipeCapture = true;
        return;
    }
    if (m_SwipeCapture && top->GetSwipeChild() == this)
        top->SetSwipeChild(nullptr);
    m_SwipeCapture = false;
}

void XYPanner::resetBall(PannerBall& ball)
{
    // Each Reset goes through the parameter, whose notice then moves the ball through
    // ParamMessage.
    ball.yParam->Reset();
    ball.xParam->Reset();
}

void XYPanner::writePoint(PannerBall& ball, XPoint const& point, bool onlyChanged)
{
    XRect const b = GetBounds(true);
    double const w = b.right - b.left;
    double const h = b.bottom - b.top;
    XParam* x = ball.xParam;
    XParam* y = ball.yParam;
    // The inverse of SetupBallRect, with y measured from the top: height 100, y range 0 to 10 and
    // point.y 25 give 0 + 0.75 × 10 = 7.5. With onlyChanged, an axis whose coordinate matches
    // m_LastPoint is not written, so a horizontal drag leaves y alone.
    if (!onlyChanged || point.y != m_LastPoint.y)
        y->ReadValue(y->GetMin() + (1.0 - (point.y - b.top) / h) * (y->GetMax() - y->GetMin()), true);
    if (!onlyChanged || point.x != m_LastPoint.x)
        x->ReadValue(x->GetMin() + ((point.x - b.left) / w) * (x->GetMax() - x->GetMin()), true);
}

bool XYPanner::MouseDown(XPoint const& point, unsigned int button)
{
    // Other buttons open the context menu instead of grabbing.
    if (button != kXMouseLeft)
        return TrackContextMenu(point);
    if (HasShiftAsync() && GetTopLevelView() != nullptr)
        setSwipeCapture(true);
    // Hidden until MouseUp, which always shows it again.
    XHideCursor();
    m_GrabbedBall = -1;
    // Searched from the last ball down, so of overlapping balls the one drawn last wins; drawnRect
    // is tested because it is where the ball appears.
    for (int32_t i = m_Balls.GetCount() - 1; i >= 0; --i) {
        if (insideInclusive(m_Balls.GetItem(i)->drawnRect, point)) {
            m_GrabbedBall = i;
            break;
        }
    }
    if (PannerBall* grabbed = GetBall(m_GrabbedBall)) {
        // Control on a grabbed ball resets both of its parameters before the drag starts.
        if (HasControlAsync()) {
            InvalidateBall(m_CurrentBall, false);
            resetBall(*grabbed);
            InvalidateBall(m_CurrentBall, false);
        }
        MakeFocus(true);
        // m_LastPoint is the baseline that writePoint compares against during the drag.
        m_LastPoint = point;
        // Switching the current ball invalidates the old and the new one so the crosshairs move.
        if (m_GrabbedBall != m_CurrentBall) {
            InvalidateBall(m_CurrentBall, false);
            m_CurrentBall = m_GrabbedBall;
            InvalidateBall(m_CurrentBall, false);
        }
        return true;
    }
    // With several balls, a press that misses them all is consumed, and since nothing is grabbed
    // the following drag does nothing.
    if (m_Balls.GetCount() != 1 || !insideInclusive(GetBounds(true), point))
        return true;
    // A lone ball jumps to the click.
    m_GrabbedBall = 0;
    PannerBall& ball = *m_Balls.GetItem(0);
    InvalidateBall(0, false);
    bool const reset = HasControlAsync();
    if (ball.xParam != nullptr && ball.yParam != nullptr) {
        if (reset)
            resetBall(ball);
        else
            writePoint(ball, point, false);
    }
    m_LastPoint = point;
    InvalidateBall(0, false);
    // After a Control reset the lone ball is released, so the following drag leaves it at its
    // reset value.
    if (reset)
        m_GrabbedBall = -1;
    return true;
}

bool XYPanner::MouseMove(XPoint const& point, unsigned int buttons)
{
    PannerBall* ball = GetBall(m_GrabbedBall);
    // Without a grabbed ball the move goes to the base view.
    if (ball == nullptr)
        return XQView::MouseMove(point, buttons);
    XQView* top = GetTopLevelView();
    // While Shift is held, the drag belongs to the swipe and no parameter is written.
    if (HasShiftAsync() && top != nullptr) {
        if (top->GetSwipeChild() != this)
            setSwipeCapture(true);
        return true;
    }
    // Releasing Shift during a drag returns to moving the ball.
    if (m_SwipeCapture)
        setSwipeCapture(false);
    XRect const b = GetBounds(true);
    // The point is clamped inclusively to the bounds, so a drag outside pins the ball to the edge
    // and its values to their minimum or maximum.
    XPoint const clamped(std::clamp(point.x, b.left, b.right), std::clamp(point.y, b.top, b.bottom));
    if (ball->xParam == nullptr || ball->yParam == nullptr)
        return true;
    writePoint(*ball, clamped, true);
    m_LastPoint = clamped;
    return true;
}

bool XYPanner::MouseUp(XPoint const& point, unsigned int buttons)
{
    XShowCursor();
    // Every release, grabbed or not, ends the grab and releases the swipe capture.
    m_GrabbedBall = -1;
    setSwipeCapture(false);
    return XQView::MouseUp(point, buttons);
}
