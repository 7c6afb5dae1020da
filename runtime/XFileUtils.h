#pragma once
// Free functions for files and folders on full '/' paths: existence, size, item count,
// creation, deletion, renaming, moving and copying, folder listings, name checks,
// friendly byte sizes and month names. The preferences, the file browser, the backup
// and the file copy thread all go through these, so they answer with status codes and
// never write to the log or show anything.
//
// The drive queries belong to a drive-letter model this system does not have: every
// path lies on a hard disk and no path names a drive.

#include "foundation/XFileSave.h"
#include "foundation/XString.h"
#include "foundation/XTypes.h"

#include <cstdint>
#include <functional>
#include <string>

// The kind of volume an entry lives on; stored as 32 bits.
enum XDriveType : int32_t
{
    kXDriveNone = 0,        // a plain file or folder
    kXDriveHardDisk = 1,
    kXDriveNetwork = 2,
    kXDriveOpticalCD = 3,
    kXDriveOpticalDVD = 4,
    kXDriveFloppy = 5,
    kXDriveRemovable = 6,
};

// Progress of a long transfer: the fraction done (0 to 1) and the caller's own value.
using XProgressProc = void (*)(float fraction, intptr_t userData);

// ---- Existence, creation and deletion ------------------------------------------------------
bool XFileExists(XString const& path);          // an existing file; false for a folder
bool XDirectoryExists(char const* path);        // an existing folder
XStatus XCreateDirectory(char const* path);     // with any missing parents; 0 when it exists
XStatus XEnsureDirectoryExists(char const* path);
// What a delete left behind, for callers that tell the user which item stayed and why.
struct XDeleteReport
{
    std::string failedPath;   // the first item that could not be deleted
    int error = 0;            // the system's errno for it
    // The other items that could not be deleted; a folder left only because something in
    // it stayed is not counted, it is no failure of its own.
    int othersFailed = 0;
    // Items chosen together with it that were not tried: a delete of several items stops at
    // the first that fails. Filled by the caller that goes through the items.
    int notTried = 0;
};

// A file, or an empty folder; a path that names nothing answers 0. Null: kXErrBadArg.
// A report, when given, hears what could not be deleted and why.
XStatus XDeleteFile(char const* path, XDeleteReport* report = nullptr);
XStatus XDeleteDirectory(char const* path);
// The folder and everything in it; symbolic links are removed, never followed. An item
// that cannot be deleted does not stop the rest: as much as can go goes.
XStatus XDeleteDirectoryRecursive(char const* path, XDeleteReport* report = nullptr);

// ---- Moving, copying and renaming --------------------------------------------------------
// What a move or copy met, for callers that tell the user more than "it failed" and that
// may stop it part way. The caller sets the two hooks; a transfer that does not finish fills
// in the rest (the first failure is kept, the one that ended it).
struct XTransferReport
{
    // Asked before each item inside a folder is begun; true stops the transfer there, with
    // every file written so far whole and nothing half-written.
    std::function<bool()> stop;
    // Told the source path of each file inside a folder as it is begun.
    std::function<void(char const* source)> started;

    bool stopped = false;           // the stop hook ended it
    std::string failedSource;       // the item being handled when it failed
    std::string failedDestination;  // where it was going
    int error = 0;                  // the system's errno for the failure; 0 when none says it
    std::string reason;             // why, when no errno does
    // A folder moved across file systems that ended part way stands in two places: the
    // items moved are at movedInto, the others still at movedFrom. Both empty otherwise.
    std::string movedFrom;
    std::string movedInto;
    int movedItems = 0;             // source items removed after their copy was whole
    bool failed = false;            // a step failed (a stop is no failure)
};

// Moves the source file to the destination path (or copies it when copy is set). A move
// renames in place when it can; across file systems it copies, checks the copy's size and
// only then removes the source. Something already at the destination makes it fail and
// both stay as they were, unless existing is kXReplaceExisting, which only callers whose
// user agreed to replace it pass. 0 on success; kXErrBadArg for a null path; kXErrFailed
// when the source file is missing, the name is taken or the transfer fails (the source is
// then left as it was). The fourth flag has no effect.
// A report, when given, hears why a failure happened.
XStatus XMoveFile(char const* source, char const* destination, bool copy, bool unused,
                  XExistingTarget existing = kXKeepExisting, XTransferReport* report = nullptr);
