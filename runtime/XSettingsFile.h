#pragma once
// The file behind XSettings: an XML list of named texts in the form the toolkit's
// properties files use (<PROPERTIES> holding <VALUE name=".." val=".."/>), so that either
// reads what the other wrote. Names are compared without regard to case. The reader takes
// that flat list only (XSettingsList.cpp): no document type, no entities but XML's own, in
// one pass over the text.
//
// Changes are saved once they have settled, kSaveDelayMs after the last one (a thread of
// the store's own waits for that, so no message loop is needed), when Save is called (the
// program's end) and when the store is destroyed: n changes in a row cost one save, not n
// whole files.
//
// Reading costs one pass over the entries, whatever their number. The file is read again
// only when it changed on disk (its size, number or time differ; or, while its time is
// within the file system's clock step of when it was last read or written, its bytes), so
// a hand edit made while the program runs is seen, and a save never puts back what the
// edit replaced; changes of this run that were not saved yet are kept on top of it.
//
// Each entry is read on its own as UTF-8 when its text is UTF-8, else a character per byte
// (one byte of a hand edit in another encoding leaves the other entries as they were), and
// written back with the bytes it had until the program sets it. Entries that are not UTF-8
// are named once in the log.
//
// A file that cannot be used is said, on standard error and in the log, with its name:
// one that is not a regular file or cannot be read stays where it is and is never
// replaced in this run; one that is damaged or larger than the bound is moved aside as
// "<file>.damaged". Settings that cannot be saved are said once, with where and why.
//
// Any thread may use the store; its operations take turns.

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <sys/types.h>

class XSettingsFile
{
public:
    static constexpr int kSaveDelayMs = 2000;

    // Reads the file at path if it is there, once the hidden files that saves killed before
    // their rename left beside it are removed (said in the log with their number). The
    // product names the program in what is said.
    XSettingsFile(std::string path, std::string product, int saveDelayMs = kSaveDelayMs);
    XSettingsFile(XSettingsFile const&) = delete;
    XSettingsFile& operator=(XSettingsFile const&) = delete;
    // Saves what is not saved yet.
    ~XSettingsFile();

    std::string const& GetPath() const { return m_Path; }
    size_t Size();

    // The stored text; false (value untouched) when there is none.
    bool Get(juce::String const& name, juce::String& value);
    bool Contains(juce::String const& name);
    // Stores the text; the file is saved once the changes have settled. False when the file
    // cannot be saved (the change is kept, and saved once it can be), and for an empty name
    // (nothing is stored).
    bool Set(juce::String const& name, juce::String const& value);
    // Saves the changes not saved yet, now; false when they could not be saved.
    bool Save();
    // Whether changes wait to be saved.
    bool HasUnsaved();

    // The file's text for the entries, in their order.
    struct Entry
    {
        juce::String name;
        juce::String value;
        // Its bytes in the file, from its '<' to its end, which Format writes back as they
        // are; empty for an entry the program set, which the toolkit's writer writes.
        std::string bytes;
        // Its text in the file is not UTF-8 (a hand edit in another encoding), so it was
        // read a character per byte.
        bool eightBit = false;
    };
    static std::string Format(std::vector<Entry> const& entries);
    // False for text that is not such a list. Each entry is read as UTF-8 when its text is
    // UTF-8, else a character per byte, whatever the rest of the file holds.
    static bool Parse(std::string const& text, std::vector<Entry>& entries);

private:
    // How the file looked when it was last read or written.
    struct Seen
    {
        bool there = false;
        int64_t size = 0;
        int64_t modified = 0;
        uint64_t number = 0;
        bool operator==(Seen const& other) const
        {
            return there == other.there && size == other.size && modified == other.modified && number == other.number;
        }
    };
    Seen look() const;
    // Reads the file again when it is not as last seen.
    void refresh();
    // Reads the file; at start a file that cannot be read keeps this run from saving.
    void load(bool atStart);
    // Why the file cannot be saved now; empty when it can.
    std::string whyNotSavable();
    bool saveNow();
    void sayNotKept(std::string const& why);
    void put(Entry entry);
    void say(std::string const& text) const;
    // Names the entries of the file just read that are not UTF-8, in the log, unless the
    // last read said the same.
    void sayNotUtf8(std::vector<Entry> const& entries);
    // Starts the wait for the changes to settle (and the thread that waits, once).
    void scheduleSave();
    void saverLoop();

    std::string m_Path;
    std::string m_Product;
    std::vector<Entry> m_Entries;
    std::unordered_map<std::string, size_t> m_Index;   // lower-case name -> entry
    // Changes not saved yet, by lower-case name: laid over the file when it is read again.
    std::unordered_map<std::string, Entry> m_Unsaved;
    Seen m_Seen;
    std::string m_Known;            // the bytes last read or written
    bool m_Holds = false;           // the file holds m_Known
    int64_t m_CheckedAt = 0;        // when the file was last seen to hold m_Known (ns)
    bool m_NoSaving = false;        // a file found at start that could not be read
    std::string m_DamagedAside;     // a damaged file kept aside, whose access the next save takes
    bool m_SaidNotKept = false;
    std::string m_SaidNotUtf8;      // what sayNotUtf8 said last

    std::mutex m_Lock;
    std::condition_variable m_Wake;
    std::thread m_Saver;
    pid_t m_SaverProcess = 0;       // a forked copy of the process has no saver
    int m_SaveDelayMs;
    bool m_SaveDue = false;         // the saver waits for m_SaveAt
    bool m_Ending = false;
    std::chrono::steady_clock::time_point m_SaveAt;
};
