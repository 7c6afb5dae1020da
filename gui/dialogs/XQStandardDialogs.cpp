/*
 * Builds the standard modal dialogs from template files: OK, OK/Cancel, Yes/No/Cancel, error,
 * alert and text entry, plus helpers that translate file-dialog texts. Each class extends the one
 * before it. Its InitDialog runs the base's first, then looks up its own button by child name and
 * binds it to a message code. Its ReceiveMessage completes on that code and passes every other
 * code down to the base. KeyDown maps letter keys onto the Return and Escape hooks, so a subclass
 * that overrides a hook also changes what those letters do.
 */
#include "gui/dialogs/XQStandardDialogs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "gui/controls/XButton.h"
#include "gui/controls/XText.h"
#include "gui/lists/XTextEditView.h"
#include "gui/views/ToolkitAdapters.h"
#include "gui/views/XFont.h"
#include "runtime/XApplication.h"
#include "runtime/XMessage.h"

// Defaults used by orDefault when a constructor is given a null or empty template name; the names
// of the children looked up below ("DialogText", "OKButton" and so on) must exist in whichever
// template is used.
char const* gOKDialogTemplateFileName = "Dialogs\\OKDialog.txt";
char const* gOKCancelDialogTemplateFileName = "Dialogs\\okcanceldialog.txt";
char const* gYesNoCancelDialogTemplateFileName = "Dialogs\\YesNoCancelDialog.txt";
char const* gGetTextDialogTemplateFileName = "Dialogs\\GetTextDialog.txt";

namespace {

char const* orDefault(char const* file, char const* fallback)
{
    return file != nullptr && *file != 0 ? file : fallback;
}

bool isKey(XKey key, char letter)
{
    // letter must be lowercase: 'o' matches the key 'o' or 'O', computed by shifting the letter
    // into the uppercase range.
    return key == static_cast<unsigned char>(letter) || key == static_cast<unsigned char>(letter - 'a' + 'A');
}

} // namespace

XUString XTranslateFileDialogText(char const* text)
{
    XApplication* app = XApplication::GetInstance();
    // Without an application instance the text comes back untranslated.
    return app != nullptr ? XUString(app->Translate("FileDialogs", text)) : XUString(text);
}

XString XTranslateFileDialogText(char const* text, std::vector<XString> const& values)
{
    std::string const in = XTranslateFileDialogText(text).CStr();
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        // "%1" to "%9" select values[0] to values[8]: with values {"a", "b"}, "Copy %1 to %2"
        // becomes "Copy a to b". A digit past the list, such as "%3", or a non-digit, such as "%0"
        // (which wraps to a huge index), makes n too large, so the '%' is kept as written; so is a
        // '%' at the end, where n is set to values.size(). Only one digit is read, so "%10" gives
        // values[0] then "0".
        size_t const n = i + 1 < in.size() ? static_cast<size_t>(in[i + 1] - '1') : values.size();
        if (in[i] == '%' && n < values.size()) {
            out += values[n].CStr();
            ++i;
        } else {
            out += in[i];
        }
    }
    return XString(out.c_str());
}

// ---- OK -------------------------------------------------------------------------------------

XQOKDialog::XQOKDialog(XUString const& title, XUString const& text, XQView* parent, char const* templateFile,
                       char const*, XUString const& okLabel)
    : XQDialog(parent, true, orDefault(templateFile, gOKDialogTemplateFileName)),
      m_Title(title),
      m_Text(text),
      m_OKLabel(okLabel)
{
}

XQOKDialog::~XQOKDialog() = default;

void XQOKDialog::SetTitle(XUString const& title)
{
    // Stored as well, because InitDialog applies m_Title again once the dialog is built; a title
    // set earlier would otherwise be overwritten by the old one.
    m_Title = title;
    XQDialog::SetTitle(title);
}

void XQOKDialog::InitDialog()
{
    AttachAndBuild();
    XQDialog::SetTitle(m_Title);
    if (auto* text = dynamic_cast<XText*>(FindDialogChild("DialogText"))) {
        text->SetLabelWrapped(m_Text.CStr());
        fitMessage(*text);
    }
    BindButton("OKButton", m_OKLabel, kXMsgDialogOK);
}

