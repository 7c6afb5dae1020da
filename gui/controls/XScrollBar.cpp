/*
 * Implements the scroll bar's value, geometry, input and drawing. InitScrollStuff resets the state
 * and looks up the thumb picture, whose presence decides between picture and bevel drawing. The
 * geometry chain runs from the bounds to two square end buttons, the track between them and the
 * knob placed by value; PosToVal inverts that mapping for drags. Presses choose between a knob
 * drag, an arrow step and a track step, and the repeat timer keeps stepping while held. SetValue
 * clamps, invokes and scrolls the viewports. ParseDesc only records target names, which
 * AttachedToWindow resolves against the parent's children.
 */
#include "gui/controls/XScrollBar.h"

#include <algorithm>
#include <cstdlib>

#include "gui/controls/BevelPainter.h"
#include "gui/controls/SliderPainter.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XFont.h"
#include "gui/views/XImage.h"
#include "gui/views/XResourceMgr.h"
#include "gui/views/XViewPort.h"
#include "model/XParam.h"

namespace {

// First repeat period; each pulse shortens it by kAccelerationStep, capped at kMaxAcceleration, so
// the periods run 200, 180, 160, and so on down to 20.
constexpr uint32_t kRepeatPeriod = 200;
constexpr int32_t kAccelerationStep = 20;
constexpr int32_t kMaxAcceleration = 180;
// A press in the track steps this many small steps, both at once and on every repeat.
constexpr int32_t kTrackMultiplier = 10;


} // namespace

XScrollBar::XScrollBar()
{
    // The default bar is vertical.
    InitScrollStuff(0);
}

XScrollBar::XScrollBar(XRect const& frame, long horizontal) : XControl(frame, "", static_cast<XParam*>(nullptr))
{
    InitScrollStuff(horizontal);
}

XScrollBar::~XScrollBar() = default;

void XScrollBar::InitScrollStuff(long horizontal)
{
    m_Min = 0;
    m_Max = 1000;
    m_Proportion = 0.1f;
    m_SmallStep = 1;
    m_BigStep = 10;
    m_Horizontal = static_cast<int32_t>(horizontal);
    m_RepeatAcceleration = 0;
    m_StepMultiplier = 1;
    m_ValueChanged = m_Tracking = m_IncPressed = m_DecPressed = false;
    // The thumb picture is chosen by orientation; without one, m_Drawn is set and the frame keeps
    // its size.
    m_ThumbImage = XResourceMgr::Instance()->GetImage(
        XString(m_Horizontal != 0 ? "winframe\\scrollthumbh.bmp" : "winframe\\scrollthumb.bmp"), false);
    m_Drawn = m_ThumbImage == nullptr;
    if (m_Drawn)
        return;
    // The bar's thickness becomes the picture's: its height for a horizontal bar, its width for a
    // vertical one.
    XRect frame = GetFrame();
    if (m_Horizontal != 0)
        frame.bottom = frame.top + m_ThumbImage->GetHeight();
    else
        frame.right = frame.left + m_ThumbImage->GetWidth();
    SetFrame(frame);
}

void XScrollBar::SetProportion(float proportion)
{
    m_Proportion = proportion;
    // Only repaints: the value and the knob length without a picture depend on the proportion at
    // draw time.
    Invalidate(GetBounds(true));
}

void XScrollBar::AddScrollTarget(XQView* target)
{
    // Views that are not viewports, and null, are ignored; a viewport already in the list is not
    // added twice.
    auto* port = dynamic_cast<XViewPort*>(target);
    if (port != nullptr && !m_ScrollTargets.IsInList(port))
        m_ScrollTargets.AddTail(port);
}

void XScrollBar::RemoveScrollTarget(XQView* target)
{
    if (auto* port = dynamic_cast<XViewPort*>(target))
        m_ScrollTargets.RemoveItem(port);
}

XPoint XScrollBar::GetPreferredSize(bool wide)
{
    // One text line thick; wide makes it 20 lines long, otherwise 20 pixels. With a text height of
    // 14, wide gives 280 by 14.
    int32_t const h = GetFont()->GetTextHeight(true);
    return wide ? XPoint{20 * h, h} : XPoint{20, h};
}

// ---- Geometry --------------------------------------------------------------------------------

