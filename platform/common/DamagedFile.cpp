#include "platform/common/DamagedFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxCopies = 1000;

// Renames within one folder unless the new name is taken; 0, or errno.
int RenameNoReplace(int folder, const std::string& from, const std::string& to)
{
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: look first, then rename.
    struct stat info;
    if (::fstatat(folder, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::string MoveDamagedFileAside(const std::string& path, std::string* error)
{
    // The file stays in its folder, opened once: a folder on the way that is a link someone
    // else may change (root running in a user's session) cannot have it land in another.
    const std::string::size_type slash = path.find_last_of('/');
    const std::string folderPath = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 && errno == EACCES)
        folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    int failure = folder < 0 ? errno : ENOENT;
    for (int copy = 1; folder >= 0 && copy <= kMaxCopies; ++copy) {
        const std::string suffix = ".damaged" + (copy == 1 ? std::string() : "-" + std::to_string(copy));
        failure = RenameNoReplace(folder, name, name + suffix);
        if (failure == 0) {
            ::close(folder);
            return path + suffix;
        }
        if (failure != EEXIST)
            break;
    }
    if (folder >= 0)
        ::close(folder);
    if (error)
        *error = std::strerror(failure);
    return {};
}
