/*
 * Implements the rotary knob, which turns a parameter's step into a knob angle and a strip frame,
 * and turns pointer, key and touch input back into step events on that parameter. ParseDesc builds
 * the image strip, sizes the frame, and places the centre and radius. Draw picks a strip frame
 * from the step fraction, or hands the work to the style when there are no images. MouseDown,
 * MouseMove and MouseUp share m_Clicked, m_PressPoint and the class-wide s_ClickedPoint, so a drag
 * only works in that order. In "simButton" mode the button helpers take over all pointer input.
 */
#include "gui/controls/XPot.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/XClock.h"
#include "gui/controls/ControlInput.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XCursor.h"
#include "gui/views/XImage.h"
#include "gui/views/XInputQueries.h"
#include "gui/views/XResourceMgr.h"
#include "gui/views/XStyle.h"
#include "model/XParam.h"
#include "runtime/XApplication.h"
#include "runtime/XMessage.h"

// Shared by every pot. MouseDown seeds it, and each MouseMove measures from it and then moves it,
// so every move reports only the change since the previous event.
XPoint XPot::s_ClickedPoint{0, 0};

namespace {

// The image mode passed to DrawImage when the pot is transparent; otherwise 0 is passed.
constexpr int32_t kTransparentImageMode = 36;

} // namespace

XPot::XPot() = default;

XPot::XPot(XRect const& frame, XParam* param, bool transparent) : XControl(frame, "", param)
{
    SetTransparent(transparent);
}

XPot::~XPot()
{
    // Empties the strip array when the pot goes away.
    m_Images.Clear();
}

// Puts every field back to its in-class initial value and also empties the image strip.
void XPot::InitMembers()
{
    m_Clicked = false;
    m_DrawValueText = false;
    m_DrawValueLine = true;
    m_Swiping = false;
    m_ActsAsButton = false;
    m_SimButtonImage = nullptr;
    m_PotType = kPotPlain;
    m_Images.Clear();
    m_Radius = 0;
    m_CursorHidden = false;
}

void XPot::SetImageArrayBase(XString const& base, unsigned int count)
{
    // If the resource manager yields no images, the frame stays as it was. Otherwise the top-left
    // corner stays and the size becomes the first frame's size.
    XResourceMgr::Instance()->GetImageArray(base.CStr(), count, m_Images);
    if (m_Images.GetCount() == 0)
        return;
    XImage const* first = m_Images.GetItem(0);
    XRect const f = GetFrame();
    SetFrame(XRect(f.left, f.top, f.left + first->GetWidth(), f.top + first->GetHeight()));
}

// ---- Value ----------------------------------------------------------------------------------

uint32_t XPot::GetControlPixelSize()
{
    // The sign of Height is dropped, so a height of 40 or -40 both give 80 pixels of travel.
    return static_cast<uint32_t>(2 * std::abs(Height()));
}

// For example, 5 steps with the step value at 3 gives 3 / 4 = 0.75. A null parameter or one with
// fewer than 2 steps gives false and leaves the fraction at 0.5.
bool XPot::stepFraction(float& fraction)
{
    XParam* const param = GetParam();
    fraction = 0.5f;
    if (param == nullptr || param->GetNumSteps() < 2)
        return false;
    fraction = static_cast<float>(param->GetStepVal()) / static_cast<float>(param->GetNumSteps() - 1);
    return true;
}

uint32_t XPot::ParamToControlValue(XParam* param)
{
    if (param == nullptr)
        return 0;
    uint32_t const steps = param->GetNumSteps();
    // A parameter of one step (or none) has no range to turn through: the knob points up,
    // as it is drawn, instead of dividing by zero.
    if (steps < 2)
        return 180;
    // Worked through with 5 steps: step 0 gives 22, step 2 gives 2 / 4 * 316 + 22 = 180, and step
    // 4 gives 338. A negative angle is clamped to 0 before the unsigned cast.
    float const s = static_cast<float>(param->ValToStep(param->GetValue()));
    float const angle = s / static_cast<float>(steps - 1) * 316.0f + 22.0f;
    return angle < 0.0f ? 0u : static_cast<uint32_t>(angle);
}

