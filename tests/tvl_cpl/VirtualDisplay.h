#pragma once
// An Xvfb of the test's own, for tests that run a program on a real (virtual) X display,
// and a helper that runs a command line and returns its standard output.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

extern char** environ;

// The standard output of the shell command line.
inline std::string Capture(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// An Xvfb of its own, gone with the object. Display numbers start well above 0: a program
// whose DISPLAY is unset falls back to ":0", and another test's panel must not land on
// this server and lose it when the server ends.
class VirtualDisplay {
public:
    static constexpr int kStartMs = 20000;

    // False where Xvfb is not installed: such tests are skipped.
    static bool Available() { return access("/usr/bin/Xvfb", X_OK) == 0; }

    VirtualDisplay()
    {
        const int first = 50 + static_cast<int>(getpid() % 400);
        for (int n = first; n < first + 40 && display_.empty(); ++n)
            Start(n);
    }
    ~VirtualDisplay()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Name() const { return display_; }

private:
    // Xvfb writes the number to -displayfd once it accepts clients, and ends at once when
    // the number is taken.
    void Start(int number)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)  // only the copy on descriptor 3 reaches Xvfb
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::string name = ":" + std::to_string(number);
        const char* argv[] = {"Xvfb", name.c_str(), "-displayfd", "3", "-screen", "0", "1024x768x24",
                              "-nolisten", "tcp", nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, "/usr/bin/Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string written;
        pollfd p{fds[0], POLLIN, 0};
        while (pid > 0 && poll(&p, 1, kStartMs) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            written += c;
        }
        close(fds[0]);
        if (written == std::to_string(number)) {
            pid_ = pid;
            display_ = name;
        } else if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

    pid_t pid_ = -1;
    std::string display_;
};
