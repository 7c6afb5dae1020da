#include "foundation/XFile.h"
#include "foundation/XFileSave.h"
#include "foundation/XLog.h"
#include "foundation/XMemory.h"

#include "foundation/XString.h"
#include "platform/common/RegularFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr size_t kOutputBufferSize = 32768;

// Paths are made absolute the way the rest of the framework expects: a leading "~" is the
// home folder, anything else relative is taken from the working folder.
std::string absolutePath(char const* path)
{
    std::string p = path ? path : "";
    if (p.empty())
        return p;
    if (p[0] == '~' && (p.size() == 1 || p[1] == '/'))
    {
        p = GetUserHomeFolder().CStr() + p.substr(1);
    }
    else if (p[0] != '/')
    {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) != nullptr)
            p = std::string(cwd) + "/" + p;
    }
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

// Writes what it can of count bytes at offset and returns how many landed; fewer than
// count means the file refused the rest (a full disk, a size limit).
size_t writeSome(int fd, char const* bytes, size_t count, int64_t offset)
{
    size_t total = 0;
    while (total < count)
    {
        ssize_t done = pwrite(fd, bytes + total, count - total, off_t(offset + int64_t(total)));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            break;
        total += size_t(done);
    }
    return total;
}

size_t readAll(int fd, char* bytes, size_t count, int64_t offset)
{
    size_t total = 0;
    while (total < count)
    {
        ssize_t done = pread(fd, bytes + total, count - total, off_t(offset + int64_t(total)));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            break;
        total += size_t(done);
    }
    return total;
}

int64_t sizeOfPath(std::string const& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? int64_t(info.st_size) : 0;
}
} // namespace

// The file and its two streams. The output stream collects small writes in a buffer
// and writes them out at its position when the buffer fills, on flush, seek or close.
// Once the file refuses a byte the output stream stays failed until it is closed: every
// later write is refused too, so the file holds exactly the bytes before the failure and
// nothing can land behind a stretch that never arrived.
struct XFile::FileWrapper
{
    std::string path;
    int inFd = -1;
    int64_t inPos = 0;
    int outFd = -1;
    int64_t outPos = 0;                  // file offset of the buffer's first byte
    std::vector<char> outBuffer;
    bool outFailed = false;              // the file refused bytes since the output was opened

    ~FileWrapper() { closeStreams(); }

    int64_t outEnd() const { return outPos + int64_t(outBuffer.size()); }

    int64_t size() const
    {
        int64_t onDisk = sizeOfPath(path);
        return outFd >= 0 && outEnd() > onDisk ? outEnd() : onDisk;
    }

    // Writes bytes at outPos and moves outPos past those that landed; false, and failed
    // for good, when any were refused.
    bool writeOut(char const* bytes, size_t count)
    {
        size_t landed = writeSome(outFd, bytes, count, outPos);
        outPos += int64_t(landed);
        if (landed != count)
            outFailed = true;
        return !outFailed;
    }

    bool flushOutput()
    {
        if (outFd < 0)
            return true;
        bool ok = !outFailed && (outBuffer.empty() || writeOut(outBuffer.data(), outBuffer.size()));
        outBuffer.clear();
        return ok;
    }

    bool write(void const* bytes, size_t count)
    {
        if (outFailed)
            return false;
        if (outBuffer.size() + count > kOutputBufferSize && !flushOutput())
            return false;
        if (count >= kOutputBufferSize)
            return writeOut(static_cast<char const*>(bytes), count);
        char const* p = static_cast<char const*>(bytes);
        outBuffer.insert(outBuffer.end(), p, p + count);
        return true;
    }

    bool setOutputPosition(int64_t pos)
    {
        if (!flushOutput())
            return false;
        outPos = pos;
        return true;
    }

    bool closeStreams()
    {
        bool ok = flushOutput();
        if (inFd >= 0)
            ::close(inFd);
        if (outFd >= 0)
            ::close(outFd);
        inFd = outFd = -1;
        inPos = outPos = 0;
        outBuffer.clear();
        outBuffer.shrink_to_fit();
        outFailed = false;
        return ok;
    }
};

XFile::XFile() : m_file(new FileWrapper)
{
}

XFile::XFile(char const* path) : XFile()
{
    m_file->path = absolutePath(path);
}

XFile::XFile(XString const& path) : XFile(path.CStr())
{
}

XFile::~XFile()
{
    if (isOpen())
        Close();
}

bool XFile::isOpen() const
{
    if (IsReading())
        return m_file->inFd >= 0;
    if (IsWriting())
        return m_file->outFd >= 0;
    return false;
}

bool XFile::HasFileRef() const
{
    return isOpen();
}

