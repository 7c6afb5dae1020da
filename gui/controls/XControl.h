#pragma once
// XControl: the base of every view that shows or edits a parameter, and of every view that
// sends a message when the user acts on it. It is a view and an invoker at once: the view
// shows a control value derived from the bound parameter and takes the user's input, the
// invoker holds the message the control sends and its target.
//
// The control never owns its parameters; it watches them. A second, optional parameter,
// the disable parameter, switches the control off while its value is one of the disable
// values.
//
// The control value changes on the main thread only. A parameter set by automation on
// another thread queues its controls (ParamAutomationMessage, any thread); the GUI
// application's idle work refreshes them (IdleAutomationUpdates). That queue, under its
// own lock, is the only state of the controls shared between threads.

#include <atomic>
#include <cstdint>

#include "foundation/XArrays.h"
#include "foundation/XString.h"
#include "gui/views/XQView.h"
#include "runtime/XInvoker.h"
#include "runtime/XMessage.h"

class XParam;

// Messages the control base handles or sends.
constexpr unsigned int kXMsgSetLabel = 0x6C61626C;   // 'labl': string "label"
constexpr unsigned int kXMsgFocusChange = 0x66706368; // 'fpch': pointer "pParam", to the application

class XControl : public XQView, public XInvoker
{
public:
    // Targets the application object; no message (the view factory's form).
    XControl();
    // No target; a copy of the message becomes the invoke message.
    XControl(XRect const& frame, char const* label, XMessage const& message);
    // No message and no target; bound to the parameter.
    XControl(XRect const& frame, char const* label, XParam* param);
    // Targets the application object; bound to the parameter, the value left at 0.
    XControl(XString const& name, XParam* param);
    // Stops both watches and leaves the automation queue.
    ~XControl() override;

    // The fields back to their start values (not the automation flag).
    void InitControlMembers();

    // ---- Binding -------------------------------------------------------------------------
    // Watches the parameter (the first notice at once, so the control shows its value) and
    // runs ChangedParam; null unbinds and sets the value to 0.
    void SetParam(XParam* param);
    XParam* GetParam() override;
    // Hook for subclasses after the bound parameter changed.
    virtual void ChangedParam(XParam* param);
    // Watches the disable parameter; its disable values become the single value v.
    virtual void SetDisableParam(XParam* param, double v);
    virtual XParam* GetDisableParam();
    virtual void AddDisableParamVal(int32_t v);
    virtual void SetDisableParamVal(int32_t v);
    virtual void ClearDisableParamVals();
    // True while the disable parameter holds one of the disable values.
    bool IsParamDisabled() const;
    bool IsEnabled() const override;
    virtual void SetEnable(bool enable);

    // ---- Value ---------------------------------------------------------------------------
    virtual uint32_t GetValue() const;
    // Repaints when the value differs from the one last drawn; nothing while exiting.
    virtual void SetValue(uint32_t value);
    // The larger of width and height; subclasses measure their own range.
    virtual uint32_t GetControlPixelSize();
    // The parameter's step as a control value: step x pixel size / step count.
    virtual uint32_t ParamToControlValue(XParam* param);
    float ControlToParamValue(uint32_t value);
    // Moves the value without a parameter, clamped to 0 .. pixel size (wrapping at size 1).
    virtual void SetDelta(int32_t delta);
    float GetParamDelta() const { return m_ParamDelta; }
    // Parameter steps one pixel of movement stands for; 1.0 with Shift held.
    float GetDeltaFactor();

    // ---- Invoke message ------------------------------------------------------------------
    // The invoke message becomes "run the command of that name"; the target stays.
    void SetCommandString(XString const& name);
    // Sends a copy of the message (or the invoke message) with "source", "value" and
    // "pView"; 0x80000001 when there is nothing to send or no target.
    XStatus Invoke(XMessage* message = nullptr) override;

