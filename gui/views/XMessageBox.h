#pragma once
// The platform's message box: a title, a text and an OK button. It is the toolkit's alert
// window, kept above and centred over the main window, named and marked a modal dialog for
// the desktop, and run through the framework's modal step, so timers, posted messages and
// parameter notices go on while it is up. Without a display there is
// nowhere to show it; the text then goes to the log and to standard error, so that it is
// not lost.

#include <cstdint>

#include "foundation/XString.h"

// The mark the box shows beside its text.
enum XMessageBoxStyle : int32_t
{
    kXMessageBoxPlain = 0,
    kXMessageBoxInfo = 1,
    kXMessageBoxWarning = 2,
    kXMessageBoxError = 3,
};

// Shows the box until the user answers it; 1 (its one button, OK), also when it could not
// be shown.
int32_t XMessageBox(XMessageBoxStyle style, XString title, XString text);

