/*
 * Keeps a time field's value in m_Time, and every text it shows is derived from that value through
 * StoredText. A notice from the bound parameter replaces m_Time and reshows the text without
 * moving the cursor. The edit's commit message parses the typed text into a time and writes it to
 * a bound time parameter. EditComplete repairs SMPTE text, stores it, shows it and reads it into
 * the parameter. fitChildren keeps the clipping child one pixel inside the frame, with the edit
 * filling it, after construction, attachment and every resize. MasterTimeView hides subframes and
 * routes the time after each completed edit, including after a wheel turn.
 */
#include "gui/lists/XTimeView.h"

#include <cstdlib>

#include "gui/lists/XTextEdit.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XFont.h"
#include "gui/views/XImage.h"
#include "gui/views/XResourceMgr.h"
#include "model/TimeParam.h"
#include "runtime/XApplication.h"
#include "runtime/XMessage.h"

namespace {

// A time code with subframes ("HH:MM:SS:FF.ss") is cut to its first 11 characters where
// subframes are hidden.
constexpr int kSMPTEWithoutSubframes = 11;

} // namespace

XTimeView::XTimeView()
{
    // The edit is exactly as wide as its clipping child here; FrameSized keeps both.
    SetSpecialChildResizeMask(kXResizeLeft | kXResizeTop);
    // fitChildren returns without effect while either child is missing.
    fitChildren();
}

XTimeView::~XTimeView() = default;

void XTimeView::GetTime(XTime& out) const
{
    out = m_Time;
}

void XTimeView::SetTimeFormat(TimeFormatType format)
{
    // Nothing is reshown here, so the new format appears with the next text set from StoredText.
    m_Time.SetFormatInPlace(format);
}

XTime XTimeView::GetTimeFromParam(XParam* param) const
{
    // Only a parameter of class kParamClassTime is cast to TimeParam; any other parameter, or
    // null, gives a default-constructed XTime.
    if (param != nullptr && param->GetParamClass() == kParamClassTime)
        return static_cast<TimeParam*>(param)->GetTime();
    return XTime();
}

bool XTimeView::DisplaySubframes()
{
    // MasterTimeView overrides this with false, which is the only case in which StoredText cuts
    // SMPTE text.
    return true;
}

XString XTimeView::StoredText()
{
    XString text = m_Time.GetValueStr(m_Time.GetFormat());
    // Only SMPTE text longer than 11 characters from a view hiding subframes is cut:
    // "01:02:03:04.05" (14 characters) becomes "01:02:03:04".
    if (m_Time.GetFormat() == kTimeFormatSMPTE && !DisplaySubframes() && text.Length() > kSMPTEWithoutSubframes)
        text = text.SubString(0, kSMPTEWithoutSubframes);
    return text;
}

bool XTimeView::boundToTimeParam()
{
    XParam* param = GetParam();
    // Checked before every cast to TimeParam, since the field may be bound to a parameter of any
    // class.
    return param != nullptr && param->GetParamClass() == kParamClassTime;
}

void XTimeView::showText(XString const& text)
{
    XTextEdit* edit = GetEdit();
    if (edit == nullptr)
        return;
    // The cursor is read before SetText replaces the whole text and is put back at the same point
    // afterwards; with addUndo false the undo records are dropped.
    XPoint const cursor = edit->GetCursor();
    SetText(XUString(text), false);
    edit->MoveCursorTo(cursor);
}

void XTimeView::CalcInsideTextArea(XRect& r)
{
    r = GetBounds(true);
    XFont* font = GetFont();
    // Example: 100 pixels of bounds and a text 70 wide give a width of 72, left moves by (100 -
    // 72) / 2 = 14 and right = left + 72; narrower bounds stay as they are.
    int32_t const width = font->GetTextWidth(XUString("00:00:00:00"), true) + 2;
    if (r.right - r.left > width) {
        r.left += (r.right - r.left - width) / 2;
        r.right = r.left + width;
    }
    int32_t const height = font->GetTextHeight(true);
    if (r.bottom - r.top > height) {
        r.top += (r.bottom - r.top - height) / 2;
        r.bottom = r.top + height;
    }
}

