/*
 * Draws a label: either its own text or, when it is bound to a parameter, the application's text
 * for the parameter's value. The text is dimmed when the parameter is disabled, and a one-pixel
 * shadow can be drawn under it. Multiline labels are rewrapped at spaces to the width of their
 * bounds; a label change only marks the wrap as pending, and Show carries it out. With
 * "trackmouse" the label counts as enabled and a drag steps its parameter; otherwise the cursor
 * and the wheel are passed to the parent. With "autoshow", an input change on the parameter shows
 * the label and a timer hides it again.
 */
#include "gui/controls/XText.h"

#include <algorithm>
#include <cstdlib>

#include "gui/views/XCanvas.h"
#include "gui/views/XColorDictionary.h"
#include "gui/views/XFont.h"
#include "gui/views/XStyle.h"
#include "model/XParam.h"
#include "runtime/XApplication.h"
#include "runtime/XMessage.h"

namespace {

// The label font, looked up once for every label (and again after a reset).
XRememberedFont sDefFont;

// Two characters long, which is why the code skips a found break with +2.
constexpr char const* kLineBreak = "\r\n";
constexpr int32_t kMultiLineFlags = kTextMultiLine | kTextTop;   // 0x108
constexpr int32_t kSingleLineFlags = 0x80 | kTextVCentred;        // 0xA0
constexpr int32_t kUpDownCursor = 8;

// Scales one channel by a percentage and clamps it at 255. For example, 200 at 50% gives 100, and
// 200 at 150% gives 300, which is clamped to 255.
unsigned char scaled(unsigned char channel, int percent)
{
    return static_cast<unsigned char>(std::min(channel * percent / 100, 255));
}

XRGB scaledColour(XRGB const& c, int percent)
{
    return XRGB(scaled(c.r, percent), scaled(c.g, percent), scaled(c.b, percent), c.a);
}

// Shifts the rect diagonally by d in both axes; the shadow is drawn at d = 1.
void moveByOne(XRect& r, int32_t d)
{
    r.left += d;
    r.top += d;
    r.right += d;
    r.bottom += d;
}

} // namespace

// The next SetupTextDefaults then looks up the "medium" font again.
void ResetTextFont()
{
    sDefFont = XRememberedFont();
}

// ---- Construction ---------------------------------------------------------------------------

XText::XText()
{
    SetupTextDefaults();
}

XText::XText(XRect const& frame, char const* label) : XControl(frame, label, static_cast<XParam*>(nullptr))
{
    SetupTextDefaults();
}

XText::XText(XRect const& frame, char const* label, XRGB const& fore, unsigned char justification)
    : XControl(frame, label, static_cast<XParam*>(nullptr))
{
    SetupTextDefaults();
    SetTemplateForeColor(fore);
    SetTextJustification(justification);
}

XText::XText(XRect const& frame, char const* label, XRGB const& fore, XFont* font, unsigned char justification)
    : XControl(frame, label, static_cast<XParam*>(nullptr))
{
    SetupTextDefaults();
    SetTemplateForeColor(fore);
    SetTextJustification(justification);
    SetFont(font);
}

XText::XText(XRect const& frame, XParam* param) : XControl(frame, "", param)
{
    SetupTextDefaults();
}

XText::XText(XRect const& frame, XParam* param, XRGB const& fore, unsigned char justification)
    : XControl(frame, "", param)
{
    SetupTextDefaults();
    SetTemplateForeColor(fore);
    SetTextJustification(justification);
}

XText::XText(XRect const& frame, XParam* param, XRGB const& fore, XFont* font, unsigned char justification)
    : XControl(frame, "", param)
{
    SetupTextDefaults();
    SetTemplateForeColor(fore);
    SetTextJustification(justification);
    SetFont(font);
}

XText::~XText() = default;

void XText::SetupTextDefaults()
{
    m_Tracking = m_TrackMouse = m_Multiline = m_WrapPending = m_AutoShow = m_DrawShadow = false;
    SetTouchAllowed(false);
    SetTransparent(true);
    // The lookup runs only while the cache is empty, so every later label shares the first result.
    if (sDefFont == nullptr)
        sDefFont = XStyle::GetFont("medium", false);
    if (sDefFont != nullptr)
        SetFont(sDefFont);
    SetTemplateForeColor(XColorDictionary::s_GlobalColorDictionary.GetColor("label"));
}

