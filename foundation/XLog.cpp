/*
 * Keeps the process's log slots and writes lines to them. OpenLog makes an XFileLog and writes a
 * dashed header with the product and the start time; SetActiveLog puts a log in the slot that
 * WriteLog(format) uses. CloseLog clears every slot still pointing at a log, writes a closing
 * line, closes the log and deletes it. Each line is formatted into a buffer on the stack, then
 * written with CR LF and flushed under the log's own lock. The file also holds the system folder,
 * the user folder helpers and a set of helpers with fixed answers.
 */
#include "foundation/XLog.h"

#include "platform/common/UserFolders.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <sys/stat.h>
#include <unistd.h>

// WriteLog(which, ...) picks the second slot for 0 and the third for 1.
std::atomic<ILog*> gActiveLog{nullptr};
std::atomic<ILog*> _STD_FILE_LOG{nullptr};
std::atomic<ILog*> _STD_SERIAL_LOG{nullptr};

namespace
{
constexpr size_t kFormatBufferSize = 4096;   // longer texts are cut to 4095 characters
char const kDashLine[] = "------------------------------------------------------------------------";

XString& systemFolder()
{
    // As a function-local static it exists before its first use, whatever order the files start up
    // in.
    static XString folder;
    return folder;
}

std::atomic<XLogAppInfoProc> gAppInfoProc{nullptr};

// Writes one line and its CR LF, then flushes, all under the log's lock.
void writeLine(ILog* log, char const* text)
{
    // writeFormatted already holds this lock when it calls here, so the same thread takes it
    // twice.
    XSmartLock lock(&log->GetLock());
    // A log without a stream writes nothing but is still flushed.
    if (IDataIO* stream = log->GetStream())
    {
        stream->Write(text, unsigned(std::strlen(text)));
        stream->Write("\r\n", 2);
    }
    log->Flush();
}

// Formats into the caller's buffer (each call has its own, so threads never share one).
void formatInto(char (&buffer)[kFormatBufferSize], char const* format, va_list args)
{
    va_list copy;
    // Formatting a copy leaves args untouched for the caller, who ends it with va_end.
    va_copy(copy, args);
    std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
}

void writeFormatted(ILog* log, char const* format, va_list args)
{
    if (log == nullptr || format == nullptr || *format == '\0')
        return;
    char buffer[kFormatBufferSize];
    XSmartLock lock(&log->GetLock());
    formatInto(buffer, format, args);
    writeLine(log, buffer);
}

// The label, then the local date and time of now.
void writeDatedLine(ILog* log, char const* label)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the local struct instead of a shared static one.
    localtime_r(&now, &local);
    XString line(label);
    line += LogTimeText(local);
    writeLine(log, line.CStr());
}

void writeHeader(ILog* log)
{
    writeLine(log, kDashLine);
    XString product, version;
    XLogAppInfoProc proc = gAppInfoProc.load();
    // When no proc is set, or the proc returns false, the header names a plain "Application".
    if (proc != nullptr && proc(product, version))
    {
        XString line;
        line.Format("%s - Version: %s", product.CStr(), version.CStr());
        writeLine(log, line.CStr());
    }
    else
    {
        writeLine(log, "Application");
    }
    writeDatedLine(log, "Started At:  ");
    writeLine(log, kDashLine);
}

void forgetLog(std::atomic<ILog*>& slot, ILog* log)
{
    ILog* expected = log;
    // The slot is cleared only if it still holds this log; a slot that points at another log keeps
    // it.
    slot.compare_exchange_strong(expected, nullptr);
}

// This flag stops LogException from running again on the same thread while it is already writing a
// line.
thread_local bool tInLogException = false;
} // namespace

// ---- System folder ----------------------------------------------------------------------

char const* GetSystemFolder()
{
    return systemFolder().CStr();
}

void SetSystemFolder(char const* path)
{
    systemFolder() = path ? path : "";
}

// ---- Logs -------------------------------------------------------------------------------

ILog::~ILog() = default;

XFileLog::XFileLog(char const* path, bool replace) : m_file(path)
{
    // errno is cleared first, so a failed Open that sets no errno is recorded as EIO.
    errno = 0;
    // Anything else at the path was put there by someone for a purpose of their own: it is
    // neither removed to make way for the log nor written through.
    XStatus const opened = m_file.Open((replace ? kXFileSaveMode : kXFileAppendMode) | kXFileOnlyRegular);
    if (opened == kXNoErr)
    {
        // In append mode the position is moved to the end before any line is written.
        if (!replace)
            m_file.Seek(0, kSeekFromEnd);
        return;
    }
    m_openError = errno != 0 ? errno : EIO;
    struct stat info;
    char const* kind = nullptr;
    // lstat describes a link itself, not what it leads to. A regular file, or nothing at all,
    // falls through to the strerror text.
    if (lstat(m_file.GetPath(), &info) == 0)
        kind = S_ISLNK(info.st_mode)                            ? "a symbolic link"
             : S_ISFIFO(info.st_mode)                           ? "a named pipe"
             : S_ISSOCK(info.st_mode)                           ? "a socket"
             : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
             : S_ISDIR(info.st_mode)                            ? "a folder"
                                                                : nullptr;
    if (kind != nullptr)
        m_openProblem.Format("%s is there, not a regular file; it is left where it is", kind);
    else
        m_openProblem = std::strerror(m_openError);
}

