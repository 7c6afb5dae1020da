/*
 * Implements the push button: construction, appearance, and mouse, keyboard and timer input. Every
 * constructor runs SetupButtonDefaults first; images then come from SetImages or ParseDesc. A
 * press runs from MouseDown through MouseMove to MouseUp, with m_IsDown, m_PointerInside,
 * m_PendingPress and m_DownButtons carrying its state between calls. Parameter buttons (a
 * parameter and no message) bracket a press with begin and end input events and write their value
 * on release inside, on a swipe, or while held if momentary. Other buttons light through SetValue
 * and Invoke their message. Radio groups are rebuilt on demand from siblings for tab stops and
 * arrow keys.
 */
#include "gui/controls/XButton.h"

#include <cstdint>
#include <cstdlib>

#include "foundation/XClock.h"
#include "foundation/XThreadLock.h"
#include "gui/controls/XSynchBlinker.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XFont.h"
#include "gui/views/XImage.h"
#include "gui/views/XResourceMgr.h"
#include "gui/views/XStyle.h"
#include "model/XParam.h"
#include "runtime/XApplication.h"
#include "runtime/XMessage.h"

namespace {

// The button font, looked up once for every button (and again after a reset).
XRememberedFont sDefButtonFont;

// Null and empty names give null without asking the resource manager.
XImage* imageNamed(char const* name)
{
    if (name == nullptr || *name == 0)
        return nullptr;
    return XResourceMgr::Instance()->GetImage(XString(name));
}

} // namespace

void ResetButtonFont()
{
    // The emptied font makes the next SetupButtonDefaults look the font up again.
    sDefButtonFont = XRememberedFont();
}

XString FormatArrayImageName(XMessage& desc, char const* name)
{
    // A null name counts as empty.
    XString const text(name != nullptr ? name : "");
    // Starting at -1 keeps the index negative when the lookup fails, so the name is returned
    // unchanged.
    int index = -1;
    // The name is returned as given when it has no "%d", when the description has no
    // "currentArrayIndex", or when that index is negative; otherwise ReplaceIndexMarkers builds
    // it.
    if (text.IndexOf("%d") < 0 || desc.FindInt32("currentArrayIndex", &index) != kXNoErr || index < 0)
        return text;
    return ReplaceIndexMarkers(text, index, false);
}

// ---- Construction ---------------------------------------------------------------------------

XButton::XButton()
{
    SetupButtonDefaults();
}

XButton::XButton(XRect const& frame, char const* label) : XControl(frame, label, static_cast<XParam*>(nullptr))
{
    SetupButtonDefaults();
}

XButton::XButton(XRect const& frame, char const* label, XMessage const& message) : XControl(frame, label, message)
{
    SetupButtonDefaults();
}

XButton::XButton(XRect const& frame, char const* label, XMessage const& message, char const* dim, char const* lit,
                 char const* pressed)
    : XControl(frame, label, message)
{
    SetupButtonDefaults();
    // SetImages must come after SetupButtonDefaults, which nulls all three image pointers.
    SetImages(dim, lit, pressed);
}

XButton::XButton(XString const& text, XParam* param) : XControl(text, param)
{
    SetupButtonDefaults();
}

XButton::XButton(char const* dim, char const* lit, XRect const& frame)
    : XControl(frame, "", static_cast<XParam*>(nullptr))
{
    SetupButtonDefaults();
    SetImages(dim, lit, nullptr);
}

XButton::XButton(XRect const& frame, char const* label, char const* dim, char const* lit, char const* pressed)
    : XControl(frame, label, static_cast<XParam*>(nullptr))
{
    SetupButtonDefaults();
    SetImages(dim, lit, pressed);
}

XButton::XButton(XRect const& frame, char const* label, XParam* param) : XControl(frame, label, param)
{
    SetupButtonDefaults();
}

