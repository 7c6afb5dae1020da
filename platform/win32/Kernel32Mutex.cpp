// The named mutex as a lock file in the user's runtime folder.
#include "Kernel32.h"
#include "Kernel32Objects.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv_kernel;

namespace {

class MutexObject : public KernelObject {
public:
    MutexObject(int fd, bool owned) : m_fd(fd), m_owned(owned) {}
    ~MutexObject() override
    {
        if (m_fd >= 0)
            ::close(m_fd);  // drops the lock: the name stops existing with its last holder
    }

    bool Release()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_owned)
            return false;
        m_owned = false;
        return true;
    }

private:
    const int m_fd;
    std::mutex m_lock;
    bool m_owned;
};

// Mutex names may hold any character; the file name keeps letters, digits, '.', '-' and
// '_' and turns everything else into '_' (so no name can climb out of the folder).
std::string LockFileName(const char* name)
{
    std::string file = "mutex-";
    for (const char* p = name; *p; ++p) {
        const char c = *p;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        file += plain ? c : '_';
    }
    return file + ".lock";
}

thread_local std::string tFailure;

}  // namespace

std::string OrvLastFailure()
{
    return tFailure;
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name)
{
    if (!name || !name[0]) {
        return AddHandleReporting(std::make_shared<MutexObject>(-1, initialOwner != FALSE));
    }
    std::string why;
    const std::string folder = OrvUserRuntimeFolder(&why);
    auto fail = [](const std::string& failure) -> HANDLE {
        tFailure = failure;
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    };
    if (folder.empty())
        return fail("no usable runtime folder (" + why + ")");
    const std::string path = folder + "/" + LockFileName(name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return fail(path + ": " + std::strerror(errno));
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    const bool first = rc == 0;
    if (!first && errno != EWOULDBLOCK) {
        const std::string failure = path + ": " + std::strerror(errno);
        ::close(fd);
        return fail(failure);
    }
    // The first holder keeps the lock for the handle's life, owned or not: the lock is what
    // makes the name exist for other processes.
    return AddHandleReporting(std::make_shared<MutexObject>(fd, first && initialOwner),
                              first ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
}

BOOL ReleaseMutex(HANDLE mutex)
{
    auto object = ObjectOrInvalid<MutexObject>(mutex);
    if (!object)
        return FALSE;
    if (!object->Release()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}