// ---- Views --------------------------------------------------------------------------------

void XTimeView::fitChildren()
{
    XQView* clip = GetClippingChild();
    XTextEdit* edit = GetEdit();
    if (clip == nullptr || edit == nullptr)
        return;
    XRect const b = GetBounds(true);
    // For bounds (0, 0, 100, 20) the clipping child gets (1, 1, 99, 19) and the edit (0, 0, 98,
    // 18) in the child's own coordinates, leaving the outer pixel for the frame Draw strokes.
    XRect const inner(b.left + 1, b.top + 1, b.right - 1, b.bottom - 1);
    clip->SetFrame(inner);
    edit->SetFrame(XRect(0, 0, inner.right - inner.left, inner.bottom - inner.top));
}

void XTimeView::AttachedToWindow()
{
    // The base class attaches the field first, so the edit exists before time-edit mode is set on
    // it.
    XTextEditView::AttachedToWindow();
    XTextEdit* edit = GetEdit();
    if (edit == nullptr)
        return;
    edit->SetIsTimeEdit(true);
    // With a picture behind it the edit shows the picture, not its own background.
    if (m_BackImage != nullptr)
        edit->SetTransparent(true);
    if (XParam* param = GetParam()) {
        // A bound parameter's time replaces the stored one and is shown without an undo record; an
        // unbound field keeps its stored time.
        m_Time = GetTimeFromParam(param);
        SetText(XUString(StoredText()), false);
    }
    fitChildren();
    Invalidate(GetBounds(true));
}

void XTimeView::FrameSized(XPoint const& delta)
{
    XTextEditView::FrameSized(delta);
    // Runs after the base class has resized, restoring the one-pixel inset of the clipping child
    // and the edit.
    fitChildren();
}

void XTimeView::ParseDesc(XMessage& desc)
{
    XTextEditView::ParseDesc(desc);
    char const* text = nullptr;
    // The frame takes the image's size from its top-left corner; a name the resource manager does
    // not find leaves both the frame and m_BackImage unchanged.
    if (desc.FindString("imagename", &text) == kXNoErr && text != nullptr) {
        if (XImage* image = XResourceMgr::Instance()->GetImage(XString(text), false)) {
            m_BackImage = image;
            XRect const frame = GetFrame();
            SetFrame(XRect(frame.left, frame.top, frame.left + image->GetWidth(), frame.top + image->GetHeight()));
        }
    }
    if (desc.FindString("timeformat", &text) == kXNoErr && text != nullptr) {
        // Upper-cased, so "smpte" and "SMPTE" match alike; any other name leaves the format
        // unchanged.
        XString const format = XString(text).ToUpperCase();
        if (format == "SAMPLES")
            SetTimeFormat(kTimeFormatSamples);
        else if (format == "SMPTE")
            SetTimeFormat(kTimeFormatSMPTE);
        else if (format == "BBT")
            SetTimeFormat(kTimeFormatBBT);
    }
}

void XTimeView::Draw(XCanvas& canvas)
{
    // Only the background and the frame are drawn here: with an image it fills the bounds,
    // otherwise the bounds are erased unless the field is transparent.
    if (!CanDraw())
        return;
    LoadCanvasDefaults(canvas);
    XRect const bounds = GetBounds(true);
    if (m_BackImage != nullptr)
        canvas.DrawImage(m_BackImage, bounds, kBlitCopy);
    else if (!IsTransparent())
        canvas.EraseRect(bounds);
    if (DrawsFrame())
        canvas.FrameRect(bounds);
}

void XTimeView::FontChanged()
{
    XTextEditView::FontChanged();
    // The edit is given the field's font after the base class has handled the change, so the
    // edited text follows the field's font.
    if (XTextEdit* edit = GetEdit())
        edit->SetFont(GetFont());
}

bool XTimeView::FilterKeyStroke(XKey key)
{
    // Letters, signs and spaces are refused in every time format.
    return (key >= '0' && key <= '9') || key == ':' || key == '.';
}

