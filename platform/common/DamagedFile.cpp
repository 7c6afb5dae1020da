#include "platform/common/DamagedFile.h"

#include "platform/common/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int kMaxCopies = 1000;

}  // namespace

std::string MoveDamagedFileAside(const std::string& path, std::string* error)
{
    // The file stays in its folder, opened once: a folder on the way that is a link someone
    // else may change (root running in a user's session) cannot have it land in another.
    std::string name;
    const int folder = OpenFolderOf(path, name);
    int failure = folder < 0 ? errno : ENOENT;
    for (int copy = 1; folder >= 0 && copy <= kMaxCopies; ++copy) {
        const std::string suffix = ".damaged" + (copy == 1 ? std::string() : "-" + std::to_string(copy));
        failure = RenameInFolderNoReplace(folder, name, name + suffix);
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
