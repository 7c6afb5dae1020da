#pragma once
// XButton: the push button. The left mouse button, Enter, its bound parameter or a timer
// switch it between off, on (lit) and, for parameter values of 2.0 and more, a third,
// blinking state. What it does depends on what it is given:
//  - a parameter and no message: a press sends input events to the parameter (its match
//    value, a step by the parameter delta, or 1.0 while held and 0.0 after for a momentary
//    button); the lit state follows the parameter;
//  - a message (or command): a release inside invokes it, and with "repeatClick" every
//    200 ms while held over the button;
//  - neither: it lights while held, and clients listen to its signals.
// The style paints it (XStyle::DrawButton) from its images, labels and four colours.
// Everything runs on the main thread.

#include <cstdint>
#include <vector>

#include "foundation/XString.h"
#include "foundation/XUString.h"
#include "gui/controls/XControl.h"
#include "runtime/XSignal.h"

class XImage;

// Timer of a held repeat-click button.
constexpr int32_t kXButtonRepeatTimer = 1001;
constexpr uint32_t kXButtonRepeatPeriod = 200;

using XButtonSignal = sigslot::signal0<sigslot::multi_threaded_local>;

class XButton : public XControl
{
public:
    XButton();
    XButton(XRect const& frame, char const* label);
    XButton(XRect const& frame, char const* label, XMessage const& message);
    XButton(XRect const& frame, char const* label, XMessage const& message, char const* dim, char const* lit,
            char const* pressed);
    XButton(XString const& text, XParam* param);
    XButton(char const* dim, char const* lit, XRect const& frame);
    XButton(XRect const& frame, char const* label, char const* dim, char const* lit, char const* pressed);
    XButton(XRect const& frame, char const* label, XParam* param);
    XButton(XRect const& frame, char const* label, XParam* param, char const* dim, char const* lit,
            char const* pressed);
    // The image button of the panel; a null parameter must be written as (XParam*)nullptr.
    XButton(XRect const& frame, XParam* param, char const* dim, char const* lit, char const* pressed);
    // A command button: a release inside runs the command of that name.
    XButton(XRect const& frame, char const* label, char const* command, char const* dim, char const* lit,
            char const* pressed);
    XButton(XRect const& frame, char const* label, char const* command);
    // Leaves the blinker's list.
    ~XButton() override;

    // Emitted at every accepted left press; at a release over the button upSignal, then
    // clickSignal. A press let go elsewhere is taken back and emits neither. Space and
    // Return on a focused button emit all three, as a click does.
    XButtonSignal downSignal;
    XButtonSignal upSignal;
    XButtonSignal clickSignal;

    // ---- Images, labels, colours ---------------------------------------------------------
    // Images by name from the resource manager (an empty name leaves lit and pressed as
    // they were); the frame takes the dim image's size, one pixel short until attached.
    void SetImages(char const* dim, char const* lit, char const* pressed);
    XImage* GetImageDim() const { return m_ImageDim; }
    XImage* GetImageLit() const { return m_ImageLit; }
    XImage* GetImagePressed() const { return m_ImagePressed; }
    // Nothing when the label is not drawn; the lit label when lit and there is one.
    XString GetDrawLabel(bool lit) const;
    void SetLitLabel(XUString const& text);
    // Translated in the view's language context.
    void SetLitLabel(char const* text);
    XRect GetDrawBounds(bool unused = true) const;
    // The label's rectangle, or the whole button when none is set.
    XRect GetLabelFrame() const;
    void SetLabelFrame(XRect const& frame) { m_LabelFrame = frame; }
    // Label size in the view's font plus margins; (0, 0) without a font.
    virtual XPoint GetPreferredSize(bool unused);
    virtual void MakeDefault(bool);
    XRGB GetLitColor() const { return m_LitColor; }
    XRGB GetDimColor() const { return m_DimColor; }
    XRGB GetLitTextColor() const { return m_LitTextColor; }
    XRGB GetTextColor() const { return m_TextColor; }
    void SetLitColor(XRGB const& color) { m_LitColor = color; }
    void SetDimColor(XRGB const& color) { m_DimColor = color; }
    void SetLitTextColor(XRGB const& color) { m_LitTextColor = color; }
    void SetTextColor(XRGB const& color) { m_TextColor = color; }

