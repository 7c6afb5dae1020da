#pragma once
// Work run in a forked process of its own, for what a process does once (the first
// settings store binds itself to one file) or may hang: an alarm ends the process when the
// work does not finish, and what it wrote on standard error comes back to the test.

#include "tests/runtime/FileTestFolder.h"

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

struct ChildRun
{
    int code = -1;     // the exit code, or -1 when a signal ended it
    int signal = 0;    // the signal that ended it (SIGALRM: it hung)
    std::string said;  // its standard error
};

// File permissions bind a test run as root only once the process has given up the
// capabilities that override them.
inline void ObeyFilePermissions()
{
    if (geteuid() != 0)
        return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return;
    for (int const cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        data[cap / 32].effective &= ~(1u << (cap % 32));
        data[cap / 32].permitted &= ~(1u << (cap % 32));
    }
    syscall(SYS_capset, &header, data);
}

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
