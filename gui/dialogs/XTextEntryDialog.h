#pragma once
// The on-screen keyboard: a text-entry dialog whose template also holds touch keys. Each
// key sends the dialog a key press (10000009, the key named by the last path part of its
// "value" text), which the dialog types into its text field, with the process-wide Caps
// Lock and one-shot Shift parameters ("keyboard\caps", "keyboard\shift") deciding the case.
// The text the dialog accepts is also written into the caller's parameter: once, after the
// validator has accepted it, whether OK was given by the button or by a key.
//
// TextEntryDialog_Init, run by the GUI module's start-up, makes the two parameters and the
// description names of the keyboard's messages.

#include "gui/dialogs/XQStandardDialogs.h"
#include "model/XParamInfo.h"

class XParam;

// Messages of the keyboard.
constexpr unsigned int kXMsgTouchKeyPress = 10000009;     // string "value": the key's name
constexpr unsigned int kXMsgTextEntryClear = 0x74787463;  // 'txtc', "X_TEXTENTRY_CLEAR"
constexpr unsigned int kXMsgNumEntryUp = 0x6E756D75;      // 'numu', "X_NUM_ENTRY_UP"
constexpr unsigned int kXMsgNumEntryDown = 0x6E756D64;    // 'numd', "X_NUM_ENTRY_DOWN"

// Makes "keyboard\caps" and "keyboard\shift" (once for the process) and registers the
// keyboard's message names. True.
bool TextEntryDialog_Init();
// An input procedure that takes every value as it comes.
bool CapsLockInputProc(XParam* param, double& value, XParamUserWord data, InputState phase);

class XTextEntryDialog : public XQGetTextDialog
{
public:
    // Blank entries are allowed. The target parameter (may be null, not owned) receives the
    // accepted text; the dialog's handler takes the name (keys may address it by name).
    XTextEntryDialog(char const* title, char const* templateFile, char const* initialText, XParam* target,
                     char const* handlerName, XTextValidator* validator);
    ~XTextEntryDialog() override;

    // Addresses the template's keys to this dialog.
    void InitDialog() override;
    // Key presses, 'txtc' (clear the field), OK and Cancel; the rest as the base does.
    void ReceiveMessage(XMessage* message) override;

    XParam* GetTargetParam() const { return m_Target; }

protected:
    void TextAccepted(XString const& text) override;

private:
    void typeKey(XMessage const& message);
    void releaseShiftIfToggled();

    XParam* m_Target;
};
