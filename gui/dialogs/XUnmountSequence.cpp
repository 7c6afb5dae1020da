#include "gui/dialogs/XUnmountSequence.h"

#include "gui/dialogs/UnmountThread.h"
#include "gui/dialogs/XFileManagerSelection.h"
#include "gui/dialogs/XQProgressDialog.h"
#include "gui/dialogs/XQStandardDialogs.h"
#include "model/XVolumeManager.h"

char const* const kUnmountErrorText =
    "An error occurred trying to unmount the volume.\r\nEnsure the drive is not in use, then try again.\r\n\r\n"
    "If you are still unable to unmount the drive, you may have to shutdown your system to safely remove the drive.";

int32_t XRunUnmountSequence(XArray<XFileEntry> const& selection, XQView* parent)
{
    XVolumeList volumes;   // deletes the copies it holds
    XCollectRemovableVolumes(selection, volumes);
    bool const plural = volumes.GetCount() > 1;

    int32_t result = kXDialogNone;
    {
        UnmountThread thread(volumes);
        XQProgressDialog dialog(XUString(plural ? "Unmounting Volumes" : "Unmounting Volume"),
                                XUString(plural ? "Unmounting removable volumes..." : "Unmounting removable volume..."),
                                parent, false);
        thread.SucceededSignal.connect(&dialog, &XQProgressDialog::Succeeded);
        thread.FailedSignal.connect(&dialog, &XQProgressDialog::Failed);
        thread.ProgressTextSignal.connect(&dialog, &XQProgressDialog::SetProgressText);
        thread.ProgressSignal.connect(
            &dialog, static_cast<void (XQProgressDialog::*)(unsigned int, unsigned int)>(&XQProgressDialog::SetProgress));
        thread.IncProgressSignal.connect(&dialog, &XQProgressDialog::IncProgress);
        thread.ResetProgressSignal.connect(&dialog, &XQProgressDialog::ResetProgress);
        thread.CompleteProgressSignal.connect(&dialog, &XQProgressDialog::CompleteProgress);
        // The dialog may also be ended by a key while the thread still reads the volumes:
        // knowing its worker, it waits for it before DoModal returns.
        dialog.SetWorker(&thread);
        thread.Start(3);
        result = dialog.DoModal();
        // The thread is done; the dialog goes first, as its slots are what the thread fed.
    }
    if (result != kXDialogOK)
    {
        XQErrorDialog box{XUString(kUnmountErrorText)};
        box.DoModal();
    }
    return result;
}
