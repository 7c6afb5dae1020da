#pragma once
// Whole files from the user's or the program's folders (settings, preferences, font and
// colour lists, templates, window files, pictures, cursors) are read through here: only a
// regular file is read, and only up to a bound that fits its kind, so a pipe, a device or
// a huge file in a file's place neither stops the program nor fills its memory. A file
// that is there but refused is said once per read, on standard error and in the log, with
// its name and why; the caller then goes on as if it had no such file.

#include "foundation/XTypes.h"

#include <cstddef>
#include <string>

// Bounds per kind of file: each is far above what a real file of that kind holds.
namespace XFileBound
{
constexpr size_t kKiB = 1024;
constexpr size_t kMiB = 1024 * kKiB;
// The settings store: 100,000 entries of window places take about 4 MiB.
constexpr size_t kSettings = 32 * kMiB;
// Font and colour lists: a few hundred short lines.
constexpr size_t kList = 1 * kMiB;
// Templates, window files and dialog descriptions: the template builder reads no more.
constexpr size_t kDescription = 16 * kMiB;
// Pictures and cursors, compressed as they are stored.
constexpr size_t kPicture = 64 * kMiB;
// Resource packs and the resource archive.
constexpr size_t kPack = 100 * kMiB;
} // namespace XFileBound

// Reads the whole file. 0 with the bytes; kXErrFileMissing when nothing of that name is
// there (not said: callers look in several places); kXErrFailed when it is there but not
// read, which is said with what ("window file") and why, unless what is null (the caller
// says it). *why, when given, gets the reason as a phrase that follows the file's name
// ("is not a regular file ..."); *tooLarge whether the file was refused only for its size.
XStatus XReadBoundedFile(char const* path, size_t maxBytes, char const* what, std::string& bytes,
                         std::string* why = nullptr, bool* tooLarge = nullptr);

// The same answer without keeping the bytes, for files the toolkit then opens itself (an
// archive read entry by entry).
XStatus XCheckBoundedFile(char const* path, size_t maxBytes, char const* what, std::string* why = nullptr);