XRect XScrollBar::GetDecFrame() const
{
    // A square at the start whose side is the bar's thickness, cut to the bar's length. A
    // horizontal bar from 0 to 100 that is 16 thick gets 0..16 here and 84..100 as its increment
    // frame.
    XRect const b = GetBounds(true);
    if (m_Horizontal != 0)
        return XRect{b.left, b.top, std::min(b.right, b.left + (b.bottom - b.top)), b.bottom};
    return XRect{b.left, b.top, b.right, std::min(b.bottom, b.top + (b.right - b.left))};
}

XRect XScrollBar::GetIncFrame() const
{
    XRect const b = GetBounds(true);
    if (m_Horizontal != 0)
        return XRect{std::max(b.left, b.right - (b.bottom - b.top)), b.top, b.right, b.bottom};
    return XRect{b.left, std::max(b.top, b.bottom - (b.right - b.left)), b.right, b.bottom};
}

XRect XScrollBar::trackFrame() const
{
    // One pixel clear of each button; in the 100 by 16 example the track runs from 17 to 83.
    XRect track = GetBounds(true);
    if (m_Horizontal != 0) {
        track.left = GetDecFrame().right + 1;
        track.right = GetIncFrame().left - 1;
    } else {
        track.top = GetDecFrame().bottom + 1;
        track.bottom = GetIncFrame().top - 1;
    }
    return track;
}

int32_t XScrollBar::knobLength(XRect const& track) const
{
    // A thumb picture fixes the knob length whatever the proportion.
    if (m_ThumbImage != nullptr)
        return m_Horizontal != 0 ? m_ThumbImage->GetWidth() : m_ThumbImage->GetHeight();
    int32_t const n = m_Horizontal != 0 ? std::abs(track.right - track.left) : std::abs(track.bottom - track.top);
    // Proportion of the track's pixel count, at least 12: a 66-pixel track gives 6 and so 12,
    // while a 200-pixel track gives 20.
    auto const k = static_cast<int32_t>(static_cast<float>(n + 1) * m_Proportion);
    return k <= 11 ? 12 : k;
}

XRect XScrollBar::GetKnobFrame(unsigned long value) const
{
    XRect const track = trackFrame();
    bool const h = m_Horizontal != 0;
    int32_t const s = h ? track.left : track.top;
    int32_t const e = h ? track.right : track.bottom;
    int32_t const n = std::abs(e - s);
    int32_t const k = knobLength(track);
    // With a range of zero or less, the knob fills the whole track.
    int64_t start = s;
    int64_t end = e;
    int64_t const range = static_cast<int64_t>(m_Max) - m_Min;
    if (range > 0) {
        // Signed and wide: a bar shorter than its knob, or a value below the minimum,
        // must not wrap around.
        int64_t const travel = static_cast<int64_t>(n) - k + 1;
        int64_t const offset = static_cast<int64_t>(value) - m_Min;
        // Integer division truncates. For the track 17..83 with knob 12, travel is 55; at value
        // 500 of 1000 the start is 17 + 27 = 44 and the end 55, and at 1000 the end is exactly 83.
        start = s + travel * offset / range;
        end = start + k - 1;
    }
    // Keeps the knob inside the track even for values outside min .. max.
    start = std::max<int64_t>(start, s);
    end = std::min<int64_t>(end, e);
    XRect knob = track;
    if (h) {
        knob.left = static_cast<int32_t>(start);
        knob.right = static_cast<int32_t>(end);
    } else {
        knob.top = static_cast<int32_t>(start);
        knob.bottom = static_cast<int32_t>(end);
    }
    return knob;
}

uint32_t XScrollBar::PosToVal(XPoint const& point) const
{
    // The grab offset comes off once: the knob's start goes where the pointer is less the
    // place inside the knob where the drag began, so the knob does not jump at the press.
    XRect const track = trackFrame();
    bool const h = m_Horizontal != 0;
    int32_t const s = h ? track.left : track.top;
    int32_t const n = std::abs(h ? track.right - track.left : track.bottom - track.top);
    int64_t const travel = static_cast<int64_t>(n) - knobLength(track) + 1;
    int64_t const range = static_cast<int64_t>(m_Max) - m_Min;
    int64_t const start = static_cast<int64_t>(h ? point.x - m_GrabOffset.x : point.y - m_GrabOffset.y) - s;
    // A pointer at or before the track's start, or a bar with no travel or range, gives the
    // minimum, never below 0.
    if (travel <= 0 || range <= 0 || start <= 0)
        return static_cast<uint32_t>(std::max(m_Min, 0));
    // The smallest value whose knob starts there, so that the knob lands on the pixel.
    int64_t const value = m_Min + (start * range + travel - 1) / travel;
    // Unsigned result: negative limits are raised to 0 before clamping.
    return static_cast<uint32_t>(std::clamp<int64_t>(value, std::max(m_Min, 0), std::max(m_Max, 0)));
}

