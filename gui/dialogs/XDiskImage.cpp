#include "gui/dialogs/XDiskImage.h"

#include "gui/dialogs/XBackupIndex.h"
#include "gui/dialogs/XFileTransfer.h"
#include "runtime/XFileUtils.h"
#include "runtime/XSystemInfo.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An index names every file of one disc; far below this even for a disc of tiny files.
constexpr off_t kMaxIndexBytes = 64 << 20;

std::string Str(XString const& text)
{
    return text.CStr();
}

// folder and rest joined by exactly one '/'.
std::string JoinPath(std::string folder, std::string const& rest)
{
    size_t skip = 0;
    while (skip < rest.size() && rest[skip] == '/')
        ++skip;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + rest.substr(skip);
}

std::string ParentOf(std::string const& path)
{
    size_t const slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

enum class FolderCheck { Ready, Outside, Failed };

// Whether root/relative can be a folder without leaving root: every component that exists
// must resolve to a folder inside root (so a link to elsewhere is refused before anything
// is made under it). With make, missing components are made one by one; without, nothing
// is written, and what is missing would be made anew, so it cannot lead out.
FolderCheck CheckFolderInside(std::string const& root, std::string const& relative, bool make)
{
    struct stat info;
    if (!make && lstat(root.c_str(), &info) != 0)
        return errno == ENOENT ? FolderCheck::Ready : FolderCheck::Failed;
    if (make && XCreateDirectory(root.c_str()) != kXNoErr)
        return FolderCheck::Failed;
    std::string const realRoot = XRealPath(root);
    if (realRoot.empty())
        return FolderCheck::Failed;
    std::string current = root;
    size_t start = 0;
    while (start < relative.size())
    {
        size_t slash = relative.find('/', start);
        if (slash == std::string::npos)
            slash = relative.size();
        current = JoinPath(current, relative.substr(start, slash - start));
        start = slash + 1;
        if (lstat(current.c_str(), &info) != 0)
        {
            if (errno != ENOENT)
                return FolderCheck::Failed;
            if (!make)
                return FolderCheck::Ready;
            if (mkdir(current.c_str(), 0777) != 0 && errno != EEXIST)
                return FolderCheck::Failed;
        }
        std::string const real = XRealPath(current);
        if (real.empty() || stat(real.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return FolderCheck::Failed;
        if (!XIsWithinResolvedFolder(real, realRoot))
            return FolderCheck::Outside;
    }
    return FolderCheck::Ready;
}

// A refused restore names at most this many files, then how many more.
constexpr size_t kMostRefusalsNamed = 20;

// The whole of a regular file, opened so that a pipe or device in its place cannot block.
bool ReadIndexBytes(std::string const& path, std::string& out)
{
    int const fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxIndexBytes;
    if (ok)
    {
        out.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (ok && done < out.size())
        {
            ssize_t const got = read(fd, &out[done], out.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            ok = got > 0;
            if (ok)
                done += static_cast<size_t>(got);
        }
    }
    close(fd);
    return ok;
}

bool IsRegularFile(std::string const& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether the file at target holds the bytes of the disc's file. A backup keeps each file's
// modification time, so the same size and time say the same bytes without reading a disc's
// worth of data; anything else is compared byte for byte. Something in the target's place
// that is no plain file (a link) would be replaced too, and counts as different.
bool HoldsDiscBytes(std::string const& target, std::string const& source)
{
    struct stat mine;
    struct stat disc;
    if (lstat(target.c_str(), &mine) != 0 || !S_ISREG(mine.st_mode) || stat(source.c_str(), &disc) != 0)
        return false;
    if (mine.st_size != disc.st_size)
        return false;
    if (mine.st_mtim.tv_sec == disc.st_mtim.tv_sec && mine.st_mtim.tv_nsec == disc.st_mtim.tv_nsec)
        return true;
    int const a = open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    int const b = open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    bool same = a >= 0 && b >= 0;
    std::vector<char> left(1 << 16);
    std::vector<char> right(left.size());
    while (same)
    {
        ssize_t const got = read(a, left.data(), left.size());
        if (got < 0 && errno == EINTR)
            continue;
        same = got >= 0;
        if (got <= 0)
            break;
        size_t done = 0;
        while (same && done < static_cast<size_t>(got))
        {
            ssize_t const other = read(b, right.data() + done, static_cast<size_t>(got) - done);
            if (other < 0 && errno == EINTR)
                continue;
            same = other > 0;
            if (same)
                done += static_cast<size_t>(other);
        }
        same = same && std::equal(left.begin(), left.begin() + got, right.begin());
    }
    if (a >= 0)
        close(a);
    if (b >= 0)
        close(b);
    return same;
}

XString FileNameOf(XString const& path)
{
    int const slash = path.LastIndexOfChar('/');
    return slash < 0 ? path : path.SubString(slash + 1);
}

} // namespace

XDiskImage::XDiskImage(MediaType type, XString const& name, int indexInSet)
    : m_Name(name), m_MediaType(type), m_IndexInSet(indexInSet)
{
}

XDiskImage::XDiskImage() : m_Name("unknown"), m_MediaType(kMediaUnknown), m_IndexInSet(-1)
{
}

XDiskImage::~XDiskImage()
{
    m_Files.DeleteAllMembers();
    if (m_IndexFolder.Length() > 0)
        XDeleteDirectoryRecursive(m_IndexFolder.CStr());
}

double XDiskImage::GetBytesForMediaType(MediaType type)
{
    switch (type)
    {
    case kMediaCD80Min: return 700.0 * 1048576.0;
    case kMediaCD74Min: return 650.0 * 1048576.0;
    case kMediaDVD: return 4707000000.0;
    default: return 0.0;
    }
}

XStatus XDiskImage::AddFile(XFileEntry const& file)
{
    XString path = file.GetFullPath();
    m_Bytes += static_cast<double>(XGetFileSize(path));
    return m_Files.AddTail(new XFileEntry(file));
}

XString XDiskImage::GetVolumeName() const
{
    return XString::Formatted("%s", m_Name.CStr());
}

XString XDiskImage::GetImageFolderName() const
{
    return XString::Formatted("%s_%02d", m_Name.CStr(), m_IndexInSet);
}

void XDiskImage::NormalizePaths()
{
    m_RelativePaths.clear();
    m_RelativeFolders.clear();
    m_OriginBase = "";
    m_ImageBase = "";
    if (m_Files.IsEmpty() && m_Folders.size() == 0)
        return;
    // The empty folders share the base as the files do: each is named like a file.
    std::vector<XString> paths;
    for (XFileEntry const* file : m_Files)
        paths.push_back(file->GetFullPath());
    for (int i = 0; i < m_Folders.size(); ++i)
        paths.push_back(m_Folders[i]);
    for (XString& path : paths)
        path.ReplaceChar('\\', '/');
    int const lastSlash = paths[0].LastIndexOfChar('/');
    XString const folder = lastSlash < 0 ? XString() : paths[0].Left(static_cast<unsigned int>(lastSlash));
    XString candidate = paths[0].StartsWith('/') ? "/" : "";
    XStringArray components;
    components.splitPathIntoStrings(folder, false);
    for (int i = 0; i < components.size(); ++i)
    {
        XString const extended = candidate + components[i] + "/";
        bool shared = true;
        for (size_t j = 1; j < paths.size() && shared; ++j)
            shared = paths[j].StartsWith(extended.CStr());
        if (!shared)
            break;
        candidate = extended;
    }
    if (!candidate.EndsWith('/'))
        candidate += '/';
    m_OriginBase = candidate;
    size_t const files = m_Files.GetCount();
    for (size_t i = 0; i < paths.size(); ++i)
        (i < files ? m_RelativePaths : m_RelativeFolders).add(paths[i].SubString(m_OriginBase.Length()));
    m_ImageBase = m_OriginBase;
    m_ImageBase.MakePathRelative();
    m_ImageBase.ReplaceChar('\\', '/');
}

XStatus XDiskImage::PrepareIndexFile(int discCount, XString* error)
{
    XString ignored;
    XString& reason = error != nullptr ? *error : ignored;
    NormalizePaths();
    if (IsValidFileName(m_Name.CStr()) != 0 || m_Name == "." || m_Name == "..")
    {
        reason.Format("The backup name '%s' can't name a file.", m_Name.CStr());
        return kXErrBadArg;
    }
    // Every file must be named exactly by origin base and relative path, or the restore
    // would bring back another file than the one backed up.
    XBackupIndex index;
    index.name = m_Name;
    index.indexInSet = m_IndexInSet;
    index.discCount = discCount;
    index.origBase = m_OriginBase;
    index.imageBase = m_ImageBase;
    index.relPaths = m_RelativePaths;
    index.folders = m_RelativeFolders;
    for (int k = 0; k < m_Folders.size(); ++k)
        if (m_Folders[k] != m_OriginBase + m_RelativeFolders[k] || !XBackupIndex::IsSafeRelativePath(m_RelativeFolders[k]))
        {
            reason.Format("Can't back up %s: its path can't be stored in a backup index.", m_Folders[k].CStr());
            return kXErrBadArg;
        }
    uint32_t i = 0;
    for (XFileEntry const* file : m_Files)
    {
        XString const path = file->GetFullPath();
        XString const relative = m_RelativePaths[static_cast<int>(i++)];
        if (path != m_OriginBase + relative || !XBackupIndex::IsSafeRelativePath(relative))
        {
            reason.Format("Can't back up %s: its path can't be stored in a backup index.", path.CStr());
            return kXErrBadArg;
        }
    }
    if (!index.IsValid())
    {
        reason.Format("Can't back up %s: its path can't be stored in a backup index.", m_OriginBase.CStr());
        return kXErrBadArg;
    }
    if (m_IndexFolder.Length() == 0)
    {
        // A folder of our own, readable by us only: another user can neither predict nor
        // plant the index file's name.
        std::string pattern = JoinPath(Str(XSystemStats::GetTempPath()), "orv-backup-XXXXXX");
        if (mkdtemp(&pattern[0]) == nullptr)
        {
            reason = "Couldn't create a private folder for the backup index.";
            return kXErrFailed;
        }
        m_IndexFolder = pattern.c_str();
    }
    XString folder = m_IndexFolder;
    folder.EnsureDelimited();
    m_IndexFilePath.Format("%s%s_%02d.dat", folder.CStr(), m_Name.CStr(), m_IndexInSet);
    XStatus const written = index.Write(m_IndexFilePath);
    if (written != kXNoErr)
        reason.Format("Couldn't write the backup index %s.", m_IndexFilePath.CStr());
    return written;
}

XStatus XDiskImage::WriteImage(XString const& folder, XString const& infoFile, XString& error,
                               WriteProgress const& progress) const
{
    if (m_IndexFilePath.Length() == 0 || m_Files.GetCount() != static_cast<uint32_t>(m_RelativePaths.size()))
    {
        error.Format("The disk image %s has no index.", GetImageFolderName().CStr());
        return kXErrFailed;
    }
    std::string const finalPath = JoinPath(Str(folder), Str(GetImageFolderName()));
    struct stat info;
    if (lstat(finalPath.c_str(), &info) == 0)
    {
        error.Format("%s already exists.", finalPath.c_str());
        return kXErrFailed;
    }
    std::string temp = JoinPath(Str(folder), "." + Str(GetImageFolderName()) + ".XXXXXX");
    if (mkdtemp(&temp[0]) == nullptr)
    {
        error.Format("Couldn't create a folder in %s.", folder.CStr());
        return kXErrFailed;
    }
    // Until the image has its name, everything goes into the temporary folder, and any
    // failure takes that folder away again: no half image ever looks like a disc.
    auto const fail = [&temp](XStatus status) {
        XDeleteDirectoryRecursive(temp.c_str());
        return status;
    };
    std::string const indexCopy = JoinPath(temp, Str(infoFile));
    if (XMoveFile(m_IndexFilePath.CStr(), indexCopy.c_str(), true, false) != kXNoErr)
    {
        error.Format("Couldn't copy the backup index to %s.", indexCopy.c_str());
        return fail(kXErrShortWrite);
    }
    std::string const root = JoinPath(temp, Str(m_ImageBase));
    double done = 0.0;
    int i = 0;
    for (XFileEntry const* file : m_Files)
    {
        XString source = file->GetFullPath();
        std::string const target = JoinPath(root, Str(m_RelativePaths[i++]));
        if (progress && !progress(done))
        {
            error = "The backup was aborted.";
            return fail(kXErrFailed);
        }
        if (target == indexCopy)
        {
            // A file of that name at the image root would take the index's place.
            error.Format("Can't back up %s: the disk's index file has that name.", source.CStr());
            return fail(kXErrBadArg);
        }
        if (!IsRegularFile(Str(source)))
        {
            error.Format("Couldn't read %s.", source.CStr());
            return fail(kXErrFailed);
        }
        if (XCreateDirectory(ParentOf(target).c_str()) != kXNoErr ||
            XMoveFile(source.CStr(), target.c_str(), true, false) != kXNoErr)
        {
            error.Format("Couldn't copy %s to %s.", source.CStr(), target.c_str());
            return fail(kXErrShortWrite);
        }
        done += static_cast<double>(XGetFileSize(source));
    }
    for (int k = 0; k < m_RelativeFolders.size(); ++k)
    {
        std::string const kept = JoinPath(root, Str(m_RelativeFolders[k]));
        if (XCreateDirectory(kept.c_str()) != kXNoErr)
        {
            error.Format("Couldn't create the folder %s.", kept.c_str());
            return fail(kXErrShortWrite);
        }
    }
    if (progress && !progress(done))
    {
        error = "The backup was aborted.";
        return fail(kXErrFailed);
    }
    if (XRenameFile(temp.c_str(), finalPath.c_str(), false) != kXNoErr)
    {
        error.Format("Couldn't name the disk image %s.", finalPath.c_str());
        return fail(kXErrFailed);
    }
    return kXNoErr;
}

void XDiskImage::ResetForReading()
{
    m_Name = "unknown";
    m_MediaType = kMediaUnknown;
    m_IndexInSet = -1;
    m_DiscCount = 0;
    m_OriginBase = "";
    m_ImageBase = "";
    m_RelativePaths.clear();
    m_RelativeFolders.clear();
    m_DiscRoot = "";
}

XStatus XDiskImage::ParseIndexFile(XString const& path)
{
    ResetForReading();
    std::string const indexPath = Str(path);
    std::string bytes;
    XBackupIndex index;
    if (indexPath.empty() || indexPath[0] != '/' || !ReadIndexBytes(indexPath, bytes) ||
        XBackupIndex::Read(bytes.data(), bytes.size(), index) != kXNoErr)
        return kXErrFailed;
    m_Name = index.name;
    m_IndexInSet = index.indexInSet;
    m_DiscCount = index.discCount;
    m_OriginBase = index.origBase;
    m_RelativePaths = index.relPaths;
    m_RelativeFolders = index.folders;
    std::string const disc = ParentOf(indexPath);
    m_DiscRoot = disc.c_str();
    std::string imageBase = JoinPath(disc, Str(index.imageBase));
    if (imageBase.back() != '/')
        imageBase += '/';
    m_ImageBase = imageBase.c_str();
    return kXNoErr;
}

void XDiskImage::Prepare()
{
    ClearAborted();
}

void XDiskImage::Cleanup()
{
}

unsigned int XDiskImage::CountStages()
{
    return 1;
}

XStatus XDiskImage::ExecuteStage(unsigned int stage, XString& error)
{
    if (stage != 0)
    {
        error.Format("The stage %u is unavailable.", stage);
        return kXErrFailed;
    }
    try
    {
        return RestoreFiles(error);
    }
    catch (...)
    {
        error = "An exception was encountered.";
        return kXErrFailed;
    }
}

XStatus XDiskImage::CheckRestorePlan(XString& refusals) const
{
    refusals = "";
    XString base = m_OriginBase;
    base.EnsureDelimited();
    std::vector<std::string> refused;
    for (int i = 0; i < m_RelativePaths.size(); ++i)
    {
        XString const& relative = m_RelativePaths[i];
        XString const target = base + relative;
        XString const source = m_ImageBase + relative;
        if (target == source)
            continue;
        XString const reason = CheckRestoreFile(source, target, relative, false);
        if (reason.Length() > 0)
            refused.push_back(Str(reason));
    }
    for (int i = 0; i < m_RelativeFolders.size(); ++i)
    {
        XString const reason = CheckRestoreFolder(m_RelativeFolders[i], false);
        if (reason.Length() > 0)
            refused.push_back(Str(reason));
    }
    if (refused.empty())
        return kXNoErr;
    for (size_t i = 0; i < refused.size() && i < kMostRefusalsNamed; ++i)
        refusals += (refused[i] + "\n").c_str();
    if (refused.size() > kMostRefusalsNamed)
        refusals += XString::Formatted("...and %d more.\n", static_cast<int>(refused.size() - kMostRefusalsNamed));
    refusals += "Nothing was restored.";
    return kXErrFailed;
}

std::vector<XString> XDiskImage::ChangedTargets() const
{
    std::vector<XString> changed;
    XString base = m_OriginBase;
    base.EnsureDelimited();
    for (int i = 0; i < m_RelativePaths.size(); ++i)
    {
        XString const target = base + m_RelativePaths[i];
        XString const source = m_ImageBase + m_RelativePaths[i];
        struct stat info;
        if (target == source || lstat(target.CStr(), &info) != 0 || S_ISDIR(info.st_mode))
            continue;   // nothing there to lose (a folder in the way is refused by the plan)
        if (!HoldsDiscBytes(Str(target), Str(source)))
            changed.push_back(target);
    }
    return changed;
}

XStatus XDiskImage::RestoreFiles(XString& error)
{
    XString base = m_OriginBase;
    base.EnsureDelimited();
    int const count = m_RelativePaths.size();
    if (count == 0 && m_RelativeFolders.size() == 0)
        return kXNoErr;
    if (IsAborted())
    {
        error = "The user aborted the task.";
        return kXErrFailed;
    }
    // A half-done restore leaves the user to sort out which files came back: every file
    // is checked before the first is written.
    if (CheckRestorePlan(error) != kXNoErr)
        return kXErrFailed;
    for (int i = 0; i < count; ++i)
    {
        XString const& relative = m_RelativePaths[i];
        XString const target = base + relative;
        XString const source = m_ImageBase + relative;
        if (target == source)
            continue;
        TextSignal(XString::Formatted("Copying %s...", FileNameOf(source).CStr()).CStr());
        ProgressSignal(static_cast<float>(i + 1) / static_cast<float>(count));
        if (RestoreFile(source, target, relative, error) != kXNoErr)
            return kXErrFailed;
        if (i + 1 < count && IsAborted())
        {
            error = "The user aborted the task.";
            return kXErrFailed;
        }
    }
    for (int i = 0; i < m_RelativeFolders.size(); ++i)
    {
        error = CheckRestoreFolder(m_RelativeFolders[i], true);
        if (error.Length() > 0)
            return kXErrFailed;
    }
    return kXNoErr;
}

XString XDiskImage::CheckRestoreFolder(XString const& relative, bool make) const
{
    XString reason;
    if (!XBackupIndex::IsSafeRelativePath(relative) || !XBackupIndex::IsSafeOriginBase(m_OriginBase))
    {
        reason.Format("Refusing to restore %s: the backup index names a path outside its folder.", relative.CStr());
        return reason;
    }
    switch (CheckFolderInside(Str(m_OriginBase), Str(relative), make))
    {
    case FolderCheck::Ready:
        break;
    case FolderCheck::Outside:
        reason.Format("Refusing to restore %s: it would be written outside %s.", relative.CStr(), m_OriginBase.CStr());
        break;
    case FolderCheck::Failed:
        reason.Format("Couldn't create the folder %s%s", m_OriginBase.CStr(), relative.CStr());
        break;
    }
    return reason;
}

// The index only says where things should be; the disc and the folders on this machine
// say where they really are. The plan asks this of every file first, and each copy asks
// again, making the folders, in case anything changed meanwhile.
XString XDiskImage::CheckRestoreFile(XString const& source, XString const& target, XString const& relative,
                                     bool makeFolders) const
{
    XString reason;
    if (!XBackupIndex::IsSafeRelativePath(relative) || !XBackupIndex::IsSafeOriginBase(m_OriginBase))
    {
        reason.Format("Refusing to restore %s: the backup index names a path outside its folder.", relative.CStr());
        return reason;
    }
    struct stat info;
    if (lstat(source.CStr(), &info) != 0)
    {
        reason.Format("Couldn't find file: %s", source.CStr());
        return reason;
    }
    std::string const realDisc = XRealPath(Str(m_DiscRoot));
    if (!S_ISREG(info.st_mode) || realDisc.empty() || !XIsWithinResolvedFolder(XRealPath(Str(source)), realDisc))
    {
        reason.Format("Refusing to restore %s: it is not a plain file on the backup disk.", source.CStr());
        return reason;
    }
    switch (CheckFolderInside(Str(m_OriginBase), ParentOf(Str(relative)), makeFolders))
    {
    case FolderCheck::Ready:
        break;
    case FolderCheck::Outside:
        reason.Format("Refusing to restore %s: it would be written outside %s.", relative.CStr(), m_OriginBase.CStr());
        return reason;
    case FolderCheck::Failed:
        reason.Format("Couldn't copy %s to %s", FileNameOf(source).CStr(), target.CStr());
        return reason;
    }
    // A folder in the file's place is never emptied to make room.
    if (lstat(target.CStr(), &info) == 0 && S_ISDIR(info.st_mode))
        reason.Format("Couldn't copy %s to %s", FileNameOf(source).CStr(), target.CStr());
    return reason;
}

XStatus XDiskImage::RestoreFile(XString const& source, XString const& target, XString const& relative,
                                XString& error)
{
    error = CheckRestoreFile(source, target, relative, true);
    if (error.Length() > 0)
        return kXErrFailed;
    // The user asked for the set back, so the disc's version takes the place of a file of
    // the same name (a later or a damaged copy): refusing it would leave every file that
    // survived unrestored and end the restore half done. The copy is written beside the old
    // file and renamed over it, so a failed copy leaves the old one whole, and a link in its
    // place is replaced, never followed out of the folder.
    // The user hears of a failed copy what a failed copy in the file manager says: what
    // failed, into which folder, and why.
    XTransferReport report;
    if (XMoveFile(source.CStr(), target.CStr(), true, false, kXReplaceExisting, &report) != kXNoErr)
    {
        error = XDescribeTransferFailure(report, false);
        return kXErrFailed;
    }
    return kXNoErr;
}
