/*
 * Implements the file entry value: a path plus a folder flag and a drive type fixed when the path
 * is set, and date texts worked out on first request and then kept. Queries go to stat, statx and
 * access. GetSize and GetAllEntriesInDirectory list folders through XDirectory, and the second
 * walks depth first with a stack of folder identities so that linked folders cannot loop forever.
 * Streams are XFile objects opened here and handed to the caller.
 */
#include "runtime/XFileEntry.h"

#include "foundation/XFile.h"
#include "runtime/XDirectory.h"

#include <ctime>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The toolkit's date form with seconds on the 12-hour clock: "7 Mar 2026 3:05:09pm".
XString formatTime(std::time_t when)
{
    static char const* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    localtime_r(&when, &local);
    // Hour 0 shows as 12am, 12 as 12pm and 15 as 3pm. The month index is taken modulo 12 so the
    // table read stays in range.
    int const hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    return XString::Formatted("%d %s %d %d:%02d:%02d%s", local.tm_mday, months[local.tm_mon % 12],
                              local.tm_year + 1900, hour12, local.tm_min, local.tm_sec,
                              local.tm_hour >= 12 ? "pm" : "am");
}

// The birth time where the file system keeps one, else the status-change time.
bool creationTime(char const* path, std::time_t& when)
{
    // statx with flags 0 follows a final link, and the returned mask tells whether the file system
    // filled in a birth time.
    struct statx info;
    if (statx(AT_FDCWD, path, 0, STATX_BTIME | STATX_CTIME, &info) != 0)
        return false;
    when = (info.stx_mask & STATX_BTIME) != 0 ? info.stx_btime.tv_sec : info.stx_ctime.tv_sec;
    return true;
}

bool modificationTime(char const* path, std::time_t& when)
{
    struct stat info;
    if (stat(path, &info) != 0)
        return false;
    when = info.st_mtime;
    return true;
}

// An existing item is judged by access with W_OK. A missing one is judged by its parent, climbing
// until an existing ancestor is found. The climb ends with false when the parent is empty or equal
// to the path, and a top-level absolute path falls back to "/".
bool hasWriteAccess(XString const& path)
{
    if (path.Length() == 0)
        return false;
    struct stat info;
    if (stat(path.CStr(), &info) == 0)
        return access(path.CStr(), W_OK) == 0;
    // A missing item can be made when its folder can be written to.
    XString parent;
    path.ShrinkPathName(parent);
    if (parent.Length() == 0 && path.StartsWith('/'))
        parent = "/";
    return parent.Length() > 0 && parent != path && hasWriteAccess(parent);
}

} // namespace

XFileEntry::XFileEntry() = default;

// m_IsFolder is declared before m_DriveType, so it is set before the drive type reads it;
// reordering those fields would break this initialiser.
XFileEntry::XFileEntry(XString const& path)
    : m_Path(path), m_IsFolder(XDirectoryExists(path.CStr())),
      m_DriveType(m_IsFolder ? XGetDriveType(path.CStr()) : kXDriveNone) // only a folder is a volume
{
}

XFileEntry::XFileEntry(XString const& path, XDriveType driveType)
    : m_Path(path), m_IsFolder(XDirectoryExists(path.CStr())), m_DriveType(driveType)
{
}

XFileEntry::XFileEntry(XFileEntry const& other) = default;
XFileEntry& XFileEntry::operator=(XFileEntry const& other) = default;
XFileEntry::~XFileEntry() = default;

// The folder flag and drive type are worked out again for the new path, but the cached date texts
// are not cleared, so they can still belong to the old path.
XFileEntry& XFileEntry::operator=(XString const& path)
{
    m_Path = path;
    m_IsFolder = XDirectoryExists(path.CStr());
    m_DriveType = m_IsFolder ? XGetDriveType(path.CStr()) : kXDriveNone;
    return *this;
}

// Only the paths count; the folder flag and drive type are ignored.
bool XFileEntry::operator==(XFileEntry const& other) const
{
    return m_Path.EqualsIgnoreCase(other.m_Path);
}

XString XFileEntry::GetFileName() const
{
    return m_Path.GetLastPathWord();
}

XString XFileEntry::GetDisplayName() const
{
    return m_Path.GetLastPathWord();
}

XString XFileEntry::GetExtension() const
{
    XString extension;
    m_Path.GetExtension(extension);
    return extension;
}

char const* XFileEntry::GetTypeName() const
{
    switch (m_DriveType)
    {
    case kXDriveHardDisk: return "Hard Disk";
    case kXDriveNetwork: return "Network Disk";
    case kXDriveOpticalCD: return "Optical CD";
    case kXDriveOpticalDVD: return "Optical DVD";
    case kXDriveFloppy: return "Floppy Disk";
    case kXDriveRemovable: return "Removable Disk";
    default: return "File";
    }
}

bool XFileEntry::IsOnDriveRoot() const
{
    XString parent;
    m_Path.ShrinkPathName(parent);
    return parent.Length() == m_Path.Length();
}

