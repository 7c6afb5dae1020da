#pragma once
// XFile: the byte stream over one file on disk. Whole texts and blocks are loaded and
// saved through it, and so are the preferences, resource files and the log. One XFile
// reads, writes or both, as its open mode says; writing without the replace bit goes
// behind what the file already holds.

#include "foundation/IDataIO.h"

#include <memory>

class XString;

// Bits of XFile::Open's mode word.
enum XFileMode : unsigned int
{
    kXFileRead    = 0x01,
    kXFileWrite   = 0x02,
    kXFileCreate  = 0x08,   // a missing file is created; without it a missing file fails
    kXFileReplace = 0x80,   // an existing file is removed and created afresh, empty
    // Only a regular file at the path itself: a link (whatever it leads to), a pipe, a
    // socket, a device or a folder there is refused and left as it is, never replaced.
    kXFileOnlyRegular = 0x100,

    kXFileLoadMode   = kXFileRead,                                               // 1
    kXFileSaveMode   = kXFileRead | kXFileWrite | kXFileCreate | kXFileReplace,  // 139
    kXFileAppendMode = kXFileRead | kXFileWrite | kXFileCreate,                  // 11
};

class XFile : public IDataIO
{
public:
    XFile();
    explicit XFile(char const* path);
    explicit XFile(XString const& path);
    ~XFile() override;

    // An open file owns its descriptors; two objects must never share them.
    XFile(XFile const&) = delete;
    XFile& operator=(XFile const&) = delete;

    // 0 when not open; else the reading position, or the writing one without reading.
    int32_t GetPos() override;
    int64_t GetSize() const override;
    // 0 on success; kXErrSeek when not open or when the target lies before the start or
    // beyond the end; kXErrFailed for seeking from the end while only writing.
    int32_t Seek(unsigned long long offset, SeekType how) override;
    // The bytes read; 0 when not open for reading or buffer is null.
    unsigned int Read(void* buffer, unsigned int count) override;
    // count, or 0 when not open for writing, buffer is null or the bytes were refused;
    // then the status becomes kXErrShortWrite. Once the file has refused bytes, every
    // later write is refused until Close, so the file never holds a gap.
    unsigned int Write(void const* buffer, unsigned int count) override;
    // kXErrFailed when not open; kXErrShortWrite (also left in the status) when the file
    // refused any byte written since Open.
    XStatus Close() override;
    bool IsValid() override { return true; }

    virtual unsigned int ReadAt(unsigned long long pos, void* buffer, unsigned int count);
    // 0 when all bytes were written at pos; kXErrSeek when not open or pos lies beyond the
    // end; kXErrShortWrite when not open for writing or the bytes were refused. A failure
    // is also left in the status.
    virtual XStatus WriteAt(unsigned long long pos, void const* buffer, unsigned int count);
    // 0; kXErrFailed when already open or the file cannot be opened as asked;
    // kXErrFileMissing for a missing file without the create bit. Clears the status.
    // With kXFileOnlyRegular a refusal leaves errno ELOOP for a link, EISDIR for a folder
    // and EINVAL for anything else that is no regular file.
    virtual XStatus Open(unsigned int mode, bool flushOnWrite = false);
    // kXErrFailed when not open; kXErrShortWrite (also left in the status) when the file
    // refused any byte written since Open.
    virtual XStatus Flush();

    bool HasFileRef() const;
    bool IsReading() const { return (m_mode & kXFileRead) != 0; }
    bool IsWriting() const { return (m_mode & kXFileWrite) != 0; }

    // Closes an open file first.
    void SetPath(XString const& path);
    // The full path, in a buffer of this thread that the next call overwrites.
    char const* GetPath();
    // Date and time without seconds on the 12-hour clock, e.g. "7 Mar 2026 3:05pm".
    void GetLastModifiedTime(XString& out);
    // Closes, then removes the file; kXErrFailed when it cannot be removed.
    XStatus Delete();
    void DebugXFile(char const* text);

private:
    struct FileWrapper;

    bool isOpen() const;
    XStatus seekTo(unsigned long long offset, SeekType how);
    // Leaves a failure in the status; returns status either way.
    XStatus report(XStatus status);

    unsigned int m_mode = kXFileRead;
    bool m_flushOnWrite = false;
    std::unique_ptr<FileWrapper> m_file;
};
