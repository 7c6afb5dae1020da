#pragma once
// A file a program cannot read (hand-edited, cut short, written by something else) is
// never overwritten with defaults while its contents are still the only copy: it is moved
// aside under a name that says what it is, and the program starts afresh beside it.

#include <string>

// Moves the file to "<path>.damaged", or to "<path>.damaged-2", "-3" ... when that name is
// taken (an earlier damaged copy stays). The new path, or empty with *error set when the
// file could not be moved (it is then left where it was).
std::string MoveDamagedFileAside(const std::string& path, std::string* error = nullptr);