    // ---- Views, messages and input -------------------------------------------------------
    // The view's step, an invoker target (the top-level view) when none is valid, and the
    // value from the parameter.
    void AttachedToWindow() override;
    void FrameSized(XPoint const& delta) override;
    // The view's keys, then "param", "disableparam", "disableVals", "style", "message",
    // "target", "messageArgs", "cmd"/"command" and "paramDelta".
    void ParseDesc(XMessage& desc) override;
    // 'labl' sets the label; anything else goes to the view.
    void ReceiveMessage(XMessage* message) override;
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;
    // Any thread: queues a visible control whose own parameter changed.
    void ParamAutomationMessage(unsigned int code, XParam* param, int32_t userData) override;
    // Ctrl-click resets the parameter to its default; the right button opens the menu.
    bool MouseDown(XPoint const& point, unsigned int button) override;
    // 15 steps a notch, 2 with Alt.
    bool WheelDelta(XPoint const& point, int32_t delta) override;
    bool KeyDown(XKey key, KeyModifier const& modifiers) override;
    void MakeFocus(bool focus) override;
    virtual void WindowActivated(bool active);

    // ---- Toolkit mouse callbacks ----------------------------------------------------------
    // A control that is not enabled takes no press: the press and its drags end here
    // instead of going on to the parent component, where a window took them for a drag of
    // the window. A release still ends a press the control took while it was enabled.
    void mouseDown(juce::MouseEvent const& event) override;
    void mouseDrag(juce::MouseEvent const& event) override;
    void mouseUp(juce::MouseEvent const& event) override;

    // ---- Flags ---------------------------------------------------------------------------
    bool IsTouchAllowed() const { return m_TouchAllowed; }
    void SetTouchAllowed(bool allowed) { m_TouchAllowed = allowed; }
    bool IsInputDisabled() const { return m_InputDisabled; }
    bool IsOutputDisabled() const { return m_OutputDisabled; }
    bool HasSoftFocus() const { return m_SoftFocus; }
    uint32_t GetDrawnValue() const { return m_DrawnValue; }
    bool IsAutomationQueued() const { return m_AutomationQueued.load(); }

    // ---- The automation queue (class-wide) -----------------------------------------------
    // Main thread: refreshes each queued control from its parameter, in queueing order.
    static void IdleAutomationUpdates();
    // Whether controls wait for a refresh.
    static bool AutomationUpdatesPending();

protected:
    void SetDrawnValue(uint32_t value) { m_DrawnValue = value; }
    // The value stored without a repaint.
    void StoreValue(uint32_t value) { m_Value = value; }

private:
    bool takesNoPress() const;
    void forgetParam();
    void forgetDisableParam();
    void readStyleWords(XMessage& desc);
    void readInvokeMessage(XMessage& desc);
    void readDisableParam(XMessage& desc);
    void repaintForDisableChange();
    void leaveAutomationQueue();

    XParam* m_Param = nullptr;
    int32_t m_ParamToken = 0;        // tells whether the parameter still exists
    uint32_t m_DrawnValue = 0;
    uint32_t m_Value = 0;
    bool m_Enabled = true;
    bool m_TouchAllowed = true;
    bool m_SoftFocus = false;
    float m_ParamDelta = 1.0f;
    bool m_InputDisabled = false;
    bool m_OutputDisabled = false;
    bool m_PressTaken = false; // a press reached the control and has not been released
    XParam* m_DisableParam = nullptr;
    int32_t m_DisableParamToken = 0;
    LongArray* m_DisableValues = nullptr; // owned
    // Set by an automation thread, cleared by the main thread: atomic.
    std::atomic<bool> m_AutomationQueued{false};
};

// The skin's colour of that name from the global colour dictionary; false, and the colour
// untouched, when the dictionary has none (so a control keeps its own default).
bool FindSkinColor(char const* name, XRGB& colour);

// Edges included, as presses and releases on controls test a point against a part.
bool ContainsWithEdges(XRect const& r, XPoint const& p);

// A description's "style" strings word by word: every entry of the field (0, 1, ... until
// one is missing), each split at commas up to its first empty word.
template <class Visit>
void ForEachStyleWord(XMessage& desc, Visit visit);

// ---- Template definitions -------------------------------------------------------------------

template <class Visit>
void ForEachStyleWord(XMessage& desc, Visit visit)
{
    char const* entry = nullptr;
    for (int i = 0; desc.FindString("style", &entry, i) == kXNoErr; ++i) {
        XString const words(entry);
        unsigned int pos = 0;
        for (;;) {
            XString const word = words.GetNextWord(&pos, ',');
            if (word.Length() == 0)
                break;
            visit(word);
        }
    }
}