void XText::SetupFont() {}

// ---- Text -----------------------------------------------------------------------------------

int32_t XText::GetMaxTextWidth(char const* text)
{
    XFont* font = GetFont();
    // Returns -1 when there is no font or the text is empty, so fits() accepts such text for any
    // non-negative width.
    if (font == nullptr || text == nullptr || *text == 0)
        return -1;
    XString const whole(text);
    // Only the low 16 bits of the returned value are taken as the width.
    auto width = [font](XString const& line) { return font->GetTextWidth(XUString(line), true) & 0xFFFF; };
    int const first = whole.IndexOf(kLineBreak);
    // When there is no break, or the text starts with one, the whole text is measured as a single
    // line.
    if (first <= 0)
        return width(whole);
    int32_t widest = 0;
    int start = 0;
    for (;;) {
        int const at = whole.IndexOf(start, kLineBreak);
        int const end = at < 0 ? whole.Length() : at;
        widest = std::max(widest, static_cast<int32_t>(width(whole.SubString(start, end))));
        if (at < 0)
            break;
        // The next line starts after the two-character break; the widest line measured is
        // returned.
        start = at + 2;
    }
    return widest;
}

int32_t XText::GetMaxTextHeight(char const*)
{
    // The text is ignored: the result is simply the height of the bounds.
    XRect const bounds = GetBounds(true);
    return std::abs(bounds.bottom - bounds.top);
}

void XText::GetDrawText(XUString& out)
{
    out = GetLabel();
    XParam* param = GetParam();
    XApplication* app = XApplication::GetInstance();
    // The parameter's translated value replaces the label only when both a parameter and an
    // application exist.
    if (param != nullptr && app != nullptr)
        out = app->TranslateParamStr(param, static_cast<float>(param->GetValue()));
}

bool XText::fits(XString const& text, int32_t width)
{
    return GetMaxTextWidth(text.CStr()) <= width;
}

void XText::SetLabelWrapped(char const* text)
{
    // A null text is treated as empty.
    XString const copy(text != nullptr ? text : "");
    if (!m_Multiline) {
        SetLabel(copy.CStr(), 0);
        return;
    }
    // The flag stays set, so each Show wraps the label again against the bounds as they are then.
    m_WrapPending = true;
    XRect const bounds = GetBounds(true);
    int32_t const width = std::abs(bounds.right - bounds.left);
    // Text whose widest line already fits within the width is kept unwrapped.
    SetLabel(fits(copy, width) ? copy.CStr() : wrap(copy, width).CStr(), 0);
}

// Breaks the text at spaces, and at its own line breaks where the text before them fits,
// so that each line is at most width wide. A word wider than the width ends the breaking.
XString XText::wrap(XString const& text, int32_t width)
{
    XString out;
    XString rest = text;
    int s = 0; // where the search for the next space starts
    int b = 0; // where the search for the next line break starts
    for (;;) {
        int const lineStart = s; // after the last space accepted on this line; 0 at a start
        int const space = rest.IndexOf(s, " ");
        s = space < 0 ? rest.Length() : space;
        int const lineBreak = rest.IndexOf(b, kLineBreak);
        if (lineBreak >= 0)
            b = lineBreak;

        enum class Step { TrySpace, EmitBreak, Finish } step = Step::TrySpace;
        // The next space comes before the next break. If the text up to and including the break
        // fits, that line is emitted at the break.
        if (lineBreak >= 0 && s < b) {
            if (fits(rest.SubString(0, b + 2), width)) {
                step = Step::EmitBreak;
            } else {
                b += 2; // stays inside the line, no longer a break candidate
                step = fits(rest.SubString(0, s), width) ? Step::TrySpace : Step::Finish;
            }
        } else if (lineBreak >= 0 && b < s) {
            // The break comes before the next space. Growing the line past the space is preferred;
            // if that does not fit, the line is cut at the break when the text before the break
            // fits.
            if (fits(rest.SubString(0, s + 1), width))
                step = Step::TrySpace;
            else
                step = fits(rest.SubString(0, b), width) ? Step::EmitBreak : Step::Finish;
        }

        if (step == Step::TrySpace) {
            // The line grows past this space while everything up to it fits. Otherwise it is cut
            // after the last space accepted.
            if (fits(rest.SubString(0, s), width)) {
                ++s;
                if (s >= rest.Length())
                    break;
                continue;
            }
            if (lineStart == 0)
                break; // a word wider than the label
            // Trailing spaces are dropped from the emitted line before the line break is added.
            out += rest.SubString(0, lineStart).TrimEnd(' ');
            out += kLineBreak;
            rest = rest.SubString(lineStart);
        } else if (step == Step::EmitBreak) {
            out += rest.SubString(0, b + 2);
            rest = rest.SubString(b + 2);
        } else {
            break;
        }
        s = b = 0;
        // The searches restart in the remaining text. Wrapping stops once that text is narrower
        // than the width; empty text measures -1, so it always stops.
        if (GetMaxTextWidth(rest.CStr()) < width)
            break;
    }
    out += rest;
    return out;
}

