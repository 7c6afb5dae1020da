#include "runtime/XFileUtils.h"

#include "foundation/XFileSave.h"
#include "runtime/XMountTable.h"
#include "platform/common/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool statPath(char const* path, struct stat& info)
{
    return path != nullptr && path[0] != '\0' && stat(path, &info) == 0;
}

bool isFolder(char const* path)
{
    struct stat info;
    return statPath(path, info) && S_ISDIR(info.st_mode);
}

bool isFile(char const* path)
{
    struct stat info;
    return statPath(path, info) && !S_ISDIR(info.st_mode);
}

bool sameItem(struct stat const& a, struct stat const& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string parentOf(std::string const& path)
{
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string lastName(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joinPath(std::string const& folder, std::string const& name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// Names of a folder's items without "." and "..", in name order so that listings do not
// depend on the order the file system happens to keep.
bool listFolder(std::string const& folder, std::vector<std::string>& names)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    while (dirent* entry = readdir(dir))
    {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), [](std::string const& a, std::string const& b) {
        int c = strcasecmp(a.c_str(), b.c_str());
        return c != 0 ? c < 0 : a < b;
    });
    return true;
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_Fd(fd) {}
    FileDescriptor(FileDescriptor const&) = delete;
    FileDescriptor& operator=(FileDescriptor const&) = delete;
    ~FileDescriptor() { Close(); }
    int Get() const { return m_Fd; }
    bool Close()
    {
        int fd = m_Fd;
        m_Fd = -1;
        return fd < 0 || close(fd) == 0;
    }

private:
    int m_Fd;
};

// Notes the failure that ends a transfer (the first one: the steps above it only pass it
// on): the item, where it was going, and the system's errno or, when none says it, a reason.
XStatus failed(XTransferReport* report, std::string const& source, std::string const& destination, int error,
               char const* reason = nullptr)
{
    if (report != nullptr && !report->failed)
    {
        report->failed = true;
        report->failedSource = source;
        report->failedDestination = destination;
        report->error = error;
        report->reason = reason != nullptr ? reason : "";
    }
    return kXErrFailed;
}

// The errno that tells why path is not there as the kind asked for.
int kindError(char const* path, bool folder)
{
    struct stat info;
    if (path == nullptr || path[0] == '\0')
        return ENOENT;
    if (stat(path, &info) != 0)
        return errno;
    return folder ? ENOTDIR : EISDIR;
}

void moved(XTransferReport* report)
{
    if (report != nullptr)
        ++report->movedItems;
}

// A move's last step, once the item is whole at its destination: the source's name goes.
// When that fails both remain, and nothing is lost.
XStatus removeMovedSource(std::string const& source, std::string const& destination, XTransferReport* report)
{
    if (unlink(source.c_str()) != 0)
        return failed(report, source, destination, errno);
    moved(report);
    return kXNoErr;
}

// Copies the file's bytes into a hidden file beside the destination and puts it in the
// destination's place only when every byte arrived and the sizes agree (XReplaceFile); so a
// failed copy never leaves a half-written file under the destination's name. durable: the
// copy reaches the disk before it is put in place, since the caller is about to remove the
// source. A copy is the source's, not a new state of the file it replaces: it takes the
// source's mode, and nothing of the replaced file's.
bool copyFileVerified(std::string const& source, std::string const& destination, bool durable,
                      XExistingTarget existing, XProgressProc progress, intptr_t userData, XTransferReport* report)
{
    // Only a regular file is copied; a pipe among the files is refused, not waited on.
    std::string refused;
    FileDescriptor in(OpenRegularFile(source, O_RDONLY, refused));
    struct stat sourceInfo;
    if (in.Get() < 0 || fstat(in.Get(), &sourceInfo) != 0)
    {
        // A pipe or a device in a file's place is said as what it is, not as an errno.
        if (in.Get() < 0 && errno == EINVAL)
            failed(report, source, destination, 0, "it is not a plain file");
        else
            failed(report, source, destination, errno);
        return false;
    }
    if (!S_ISREG(sourceInfo.st_mode))
    {
        failed(report, source, destination, 0, "it is not a plain file");
        return false;
    }

    int cause = 0;                  // the errno of a read or write that failed
    char const* changed = nullptr;  // a copy that came out another size than the source
    int64_t const expected = sourceInfo.st_size;
    auto const fill = [&](int out) {
        int64_t copied = 0;
        std::vector<char> buffer(1 << 16);
        for (;;)
        {
            ssize_t got = read(in.Get(), buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
            {
                cause = errno;
                return false;
            }
            if (got == 0)
                break;
            errno = 0;
            if (!XWriteAll(out, buffer.data(), static_cast<size_t>(got)))
            {
                cause = errno != 0 ? errno : EIO;
                return false;
            }
            copied += got;
            if (progress != nullptr && expected > 0)
                progress(static_cast<float>(std::min<double>(1.0, double(copied) / double(expected))), userData);
        }
        struct stat copyInfo;
        struct stat sourceAfter;
        if (fstat(out, &copyInfo) != 0 || fstat(in.Get(), &sourceAfter) != 0 || copied != expected ||
            copyInfo.st_size != expected || sourceAfter.st_size != expected)
        {
            changed = "it changed while it was copied";
            return false;
        }
        fchmod(out, sourceInfo.st_mode & 07777);
        struct timespec const times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
        futimens(out, times);
        return true;
    };
    if (XReplaceFile(destination.c_str(), fill, existing, durable, kXNewFileAccess) != kXNoErr)
    {
        int const error = cause != 0 ? cause : (changed != nullptr ? 0 : errno);
        failed(report, source, destination, error, changed);
        return false;
    }
    if (progress != nullptr && expected == 0)
        progress(1.0f, userData);
    return true;
}

XStatus transferFile(std::string const& source, std::string const& destination, bool copy,
                     XExistingTarget existing, XProgressProc progress, intptr_t userData, XTransferReport* report)
{
    struct stat sourceInfo;
    struct stat destinationInfo;
    if (stat(source.c_str(), &sourceInfo) != 0)
        return failed(report, source, destination, errno);
    if (S_ISDIR(sourceInfo.st_mode))
        return failed(report, source, destination, EISDIR);
    if (stat(destination.c_str(), &destinationInfo) == 0 && sameItem(sourceInfo, destinationInfo))
    {
        // Copying a file onto itself would empty it. Moving it onto itself is done
        // already; onto another link of the same file it only drops the source's name.
        if (copy)
            return failed(report, source, destination, 0, "it is the same file");
        char* a = realpath(source.c_str(), nullptr);
        char* b = realpath(destination.c_str(), nullptr);
        bool const samePath = a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
        std::free(a);
        std::free(b);
        return samePath ? kXNoErr : removeMovedSource(source, destination, report);
    }
    // Another file of that name stays unless the caller's user asked to replace it.
    struct stat taken;
    if (existing == kXKeepExisting && lstat(destination.c_str(), &taken) == 0)
        return failed(report, source, destination, EEXIST);

    if (!copy)
    {
        int const renamed = existing == kXReplaceExisting ? rename(source.c_str(), destination.c_str())
                                                           : XRenameNoReplace(source.c_str(), destination.c_str());
        if (renamed == 0)
        {
            if (progress != nullptr)
                progress(1.0f, userData);
            moved(report);
            return kXNoErr;
        }
        if (errno != EXDEV)
            return failed(report, source, destination, errno);
    }
    if (!copyFileVerified(source, destination, !copy, existing, progress, userData, report))
        return kXErrFailed;
    return copy ? kXNoErr : removeMovedSource(source, destination, report);
}

XStatus transferLink(std::string const& source, std::string const& destination, bool copy, XTransferReport* report)
{
    std::vector<char> target(PATH_MAX + 1);
    ssize_t length = readlink(source.c_str(), target.data(), PATH_MAX);
    if (length < 0)
        return failed(report, source, destination, errno);
    target[static_cast<size_t>(length)] = '\0';
    struct stat existing;
    if (lstat(destination.c_str(), &existing) == 0)
    {
        if (S_ISDIR(existing.st_mode))
            return failed(report, source, destination, EISDIR);
        if (unlink(destination.c_str()) != 0)
            return failed(report, source, destination, errno);
    }
    if (symlink(target.data(), destination.c_str()) != 0)
        return failed(report, source, destination, errno);
    return copy ? kXNoErr : removeMovedSource(source, destination, report);
}

// Moves or copies the folder to the destination path, merging into a folder already
// there. Stops at the first item that fails, or before the next item once the report's
// stop hook says so; what was done stays done, and a source item is only removed once its
// copy is complete.
XStatus transferTree(std::string const& source, std::string const& destination, bool copy, XTransferReport* report)
{
    struct stat sourceInfo;
    if (lstat(source.c_str(), &sourceInfo) != 0)
        return failed(report, source, destination, errno);
    if (!S_ISDIR(sourceInfo.st_mode))
        return failed(report, source, destination, ENOTDIR);

    struct stat destinationInfo;
    bool const exists = lstat(destination.c_str(), &destinationInfo) == 0;
    if (exists && !S_ISDIR(destinationInfo.st_mode))
        return failed(report, source, destination, EEXIST);
    if (!copy && !exists)
    {
        if (rename(source.c_str(), destination.c_str()) == 0)
        {
            moved(report);
            return kXNoErr;
        }
        if (errno != EXDEV)
            return failed(report, source, destination, errno);
    }
    // Made writable for its owner while it is filled; the source's bits are set at the end.
    if (!exists && mkdir(destination.c_str(), (sourceInfo.st_mode & 07777) | S_IRWXU) != 0)
        return failed(report, source, destination, errno);

    std::vector<std::string> names;
    if (!listFolder(source, names))
        return failed(report, source, destination, errno);
    for (std::string const& name : names)
    {
        if (report != nullptr && report->stop && report->stop())
        {
            report->stopped = true;
            return kXErrFailed;
        }
        std::string const from = joinPath(source, name);
        std::string const to = joinPath(destination, name);
        struct stat item;
        if (lstat(from.c_str(), &item) != 0)
            return failed(report, from, to, errno);
        XStatus status = kXErrFailed;
        if (S_ISDIR(item.st_mode))
        {
            status = transferTree(from, to, copy, report);
        }
        else if (S_ISLNK(item.st_mode))
        {
            status = transferLink(from, to, copy, report);
        }
        else if (S_ISREG(item.st_mode))
        {
            if (report != nullptr && report->started)
                report->started(from.c_str());
            status = transferFile(from, to, copy, kXReplaceExisting, nullptr, 0, report); // a merge replaces
        }
        else
        {
            status = failed(report, from, to, 0, "it is not a plain file");
        }
        if (status != kXNoErr)
            return status;
    }
    if (!exists)
        chmod(destination.c_str(), sourceInfo.st_mode & 07777);
    if (copy)
        return kXNoErr;
    if (rmdir(source.c_str()) != 0)
        return failed(report, source, destination, errno);
    moved(report);
    return kXNoErr;
}

// Notes an item a delete could not remove: the first one with the errno, later ones counted.
bool notDeleted(XDeleteReport* report, std::string const& path, int error)
{
    if (report != nullptr)
    {
        if (report->failedPath.empty())
        {
            report->failedPath = path;
            report->error = error;
        }
        else
        {
            ++report->othersFailed;
        }
    }
    return false;
}

// Removes the item; a folder with everything in it. Links are removed, not followed.
bool removeTree(std::string const& path, XDeleteReport* report)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return errno == ENOENT || notDeleted(report, path, errno);
    if (!S_ISDIR(info.st_mode))
        return unlink(path.c_str()) == 0 || notDeleted(report, path, errno);
    std::vector<std::string> names;
    if (!listFolder(path, names))
        return notDeleted(report, path, errno);
    bool ok = true;
    for (std::string const& name : names)
        ok = removeTree(joinPath(path, name), report) && ok;
    if (!ok)
        return false;   // it stays because of what stayed in it
    return rmdir(path.c_str()) == 0 || notDeleted(report, path, errno);
}

bool makeFolders(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty())
        return false;
    if (isFolder(path.c_str()))
        return true;
    std::string const parent = parentOf(path);
    if (parent != path && parent != "." && !isFolder(parent.c_str()) && !makeFolders(parent))
        return false;
    return mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && isFolder(path.c_str()));
}

} // namespace

