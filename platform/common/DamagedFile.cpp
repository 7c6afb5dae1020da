#include "platform/common/DamagedFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr int kMaxCopies = 1000;

// Renames unless the new name is taken; 0, or errno.
int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: look first, then rename.
    struct stat info;
    if (::lstat(to.c_str(), &info) == 0)
        return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::string MoveDamagedFileAside(const std::string& path, std::string* error)
{
    int failure = ENOENT;
    for (int copy = 1; copy <= kMaxCopies; ++copy) {
        const std::string aside = path + ".damaged" + (copy == 1 ? std::string() : "-" + std::to_string(copy));
        failure = RenameNoReplace(path, aside);
        if (failure == 0)
            return aside;
        if (failure != EEXIST)
            break;
    }
    if (error)
        *error = std::strerror(failure);
    return {};
}