void XQOKDialog::fitMessage(XText& text)
{
    // A message longer than the template planned for makes the dialog taller rather than
    // being cut off: the message grows, and everything below it moves down. It is measured
    // as the canvas lays it out: lines a font height apart, fractions included, wrapped
    // again where a line is wider than the label, the first baseline one line down.
    juce::Font const& font = text.GetFont()->GetJuceFont();
    juce::String const shown = ToJuceString(text.GetLabel().CStr()).replace("\r\n", "\n");
    juce::GlyphArrangement layout;
    layout.addJustifiedText(font, shown, 0.0f, 0.0f, static_cast<float>(text.Width()), juce::Justification::left);
    // An empty message has no glyphs and counts as 0, so only the font height and descent are
    // reserved.
    float const lastLine = layout.getNumGlyphs() > 0 ? layout.getBoundingBox(0, -1, true).getBottom() : 0.0f;
    // Example: a font height of 14 and a last-line bottom of 30 give ceil(44) + 2 = 46; if the
    // label is 40 high, grow is 6.
    int32_t const needed = static_cast<int32_t>(std::ceil(font.getHeight() + std::max(lastLine, font.getDescent()))) + 2;
    int32_t const grow = needed - text.Height();
    if (grow <= 0)
        return;
    XQView* body = GetClientView();
    // Only views whose top is at or below the text's bottom edge move; a view beside the text
    // keeps its place.
    int32_t const below = text.GetFrame().bottom;
    for (juce::Component* child : body->getChildren())
        if (auto* view = dynamic_cast<XQView*>(child))
            if (view != &text && view->GetFrame().top >= below)
                view->MoveViewBy(XPoint(0, grow));
    text.ResizeBy(0, grow);
    body->ResizeBy(0, grow);
}

void XQOKDialog::BindButton(char const* name, XUString const& label, unsigned int code)
{
    auto* button = dynamic_cast<XButton*>(FindDialogChild(name));
    // A template without the named button leaves it unbound, with no error.
    if (button == nullptr)
        return;
    button->SetLabel(label.CStr());
    button->SetMessage(new XMessage(code));
    button->SetTarget(this, nullptr);
}

void XQOKDialog::ReceiveMessage(XMessage* message)
{
    if (message != nullptr && message->GetCode() == kXMsgDialogOK) {
        CompleteDialog(kXDialogOK);
        return;
    }
    XQDialog::ReceiveMessage(message);
}

bool XQOKDialog::KeyDown(XKey key, KeyModifier const& modifiers)
{
    // o or y in either case go through the Return hook, so a subclass's HandleEnterKey decides
    // what they do.
    if (isKey(key, 'o') || isKey(key, 'y'))
        return HandleEnterKey();
    return XQDialog::KeyDown(key, modifiers);
}

// ---- OK / Cancel ----------------------------------------------------------------------------

XQOKCancelDialog::XQOKCancelDialog(XUString const& title, XUString const& text, XQView* parent,
                                   char const* templateFile, char const* ignored, XUString const& okLabel,
                                   XUString const& cancelLabel)
    : XQOKDialog(title, text, parent, orDefault(templateFile, gOKCancelDialogTemplateFileName), ignored, okLabel),
      m_CancelLabel(cancelLabel)
{
}

XQOKCancelDialog::~XQOKCancelDialog() = default;

void XQOKCancelDialog::InitDialog()
{
    XQOKDialog::InitDialog();
    BindButton("CancelButton", m_CancelLabel, kXMsgDialogCancel);
}

void XQOKCancelDialog::ReceiveMessage(XMessage* message)
{
    if (message != nullptr && message->GetCode() == kXMsgDialogCancel) {
        CompleteDialog(kXDialogCancel);
        return;
    }
    XQOKDialog::ReceiveMessage(message);
}

bool XQOKCancelDialog::KeyDown(XKey key, KeyModifier const& modifiers)
{
    // c or n in either case go through the Escape hook, which cancels here.
    if (isKey(key, 'c') || isKey(key, 'n'))
        return HandleEscapeKey();
    return XQOKDialog::KeyDown(key, modifiers);
}

bool XQOKCancelDialog::HandleEscapeKey()
{
    CompleteDialog(kXDialogCancel);
    return true;
}

// ---- Yes / No / Cancel ----------------------------------------------------------------------

XQYesNoCancelDialog::XQYesNoCancelDialog(XUString const& title, XUString const& text, XQView* parent,
                                         char const* templateFile, char const* ignored, XUString const& yesLabel,
                                         XUString const& noLabel, XUString const& cancelLabel)
    : XQOKCancelDialog(title, text, parent, orDefault(templateFile, gYesNoCancelDialogTemplateFileName), ignored,
                       yesLabel, cancelLabel),
      m_NoLabel(noLabel)
{
}

XQYesNoCancelDialog::~XQYesNoCancelDialog() = default;

void XQYesNoCancelDialog::InitDialog()
{
    XQOKCancelDialog::InitDialog();
    BindButton("NoButton", m_NoLabel, kXMsgDialogNo);

    // Each button that grows pushes itself and the buttons left of it further left.
    char const* const row[] = {"OKButton", "NoButton", "CancelButton"};
    XQView* found[3] = {nullptr, nullptr, nullptr};
    // Example: if "NoButton" is 60 wide and its label is 70 wide, grow is 70 - 60 + 8 = 18. It
    // widens by 18 and moves left by 18, and "OKButton" moves left by 18 too. "CancelButton",
    // checked after it, is unaffected.
    for (int i = 0; i < 3; ++i) {
        XQView* button = FindDialogChild(row[i]);
        // A missing button ends the pass: buttons already widened keep their new frames, and later
        // ones are never checked.
        if (button == nullptr)
            return;
        found[i] = button;
        int32_t const textWidth = button->GetFont()->GetTextWidth(XUString(button->GetLabel()), true);
        int32_t const grow = textWidth - button->Width() + 8;
        if (grow <= 0)
            continue;
        button->ResizeBy(grow, 0);
        for (int j = 0; j <= i; ++j)
            found[j]->MoveViewBy(XPoint(-grow, 0));
    }
}

