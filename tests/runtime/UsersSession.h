#pragma once
// Root running a real panel in user A's session (`sudo -E`, `su` without "-"): the panel
// finds A's $HOME and $XDG_* folders, A makes and turns links in them at will, and user B's
// private files lie where A's links may lead. Only root can play all three, so the tests
// run as root, as CI does.
//
// The panel runs in a mount namespace of its own with an empty folder of the test's over
// root's home (`unshare -m`), so whatever it keeps as root lands there, where the test
// reads it afterwards, and never in the machine's own root home.

#include "tests/runtime/FileAccess.h"
#include "tests/runtime/FileTestFolder.h"
#include "tests/tvl_cpl/ChildProcess.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

class UsersSession
{
public:
    // Users that own nothing else on the machine.
    static constexpr uid_t kUserA = 60201;
    static constexpr uid_t kUserB = 60202;

    // A's home (A's, 755) with the desktop's folders below it, and B's folder (B's, 700).
    UsersSession()
    {
        std::error_code failed;
        m_Ready = m_Base.IsValid() && chmod(m_Base.Path().c_str(), 0755) == 0 && mkdir(RootStandIn().c_str(), 0700) == 0;
        for (std::string const& folder : {AHome() + "/.config", AHome() + "/.local/share", AHome() + "/.local/state"})
            m_Ready = m_Ready && std::filesystem::create_directories(folder, failed);
        m_Ready = m_Ready && std::filesystem::create_directories(BFolder(), failed);
        for (std::string const& folder : {AHome(), AHome() + "/.config", AHome() + "/.local", AHome() + "/.local/share",
                                          AHome() + "/.local/state"})
            m_Ready = m_Ready && Give(folder, kUserA, 0755);
        m_Ready = m_Ready && Give(BFolder(), kUserB, 0700);
        passwd const* root = getpwuid(0);
        m_RootHome = root != nullptr && root->pw_dir != nullptr ? root->pw_dir : "";
        m_Ready = m_Ready && !m_RootHome.empty() && m_RootHome != "/";
    }

    bool Ready() const { return m_Ready; }
    std::string AHome() const { return m_Base / "a"; }
    std::string BFolder() const { return m_Base / "b"; }
    // Root's home as the panel sees it (from the password database), and the test's empty
    // folder over it, where the test finds what the panel kept there.
    std::string const& RootHome() const { return m_RootHome; }
    std::string RootStandIn() const { return m_Base / "root-home"; }

    // A's session: the home and the desktop's folders, each named as a session names them.
    std::vector<std::string> Environment() const
    {
        return {"HOME=" + AHome(), "XDG_CONFIG_HOME=" + AHome() + "/.config",
                "XDG_DATA_HOME=" + AHome() + "/.local/share", "XDG_STATE_HOME=" + AHome() + "/.local/state"};
    }

    // The program and the arguments that run `program` with `arguments` as root in a mount
    // namespace of its own with the stand-in over root's home. The process is the program
    // itself (each step replaces the one before), so its id is the program's.
    std::vector<std::string> InOwnNamespace(std::string const& program, std::vector<std::string> const& arguments = {}) const
    {
        std::vector<std::string> line = {"--mount", "--propagation", "private", "sh", "-c",
                                         "mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\"", "sh",
                                         RootStandIn(), m_RootHome, program};
        line.insert(line.end(), arguments.begin(), arguments.end());
        return line;
    }
    static constexpr char const* kNamespaceProgram = "/usr/bin/unshare";

    // Runs a command as A, as A's own programs run, its output in the file; whether it
    // ended with 0.
    bool AsA(std::vector<std::string> const& command, std::string const& output = "/dev/null") const
    {
        std::vector<std::string> line = {"--reuid=" + std::to_string(kUserA), "--regid=" + std::to_string(kUserA),
                                         "--clear-groups"};
        line.insert(line.end(), command.begin(), command.end());
        ChildProcess user("/usr/bin/setpriv", line, {}, output);
        return user.Wait(20000) && user.ExitCode() == 0;
    }

    // The files below the test's folders that A can read and that hold `text`, one a line.
    std::string ReadableByAHolding(std::string const& text) const
    {
        std::string const found = m_Base / "found-by-a.txt";
        std::remove(found.c_str());
        AsA({"grep", "-rlsF", "-e", text, m_Base.Path()}, found);
        return TempFolder::Read(found);
    }

    // Everything below folder as `ls -lR` tells it and more: each name with its type, mode,
    // owner, group and bytes (a link's target).
    static std::map<std::string, std::string> Snapshot(std::string const& folder)
    {
        std::map<std::string, std::string> seen;
        std::error_code failed;
        for (auto const& entry : std::filesystem::recursive_directory_iterator(folder, failed)) {
            std::string const path = entry.path().string();
            struct stat info;
            if (lstat(path.c_str(), &info) != 0)
                continue;
            std::string what = std::to_string(info.st_mode) + " " + std::to_string(info.st_uid) + ":" +
                               std::to_string(info.st_gid) + " ";
            if (S_ISLNK(info.st_mode))
                what += std::filesystem::read_symlink(path, failed).string();
            else if (S_ISREG(info.st_mode))
                what += TempFolder::Read(path);
            seen[path.substr(folder.size())] = what;
        }
        return seen;
    }

    // Writes a file and gives it to a user with a mode.
    static bool Write(std::string const& path, std::string const& bytes, uid_t user, unsigned mode)
    {
        TempFolder::Write(path, bytes);
        return Give(path, user, mode);
    }
    // Makes a folder (and those on the way, as root) and gives it to a user with a mode.
    static bool Folder(std::string const& path, uid_t user, unsigned mode)
    {
        std::error_code failed;
        std::filesystem::create_directories(path, failed);
        return Give(path, user, mode);
    }
    static bool Give(std::string const& path, uid_t user, unsigned mode)
    {
        return chown(path.c_str(), user, user) == 0 && chmod(path.c_str(), mode) == 0;
    }

private:
    TempFolder m_Base;
    std::string m_RootHome;
    bool m_Ready = false;
};
