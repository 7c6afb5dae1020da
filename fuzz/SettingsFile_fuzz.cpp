// The settings store on a file anyone may have edited: opened on the bytes, every entry
// read, changes written and saved, and the saved file opened again reads back what the
// first store held. Files the reader refuses are its own program's (SettingsList); the
// store keeps those aside, which its tests cover.

#include "FuzzSupport.h"

#include "runtime/XSettingsFile.h"
#include "runtime/XToolkitText.h"

#include <cstdio>
#include <unordered_map>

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

    // A name that comes twice, in any case, holds its last value.
    std::unordered_map<std::string, juce::String> expected;
    for (XSettingsFile::Entry const& entry : entries)
        expected[lower(entry.name)] = entry.value;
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
        if (!entries.empty()) {
            FUZZ_CHECK(store.Set(entries.front().name, "changed"));
            expected[lower(entries.front().name)] = "changed";
        }
        FUZZ_CHECK(store.Save());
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
