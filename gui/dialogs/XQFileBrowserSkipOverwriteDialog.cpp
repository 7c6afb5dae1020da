/*
 * Extends the Yes/No/Cancel dialog with Skip and Skip All buttons and loads its layout from a
 * named template. Null labels become empty strings. InitDialog binds the two extra buttons to
 * their message codes after the base buttons. ReceiveMessage turns those codes into the matching
 * dialog results and passes every other message to the base class.
 */
#include "gui/dialogs/XQFileBrowserSkipOverwriteDialog.h"

#include "runtime/XMessage.h"

char const* gSkipOverwriteDialogTemplateFileName = "Dialogs\\FileBrowserSkipOverwriteDialog.txt";

XQFileBrowserSkipOverwriteDialog::XQFileBrowserSkipOverwriteDialog(char const* message, char const* yes,
                                                                   char const* no, bool)
    : XQYesNoCancelDialog("Choose Operation", message != nullptr ? message : "", nullptr,
                          gSkipOverwriteDialogTemplateFileName, nullptr, yes != nullptr ? yes : "",
                          no != nullptr ? no : "", "Cancel")
{
}

XQFileBrowserSkipOverwriteDialog::~XQFileBrowserSkipOverwriteDialog() = default;

void XQFileBrowserSkipOverwriteDialog::InitDialog()
{
    // The base buttons are bound first, and the two extra ones are added after them.
    XQYesNoCancelDialog::InitDialog();
    BindButton("SkipButton", XTranslateFileDialogText("Skip"), kXMsgDialogSkip);
    BindButton("SkipAllButton", XTranslateFileDialogText("Skip All"), kXMsgDialogSkipAll);
}

void XQFileBrowserSkipOverwriteDialog::ReceiveMessage(XMessage* message)
{
    if (message != nullptr && message->GetCode() == kXMsgDialogSkip) {
        CompleteDialog(kXDialogSkip);
        return;
    }
    if (message != nullptr && message->GetCode() == kXMsgDialogSkipAll) {
        CompleteDialog(kXDialogSkipAll);
        return;
    }
    // A null message also reaches the base handler.
    XQYesNoCancelDialog::ReceiveMessage(message);
}
