// Backup index documents: what the writer writes reads back the same, and the reader
// refuses every document a hostile disc could carry to lead a restore astray.

#include "gui/dialogs/XBackupIndex.h"

#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Passes the buffer with its length, so the text needs no terminating nul and may even be empty.
XStatus ReadText(std::string const& text, XBackupIndex& index)
{
    return XBackupIndex::Read(text.data(), text.size(), index);
}

// A well-formed index around the given group attributes and file elements.
std::string Document(std::string const& groupAttributes, std::string const& files)
{
    // Wraps the parts in a valid header and a backup element whose numDisks is 2, with CRLF line
    // ends. The group attributes are pasted in raw, so a case can omit or corrupt them.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
           "<backup name=\"K52_Backup\" indexInSet=\"1\" numDisks=\"2\">\r\n"
           "  <group " + groupAttributes + ">\r\n" + files + "  </group>\r\n</backup>\r\n";
}

std::string Group(std::string const& origBase, std::string const& imageBase)
{
    return "origBase=\"" + origBase + "\" imageBase=\"" + imageBase + "\"";
}

// The path is pasted in unescaped, so references such as "&#46;" reach the reader exactly as the
// case writes them.
std::string File(std::string const& relPath)
{
    return "    <file relPath=\"" + relPath + "\"/>\r\n";
}

std::string Folder(std::string const& relPath)
{
    // Builds an empty-folder element. Like File, its path goes in unescaped.
    return "    <folder relPath=\"" + relPath + "\"/>\r\n";
}

TEST(BackupIndex, WrittenIndexReadsBackTheSameWithEveryCharacterKept)
{
    TempFolder folder;
    XBackupIndex written;
    written.name = "K52_Backup";
    written.indexInSet = 1;
    written.discCount = 3;
    // The base holds UTF-8, an ampersand and double quotes, all of which the writer must escape
    // inside an attribute.
    written.origBase = "/home/m\xC3\xA9lanie/Audio & \"Takes\"/";
    written.imageBase = written.origBase;
    // The paths cover UTF-8, angle brackets, an apostrophe, a raw newline, a three-byte character
    // and a long line. Each must come back byte for byte.
    for (char const* path : {"Takes/t\xC3\xA4ke <1>.wav", "a'b/line\nbreak.txt", "\xE2\x9C\x93/empty",
                             "very long folder name that makes the writer wrap its lines/x.wav"})
        written.relPaths.add(path);
    std::string const path = folder / "K52_Backup_01.dat";
    ASSERT_EQ(written.Write(path.c_str()), kXNoErr);

    std::string const text = TempFolder::Read(path);
    // rfind with start 0 tests only whether the text begins with the header. numDisks carries
    // discCount, which is 3 here.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<backup name=\"K52_Backup\" "
                         "indexInSet=\"1\" numDisks=\"3\">",
                         0),
              0u)
        << text;
    XBackupIndex read;
    ASSERT_EQ(ReadText(text, read), kXNoErr) << text;
    EXPECT_STREQ(read.name.CStr(), "K52_Backup");
    EXPECT_EQ(read.indexInSet, 1);
    EXPECT_EQ(read.discCount, 3);
    EXPECT_STREQ(read.origBase.CStr(), written.origBase.CStr());
    EXPECT_STREQ(read.imageBase.CStr(), written.imageBase.CStr());
    // Compares the whole arrays, so order and every byte, the newline included, must survive the
    // round trip.
    EXPECT_EQ(read.relPaths, written.relPaths);
}

TEST(BackupIndex, WriterRefusesPathsItCouldNotNameFaithfully)
{
    TempFolder folder;
    // A control character would be written as a reference that no reader may accept.
    for (char const* relPath : {"a\\b.wav", "../x", "/abs", "", "bad\xFF", "final\x15wav"})
    {
        XBackupIndex index;
        index.origBase = "/src/";
        index.imageBase = "/src/";
        index.relPaths.add(relPath);
        std::string const path = folder / "index.dat";
        EXPECT_EQ(index.Write(path.c_str()), kXErrBadArg) << relPath;
        // The refusal comes before anything is written, so no partial index file is left behind.
        EXPECT_FALSE(TempFolder::Exists(path)) << relPath;
    }
}

