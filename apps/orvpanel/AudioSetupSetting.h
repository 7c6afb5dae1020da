#pragma once
// "Open Audio MIDI Setup" on Linux: start the desktop's audio set-up program. Which
// programs to try is a setting of the settings store, group "Prefs", entry
// "AudioSetupTool": a ';'-separated list of programs (names looked up on PATH, or absolute
// paths), each followed by its arguments after spaces; the first installed one is started.
// Without the entry the list of well-known programs is used. What happened goes to the
// program's log; when nothing could be started the user is told why in words that name the
// programs tried and the entry to set.

#include "foundation/XString.h"

constexpr char kAudioSetupGroup[] = "Prefs";
constexpr char kAudioSetupEntry[] = "AudioSetupTool";

// The list in the settings store, or the well-known programs when there is none.
XString GetAudioSetupToolList();

struct AudioSetupOutcome
{
    bool started = false;
    // When nothing started: what to tell the user, in a few lines.
    XString problem;
};

// Starts the first installed program of the list.
AudioSetupOutcome OpenAudioSetupTool();