XButton::XButton(XRect const& frame, char const* label, XParam* param, char const* dim, char const* lit,
                 char const* pressed)
    : XControl(frame, label, param)
{
    SetupButtonDefaults();
    SetImages(dim, lit, pressed);
}

XButton::XButton(XRect const& frame, XParam* param, char const* dim, char const* lit, char const* pressed)
    : XControl(frame, "", param)
{
    SetupButtonDefaults();
    SetImages(dim, lit, pressed);
}

XButton::XButton(XRect const& frame, char const* label, char const* command, char const* dim, char const* lit,
                 char const* pressed)
    : XControl(frame, label, static_cast<XParam*>(nullptr))
{
    SetupButtonDefaults();
    SetImages(dim, lit, pressed);
    // The command is set after the defaults so nothing resets it.
    SetCommandString(XString(command));
}

XButton::XButton(XRect const& frame, char const* label, char const* command)
    : XControl(frame, label, static_cast<XParam*>(nullptr))
{
    SetupButtonDefaults();
    SetCommandString(XString(command));
}

XButton::~XButton()
{
    // A blinker that outlived the button must not repaint it.
    if (gSynchBlinker != nullptr)
        gSynchBlinker->RemoveBlinker(this);
}

void XButton::SetupButtonDefaults()
{
    GetSynchBlinker();
    m_MatchValue = 0.0f;
    m_IsDown = m_Momentary = m_DoesntLightUp = m_UseMatchValue = m_NoFocus = m_RepeatClick = false;
    m_LitColor = XRGB(255, 255, 100, 255);
    m_DimColor = XRGB(223, 224, 225, 255);
    m_LitTextColor = XRGB(0, 0, 0, 255);
    m_TextColor = XRGB(0, 0, 0, 255);
    m_ImageDim = m_ImageLit = m_ImagePressed = nullptr;
    m_DrawLabel = true;
    m_DownButtons = 0;
    m_ThirdState = false;
    m_LabelFrame = XRect(0, 0, 0, 0);

    // The first skin name wins; the second is tried only when it is missing. If neither is found,
    // the default set above stays.
    if (!FindSkinColor("genButtonTextColor", m_TextColor))
        FindSkinColor("buttonText", m_TextColor);
    if (!FindSkinColor("genButtonTextLitColor", m_LitTextColor))
        FindSkinColor("buttonTextLit", m_LitTextColor);
    FindSkinColor("buttonDim", m_DimColor);
    FindSkinColor("buttonLit", m_LitColor);

    // The lookup runs only while the shared font is empty: "button", then "small". If both fail,
    // each later button tries again and keeps its inherited font.
    if (sDefButtonFont == nullptr) {
        sDefButtonFont = XStyle::GetFont("button", false);
        if (sDefButtonFont == nullptr)
            sDefButtonFont = XStyle::GetFont("small", true);
    }
    if (sDefButtonFont != nullptr)
        SetFont(sDefButtonFont);
    SetSwipeable(true);
    // Space and Return press a button that has the focus, and Tab reaches it.
    setWantsKeyboardFocus(true);
}

// ---- Images, labels, colours ----------------------------------------------------------------

void XButton::SetImages(char const* dim, char const* lit, char const* pressed)
{
    // The dim image is always replaced, by null for an empty name. Lit and pressed change only
    // when a name is given.
    m_ImageDim = imageNamed(dim);
    if (m_ImageDim != nullptr) {
        // One pixel short of the image until attaching sizes the button to it.
        XRect const frame = GetFrame();
        // A 32x16 image at (10,10) gives right 41 and bottom 25; AttachedToWindow later widens
        // this to 42 and 26.
        SetFrame(XRect(frame.left, frame.top, frame.left + m_ImageDim->GetWidth() - 1,
                       frame.top + m_ImageDim->GetHeight() - 1));
    }
    if (lit != nullptr && *lit != 0)
        m_ImageLit = imageNamed(lit);
    if (pressed != nullptr && *pressed != 0)
        m_ImagePressed = imageNamed(pressed);
    Invalidate(GetBounds(true));
}