// ---- Views ----------------------------------------------------------------------------------

void XText::AttachedToWindow()
{
    // A label takes no style polish and no invoker target on attaching.
    if (m_AutoShow)
        Hide();
}

void XText::ParseDesc(XMessage& desc)
{
    XControl::ParseDesc(desc);
    m_TrackMouse = desc.GetBool("trackmouse");
    ForEachStyleWord(desc, [this](XString const& word) {
        if (word.EqualsIgnoreCase("autoshow")) {
            // Autoshow takes effect only if a parameter is already bound when the description is
            // parsed.
            if (GetParam() != nullptr)
                m_AutoShow = true;
        } else if (word.EqualsIgnoreCase("nonTransparent")) {
            SetTransparent(false);
        } else if (word.EqualsIgnoreCase("multiline")) {
            m_Multiline = true;
        }
    });
    bool shadow = false;
    // When the key is absent, the shadow setting is left unchanged.
    if (desc.FindBool("drawShadow", &shadow) == kXNoErr)
        m_DrawShadow = shadow;
}

void XText::Show()
{
    if (m_WrapPending && m_Multiline) {
        XString const label = GetLabel();
        SetLabelWrapped(label.CStr());
    }
    XControl::Show();
}

void XText::LabelChanged()
{
    // Only marks the wrap as pending; the wrap itself waits for Show.
    if (m_Multiline)
        m_WrapPending = true;
}

bool XText::IsEnabled() const
{
    // Only mouse-tracking labels count as enabled, which also decides MouseMove's first check.
    return m_TrackMouse;
}

void XText::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    GetDrawText(m_DrawText);
    XRect r = GetBounds(true);
    LoadCanvasDefaults(canvas);
    if (IsParamDisabled()) {
        XRGB const fore = GetTemplateForeColor();
        XRGB const dimmed = scaledColour(fore, 50);
        // Only red decides. For example, a template of (120,80,40) halves to (60,40,20) and is
        // used, because 60 > 30.
        if (dimmed.r > 30) {
            canvas.SetForeColor(dimmed);
        } else {
            // Too dark to dim further: brightened instead, as far as white allows.
            XRGB c = canvas.GetForeColor();
            // This uses the canvas colour, not the template colour. For example, (20,30,200) has a
            // brightest channel of 200; 300 exceeds 255, so 55 is added to give (75,85,255).
            int const brightest = std::max({c.r, c.g, c.b});
            int const add = brightest + 100 > 255 ? 255 - brightest : 100;
            c.r = static_cast<unsigned char>(c.r + add);
            c.g = static_cast<unsigned char>(c.g + add);
            c.b = static_cast<unsigned char>(c.b + add);
            canvas.SetForeColor(c);
        }
    }
    if (!IsTransparent())
        canvas.EraseRect(r);
    int32_t const flags = GetTextJustification() | (m_Multiline ? kMultiLineFlags : kSingleLineFlags);
    // The shadow is drawn first, at 40% of the current colour and one pixel down and right. The
    // text is then drawn over it in the original colour.
    if (m_DrawShadow) {
        XRGB const fore = canvas.GetForeColor();
        canvas.SetForeColor(scaledColour(fore, 40));
        moveByOne(r, 1);
        canvas.DrawString(r, m_DrawText, flags, -1);
        moveByOne(r, -1);
        canvas.SetForeColor(fore);
    }
    canvas.DrawString(r, m_DrawText, flags, -1);
}