    // ---- Lit state, match value, third state ---------------------------------------------
    // Lit in the blink phase in the third state; with a match value, when the value is the
    // match value made unsigned; otherwise when the value is not 0.
    virtual bool IsLit(uint32_t value);
    virtual void UseMatchValue(bool use, float match);
    virtual void SetMatchValue(float match);
    virtual float GetMatchValue() const { return m_MatchValue; }
    bool UsesMatchValue() const { return m_UseMatchValue; }
    virtual void EnterThirdState();
    virtual void ExitThirdState();
    bool IsInThirdState() const { return m_ThirdState; }
    bool IsDown() const { return m_IsDown; }
    // Held with the pointer over it: what a release now would act on, and the pressed look.
    bool IsPressedInside() const;
    // "noFocus": a press does not take the focus, and Tab passes the button by.
    void SetNoFocus(bool noFocus);
    // What Space and Return do: a whole press and release over the button (the parameter's
    // input, or the message), with its three signals.
    void ClickFromKeyboard();
    bool IsMomentary() const { return m_Momentary; }
    bool RepeatsClicks() const { return m_RepeatClick; }

    // ---- Control and view operations -----------------------------------------------------
    void AttachedToWindow() override;
    // "matchvalue", the control's keys, the colours, "style" (momentary, noFocus,
    // repeatClick), "doesntLightUp", "drawLabel", "litLabel", "labelFrame", "imagename".
    void ParseDesc(XMessage& desc) override;
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;
    void Draw(XCanvas& canvas) override;
    // Space and Return click; the arrow keys move through a radio group (buttons of one
    // parent on one parameter with match values) and choose the member they reach.
    bool KeyDown(XKey key, KeyModifier const& modifiers) override;
    // Of a radio group, only the chosen member (else the first) is a tab stop.
    bool IsTabStop() override;
    bool MouseDown(XPoint const& point, unsigned int button) override;
    bool MouseMove(XPoint const& point, unsigned int buttons) override;
    bool MouseUp(XPoint const& point, unsigned int buttons) override;
    bool WheelDelta(XPoint const& point, int32_t delta) override;
    // The control's, then the third state from the parameter (not for match buttons).
    void SetValue(uint32_t value) override;
    // The parameter's step count (its value is the step index); 1 without one.
    uint32_t GetControlPixelSize() override;
    // The repeat click.
    void TimerPulse(int timerId) override;

protected:
    // Every constructor ends with it: blinker, defaults, dictionary colours, the shared
    // button font, swipeable.
    void SetupButtonDefaults();
    // Marks the press down; a later release ends it.
    void SetDown(bool down) { m_IsDown = down; }
    bool DoesntLightUp() const { return m_DoesntLightUp; }
    void SetImageFields(XImage* dim, XImage* lit, XImage* pressed);

private:
    // A parameter button sends its input to the parameter; others light and invoke.
    bool isParamButton() { return GetParam() != nullptr && GetMessage() == nullptr; }
    void sendInputEvent(int32_t type, float value);
    // The match value or the step a press writes into the parameter.
    void commitPress();
    // Whether a swipe from this button reaches like buttons.
    bool swipesOn();
    bool inRadioGroupWith(XButton* other);
    // This button and the other members of its radio group, in child order; empty when it
    // is in none.
    std::vector<XButton*> radioGroup();
    void readColours(XMessage& desc);
    void readImageNames(XMessage& desc);

    float m_MatchValue = 0.0f;
    bool m_IsDown = false;
    bool m_PointerInside = false; // while down: the pointer is over the button
    bool m_PendingPress = false;  // a parameter press not yet written (until the release)
    bool m_Momentary = false;
    bool m_DoesntLightUp = false;
    bool m_UseMatchValue = false;
    bool m_NoFocus = false;
    bool m_RepeatClick = false;
    XRGB m_LitColor{255, 255, 100, 255};
    XRGB m_DimColor{223, 224, 225, 255};
    XRGB m_LitTextColor{0, 0, 0, 255};
    XRGB m_TextColor{0, 0, 0, 255};
    XImage* m_ImageDim = nullptr;     // the resource manager's
    XImage* m_ImageLit = nullptr;
    XImage* m_ImagePressed = nullptr;
    bool m_DrawLabel = true;
    uint32_t m_DownButtons = 0;
    XString m_LitLabel;
    bool m_ThirdState = false;
    XRect m_LabelFrame{0, 0, 0, 0};
};

// Forgets the shared button font, so the next button looks it up again (after the font
// cache was emptied).
void ResetButtonFont();

// The image name a description gives, with "%d" replaced by "currentArrayIndex" when that
// is 0 or more. The name is data: it is never used as a format.
XString FormatArrayImageName(XMessage& desc, char const* name);
