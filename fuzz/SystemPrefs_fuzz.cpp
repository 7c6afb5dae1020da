// "prefs.mac", the application's own values as one flattened message in the system folder,
// read once at start from a file anyone may have changed. A refused file leaves the
// defaults; an accepted one must read back through every reader and be saved again in a
// form that reads back the same.

#include "FuzzSupport.h"
#include "MessageReading.h"

#include "foundation/XString.h"
#include "runtime/XSystemPrefs.h"

namespace {

// The readers the application uses, on the names the file itself holds.
void readByName(XSystemPrefs const& prefs)
{
    XMessage const& message = prefs.GetMessage();
    XRect const fallback(1, 2, 3, 4);
    for (int i = 0; i < message.CountNames(kXStringType); ++i)
    {
        XString name;
        message.GetName(kXStringType, static_cast<unsigned int>(i), name);
        FUZZ_CHECK(prefs.ReadString(name.CStr(), "") != nullptr);
    }
    for (int i = 0; i < message.CountNames(kXInt32Type); ++i)
    {
        XString name;
        message.GetName(kXInt32Type, static_cast<unsigned int>(i), name);
        prefs.ReadLong(name.CStr(), 0);
    }
    for (int i = 0; i < message.CountNames(kXFloatType); ++i)
    {
        XString name;
        message.GetName(kXFloatType, static_cast<unsigned int>(i), name);
        prefs.ReadFloat(name.CStr(), 0.0);
    }
    for (int i = 0; i < message.CountNames(kXRectType); ++i)
    {
        XString name;
        message.GetName(kXRectType, static_cast<unsigned int>(i), name);
        prefs.ReadRect(name.CStr(), &fallback);
    }
}

std::string savedBytes(XSystemPrefs& prefs, char const* name)
{
    std::string const& path = fuzz::ScratchFile(name);
    prefs.SetChanged(true);
    FUZZ_CHECK(prefs.Save(path.c_str()) == kXNoErr);
    return fuzz::ReadFile(path);
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    XSystemPrefs prefs;
    prefs.WriteString("global\\VersionStr", "1.0.3");
    prefs.WriteLong("global\\SyncMode", 1);
    prefs.WriteFloat("mixer\\Level", -6.5);
    prefs.WriteRect("windows\\Main", XRect(10, 20, 630, 470));
    std::vector<std::string> seeds{savedBytes(prefs, "seed.mac")};
    for (XMessage const& message : fuzz::SampleMessages())
    {
        std::vector<unsigned char> const bytes = fuzz::Flattened(message);
        seeds.emplace_back(bytes.begin(), bytes.end());
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string const& path = fuzz::ScratchFile(XSystemPrefs::kFileName);
    fuzz::WriteFile(path, data, size);
    XSystemPrefs prefs;
    if (prefs.Load(path.c_str()) != kXNoErr)
    {
        FUZZ_CHECK(prefs.GetMessage().IsEmpty());
        return 0;
    }
    readByName(prefs);
    fuzz::ReadEveryValue(prefs.GetMessage());

    // Saved, read at the next start and saved again: reading reverses the order of the
    // arrays, so the third save is the first one again.
    std::string const first = savedBytes(prefs, "first.mac");
    XSystemPrefs next;
    FUZZ_CHECK(next.Load(fuzz::ScratchFile("first.mac").c_str()) == kXNoErr);
    savedBytes(next, "second.mac");
    XSystemPrefs third;
    FUZZ_CHECK(third.Load(fuzz::ScratchFile("second.mac").c_str()) == kXNoErr);
    FUZZ_CHECK(savedBytes(third, "third.mac") == first);
    return 0;
}