void XText::ParamMessage(unsigned int code, XParam* param, int32_t userData)
{
    if (param == nullptr)
        return;
    // Other codes, and notices about any other parameter, go to the control.
    if ((code != kParamChanged && code != kParamInputChanged) || param != GetParam()) {
        XControl::ParamMessage(code, param, userData);
        return;
    }
    // An input change shows a hidden label and adds the auto-hide timer; TimerPulse hides the
    // label again.
    if (m_AutoShow && code == kParamInputChanged) {
        if (!IsVisible())
            Show();
        AddTimer(kXTextAutoHideTimer, kXTextAutoHidePeriod, true);
    }
    if (!IsVisible())
        return;
    XUString shown("");
    GetDrawText(shown);
    // m_DrawText holds the text last drawn, so a repaint is asked for only when the shown text
    // would change.
    if (shown == m_DrawText)
        return;
    // A transparent label's background is its parent's.
    if (XQView* parent = GetParent())
        parent->Invalidate(GetFrame());
    else
        Invalidate(GetBounds(true));
}

void XText::TimerPulse(int timerId)
{
    if (timerId != kXTextAutoHideTimer) {
        XControl::TimerPulse(timerId);
        return;
    }
    if (IsVisible())
        Hide();
}

// ---- Input ----------------------------------------------------------------------------------

bool XText::MouseDown(XPoint const& point, unsigned int button)
{
    // Tracking starts only for the left button on an enabled trackmouse label, and the label takes
    // focus.
    if (!m_TrackMouse || button != kXMouseLeft || !IsEnabled())
        return XControl::MouseDown(point, button);
    m_LastMousePoint = point;
    m_Tracking = true;
    MakeFocus(true);
    return true;
}

bool XText::MouseMove(XPoint const& point, unsigned int buttons)
{
    if (!IsEnabled())
        return XQView::MouseMove(point, buttons);
    if (!m_Tracking || !m_TrackMouse)
        return true;
    float const factor = GetDeltaFactor();
    int32_t const dx = point.x - m_LastMousePoint.x;
    int32_t const dy = point.y - m_LastMousePoint.y;
    XParam* param = GetParam();
    // Moving up steps the parameter up. For example, dy = -10 with a factor of 0.5 gives +5 steps.
    // The product is truncated, and the last point is updated on every move, so moves under
    // 1/factor pixels give no step.
    if (param != nullptr)
        param->DeltaSteps(static_cast<int32_t>(static_cast<float>(-dy) * factor), true);
    // Only on labels taller than wide, and only when there is vertical movement, does horizontal
    // movement also count. It steps the parameter, or goes to SetDelta when no parameter is bound.
    if (Height() > Width() && dy != 0) {
        if (param != nullptr)
            param->DeltaSteps(static_cast<int32_t>(static_cast<float>(-dx) * factor), true);
        else
            SetDelta(dx);
    }
    m_LastMousePoint = point;
    return true;
}

bool XText::MouseUp(XPoint const& point, unsigned int buttons)
{
    // Any button release ends tracking.
    m_Tracking = false;
    return XQView::MouseUp(point, buttons);
}

bool XText::WheelDelta(XPoint const& point, int32_t delta)
{
    if (m_TrackMouse)
        return XControl::WheelDelta(point, delta);
    XQView* parent = GetParent();
    // A label without trackmouse passes the wheel to its parent and reports false when it has
    // none.
    return parent != nullptr && parent->WheelDelta(point, delta);
}

int32_t XText::GetPartCursor(XPoint const& point)
{
    if (m_TrackMouse)
        return kUpDownCursor;
    if (XQView* parent = GetParent()) {
        XPoint inParent = point;
        // The parent chooses the cursor, so the point is converted into its coordinates first.
        ConvertToParent(&inParent);
        return parent->GetPartCursor(inParent);
    }
    return XQView::GetPartCursor(point);
}

bool XText::TouchDown(XPoint const&)
{
    XParam* param = GetParam();
    // Only a parameter-bound label handles touches. It posts the top-level view and the parameter
    // to the application.
    if (param == nullptr)
        return false;
    if (XApplication* app = XApplication::GetInstance()) {
        XMessage touched(kXMsgTextTouched);
        touched.AddPointer("pView", GetTopLevelView());
        touched.AddPointer("param", param);
        app->PostMessage(&touched);
    }
    return true;
}
