/*
 * Implements the whole-file saves. XSaveWholeFile resolves the path the way XFile does, makes the
 * missing folders and hands a byte-writing filler to XReplaceFile. XReplaceFile takes a
 * HiddenFileSave through its steps in a fixed order: check the name, create the hidden file, fill
 * it, sync it, close it, put it in place and sync the folder. XWriteAll is the write loop under
 * the filler. XRenameNoReplace turns the error number that RenameInFolderNoReplace returns into
 * the -1-and-errno form.
 */
#include "foundation/XFileSave.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/XFile.h"
#include "platform/common/RegularFile.h"

bool XWriteAll(int fd, void const* data, size_t count)
{
    auto const* bytes = static_cast<char const*>(data);
    // A write may take fewer bytes than asked. If 10000 bytes are asked and 4096 are taken, bytes
    // moves on by 4096 and the next pass asks for the other 5904.
    while (count > 0)
    {
        ssize_t const written = write(fd, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        // A return of 0 counts as failure, so a descriptor that accepts nothing cannot keep the
        // loop spinning.
        if (written <= 0)
            return false;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

int XMakeParentFolders(std::string const& path)
{
    int failure = 0;
    // The search starts at index 1, so a leading "/" never asks mkdir for an empty name. For
    // "/a/b/f.txt" it makes "/a" and then "/a/b"; the last component is never made. It goes on
    // after a failure but keeps only the first errno that is not EEXIST.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (mkdir(path.substr(0, slash).c_str(), 0755) != 0 && errno != EEXIST && failure == 0)
            failure = errno;
    return failure;
}

int XRenameNoReplace(char const* from, char const* to)
{
    // The helper returns an error number instead of setting errno. The names are taken relative to
    // the working folder.
    int const failure = RenameInFolderNoReplace(AT_FDCWD, from, to);
    if (failure == 0)
        return 0;
    errno = failure;
    return -1;
}

XStatus XReplaceFile(char const* path, XFileFiller const& fill, XExistingTarget existing, bool durable,
                     XReplacedAccess access, char const* standIn)
{
    if (path == nullptr || path[0] == '\0')
        return kXErrBadArg;
    HiddenFileSave save(path);
    // A taken name is refused before anything is created, so nothing is left to clean up.
    if (existing == kXKeepExisting && save.TargetTaken())
    {
        errno = EEXIST;
        return kXErrFailed;
    }
    int const fd = save.Create(access == kXNewFileAccess ? ReplacementAccess::New : ReplacementAccess::OfTarget,
                               standIn != nullptr ? standIn : "");
    if (fd < 0)
        return kXErrFailed;
    bool written = fill(fd);
    // The && skips fsync once fill has failed, and fsync is only asked for when durable is set.
    written = written && (!durable || fsync(fd) == 0);
    // close comes first in the expression, so the descriptor is closed whatever fill or fsync did.
    written = close(fd) == 0 && written;
    // The caller may tell the user why it failed: the cause outlives the clean-up, which the
    // save does as it ends.
    if (!written)
        return kXErrShortWrite;
    // Only kXReplaceExisting lets the move go over an item that is already at the name.
    if (!save.PutInPlace(existing == kXReplaceExisting))
        return kXErrFailed;
    // This syncs the folder so that the rename itself reaches the disk. Its result does not change
    // the status.
    if (durable)
        save.SyncFolder();
    return kXNoErr;
}

XStatus XSaveWholeFile(char const* path, void const* data, size_t size, char const* standIn)
{
    if (path == nullptr || path[0] == '\0' || (data == nullptr && size != 0))
        return kXErrBadArg;
    // The path as the file stream resolves it, so that a save lands where a load looks.
    XFile located(path);
    // GetPath's buffer is overwritten by the next call on this thread, so it is copied into full
    // straight away.
    std::string const full = located.GetPath();
    // The result is not checked here. A folder that could not be made shows up later as
    // kXErrFailed from Create.
    XMakeParentFolders(full);
    return XReplaceFile(
        full.c_str(), [&](int fd) { return XWriteAll(fd, data, size); }, kXReplaceExisting, true,
        kXKeepReplacedAccess, standIn);
}
