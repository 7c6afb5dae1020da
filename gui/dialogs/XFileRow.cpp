/*
 * Turns a file entry into the columns of a browser list row. The row copies the entry it is given
 * and owns the copy; each field text is worked out from that copy on request, and sorting compares
 * those texts. Icons take two steps: GetIconType chooses a kind from the volume flag and drive
 * type, the folder flag, the dialogs' hook or the extension, and IconImageFor turns the kind into
 * a resource path.
 */
#include "gui/dialogs/XFileRow.h"

#include "runtime/XApplication.h"

#include <cstring>
#include <strings.h>

// Null until the file dialogs install it; GetIconType then asks it about every entry that is
// neither a volume nor a folder, instead of looking at the extension.
FileIconType (*XFileRow::s_FileIconTypeProc)(char const*) = nullptr;

namespace {

char const* const kNotAvailable = "-- N/A --";

// The extensions shown with the media picture.
char const* const kMediaExtensions[] = {"wav", "wave", "mp3", "aif", "aiff", "mid", "midi"};

} // namespace

XFileRow::XFileRow(XFileEntry* entry, int32_t value) : XListRow(value)
{
    // With a null entry the row keeps none, and every getter falls back to "-- N/A --" or the
    // empty text.
    if (entry != nullptr)
        m_Entry = new XFileEntry(*entry);
}

XFileRow::~XFileRow()
{
    delete m_Entry;
}

int16_t XFileRow::QSortCompare(XListRow const* other, int32_t field) const
{
    XString mine;
    XString theirs;
    GetFieldText(static_cast<uint32_t>(field), mine);
    // A null other compares as the empty text, so a row with text sorts after it.
    if (other != nullptr)
        other->GetFieldText(static_cast<uint32_t>(field), theirs);
    int const order = strcasecmp(mine.CStr(), theirs.CStr());
    // strcasecmp may answer any magnitude; it is cut to -1, 0 or 1 to fit the 16-bit result.
    return static_cast<int16_t>(order < 0 ? -1 : (order > 0 ? 1 : 0));
}

void XFileRow::GetFieldText(uint32_t field, XString& text) const
{
    // field is unsigned, so a negative field cast in QSortCompare becomes a large number and also
    // lands here.
    if (m_Entry == nullptr || field > 4) {
        text = kNotAvailable;
        return;
    }
    switch (field) {
    case 0:
        text = GetIcon();
        break;
    case 1:
        // A volume is named by where it is mounted: its last path word alone says little
        // ("/" has none at all).
        if (m_Volume)
            text = m_Entry->GetFullPath();
        else if (XApplication* app = XApplication::GetInstance())
            text = app->GetFileDisplayName(m_Entry, 0);
        else
            text = m_Entry->GetFileName();
        break;
    case 2:
        text = m_Entry->GetModDate();
        break;
    case 3:
        text = m_Entry->GetExtension();
        break;
    default:
        text = m_Entry->GetCreationDate();
        break;
    }
}

int32_t XFileRow::GetFieldType(uint32_t field) const
{
    return field == 0 ? kImage : kText;
}

bool XFileRow::IsDirectory() const
{
    return m_Entry != nullptr && m_Entry->IsDirectory();
}

bool XFileRow::FileExists() const
{
    return m_Entry != nullptr && m_Entry->Exists();
}

char const* XFileRow::GetPath() const
{
    // The static is overwritten on each call, from any row, so the returned pointer holds only
    // until this getter runs again.
    static XString s_Text;
    s_Text = m_Entry != nullptr ? m_Entry->GetFullPath() : XString();
    return s_Text.CStr();
}

char const* XFileRow::GetFileName() const
{
    static XString s_Text;
    s_Text = m_Entry != nullptr ? m_Entry->GetFileName() : XString();
    return s_Text.CStr();
}

char const* XFileRow::GetExtension() const
{
    static XString s_Text;
    s_Text = m_Entry != nullptr ? m_Entry->GetExtension() : XString();
    return s_Text.CStr();
}

char const* XFileRow::GetModDate() const
{
    static XString s_Text;
    s_Text = m_Entry != nullptr ? m_Entry->GetModDate() : XString();
    return s_Text.CStr();
}

char const* XFileRow::GetCreationDate() const
{
    static XString s_Text;
    s_Text = m_Entry != nullptr ? m_Entry->GetCreationDate() : XString();
    return s_Text.CStr();
}

char const* XFileRow::GetIcon() const
{
    static XString s_Text;
    s_Text = m_Entry != nullptr ? IconImageFor(GetIconType(m_Entry, m_Volume)) : "";
    return s_Text.CStr();
}

FileIconType XFileRow::GetIconType(XFileEntry* entry, bool volume)
{
    if (entry == nullptr)
        return 0;
    // For a row not marked as a volume the drive type is not read, so a plain folder is not
    // pictured as a disk.
    switch (volume ? entry->GetDriveType() : kXDriveNone) {
    case kXDriveHardDisk: return 9;
    case kXDriveNetwork: return 10;
    case kXDriveOpticalCD: return 11;
    case kXDriveOpticalDVD: return 12;
    case kXDriveFloppy: return 13;
    case kXDriveRemovable: return 14;
    default: break;
    }
    if (entry->IsDirectory())
        return 8;
    // When the hook is set it decides every plain file; types 2, 3, 4 and 7 can come only from it,
    // since the checks below give just 1, 5 or 0.
    if (s_FileIconTypeProc != nullptr)
        return s_FileIconTypeProc(entry->GetFullPath().CStr());
    XString const extension = entry->GetExtension();
    // The comparisons ignore case, so "TXT" and "Mp3" match too.
    if (extension.EqualsIgnoreCase("txt"))
        return 1;
    for (char const* media : kMediaExtensions)
        if (extension.EqualsIgnoreCase(media))
            return 5;
    return 0;
}

char const* XFileRow::IconImageFor(FileIconType type)
{
    switch (type) {
    case 1: return "FileDialog\\genericFileSmall2.png";
    case 2: return "FileDialog\\genericqzm.png";
    case 3: return "FileDialog\\qzmSession.png";
    case 4: return "FileDialog\\q6mSession.png";
    case 5: return "FileDialog\\media.png";
    case 7: return "FileDialog\\session.png";
    case 8: return "FileDialog\\folderSmall.png";
    case 9: return "FileDialog\\hd.png";
    case 10: return "FileDialog\\network.png";
    case 11:
    case 12: return "FileDialog\\cd.png";
    case 13: return "FileDialog\\floppy.png";
    case 14: return "FileDialog\\usb.png";
    // Type 0 and any type not listed, 6 among them, get the generic file picture.
    default: return "FileDialog\\genericFileSmall3.png";
    }
}

XFileRow* CastToFileRow(XListRow* row)
{
    // Only the exact class name passes, so the static_cast below relies on every row that reports
    // "XFileRow" being one.
    if (row == nullptr || std::strcmp(row->GetRowClass(), "XFileRow") != 0)
        return nullptr;
    return static_cast<XFileRow*>(row);
}