// ---- Descriptions ---------------------------------------------------------------------------

void XPot::ParseDesc(XMessage& desc)
{
    XControl::ParseDesc(desc);
    XResourceMgr* const resources = XResourceMgr::Instance();
    char const* text = nullptr;
    // "imagename" wins. "imageArrayBase" is read only when "imagename" is missing or empty, and
    // only with an "imageCount" of 1 or more.
    if (desc.FindString("imagename", &text) == kXNoErr && *text != 0) {
        if (XImage* image = resources->GetImage(XString(text), false))
            m_Images.AddItem(image, true);
    } else if (desc.FindString("imageArrayBase", &text) == kXNoErr && *text != 0) {
        int count = 0;
        if (desc.FindInt32("imageCount", &count) == kXNoErr && count >= 1)
            resources->GetImageArray(text, static_cast<unsigned int>(count), m_Images);
    }
    // With images the frame takes the first image's size. Without them a non-square frame is cut
    // to its shorter side, so 60x40 becomes 40x40 with the same left and top. A square frame is
    // left alone.
    XRect const f = GetFrame();
    int32_t const width = std::abs(f.right - f.left);
    int32_t const height = std::abs(f.bottom - f.top);
    if (m_Images.GetCount() > 0) {
        XImage const* first = m_Images.GetItem(0);
        SetFrame(XRect(f.left, f.top, f.left + first->GetWidth(), f.top + first->GetHeight()));
    } else if (width > height) {
        SetFrame(XRect(f.left, f.top, f.left + height, f.bottom));
    } else if (height > width) {
        SetFrame(XRect(f.left, f.top, f.right, f.top + width));
    }
    // The bounds are read after the frame has been resized, so the default centre is the middle of
    // the final knob.
    XRect const b = GetBounds(true);
    if (desc.FindPoint("center", m_Center) != kXNoErr)
        m_Center = XPoint{b.left + std::abs(b.right - b.left) / 2, b.top + std::abs(b.bottom - b.top) / 2};
    // The default radius is the centre's distance below the top minus 5. For bounds 40 high with
    // top 0, that is 20 - 0 - 5 = 15.
    int radius = 0;
    if (desc.FindInt32("radius", &radius) == kXNoErr)
        m_Radius = static_cast<int16_t>(radius);
    else
        m_Radius = static_cast<int16_t>(m_Center.y - b.top - 5);
    desc.FindBool("valuetext", &m_DrawValueText);
    // "simButtonImage" is read only when the "simButton" word is present. Without that image, a
    // pressed button is drawn shifted instead.
    ForEachStyleWord(desc, [this, &desc, resources](XString const& word) {
        if (word.EqualsIgnoreCase("noline")) {
            m_DrawValueLine = false;
        } else if (word.EqualsIgnoreCase("simButton")) {
            m_ActsAsButton = true;
            char const* name = nullptr;
            if (desc.FindString("simButtonImage", &name) == kXNoErr && *name != 0)
                m_SimButtonImage = resources->GetImage(XString(name), false);
        }
    });
    // Any unknown type string falls back to plain. A missing "type" key keeps the current type.
    if (desc.FindString("type", &text) == kXNoErr) {
        if (std::strcmp(text, "pan") == 0)
            m_PotType = kPotPan;
        else if (std::strcmp(text, "fan") == 0)
            m_PotType = kPotFan;
        else
            m_PotType = kPotPlain;
    }
}

// ---- Drawing --------------------------------------------------------------------------------

