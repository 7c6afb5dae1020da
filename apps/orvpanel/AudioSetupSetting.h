#pragma once
// "Open Audio MIDI Setup" on Linux: start the desktop's audio set-up program. Which
// programs to try is a setting of the settings store, group "Prefs", entry
// "AudioSetupTool": a ';'-separated list of program names (looked up on PATH) or absolute
// paths, the first installed one started with no argument. Without the entry the list of
// well-known programs is used. What happened goes to the program's log; a missing tool
// shows nothing else and never stops the panel.

#include "foundation/XString.h"

constexpr char kAudioSetupGroup[] = "Prefs";
constexpr char kAudioSetupEntry[] = "AudioSetupTool";

// The list in the settings store, or the well-known programs when there is none.
XString GetAudioSetupToolList();

// Starts the first installed program of the list; true when one was started.
bool OpenAudioSetupTool();
