#pragma once
// XFileRow: one file, folder or volume in a file browser's list. The row keeps its own copy
// of the entry (the browser's listing is read again at every path change while copies and
// the file dialogs still hold the row) and gives the list the entry's icon, name and dates.

#include "gui/lists/XListRow.h"
#include "runtime/XFileEntry.h"

#include <cstdint>

// The kind of picture an entry is shown with (see XFileRow::GetIcon for the pictures).
using FileIconType = int32_t;

class XFileRow : public XListRow
{
public:
    // The row's long value (its row id) is value; the browser passes -1.
    XFileRow(XFileEntry* entry, int32_t value);
    ~XFileRow() override;
    XFileRow(XFileRow const&) = delete;
    XFileRow& operator=(XFileRow const&) = delete;

    // Case-blind comparison of the two rows' texts of the field. Folders are not put first:
    // the list is ordered by what the column shows.
    int16_t QSortCompare(XListRow const* other, int32_t field) const override;
    // 0 the icon's resource path (an image), 1 the display name, 2 the modification date,
    // 3 the extension, 4 the creation date; "-- N/A --" without an entry or past field 4.
    void GetFieldText(uint32_t field, XString& text) const override;
    int32_t GetFieldType(uint32_t field) const override;
    char const* GetRowClass() const override { return "XFileRow"; }

    bool IsDirectory() const;
    bool FileExists() const;
    XFileEntry* GetEntry() const { return m_Entry; }
    // The row stands for a mounted volume (the browser's rows at "Root"): it is named by
    // its mount point and pictured by its kind.
    void MarkAsVolume() { m_Volume = true; }
    bool IsVolume() const { return m_Volume; }

    // Each text lives in a static of its own until the next call of the same getter; the
    // empty text without an entry.
    char const* GetPath() const;
    char const* GetFileName() const;
    char const* GetExtension() const;
    char const* GetModDate() const;
    char const* GetCreationDate() const;
    char const* GetIcon() const;

    // Every entry of this system carries a drive type ("hard disk" for any plain path), so
    // the type tells a volume's kind only for the volume list's own entries: volume says
    // the entry is one.
    static FileIconType GetIconType(XFileEntry* entry, bool volume = false);
    static char const* IconImageFor(FileIconType type);
    static bool UseLargeIcons() { return false; }

    // Set by the file dialogs to give their own documents their own pictures; null by
    // default.
    static FileIconType (*s_FileIconTypeProc)(char const* fullPath);

private:
    XFileEntry* m_Entry = nullptr;   // owned copy
    bool m_Volume = false;
};

// The row itself when it is a file row (its row class is exactly "XFileRow"), else null.
XFileRow* CastToFileRow(XListRow* row);