// ---- Description and attaching ---------------------------------------------------------------

void XScrollBar::ParseDesc(XMessage& desc)
{
    XControl::ParseDesc(desc);
    bool horizontal = false;
    desc.FindBool("horizontal", &horizontal);
    // Must come first: it resets min, max, the steps and the thumb picture for the orientation
    // just read.
    InitScrollStuff(horizontal ? 1 : 0);
    int value = 0;
    m_Min = desc.FindInt32("min", &value) == kXNoErr ? value : 0;
    value = 0;
    // A missing "max" gives 0, not 1000; AttachedToWindow later replaces 0 with the first target's
    // size.
    m_Max = desc.FindInt32("max", &value) == kXNoErr ? value : 0;
    value = 0;
    desc.FindInt32("smallstep", &value);
    // Zero or missing steps fall back to 1 and 10.
    m_SmallStep = value != 0 ? value : 1;
    value = 0;
    desc.FindInt32("bigstep", &value);
    m_BigStep = value != 0 ? value : 10;
    // A bound parameter overrides any "max" key.
    if (XParam* param = GetParam())
        m_Max = static_cast<int32_t>(param->GetNumSteps());
    char const* name = nullptr;
    // Names are joined with commas; the loop stops at the first missing or empty name.
    for (int i = 0; desc.FindString("scrolltarget", &name, i) == kXNoErr && name != nullptr && *name != '\0'; ++i) {
        if (m_ScrollTargetNames.Length() != 0)
            m_ScrollTargetNames += ",";
        m_ScrollTargetNames += name;
    }
}

void XScrollBar::AttachedToWindow()
{
    XControl::AttachedToWindow();
    XQView* parent = GetParent();
    // Without a parent, no names are resolved and no docking happens.
    if (parent == nullptr)
        return;
    if (m_ScrollTargetNames.Length() != 0) {
        unsigned int pos = 0;
        for (;;) {
            XString const name = m_ScrollTargetNames.GetNextWord(&pos, ',');
            if (name.Length() == 0)
                break;
            // Names that are not found, or not viewports, are dropped by AddScrollTarget.
            AddScrollTarget(parent->FindChild(name.CStr(), true));
        }
    }
    if ((GetResizeMask() & kXResizeSpecial) != 0) {
        // Docked: the bar runs along the parent's right or bottom edge.
        XRect frame = parent->GetFrame();
        // The parent's frame is converted into this bar's parent space, then cut to the bar's own
        // thickness along the far edge.
        ConvertFromParent(&frame);
        XRect const own = GetFrame();
        if (m_Horizontal != 0)
            frame.top = frame.bottom - std::abs(own.bottom - own.top);
        else
            frame.left = frame.right - std::abs(own.right - own.left);
        SetFrame(frame);
    }
    // Only a zero maximum is replaced: the first target's width for a horizontal bar, its height
    // for a vertical one.
    if (m_Max == 0 && !m_ScrollTargets.IsEmpty()) {
        XViewPort* first = m_ScrollTargets.GetItem(0);
        m_Max = m_Horizontal != 0 ? first->Width() : first->Height();
    }
}

// ---- Value -----------------------------------------------------------------------------------

void XScrollBar::SetValue(uint32_t value)
{
    // A negative maximum skips the upper clamp; the lower clamp holds only for a positive minimum
    // not above the maximum.
    if (m_Max >= 0 && value > static_cast<uint32_t>(m_Max))
        value = static_cast<uint32_t>(m_Max);
    if (m_Min > 0 && m_Min <= m_Max && value < static_cast<uint32_t>(m_Min))
        value = static_cast<uint32_t>(m_Min);
    // An unchanged value sends no invoke and scrolls nothing.
    if (value == GetValue())
        return;
    XControl::SetValue(value);
    m_ValueChanged = true;
    // The invoke goes out before the targets move.
    Invoke();
    scrollTargets(value, nullptr);
}