// Stores the pointers only: no frame change and no repaint.
void XButton::SetImageFields(XImage* dim, XImage* lit, XImage* pressed)
{
    m_ImageDim = dim;
    m_ImageLit = lit;
    m_ImagePressed = pressed;
}

XString XButton::GetDrawLabel(bool lit) const
{
    if (!m_DrawLabel)
        return XString();
    if (lit && m_LitLabel.Length() != 0)
        return m_LitLabel;
    return GetLabel();
}

void XButton::SetLitLabel(XUString const& text)
{
    m_LitLabel = text;
}

void XButton::SetLitLabel(char const* text)
{
    XApplication* app = XApplication::GetInstance();
    m_LitLabel = app != nullptr ? app->Translate(GetLanguageContextStr().CStr(), text) : XString(text);
}

XRect XButton::GetDrawBounds(bool) const
{
    return GetBounds(true);
}

XRect XButton::GetLabelFrame() const
{
    // A label frame counts only when both its width and height are non-zero. The default all-zero
    // rect falls back to the whole button.
    if (std::abs(m_LabelFrame.right - m_LabelFrame.left) != 0 && std::abs(m_LabelFrame.bottom - m_LabelFrame.top) != 0)
        return m_LabelFrame;
    return GetDrawBounds(true);
}

XPoint XButton::GetPreferredSize(bool)
{
    XFont* font = GetFont();
    if (font == nullptr)
        return XPoint(0, 0);
    auto const width = static_cast<uint16_t>(font->GetTextWidth(XUString(GetLabel()), true));
    auto const height = static_cast<uint16_t>(font->GetTextHeight(true));
    // Sizes are cut to 16 bits, then margins are added: a 60x12 label asks for 76x20.
    return XPoint(width + 16, height + 8);
}

void XButton::MakeDefault(bool) {}

// ---- Lit state, match value, third state ----------------------------------------------------

bool XButton::IsLit(uint32_t value)
{
    // In the third state the blinker alone decides, and the button is lit while the blink phase is
    // false.
    if (m_ThirdState)
        return gSynchBlinker != nullptr && !gSynchBlinker->GetBlinkPhase();
    if (m_UseMatchValue)
        return value == SaturateToUInt32(m_MatchValue);
    return value != 0;
}

void XButton::UseMatchValue(bool use, float match)
{
    m_MatchValue = match;
    m_UseMatchValue = use;
    // The value is resynced from the parameter only when match mode is turned on.
    if (GetParam() != nullptr && use)
        SetValue(SaturateToUInt32(GetParam()->GetValue()));
}

void XButton::SetMatchValue(float match)
{
    m_MatchValue = match;
    m_UseMatchValue = true;
    if (GetParam() != nullptr)
        SetValue(SaturateToUInt32(GetParam()->GetValue()));
}

void XButton::EnterThirdState()
{
    if (gSynchBlinker != nullptr)
        gSynchBlinker->AddBlinker(this);
}

void XButton::ExitThirdState()
{
    if (gSynchBlinker != nullptr)
        gSynchBlinker->RemoveBlinker(this);
}

void XButton::SetValue(uint32_t value)
{
    XControl::SetValue(value);
    // Match buttons and buttons without a parameter never enter the third state.
    if (m_UseMatchValue || GetParam() == nullptr)
        return;
    // A parameter value of 2.0 or more blinks; 1.0 leaves the blinking state.
    bool const third = GetParam()->GetValue() >= 2.0;
    // Acting only on a change keeps the button from being registered with the blinker twice.
    if (third == m_ThirdState)
        return;
    m_ThirdState = third;
    if (third)
        EnterThirdState();
    else
        ExitThirdState();
    Invalidate(GetBounds(true));
}

