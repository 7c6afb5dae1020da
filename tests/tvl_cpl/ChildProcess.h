#pragma once
// Runs the panel program as a child process with its own environment and its output in
// a file, and waits for it with a bound. A child started traced can be held still just
// after it took a lock, wherever the scheduler would have let it run on.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

class ChildProcess {
public:
    // Traced: the child stops before its first instruction, under this process's ptrace,
    // until HoldAfterLock runs it to a point and Release lets it go on.
    enum class Start { Running, Traced };

    // `environment` entries ("NAME=value") replace or add to this process's; a bare
    // "NAME" removes it.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment, const std::string& outputFile,
                 Start start = Start::Running)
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

        if (start == Start::Traced) {
            StartTraced(program, argp.data(), envp.data());
            return;
        }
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
        if (traced_) {
            kill(pid_, SIGKILL);
            traced_ = false;
        }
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
                if (!error && EndsWith(target, ending))
                    return true;
            }
            if (!Running() || std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void Kill() { kill(pid_, SIGKILL); }

    // Runs a child started traced until the moment its flock() of a file whose path ends so
    // has taken the lock, and holds it still there (its other threads run on); false when
    // it ended, or took no such lock within `ms` (it is killed then). Only its main thread
    // is traced.
    bool HoldAfterLock(const std::string& ending, int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // A child that blocks before it gets there is not waited for beyond the bound.
        std::mutex guard;
        std::condition_variable over;
        bool held = false, done = false;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(guard);
            if (!over.wait_until(lock, until, [&] { return done; }))
                kill(pid_, SIGKILL);
        });
        int signal = 0;
        bool locking = false;  // the main thread is inside a flock() of that file
        while (traced_ && !held) {
            int status = 0;
            if (ptrace(PTRACE_SYSCALL, pid_, nullptr, signal) != 0 || waitpid(pid_, &status, __WALL) != pid_)
                break;
            signal = 0;
            if (!WIFSTOPPED(status)) {
                traced_ = false;
                exited_ = true;
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
                // The child's own signal is handed on; the stop of an exec of its own (a
                // sanitizer's runtime starts the program again) is the trace's.
                signal = status >> 16 == 0 ? WSTOPSIG(status) : 0;
                continue;
            }
            __ptrace_syscall_info info{};
            if (ptrace(PTRACE_GET_SYSCALL_INFO, pid_, sizeof info, &info) <= 0)
                break;
            if (info.op == PTRACE_SYSCALL_INFO_ENTRY)
                locking = info.entry.nr == SYS_flock && (info.entry.args[1] & LOCK_EX) &&
                          EndsWith(OpenFile(static_cast<int>(info.entry.args[0])), ending);
            else if (info.op == PTRACE_SYSCALL_INFO_EXIT)
                held = locking && info.exit.rval == 0;
        }
        {
            std::lock_guard<std::mutex> lock(guard);
            done = true;
        }
        over.notify_one();
        watchdog.join();
        return held && std::chrono::steady_clock::now() < until;
    }
    // Lets a child held by HoldAfterLock go on, untraced from then on.
    void Release()
    {
        if (traced_)
            ptrace(PTRACE_DETACH, pid_, nullptr, 0);
        traced_ = false;
    }
    std::string Output() const
    {
        std::ifstream in(output_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    // Forks and executes the program with its output in the file, stopped under this
    // process's trace at its start (and killed should this process end first).
    void StartTraced(const std::string& program, char* const* argv, char* const* envp)
    {
        pid_ = fork();
        if (pid_ == 0) {
            const int out = open(output_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 || ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
                _exit(127);
            execve(program.c_str(), argv, envp);
            _exit(127);
        }
        int status = 0;
        if (pid_ < 0 || waitpid(pid_, &status, 0) != pid_ || !WIFSTOPPED(status)) {
            pid_ = -1;
            return;
        }
        ptrace(PTRACE_SETOPTIONS, pid_, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
        traced_ = true;
    }
    std::string OpenFile(int fd) const
    {
        std::error_code error;
        return std::filesystem::read_symlink("/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(fd), error)
            .string();
    }
    static bool EndsWith(const std::string& text, const std::string& ending)
    {
        return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
    }

    bool Reap(int flags)
    {
        int status = 0;
        pid_t r = waitpid(pid_, &status, flags);
        if (r != pid_ || WIFSTOPPED(status))
            return false;
        exited_ = true;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }

    std::string output_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int exitCode_ = -1;
    bool traced_ = false;
};
