#pragma once
// Runs a system program to its end on the calling thread, without a shell: the program and
// its arguments reach the kernel as they are, so no text in them can turn into another
// command. Standard input is /dev/null, so a program that would stop to ask something
// fails instead of waiting for an answer that never comes.

#include <string>
#include <vector>

struct ProgramRun {
    bool started = false;  // false: the program could not be started (error holds errno)
    int exitCode = -1;     // its exit status, when it exited by itself
    int signal = 0;        // the signal that ended it, or 0
    int error = 0;

    bool Succeeded() const { return started && signal == 0 && exitCode == 0; }
};

// argv[0] is the program's absolute path; nothing is looked up on PATH.
ProgramRun RunProgram(const std::vector<std::string>& argv);
