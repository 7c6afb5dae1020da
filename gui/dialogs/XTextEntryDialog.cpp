/*
 * Implements the on-screen keyboard dialog. TextEntryDialog_Init registers the shared Caps Lock
 * and Shift parameters and the keyboard's message names. InitDialog points the template's
 * message-sending touch keys at this dialog. ReceiveMessage turns each key press into a key event
 * on the text field, choosing the case from Caps Lock, the Shift parameter and the physical Shift
 * key. A one-shot Shift is released after one typed character, and OK or Cancel release Shift if
 * any toggling key was used. Accepted text reaches the target parameter through TextAccepted.
 */
#include "gui/dialogs/XTextEntryDialog.h"

#include <functional>

#include "gui/dialogs/XTouchKey.h"
#include "gui/lists/XTextEditView.h"
#include "gui/views/TemplateParser.h"
#include "gui/views/XInputQueries.h"
#include "model/FloatParam.h"
#include "model/XParamRegistry.h"
#include "runtime/XMessage.h"
#include "runtime/XToolkitText.h"

namespace {

constexpr char const* kCapsPath = "keyboard\\caps";
constexpr char const* kShiftPath = "keyboard\\shift";

// An on/off record running from 0 to 1 in two steps, off by default; snprintf cuts a name too long
// for the field and always terminates it.
XParamInfo keyboardRecord(char const* name)
{
    XParamInfo info{};
    info.Init();
    info.pid = -1;
    std::snprintf(info.name, sizeof info.name, "%s", name);
    info.units = kUnitsOnOff;
    info.min = 0.0;
    info.max = 1.0;
    info.defaultValue = 0.0;
    info.numSteps = 2;
    return info;
}

// Looked up by path at every use: an application may replace or remove either.
bool isOn(char const* path)
{
    XParam* param = FindParam(path);
    // Only exactly 1.0 counts as on, and a missing parameter counts as off.
    return param != nullptr && param->GetValue() == 1.0;
}

void release(char const* path)
{
    if (XParam* param = FindParam(path))
        param->ReadValue(0.0, true);
}

void forEachTouchKey(XQView& view, std::function<void(XTouchKey&)> const& action)
{
    // Depth-first over the whole view tree, so keys nested in groups are found; a child that is
    // not an XQView is skipped together with its subtree.
    for (juce::Component* child : view.getChildren())
        if (auto* childView = dynamic_cast<XQView*>(child)) {
            if (auto* key = dynamic_cast<XTouchKey*>(childView))
                action(*key);
            forEachTouchKey(*childView, action);
        }
}

} // namespace

bool CapsLockInputProc(XParam*, double&, XParamUserWord, InputState)
{
    return true;
}

bool TextEntryDialog_Init()
{
    // Made once and kept for the process: the view system's key translation and every
    // keyboard dialog find them by path.
    static XParamInfo const caps = keyboardRecord("CapsLock");
    static XParamInfo const shift = keyboardRecord("Shift");
    // A parameter already at the path is kept, so repeated calls and an application's own
    // parameters are left alone.
    if (FindParam(kCapsPath) == nullptr)
        ParamRegistry().Register(new FloatParam(&caps), kCapsPath);
    if (FindParam(kShiftPath) == nullptr)
        ParamRegistry().Register(new FloatParam(&shift), kShiftPath);
    RegisterMsgCode("X_TEXTENTRY_CLEAR", kXMsgTextEntryClear);
    RegisterMsgCode("X_NUM_ENTRY_UP", kXMsgNumEntryUp);
    RegisterMsgCode("X_NUM_ENTRY_DOWN", kXMsgNumEntryDown);
    return true;
}

XTextEntryDialog::XTextEntryDialog(char const* title, char const* templateFile, char const* initialText,
                                   XParam* target, char const* handlerName, XTextValidator* validator)
    : XQGetTextDialog(XUString(title != nullptr ? title : ""), "", XUString(initialText != nullptr ? initialText : ""),
                      validator, nullptr, templateFile, nullptr, "OK", "Cancel", true),
      m_Target(target)
{
    SetName(handlerName != nullptr ? handlerName : "");
}

XTextEntryDialog::~XTextEntryDialog() = default;

void XTextEntryDialog::InitDialog()
{
    XQGetTextDialog::InitDialog();
    // The keys send their messages here, whatever the template names as their target.
    forEachTouchKey(*GetClientView(), [this](XTouchKey& key) {
        // Keys without a message, the modifier keys bound to a parameter, keep their own target.
        if (key.GetMessage() != nullptr)
            key.SetTarget(this, nullptr);
    });
}

void XTextEntryDialog::TextAccepted(XString const& text)
{
    // Written once the text is accepted, by whichever way OK was given.
    if (m_Target != nullptr)
        m_Target->ReadValue(text.CStr(), true);
}

void XTextEntryDialog::releaseShiftIfToggled()
{
    if (XTouchKey::ModifierKeyWasUsed())
        release(kShiftPath);
}

void XTextEntryDialog::typeKey(XMessage const& message)
{
    if (m_TextField == nullptr)
        return;
    char const* value = nullptr;
    if (message.FindString("value", &value) != kXNoErr)
        return;
    XString const name = XString(value).GetLastPathWord();
    if (name.Length() == 0)
        return;

    bool const caps = isOn(kCapsPath);
    bool const shiftParam = isOn(kShiftPath);
    bool const shiftHeld = HasShiftAsync();
    // Caps Lock and Shift cancel each other.
    bool const shifted = (caps || shiftParam || shiftHeld) && !(caps && (shiftParam || shiftHeld));
    KeyModifier modifiers;
    modifiers.bits = shifted ? KeyModifier::kShiftMask : 0;

    // A key named by one character types it, beyond ASCII too.
    juce::String const character = ToJuceString(name.CStr());
    // The length is counted in juce characters, so one non-ASCII character named by the key passes
    // here and its code point is sent as the key.
    if (character.length() == 1) {
        XKey c = static_cast<XKey>(character[0]);
        // Only the backquote is swapped for its shifted character; every other character goes out
        // unchanged with the shift bit.
        if (c == '`' && shifted)
            c = '~';
        m_TextField->KeyDown(c, modifiers);
        if (shiftParam)
            release(kShiftPath); // Shift holds for one character
        return;
    }
    XKey c = 0;
    // Any other multi-character name sends nothing.
    if (name == "space")
        c = ' ';
    else if (name == "backspace")
        c = 8;
    else if (name == "tab")
        c = 9;
    else if (name == "backslash")
        c = '\\';
    if (c != 0)
        m_TextField->KeyDown(c, modifiers);
}

void XTextEntryDialog::ReceiveMessage(XMessage* message)
{
    if (message == nullptr) {
        XQGetTextDialog::ReceiveMessage(message);
        return;
    }
    switch (message->GetCode()) {
    case kXMsgTouchKeyPress:
        typeKey(*message);
        return;
    case kXMsgTextEntryClear:
        if (m_TextField != nullptr)
            m_TextField->Clear();
        return;
    case kXMsgDialogOK:
        if (m_TextField == nullptr)
            return;
        // Released before SucceedDialog, which may refuse the text and keep the dialog open; Shift
        // is released either way.
        releaseShiftIfToggled();
        SucceedDialog();
        return;
    case kXMsgDialogCancel:
        releaseShiftIfToggled();
        CompleteDialog(kXDialogCancel);
        return;
    default:
        XQGetTextDialog::ReceiveMessage(message);
    }
}
