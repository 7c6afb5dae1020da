#include "platform/common/RegularFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string SizeBoundText(size_t bytes)
{
    constexpr size_t kKiB = 1024;
    constexpr size_t kMiB = kKiB * kKiB;
    if (bytes >= kMiB && bytes % kMiB == 0)
        return std::to_string(bytes / kMiB) + " MiB";
    if (bytes >= kKiB && bytes % kKiB == 0)
        return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + " bytes";
}

namespace {

// Opens the file without blocking and checks what it is; the descriptor, or -1 with the
// error set.
int OpenChecked(const std::string& path, size_t maxBytes, std::string& error, RegularFileRead& result)
{
    error.clear();
    result = RegularFileRead::Refused;
    // Not blocking, so that opening a pipe with no writer returns at once.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int why = errno;
        error = std::string("cannot be read (") + std::strerror(why) + ")";
        if (why == ENOENT || why == ENOTDIR)
            result = RegularFileRead::Missing;
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0)
        error = std::string("cannot be read (") + std::strerror(errno) + ")";
    else if (S_ISDIR(info.st_mode))
        error = "is a folder, not a file";
    else if (!S_ISREG(info.st_mode))
        error = "is not a regular file (a pipe, a device or a socket)";
    else if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        error = "is larger than " + SizeBoundText(maxBytes);
        result = RegularFileRead::TooLarge;
    }
    if (error.empty()) {
        result = RegularFileRead::Read;
        return fd;
    }
    close(fd);
    return -1;
}

}  // namespace

RegularFileRead CheckRegularFile(const std::string& path, size_t maxBytes, std::string& error)
{
    RegularFileRead result;
    const int fd = OpenChecked(path, maxBytes, error, result);
    if (fd >= 0)
        close(fd);
    return result;
}

RegularFileRead ReadRegularFile(const std::string& path, size_t maxBytes, std::string& bytes, std::string& error)
{
    bytes.clear();
    RegularFileRead result;
    const int fd = OpenChecked(path, maxBytes, error, result);
    if (fd < 0)
        return result;
    // A file that grows while it is read (or tells a wrong size) is stopped one byte past
    // the bound.
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = std::string("cannot be read (") + std::strerror(errno) + ")";
        else if (got > 0 && bytes.size() + static_cast<size_t>(got) > maxBytes) {
            error = "is larger than " + SizeBoundText(maxBytes);
            result = RegularFileRead::TooLarge;
        }
        else if (got > 0)
            bytes.append(buffer, static_cast<size_t>(got));
        if (got <= 0 || !error.empty())
            break;
    }
    close(fd);
    if (error.empty())
        return RegularFileRead::Read;
    bytes.clear();
    return result == RegularFileRead::TooLarge ? result : RegularFileRead::Refused;
}
