#pragma once
// XDirectory: the listing of one folder, an owned array of file entries that the file
// browser, the file dialogs and the backup walk through. The path "Root" stands for the
// list of drives: its entries are the mounted volumes, each carrying its drive type.

#include "foundation/ObjectArray.h"
#include "foundation/XString.h"
#include "foundation/XTypes.h"
#include "runtime/XFileEntry.h"

// The path of the list of drives, the parent of every top-level folder.
extern char const* const kRootDriveStr;

class XDirectory
{
public:
    // The two flags are kept for callers and have no effect. The filter: "*" or empty
    // lists everything; a pattern with '*' or '?' matches names; any other text is an
    // extension (one leading '.' dropped, any case). Folders are always listed.
    XDirectory(char const* path, bool flag1, char const* filter, bool flag2);
    // A folder entry's listing with the filter "*"; a file entry gives an empty listing
    // without a path.
    explicit XDirectory(XFileEntry const& folder);
    XDirectory(XDirectory const&) = delete;
    XDirectory& operator=(XDirectory const&) = delete;
    ~XDirectory();

    bool IsValid() const;                   // the path is not empty
    XString const& GetPath() const { return m_Path; }
    int32_t CountEntries() const;
    // 0, or kXErrFailed (out untouched) for an index out of range or an empty slot.
    XStatus GetEntry(XFileEntry& out, unsigned int index) const;
    void ClearEntries();

    // Empties the listing and reads the folder at path again, names in byte order. A
    // folder that cannot be read gives an empty listing and still 0.
    XStatus ScanAllEntries(char const* path, bool flag1, char const* filter, bool flag2);
    XStatus SetPath(char const* path, bool flag1, char const* filter, bool flag2);
    XStatus Refresh(bool flag1, char const* filter, bool flag2);
    // The parent folder, or "Root" when the path has none; read with the filter "*".
    bool cdUp();
    XStatus Delete(bool recursive);

private:
    void scanFolder(char const* path, char const* filter);
    void scanVolumes();

    XString m_Path;
    ObjectArray<XFileEntry> m_Entries;   // owned
};
