#include "gui/dialogs/XFileNameValidator.h"

#include "gui/dialogs/XFileQuestionDialogs.h"
#include "gui/dialogs/XQFileErrorDialog.h"
#include "gui/lists/XTextEditView.h"
#include "runtime/XFileUtils.h"

namespace {

bool isDotName(XString const& name)
{
    return name == "." || name == "..";
}

// What the file validator makes of a text: 0 and the candidate name (trailing spaces gone)
// with its path, or the file error code to refuse it with.
struct FileName
{
    int32_t error = 0;
    XString candidate;
    XString path;
};

FileName examine(char const* text, XString const& extension, XString folder)
{
    FileName result;
    XString whole(text != nullptr ? text : "");
    XString last;
    whole.GetFileName(last);
    int32_t const code = IsValidFileName(last.CStr());
    if (code != 0) {
        result.error = code == kXFileErrorNameTooLong || code == kXFileErrorForbiddenChar ? code : kXFileErrorNoName;
        return result;
    }
    result.candidate = whole.TrimEnd(' ');
    // The path is built from the whole text, so a text that is more than a name (a folder
    // part, an absolute path, or only dots) would lead out of the folder.
    if (result.candidate.ContainsAnyOf("/\\")) {
        result.error = kXFileErrorForbiddenChar;
        return result;
    }
    if (result.candidate.Length() == 0 || isDotName(result.candidate)) {
        result.error = kXFileErrorNoName;
        return result;
    }
    folder.EnsureDelimited();
    // A name that already carries the extension keeps it as typed; "take1" and "take1."
    // both become take1.<extension>.
    if (extension.Length() > 0 && result.candidate.EndsWith(extension.CStr())) {
        result.path = folder + result.candidate;
        return result;
    }
    if (!result.candidate.EndsWith('.') && !extension.StartsWith('.'))
        result.candidate += ".";
    result.path = folder + result.candidate + extension;
    return result;
}

} // namespace

void XFileNameValidator::Refocus(XQDialog* dialog)
{
    if (dialog == nullptr)
        return;
    if (auto* field = dynamic_cast<XTextEditView*>(dialog->FindChild("TextField", true))) {
        field->SelectAll();
        field->MakeFocus(true);
    }
}

XString XFileNameValidator::PathFor(char const* text) const
{
    FileName const name = examine(text, m_Extension, m_Folder);
    return name.error == 0 ? name.path : XString();
}

bool XFileNameValidator::IsValid(char const* text, XQDialog* dialog)
{
    FileName const name = examine(text, m_Extension, m_Folder);
    if (name.error != 0) {
        XQFileErrorDialog error(name.error, nullptr);
        error.DoModal(dialog, 0);
        Refocus(dialog);
        return false;
    }
    if (!XFileExists(name.path))
        return true;
    XOverwriteFileDialog replace(name.candidate.CStr(), false);
    if (replace.DoModal(dialog, 0) == kXDialogOK)
        return true;
    Refocus(dialog);
    return false;
}

bool XFolderNameValidator::IsValid(char const* text, XQDialog* dialog)
{
    if (dialog == nullptr)
        return false;
    XString const name(text != nullptr ? text : "");
    int32_t const code = IsValidFileName(name.CStr());
    if (code == kXFileErrorNameTooLong || code == kXFileErrorForbiddenChar) {
        XQErrorDialog error(XTranslateFileDialogText(
            code == kXFileErrorNameTooLong
                ? "A folder name cannot be longer than 255 characters. Please enter a shorter filename."
                : "A folder name cannot contain any of the following characters, which other systems and "
                  "removable disks do not accept: \\ / : * ? \" < > |\r\n"
                  "Please enter a valid filename."));
        error.DoModal(nullptr, 0);
        Refocus(dialog);
        return false;
    }
    if (code != 0) {
        Refocus(dialog);
        return false;
    }
    XString path = m_Folder;
    path.EnsureDelimited();
    path += name;
    // "." and ".." name folders that are always there, whether or not the folder is yet.
    if (isDotName(name) || XDirectoryExists(path.CStr())) {
        XQErrorDialog error(
            XTranslateFileDialogText("A folder named \"%1\" already exists. Please enter a different name.").arg(name));
        error.DoModal(nullptr, 0);
        Refocus(dialog);
        return false;
    }
    return true;
}
