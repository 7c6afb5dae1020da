#pragma once
// Copying and moving items into a folder, as a file browser does it for the items selected
// in another: every item is checked against what already lies at the destination, the user
// confirms a folder merge and overwriting (once for all files), and the transfer then runs
// on a FileCopyThread under a progress dialog. A folder is never copied or moved into
// itself or below itself: that is refused before anything is written.
//
// A failed transfer is reported with what failed and the system's reason; one
// the user stopped is no error and shows nothing, unless a folder being moved was left
// partly in each place, which is said either way.
//
// The browser hands over the items as full paths; an item it cannot name (a row that is
// not a file row) is passed as an empty path and reported as an unknown error.
//
// Main thread: the checks and the questions are modal dialogs over the parent's window.

#include "foundation/XString.h"
#include "foundation/XTypes.h"

#include <cstdint>
#include <vector>

class XQView;
struct XTransferReport;

// What copying one item onto a destination path would do.
enum XCopyValidity : int32_t
{
    kXCopyOK = 0,
    kXCopyFileOntoFolder = 1,   // a folder of the file's name is in the way
    kXCopyFolderOntoFile = 2,   // a file of the folder's name is in the way
    kXCopyMerge = 3,            // a folder of the same name takes the folder's items
    kXCopyOverwrite = 4,        // a file of the same name would be replaced
    kXCopyEmpty = 5,            // a path or a name is missing
};

// The rule for one item: source is its full path, destination the path it would get.
XCopyValidity XIsValidCopyOp(char const* source, char const* destination);

// Checks, confirms and runs the transfer of the items into the folder, with the dialogs
// shown over the parent's window. True when the transfer ran (whether or not it succeeded;
// the user was told) or the items could not be named: the destination should be shown
// afresh. False when it was refused or the user declined: nothing was written.
bool XCopyFiles(std::vector<XString> const& sources, char const* destinationFolder, bool move, XQView* parent);

// What the user is told of a failed transfer: what failed, into which folder, and the
// system's reason, then the two paths; the plain "unknown error" only when the report names
// no item. Any thread: it reads the report and asks the translation hook.
XString XDescribeTransferFailure(XTransferReport const& report, bool move);

// Runs the transfer under a progress dialog without an Abort button (a key or the close
// box stops it before the next file); only once the worker has finished does it return:
// 0 when every item was handled, kXErrFailed otherwise, with report (when given) telling
// a stop from a failure and what it met. replaceFiles: the user agreed to overwrite files
// of the same name.
XStatus XDoFileCopy(std::vector<XString> const& sources, char const* destinationFolder, bool move,
                    bool replaceFiles, XQView* parent, XTransferReport* report = nullptr);
