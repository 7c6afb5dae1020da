#pragma once
// The two questions of the file dialogs: may an existing file or folder be replaced, and
// should changes to a document be saved. Both are made, run once with DoModal and destroyed
// by their caller.

#include "foundation/XString.h"
#include "gui/dialogs/XQStandardDialogs.h"

// The replace questions; %1 is the name. Shown as they stand, without translation.
extern XString const gFileOverwriteStr;
extern XString const gFolderOverwriteStr;

// OK (1) replaces, Cancel (2) keeps.
class XOverwriteFileDialog : public XQOKCancelDialog
{
public:
    XOverwriteFileDialog(char const* name, bool isFolder);
    ~XOverwriteFileDialog() override;
};

// "Save changes to <name> ?": Yes (1), No (3), Cancel (2).
class XConfirmSaveFileDialog : public XQYesNoCancelDialog
{
public:
    explicit XConfirmSaveFileDialog(char const* name);
    ~XConfirmSaveFileDialog() override;
};
