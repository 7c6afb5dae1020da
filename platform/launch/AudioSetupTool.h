#pragma once
// Starts the desktop's audio set-up program, where the panel's original opened the
// system's audio and MIDI set-up utility. The candidates are a list of entries separated
// by ';' (the panel keeps it as a setting); the first one whose program is installed is
// started.
//
// An entry is a program followed by its arguments, all separated by spaces ("qjackctl
// --start"); no quoting, so an argument never holds a space. The program is a bare name,
// looked up in the absolute folders of PATH, or an absolute path; anything else (a
// relative path, a name with a quote, '$' or other shell character) is never started. It
// is started without a shell (the arguments reach it as they are written), in a session
// of its own, and not waited for: a thread of ours collects it when it ends, so it never
// lingers as a zombie.

#include <string>
#include <sys/types.h>
#include <vector>

// Well-known graphical audio set-up programs of Linux desktops, in order of preference.
extern const char* const kAudioSetupToolDefaults;

struct AudioSetupLaunch {
    enum class Result { Started, NotFound, Failed };
    Result result = Result::NotFound;
    std::string program;  // the path started, or tried when it failed
    std::vector<std::string> arguments;  // the entry's words after the program
    pid_t pid = 0;        // when started
    int error = 0;        // errno of a failed start
};

// The entries of a ';'-separated list, trimmed, empty ones left out.
std::vector<std::string> SplitToolList(const std::string& list);

// The full path of the first program name that is installed (an executable regular file),
// or empty. path is the search path (PATH's value; null or empty searches nowhere).
std::string FindInstalledTool(const std::vector<std::string>& candidates, const char* path);

// An entry's words: runs of spaces and tabs separate them.
std::vector<std::string> SplitToolEntry(const std::string& entry);

// Finds the first candidate whose program is installed on this process's PATH and starts
// it with the entry's arguments.
AudioSetupLaunch LaunchAudioSetupTool(const std::string& list);
