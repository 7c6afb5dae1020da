#pragma once
// Runs the panel program as a child process with its own environment and its output in
// a file, and waits for it with a bound.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

class ChildProcess {
public:
    // `environment` entries ("NAME=value") replace or add to this process's; a bare
    // "NAME" removes it.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment, const std::string& outputFile)
        : output_(outputFile)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry(*e);
            bool replaced = false;
            for (const auto& change : environment) {
                std::string name = change.substr(0, change.find('='));
                if (entry.compare(0, name.size() + 1, name + "=") == 0)
                    replaced = true;
            }
            if (!replaced)
                env.push_back(entry);
        }
        for (const auto& change : environment)
            if (change.find('=') != std::string::npos)
                env.push_back(change);

        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> argp, envp;
        for (auto& a : argv)
            argp.push_back(&a[0]);
        argp.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(&e[0]);
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argp.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    ~ChildProcess()
    {
        if (Running()) {
            kill(pid_, SIGKILL);
            Wait(5000);
        }
    }

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    bool Running()
    {
        if (pid_ <= 0 || exited_)
            return false;
        return !Reap(WNOHANG);
    }
    // True when the process ended within `ms`; ExitCode then tells how.
    bool Wait(int ms)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (Running()) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return exited_;
    }
    int ExitCode() const { return exitCode_; }
    // True when the process's output holds `text` within `ms`.
    bool WaitForOutput(const std::string& text, int ms) const
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (Output().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // True when the process has a file whose path ends so open within `ms`; false as soon as
    // the process has ended.
    bool WaitForOpenFile(const std::string& ending, int ms)
    {
        const std::string fds = "/proc/" + std::to_string(pid_) + "/fd";
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
                const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
                if (!error && target.size() >= ending.size() &&
                    target.compare(target.size() - ending.size(), ending.size(), ending) == 0)
                    return true;
            }
            if (!Running() || std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void Kill() { kill(pid_, SIGKILL); }
    std::string Output() const
    {
        std::ifstream in(output_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    bool Reap(int flags)
    {
        int status = 0;
        pid_t r = waitpid(pid_, &status, flags);
        if (r != pid_)
            return false;
        exited_ = true;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }

    std::string output_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int exitCode_ = -1;
};