void XScrollBar::SetValueExcluding(unsigned long value, XQView* excluded)
{
    // Narrowed to 32 bits, with no clamping at all.
    auto const v = static_cast<uint32_t>(value);
    if (v == GetValue())
        return;
    XControl::SetValue(v);
    m_ValueChanged = true;
    Invoke();
    scrollTargets(v, excluded);
}

void XScrollBar::scrollTargets(uint32_t value, XQView* excluded)
{
    for (XViewPort* port : m_ScrollTargets) {
        if (port == excluded)
            continue;
        XPoint position = port->GetScrollPosition();
        if (m_Horizontal != 0)
            position.x = -static_cast<int32_t>(value);
        else
            position.y = -static_cast<int32_t>(value);
        port->ScrollTo(position);
    }
}

uint32_t XScrollBar::steppedDown(uint32_t amount) const
{
    // The floor is min but not below 0, and the test avoids unsigned wrap: value 3, min 0, amount
    // 10 gives 0.
    uint32_t const floor = static_cast<uint32_t>(std::max(m_Min, 0));
    uint32_t const value = GetValue();
    return value < floor + amount ? floor : value - amount;
}

uint32_t XScrollBar::steppedUp(uint32_t amount) const
{
    // No upper bound here; SetValue clamps to max.
    return GetValue() + amount;
}

XStatus XScrollBar::Invoke(XMessage* message)
{
    // Without a message nothing is sent. The copy leaves the stored message without the added key.
    XMessage const* source = message != nullptr ? message : GetMessage();
    if (source == nullptr)
        return kXErrFailed;
    XMessage copy(*source);
    copy.AddBool("final", !m_Tracking);
    return XControl::Invoke(&copy);
}

// ---- Mouse and repeat ------------------------------------------------------------------------

void XScrollBar::startRepeat()
{
    // The step made just before this already invoked, so m_ValueChanged then only marks changes
    // made by the repeat, which MouseUp reports once more.
    m_RepeatAcceleration = 0;
    m_ValueChanged = false;
    AddTimer(kXScrollBarRepeatTimer, kRepeatPeriod, true);
}

bool XScrollBar::MouseDown(XPoint const& point, unsigned int)
{
    if (!IsEnabled())
        return true;
    XRect const knob = GetKnobFrame(GetValue());
    auto const small = static_cast<uint32_t>(m_SmallStep);
    bool const h = m_Horizontal != 0;
    // The knob is tested first, so where it overlaps a button the press drags.
    if (ContainsWithEdges(knob, point)) {
        // Offset from the knob's corner, which PosToVal takes off so the knob does not jump.
        m_GrabOffset = XPoint{point.x - knob.left, point.y - knob.top};
        m_LastTrackPos = h ? point.x : point.y;
        m_Tracking = true;
        m_ValueChanged = false;
    } else if (ContainsWithEdges(GetIncFrame(), point)) {
        SetValue(steppedUp(small));
        m_IncPressed = true;
        startRepeat();
    } else if (ContainsWithEdges(GetDecFrame(), point)) {
        // Every value above the minimum steps down at once, 1 as well.
        SetValue(steppedDown(small));
        m_DecPressed = true;
        startRepeat();
    } else {
        // The multiplier stays raised for the repeat until MouseUp sets it back to 1.
        m_StepMultiplier = kTrackMultiplier;
        // A press past the knob's end increments; a press before its start decrements.
        bool const beyond = h ? point.x > knob.right : point.y > knob.bottom;
        if (beyond)
            SetValue(steppedUp(small * kTrackMultiplier));
        else
            SetValue(steppedDown(small * kTrackMultiplier));
        m_IncPressed = beyond;
        m_DecPressed = !beyond;
        startRepeat();
    }
    MakeFocus(true);
    return true;
}

bool XScrollBar::MouseMove(XPoint const& point, unsigned int)
{
    if (!m_Tracking)
        return true;
    int32_t const along = m_Horizontal != 0 ? point.x : point.y;
    // Moves across the bar alone leave the value as it is.
    if (along == m_LastTrackPos)
        return true;
    m_LastTrackPos = along;
    SetValue(PosToVal(point));
    return true;
}

