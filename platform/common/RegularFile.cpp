#include "platform/common/RegularFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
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

// Opens the file without waiting and checks what it is; the descriptor, blocking again as
// any open file, or -1 with the error set.
int OpenChecked(const std::string& path, int flags, size_t maxBytes, std::string& error, RegularFileRead& result,
                bool deviceToo = false)
{
    error.clear();
    result = RegularFileRead::Refused;
    const bool reading = (flags & O_ACCMODE) == O_RDONLY;
    // Not waiting, so that opening a pipe with no writer (or no reader) or a device that waits
    // for a carrier returns at once; and never taking a terminal as the program's own, which
    // a process without one would do on the first terminal it opens.
    const int fd = open(path.c_str(), (flags & ~O_CREAT) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int why = errno;
        struct stat info;
        // A pipe opened for writing with no reader says "no such device"; say what it is.
        if (why == ENXIO && stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            error = "is not a regular file (a pipe, a device or a socket)";
        else
            error = std::string(reading ? "cannot be read (" : "cannot be written (") + std::strerror(why) + ")";
        if (why == ENOENT || why == ENOTDIR)
            result = RegularFileRead::Missing;
        return -1;
    }
    struct stat info{};
    if (fstat(fd, &info) != 0)
        error = std::string("cannot be read (") + std::strerror(errno) + ")";
    else if (S_ISDIR(info.st_mode))
        error = "is a folder, not a file";
    else if (!S_ISREG(info.st_mode) && !(deviceToo && S_ISCHR(info.st_mode)))
        error = "is not a regular file (a pipe, a device or a socket)";
    else if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        error = "is larger than " + SizeBoundText(maxBytes);
        result = RegularFileRead::TooLarge;
    }
    else if (!(flags & O_NONBLOCK) && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = std::string("cannot be read (") + std::strerror(errno) + ")";
    if (error.empty()) {
        result = RegularFileRead::Read;
        return fd;
    }
    const int why = result == RegularFileRead::TooLarge ? EFBIG : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    close(fd);
    errno = why;
    return -1;
}

}  // namespace

int OpenRegularFile(const std::string& path, int flags, std::string& error, RegularFileRead* result, bool deviceToo)
{
    RegularFileRead found;
    const int fd = OpenChecked(path, flags, static_cast<size_t>(-1), error, found, deviceToo);
    if (result)
        *result = found;
    return fd;
}

RegularFileRead CheckRegularFile(const std::string& path, size_t maxBytes, std::string& error)
{
    RegularFileRead result;
    const int fd = OpenChecked(path, O_RDONLY, maxBytes, error, result);
    if (fd >= 0)
        close(fd);
    return result;
}

