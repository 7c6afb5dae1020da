// The reader of the settings file (a file in the user's configuration folder, which anyone
// may have edited by hand): any bytes give a list of entries or nothing, in one pass and
// bounded stack; and a list it gave, written by the store's writer and read again, comes
// back the same: with the bytes each entry had, and written anew as the program's own
// entries are.

#include "FuzzSupport.h"

#include "runtime/XSettingsFile.h"
#include "runtime/XToolkitText.h"

namespace {

std::vector<XSettingsFile::Entry> sampleEntries()
{
    return {
        {"/Prefs/resFromDisk", "1"},
        {"/windows/ORV Control Panel/left", "100"},
        {"/Prefs/AudioSetupTool", ToJuceString("setup & \"friends\" <one>\n'two'\t\xC3\xA9")},
        {"/Texts/controls", juce::String::charToString(1) + juce::String::charToString(0xFFFE)},
    };
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    return {
        XSettingsFile::Format(sampleEntries()),
        XSettingsFile::Format({}),
        // As the toolkit's own properties file writes a value that reads as XML.
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"/x\">\n    <looks as=\"xml\">"
        "<in/>text &amp; <![CDATA[raw]]></looks>\n  </VALUE>\n  <!-- by hand -->\n  <VALUE name='/y' val='&#x41;'/>\n"
        "</PROPERTIES>\n",
    };
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::vector<XSettingsFile::Entry> first;
    if (!XSettingsFile::Parse(std::string(reinterpret_cast<char const*>(data), size), first)) {
        FUZZ_CHECK(first.empty());
        return 0;
    }
    for (XSettingsFile::Entry const& entry : first)
        FUZZ_CHECK(entry.name.isNotEmpty());
    std::vector<XSettingsFile::Entry> second;
    FUZZ_CHECK(XSettingsFile::Parse(XSettingsFile::Format(first), second));
    FUZZ_CHECK(second.size() == first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        FUZZ_CHECK(second[i].name == first[i].name);
        FUZZ_CHECK(second[i].value == first[i].value);
        FUZZ_CHECK(second[i].bytes == first[i].bytes);
        FUZZ_CHECK(second[i].eightBit == first[i].eightBit);
    }
    // As if the program had set every entry: the toolkit's writer, in UTF-8.
    for (XSettingsFile::Entry& entry : first)
        entry.bytes.clear();
    std::vector<XSettingsFile::Entry> third;
    FUZZ_CHECK(XSettingsFile::Parse(XSettingsFile::Format(first), third));
    FUZZ_CHECK(third.size() == first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        FUZZ_CHECK(third[i].name == first[i].name);
        FUZZ_CHECK(third[i].value == first[i].value);
        FUZZ_CHECK(!third[i].eightBit);
    }
    return 0;
}