uint32_t XButton::GetControlPixelSize()
{
    return GetParam() != nullptr ? GetParam()->GetNumSteps() : 1u;
}

// ---- Views and descriptions -----------------------------------------------------------------

void XButton::AttachedToWindow()
{
    // The parent's background is taken before the base attach runs.
    if (XQView* parent = GetParent())
        SetTemplateBackColor(parent->GetTemplateBackColor());
    XControl::AttachedToWindow();
    if (m_ImageDim != nullptr) {
        XRect const frame = GetFrame();
        // Now the full image size: a 32-pixel image makes right equal left + 32. An image with
        // alpha clears opacity so the parent shows through.
        SetFrame(XRect(frame.left, frame.top, frame.left + m_ImageDim->GetWidth(),
                       frame.top + m_ImageDim->GetHeight()));
        if (m_ImageDim->hasAlphaChannel())
            setOpaque(false);
    }
}

void XButton::ParseDesc(XMessage& desc)
{
    int match = 0;
    // The description gives an integer match value, which is converted to float.
    if (desc.FindInt32("matchvalue", &match) == kXNoErr)
        UseMatchValue(true, static_cast<float>(match));
    XControl::ParseDesc(desc);
    readColours(desc);
    // Style words match without regard to case. "noFocus" goes through SetNoFocus so keyboard
    // focus is dropped as well.
    ForEachStyleWord(desc, [this](XString const& word) {
        if (word.EqualsIgnoreCase("momentary"))
            m_Momentary = true;
        else if (word.EqualsIgnoreCase("noFocus"))
            SetNoFocus(true);
        else if (word.EqualsIgnoreCase("repeatClick"))
            m_RepeatClick = true;
    });
    bool flag = false;
    if (desc.FindBool("doesntLightUp", &flag) == kXNoErr)
        m_DoesntLightUp = flag;
    if (desc.FindBool("drawLabel", &flag) == kXNoErr)
        m_DrawLabel = flag;
    char const* litLabel = nullptr;
    if (desc.FindString("litLabel", &litLabel) == kXNoErr)
        SetLitLabel(litLabel);
    XRect labelFrame;
    if (desc.FindRect("labelFrame", labelFrame) == kXNoErr)
        SetLabelFrame(labelFrame);
    readImageNames(desc);
}

void XButton::readColours(XMessage& desc)
{
    XRGB colour;
    if (desc.FindColor("color1", colour) == kXNoErr)
        m_DimColor = colour;
    // Short-circuiting makes "hiliteforecolor" win over "color2"; the other pairs work the same
    // way.
    if (desc.FindColor("hiliteforecolor", colour) == kXNoErr || desc.FindColor("color2", colour) == kXNoErr)
        m_LitColor = colour;
    if (desc.FindColor("textcolor", colour) == kXNoErr || desc.FindColor("color3", colour) == kXNoErr)
        m_TextColor = colour;
    if (desc.FindColor("textlitcolor", colour) == kXNoErr || desc.FindColor("color4", colour) == kXNoErr)
        m_LitTextColor = colour;
}

void XButton::readImageNames(XMessage& desc)
{
    char const* name = nullptr;
    // Entries 0, 1 and 2 of "imagename" are the dim, lit and pressed images, each passed through
    // FormatArrayImageName.
    if (desc.FindString("imagename", &name, 0) == kXNoErr)
        m_ImageDim = imageNamed(FormatArrayImageName(desc, name).CStr());
    // The frame follows the dim image even when this description named none and an earlier one
    // did.
    if (m_ImageDim != nullptr) {
        XRect const frame = GetFrame();
        SetFrame(XRect(frame.left, frame.top, frame.left + m_ImageDim->GetWidth(),
                       frame.top + m_ImageDim->GetHeight()));
    }
    if (desc.FindString("imagename", &name, 1) == kXNoErr)
        m_ImageLit = imageNamed(FormatArrayImageName(desc, name).CStr());
    if (desc.FindString("imagename", &name, 2) == kXNoErr)
        m_ImagePressed = imageNamed(FormatArrayImageName(desc, name).CStr());
}

