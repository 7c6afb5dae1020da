#include "platform/common/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The runtime folder holds the instance locks and the windows' sockets: a folder that
// someone else owns or may write into would let them take or fake both.
bool IsTrustedFolder(const char* path)
{
    struct stat st;
    return path && path[0] == '/' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

std::string OrvUserRuntimeFolder(std::string* error)
{
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (IsTrustedFolder(xdg))
        return xdg;

    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    return OrvPrivateFolder(base + "/orv-runtime-" + std::to_string(::getuid()), error);
}

std::string OrvPrivateFolder(const std::string& folder, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = folder + ": " + why;
        return std::string();
    };
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return fail(std::strerror(errno));
    // Someone else may have made the name first: it must be our own private folder.
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0)
        return fail(std::strerror(errno));
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
        return fail("not a private folder of this user");
    return folder;
}

std::string OrvUserStateFolder(const std::string& app)
{
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/" + app;
    const char* home = std::getenv("HOME");
    std::string base;
    if (home && home[0] == '/') {
        base = home;
    } else if (const passwd* pw = ::getpwuid(::getuid())) {
        base = pw->pw_dir ? pw->pw_dir : "";
    }
    if (base.empty())
        return {};
    return base + "/.local/state/" + app;
}