// ---- Existence, creation and deletion ------------------------------------------------------

bool XFileExists(XString const& path)
{
    return isFile(path.CStr());
}

bool XDirectoryExists(char const* path)
{
    return isFolder(path);
}

XStatus XCreateDirectory(char const* path)
{
    return path != nullptr && makeFolders(path) ? kXNoErr : kXErrFailed;
}

XStatus XEnsureDirectoryExists(char const* path)
{
    return XDirectoryExists(path) ? kXNoErr : XCreateDirectory(path);
}

XStatus XDeleteFile(char const* path, XDeleteReport* report)
{
    if (path == nullptr)
        return kXErrBadArg;
    struct stat info;
    if (path[0] == '\0' || lstat(path, &info) != 0)
        return kXNoErr;   // nothing there: nothing left to delete
    int const result = S_ISDIR(info.st_mode) ? rmdir(path) : unlink(path);
    if (result == 0)
        return kXNoErr;
    notDeleted(report, path, errno);
    return kXErrFailed;
}

XStatus XDeleteDirectory(char const* path)
{
    return XDeleteFile(path);
}

XStatus XDeleteDirectoryRecursive(char const* path, XDeleteReport* report)
{
    if (path == nullptr)
        return kXErrBadArg;
    if (path[0] == '\0')
        return kXNoErr;
    return removeTree(path, report) ? kXNoErr : kXErrFailed;
}

