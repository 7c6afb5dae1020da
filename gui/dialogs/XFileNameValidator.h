#pragma once
// The name validators of the file dialogs and of any text-entry dialog that asks for a
// name. Given the typed text, they refuse an unusable name with a message, ask before an
// existing file would be replaced, refuse a folder name that is taken, and after every
// refusal select the dialog's "TextField" and give it the keyboard focus again.
//
// A name never leads out of the validator's folder: text with a separator, an absolute
// path, "." or ".." is refused, because the path is built from the whole text.
//
// Main thread only: the validators run modal dialogs. Neither is owned by the dialogs that
// use it; the owner fills the extension and the folder before asking.

#include "foundation/XString.h"
#include "gui/dialogs/XQStandardDialogs.h"

class XFileNameValidator : public XTextValidator
{
public:
    XFileNameValidator() = default;
    XFileNameValidator(char const* extension, char const* folder) : m_Extension(extension), m_Folder(folder) {}
    ~XFileNameValidator() override = default;

    // A valid name whose file, with the extension added when the name lacks it, does not
    // exist yet in the folder, or whose file the user agreed to replace.
    bool IsValid(char const* text, XQDialog* dialog) override;

    // The extension a name receives when it does not end with it, with or without its dot.
    void SetExtension(char const* extension) { m_Extension = extension != nullptr ? extension : ""; }
    XString const& GetExtension() const { return m_Extension; }
    // The folder the named item would lie in.
    void SetFolder(char const* folder) { m_Folder = folder != nullptr ? folder : ""; }
    XString const& GetFolder() const { return m_Folder; }

    // The path the text names, as the file validator builds it (extension added when the
    // text lacks it); empty for a text that is no usable name.
    XString PathFor(char const* text) const;

protected:
    // Selects the dialog's text field and gives it the focus, after a refusal.
    static void Refocus(XQDialog* dialog);

    XString m_Extension;
    XString m_Folder;
};

// A name for a new folder: valid, and no folder of that name in the folder yet. Uses only
// the folder; refuses at once, without a message, when there is no asking dialog or the
// name is empty.
class XFolderNameValidator : public XFileNameValidator
{
public:
    XFolderNameValidator() = default;
    explicit XFolderNameValidator(char const* folder) : XFileNameValidator("", folder) {}
    ~XFolderNameValidator() override = default;

    bool IsValid(char const* text, XQDialog* dialog) override;
};