TEST(BackupIndex, HostileDocumentsAreRefusedWhole)
{
    // Every case that uses this group is valid apart from its one named flaw.
    std::string const safeGroup = Group("/home/me/", "/home/me/");
    std::string deep;
    // 100,000 open tags that are never closed, for the "nesting without end" case.
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    struct Case
    {
        char const* what;
        std::string text;
    };
    // The cases cover paths, both bases, XML structure, DOCTYPE entities, references that spell
    // "." or "/", and byte encoding. Each one alone must fail the whole read.
    Case const cases[] = {
        {"absolute relative path", Document(safeGroup, File("/etc/passwd"))},
        {"parent component", Document(safeGroup, File("../.bashrc"))},
        {"parent further in", Document(safeGroup, File("Takes/../../../etc/cron.d/x"))},
        {"parent spelled with references", Document(safeGroup, File("&#46;&#46;/x"))},
        {"slash spelled with a reference", Document(safeGroup, File("&#x2F;etc/passwd"))},
        {"dot component", Document(safeGroup, File("./a"))},
        {"empty component", Document(safeGroup, File("a//b"))},
        {"folder instead of a file", Document(safeGroup, File("a/"))},
        {"empty folder leaving its base", Document(safeGroup, File("a") + Folder("../x"))},
        {"absolute empty folder", Document(safeGroup, File("a") + Folder("/etc/x"))},
        {"empty folder without a path", Document(safeGroup, File("a") + "    <folder/>\r\n")},
        {"empty path", Document(safeGroup, File(""))},
        {"missing path", Document(safeGroup, "    <file/>\r\n")},
        {"backslash parent", Document(safeGroup, File("..\\..\\etc\\passwd"))},
        {"backslash in a name", Document(safeGroup, File("a\\b"))},
        {"relative origin", Document(Group("home/me/", "/home/me/"), File("a"))},
        {"origin with a parent", Document(Group("/home/me/../../etc/", "/x/"), File("a"))},
        {"origin with a backslash", Document(Group("/home\\me/", "/x/"), File("a"))},
        {"missing origin", Document("imageBase=\"/x/\"", File("a"))},
        {"image base leaving the disc", Document(Group("/home/me/", "/../../etc/"), File("a"))},
        {"image base with a backslash", Document(Group("/home/me/", "\\..\\"), File("a"))},
        {"other root", "<restore><group origBase=\"/a/\" imageBase=\"/a/\"/></restore>"},
        {"empty document", ""},
        {"not XML", "K52_Backup,0,1\n/home/me/a\n"},
        {"unclosed root", "<backup><group origBase=\"/a/\" imageBase=\"/a/\">"},
        {"mismatched end tag", "<backup><group origBase=\"/a/\" imageBase=\"/a/\"></backup></group>"},
        {"second root", "<backup><group origBase=\"/a/\" imageBase=\"/a/\"/></backup><backup/>"},
        {"text before the root", "x<backup><group origBase=\"/a/\" imageBase=\"/a/\"/></backup>"},
        {"unquoted value", "<backup><group origBase=/a/ imageBase=\"/a/\"/></backup>"},
        {"unterminated value", "<backup><group origBase=\"/a/ imageBase=\"/a/\"/></backup>"},
        {"repeated attribute", "<backup><group origBase=\"/a/\" origBase=\"/b/\" imageBase=\"/a/\"/></backup>"},
        {"document type with an entity",
         "<!DOCTYPE backup [<!ENTITY up \"../../\">]><backup><group origBase=\"/a/\" imageBase=\"/a/\">"
         "<file relPath=\"&up;x\"/></group></backup>"},
        {"unknown entity", Document(safeGroup, File("&up;x"))},
        {"nul reference", Document(safeGroup, File("a&#0;b"))},
        {"bytes that are not UTF-8", Document(safeGroup, File("caf\xE9.wav"))},
        {"raw control character", Document(safeGroup, File("final\x15wav"))},
        {"control character in the name",
         "<backup name=\"K52\x01\"><group origBase=\"/a/\" imageBase=\"/a/\"/></backup>"},
        {"overlong UTF-8 slash", Document(safeGroup, File("a\xC0\xAF..\xC0\xAF" "b"))},
        {"unterminated comment", "<backup><!-- <group origBase=\"/a/\" imageBase=\"/a/\"/></backup>"},
        {"nesting without end", "<backup>" + deep},
    };
    for (Case const& c : cases)
    {
        XBackupIndex index;
        index.name = "untouched";
        // Every case must give kXErrFailed, not only some error.
        EXPECT_EQ(ReadText(c.text, index), kXErrFailed) << c.what;
        // The name set before the read survives, so a refused document changes nothing in the
        // index, not even the fields read before the flaw.
        EXPECT_STREQ(index.name.CStr(), "untouched") << c.what;
        EXPECT_EQ(index.relPaths.size(), 0) << c.what;
    }
}

