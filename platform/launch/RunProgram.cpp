/*
 * Spawns an absolute-path program with stdin on /dev/null and signal state reset, blocks in
 * waitpid until it ends, and reports its exit code, the signal that ended it, or the errno of a
 * failed start or wait.
 */
#include "platform/launch/RunProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>

extern char** environ;

ProgramRun RunProgram(const std::vector<std::string>& argv)
{
    ProgramRun run;
    // A relative or empty program is refused with EINVAL before anything is spawned, and started
    // stays false.
    if (argv.empty() || argv[0].empty() || argv[0][0] != '/') {
        run.error = EINVAL;
        return run;
    }
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 0 is reopened read-only on /dev/null in the child only.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The program starts with nothing blocked and default signal handling, whatever the
    // calling thread has set up for itself.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        run.error = error;
        return run;
    }
    run.started = true;
    int status = 0;
    pid_t waited;
    while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // A wait that fails with anything but EINTR leaves started true but exitCode at -1, so
    // Succeeded is false.
    if (waited != pid) {
        run.error = errno;
        return run;
    }
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    return run;
}