// The kind recorded when the path was set decides which check runs, so a folder that has since
// been replaced by a file reports false.
bool XFileEntry::Exists() const
{
    return m_IsFolder ? XDirectoryExists(m_Path.CStr()) : XFileExists(m_Path);
}

bool XFileEntry::HasWriteAccess() const
{
    return hasWriteAccess(m_Path);
}

XString XFileEntry::GetCreationDate()
{
    // An empty cache means not yet computed. dateText never returns an empty string, so each date
    // is worked out at most once.
    if (m_CreationDate.Length() == 0)
        m_CreationDate = dateText(true);
    return m_CreationDate;
}

XString XFileEntry::GetModDate()
{
    if (m_ModDate.Length() == 0)
        m_ModDate = dateText(false);
    return m_ModDate;
}

XString XFileEntry::dateText(bool creation) const
{
    if (m_IsFolder || m_DriveType != kXDriveNone)
        return " ";
    std::time_t when = 0;
    char const* path = m_Path.CStr();
    // A failed stat or statx leaves when at 0, which is then formatted in local time.
    if (!(creation ? creationTime(path, when) : modificationTime(path, when)))
        when = 0;   // the toolkit shows the epoch for a file it cannot read
    return formatTime(when);
}

// Only files directly in the folder add to the sum, because each listed child is asked with
// wholeTree false. A file that cannot be opened counts as 0 bytes.
double XFileEntry::GetSize(bool wholeTree) const
{
    if (m_IsFolder)
    {
        if (!wholeTree)
            return 0.0;
        XDirectory const listing(*this);
        double sum = 0.0;
        XFileEntry entry;
        for (int32_t i = 0; i < listing.CountEntries(); ++i)
            if (listing.GetEntry(entry, static_cast<unsigned int>(i)) == kXNoErr)
                sum += entry.GetSize(false);
        return sum;
    }
    XFile file(m_Path);
    if (file.Open(kXFileRead) != kXNoErr)
        return 0.0;
    double const size = static_cast<double>(file.GetSize());
    file.Close();
    return size;
}

namespace {

using FolderId = std::pair<dev_t, ino_t>;

// ancestors holds the device and inode of each folder on the current descent path. stat follows
// links, so a link back to any of them is caught. Each id is popped on the way out, so a folder
// reached by two separate routes is still entered twice. A folder that stat cannot read is skipped
// silently.
void collectEntries(XFileEntry const& entry, XList<XFileEntry>& out, XFileEntry::EntryProc progress,
                    intptr_t userData, std::vector<FolderId>& ancestors)
{
    if (!entry.IsDirectory())
    {
        out.AddTail(new XFileEntry(entry));
        return;
    }
    struct stat info;
    if (stat(entry.GetFullPath().CStr(), &info) != 0)
        return;
    FolderId const id(info.st_dev, info.st_ino);
    for (FolderId const& ancestor : ancestors)
        if (ancestor == id)
            return;
    // Progress is reported before the folder's children are collected.
    if (progress != nullptr)
        progress(entry.GetFullPath().CStr(), userData);
    ancestors.push_back(id);
    XDirectory const listing(entry);
    XFileEntry child;
    for (int32_t i = 0; i < listing.CountEntries(); ++i)
        if (listing.GetEntry(child, static_cast<unsigned int>(i)) == kXNoErr)
            collectEntries(child, out, progress, userData, ancestors);
    ancestors.pop_back();
}

} // namespace

void XFileEntry::GetAllEntriesInDirectory(XList<XFileEntry>& out, EntryProc progress, intptr_t userData,
                                          bool recurse) const
{
    // A file entry ignores recurse and is always appended.
    if (m_IsFolder && !recurse)
        return;
    std::vector<FolderId> ancestors;
    collectEntries(*this, out, progress, userData, ancestors);
}

XFile* XFileEntry::CreateInputStream() const
{
    XFile* file = new XFile(m_Path);
    // The XFile is deleted when opening fails, so a null result leaves nothing allocated.
    if (file->Open(kXFileRead) != kXNoErr)
    {
        delete file;
        return nullptr;
    }
    return file;
}

XFile* XFileEntry::CreateOutputStream(int) const
{
    XFile* file = new XFile(m_Path);
    if (file->Open(kXFileWrite | kXFileCreate | kXFileReplace) != kXNoErr)
    {
        delete file;
        return nullptr;
    }
    return file;
}

XFileEntry XFileEntry::GetNonexistentSibling(bool) const
{
    return XFileEntry();
}

XFileEntry XFileEntry::GetChildFile(XString const&) const
{
    return XFileEntry();
}

bool XFileEntry::Create() const { return false; }
bool XFileEntry::CreateDirectory() const { return false; }
bool XFileEntry::DeleteFile() const { return false; }
bool XFileEntry::DeleteRecursively() const { return false; }
bool XFileEntry::MoveFileTo(XFileEntry const&) const { return false; }
bool XFileEntry::CopyFileTo(XFileEntry const&) const { return false; }
