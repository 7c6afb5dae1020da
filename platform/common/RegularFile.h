#pragma once
// Reading a whole file that a user or a program folder supplies: only a regular file, only
// up to a size that fits what the file is for. A pipe, a device such as /dev/zero, a
// socket or a folder put (or linked) in a file's place is refused at once, never waited
// for and never read without end. Both panels and the framework read their files through
// this; it uses nothing of either, so the panel that does without the framework shares it.

#include <cstddef>
#include <string>

enum class RegularFileRead {
    Read,      // the whole file is in the bytes
    Missing,   // nothing of that name (or a folder on the way is missing)
    Refused,   // there, but not a regular file or not readable: the error says why
    TooLarge,  // a regular file larger than the bound
};

// Reads the whole file at path into bytes (emptied otherwise). The error, for all but Read,
// is a phrase that follows the file's name: "is not a regular file (a pipe, a
// device or a socket)", "is larger than 1 MiB", "cannot be read (Permission denied)".
RegularFileRead ReadRegularFile(const std::string& path, size_t maxBytes, std::string& bytes, std::string& error);

// The same checks without reading, for a file another reader then opens by its name.
RegularFileRead CheckRegularFile(const std::string& path, size_t maxBytes, std::string& error);

// The bound as people say it: "8 KiB", "1 MiB", else "N bytes".
std::string SizeBoundText(size_t bytes);
