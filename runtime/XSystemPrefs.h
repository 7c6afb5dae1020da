#pragma once
// XSystemPrefs: the application's own named values (window places, chosen options and
// the saved parameters), kept in one message and stored as that message's flattened form
// in the file "prefs.mac" of the system folder. The file is read once at start and
// written whenever the values have changed; a file that is missing, too large or damaged
// is refused whole and the application runs with its defaults.

#include "foundation/XString.h"
#include "foundation/XTypes.h"
#include "foundation/XValueTypes.h"
#include "runtime/XMessage.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class XSystemPrefs
{
public:
    // Stored files and flattened values are always smaller than this.
    static constexpr uint32_t kMaxFileSize = 8192;
    static constexpr char const* kFileName = "prefs.mac";

    XSystemPrefs();
    XSystemPrefs(XSystemPrefs const&) = delete;
    XSystemPrefs& operator=(XSystemPrefs const&) = delete;

    // ---- Values: a missing value gives the default; every write marks the set changed ---
    // The text inside the preferences, valid until the next write or load.
    char const* ReadString(char const* name, char const* defaultText) const;
    int32_t ReadLong(char const* name, int32_t defaultValue) const;
    float ReadFloat(char const* name, double defaultValue) const;
    // The stored rect, else *defaultRect, else all 0.
    XRect ReadRect(char const* name, XRect const* defaultRect) const;
    void WriteString(char const* name, char const* text);
    void WriteLong(char const* name, int32_t value);
    void WriteFloat(char const* name, double value);
    void WriteRect(char const* name, XRect const& rect);

    XMessage& GetMessage() { return m_Prefs; }
    XMessage const& GetMessage() const { return m_Prefs; }
    bool IsChanged() const { return m_Changed.load(); }
    void SetChanged(bool changed) { m_Changed.store(changed); }

    // ---- The file -------------------------------------------------------------------------
    // folder + "/prefs.mac"; empty when the folder is (no file then).
    static XString PathInFolder(char const* folder);

    // Replaces the values with the file's message. 0 when loaded. kXErrFileMissing for no
    // file (values unchanged); kXErrFailed for a file of kMaxFileSize bytes or more (values
    // unchanged); kXErrVersion for bytes that are not one whole message (values emptied).
    // Either of those files is moved aside as "<path>.damaged" and said (standard error
    // and the log). A file that is there but is not a regular file or cannot be read gives
    // kXErrFailed (values unchanged), is said, stays where it is, and no Save replaces it.
    // First removes the hidden files that saves killed before their rename left beside it
    // (RemoveHiddenFilesLeftBeside), said in the log with their number.
    XStatus Load(char const* path);
    // Only when changed: replaces the file with the flattened values and clears the mark.
    // The values are written beside the file and renamed over it, never written in place.
    // Values that flatten to the very bytes this set last read from or wrote to the same
    // file, which nothing has touched since, are not written again (a window put back where
    // the file says it was marks the set changed at every start).
    // 0 when written or when nothing had changed. A set that is too large to store, or a
    // file that cannot be written, keeps the mark (a later save tries again) and is logged:
    // kXErrFailed too large, kXErrShortWrite not written.
    XStatus Save(char const* path);

private:
    // Said on standard error, for whoever started the program, and in the log.
    static void report(std::string const& text);
    // Logs a failed save unless the same failure was the last one logged, so that a save
    // retried by the idle work does not fill the log.
    void reportSaveFailure(XStatus status, uint32_t size, char const* path);

    // The file as this set last read or wrote it: what it held and how the file system saw
    // it then (size, modification time, file number).
    struct KnownFile
    {
        std::string path;
        std::vector<unsigned char> bytes;
        int64_t size = -1;
        int64_t modified = 0;
        uint64_t number = 0;
    };
    // Records the file at path as holding bytes now.
    void remember(char const* path, unsigned char const* bytes, size_t length);
    bool unchangedOnDisk(char const* path, std::vector<unsigned char> const& bytes) const;

    XMessage m_Prefs;
    KnownFile m_Known;
    // A file Load found but could not read; never replaced.
    std::string m_Refused;
    // A damaged file Load kept aside, and the path it was read from: the first file saved
    // there in its place takes its access.
    std::string m_DamagedAside;
    std::string m_DamagedPath;
    std::atomic<bool> m_Changed{false};
    XStatus m_LastFailure = kXNoErr;
    uint32_t m_LastFailureSize = 0;
};
