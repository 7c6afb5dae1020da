#include "platform/common/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// The runtime folder holds the instance locks and the windows' sockets: a folder that
// someone else owns or may write into would let them take or fake both.
bool IsTrustedFolder(const char* path)
{
    struct stat st;
    return path && path[0] == '/' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The user's home as the password database has it (the environment's $HOME may differ
// from one start to the next); empty when unknown.
std::string HomeOfUser()
{
    passwd entry;
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return found->pw_dir;
}

}  // namespace

std::string OrvUserRuntimeFolder(std::string* error)
{
    // A separate set chosen on purpose is kept apart or not started at all: falling back to
    // the shared folder would join the set it was meant to stay out of.
    const char* chosen = std::getenv("ORV_RUNTIME_DIR");
    if (chosen && chosen[0]) {
        if (IsTrustedFolder(chosen))
            return chosen;
        if (error)
            *error = std::string("ORV_RUNTIME_DIR=") + chosen +
                     ": not an absolute folder of this user that only this user may write to";
        return {};
    }
    return OrvChooseRuntimeFolder("/tmp", HomeOfUser(), error);
}

std::string OrvChooseRuntimeFolder(const std::string& sharedBase, const std::string& home, std::string* error)
{
    std::string shared;
    const std::string folder = OrvPrivateFolder(sharedBase + "/orv-runtime-" + std::to_string(::getuid()), &shared);
    if (!folder.empty())
        return folder;
    if (home.empty() || home[0] != '/') {
        if (error)
            *error = shared + "; and no home folder to fall back on";
        return {};
    }
    std::string own;
    const std::string fallback = OrvPrivateFolder(home + "/.orv-runtime", &own);
    if (fallback.empty() && error)
        *error = shared + "; " + own;
    return fallback;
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
