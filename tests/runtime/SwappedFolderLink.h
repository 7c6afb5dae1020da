#pragma once
// Root saving through a folder link that a user changes at will: root runs a program in a
// user's session, with that user's folders (`su` without `-`, `sudo -E`), and the user, A,
// swaps a link in A's own folder without a pause between a folder of A's (A's file, mode
// 666) and user B's private folder (B's file, mode 600). Whatever the timing, no save may
// give a file of one user to the other, widen one, or leave a file of one in the other's
// folder. Only root can play both users: the tests run as root, as CI does.

#include "tests/runtime/FileAccess.h"
#include "tests/runtime/FileTestFolder.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class SwappedFolderLink
{
public:
    // Users that own nothing else on the machine.
    static constexpr uid_t kUserA = 60101;
    static constexpr uid_t kUserB = 60102;

    // name: the file each folder holds, with contents, before the saves.
    SwappedFolderLink(std::string const& name, std::string const& contents) : m_Name(name)
    {
        m_Ready = m_Root.IsValid() && chmod(m_Root.Path().c_str(), 0755) == 0;
        std::string const home = m_Root / "a";
        m_OwnFolder = home + "/own";
        m_OtherFolder = m_Root / "b";
        m_Link = home + "/link";
        std::error_code failed;
        m_Ready = m_Ready && std::filesystem::create_directories(m_OwnFolder, failed) &&
                  std::filesystem::create_directories(m_OtherFolder, failed);
        Folder const made[] = {{home, kUserA, 0755}, {m_OwnFolder, kUserA, 0755}, {m_OtherFolder, kUserB, 0700}};
        for (Folder const& folder : made)
            m_Ready = m_Ready && give(folder.path, folder);
        for (Folder const& folder : folders())
        {
            std::string const file = folder.path + "/" + name;
            TempFolder::Write(file, contents);
            m_Ready = m_Ready && give(file, folder);
        }
        m_Ready = m_Ready && symlink(m_OwnFolder.c_str(), m_Link.c_str()) == 0;
    }

    ~SwappedFolderLink() { stop(); }
    SwappedFolderLink(SwappedFolderLink const&) = delete;
    SwappedFolderLink& operator=(SwappedFolderLink const&) = delete;

    // The file as root's program names it: through the link.
    std::string Target() const { return m_Link + "/" + m_Name; }

    // Runs save (true when it saved) again and again while A swaps the link, until each
    // folder has taken a save often enough that a save which looked at one folder and
    // landed in the other would have been met, or until the deadline. After every save both
    // folders are looked at. Empty when every look found each folder as it should be: its
    // own user's file alone, no wider than at the start; else what was found first.
    std::string SaveWhileSwapping(std::function<bool()> const& save)
    {
        if (!m_Ready)
            return "the two users' folders could not be made";
        start();
        constexpr int kSaves = 400;
        constexpr int kLandingsEach = 40;
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int landed[2] = {0, 0};
        std::string found;
        for (int done = 0; found.empty(); ++done)
        {
            if (done >= kSaves && landed[0] >= kLandingsEach && landed[1] >= kLandingsEach)
                break;
            if (std::chrono::steady_clock::now() > deadline)
            {
                found = "the saves did not reach both folders in time: " + std::to_string(landed[0]) +
                        " in A's, " + std::to_string(landed[1]) + " in B's, of " + std::to_string(done);
                break;
            }
            ino_t before[2] = {fileNumber(m_OwnFolder), fileNumber(m_OtherFolder)};
            if (!save())
                found = "a save failed";
            int i = 0;
            for (Folder const& folder : folders())
            {
                if (found.empty())
                    found = look(folder);
                if (fileNumber(folder.path) != before[i])
                    ++landed[i];
                ++i;
            }
        }
        stop();
        return found;
    }

private:
    struct Folder
    {
        std::string path;
        uid_t user;
        unsigned mode;
    };

    // Each folder with its user and its file's mode at the start.
    std::vector<Folder> folders() const { return {{m_OwnFolder, kUserA, 0666}, {m_OtherFolder, kUserB, 0600}}; }

    static bool give(std::string const& path, Folder const& to)
    {
        return chown(path.c_str(), to.user, to.user) == 0 && chmod(path.c_str(), to.mode) == 0;
    }

    ino_t fileNumber(std::string const& folder) const
    {
        struct stat info;
        return lstat((folder + "/" + m_Name).c_str(), &info) == 0 ? info.st_ino : 0;
    }

    // What is wrong in folder, or empty.
    std::string look(Folder const& folder) const
    {
        std::string const owner = folder.user == kUserA ? "A" : "B";
        for (auto const& entry : std::filesystem::directory_iterator(folder.path))
        {
            std::string const name = entry.path().filename().string();
            FileAccess const access = FileAccess::Of(entry.path().string());
            if (access.owner != folder.user)
                return "\"" + name + "\" in " + owner + "'s folder belongs to user " + std::to_string(access.owner);
            if ((access.mode & ~folder.mode) != 0)
                return "\"" + name + "\" in " + owner + "'s folder has mode " + OctalMode(access.mode);
            if (name != m_Name)
                return "\"" + name + "\" was left in " + owner + "'s folder";
        }
        return {};
    }

    // A's process: the link, made anew beside it and renamed over it, leads to each folder
    // in turn, without a pause, until the test ends it.
    void start()
    {
        std::string const fresh = m_Link + ".new";
        pid_t const parent = getpid();
        m_Swapper = fork();
        if (m_Swapper != 0)
            return;
        // Only system calls from here: the test's other threads are not in this process.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent || setgid(kUserA) != 0 || setuid(kUserA) != 0)
            _exit(1);
        for (unsigned turn = 0;; ++turn)
        {
            char const* to = turn % 2 == 0 ? m_OtherFolder.c_str() : m_OwnFolder.c_str();
            unlink(fresh.c_str());
            if (symlink(to, fresh.c_str()) == 0)
                rename(fresh.c_str(), m_Link.c_str());
        }
    }

    void stop()
    {
        if (m_Swapper <= 0)
            return;
        kill(m_Swapper, SIGKILL);
        waitpid(m_Swapper, nullptr, 0);
        m_Swapper = 0;
        // Where the link was left: A's own folder, so that the next save lands there.
        std::string const fresh = m_Link + ".new";
        unlink(fresh.c_str());
        m_Ready = symlink(m_OwnFolder.c_str(), fresh.c_str()) == 0 && rename(fresh.c_str(), m_Link.c_str()) == 0;
    }

    TempFolder m_Root;
    std::string m_Name;
    std::string m_OwnFolder;
    std::string m_OtherFolder;
    std::string m_Link;
    pid_t m_Swapper = 0;
    bool m_Ready = false;
};
