#pragma once
// The file manager's Unmount command: ejects the removable volumes among a pane's selection
// one after the other on an UnmountThread, under a modal progress dialog without an Abort
// button, and tells the user in an error box when a volume could not be unmounted (the
// volumes after it are then not tried).

#include "foundation/XArrays.h"
#include "runtime/XFileEntry.h"

#include <cstdint>

class XQView;

// Runs the sequence for the selection (entries that are no floppy or removable volume are
// left alone) with the progress dialog over parent; answers the progress dialog's result
// (1 when every volume was unmounted, also when there was none). Returns only once the
// worker has finished. Main thread.
int32_t XRunUnmountSequence(XArray<XFileEntry> const& selection, XQView* parent);

// The error box's text when a volume could not be unmounted.
extern char const* const kUnmountErrorText;
