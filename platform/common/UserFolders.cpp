#include "platform/common/UserFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <set>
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

// A user's entry in the password database: the home folder (empty when unknown) and the
// name.
struct UserEntry {
    std::string home;
    std::string name;
};

UserEntry EntryOf(uid_t user)
{
    passwd entry;
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return {found->pw_dir ? found->pw_dir : "", found->pw_name ? found->pw_name : ""};
}

// The user's home as the password database has it (the environment's $HOME may differ
// from one start to the next); empty when unknown.
std::string HomeOfUser()
{
    return EntryOf(::getuid()).home;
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

namespace {

std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

std::string UserText(uid_t user)
{
    const std::string name = EntryOf(user).name;
    const std::string number = "uid " + std::to_string(user);
    return name.empty() ? number : "user " + name + " (" + number + ")";
}

// Whether someone other than root may make, remove or rename names in the folder: a member
// of its group (unless that is root's group) or anyone.
bool OthersMayWriteInto(const struct stat& st)
{
    return (st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && st.st_gid != 0);
}

std::string ParentOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

// The parts of a path, last first (to be taken from the back).
void PushParts(const std::string& path, std::vector<std::string>& parts)
{
    std::vector<std::string> ahead;
    size_t at = 0;
    while (at <= path.size()) {
        const size_t slash = path.find('/', at);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > at)
            ahead.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    parts.insert(parts.end(), ahead.rbegin(), ahead.rend());
}

struct Notes {
    std::mutex lock;
    std::set<std::string> said;
    std::vector<std::string> inOrder;
    OrvFolderNoteHook hook = nullptr;
};

Notes& TheNotes()
{
    static Notes* notes = new Notes;  // outlives every static that might still ask at exit
    return *notes;
}

void SayOnce(const std::string& note)
{
    Notes& notes = TheNotes();
    std::lock_guard<std::mutex> hold(notes.lock);
    if (!notes.said.insert(note).second)
        return;
    notes.inOrder.push_back(note);
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, note.c_str());
    if (notes.hook)
        notes.hook(note.c_str());
}

// A folder below a home: "/" is a home too (the one login gives a user without any).
std::string Below(std::string home, const char* below)
{
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home == "/" && below[0] ? std::string(below) : home + below;
}

struct Kind {
    const char* variable;
    const char* below;  // the folder below the home when the variable names none
};

const Kind& KindOf(OrvFolder which)
{
    static const Kind kinds[] = {
        {"HOME", ""}, {"XDG_CONFIG_HOME", "/.config"}, {"XDG_DATA_HOME", "/.local/share"}, {"XDG_STATE_HOME", "/.local/state"},
    };
    return kinds[static_cast<int>(which)];
}

// The folder as the environment names it, after the desktop's conventions.
std::string FolderFromTheEnvironment(OrvFolder which)
{
    const Kind& kind = KindOf(which);
    const char* value = std::getenv(kind.variable);
    if (which == OrvFolder::Home)
        return value && value[0] == '/' ? std::string(value) : HomeOfUser();
    if (value && value[0] == '/')
        return Below(value, "");
    const std::string home = FolderFromTheEnvironment(OrvFolder::Home);
    return home.empty() ? home : Below(home, kind.below);
}

}  // namespace

std::string OrvWhyNotRootsOwnFolder(const std::string& folder)
{
    struct stat st;
    if (::lstat("/", &st) != 0)
        return "";
    if (st.st_uid != 0)
        return "\"/\" belongs to " + UserText(st.st_uid);
    if (OthersMayWriteInto(st))
        return "others may change what is in \"/\"";
    std::vector<std::string> parts;
    PushParts(folder, parts);
    std::string at = "/";
    // `at` lets others make names in it, so a name missing there may be theirs by the time
    // root makes it.
    bool shared = false;
    int links = 0;
    while (!parts.empty()) {
        const std::string name = parts.back();
        parts.pop_back();
        if (name == ".")
            continue;
        if (name == "..") {
            // A folder already found root's alone.
            at = ParentOf(at);
            shared = ::lstat(at.c_str(), &st) == 0 && OthersMayWriteInto(st);
            continue;
        }
        const std::string next = at == "/" ? "/" + name : at + "/" + name;
        if (::lstat(next.c_str(), &st) != 0) {
            // Anything but a missing name is met again, and said, where the folder is used.
            if (errno == ENOENT && shared)
                return Quoted(next) + " is not there yet, and others may make it first in " + Quoted(at);
            return "";
        }
        if (st.st_uid != 0)
            return std::string(S_ISLNK(st.st_mode) ? "the link " : "") + Quoted(next) + " belongs to " +
                   UserText(st.st_uid);
        if (S_ISLNK(st.st_mode)) {
            char target[PATH_MAX];
            const ssize_t length = ::readlink(next.c_str(), target, sizeof target - 1);
            if (length <= 0 || ++links > 40)
                return "the links on the way to " + Quoted(folder) + " do not end";
            const std::string to(target, static_cast<size_t>(length));
            PushParts(to, parts);
            if (to[0] == '/') {
                at = "/";
                shared = false;
            }
            continue;
        }
        if (!S_ISDIR(st.st_mode))
            return "";
        shared = OthersMayWriteInto(st);
        if (shared && (st.st_mode & S_ISVTX) == 0)
            return "others may change what is in " + Quoted(next);
        at = next;
    }
    if (shared)
        return "others may make names in " + Quoted(at);
    return "";
}

std::string OrvUserFolder(OrvFolder which)
{
    const std::string named = FolderFromTheEnvironment(which);
    if (::geteuid() != 0 || named.empty())
        return named;
    const std::string why = OrvWhyNotRootsOwnFolder(named);
    if (why.empty())
        return named;
    const std::string rootHome = EntryOf(0).home;
    const std::string own = Below(rootHome.empty() ? "/" : rootHome, KindOf(which).below);
    SayOnce("runs as root, so it keeps its files in root's own folder " + Quoted(own) + " and not in " +
            Quoted(named) + ": " + why);
    return own;
}

void OrvSetFolderNoteHook(OrvFolderNoteHook hook)
{
    Notes& notes = TheNotes();
    std::lock_guard<std::mutex> hold(notes.lock);
    notes.hook = hook;
    if (hook)
        for (const std::string& note : notes.inOrder)
            hook(note.c_str());
}

std::string OrvUserStateFolder(const std::string& app)
{
    const std::string base = OrvUserFolder(OrvFolder::State);
    return base.empty() ? std::string() : base + "/" + app;
}
