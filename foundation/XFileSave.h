#pragma once
// Whole-file saves that never leave a damaged file behind. The new contents are written to
// a hidden file beside the target, forced to the disk, and only then put in the target's
// place in one rename; a crash, a full disk or a failed write leaves the old file whole
// and nothing else beside it. The new file keeps who may read and write the one it
// replaces (its mode, group and, for root, owner; see HiddenFileSave), so a save never
// opens a private file to others; every step of a save is taken in the target's folder as
// it was opened once. The preferences, text and block saves, the edit
// history when it is saved through a block, and file copies all go through here.

#include <cstddef>
#include <functional>
#include <string>

#include "foundation/XTypes.h"

// Whether something already under the target's name may be replaced.
enum XExistingTarget : int32_t
{
    kXKeepExisting = 0,    // the save or move fails and both files stay as they were
    kXReplaceExisting = 1, // only for callers whose user asked for it
};

// Who may read and write the new file.
enum XReplacedAccess : int32_t
{
    kXKeepReplacedAccess = 0, // what the file it replaces gave: a save changes only the bytes
    kXNewFileAccess = 1,      // a new file's (0644 less the umask), for a filler that sets its own
};

// Writes the new contents to the descriptor of a new, empty file; true when all of it
// arrived.
using XFileFiller = std::function<bool(int fd)>;

// Saves the bytes as the whole file at path, as the file stream names it ("~" is the home
// folder, a relative path is taken from the working folder), making missing folders above
// it. 0; kXErrBadArg for a null or empty path; kXErrFailed when the file cannot be made
// or put in place; kXErrShortWrite when the bytes did not all reach the disk. standIn: a
// damaged file just moved aside beside path, whose access the new file takes while nothing
// is at path (see HiddenFileSave::Create).
XStatus XSaveWholeFile(char const* path, void const* data, size_t size, char const* standIn = nullptr);

// The same for contents that fill writes, on the path exactly as given and without making
// folders. durable: the new file reaches the disk before it takes the name (a caller that
// removes the only other copy next must ask for it), its access with it. With
// kXKeepExisting an item already at path makes it fail with kXErrFailed, and nothing is
// written over it. The new file has its access before fill writes a byte. On failure errno
// holds the cause (EEXIST for a name kept), whatever the clean-up did afterwards.
XStatus XReplaceFile(char const* path, XFileFiller const& fill, XExistingTarget existing, bool durable,
                     XReplacedAccess access = kXKeepReplacedAccess, char const* standIn = nullptr);

// Renames from to to unless something is at to already. 0, or -1 with errno set (EEXIST
// when the name is taken).
int XRenameNoReplace(char const* from, char const* to);

// Writes every byte, going on after interruptions and short writes; false on an error.
bool XWriteAll(int fd, void const* data, size_t count);

// Makes every missing folder above path; a file can only be created inside one. 0, or the
// errno of the first folder that could not be made.
int XMakeParentFolders(std::string const& path);