// XMoveFile reporting progress; also kXErrFailed when refuseSameName is set and the two
// paths are the same text without regard to case.
XStatus XMoveFileWithProgress(char const* source, char const* destination, bool copy,
                              bool refuseSameName, XProgressProc progress, intptr_t userData,
                              XExistingTarget existing = kXKeepExisting, XTransferReport* report = nullptr);
// Moves (or copies) the source folder into the target folder, which must exist: the
// result is targetFolder/<source's name>. An existing folder of that name is merged,
// files of the same name being replaced. A folder is never moved into itself. Within one
// file system a move is one rename; otherwise item by item, a report's stop hook being
// asked before each (kXErrFailed with report->stopped when it said stop).
XStatus XMoveDirectory(char const* source, char const* targetFolder, bool copy, bool unused,
                       XTransferReport* report = nullptr);
// True when the path is the folder or lies anywhere below it, links followed; also when
// either cannot be resolved, so that a caller that refuses on true refuses the unknown.
bool XIsWithinFolder(char const* path, char const* folder);
// The path with every link and "." or ".." resolved; empty when it cannot be resolved.
std::string XRealPath(std::string const& path);
// True when path is folder or lies anywhere below it; both already resolved (XRealPath).
bool XIsWithinResolvedFolder(std::string const& path, std::string const& folder);
XStatus XRenameDirectory(char const* from, char const* to, bool, bool); // not supported
// Renames the file or folder at `from` to the full path `to`. An item already at `to` is
// never replaced. 0, kXErrBadArg for a null path, else the negated errno.
XStatus XRenameFile(char const* from, char const* to, bool unused);

// ---- Queries on one item -----------------------------------------------------------------
// True when something exists at the path and either anyKind is non-zero or it is no folder.
bool XFileExists(XString& path, unsigned char anyKind);
int64_t XGetFileSize(XString& path);            // bytes of a file; 0 for a folder or on error
int32_t XCountFiles(XString& folder);           // items in the folder; 0 on error
// out becomes the names of the folder's sub-folders in name order, each followed by "\r\n".
XStatus GetDirectoryFolderNames(XString& folder, XString& out);
// Fills nothing: callers list files through the directory listing instead.
XStatus GetDirectoryFileNames(XString const& folder, XString& out, XString const& filter);

// ---- Names and texts ---------------------------------------------------------------------
// 0 valid, 1 empty (or null), 2 longer than 255 characters, 3 contains one of \ / : * ? " < > |
int32_t IsValidFileName(char const* name);
bool IsHiddenFile(char const* path);            // always false
// "%.2f %s" in KB, MB or GB; a count of 0 or less gives "0.00 ".
XString XGetFriendlyBytesString(double bytes, int32_t unused);

struct XMonthInfo
{
    int32_t month;      // 1 to 12
    char name[4];       // "Jan" to "Dec"
    uint8_t days;       // February has 28
};
extern XMonthInfo const gMonthsTable[12];
// The three-letter name of the month index (0 to 11; above 11 means December), its days
// stored into days.
char const* GetMonthInfo(unsigned int monthIndex, unsigned int& days);

// ---- Drive queries -----------------------------------------------------------------------
// A drive is a mounted volume: its mount point, with or without a trailing '/'. Drives have
// no letters here, so the letter queries answer that there is none.
bool XIsDrive(char const* path);
bool XDriveExists(char letter);                 // false
bool XDriveIsWriteable(char letter);            // false
XDriveType XGetDriveType(char letter);          // hard disk
// The mount table's drive type of the volume mounted at the path; kXDriveNone for any path
// that is no mount point (files, and folders inside a volume).
XDriveType XGetDriveType(char const* path);
uint32_t XGetDriveSerialNumber(char letter);    // 0
XString XGetDriveSerialNumberStr(char letter);  // "0"
void XGetDriveLetterFromSerialNumber(uint32_t serial); // does nothing
