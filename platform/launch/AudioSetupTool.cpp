/*
 * Turns the ';'-separated setting into a started program: each entry is split into words, and its
 * first word is resolved either as an absolute path checked as written or as a plain name searched
 * along PATH's absolute folders. The first entry that resolves is spawned in its own session with
 * its other words as arguments, and a detached thread reaps it.
 */
#include "platform/launch/AudioSetupTool.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>

// Passed to posix_spawn, so the tool inherits this process's environment.
extern char** environ;

const char* const kAudioSetupToolDefaults = "pavucontrol;pavucontrol-qt;pwvucontrol;qpwgraph;helvum;qjackctl";

namespace {

std::string Trim(const std::string& s)
{
    // When the text is all blanks, the result is empty and SplitToolList drops the entry;
    // otherwise "  qjackctl --start \n" becomes "qjackctl --start".
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Letters, digits and . _ + - only: nothing a shell or a reader could take for more than
// a name, and no '/'.
bool IsPlainName(const std::string& name)
{
    // "." and ".." pass the character test below but would name a folder, not a program.
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == '+' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string Locate(const std::string& entry, const char* path)
{
    if (entry[0] == '/')
        return IsExecutableFile(entry) ? entry : std::string();
    if (!IsPlainName(entry) || !path)
        return {};
    const std::string folders = path;
    size_t start = 0;
    // Using <= means the piece after the last ':' is visited too: "/usr/bin:/bin" yields
    // "/usr/bin" then "/bin", and a trailing ':' yields an empty piece that is skipped.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        // An empty or relative folder would mean the current folder: never searched.
        if (folder.empty() || folder[0] != '/')
            continue;
        const std::string candidate = folder + "/" + entry;
        if (IsExecutableFile(candidate))
            return candidate;
    }
    return {};
}

}  // namespace

std::vector<std::string> SplitToolList(const std::string& list)
{
    std::vector<std::string> entries;
    size_t start = 0;
    // This is the same walk as in Locate: "a;;b;" gives the pieces "a", "", "b", "" and keeps only
    // "a" and "b".
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        std::string entry = Trim(list.substr(start, end - start));
        if (!entry.empty())
            entries.push_back(entry);
        start = end + 1;
    }
    return entries;
}

std::string FindInstalledTool(const std::vector<std::string>& candidates, const char* path)
{
    for (const std::string& entry : candidates) {
        const std::string found = Locate(entry, path);
        if (!found.empty())
            return found;
    }
    return {};
}

std::vector<std::string> SplitToolEntry(const std::string& entry)
{
    std::vector<std::string> words;
    size_t start = entry.find_first_not_of(" \t");
    while (start != std::string::npos) {
        const size_t end = entry.find_first_of(" \t", start);
        words.push_back(entry.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // The whole run of blanks after a word is skipped, so "qjackctl  --start" gives two words
        // with no empty one between them.
        start = end == std::string::npos ? end : entry.find_first_not_of(" \t", end);
    }
    return words;
}

AudioSetupLaunch LaunchAudioSetupTool(const std::string& list)
{
    AudioSetupLaunch launch;
    for (const std::string& entry : SplitToolList(list)) {
        std::vector<std::string> words = SplitToolEntry(entry);
        if (words.empty())
            continue;
        // Only the entry's first word is looked up. PATH is read at this call, and when it is
        // unset only absolute entries can match.
        launch.program = FindInstalledTool({words.front()}, std::getenv("PATH"));
        if (!launch.program.empty()) {
            launch.arguments.assign(words.begin() + 1, words.end());
            break;
        }
    }
    // When no entry resolved, the result stays NotFound with an empty program and nothing is
    // spawned.
    if (launch.program.empty())
        return launch;

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    // The empty mask makes the tool start with no signal blocked, whatever this thread blocks; it
    // takes effect only through POSIX_SPAWN_SETSIGMASK below.
    posix_spawnattr_setsigmask(&attributes, &none);
    // Its own session: the tool outlives the panel and a signal to the panel's terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    // argv[0] is the resolved full path, not the word as written.
    std::vector<char*> argv{const_cast<char*>(launch.program.c_str())};
    for (std::string& argument : launch.arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, launch.program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        launch.result = AudioSetupLaunch::Result::Failed;
        launch.error = error;
        return launch;
    }
    launch.result = AudioSetupLaunch::Result::Started;
    launch.pid = pid;
    // The detached thread waits for this child so it is reaped when it exits, retrying only when a
    // signal interrupts waitpid.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return launch;
}