RegularFileRead ReadRegularFile(const std::string& path, size_t maxBytes, std::string& bytes, std::string& error)
{
    bytes.clear();
    RegularFileRead result;
    const int fd = OpenChecked(path, O_RDONLY, maxBytes, error, result);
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

namespace {

// Short enough that the hidden name fits where the target's own name just fits.
constexpr std::string::size_type kHiddenNameKept = 200;
// The random part of a hidden name, after its last dot: six lower-case hexadecimal digits.
constexpr std::string::size_type kHiddenSuffixDigits = 6;

// The folder part of target ("" or ending in '/') and the start of its hidden names.
void SplitHiddenName(const std::string& target, std::string& folder, std::string& prefix)
{
    const std::string::size_type slash = target.find_last_of('/');
    folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    prefix = "." + name.substr(0, kHiddenNameKept) + ".";
}

bool IsHiddenNameOf(const char* entry, const std::string& prefix)
{
    const size_t length = std::strlen(entry);
    if (length != prefix.size() + kHiddenSuffixDigits || prefix.compare(0, prefix.size(), entry, prefix.size()) != 0)
        return false;
    for (const char* digit = entry + prefix.size(); *digit != '\0'; ++digit)
        if (!((*digit >= '0' && *digit <= '9') || (*digit >= 'a' && *digit <= 'f')))
            return false;
    return true;
}

// The umask, read without setting it (umask() sets it, for every thread at once); as
// strict as it can be (077) where the process's status does not say it.
mode_t CurrentUmask()
{
    std::string status, error;
    constexpr size_t kStatusBytes = 64 * 1024;
    if (ReadRegularFile("/proc/self/status", kStatusBytes, status, error) == RegularFileRead::Read) {
        const std::string::size_type at = status.find("\nUmask:");
        if (at != std::string::npos)
            return static_cast<mode_t>(std::strtoul(status.c_str() + at + 8, nullptr, 8)) & 0777;
    }
    return 077;
}

// The bits with the group given no more than everyone else: for a file whose group could
// not be kept, every member of the group it gets instead was "everyone else" to the old one.
mode_t GroupAsOthers(mode_t mode)
{
    return (mode & ~S_IRWXG) | (mode & S_IRWXG & ((mode & S_IRWXO) << 3));
}

// Gives the new, still private file (fd) the access of the regular file found at target
// (old), as ReplacementAccess::OfTarget says; throughLink: old is the file a link at target
// leads to. What is refused leaves the file narrower, never wider.
void TakeAccessOf(int fd, const struct stat& old, bool throughLink, bool ownerReadsAndWrites)
{
    struct stat made;
    if (fstat(fd, &made) != 0)
        return;
    mode_t mode = old.st_mode & 0777;
    if (ownerReadsAndWrites)
        mode |= S_IRUSR | S_IWUSR;
    if (throughLink) {
        if (old.st_gid != made.st_gid)
            mode = GroupAsOthers(mode);
        (void)fchmod(fd, mode & 0644 & ~CurrentUmask());
        return;
    }
    // The group first, while the file is ours: a user may give it only to a group of theirs.
    if (old.st_gid != made.st_gid && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0)
        mode = GroupAsOthers(mode);
    (void)fchmod(fd, mode);
    // Root only; anyone else keeps the file, as its writer.
    if (old.st_uid != made.st_uid)
        (void)fchown(fd, old.st_uid, static_cast<gid_t>(-1));
}

// What lies at name in folder, for a new file to take the access of: a regular file, or the
// regular file a link there leads to.
bool LookAtReplaced(int folder, const std::string& name, struct stat& old, bool& throughLink)
{
    throughLink = false;
    if (name.empty() || fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISLNK(old.st_mode))
        throughLink = fstatat(folder, name.c_str(), &old, 0) == 0;
    return S_ISREG(old.st_mode);
}

}  // namespace

int OpenFolderOf(const std::string& path, std::string& name)
{
    const std::string::size_type slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        return open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd;
}

int RenameInFolderNoReplace(int folder, const std::string& from, const std::string& to)
{
    if (renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: look first, accepting the small race.
    struct stat info;
    if (fstatat(folder, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
}

HiddenFileSave::HiddenFileSave(const std::string& target)
{
    folder_ = OpenFolderOf(target, name_);
    openError_ = folder_ < 0 ? errno : 0;
}

HiddenFileSave::~HiddenFileSave()
{
    const int why = errno;
    if (!hidden_.empty() && !placed_)
        unlinkat(folder_, hidden_.c_str(), 0);
    if (folder_ >= 0)
        close(folder_);
    errno = why;
}

int HiddenFileSave::Create(ReplacementAccess access, const std::string& standIn)
{
    if (folder_ < 0 || name_.empty() || !hidden_.empty()) {
        errno = folder_ < 0 ? openError_ : name_.empty() ? EISDIR : EBUSY;
        return -1;
    }
    struct stat old{};
    bool throughLink = false, replacing = false, takingPlace = false;
    if (access == ReplacementAccess::OfTarget) {
        replacing = LookAtReplaced(folder_, name_, old, throughLink);
        if (!replacing && !TargetTaken() && !standIn.empty()) {
            replacing = takingPlace = LookAtReplaced(folder_, standIn.substr(standIn.find_last_of('/') + 1), old,
                                                     throughLink);
        }
    }
    // Hidden names are tried until one is free; a clash is rare, so a few tries do.
    constexpr int kNameTries = 100;
    static std::atomic<unsigned int> s_Counter{0};
    std::string folder, prefix;
    SplitHiddenName(name_, folder, prefix);
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const auto now = static_cast<unsigned int>(std::chrono::steady_clock::now().time_since_epoch().count());
        const unsigned int mix = (static_cast<unsigned int>(getpid()) * 2654435761u) ^ (now * 40503u) ^ s_Counter++;
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%06x", mix & 0xFFFFFFu);
        const std::string hidden = prefix + suffix;
        // Made here and now: whatever lies at the name, a link above all, is not used.
        // Private until it has the access it is to have: a descriptor opened meanwhile by
        // someone else would keep what the file allowed then.
        const int fd = openat(folder_, hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              replacing ? 0600 : 0644);
        if (fd >= 0) {
            hidden_ = hidden;
            if (replacing)
                TakeAccessOf(fd, old, throughLink, takingPlace);
        }
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool HiddenFileSave::TargetTaken() const
{
    struct stat info;
    return folder_ >= 0 && !name_.empty() && fstatat(folder_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool HiddenFileSave::PutInPlace(bool replace)
{
    if (hidden_.empty()) {
        errno = EBADF;
        return false;
    }
    if (replace)
        placed_ = renameat(folder_, hidden_.c_str(), folder_, name_.c_str()) == 0;
    else if (const int failure = RenameInFolderNoReplace(folder_, hidden_, name_))
        errno = failure;
    else
        placed_ = true;
    return placed_;
}

void HiddenFileSave::SyncFolder() const
{
    if (folder_ >= 0)
        fsync(folder_);
}

size_t RemoveHiddenFilesLeftBeside(const std::string& target)
{
    std::string folder, prefix;
    SplitHiddenName(target, folder, prefix);
    const int folderFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (folderFd < 0)
        return 0;
    DIR* listing = fdopendir(folderFd);
    if (listing == nullptr) {
        close(folderFd);
        return 0;
    }
    struct timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const uid_t user = geteuid();
    size_t removed = 0;
    while (const struct dirent* entry = readdir(listing)) {
        if (!IsHiddenNameOf(entry->d_name, prefix))
            continue;
        struct stat info;
        // The entry itself: a link is looked at as a link, and left.
        if (fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != user || now.tv_sec - info.st_mtim.tv_sec <= kHiddenFileSaveSeconds)
            continue;
        if (unlinkat(folderFd, entry->d_name, 0) == 0)
            ++removed;
    }
    closedir(listing);
    return removed;
}