void XButton::ParamMessage(unsigned int code, XParam* param, int32_t userData)
{
    if (param == nullptr)
        return;
    bool const valueNotice = code == kParamChanged || code == kParamInputChanged;
    // Only value notices for this button's own parameter are handled here; everything else goes to
    // the base class.
    if (!valueNotice || param != GetParam()) {
        XControl::ParamMessage(code, param, userData);
        return;
    }
    if (IsOutputDisabled())
        return;
    // A match button takes the value itself so IsLit can compare it with the match value.
    if (m_UseMatchValue)
        SetValue(SaturateToUInt32(param->GetValue()));
    else
        XControl::ParamMessage(code, param, userData);
}

void XButton::SetNoFocus(bool noFocus)
{
    m_NoFocus = noFocus;
    setWantsKeyboardFocus(!noFocus);
}

bool XButton::IsPressedInside() const
{
    return m_IsDown && m_PointerInside;
}

void XButton::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    LoadCanvasDefaults(canvas);
    uint32_t const value = GetValue();
    SetDrawnValue(value);
    // A held button looks pressed only while the pointer is over it: let go there, it acts.
    bool const down = GetParam() != nullptr ? IsPressedInside() : value != 0 && (!m_IsDown || m_PointerInside);
    XRect r = GetDrawBounds(true);
    if (down) {
        // The pressed face moves one pixel right and down.
        ++r.left;
        ++r.top;
        ++r.right;
        ++r.bottom;
    }
    if (XStyle* style = GetStyle())
        style->DrawButton(this, r, canvas, IsLit(value), down);
}

// ---- Input ----------------------------------------------------------------------------------

void XButton::sendInputEvent(int32_t type, float value)
{
    // The caller must ensure there is a parameter. Every caller is a parameter-button path, or
    // commitPress, which runs only when such a press is pending.
    XParamEvent const event{type, value, XGetTicks(), 1};
    GetParam()->ReadInputEvent(event);
}

void XButton::commitPress()
{
    // Clearing the flag first means a press committed during a swipe is not written again at
    // release.
    m_PendingPress = false;
    if (m_UseMatchValue)
        sendInputEvent(kParamEventValue, m_MatchValue);
    else
        sendInputEvent(kParamEventSteps, GetParamDelta());
}

bool XButton::MouseDown(XPoint const& point, unsigned int button)
{
    // A second press while one is held, or any press while disabled, is refused.
    if (m_IsDown || !IsEnabled())
        return false;
    if (button != kXMouseLeft)
        return XControl::MouseDown(point, button);
    if (!m_NoFocus)
        MakeFocus(true);
    downSignal.emit();
    // The edge counts as inside. A press outside leaves the button not held.
    m_IsDown = ContainsWithEdges(GetBounds(true), point);
    m_PointerInside = m_IsDown;
    m_DownButtons = kXMouseLeft;
    if (isParamButton()) {
        if (XQView* top = GetTopLevelView())
            top->SetSwipeChild(this);
        sendInputEvent(kParamEventBegin, 0.0f);
        if (m_Momentary) {
            // A momentary press falls through below, so it also lights and may start the repeat
            // timer.
            GetParam()->ReadValue(1.0, true);
        } else {
            // The value is written at a release over the button, so a press can be taken
            // back by letting go elsewhere.
            m_PendingPress = m_IsDown;
            Invalidate(GetBounds(true));
            return true;
        }
    }
    // The repeat timer runs only for held buttons without a parameter that have "repeatClick".
    if (m_IsDown && GetParam() == nullptr && m_RepeatClick)
        AddTimer(kXButtonRepeatTimer, kXButtonRepeatPeriod, false);
    if (!m_DoesntLightUp)
        SetValue(1);
    return true;
}