// ---- Moving, copying and renaming --------------------------------------------------------

XStatus XMoveFile(char const* source, char const* destination, bool copy, bool, XExistingTarget existing,
                  XTransferReport* report)
{
    return XMoveFileWithProgress(source, destination, copy, false, nullptr, 0, existing, report);
}

XStatus XMoveFileWithProgress(char const* source, char const* destination, bool copy,
                              bool refuseSameName, XProgressProc progress, intptr_t userData,
                              XExistingTarget existing, XTransferReport* report)
{
    if (source == nullptr || destination == nullptr)
        return kXErrBadArg;
    if (!isFile(source))
        return failed(report, source, destination, kindError(source, false));
    if (destination[0] == '\0')
        return failed(report, source, destination, ENOENT);
    if (refuseSameName && strcasecmp(source, destination) == 0)
        return failed(report, source, destination, EEXIST);
    return transferFile(source, destination, copy, existing, progress, userData, report);
}

XStatus XMoveDirectory(char const* source, char const* targetFolder, bool copy, bool, XTransferReport* report)
{
    if (source == nullptr || targetFolder == nullptr)
        return kXErrBadArg;
    // Reported as where the folder was going, as a file's transfer reports it.
    std::string const destination = joinPath(targetFolder, lastName(source));
    if (!isFolder(source))
        return failed(report, source, destination, kindError(source, true));
    if (!isFolder(targetFolder))
        return failed(report, source, destination, kindError(targetFolder, true));

    // A folder moved or copied into itself or below itself would never finish.
    if (XIsWithinFolder(targetFolder, source))
        return failed(report, source, destination, 0, "a folder cannot go into itself");

    struct stat a;
    struct stat b;
    if (stat(source, &a) == 0 && stat(destination.c_str(), &b) == 0 && sameItem(a, b))
        return copy ? failed(report, source, destination, 0, "it is the same folder") : kXNoErr;
    int const movedBefore = report != nullptr ? report->movedItems : 0;
    XStatus const status = transferTree(source, destination, copy, report);
    // Part of it went, part of it stayed: the user has to know where to look for each.
    if (status != kXNoErr && !copy && report != nullptr && report->movedItems > movedBefore)
    {
        report->movedFrom = source;
        report->movedInto = destination;
    }
    return status;
}

