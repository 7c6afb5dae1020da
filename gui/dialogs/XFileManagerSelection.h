#pragma once
// What the file manager makes of one pane's selection: which of its buttons apply, whether a
// folder is the root of a backup disc, and which selected items are removable volumes that
// the Unmount button may eject. Kept apart from the manager's view so that the rules can be
// checked on real folders and mount tables without building a window.

#include "foundation/XArrays.h"
#include "foundation/XList.h"
#include "foundation/XString.h"
#include "runtime/XFileEntry.h"

// The three facts the buttons depend on.
struct XFileSelectionFacts
{
    bool unmountable = false;      // at least one entry, and every entry a removable volume
    bool driveSeen = false;        // some entry is a drive
    bool backupInfoSeen = false;   // some entry is the root of a backup disc
};

// The enabled state of the buttons that follow one pane's selection.
struct XFileManagerButtonStates
{
    bool copyAndMove = false;   // the two buttons that carry this pane's selection across
    bool deleteButton = false;
    bool backup = false;
    bool restore = false;
    bool unmount = false;
    bool share = false;
};

// A floppy or removable volume: the only kinds the Unmount button ejects.
bool XIsRemovableVolume(XFileEntry const& entry);

// The entry is a folder at the root of a volume that holds the backup info file (its name
// compared without regard to case). An empty info file name recognises nothing.
bool XPathContainsBackupInfo(XFileEntry const& entry, XString const& backupInfoFile);

// The facts of the entries, in their order; an empty selection has none.
XFileSelectionFacts XExamineSelection(XArray<XFileEntry> const& entries, XString const& backupInfoFile);

// The buttons after a row's selected flag changed to `selected`: the row's pane decides,
// and a cleared row turns everything that needs a selection off.
XFileManagerButtonStates XButtonStatesFor(bool selected, XFileSelectionFacts const& facts);

// Appends a new copy of each removable volume of the selection to out, in selection order
// (the caller deletes them); other entries are passed over.
void XCollectRemovableVolumes(XArray<XFileEntry> const& selection, XList<XFileEntry>& out);
