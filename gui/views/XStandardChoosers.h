#pragma once
// The platform's own file and folder choosers, under the framework's native file dialogs.
// They are the toolkit's file chooser (the desktop's own dialog where the toolkit finds
// one, else the toolkit's file browser window, kept above and centred over the main window
// and marked a modal dialog for the desktop), always run through the framework's modal
// step: the toolkit's own modal loops would stop the application looper (timers, posted
// messages, parameter notices) for as long as the chooser is up.
//
// A filter list is the framework's: pairs of description and pattern, each item followed by
// "|" ("Wave Files|*.wav|All Files (*.*)|*.*|"); a pattern may hold several, joined by ";".
// Results: 0 when the user cancelled (or no chooser can be shown), 1 when a choice was made.

#include <cstdint>

#include <juce_core/juce_core.h>

#include "foundation/XString.h"

enum class XChooserKind
{
    OpenFile,
    SaveFile,
    Folder,
};

// What one chooser is asked for.
struct XChooserRequest
{
    XChooserKind kind = XChooserKind::OpenFile;
    XString filters; // the framework's filter list; not used for folders
    XString title;
    XString path;    // the start folder, or a file in it
};

// Runs one chooser: true with the chosen path in `chosen`, false (chosen untouched) when
// cancelled.
using XChooserRunner = bool (*)(XChooserRequest const& request, XString& chosen);

// The open-file chooser; `chosen` gets the file's path.
int32_t StandardGetFile(XString filters, XString& chosen, XString title, XString path);
// The save-file chooser; `name` comes in as the suggested file name (may be empty) and goes
// out as the chosen path. Replacing an existing file asks first.
int32_t StandardPutFile(XString filters, XString& name, XString title, XString path);
// The folder chooser; `chosen` gets the folder's path.
int32_t StandardGetFolder(XString& chosen, XString path);

// The toolkit's chooser for the request. Without a toolkit or an X display there is nothing
// to show and the answer is "cancelled". platformBox: the desktop's own dialog when the
// toolkit finds one, else always the toolkit's own window.
bool RunToolkitChooser(XChooserRequest const& request, XString& chosen, bool platformBox);

// The toolkit's wildcard list for a framework filter list: the patterns joined by ";", with
// "*.*" read as every file ("*"); "*" when the list holds no pattern.
juce::String ChooserPatterns(XString const& filters);

// Replaces the chooser the three operations run (tests stand in their own); null puts the
// toolkit's back.
void SetChooserRunner(XChooserRunner runner);