bool XIsWithinFolder(char const* path, char const* folder)
{
    std::string const outer = folder != nullptr ? XRealPath(folder) : std::string();
    std::string const inner = path != nullptr ? XRealPath(path) : std::string();
    // What cannot be resolved counts as inside.
    return outer.empty() || inner.empty() || XIsWithinResolvedFolder(inner, outer);
}

std::string XRealPath(std::string const& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return {};
    std::string result = resolved;
    std::free(resolved);
    return result;
}

bool XIsWithinResolvedFolder(std::string const& path, std::string const& folder)
{
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    return path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0;
}

XStatus XRenameDirectory(char const*, char const*, bool, bool)
{
    return kXErrFailed;
}

XStatus XRenameFile(char const* from, char const* to, bool)
{
    if (from == nullptr || to == nullptr)
        return kXErrBadArg;
    return XRenameNoReplace(from, to) == 0 ? kXNoErr : -errno;
}

// ---- Queries on one item -----------------------------------------------------------------

bool XFileExists(XString& path, unsigned char anyKind)
{
    struct stat info;
    return statPath(path.CStr(), info) && (anyKind != 0 || !S_ISDIR(info.st_mode));
}

int64_t XGetFileSize(XString& path)
{
    struct stat info;
    if (!statPath(path.CStr(), info) || S_ISDIR(info.st_mode))
        return 0;
    return info.st_size;
}

