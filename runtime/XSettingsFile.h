#pragma once
// The file behind XSettings: an XML list of named texts in the form the toolkit's
// properties files use (<PROPERTIES> holding <VALUE name=".." val=".."/>), so that either
// reads what the other wrote. Names are compared without regard to case.
//
// Reading and saving cost one pass over the entries, whatever their number. The file is
// read again whenever it changed on disk, before an entry is read and before a save, so a
// hand edit made while the program runs is seen, and a save never puts back what the edit
// replaced; changes of this run that were not saved yet are kept on top of it.
//
// A file that cannot be used is said, on standard error and in the log, with its name:
// one that is not a regular file or cannot be read stays where it is and is never
// replaced in this run; one that is damaged or larger than the bound is moved aside as
// "<file>.damaged". A save that fails says once that settings will not be kept, and where.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class XSettingsFile
{
public:
    // Reads the file at path if it is there. The product names the program in what is said.
    XSettingsFile(std::string path, std::string product);
    XSettingsFile(XSettingsFile const&) = delete;
    XSettingsFile& operator=(XSettingsFile const&) = delete;

    std::string const& GetPath() const { return m_Path; }
    size_t Size() const { return m_Entries.size(); }

    // The stored text; false (value untouched) when there is none.
    bool Get(juce::String const& name, juce::String& value);
    bool Contains(juce::String const& name);
    // Stores the text and saves the file; false when it could not be saved (the change is
    // kept, and the next change tries again).
    bool Set(juce::String const& name, juce::String const& value);

    // The file's text for the entries, in their order.
    struct Entry
    {
        juce::String name;
        juce::String value;
    };
    static std::string Format(std::vector<Entry> const& entries);
    // False for text that is not such a list.
    static bool Parse(std::string const& text, std::vector<Entry>& entries);

private:
    // How the file looked when it was last read or written.
    struct Seen
    {
        bool there = false;
        int64_t size = 0;
        int64_t modified = 0;
        uint64_t number = 0;
        // Changed so lately that another change could look the same.
        bool racy() const;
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
    bool save();
    void put(juce::String const& name, juce::String const& value);
    void say(std::string const& text) const;

    std::string m_Path;
    std::string m_Product;
    std::vector<Entry> m_Entries;
    std::unordered_map<std::string, size_t> m_Index;   // lower-case name -> entry
    // Changes not saved yet, by lower-case name: laid over the file when it is read again.
    std::unordered_map<std::string, Entry> m_Unsaved;
    Seen m_Seen;
    std::string m_Known;            // the bytes last read or written
    bool m_NoSaving = false;        // a file found at start that could not be read
    bool m_SaidNotKept = false;
};
