/*
 * Builds a folder's listing as owned XFileEntry objects. SetPath stores the path, and
 * ScanAllEntries empties the array and then fills it, either from the mount table for the drives
 * path or from the folder's names read with readdir and sorted. NameFilter decides which
 * non-folder names go in; any item that is a folder is listed whatever the filter says.
 */
#include "runtime/XDirectory.h"

#include "runtime/XFileUtils.h"
#include "runtime/XMountTable.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>

char const* const kRootDriveStr = "Root";

namespace {

// Which names a filter lets through; see the constructor's comment in the header.
class NameFilter
{
public:
    // Examples: ".txt" becomes "txt" and matches by extension; "*.t?t" is a pattern; "", "*" and a
    // null filter let everything through.
    explicit NameFilter(char const* filter)
    {
        m_Text = filter != nullptr ? filter : "";
        if (m_Text.StartsWith('.'))
            m_Text = m_Text.SubString(1);
        m_All = m_Text.Length() == 0 || m_Text == "*";
        m_Pattern = m_Text.ContainsAnyOf("*?");
    }

    bool Accepts(XString const& name) const
    {
        if (m_All)
            return true;
        if (m_Pattern)
            return name.MatchesWildcard(m_Text.CStr(), true);
        XString extension;
        name.GetExtension(extension);
        return extension.EqualsIgnoreCase(m_Text);
    }

private:
    XString m_Text;
    bool m_All = true;
    bool m_Pattern = false;
};

// Skips "." and ".."; a folder that cannot be opened gives no names. The sort compares bytes, so
// "Zed" comes before "apple".
std::vector<std::string> folderNames(char const* path)
{
    std::vector<std::string> names;
    DIR* folder = opendir(path);
    if (folder == nullptr)
        return names;
    while (dirent* item = readdir(folder))
    {
        if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0)
            continue;
        names.emplace_back(item->d_name);
    }
    closedir(folder);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

XDirectory::XDirectory(char const* path, bool flag1, char const* filter, bool flag2)
{
    SetPath(path, flag1, filter, flag2);
}

// For a file entry the path stays empty, so IsValid is false and no scan runs.
XDirectory::XDirectory(XFileEntry const& folder)
{
    if (folder.IsDirectory())
        SetPath(folder.GetFullPath().CStr(), true, "*", false);
}

XDirectory::~XDirectory()
{
    ClearEntries();
}

bool XDirectory::IsValid() const
{
    return m_Path.Length() > 0;
}

int32_t XDirectory::CountEntries() const
{
    return m_Entries.GetCount();
}

XStatus XDirectory::GetEntry(XFileEntry& out, unsigned int index) const
{
    if (index >= static_cast<unsigned int>(m_Entries.GetCount()))
        return kXErrFailed;
    XFileEntry const* entry = m_Entries.GetItem(static_cast<int32_t>(index));
    if (entry == nullptr)
        return kXErrFailed;
    out = *entry;
    return kXNoErr;
}

void XDirectory::ClearEntries()
{
    m_Entries.DeleteAllMembers();
}

// The two flags are unused. An empty path only clears the listing, and the drives path must match
// kRootDriveStr exactly, case included.
XStatus XDirectory::ScanAllEntries(char const* path, bool, char const* filter, bool)
{
    ClearEntries();
    if (path == nullptr || path[0] == '\0')
        return kXNoErr;
    if (std::strcmp(path, kRootDriveStr) == 0)
        scanVolumes();
    else
        scanFolder(path, filter);
    return kXNoErr;
}

XStatus XDirectory::SetPath(char const* path, bool flag1, char const* filter, bool flag2)
{
    m_Path = path != nullptr ? path : "";
    return ScanAllEntries(m_Path.CStr(), flag1, filter, flag2);
}

XStatus XDirectory::Refresh(bool flag1, char const* filter, bool flag2)
{
    ClearEntries();
    return ScanAllEntries(m_Path.CStr(), flag1, filter, flag2);
}

// When ShrinkPathName gives back the path unchanged, there is no parent to go to, and the listing
// becomes the drives. Always returns true.
bool XDirectory::cdUp()
{
    XString parent;
    m_Path.ShrinkPathName(parent);
    if (parent == m_Path)
        parent = kRootDriveStr;
    SetPath(parent.CStr(), true, "*", false);
    return true;
}

// The listing and the path are left as they were, whatever the delete did.
XStatus XDirectory::Delete(bool recursive)
{
    return recursive ? XDeleteDirectoryRecursive(m_Path.CStr()) : XDeleteDirectory(m_Path.CStr());
}

void XDirectory::scanFolder(char const* path, char const* filter)
{
    NameFilter const accepts(filter);
    XString prefix(path);
    // Example: "/home" with the name "a.txt" gives "/home/a.txt"; a path that already ends in '/'
    // gets no second slash.
    if (!prefix.EndsWith('/'))
        prefix += '/';
    for (std::string const& name : folderNames(path))
    {
        XString const itemPath = prefix + name.c_str();
        // XDirectoryExists follows links, so a link to a folder is listed whatever the filter
        // says.
        if (!XDirectoryExists(itemPath.CStr()) && !accepts.Accepts(XString(name.c_str())))
            continue;
        m_Entries.AddItem(new XFileEntry(itemPath));
    }
}

void XDirectory::scanVolumes()
{
    for (XMountedVolume const& volume : XMountTable::Read())
        m_Entries.AddItem(new XFileEntry(volume.path, volume.type));
}
