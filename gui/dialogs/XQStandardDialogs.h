#pragma once
// The ready-made dialogs: a message with OK, OK/Cancel, Yes/No/Cancel, a line of text to
// enter (with a validator), an error message and an alert. Each takes its title, message and button labels, names a default template
// when the caller gives none, and binds the template's children by name: "DialogText"
// (the message, wrapped to its width), "OKButton" (OK or Yes, message 1500),
// "CancelButton" (1501), "NoButton" (1502) and "TextField" (the text to enter). Missing
// children are skipped.
//
// Keys, beyond the buttons: Return and Escape go through the window's two key hooks, the
// letters o and y through the Return hook, c and n through the Escape hook, except in the
// Yes/No/Cancel dialog, where only the Yes button answers Yes, n answers No and c Cancel.

#include "foundation/XUString.h"
#include "gui/dialogs/XQDialog.h"

#include <vector>

class XFont;
class XText;
class XTextEditView;

// The default templates, used when a constructor's template argument is null or empty.
extern char const* gOKDialogTemplateFileName;
extern char const* gOKCancelDialogTemplateFileName;
extern char const* gYesNoCancelDialogTemplateFileName;
extern char const* gGetTextDialogTemplateFileName;

// A user text of the file dialogs, the file browser and their error messages, through the
// application's translation hook (context "FileDialogs").
XUString XTranslateFileDialogText(char const* text);
// The same with every marker %1 ... %9 replaced by its value, in one pass: a path may hold a
// '%' itself, and is never read as a marker.
XString XTranslateFileDialogText(char const* text, std::vector<XString> const& values);

class XQOKDialog : public XQDialog
{
public:
    // The ignored argument is accepted for the callers that pass one.
    XQOKDialog(XUString const& title, XUString const& text, XQView* parent = nullptr,
               char const* templateFile = nullptr, char const* ignored = nullptr, XUString const& okLabel = "OK");
    ~XQOKDialog() override;

    void SetTitle(XUString const& title) override;
    // Builds the template, then the title, the message and the OK button.
    void InitDialog() override;
    // 1500 completes with OK.
    void ReceiveMessage(XMessage* message) override;
    // o, O, y, Y run the Return hook.
    bool KeyDown(XKey key, KeyModifier const& modifiers) override;

    XUString const& GetTitle() const { return m_Title; }
    XUString const& GetMessageText() const { return m_Text; }

protected:
    // Gives a button of the template its label and its message to this dialog.
    void BindButton(char const* name, XUString const& label, unsigned int code);

    XUString m_Title;
    XUString m_Text;
    XUString m_OKLabel;

private:
    void fitMessage(XText& text);
};

class XQOKCancelDialog : public XQOKDialog
{
public:
    XQOKCancelDialog(XUString const& title, XUString const& text, XQView* parent = nullptr,
                     char const* templateFile = nullptr, char const* ignored = nullptr,
                     XUString const& okLabel = "OK", XUString const& cancelLabel = "Cancel");
    ~XQOKCancelDialog() override;

    void InitDialog() override;
    // 1501 completes with Cancel.
    void ReceiveMessage(XMessage* message) override;
    // c, C, n, N run the Escape hook.
    bool KeyDown(XKey key, KeyModifier const& modifiers) override;
    // Escape cancels.
    bool HandleEscapeKey() override;

protected:
    XUString m_CancelLabel;
};

class XQYesNoCancelDialog : public XQOKCancelDialog
{
public:
    XQYesNoCancelDialog(XUString const& title, XUString const& text, XQView* parent = nullptr,
                        char const* templateFile = nullptr, char const* ignored = nullptr,
                        XUString const& yesLabel = "Yes", XUString const& noLabel = "No",
                        XUString const& cancelLabel = "Cancel");
    ~XQYesNoCancelDialog() override;

    // Binds "NoButton" and widens buttons whose labels do not fit, keeping the row's right
    // end where it is (the row stands Yes, No, Cancel from left to right).
    void InitDialog() override;
    // 1502 completes with No.
    void ReceiveMessage(XMessage* message) override;
    // n answers No and c Cancel; o and y run the Return hook, which answers nothing here.
    bool KeyDown(XKey key, KeyModifier const& modifiers) override;
    // Return does not answer Yes: only the Yes button does.
    bool HandleEnterKey() override;

protected:
    XUString m_NoLabel;
};

// An OK dialog without a parent that raises "system\error" while shown.
class XQErrorDialog : public XQOKDialog
{
public:
    XQErrorDialog(XUString const& title, XUString const& text);
    // Titled "Error" (translated in the context "FileDialogs").
    explicit XQErrorDialog(XUString const& text);
    ~XQErrorDialog() override;
};

// An OK/Cancel dialog without a parent, titled "Alert".
class XQAlertDialog : public XQOKCancelDialog
{
public:
    explicit XQAlertDialog(XUString const& text);
    ~XQAlertDialog() override;
};

// Decides whether a text-entry dialog may accept its text. One that refuses tells the user
// why itself; the dialog then stays open.
class XTextValidator
{
public:
    virtual ~XTextValidator() = default;
    // The base accepts everything.
    virtual bool IsValid(char const* text, XQDialog* dialog);
};

// A prompt, a one-line text field and OK/Cancel. OK (the button, Return, or o/y when the
// field does not take them) accepts the text unless it is blank (and blanks are not
// allowed) or the validator refuses it.
class XQGetTextDialog : public XQOKCancelDialog
{
public:
    // The validator is not owned and may be null.
    XQGetTextDialog(XUString const& title, XUString const& prompt, XUString const& initialText,
                    XTextValidator* validator, XQView* parent = nullptr, char const* templateFile = nullptr,
                    char const* ignored = nullptr, XUString const& okLabel = "OK",
                    XUString const& cancelLabel = "Cancel", bool allowBlank = false);
    ~XQGetTextDialog() override;

    // The field's text at the last OK; empty before any.
    virtual XString GetText();
    // The OK action: the field's text is taken, then refused when blank ("The entry is
    // blank.", unless blanks are allowed) or by the validator, else the dialog completes
    // with OK. Nothing without a text field.
    void SucceedDialog();

    // Finds "TextField" and gives it the keyboard focus when the dialog shows.
    void InitDialog() override;
    // The initial text, all of it selected.
    void AboutToShow() override;
    // 1500 runs the OK action.
    void ReceiveMessage(XMessage* message) override;
    bool HandleEnterKey() override;

    XTextEditView* GetTextField() const { return m_TextField; }
    XTextValidator* GetValidator() const { return m_Validator; }

protected:
    // The text was accepted and the dialog is about to complete with OK.
    virtual void TextAccepted(XString const&) {}

    XTextEditView* m_TextField = nullptr;
    XString m_InitialText;
    XString m_EnteredText;
    XTextValidator* m_Validator;
    bool m_AllowBlank;
};