bool XScrollBar::MouseUp(XPoint const&, unsigned int)
{
    m_StepMultiplier = 1;
    // After a drag or repeat that changed the value, one more invoke goes out, now with "final"
    // true.
    m_Tracking = m_IncPressed = m_DecPressed = false;
    if (m_ValueChanged) {
        Invoke();
        m_ValueChanged = false;
    }
    MakeFocus(false);
    return true;
}

void XScrollBar::TimerPulse(int timerId)
{
    // Other timers go to the control.
    if (timerId != kXScrollBarRepeatTimer) {
        XControl::TimerPulse(timerId);
        return;
    }
    auto const amount = static_cast<uint32_t>(m_SmallStep * m_StepMultiplier);
    if (m_IncPressed) {
        SetValue(steppedUp(amount));
    } else if (m_DecPressed) {
        // At the floor the pulse returns before the period is shortened.
        if (GetValue() <= static_cast<uint32_t>(std::max(m_Min, 0)))
            return;
        SetValue(steppedDown(amount));
    } else {
        return;
    }
    // After the first pulse the acceleration is 20 and the period 180; after nine pulses it stays
    // at 20.
    m_RepeatAcceleration = std::min(m_RepeatAcceleration + kAccelerationStep, kMaxAcceleration);
    AddTimer(kXScrollBarRepeatTimer, kRepeatPeriod - static_cast<uint32_t>(m_RepeatAcceleration), true);
}

// ---- Drawing ---------------------------------------------------------------------------------

void XScrollBar::drawButton(XCanvas& canvas, bool increment)
{
    XRect const rect = increment ? GetIncFrame() : GetDecFrame();
    bool const pressed = increment ? m_IncPressed : m_DecPressed;
    bool const h = m_Horizontal != 0;
    if (!m_Drawn) {
        // Indexed by horizontal, then increment, then pressed. A missing picture leaves only the
        // background fill.
        static char const* const names[2][2][2] = {
            // vertical: decrement, increment; each normal, pressed
            {{"winframe\\scrollup.bmp", "winframe\\scrollupL.bmp"},
             {"winframe\\scrolldown.bmp", "winframe\\scrolldownL.bmp"}},
            {{"winframe\\scrollleft.bmp", "winframe\\scrollleftL.bmp"},
             {"winframe\\scrollright.bmp", "winframe\\scrollrightL.bmp"}},
        };
        XImage* image = XResourceMgr::Instance()->GetImage(XString(names[h][increment][pressed]), false);
        if (image != nullptr)
            canvas.DrawImage(image, rect, kBlitCopy);
        return;
    }
    // Without a thumb picture both buttons are bevelled arrow buttons that show the held state.
    LoadCanvasDefaults(canvas);
    TriangleDirection const direction = h ? (increment ? kTriangleRight : kTriangleLeft)
                                          : (increment ? kTriangleDown : kTriangleUp);
    PaintBevelArrowButton(canvas, rect, pressed, direction);
}

void XScrollBar::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    uint32_t const value = GetValue();
    // Records which value this paint shows.
    SetDrawnValue(value);
    canvas.FillRect(GetBounds(true), GetTemplateBackColor());
    drawButton(canvas, true);
    drawButton(canvas, false);
    XRect const knob = GetKnobFrame(value);
    if (!m_Drawn) {
        canvas.DrawImage(m_ThumbImage, knob, kBlitCopy);
    } else {
        LoadCanvasDefaults(canvas);
        // Bevel knob: a light line along the top and left, one pixel in, then a dark frame around
        // all of it.
        canvas.EraseRect(knob);
        XRGB const back = canvas.GetBackColor();
        canvas.SetForeColor(BevelLight(back));
        canvas.DrawLine(knob.left + 1, knob.top + 1, knob.right - 2, knob.top + 1, true, true);
        canvas.DrawLine(knob.left + 1, knob.top + 1, knob.left + 1, knob.bottom - 2, true, true);
        canvas.SetForeColor(BevelDark(back));
        canvas.FrameRect(knob);
    }
    // The fade covers the whole bar when the control is disabled.
    FadeIfDisabled(*this, canvas, GetBounds(true));
}
