#pragma once
// XQFileBrowserSkipOverwriteDialog: the choice a copy can offer for an item whose name is
// taken: Yes (1, overwrite), No (3), Skip (5), Skip All (4) or Cancel (2), titled "Choose
// Operation", from the template "Dialogs\FileBrowserSkipOverwriteDialog.txt".

#include "gui/dialogs/XQStandardDialogs.h"

extern char const* gSkipOverwriteDialogTemplateFileName;

class XQFileBrowserSkipOverwriteDialog : public XQYesNoCancelDialog
{
public:
    // The last argument is accepted for the callers that pass one.
    XQFileBrowserSkipOverwriteDialog(char const* message, char const* yes, char const* no, bool unused = false);
    ~XQFileBrowserSkipOverwriteDialog() override;

    // The Yes/No/Cancel buttons, then "SkipButton" (1503) and "SkipAllButton" (1504).
    void InitDialog() override;
    // 1503 answers Skip, 1504 Skip All; the rest as the Yes/No/Cancel dialog does.
    void ReceiveMessage(XMessage* message) override;
};