XStatus XFile::Open(unsigned int mode, bool flushOnWrite)
{
    if (isOpen())
        return kXErrFailed;
    m_file->closeStreams();
    SetStatus(kXNoErr);
    m_mode = mode;
    m_flushOnWrite = flushOnWrite;

    std::string const& path = m_file->path;
    bool const onlyRegular = (mode & kXFileOnlyRegular) != 0;
    struct stat info;
    bool existed = (onlyRegular ? lstat(path.c_str(), &info) : stat(path.c_str(), &info)) == 0;
    if (existed && S_ISDIR(info.st_mode))
    {
        errno = EISDIR;
        return kXErrFailed;
    }
    if (existed && onlyRegular && !S_ISREG(info.st_mode))
    {
        errno = S_ISLNK(info.st_mode) ? ELOOP : EINVAL;
        return kXErrFailed;
    }
    bool fresh = !existed;
    if (existed && (mode & kXFileReplace))
    {
        if (unlink(path.c_str()) != 0 && errno != ENOENT)
            return kXErrFailed;
        fresh = true;
    }
    else if (!existed && !(mode & kXFileCreate))
    {
        return kXErrFileMissing;
    }

    // Asked for only a regular file, whatever is put at the path between the look above and
    // the opens below is not written through either: made exclusively, opened without
    // following a link.
    int const own = onlyRegular ? O_EXCL | O_NOFOLLOW : 0;
    // Whatever lies at the path by now, only a regular file is opened, never waiting on a pipe
    // (the first open of a pipe with no other end waits for good); a file written may be a
    // character device as well (/dev/null, or /dev/full standing for a full disk).
    std::string refused;
    if (fresh)
    {
        int const failed = XMakeParentFolders(path);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | own, 0644);
        if (fd < 0)
        {
            // The first folder that could not be made says more than the file's own error.
            if (errno == ENOENT && failed != 0)
                errno = failed;
            return kXErrFailed;
        }
        ::close(fd);
    }
    if (mode & kXFileWrite)
    {
        m_file->outFd = OpenRegularFile(path, O_WRONLY | (own & O_NOFOLLOW), refused, nullptr,
                                        !(mode & kXFileRead) && !onlyRegular);
        if (m_file->outFd < 0)
            return kXErrFailed;
        m_file->outPos = sizeOfPath(path);   // writing goes behind the old contents
    }
    if (mode & kXFileRead)
    {
        m_file->inFd = OpenRegularFile(path, O_RDONLY | (own & O_NOFOLLOW), refused);
        if (m_file->inFd < 0)
        {
            m_file->closeStreams();
            return kXErrFailed;
        }
    }
    return kXNoErr;
}

XStatus XFile::Close()
{
    if (!isOpen())
        return kXErrFailed;
    return report(m_file->closeStreams() ? kXNoErr : kXErrShortWrite);
}

XStatus XFile::Flush()
{
    if (!isOpen())
        return kXErrFailed;
    if (IsWriting() && !m_file->flushOutput())
        return report(kXErrShortWrite);
    return kXNoErr;
}

XStatus XFile::report(XStatus status)
{
    if (status != kXNoErr)
        SetStatus(status);
    return status;
}

unsigned int XFile::Read(void* buffer, unsigned int count)
{
    if (!isOpen() || buffer == nullptr || !IsReading() || m_file->inFd < 0)
        return 0;
    size_t got = readAll(m_file->inFd, static_cast<char*>(buffer), count, m_file->inPos);
    m_file->inPos += int64_t(got);
    return unsigned(got);
}

unsigned int XFile::ReadAt(unsigned long long pos, void* buffer, unsigned int count)
{
    if (!isOpen() || buffer == nullptr || !IsReading() || m_file->inFd < 0)
        return 0;
    if (pos > (unsigned long long)m_file->size())
        return 0;
    m_file->inPos = int64_t(pos);
    return Read(buffer, count);
}

unsigned int XFile::Write(void const* buffer, unsigned int count)
{
    bool ok = isOpen() && buffer != nullptr && IsWriting() && m_file->outFd >= 0 && m_file->write(buffer, count);
    if (ok && m_flushOnWrite)
        ok = m_file->flushOutput();
    if (ok)
        return count;
    // The stream operators ignore what Write returns; the status is how they tell.
    if (count != 0)
        SetStatus(kXErrShortWrite);
    return 0;
}

XStatus XFile::WriteAt(unsigned long long pos, void const* buffer, unsigned int count)
{
    if (!isOpen())
        return report(kXErrSeek);
    if (buffer == nullptr || !IsWriting() || m_file->outFd < 0)
        return report(kXErrShortWrite);
    if (pos > (unsigned long long)m_file->size())
        return report(kXErrSeek);
    if (!m_file->setOutputPosition(int64_t(pos)) || !m_file->write(buffer, count))
        return report(kXErrShortWrite);
    if (m_flushOnWrite && !m_file->flushOutput())
        return report(kXErrShortWrite);
    return kXNoErr;
}

