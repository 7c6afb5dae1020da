// The one reader of files that users and folders supply: only a regular file is read or
// handed on, never waiting on a pipe or a device, and a terminal opened to be looked at
// never becomes the program's own.

#include "platform/common/RegularFile.h"

#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A process that leads its own session and has no terminal yet takes the first terminal it
// opens as its controlling terminal, unless the open says not to: from then on that
// terminal's hang-up and keys reach it as signals. Run in a child; its exit code says what
// it found.
TEST(RegularFile, ATerminalLookedAtNeverBecomesTheProgramsOwn)
{
    pid_t const child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setsid() < 0)
            _exit(10);
        int const master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || ptsname(master) == nullptr)
            _exit(11);
        std::string const terminal = ptsname(master);
        std::string bytes, error;
        if (ReadRegularFile(terminal, 1024, bytes, error) != RegularFileRead::Refused)
            _exit(12);
        if (CheckRegularFile(terminal, 1024, error) != RegularFileRead::Refused)
            _exit(13);
        if (OpenRegularFile(terminal, O_RDWR, error) >= 0)
            _exit(14);
        // /dev/tty opens only for a process that has a controlling terminal.
        int const own = open("/dev/tty", O_RDWR | O_NOCTTY);
        _exit(own >= 0 ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "1: the terminal became the program's own; 10 and up: a step failed";
}

// A descriptor handed on to another reader (a library that reads with stdio) is a regular
// file's, and reads as usual; anything else is refused at once, for reading and writing.
TEST(RegularFile, OpenHandsOnOnlyARegularFileAndNeverWaits)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    std::string const plain = folder / "plain";
    std::string const pipe = folder / "pipe";
    std::ofstream(plain) << "bytes";
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    struct Case
    {
        std::string path;
        int flags;
        bool opens;
        char const* error;
    } const cases[] = {
        {plain, O_RDONLY, true, ""},
        {plain, O_WRONLY | O_APPEND, true, ""},
        {pipe, O_RDONLY, false, "is not a regular file (a pipe, a device or a socket)"},
        {pipe, O_WRONLY, false, "is not a regular file (a pipe, a device or a socket)"},
        {folder.Path(), O_RDONLY, false, "is a folder, not a file"},
        {"/dev/zero", O_RDONLY, false, "is not a regular file (a pipe, a device or a socket)"},
        {folder / "missing", O_RDONLY, false, "cannot be read (No such file or directory)"},
        {folder / "missing", O_WRONLY, false, "cannot be written (No such file or directory)"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.flags));
        auto opened = std::async(std::launch::async, [&c] {
            std::string error;
            int const fd = OpenRegularFile(c.path, c.flags, error);
            return std::make_pair(fd, error);
        });
        if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            close(open(pipe.c_str(), O_RDWR | O_NONBLOCK));   // lets a waiting open go
            opened.wait();
            ADD_FAILURE() << "still opening after 5 s";
            continue;
        }
        auto const [fd, error] = opened.get();
        EXPECT_EQ(c.opens, fd >= 0);
        EXPECT_EQ(c.error, error);
        if (fd < 0)
            continue;
        EXPECT_EQ(0, fcntl(fd, F_GETFL) & O_NONBLOCK) << "handed on blocking, as any open file";
        EXPECT_NE(0, fcntl(fd, F_GETFD) & FD_CLOEXEC);
        close(fd);
    }
}

} // namespace
