#pragma once
// XFileEntry: a path with the few facts the file browser and the backup pass around with
// it (whether it was a folder when the entry was made, its drive type, and its date texts
// once asked for). A plain value class: entries are copied freely into lists and arrays.

#include "foundation/XList.h"
#include "foundation/XString.h"
#include "runtime/XFileUtils.h"

#include <cstdint>

class XFile;

class XFileEntry
{
public:
    XFileEntry();                                    // empty path, no folder flag, drive type 0
    XFileEntry(XString const& path);                 // folder flag and drive type from the path
    XFileEntry(XString const& path, XDriveType driveType); // a volume whose type its lister knows
    XFileEntry(XFileEntry const& other);
    XFileEntry& operator=(XFileEntry const& other);
    XFileEntry& operator=(XString const& path);      // keeps the date texts it had
    ~XFileEntry();

    bool operator==(XFileEntry const& other) const;  // paths equal without regard to case
    bool operator!=(XFileEntry const& other) const { return !(*this == other); }

    XString GetFullPath() const { return m_Path; }
    XString GetFileName() const;                     // last component of the path
    XString GetDisplayName() const;
    XString GetExtension() const;                    // after the last '.' of the path, or ""
    char const* GetTypeName() const;                 // "Hard Disk", "File", ...
    bool IsDirectory() const { return m_IsFolder; }
    XDriveType GetDriveType() const { return m_DriveType; }
    bool IsOnDriveRoot() const;
    bool Exists() const;
    bool HasWriteAccess() const;

    // Kept after the first call and never refreshed; " " for a folder or a drive.
    XString GetCreationDate();
    XString GetModDate();

    // A file's size in bytes. A folder gives 0, or with wholeTree the sum of the sizes of
    // the files directly in it (its sub-folders count 0).
    double GetSize(bool wholeTree) const;

    // A file appends a new copy of itself to out (the caller deletes the copies). A folder
    // does nothing unless recurse is set; then it calls progress (when given) with its path
    // and does the same for each entry of its listing, depth first. A folder is never
    // entered again from inside itself, so a link that points back up ends the descent.
    using EntryProc = void (*)(char const* path, intptr_t userData);
    void GetAllEntriesInDirectory(XList<XFileEntry>& out, EntryProc progress, intptr_t userData,
                                  bool recurse) const;

    // New streams the caller owns; null when the file cannot be opened. The output
    // stream makes the file when it is missing and empties it when it exists.
    XFile* CreateInputStream() const;
    XFile* CreateOutputStream(int unused) const;

    // Not supported here: empty entries and false, with nothing done.
    XFileEntry GetNonexistentSibling(bool) const;
    XFileEntry GetChildFile(XString const& name) const;
    bool Create() const;
    bool CreateDirectory() const;
    bool DeleteFile() const;
    bool DeleteRecursively() const;
    bool MoveFileTo(XFileEntry const& target) const;
    bool CopyFileTo(XFileEntry const& target) const;

private:
    XString dateText(bool creation) const;

    XString m_Path;
    XString m_CreationDate;
    XString m_ModDate;
    bool m_IsFolder = false;
    XDriveType m_DriveType = kXDriveNone;
};