TEST(BackupIndex, ReaderAcceptsTheFormsAWriterMayUse)
{
    struct Case
    {
        char const* what;
        std::string text;
    };
    std::string const files = File("a.wav") + File("sub/b.wav");
    Case const cases[] = {
        {"as written", Document(Group("/src/", "/src/"), files)},
        {"root name in capitals", "<Backup indexInSet='1' numDisks='2'><group origBase='/src/' imageBase='/src/'>"
                                  "<file relPath='a.wav'/><file relPath='sub/b.wav'/></group></Backup>"},
        {"comments, instructions and other elements",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- made by hand --><backup indexInSet=\"1\" numDisks=\"2\">"
         "<note>text &amp; <![CDATA[ <file relPath=\"/etc/passwd\"/> ]]></note>"
         "<group\r\n origBase = \"/src/\"\timageBase=\"/src/\" extra=\"1\"><?pi?><file relPath=\"a.wav\"></file>"
         "<!-- --><other relPath=\"/x\"/><file relPath=\"sub/b.wav\"/></group>"
         "<group origBase=\"/elsewhere/\" imageBase=\"/\"><file relPath=\"c\"/></group></backup>\n"},
    };
    for (Case const& c : cases)
    {
        XBackupIndex index;
        // ASSERT stops at the first form that fails, since the checks after it would only repeat
        // that failure.
        ASSERT_EQ(ReadText(c.text, index), kXNoErr) << c.what;
        EXPECT_EQ(index.indexInSet, 1) << c.what;
        EXPECT_EQ(index.discCount, 2) << c.what;
        EXPECT_STREQ(index.origBase.CStr(), "/src/") << c.what;
        ASSERT_EQ(index.relPaths.size(), 2) << c.what;
        EXPECT_STREQ(index.relPaths[0].CStr(), "a.wav") << c.what;
        EXPECT_STREQ(index.relPaths[1].CStr(), "sub/b.wav") << c.what;
    }
}