bool XButton::swipesOn()
{
    XQView* top = GetTopLevelView();
    // Only the swipe child can swipe. The family is the view name, else the label, and an empty
    // family never swipes.
    if (top == nullptr || top->GetSwipeChild() != this)
        return false;
    XString family(GetName());
    if (family.Length() == 0)
        family = GetLabel();
    if (family.Length() == 0)
        return false;
    XList<XQView> members;
    top->GetSwipeChildren(GetParam(), family.CStr(), members);
    // At least one other member with the same parameter and family is needed.
    for (XQView* member : members)
        if (member != this)
            return true;
    return false;
}

bool XButton::MouseMove(XPoint const& point, unsigned int buttons)
{
    if (!IsEnabled())
        return XQView::MouseMove(point, buttons);
    if (!m_IsDown)
        return true;
    bool const inside = ContainsWithEdges(GetBounds(true), point);
    // The button repaints only when the pointer crosses its edge.
    if (inside != m_PointerInside) {
        m_PointerInside = inside;
        Invalidate(GetBounds(true));
    }
    // Dragged off towards like buttons, the press becomes a swipe: it takes effect here,
    // and the swipe carries the new value across (it starts again from this value).
    if (!inside && m_PendingPress && swipesOn()) {
        commitPress();
        GetTopLevelView()->SetSwipeChild(this);
    }
    return true;
}

bool XButton::MouseUp(XPoint const& point, unsigned int buttons)
{
    // A release that names no button still ends the press: otherwise the button would stay
    // down and refuse every later press.
    if (buttons == 0 && m_IsDown)
        buttons = m_DownButtons;
    // A release of a different button is ignored.
    if (buttons != m_DownButtons)
        return false;
    if (!m_IsDown)
        return XQView::MouseUp(point, buttons);
    m_IsDown = false;
    m_PointerInside = false;
    RemoveTimer(kXButtonRepeatTimer);
    bool const inside = ContainsWithEdges(GetBounds(true), point);
    // The pending flag is taken and cleared before the early returns, so it cannot carry into the
    // next press.
    bool const pending = m_PendingPress;
    m_PendingPress = false;
    if (m_DownButtons != kXMouseLeft || !IsEnabled())
        return XQView::MouseUp(point, buttons);
    XQView* top = GetTopLevelView();
    // The swipe ends with the press.
    if (top != nullptr && top->GetSwipeChild() == this)
        top->SetSwipeChild(nullptr);
    // A momentary button returns to 0, and a toggle commits only for a pending press released
    // inside. The end event is always sent.
    if (isParamButton()) {
        if (m_Momentary)
            GetParam()->ReadValue(0.0, true);
        else if (pending && inside)
            commitPress();
        sendInputEvent(kParamEventEnd, 0.0f);
        Invalidate(GetBounds(true));
    } else {
        if (!m_DoesntLightUp)
            SetValue(0);
        // A button without a parameter unlights either way and invokes only on a release inside.
        if (inside) {
            if (!m_DoesntLightUp)
                Invalidate(GetBounds(true));
            Invoke(nullptr);
        } else {
            Invalidate(GetBounds(true));
        }
    }
    // Let go elsewhere, the press is taken back: no signal.
    if (inside) {
        upSignal.emit();
        clickSignal.emit();
    }
    return true;
}

bool XButton::WheelDelta(XPoint const&, int32_t)
{
    return false;
}

void XButton::TimerPulse(int timerId)
{
    if (timerId != kXButtonRepeatTimer) {
        XControl::TimerPulse(timerId);
        return;
    }
    // A released, hidden or non-repeating button lets the pulse pass; MouseUp removes the timer
    // itself.
    if (!m_IsDown || !IsVisible() || !m_RepeatClick)
        return;
    XPoint where;
    unsigned int buttons = 0;
    GetMouse(where, buttons);
    if (buttons > 1 || !IsEnabled() || GetParam() != nullptr)
        return;
    // The repeat invokes only while the pointer is over the button.
    if (ContainsWithEdges(GetBounds(true), where))
        Invoke(nullptr);
}

