// The backup index reader, the gate between a disc anyone can make and the folders a restore
// writes to. Whatever the bytes, it refuses them or gives an index whose every path obeys
// the rules a restore relies on; and an index it accepts, written by our own writer, reads
// back as itself (and writes the same bytes again), so no set we write is unreadable.

#include "FuzzSupport.h"

#include "gui/dialogs/XBackupIndex.h"

namespace {

bool sameIndex(XBackupIndex const& a, XBackupIndex const& b)
{
    return a.name == b.name && a.indexInSet == b.indexInSet && a.discCount == b.discCount &&
           a.origBase == b.origBase && a.imageBase == b.imageBase && a.relPaths == b.relPaths;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    return {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
        "<backup name=\"K52_Backup\" indexInSet=\"1\" numDisks=\"2\">\r\n"
        "  <group origBase=\"/home/me/Audio/\" imageBase=\"/home/me/Audio/\">\r\n"
        "    <file relPath=\"Takes/take 1.wav\"/>\r\n"
        "    <file relPath=\"Mix/final.wav\"/>\r\n"
        "  </group>\r\n"
        "</backup>\r\n",
        "\xEF\xBB\xBF<!-- made by hand --><Backup name='caf&#xE9; &amp; &quot;x&quot;' indexInSet=\" -3\" "
        "numDisks=\"99999999999\"><other/>text<![CDATA[<group>]]><group origBase=\"/\" imageBase=\"\">"
        "<file relPath=\"a&#10;b\"></file><?pi x?><note relPath=\"../x\"/></group><group/></backup>",
        "<backup><group origBase=\"/a/\" imageBase=\"/\"/></backup>",
        "<backup name=\"K52_Backup\" indexInSet=\"0\" numDisks=\"1\"><file relPath=\"a\"/></backup>",
    };
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    XBackupIndex read;
    read.name = "untouched";
    if (XBackupIndex::Read(reinterpret_cast<char const*>(data), size, read) != kXNoErr)
    {
        // A refused document leaves the index as it was.
        FUZZ_CHECK(read.name == "untouched" && read.relPaths.size() == 0);
        return 0;
    }
    FUZZ_CHECK(read.IsValid());
    for (int i = 0; i < read.relPaths.size(); ++i)
        FUZZ_CHECK(XBackupIndex::IsSafeRelativePath(read.relPaths[i]));

    std::string const& path = fuzz::ScratchFile("index.dat");
    FUZZ_CHECK(read.Write(path.c_str()) == kXNoErr);
    std::string const written = fuzz::ReadFile(path);
    XBackupIndex again;
    FUZZ_CHECK(XBackupIndex::Read(written.data(), written.size(), again) == kXNoErr);
    FUZZ_CHECK(sameIndex(read, again));
    FUZZ_CHECK(again.Write(path.c_str()) == kXNoErr);
    FUZZ_CHECK(fuzz::ReadFile(path) == written);
    return 0;
}