TEST(BackupIndex, AnIndexWithoutAGroupNamesItsDiscAndHoldsNoFiles)
{
    // Files outside a group belong to no base and are not taken.
    for (std::string const& text :
         {std::string("<backup name=\"K52_Backup\" indexInSet=\"1\" numDisks=\"3\"/>"),
          std::string("<backup name=\"K52_Backup\" indexInSet=\"1\" numDisks=\"3\"><file relPath=\"a\"/>"
                      "<file relPath=\"../../etc/passwd\"/></backup>")})
    {
        XBackupIndex index;
        // The leftover path must be gone after the read, which starts from an empty list.
        index.relPaths.add("left over");
        ASSERT_EQ(ReadText(text, index), kXNoErr) << text;
        EXPECT_STREQ(index.name.CStr(), "K52_Backup");
        EXPECT_EQ(index.indexInSet, 1);
        EXPECT_EQ(index.discCount, 3);
        // A document without a group leaves the origin empty.
        EXPECT_STREQ(index.origBase.CStr(), "");
        EXPECT_EQ(index.relPaths.size(), 0);
    }

    // Such an index is also what the writer writes for a disc without files, and reads back.
    TempFolder folder;
    XBackupIndex empty;
    empty.name = "K52_Backup";
    // An index with no paths and no bases, which is what the writer writes for an empty disc.
    empty.discCount = 1;
    std::string const path = folder / "K52_Backup_00.dat";
    ASSERT_EQ(empty.Write(path.c_str()), kXNoErr);
    XBackupIndex read;
    EXPECT_EQ(ReadText(TempFolder::Read(path), read), kXNoErr);
    EXPECT_EQ(read.discCount, 1);

    // An origin is still needed as soon as there is a file.
    EXPECT_EQ(ReadText(Document("imageBase=\"/x/\"", File("a")), read), kXErrFailed);
}

TEST(BackupIndex, BasesAtTheRootAreAccepted)
{
    XBackupIndex index;
    // An empty image base is accepted, with "/" as the origin.
    ASSERT_EQ(ReadText(Document(Group("/", ""), File("etc.wav")), index), kXNoErr);
    EXPECT_STREQ(index.origBase.CStr(), "/");
    EXPECT_STREQ(index.imageBase.CStr(), "");
    EXPECT_EQ(ReadText(Document(Group("/", "/"), File("a")), index), kXNoErr);
}

} // namespace

// Empty folders travel as "folder" elements after the files. A reader that knows only
// "file" elements (as readers of older discs do) passes over them and finds the same files;
// a disc written before them holds no empty folder.
TEST(BackupIndex, EmptyFoldersReadBackAndLeaveTheFilesAsOlderReadersSeeThem)
{
    TempFolder folder;
    XBackupIndex written;
    written.name = "K52_Backup";
    written.discCount = 1;
    written.origBase = "/home/me/";
    written.imageBase = "/home/me/";
    // One file and two empty folders, one of them named in UTF-8, which must round-trip unchanged.
    written.relPaths.add("Takes/a.wav");
    written.folders.add("Sessions/unused");
    written.folders.add("\xC3\xA9mpty");
    std::string const path = folder / "K52_Backup_00.dat";
    ASSERT_EQ(written.Write(path.c_str()), kXNoErr);
    std::string const text = TempFolder::Read(path);

    XBackupIndex read;
    ASSERT_EQ(ReadText(text, read), kXNoErr) << text;
    EXPECT_EQ(read.relPaths, written.relPaths);
    EXPECT_EQ(read.folders, written.folders);

    // The text is read again with JUCE's own parser, standing in for a reader that knows only file
    // elements. Only file children of the first group are collected, so the folder elements must
    // not show up as files.
    std::unique_ptr<juce::XmlElement> const root = juce::XmlDocument::parse(juce::String::fromUTF8(text.c_str()));
    ASSERT_NE(root, nullptr);
    juce::XmlElement const* group = root->getChildByName("group");
    ASSERT_NE(group, nullptr);
    std::vector<std::string> files;
    for (auto* item : group->getChildWithTagNameIterator("file"))
        files.push_back(item->getStringAttribute("relPath").toStdString());
    EXPECT_EQ(files, std::vector<std::string>{"Takes/a.wav"});

    XBackupIndex older;
    // An index with no folder elements reads with an empty folder list and its files intact.
    ASSERT_EQ(ReadText(Document(Group("/src/", "/src/"), File("a.wav")), older), kXNoErr);
    EXPECT_EQ(older.relPaths.size(), 1);
    EXPECT_EQ(older.folders.size(), 0);
}