XString LogTimeText(std::tm const& when)
{
    // "20:7.43" reads as seven minutes past eight and 43 hundredths: minutes and seconds
    // always take two digits.
    return XString::Formatted("%d/%d/%d %d:%02d.%02d", when.tm_mon + 1, when.tm_mday, when.tm_year + 1900,
                              when.tm_hour, when.tm_min, when.tm_sec);
}

void SetLogAppInfoProc(XLogAppInfoProc proc)
{
    gAppInfoProc.store(proc);
}

ILog* OpenLog(LogType type, char const* path, bool replace)
{
    // Only file logs are made; any other type gives null.
    if (type != kFileLog)
        return nullptr;
    // The log is returned even when its file could not be opened. The cause stays in m_openError
    // and m_openProblem.
    ILog* log = new XFileLog(path, replace);
    writeHeader(log);
    return log;
}

void SetActiveLog(ILog* log)
{
    gActiveLog.store(log);
}

void CloseLog(ILog* log)
{
    if (log == nullptr)
        return;
    // No slot may go on pointing at a deleted log.
    forgetLog(gActiveLog, log);
    forgetLog(_STD_FILE_LOG, log);
    forgetLog(_STD_SERIAL_LOG, log);
    // The closing line is written after the log has left every slot but before it is closed.
    writeDatedLine(log, "Closing Log on ");
    {
        XSmartLock lock(&log->GetLock());
        log->Close();
    }
    delete log;
}

void CloseActiveLog()
{
    CloseLog(gActiveLog.load());
}

void WriteLog(char const* format, ...)
{
    ILog* log = gActiveLog.load();
    if (log == nullptr || format == nullptr || *format == '\0')
        return;
    va_list args;
    va_start(args, format);
    writeFormatted(log, format, args);
    va_end(args);
}

void WriteLog(intptr_t which, char const* format, ...)
{
    // Any value other than 0 or 1 is taken as the address of the log itself.
    ILog* log = which == 0   ? _STD_FILE_LOG.load()
              : which == 1   ? _STD_SERIAL_LOG.load()
                             : reinterpret_cast<ILog*>(which);
    if (log == nullptr || format == nullptr || *format == '\0')
        return;
    va_list args;
    va_start(args, format);
    try
    {
        writeFormatted(log, format, args);
    }
    catch (...)
    {
        // A log line is never worth failing the caller over.
    }
    va_end(args);
}

void LogException(char const* format, ...)
{
    if (tInLogException || format == nullptr)
        return;
    // This is set before formatting, so a LogException reached from inside WriteLog returns at
    // once.
    tInLogException = true;
    char buffer[kFormatBufferSize];
    va_list args;
    va_start(args, format);
    formatInto(buffer, format, args);
    va_end(args);
    // The formatted text is the line itself, never a second format.
    if (buffer[0] != '\0')
        WriteLog("%s", buffer);
    tInLogException = false;
}

void XFatal(char const*)
{
    // The text is not used; Exit is called straight away.
    Exit();
}

XString GetUserHomeFolder()
{
    return OrvUserFolder(OrvFolder::Home).c_str();
}

XString GetUserDataFolder()
{
    return OrvUserFolder(OrvFolder::Data).c_str();
}

XString GetUserConfigFolder()
{
    return OrvUserFolder(OrvFolder::Config).c_str();
}

XString GetLogFilePath(char const* programName)
{
    // The path is the user data folder, the program name and "log.txt", joined through
    // EnsureDelimited. A null name adds nothing between the two delimiting calls.
    XString path = GetUserDataFolder();
    path.EnsureDelimited();
    path += programName ? programName : "";
    path.EnsureDelimited();
    path += "log.txt";
    return path;
}

// ---- Helpers with fixed answers on this system -------------------------------------------

XString GetOSFolder() { return XString(); }
// The rest give fixed answers: empty folders, false, or no action. GetDateTime leaves its outputs
// as they were, and SetDateTime returns 0 without changing anything.
XString GetOSSystemFolder() { return XString(); }
XString GetProgramFilesFolder() { return XString(); }
XString GetDesktopFolder() { return XString(); }
XString GetStartMenuFolder() { return XString(); }
bool IsWinXPEmbedded() { return false; }
bool ProcessMatch(unsigned long, char const*) { return false; }
bool FindPIDFromAppName(char const*, unsigned long&) { return false; }
bool AppIsRunning(char const*) { return false; }
void InitNetorking() {}
void XBeep(unsigned int, unsigned int) {}
void GetDateTime(uint16_t&, uint16_t&, uint16_t&, uint16_t&, uint16_t&, uint16_t&) {}
int32_t SetDateTime(uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t) { return 0; }
