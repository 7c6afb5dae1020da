/*
 * Both entry points treat a null or empty path as missing and expand a leading "~". They hand the
 * regular-file reader's result to answer, which turns it into a status and reports a file that is
 * there but refused.
 */
#include "foundation/XReadFile.h"

#include "foundation/XLog.h"
#include "platform/common/RegularFile.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Read gives 0 and Missing gives kXErrFileMissing with no message; any other result is reported
// unless what is null, and an empty what is written as "file".
XStatus answer(RegularFileRead result, char const* path, char const* what, std::string const& error,
               std::string* why)
{
    if (why != nullptr)
        *why = error;
    if (result == RegularFileRead::Read)
        return kXNoErr;
    if (result == RegularFileRead::Missing)
        return kXErrFileMissing;
    if (what == nullptr)
        return kXErrFailed;
    std::string const text = std::string("The ") + (what[0] != '\0' ? what : "file") + " \"" +
                             path + "\" " + error + "; it is not read and the program goes on without it.";
    std::fprintf(stderr, "%s\n", text.c_str());
    WriteLog("%s", text.c_str());
    return kXErrFailed;
}

// The path as the file stream takes it: "~" is the home folder.
std::string located(char const* path)
{
    std::string full(path);
    // Only "~" alone or before '/' is expanded: "~/prefs" becomes the home folder plus "/prefs",
    // while "~x" stays as it is.
    if (full.size() > 0 && full[0] == '~' && (full.size() == 1 || full[1] == '/'))
    {
        full = GetUserHomeFolder().CStr() + full.substr(1);
    }
    return full;
}
} // namespace

XStatus XReadBoundedFile(char const* path, size_t maxBytes, char const* what, std::string& bytes, std::string* why,
                         bool* tooLarge)
{
    // Reset first so that an early return leaves no stale bytes or flag.
    bytes.clear();
    if (tooLarge != nullptr)
        *tooLarge = false;
    if (path == nullptr || path[0] == '\0')
        return kXErrFileMissing;
    std::string error;
    RegularFileRead const result = ReadRegularFile(located(path), maxBytes, bytes, error);
    if (tooLarge != nullptr)
        *tooLarge = result == RegularFileRead::TooLarge;
    return answer(result, path, what, error, why);
}

XStatus XCheckBoundedFile(char const* path, size_t maxBytes, char const* what, std::string* why)
{
    if (path == nullptr || path[0] == '\0')
        return kXErrFileMissing;
    std::string error;
    RegularFileRead const result = CheckRegularFile(located(path), maxBytes, error);
    return answer(result, path, what, error, why);
}