void XPot::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    XRect rect = GetBounds(true);
    bool const pressedButton = m_ActsAsButton && m_Clicked;
    // A pressed button with no press image of its own is drawn 4 pixels right and down to look
    // pushed in.
    if (pressedButton && m_SimButtonImage == nullptr)
        rect = XRect(rect.left + 4, rect.top + 4, rect.right + 4, rect.bottom + 4);
    float fraction = 0.5f;
    bool const stepped = stepFraction(fraction);
    int32_t const count = m_Images.GetCount();
    int32_t const mode = IsTransparent() ? kTransparentImageMode : 0;
    if (count == 0) {
        LoadCanvasDefaults(canvas);
        if (XStyle* style = GetStyle())
            style->DrawPot(this, fraction, rect, canvas);
    } else {
        int32_t const base = GetImageBaseOffset();
        int32_t index = 0;
        // The fraction is rounded to the nearest frame above the base. With 10 frames, base 0 and
        // fraction 0.75, floor(0.75 * 9 + 0.5) = 7. Without a stepped parameter the index stays at
        // 0.
        if (stepped)
            index = static_cast<int32_t>(std::floor(fraction * static_cast<float>(count - base - 1) + 0.5f)) + base;
        // Mirrors the frame when drawing backward: 7 of 10 becomes 2.
        if (ShouldDrawBackward())
            index = count - index - 1;
        // An index outside the strip, or an empty slot, draws no frame at all.
        if (index >= 0 && index < count && m_Images.GetItem(index) != nullptr)
            canvas.DrawImage(m_Images.GetItem(index), rect, mode);
        // The press image is drawn at its own bounds, over the frame.
        if (pressedButton && m_SimButtonImage != nullptr)
            canvas.DrawImage(m_SimButtonImage, m_SimButtonImage->GetBounds(), mode);
    }
    // Records the value that was just shown.
    SetDrawnValue(GetValue());
}

// ---- Input ----------------------------------------------------------------------------------

bool XPot::KeyDown(XKey key, KeyModifier const& modifiers)
{
    // A disabled pot, or one acting as a button, skips the control's key handling and goes
    // straight to the view's.
    if (!IsEnabled() || m_ActsAsButton)
        return XQView::KeyDown(key, modifiers);
    XParam* const param = GetParam();
    // Without a parameter there is nothing to step, so the control's handling decides.
    if (param == nullptr)
        return XControl::KeyDown(key, modifiers);
    // A pot is taller in pixels than most parameters have steps, which makes the factor a
    // fraction: every key press still moves at least one step.
    if (StepParamForKey(*param, key, GetDeltaFactor()))
        return true;
    return XControl::KeyDown(key, modifiers);
}

bool XPot::buttonPress(XPoint const& point, unsigned int button)
{
    // A second press while already held is swallowed.
    if (m_Clicked)
        return true;
    // Only a left press on an enabled pot that has a message acts as a button; any other press
    // goes to the control.
    if (button != kXMouseLeft || !IsEnabled() || GetMessage() == nullptr)
        return XControl::MouseDown(point, button);
    // The pot counts as held only when the press lands inside the bounds, edges included.
    m_Clicked = ContainsInclusive(GetBounds(true), point);
    if (m_Clicked) {
        // The press sends a copy of the message marked "isDown". The release later calls Invoke
        // without it.
        XMessage down(*GetMessage());
        down.AddBool("isDown", true);
        Invoke(&down);
        Invalidate(GetBounds(true));
    }
    return true;
}

bool XPot::buttonRelease(XPoint const& point)
{
    // The held state is cleared whatever happens. The release invokes only when the pointer is
    // still inside the bounds.
    m_Clicked = false;
    if (GetMessage() != nullptr && ContainsInclusive(GetBounds(true), point))
        Invoke(nullptr);
    Invalidate(GetBounds(true));
    return true;
}

