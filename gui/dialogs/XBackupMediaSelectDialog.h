#pragma once
// XBackupMediaSelectDialog: the "Burn Options" question of the backup. It tells how much
// was selected and lets the user pick the medium of the disc set (which fixes the capacity
// the backup packs for) and whether written discs should be verified. The layout is the
// template "windows\BackupMediaSelect.txt"; the code binds its "typeSelectPopup",
// "verifyCheckbox" and "prompt" and leaves a child that is missing or of another kind alone.
//
// The two choices are parameters shared by every instance and kept until the program ends,
// so the next backup starts from the user's last choice. Main thread only.

#include "gui/dialogs/XDiskImage.h"
#include "gui/dialogs/XQStandardDialogs.h"

class XParam;

extern char const* gBackupMediaSelectTemplateFileName;

// The name of a medium: 1 "CD (700 MB/80 min)", 2 "CD (650 MB/74 min)", anything else
// "DVD (4.7 GB)". The text is overwritten by the next call.
char const* MediaTypeStrProc(XParam* param, double value, intptr_t unused);

class XBackupMediaSelectDialog : public XQOKCancelDialog
{
public:
    // OK (1) takes the choices; anything else cancels.
    explicit XBackupMediaSelectDialog(double selectedBytes);
    ~XBackupMediaSelectDialog() override;

    void InitDialog() override;

    // The chosen medium; a DVD until a dialog has been shown.
    XDiskImage::MediaType GetSelectedMedia() const;
    // Whether the written discs should be verified; true until a dialog has been shown.
    bool ShouldVerifyMedia() const;

    double GetSelectedBytes() const { return m_SelectedBytes; }

    // Forgets the user's choices, back to how the program starts (tests use it, so that
    // each case begins before any dialog was shown). No dialog may be open.
    static void ForgetChoices();

private:
    double m_SelectedBytes;
};
