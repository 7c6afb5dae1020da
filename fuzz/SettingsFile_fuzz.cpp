// The settings store on a file anyone may have edited: opened on the bytes, every entry
// read, changes written and saved, and the saved file opened again reads back what the
// first store held; every entry the program did not set is in the saved file with the very
// bytes it had, and the ones it set are UTF-8. Files the reader refuses are its own
// program's (SettingsList); the store keeps those aside, which its tests cover.

#include "FuzzSupport.h"

#include "runtime/XSettingsFile.h"
#include "runtime/XToolkitText.h"

#include <cstdio>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr int kNoSaveByItself = 3600000;

std::string lower(juce::String const& name)
{
    return name.toLowerCase().toStdString();
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    return {
        XSettingsFile::Format({{"/Prefs/resFromDisk", "1"},
                               {"/windows/Main/left", "100"},
                               {"/WINDOWS/main/LEFT", "120"},
                               {"/Prefs/AudioSetupTool", "a & <b> \"c\"\n"}}),
        "<PROPERTIES><VALUE name=\"/x\"><v a=\"1\">t</v></VALUE><VALUE name=\"/y\" val=\"&#233;\"/></PROPERTIES>",
        // A hand edit in Latin-1 beside UTF-8, in a value, a name and a value read as XML.
        "<PROPERTIES>\n  <VALUE name=\"/u\" val=\"caf\xC3\xA9 \xE2\x98\x83\"/>\n  <VALUE name=\"/l\" val=\"caf\xE9\"/>\n"
        "  <VALUE name=\"/caf\xE9\" val=\"1\"/>\n  <VALUE name=\"/x\"><v a=\"\xE9\">t</v></VALUE>\n</PROPERTIES>\n",
    };
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string const bytes(reinterpret_cast<char const*>(data), size);
    std::vector<XSettingsFile::Entry> entries;
    if (!XSettingsFile::Parse(bytes, entries))
        return 0;
    std::string const& path = fuzz::ScratchFile("fuzz.prf");
    fuzz::WriteFile(path, data, size);

    // A name that comes twice, in any case, holds its last value (and its bytes).
    std::unordered_map<std::string, juce::String> expected;
    std::unordered_map<std::string, XSettingsFile::Entry const*> last;
    for (XSettingsFile::Entry const& entry : entries) {
        expected[lower(entry.name)] = entry.value;
        last[lower(entry.name)] = &entry;
    }
    std::unordered_set<std::string> set;
    {
        XSettingsFile store(path, "Fuzz", kNoSaveByItself);
        FUZZ_CHECK(store.Size() == expected.size());
        for (XSettingsFile::Entry const& entry : entries) {
            juce::String value;
            FUZZ_CHECK(store.Get(entry.name, value));
            FUZZ_CHECK(value == expected[lower(entry.name)]);
            // Read as the panel reads its numbers.
            (void)value.getDoubleValue();
        }
        // The reader skips an entry without a name, so none is stored.
        FUZZ_CHECK(!store.Set("", "unnamed"));
        juce::String const added = "/fuzz/added";
        juce::String const text = "& <'\">\n" + juce::String(size);
        FUZZ_CHECK(store.Set(added, text));
        expected[lower(added)] = text;
        set.insert(lower(added));
        if (!entries.empty()) {
            FUZZ_CHECK(store.Set(entries.front().name, "changed"));
            expected[lower(entries.front().name)] = "changed";
            set.insert(lower(entries.front().name));
        }
        FUZZ_CHECK(store.Save());
    }
    std::vector<XSettingsFile::Entry> saved;
    FUZZ_CHECK(XSettingsFile::Parse(fuzz::ReadFile(path), saved));
    FUZZ_CHECK(saved.size() == expected.size());
    for (XSettingsFile::Entry const& entry : saved) {
        std::string const key = lower(entry.name);
        if (set.count(key) != 0) {
            FUZZ_CHECK(!entry.eightBit);
            continue;
        }
        auto const before = last.find(key);
        FUZZ_CHECK(before != last.end());
        FUZZ_CHECK(entry.bytes == before->second->bytes);
        FUZZ_CHECK(entry.eightBit == before->second->eightBit);
    }
    XSettingsFile again(path, "Fuzz", kNoSaveByItself);
    FUZZ_CHECK(again.Size() == expected.size());
    for (auto const& [name, value] : expected) {
        juce::String read;
        FUZZ_CHECK(again.Get(ToJuceString(name.data(), name.size()), read));
        FUZZ_CHECK(read == value);
    }
    std::remove(path.c_str());
    return 0;
}