void XQYesNoCancelDialog::ReceiveMessage(XMessage* message)
{
    if (message != nullptr && message->GetCode() == kXMsgDialogNo) {
        CompleteDialog(kXDialogNo);
        return;
    }
    XQOKCancelDialog::ReceiveMessage(message);
}

bool XQYesNoCancelDialog::KeyDown(XKey key, KeyModifier const& modifiers)
{
    if (isKey(key, 'n')) {
        CompleteDialog(kXDialogNo);
        return true;
    }
    if (isKey(key, 'c')) {
        CompleteDialog(kXDialogCancel);
        return true;
    }
    // o and y reach the Return hook, which answers nothing here.
    return XQOKCancelDialog::KeyDown(key, modifiers);
}

bool XQYesNoCancelDialog::HandleEnterKey()
{
    // No default answer; returning false reports the key to KeyDown's caller as not handled.
    return false;
}

// ---- Error and alert ------------------------------------------------------------------------

XQErrorDialog::XQErrorDialog(XUString const& title, XUString const& text)
    : XQOKDialog(title, text, nullptr, nullptr, nullptr, "OK")
{
    SetIsErrorDialog(true);
}

XQErrorDialog::XQErrorDialog(XUString const& text) : XQErrorDialog(XTranslateFileDialogText("Error"), text) {}

XQErrorDialog::~XQErrorDialog() = default;

XQAlertDialog::XQAlertDialog(XUString const& text)
    : XQOKCancelDialog("", text, nullptr, nullptr, nullptr, "OK", "Cancel")
{
    // Set through XQOKDialog::SetTitle so that m_Title holds the translated title when InitDialog
    // applies it, replacing the empty title given to the base.
    XQOKDialog::SetTitle(XTranslateFileDialogText("Alert"));
}

XQAlertDialog::~XQAlertDialog() = default;

// ---- Text entry -----------------------------------------------------------------------------

bool XTextValidator::IsValid(char const*, XQDialog*)
{
    // The base validator accepts every text; SucceedDialog passes itself as the dialog.
    return true;
}

XQGetTextDialog::XQGetTextDialog(XUString const& title, XUString const& prompt, XUString const& initialText,
                                 XTextValidator* validator, XQView* parent, char const* templateFile,
                                 char const* ignored, XUString const& okLabel, XUString const& cancelLabel,
                                 bool allowBlank)
    : XQOKCancelDialog(title, prompt, parent, orDefault(templateFile, gGetTextDialogTemplateFileName), ignored,
                       okLabel, cancelLabel),
      m_InitialText(initialText),
      m_Validator(validator),
      m_AllowBlank(allowBlank)
{
}

XQGetTextDialog::~XQGetTextDialog() = default;

XString XQGetTextDialog::GetText()
{
    // Holds the text of the last attempt to accept, including a rejected one, so it can be
    // non-empty after Cancel.
    return m_EnteredText;
}

void XQGetTextDialog::SucceedDialog()
{
    // Without a "TextField" child, OK and Return do nothing and the dialog stays open.
    if (m_TextField == nullptr)
        return;
    m_TextField->GetText(m_EnteredText);
    // A rejected entry only shows the error box; the dialog stays open for another try.
    if (m_EnteredText.Length() == 0 && !m_AllowBlank) {
        XQErrorDialog blank("The entry is blank.");
        blank.DoModal(nullptr, 0);
        return;
    }
    // A validator's rejection also keeps the dialog open; any message is left to the validator.
    if (m_Validator != nullptr && !m_Validator->IsValid(m_EnteredText.CStr(), this))
        return;
    // Listeners get the text before the dialog completes.
    TextAccepted(m_EnteredText);
    CompleteDialog(kXDialogOK);
}

void XQGetTextDialog::InitDialog()
{
    XQOKCancelDialog::InitDialog();
    m_TextField = dynamic_cast<XTextEditView*>(FindDialogChild("TextField"));
    if (m_TextField != nullptr)
        SetDefaultFocusView(m_TextField);
}

void XQGetTextDialog::AboutToShow()
{
    XQOKCancelDialog::AboutToShow();
    // Run after the base's AboutToShow. An empty initial text leaves the field as the template
    // made it; a non-empty one is selected whole, so typing replaces it.
    if (m_TextField != nullptr && m_InitialText.Length() > 0) {
        m_TextField->SetText(XUString(m_InitialText));
        m_TextField->SelectAll();
    }
}

void XQGetTextDialog::ReceiveMessage(XMessage* message)
{
    // OK is routed through the blank and validator checks instead of completing directly as in
    // XQOKDialog.
    if (message != nullptr && message->GetCode() == kXMsgDialogOK) {
        SucceedDialog();
        return;
    }
    XQOKCancelDialog::ReceiveMessage(message);
}

bool XQGetTextDialog::HandleEnterKey()
{
    SucceedDialog();
    return true;
}
