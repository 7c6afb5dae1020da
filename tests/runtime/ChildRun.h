#pragma once
// Work run in a forked process of its own, for what a process does once (the first
// settings store binds itself to one file) or may hang: an alarm ends the process when the
// work does not finish, and what it wrote on standard error comes back to the test.

#include "tests/runtime/FileCapabilities.h"
#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

struct ChildRun
{
    int code = -1;     // the exit code, or -1 when a signal ended it
    int signal = 0;    // the signal that ended it (SIGALRM: it hung)
    std::string said;  // its standard error
};

inline void ObeyFilePermissions()
{
    if (geteuid() == 0)
        DropFileCapabilities(true);
}

// While it lives, the thread that made it and the threads that thread starts meanwhile obey
// file permissions as any user does, root included (CI runs as root); a case that needs a
// file no one may read runs its work within one instead of skipping as root.
class ObeyingFilePermissions
{
public:
    ObeyingFilePermissions() : m_Dropped(geteuid() == 0 && DropFileCapabilities(false, &m_Before)) {}
    ~ObeyingFilePermissions()
    {
        if (!m_Dropped)
            return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        syscall(SYS_capset, &header, m_Before);
    }
    ObeyingFilePermissions(ObeyingFilePermissions const&) = delete;
    ObeyingFilePermissions& operator=(ObeyingFilePermissions const&) = delete;

    // Whether a file of mode 0 is now out of reach, as the case needs. (access() would not
    // tell: it asks as root with the permitted capabilities.)
    static bool Holds(std::string const& unreadable)
    {
        int const fd = open(unreadable.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return true;
        close(fd);
        return false;
    }

private:
    __user_cap_data_struct m_Before[2] = {};
    bool m_Dropped;
};

// work returns the child's exit code.
inline ChildRun RunInChild(std::function<int()> const& work, unsigned int seconds = 10)
{
    TempFolder scratch;
    std::string const errors = scratch / "stderr.txt";
    ChildRun run;
    pid_t const pid = fork();
    if (pid == 0) {
        int const fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        dup2(fd, 2);
        alarm(seconds);
        std::_Exit(work());
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status))
            run.code = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            run.signal = WTERMSIG(status);
    }
    run.said = TempFolder::Read(errors);
    return run;
}

// Runs a case's body in a forked child, for what a process does only once (raising the
// exiting flag, destroying its one application), so that the test program's later cases,
// and the same case run again, start as the first did. The body's expectations are checked
// and reported in the child, and decide its exit code: 0 when they all held. An alarm ends
// a child that hangs. The exit code, or 128 plus the signal that ended the child.
template <class Body>
int RunCaseInChild(Body body, unsigned int seconds = 60)
{
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t const pid = fork();
    if (pid == 0) {
        alarm(seconds);
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
