#pragma once
// The system folder (root of resources and preferences) and the program's log: one text
// file per run that any code appends formatted lines to with WriteLog, from any thread.
// Lines end in CR LF and reach the file before WriteLog returns, so a crash loses nothing
// already logged. Also a few helpers that only mean something on other systems and give
// fixed answers here.

#include "foundation/XFile.h"
#include "foundation/XString.h"
#include "foundation/XThreadLock.h"

#include <atomic>
#include <cstdint>
#include <ctime>

// ---- System folder ----------------------------------------------------------------------

char const* GetSystemFolder();
void SetSystemFolder(char const* path);

// ---- Logs -------------------------------------------------------------------------------

enum LogType : int32_t
{
    kFileLog = 0,   // the only kind made
};

class ILog
{
public:
    ILog() = default;
    virtual ~ILog();

    virtual IDataIO* GetStream() = 0;
    virtual void Close() {}
    virtual void Flush() {}

    // Held while a line is written and flushed, so lines of several threads never mix.
    XMutex& GetLock() { return m_lock; }

private:
    XMutex m_lock;
};

class XFileLog : public ILog
{
public:
    // Opens path afresh (replace) or behind its old lines. A file that cannot be opened
    // leaves a log whose lines go nowhere. Only a regular file is a log: anything else at
    // the path (a link, a pipe, a socket, a device, a folder) is left as it is, neither
    // replaced nor written through.
    XFileLog(char const* path, bool replace);

    IDataIO* GetStream() override { return &m_file; }
    void Close() override { m_file.Close(); }
    void Flush() override { m_file.Flush(); }
    // The system's error number for a file that could not be opened; 0 when it is open.
    int OpenError() const { return m_openError; }
    // Why the file could not be opened, as words to show in brackets: what stands at the
    // path in the log's place ("a named pipe is there, not a regular file; it is left where
    // it is"), else the system's error text. Empty when it is open.
    XString const& OpenProblem() const { return m_openProblem; }

private:
    XFile m_file;
    int m_openError = 0;
    XString m_openProblem;
};

// The log WriteLog(format, ...) writes to, and the two standard slots that
// WriteLog(0 or 1, ...) selects. All null until set.
extern std::atomic<ILog*> gActiveLog;
extern std::atomic<ILog*> _STD_FILE_LOG;
extern std::atomic<ILog*> _STD_SERIAL_LOG;

// The header's application line asks the application layer, which registers this at
// start-up; true with the product name and version filled in when an application object
// exists. Without it (or when it answers false) the line reads "Application".
using XLogAppInfoProc = bool (*)(XString& productName, XString& version);
void SetLogAppInfoProc(XLogAppInfoProc proc);

// The local date and time as the start and closing lines write them: month/day/year, then
// hour:minute.second with minutes and seconds in two digits ("12/14/2026 20:07.03").
XString LogTimeText(std::tm const& when);

// A new log with its header written, or null for a type other than kFileLog.
ILog* OpenLog(LogType type, char const* path, bool replace);
void SetActiveLog(ILog* log);
// Writes the closing line, closes and deletes the log; a standard or active slot that
// held it becomes null. Null does nothing.
void CloseLog(ILog* log);
void CloseActiveLog();

// One line (at most 4095 characters, then CR LF) to the active log; a null or empty
// format, or no active log, writes nothing.
void WriteLog(char const* format, ...) __attribute__((format(printf, 1, 2)));
// The same for a chosen log: 0 is _STD_FILE_LOG, 1 is _STD_SERIAL_LOG, any other value
// the log itself (intptr_t(log)).
void WriteLog(intptr_t log, char const* format, ...) __attribute__((format(printf, 2, 3)));
// Writes the formatted text as one line; a call from inside the log's own writing is
// dropped rather than recursing.
void LogException(char const* format, ...) __attribute__((format(printf, 1, 2)));
// A fatal report: neither logs nor stops the process.
void XFatal(char const* text);

// The user's folders, as the platform layer finds them for every program (UserFolders.h):
// a program running as root gets root's own wherever the environment names another
// user's. The home folder: $HOME when it is an absolute path, else the password database's.
XString GetUserHomeFolder();
// The per-user folder for the program's own files: $XDG_DATA_HOME when it is an absolute
// path, else ~/.local/share. No trailing '/'.
XString GetUserDataFolder();
// The per-user folder for the programs' settings: $XDG_CONFIG_HOME when it is an absolute
// path, else ~/.config. No trailing '/'.
XString GetUserConfigFolder();
// Where the core start-up keeps the log of a program: the user data folder, a folder
// named after the program, then "log.txt".
XString GetLogFilePath(char const* programName);

// ---- Helpers with fixed answers on this system -------------------------------------------

XString GetOSFolder();
XString GetOSSystemFolder();
XString GetProgramFilesFolder();
XString GetDesktopFolder();
XString GetStartMenuFolder();
bool IsWinXPEmbedded();
bool ProcessMatch(unsigned long pid, char const* appName);
bool FindPIDFromAppName(char const* appName, unsigned long& pid);
bool AppIsRunning(char const* appName);
void InitNetorking();
void XBeep(unsigned int frequency, unsigned int duration);
void GetDateTime(uint16_t& year, uint16_t& month, uint16_t& day,
                 uint16_t& hour, uint16_t& minute, uint16_t& second);
int32_t SetDateTime(uint16_t year, uint16_t month, uint16_t day,
                    uint16_t hour, uint16_t minute, uint16_t second);
// strnlen(text, max) is the C library's own here (<cstring>), with the same answers; a
// second overload taking an unsigned int would make every call with an int ambiguous.
