/*
 * Derives the file manager's button states from a pane's selection. It checks each entry's drive
 * type and whether the entry is a volume root holding the backup info file, and XButtonStatesFor
 * turns those facts into the enabled buttons.
 */
#include "gui/dialogs/XFileManagerSelection.h"

#include "runtime/XDirectory.h"
#include "runtime/XFileUtils.h"

namespace {

bool isRemovable(XDriveType type)
{
    return type == kXDriveFloppy || type == kXDriveRemovable;
}

} // namespace

bool XIsRemovableVolume(XFileEntry const& entry)
{
    return isRemovable(XGetDriveType(entry.GetFullPath().CStr()));   // none for no drive
}

bool XPathContainsBackupInfo(XFileEntry const& entry, XString const& backupInfoFile)
{
    XString const path = entry.GetFullPath();
    // The root drive entry, an empty info file name and anything that is not a folder are rejected
    // before any listing is read.
    if (path == kRootDriveStr || backupInfoFile.Length() == 0 || !entry.IsDirectory())
        return false;
    // A mounted disc's root is its mount point, wherever that lies in the tree.
    if (!entry.IsOnDriveRoot() && !XIsDrive(path.CStr()))
        return false;
    XDirectory const listing(entry);
    XFileEntry child;
    // Entries that fail to read are skipped, and the name is compared without regard to case.
    for (int32_t i = 0; i < listing.CountEntries(); ++i)
        if (listing.GetEntry(child, static_cast<unsigned int>(i)) == kXNoErr &&
            child.GetFileName().EqualsIgnoreCase(backupInfoFile))
            return true;
    return false;
}

XFileSelectionFacts XExamineSelection(XArray<XFileEntry> const& entries, XString const& backupInfoFile)
{
    XFileSelectionFacts facts;
    // Starts true only for a non-empty selection and can only turn false. Example: a floppy plus
    // an ordinary folder gives false.
    facts.unmountable = entries.GetCount() > 0;
    for (int32_t i = 0; i < entries.GetCount(); ++i)
    {
        XFileEntry const& entry = entries[i];
        // Once one backup root is found, the remaining folders are not listed again.
        if (!facts.backupInfoSeen)
            facts.backupInfoSeen = XPathContainsBackupInfo(entry, backupInfoFile);
        XDriveType const type = XGetDriveType(entry.GetFullPath().CStr());
        if (type != kXDriveNone)
        {
            facts.driveSeen = true;
            facts.unmountable = facts.unmountable && isRemovable(type);
        }
        else
        {
            facts.unmountable = false;
        }
    }
    return facts;
}

XFileManagerButtonStates XButtonStatesFor(bool selected, XFileSelectionFacts const& facts)
{
    XFileManagerButtonStates states;
    states.copyAndMove = selected;
    // A single drive anywhere in the selection turns off both Delete and Backup.
    states.deleteButton = selected && !facts.driveSeen;
    states.backup = selected && !facts.driveSeen;
    states.restore = selected && facts.backupInfoSeen;
    states.unmount = selected && facts.unmountable;
    states.share = selected;
    return states;
}

void XCollectRemovableVolumes(XArray<XFileEntry> const& selection, XList<XFileEntry>& out)
{
    for (int32_t i = 0; i < selection.GetCount(); ++i)
        if (XIsRemovableVolume(selection[i]))
            out.AddTail(new XFileEntry(selection[i]));
}