void XTimeView::TimerPulse(int timerId)
{
    XTextEditView::TimerPulse(timerId);
}

// ---- Parameter and commits ----------------------------------------------------------------

void XTimeView::ParamMessage(unsigned int code, XParam* param, int32_t userData)
{
    if (param == nullptr)
        return;
    // Other codes, and notices of parameters other than the bound one, go to the base class; a
    // change of the bound parameter is handled only here.
    if ((code != kParamChanged && code != kParamInputChanged) || param != GetParam()) {
        XTextEditView::ParamMessage(code, param, userData);
        return;
    }
    XTime const t = GetTimeFromParam(param);
    // An unchanged time returns early; ReceiveMessage sets m_Time before it writes the parameter,
    // so the notice of its own write leaves the typed text alone.
    if (t == m_Time)
        return;
    m_Time = t;
    showText(StoredText());
}

void XTimeView::ReceiveMessage(XMessage* message)
{
    // Anything but the edit's commit message, or a field without its edit, goes to the base class.
    if (message == nullptr || message->GetCode() != kXMsgEditCommitted || GetEdit() == nullptr) {
        XTextEditView::ReceiveMessage(message);
        return;
    }
    XTime typed(m_Time.GetFormat());
    XString text;
    GetText(text);
    if (typed.Set(text.CStr(), m_Time.GetFormat()) && typed != m_Time) {
        m_Time = typed;
        // Only a new time written to a bound time parameter returns without reshowing; an unbound
        // field reshows the stored text in its own format.
        if (boundToTimeParam()) {
            // The typed text stays as typed; the parameter's notice is the same time.
            static_cast<TimeParam*>(GetParam())->SetValueTime(m_Time, true);
            return;
        }
    }
    showText(StoredText());
}

void XTimeView::EditComplete()
{
    // The base notice is fired first, before the text is repaired or stored.
    XTextEditView::EditComplete();
    XString text;
    GetText(text);
    TimeFormatType const format = m_Time.GetFormat();
    // Only SMPTE text is checked; valid text skips the repair, and text that MakeValidSMPTE cannot
    // repair is replaced by the stored time and never reaches the parameter.
    if (format == kTimeFormatSMPTE && !XTime::IsValid(text.CStr(), format)) {
        if (XTime::MakeValidSMPTE(text, false) != kXNoErr) {
            showText(StoredText());
            Invalidate(GetBounds(true));
            return;
        }
    }
    m_Time.Set(text.CStr(), format);
    // The shown text is rebuilt from m_Time, so it always reads in the stored format.
    showText(StoredText());
    Invalidate(GetBounds(true));
    if (boundToTimeParam() && !IsParamDisabled()) {
        // The parameter gets the time parsed back from the shown text, so when subframes are
        // hidden it receives the time without them; a disabled parameter is not written.
        XTime const entered(StoredText().CStr(), format);
        static_cast<TimeParam*>(GetParam())->ReadValueTime(entered, true);
    }
}

// ---- The master time field ----------------------------------------------------------------

bool MasterTimeView::WheelDelta(XPoint const& point, int32_t delta)
{
    bool const handled = XTimeView::WheelDelta(point, delta);
    // Whatever the base class does with the wheel, EditComplete follows, so each wheel turn sends
    // the time.
    EditComplete();
    return handled;
}

void MasterTimeView::EditComplete()
{
    // The base completion runs first so that m_Time holds the entered time; its sample count goes
    // out as "timestamp", and nothing is sent without an application instance.
    XTimeView::EditComplete();
    XTime time;
    GetTime(time);
    XMessage message(kXMsgMasterTime);
    message.AddDouble("timestamp", time.GetSamples());
    if (XApplication* app = XApplication::GetInstance())
        app->RouteMessage(&message);
}

bool MasterTimeView::DisplaySubframes()
{
    // With false, StoredText cuts SMPTE text to 11 characters, and EditComplete writes that cut
    // time into the parameter.
    return false;
}