void XButton::ClickFromKeyboard()
{
    downSignal.emit();
    // The whole press and release run at once; a momentary button writes 1 and then 0 immediately.
    if (isParamButton()) {
        sendInputEvent(kParamEventBegin, 0.0f);
        if (m_Momentary) {
            GetParam()->ReadValue(1.0, true);
            GetParam()->ReadValue(0.0, true);
        } else {
            commitPress();
        }
        sendInputEvent(kParamEventEnd, 0.0f);
    } else {
        SetValue(1);
        Invalidate(GetBounds(true));
        Invoke(nullptr);
        SetValue(0);
    }
    Invalidate(GetBounds(true));
    upSignal.emit();
    clickSignal.emit();
}

bool XButton::inRadioGroupWith(XButton* other)
{
    // Hidden and disabled siblings are left out, so arrow keys skip them.
    return other != this && other != nullptr && other->m_UseMatchValue && m_UseMatchValue
           && other->GetParent() == GetParent() && other->GetParam() == GetParam() && other->IsVisible()
           && other->IsEnabled();
}

std::vector<XButton*> XButton::radioGroup()
{
    std::vector<XButton*> group;
    XQView* parent = GetParent();
    if (parent == nullptr || !m_UseMatchValue || GetParam() == nullptr)
        return group;
    for (int i = 0; i < parent->getNumChildComponents(); ++i) {
        // Children that are not buttons cast to null, which inRadioGroupWith rejects. This button
        // is always added, so the group keeps child order.
        auto* button = dynamic_cast<XButton*>(parent->getChildComponent(i));
        if (button == this || inRadioGroupWith(button))
            group.push_back(button);
    }
    return group;
}

bool XButton::IsTabStop()
{
    if (!XControl::IsTabStop())
        return false;
    // Of a radio group only one member is a stop: the chosen one, else the first; the
    // arrow keys move within the group.
    std::vector<XButton*> const group = radioGroup();
    if (group.size() < 2)
        return true;
    // The first lit member decides which member is the stop.
    for (XButton* member : group)
        if (member->IsLit(member->GetValue()))
            return member == this;
    return group.front() == this;
}

bool XButton::KeyDown(XKey key, KeyModifier const& modifiers)
{
    // Keys with Control or Alt are left unhandled.
    if (modifiers.HasControl() || modifiers.HasAlt())
        return false;
    if (!IsEnabled())
        return XQView::KeyDown(key, modifiers);
    if (key == kXKeyReturn || key == kXKeySpace) {
        ClickFromKeyboard();
        return true;
    }
    if (key == kXKeyLeft || key == kXKeyUp || key == kXKeyRight || key == kXKeyDown) {
        std::vector<XButton*> const group = radioGroup();
        if (group.size() < 2)
            return XQView::KeyDown(key, modifiers);
        auto const count = static_cast<int>(group.size());
        int at = 0;
        // The loop ends because a group of two or more always contains this button.
        while (group[static_cast<size_t>(at)] != this)
            ++at;
        bool const back = key == kXKeyLeft || key == kXKeyUp;
        // Stepping wraps: with 3 members, going back from index 0 gives (0 + 2) % 3 = 2, and going
        // forward from 2 gives 0.
        XButton* next = group[static_cast<size_t>((at + (back ? count - 1 : 1)) % count)];
        next->MakeFocus(true);
        next->ClickFromKeyboard();
        return true;
    }
    if (GetParam() != nullptr)
        return XQView::KeyDown(key, modifiers);
    // Any other key on a button without a parameter first clears its value.
    SetValue(0);
    return XControl::KeyDown(key, modifiers);
}
