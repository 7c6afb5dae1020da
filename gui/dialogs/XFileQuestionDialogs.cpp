/*
 * Builds the replace and save questions: each constructor gives its base an empty title and text,
 * then fills m_Text and sets the title itself. The chosen button comes back from DoModal on the
 * base.
 */
#include "gui/dialogs/XFileQuestionDialogs.h"

XString const gFileOverwriteStr("A file named \"%1\" already exists. Do you wish to overwrite the existing file?");
XString const gFolderOverwriteStr(
    "A folder named \"%1\" already exists. Do you wish to overwrite the existing folder?");

XOverwriteFileDialog::XOverwriteFileDialog(char const* name, bool isFolder)
    : XQOKCancelDialog("", "", nullptr, nullptr, nullptr, "OK", "Cancel")
{
    // A null name is shown as empty; unlike the save question, the replace templates are not
    // passed through the translation hook.
    m_Text = XUString(isFolder ? gFolderOverwriteStr : gFileOverwriteStr).arg(name != nullptr ? name : "");
    SetTitle(XTranslateFileDialogText(isFolder ? "Confirm Folder Replace" : "Confirm File Replace"));
}

XOverwriteFileDialog::~XOverwriteFileDialog() = default;

XConfirmSaveFileDialog::XConfirmSaveFileDialog(char const* name)
    : XQYesNoCancelDialog("", "", nullptr, nullptr, nullptr, "Yes", "No", "Cancel")
{
    m_Text = XTranslateFileDialogText("Save changes to %1 ?").arg(name != nullptr ? name : "");
    SetTitle(XTranslateFileDialogText("Save?"));
}

XConfirmSaveFileDialog::~XConfirmSaveFileDialog() = default;