int32_t XCountFiles(XString& folder)
{
    std::vector<std::string> names;
    if (folder.Length() == 0 || !listFolder(folder.CStr(), names))
        return 0;
    return static_cast<int32_t>(names.size());
}

XStatus GetDirectoryFolderNames(XString& folder, XString& out)
{
    out = "";
    std::vector<std::string> names;
    if (folder.Length() == 0 || !listFolder(folder.CStr(), names))
        return kXNoErr;
    for (std::string const& name : names)
    {
        struct stat info;
        std::string const path = joinPath(folder.CStr(), name);
        if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        {
            out += name.c_str();
            out += "\r\n";
        }
    }
    return kXNoErr;
}

XStatus GetDirectoryFileNames(XString const&, XString&, XString const&)
{
    return kXNoErr;
}

// ---- Names and texts ---------------------------------------------------------------------

int32_t IsValidFileName(char const* name)
{
    if (name == nullptr || name[0] == '\0')
        return 1;
    if (std::strlen(name) > 255)
        return 2;
    if (std::strpbrk(name, "\\/:*?\"<>|") != nullptr)
        return 3;
    return 0;
}

bool IsHiddenFile(char const*)
{
    return false;
}

XString XGetFriendlyBytesString(double bytes, int32_t)
{
    char const* unit = "";
    double value = 0.0;
    if (bytes > 0.0)
    {
        value = bytes / 1024.0;
        unit = "KB";
        if (value >= 1024.0)
        {
            value /= 1024.0;
            unit = "MB";
            if (value >= 1024.0)
            {
                value /= 1024.0;
                unit = "GB";
            }
        }
    }
    return XString::Formatted("%.2f %s", value, unit);
}

XMonthInfo const gMonthsTable[12] = {
    {1, "Jan", 31}, {2, "Feb", 28}, {3, "Mar", 31}, {4, "Apr", 30},
    {5, "May", 31}, {6, "Jun", 30}, {7, "Jul", 31}, {8, "Aug", 31},
    {9, "Sep", 30}, {10, "Oct", 31}, {11, "Nov", 30}, {12, "Dec", 31},
};

char const* GetMonthInfo(unsigned int monthIndex, unsigned int& days)
{
    XMonthInfo const& month = gMonthsTable[std::min(monthIndex, 11u)];
    days = month.days;
    return month.name;
}

// ---- Drive queries -----------------------------------------------------------------------

bool XIsDrive(char const* path)
{
    return XGetDriveType(path) != kXDriveNone;
}

bool XDriveExists(char) { return false; }
bool XDriveIsWriteable(char) { return false; }
XDriveType XGetDriveType(char) { return kXDriveHardDisk; }

XDriveType XGetDriveType(char const* path)
{
    // Most paths asked about are plain files, which are never volumes: one stat settles them
    // without the mount table.
    if (path == nullptr || !XDirectoryExists(path))
        return kXDriveNone;
    return XMountTable::DriveTypeAt(path);
}
uint32_t XGetDriveSerialNumber(char) { return 0; }

XString XGetDriveSerialNumberStr(char letter)
{
    return XString::Formatted("%X", XGetDriveSerialNumber(letter));
}

void XGetDriveLetterFromSerialNumber(uint32_t)
{
}