bool XPot::MouseDown(XPoint const& point, unsigned int button)
{
    // In button mode, presses never start a turn.
    if (m_ActsAsButton)
        return buttonPress(point, button);
    bool const handled = XControl::MouseDown(point, button);
    // A right press, a disabled pot, or Control held keeps the control's result and starts no
    // drag.
    if (button == kXMouseRight || !IsEnabled() || HasControlAsync())
        return handled;
    XQView* const top = GetTopLevelView();
    // Holding Shift at the press makes this pot the top-level view's swipe child from the start.
    if (HasShiftAsync() && top != nullptr) {
        m_Swiping = true;
        top->SetSwipeChild(this);
    }
    // The press point is kept so MouseUp can put the hidden pointer back exactly where the drag
    // began.
    m_CursorHidden = true;
    m_Clicked = true;
    m_PressPoint = point;
    s_ClickedPoint = point;
    XHideCursor();
    MakeFocus(true);
    return true;
}

bool XPot::MouseMove(XPoint const& point, unsigned int buttons)
{
    // Only a drag of the left button alone, on an enabled knob that was pressed, turns it.
    if (!IsEnabled() || m_ActsAsButton || !m_Clicked || buttons != kXMouseLeft)
        return XQView::MouseMove(point, buttons);
    XQView* const top = GetTopLevelView();
    bool const shift = HasShiftAsync();
    // Only a pot its window may swipe from hands the drag over; any other would stop
    // turning for as long as Shift is held.
    if (shift && top != nullptr && CanSwipe() && top->GetSwipeChild() != this) {
        top->SetSwipeChild(this);
        m_Swiping = true;
        return true;
    }
    // Letting go of Shift partway through a drag ends the swipe but keeps turning.
    if (m_Swiping && !shift)
        endSwipe();
    int32_t const dx = point.x - s_ClickedPoint.x;
    int32_t const dy = point.y - s_ClickedPoint.y;
    // The larger axis wins, and upward counts as positive. For example, dx = 5 and dy = -3 gives
    // 5, while dx = 1 and dy = -4 gives 4. Ties go to the vertical axis.
    int32_t const movement = std::abs(dx) > std::abs(dy) ? dx : -dy;
    if (XParam* const param = GetParam()) {
        // Alt makes the turn four times finer. A movement of 4 asks for 8 parameter deltas without
        // Alt and 2 with it.
        float const factor = HasAltAsync() ? 0.5f : 2.0f;
        XParamEvent const event{kParamEventSteps, factor * static_cast<float>(movement) * GetParamDelta(),
                                XGetTicks(), 1};
        param->ReadInputEvent(event);
    } else {
        // Without a parameter, the raw pixel movement goes to SetDelta.
        SetDelta(movement);
    }
    // Moves the reference point, so the next move counts only new motion.
    s_ClickedPoint = point;
    return true;
}

bool XPot::MouseUp(XPoint const& point, unsigned int buttons)
{
    // A held button releases through buttonRelease. The pointer was never hidden in that mode, so
    // nothing needs restoring.
    if (m_ActsAsButton && m_Clicked)
        return buttonRelease(point);
    m_Clicked = false;
    // The press point is mapped to screen coordinates before the pointer is moved back and shown
    // again.
    if (m_CursorHidden) {
        m_CursorHidden = false;
        XPoint const home = mapToGlobal(m_PressPoint);
        XCursor::setPos(home.x, home.y);
        XShowCursor();
    }
    // Ends any swipe, even when none began.
    endSwipe();
    return XQView::MouseUp(point, buttons);
}

void XPot::endSwipe()
{
    EndSwipeOf(*this);
    m_Swiping = false;
}

bool XPot::TouchDown(XPoint const& point)
{
    XParam* const param = GetParam();
    // Only an enabled pot with a parameter that allows touch and is not a button posts the touch
    // notice. The press is handled even when there is no application to post to.
    if (m_ActsAsButton || !IsTouchAllowed() || !IsEnabled() || param == nullptr)
        return XQView::TouchDown(point);
    if (XApplication* app = XApplication::GetInstance()) {
        XMessage touched(kXMsgPotTouched);
        touched.AddPointer("param", param);
        touched.AddPointer("pView", GetTopLevelView());
        app->PostMessage(&touched);
    }
    return true;
}