int32_t XFile::Seek(unsigned long long offset, SeekType how)
{
    return report(seekTo(offset, how));
}

XStatus XFile::seekTo(unsigned long long offset, SeekType how)
{
    if (!isOpen())
        return kXErrSeek;
    bool input = m_file->inFd >= 0;
    int64_t size = m_file->size();
    int64_t base = input ? m_file->inPos : m_file->outEnd();
    int64_t target = -1;
    switch (how)
    {
    case kSeekFromStart:   target = int64_t(offset); break;
    case kSeekFromCurrent: target = int64_t(uint64_t(base) + offset); break;
    case kSeekFromEnd:
        if (!input)
            return kXErrFailed;
        target = offset > uint64_t(size) ? -1 : size - int64_t(offset);
        break;
    }
    if (target < 0 || target > size)
        return kXErrSeek;
    if (input)
        m_file->inPos = target;
    else if (!m_file->setOutputPosition(target))
        return kXErrShortWrite;
    return kXNoErr;
}

int32_t XFile::GetPos()
{
    if (!isOpen())
        return 0;
    return int32_t(m_file->inFd >= 0 ? m_file->inPos : m_file->outEnd());
}

int64_t XFile::GetSize() const
{
    return isOpen() ? m_file->size() : 0;
}

void XFile::SetPath(XString const& path)
{
    if (isOpen())
        Close();
    m_file->path = absolutePath(path.CStr());
}

char const* XFile::GetPath()
{
    static thread_local XString shared;
    shared = m_file->path.c_str();
    return shared.CStr();
}

void XFile::GetLastModifiedTime(XString& out)
{
    static char const* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct stat info;
    std::time_t when = stat(m_file->path.c_str(), &info) == 0 ? info.st_mtime : 0;
    std::tm local{};
    localtime_r(&when, &local);
    int hour12 = local.tm_hour == 0 ? 12 : (local.tm_hour <= 12 ? local.tm_hour : local.tm_hour - 12);
    out.Format("%d %s %d %d:%02d%s", local.tm_mday, months[local.tm_mon % 12], local.tm_year + 1900,
               hour12, local.tm_min, local.tm_hour >= 12 ? "pm" : "am");
}

XStatus XFile::Delete()
{
    if (isOpen())
        Close();
    if (unlink(m_file->path.c_str()) != 0 && errno != ENOENT)
        return kXErrFailed;
    return kXNoErr;
}

void XFile::DebugXFile(char const*)
{
}

// ---- Whole-file helpers of the text type ----------------------------------------------------

bool XString::LoadFile(char const* path)
{
    XFile file(path);
    if (file.Open(kXFileLoadMode) != kXNoErr)
    {
        *this = "";
        return false;
    }
    int64_t size = file.GetSize();
    if (size == 0)
        return false;
    if (size >= INT_MAX)
    {
        *this = "";
        return false;
    }
    SetLength(int(size));
    char* text = &(*this)[0];
    unsigned int got = file.Read(text, unsigned(size));
    text[got] = '\0';
    file.Close();
    if (got == 0)
    {
        *this = "";
        return false;
    }
    return true;
}

bool XString::SaveFile(char const* path) const
{
    int length = Length();
    if (length == 0)
        return false;
    // Never written in place: a failed save must leave the old file whole.
    return XSaveWholeFile(path, CStr(), size_t(length)) == kXNoErr;
}

// ---- Whole-file helpers of the memory block --------------------------------------------------

XStatus XMemory::LoadFile(char const* path)
{
    XFile file(path);
    XStatus opened = file.Open(kXFileLoadMode);
    if (opened != kXNoErr)
    {
        Clear();
        return opened;
    }
    int64_t size = file.GetSize();
    if (size == 0)
        return kXNoErr;
    if (size >= INT_MAX || Grow(int32_t(size), false) != kXNoErr || SetSize(int32_t(size)) != kXNoErr)
    {
        Clear();
        return kXErrFailed;
    }
    unsigned int got = file.Read(GetData(), unsigned(size));
    file.Close();
    if (got == 0)
    {
        Clear();
        return kXErrFailed;
    }
    // A file that shrank while it was read keeps only what arrived.
    SetSize(int32_t(got));
    return kXNoErr;
}

XStatus XMemory::SaveFile(char const* path) const
{
    int32_t size = GetSize();
    if (size <= 0)
        return kXNoErr;
    // Never written in place: a failed save must leave the old file whole.
    return XSaveWholeFile(path, GetData(), size_t(size));
}
