/*
 * Checks and runs copies and moves of items into one folder. XCopyFiles tests each source for
 * landing inside itself, classifies it with XIsValidCopyOp and shows an error or asks about a
 * merge as it goes, asks once about overwriting, then hands the whole list to XDoFileCopy. That
 * runs a FileCopyThread under a progress dialog and waits for it to finish. The report the worker
 * leaves is turned into the user's message by describeTransferEnd and XDescribeTransferFailure.
 */
#include "gui/dialogs/XFileTransfer.h"

#include "gui/dialogs/FileCopyThread.h"
#include "gui/dialogs/XQProgressDialog.h"
#include "gui/dialogs/XQStandardDialogs.h"
#include "runtime/XFileUtils.h"

#include <cstring>
#include <string>

namespace {

XQView* windowOf(XQView* view)
{
    return view != nullptr ? view->GetTopLevelView() : nullptr;
}

void showError(XQView* window, char const* text, XString const& name)
{
    // The text goes through the translation hook before the name fills its "%1".
    XQErrorDialog error(XTranslateFileDialogText(text).arg(name));
    error.DoModal(window, 0);
}

// The last word of a path, trailing '/' aside; the path itself when it has none ("/").
XString lastWord(std::string path)
{
    // Trailing slashes are dropped but a lone "/" is kept: "/a/b//" becomes "/a/b" and gives "b",
    // while "/" gives "/" itself.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    size_t const slash = path.find_last_of('/');
    return XString(slash == std::string::npos || slash + 1 == path.size() ? path.c_str()
                                                                          : path.c_str() + slash + 1);
}

// The folder a path lies in.
std::string folderOf(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    size_t const slash = path.find_last_of('/');
    // For example "/a/b" gives "/a", "/a" gives "/", and a bare "b" with no slash gives the empty
    // text.
    return slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// What the user is told after a transfer that did not finish: for a failure what failed and
// why, then (failed or stopped) a moved folder left in two places. Empty for a stop that left
// everything whole.
XString describeTransferEnd(XTransferReport const& report, bool move)
{
    XString text;
    if (report.failed)
        text = XDescribeTransferFailure(report, move);
    if (!report.movedFrom.empty()) {
        // The separator depends on what came first: after a failure text only a blank line,
        // otherwise the line saying the move was stopped.
        text += text.Length() > 0 ? "\r\n\r\n" : XTranslateFileDialogText("The move was stopped.\r\n\r\n").CStr();
        text += XTranslateFileDialogText("The folder \"%1\" was moved only in part: what was moved is in "
                                         "\"%2\", the rest is still in \"%1\".",
                                         {XString(report.movedFrom.c_str()), XString(report.movedInto.c_str())});
    }
    return text;
}

} // namespace

XString XDescribeTransferFailure(XTransferReport const& report, bool move)
{
    // Nothing says which item it was: all there is to say is that it failed.
    if (report.failedSource.empty())
        return XTranslateFileDialogText("An unknown error occurred during the file transfer.");
    // A system error number wins over the worker's own reason text; with neither, the message
    // below drops its ": reason" part.
    XString const why = report.error != 0 ? XString(std::strerror(report.error)) : XString(report.reason.c_str());
    XString const item = lastWord(report.failedSource);
    // The folder holding the destination is named, not the destination itself: a failed
    // destination "/x/y/a.wav" gives "y".
    XString const into = lastWord(folderOf(report.failedDestination));
    XString text;
    if (why.Length() > 0)
        text = XTranslateFileDialogText(move ? "Could not move \"%1\" into \"%2\": %3."
                                             : "Could not copy \"%1\" into \"%2\": %3.",
                                        {item, into, why});
    else
        text = XTranslateFileDialogText(move ? "Could not move \"%1\" into \"%2\"."
                                             : "Could not copy \"%1\" into \"%2\".",
                                        {item, into});
    // A name alone may stand for several items (the same name in different folders); the
    // paths say which.
    text += "\r\n\r\n";
    text += XTranslateFileDialogText("From \"%1\" to \"%2\".", {XString(report.failedSource.c_str()),
                                                                  XString(report.failedDestination.c_str())});
    return text;
}

XCopyValidity XIsValidCopyOp(char const* source, char const* destination)
{
    XString const from(source != nullptr ? source : "");
    XString const to(destination != nullptr ? destination : "");
    XString const fromName = from.GetLastPathWord();
    XString const toName = to.GetLastPathWord();
    // A null path becomes empty and so counts as missing, as does a path whose last word is empty.
    if (from.Length() == 0 || to.Length() == 0 || fromName.Length() == 0 || toName.Length() == 0)
        return kXCopyEmpty;
    bool const sourceIsFile = XFileExists(from);
    bool const sourceIsFolder = XDirectoryExists(from.CStr());
    // When a file is already at the destination, a folder cannot land on it, and a file counts as
    // an overwrite only from a different path with the same last word. A source that does not
    // exist falls through as OK.
    if (XFileExists(to)) {
        if (sourceIsFolder)
            return kXCopyFolderOntoFile;
        if (sourceIsFile && from != to && fromName == toName)
            return kXCopyOverwrite;
        return kXCopyOK;
    }
    // When a folder is at the destination, a file is refused and a folder merges; anything else,
    // including a destination that does not exist, is OK.
    if (XDirectoryExists(to.CStr())) {
        if (sourceIsFile)
            return kXCopyFileOntoFolder;
        if (sourceIsFolder)
            return kXCopyMerge;
    }
    return kXCopyOK;
}

bool XCopyFiles(std::vector<XString> const& sources, char const* destinationFolder, bool move, XQView* parent)
{
    XQView* const window = windowOf(parent);
    XString folder(destinationFolder != nullptr ? destinationFolder : "");
    folder.EnsureDelimited();
    bool overwrite = false;
    for (XString const& source : sources) {
        XString name;
        // The shown name comes from GetFileName, or from the last path word when that yields
        // nothing.
        XString(source).GetFileName(name);
        if (name.Length() == 0)
            name = source.GetLastPathWord();
        XString const destination = folder + source.GetLastPathWord();
        // Into itself, or below itself, the copy of a folder would never end.
        if (source.Length() > 0 && XDirectoryExists(source.CStr()) &&
            XIsWithinFolder(folder.CStr(), source.CStr())) {
            showError(window,
                      "Cannot copy these items because the folder \"%1\" cannot be copied or moved into itself.",
                      name);
            // One refused item ends the whole transfer; the earlier items were only checked, so
            // nothing has been written.
            return false;
        }
        switch (XIsValidCopyOp(source.CStr(), destination.CStr())) {
        case kXCopyOK:
            break;
        case kXCopyOverwrite:
            // Overwrites are only noted here and are confirmed once for all items after the loop.
            overwrite = true;
            break;
        case kXCopyFileOntoFolder:
            showError(window, "Cannot copy these items because the file \"%1\" being copied has the same name as an "
                      "existing folder.",
                      name);
            return false;
        case kXCopyFolderOntoFile:
            showError(window, "Cannot copy these items because the folder \"%1\" being copied has the same name as an "
                      "existing file.",
                      name);
            return false;
        case kXCopyMerge: {
            XQYesNoCancelDialog merge(
                "Folder Exists...",
                XTranslateFileDialogText(
                    "This folder already contains a folder named '%1.'\r\n\r\nIf the files in the existing folder "
                    "have the same name as the files in the folder you are moving or copying, they will be "
                    "replaced.\r\nDo you still want to move or copy the folder?")
                    .arg(name),
                nullptr, nullptr, nullptr, "Yes", "No", "Cancel");
            // Only Yes goes on; No and Cancel both end the transfer with nothing written.
            if (merge.DoModal(window, 0) != kXDialogOK)
                return false;
            break;
        }
        case kXCopyEmpty:
            showError(window, "Cannot copy these items because an unknown error occurred.", name);
            // Unlike the other refusals this answers true, so the caller shows the destination
            // afresh; none of the items checked so far is transferred.
            return true;
        }
    }
    if (overwrite) {
        XQOKCancelDialog replace("Overwrite All?",
                                 XTranslateFileDialogText("At least one of the files being copied has the same name "
                                                          "as an existing file. Overwrite all files necessary?"),
                                 nullptr, nullptr, nullptr, "OK", "Cancel");
        // Cancel drops the whole transfer; OK lets XDoFileCopy replace files of the same name.
        if (replace.DoModal(window, 0) == kXDialogCancel)
            return false;
    }
    XTransferReport report;
    // A non-zero status means stopped or failed; the report tells which, and a stop that left
    // everything whole shows nothing.
    if (XDoFileCopy(sources, destinationFolder, move, overwrite, parent, &report) != kXNoErr) {
        XString const text = describeTransferEnd(report, move);
        if (report.failed) {
            XQErrorDialog error{XUString(text)};
            error.DoModal(window, 0);
        } else if (text.Length() > 0) {
            XQOKDialog stopped{XTranslateFileDialogText("Move Stopped"), XUString(text)};
            stopped.DoModal(window, 0);
        }
    }
    // True also after a failed or stopped transfer, since part of it may have been written.
    return true;
}

XStatus XDoFileCopy(std::vector<XString> const& sources, char const* destinationFolder, bool move,
                    bool replaceFiles, XQView* parent, XTransferReport* report)
{
    // An empty list starts no worker and shows no dialog.
    if (sources.empty())
        return kXNoErr;
    XString title(move ? "Moving " : "Copying ");
    // Moving one item gives "Moving File...", and copying three gives "Copying Files...".
    title += sources.size() < 2 ? "File..." : "Files...";

    FileCopyThread worker(sources, XString(destinationFolder != nullptr ? destinationFolder : ""), move,
                          replaceFiles);
    XQProgressDialog dialog(title, title, windowOf(parent), false);
    worker.FailedSignal.connect(&dialog, &XQProgressDialog::Failed);
    worker.SucceededSignal.connect(&dialog, &XQProgressDialog::Succeeded);
    worker.ProgressTextSignal.connect(&dialog, &XQProgressDialog::SetProgressText);
    // The cast picks the two-argument overload of SetProgress, which connect cannot choose on its
    // own.
    worker.ProgressSignal.connect(&dialog,
                                  static_cast<void (XQProgressDialog::*)(unsigned int, unsigned int)>(
                                      &XQProgressDialog::SetProgress));
    worker.ResetProgressSignal.connect(&dialog, &XQProgressDialog::ResetProgress);
    worker.CompleteProgressSignal.connect(&dialog, &XQProgressDialog::CompleteProgress);
    worker.IncProgressSignal.connect(&dialog, &XQProgressDialog::IncProgress);
    worker.FileTextSignal.connect(&dialog, &XQProgressDialog::SetProgressText);
    // A key or a close request while the items are handled stops the worker before the
    // next file; the dialog then ends with the worker's own outcome.
    dialog.CancelSignal.connect(&worker, &FileCopyThread::Stop);
    dialog.SetWorker(&worker);

    worker.Start(3);
    // The worker runs while this modal loop turns; the dialog's result is taken as the transfer's
    // outcome.
    int32_t const result = dialog.DoModal(nullptr, 0);
    // The worker lives in this stack frame and its report is read next, so its thread must be done
    // before either happens.
    worker.WaitUntilFinished();
    if (report != nullptr) {
        *report = worker.GetReport();
        report->stop = nullptr;   // they call into the worker, which goes now
        report->started = nullptr;
    }
    // Any dialog result other than OK, from a failure or a stop, becomes kXErrFailed.
    return result == kXDialogOK ? kXNoErr : kXErrFailed;
}
