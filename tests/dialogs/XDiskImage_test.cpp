// One disc of a backup set: the folder its files share, its index file in a private
// temporary folder, and the restore, which copies only plain files from inside the disc
// into the folder they came from and refuses everything that leads elsewhere.

#include "gui/dialogs/XDiskImage.h"

#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Builds an XStringArray, so the expected relative paths compare with the array the image returns.
XStringArray Strings(std::vector<char const*> const& texts)
{
    XStringArray array;
    for (char const* text : texts)
        array.add(text);
    return array;
}

// Only whole folder names count toward the common origin. "C:/Audio2/a.wav" and "C:/Audio/b.wav"
// share "C:/", not "C:/Audio", so the origin is "C:/". The image base is the origin without its
// drive letter: "C:/Audio/" gives "/Audio/". With no files, both bases and the list stay empty.
TEST(DiskImage, FilesShareTheDeepestWholeFolderTheyHaveInCommon)
{
    struct Case
    {
        std::vector<char const*> files;
        char const* origin;
        char const* image;
        std::vector<char const*> relative;
    };
    Case const cases[] = {
        {{"C:/Audio/Takes/a.wav", "C:/Audio/Mix/b.wav"}, "C:/Audio/", "/Audio/", {"Takes/a.wav", "Mix/b.wav"}},
        {{"C:/Audio/a.wav"}, "C:/Audio/", "/Audio/", {"a.wav"}},
        {{"/Users/x/a.wav", "/Users/y/b.wav"}, "/Users/", "/Users/", {"x/a.wav", "y/b.wav"}},
        {{"C:/Audio2/a.wav", "C:/Audio/b.wav"}, "C:/", "/", {"Audio2/a.wav", "Audio/b.wav"}},
        {{"/a/b/c.wav", "/a/b/d/e.wav"}, "/a/b/", "/a/b/", {"c.wav", "d/e.wav"}},
        {{}, "", "", {}},
    };
    for (Case const& c : cases)
    {
        // Media type, set name and the disc's place in the set. Each case gets a fresh image.
        XDiskImage image(XDiskImage::kMediaCD80Min, "K52_Backup", 0);
        for (char const* file : c.files)
            image.AddFile(XFileEntry(XString(file)));
        image.NormalizePaths();
        EXPECT_STREQ(image.GetOriginBase().CStr(), c.origin) << c.origin;
        EXPECT_STREQ(image.GetImageBase().CStr(), c.image) << c.origin;
        EXPECT_EQ(image.GetRelativePaths(), Strings(c.relative)) << c.origin;
    }
}

TEST(DiskImage, MediaCapacities)
{
    // 700 × 1,048,576 = 734,003,200 bytes, and 650 × 1,048,576 = 681,574,400. The DVD is
    // 4,707,000,000 decimal bytes, and an unknown type holds nothing.
    EXPECT_EQ(XDiskImage::GetBytesForMediaType(XDiskImage::kMediaCD80Min), 734003200.0);
    EXPECT_EQ(XDiskImage::GetBytesForMediaType(XDiskImage::kMediaCD74Min), 681574400.0);
    EXPECT_EQ(XDiskImage::GetBytesForMediaType(XDiskImage::kMediaDVD), 4707000000.0);
    EXPECT_EQ(XDiskImage::GetBytesForMediaType(XDiskImage::kMediaUnknown), 0.0);
}

TEST(DiskImage, IndexFileGoesIntoAPrivateFolderThatLeavesWithTheImage)
{
    TempFolder source;
    TempFolder::Write(source / "a.wav", "a");
    std::string folder;
    {
        XDiskImage first(XDiskImage::kMediaCD80Min, "K52_Backup", 1);
        XDiskImage second(XDiskImage::kMediaCD80Min, "K52_Backup", 1);
        // Two images with the same name and place, so their index paths can differ only by the
        // folder each one made.
        for (XDiskImage* image : {&first, &second})
        {
            image->AddFile(XFileEntry(XString((source / "a.wav").c_str())));
            // The argument is the disc count, which shows up below as numDisks="2".
            ASSERT_EQ(image->PrepareIndexFile(2), kXNoErr);
        }
        std::string const path = first.GetIndexFilePath().CStr();
        EXPECT_NE(path, std::string(second.GetIndexFilePath().CStr()));   // nobody can predict it
        ASSERT_GT(path.size(), 18u);
        // The 18 characters are "/" plus the set name and the place as two digits: "K52_Backup" +
        // "_01" + ".dat".
        EXPECT_EQ(path.substr(path.size() - 18), "/K52_Backup_01.dat");
        folder = path.substr(0, path.size() - 18);
        EXPECT_NE(folder, "/tmp");
        struct stat info;
        // lstat, so a symbolic link standing where the folder should be would fail the S_ISDIR
        // check.
        ASSERT_EQ(lstat(folder.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // The folder is open to its owner only, and the owner is the effective user running the
        // test.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, geteuid());
        EXPECT_NE(TempFolder::Read(path).find("numDisks=\"2\""), std::string::npos);
    }
    // Both images have been destroyed here, and with them the folder and the index inside it.
    EXPECT_FALSE(TempFolder::Exists(folder));
}

TEST(DiskImage, PathsAnIndexCannotNameFailThePacking)
{
    TempFolder source;
    // A backslash and a lone Latin-1 byte: names the index refuses to hold. The error must name
    // the offending file.
    for (char const* name : {"back\\slash.wav", "caf\xE9.wav"})
    {
        TempFolder::Write(source / name, "x");
        XDiskImage image(XDiskImage::kMediaCD80Min, "K52_Backup", 0);
        image.AddFile(XFileEntry(XString((source / name).c_str())));
        XString error;
        EXPECT_EQ(image.PrepareIndexFile(1, &error), kXErrBadArg) << name;
        EXPECT_NE(std::string(error.CStr()).find(name), std::string::npos) << error.CStr();
    }
}

// Restores a one-disc set whose index, written into the disc folder, names the files (all
// under the image base "/Audio/") to go back into origin; kXErrBadArg when the index is not
// read.
XStatus RestoreDisc(TempFolder const& disc, std::string const& origin, std::vector<char const*> const& relPaths,
                    XString& error)
{
    // The index names origin as origBase and "/Audio/" as imageBase, so the files are read from
    // disc/Audio/.
    std::string files;
    for (char const* relPath : relPaths)
        files += std::string("<file relPath=\"") + relPath + "\"/>";
    TempFolder::Write(disc / "backup.info", "<backup numDisks=\"1\"><group origBase=\"" + origin +
                                                "\" imageBase=\"/Audio/\">" + files + "</group></backup>");
    XDiskImage reader;
    // ParseIndexFile accepts only absolute paths, and the disc folder's path is absolute.
    if (reader.ParseIndexFile((disc / "backup.info").c_str()) != kXNoErr)
    {
        error = "The index was not read.";
        return kXErrBadArg;
    }
    // Prepare comes before ExecuteStage. Stage 0 is the restore; another stage number fails, as
    // tested further on.
    reader.Prepare();
    return reader.ExecuteStage(0, error);
}

// A disc as a folder: its index and its files, written by hand so that each test can make
// the disc as hostile as it likes.
class RestoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(disc.IsValid() && home.IsValid()); }

    // Ends in "/", like the bases the index uses.
    std::string Origin() const { return home.Path() + "/Audio/"; }
    // numDisks is always 2, and the place in the set defaults to 0, the first disc.
    void Index(std::string const& files, std::string const& imageBase = "/Audio/", int indexInSet = 0)
    {
        TempFolder::Write(disc / "backup.info",
                          "<backup name=\"K52_Backup\" indexInSet=\"" + std::to_string(indexInSet) +
                              "\" numDisks=\"2\"><group origBase=\"" + Origin() + "\" imageBase=\"" + imageBase +
                              "\">" + files + "</group></backup>");
    }
    static std::string File(std::string const& relPath) { return "<file relPath=\"" + relPath + "\"/>"; }
    XStatus Parse() { return image.ParseIndexFile((disc / "backup.info").c_str()); }
    XStatus Restore(XString& error)
    {
        image.Prepare();
        return image.ExecuteStage(0, error);
    }

    TempFolder disc;
    TempFolder home;
    XDiskImage image;
};

TEST_F(RestoreTest, FilesComeBackIntoTheirFoldersAndTheTaskReportsEach)
{
    TempFolder::MakeFolder(disc / "Audio/Takes");
    TempFolder::Write(disc / "Audio/Takes/a.wav", "take a");
    // An empty file on the disc is restored too.
    TempFolder::Write(disc / "Audio/b.wav", "");
    Index(File("Takes/a.wav") + File("b.wav"));
    ASSERT_EQ(Parse(), kXNoErr);
    EXPECT_EQ(image.GetIndexInSet(), 0);
    EXPECT_EQ(image.GetDiscCount(), 2);
    XString error;
    ASSERT_EQ(Restore(error), kXNoErr) << error.CStr();
    EXPECT_EQ(TempFolder::Read(home / "Audio/Takes/a.wav"), "take a");
    EXPECT_TRUE(TempFolder::Exists(home / "Audio/b.wav"));
    EXPECT_EQ(TempFolder::Read(disc / "Audio/Takes/a.wav"), "take a");   // the disc is only read
}

TEST_F(RestoreTest, TheDiscsVersionReplacesWhatStandsInTheOriginButNeverFollowsALinkOrEmptiesAFolder)
{
    struct Case
    {
        char const* what;
        void (*make)(std::string const& target, TempFolder const& outside);
        bool restored;
    };
    // A file already in the origin is replaced by the disc's copy. A link there is replaced by a
    // plain file, and its target outside stays untouched. A folder of that name is not emptied:
    // the restore fails with a copy error.
    Case const cases[] = {
        {"a later version of the file",
         [](std::string const& t, TempFolder const&) { TempFolder::Write(t, "edited since the backup"); }, true},
        {"a link to a file outside the origin",
         [](std::string const& t, TempFolder const& o) { symlink((o / "secret").c_str(), t.c_str()); }, true},
        {"a folder of that name",
         [](std::string const& t, TempFolder const&) {
             TempFolder::MakeFolder(t);
             TempFolder::Write(t + "/inside", "kept");
         },
         false},
    };
    for (Case const& c : cases)
    {
        TempFolder d, h, o;
        TempFolder::MakeFolder(d / "Audio");
        TempFolder::Write(d / "Audio/a.wav", "from the disc");
        TempFolder::Write(d / "Audio/b.wav", "b from the disc");
        TempFolder::Write(o / "secret", "secret");
        TempFolder::MakeFolder(h / "Audio");
        c.make(h / "Audio/a.wav", o);
        XString error;
        // Restorable cases must succeed outright. The folder case must fail with kXErrFailed.
        EXPECT_EQ(RestoreDisc(d, h / "Audio/", {"a.wav", "b.wav"}, error), c.restored ? kXNoErr : kXErrFailed)
            << c.what << ": " << error.CStr();
        EXPECT_EQ(TempFolder::Read(o / "secret"), "secret") << c.what;
        if (c.restored)
        {
            struct stat info;
            // lstat shows what is at the path itself, so a link still standing there would fail
            // S_ISREG.
            ASSERT_EQ(lstat((h / "Audio/a.wav").c_str(), &info), 0) << c.what;
            EXPECT_TRUE(S_ISREG(info.st_mode)) << c.what;
            EXPECT_EQ(TempFolder::Read(h / "Audio/a.wav"), "from the disc") << c.what;
            EXPECT_EQ(TempFolder::Read(h / "Audio/b.wav"), "b from the disc") << c.what;
        }
        else
        {
            EXPECT_NE(std::string(error.CStr()).find("Couldn't copy a.wav to "), std::string::npos) << error.CStr();
            // The folder's content is still there, so the restore did not empty it to make room.
            EXPECT_EQ(TempFolder::Read(h / "Audio/a.wav/inside"), "kept") << c.what;
        }
    }
}

TEST_F(RestoreTest, AnIndexThatNamesTheOriginAsItsImageCopiesNothing)
{
    TempFolder::MakeFolder(home / "Audio");
    TempFolder::Write(home / "Audio/a.wav", "kept");
    // The relative image base "Audio/" makes the disc's image folder the same folder as the
    // origin. The restore reports success while the existing file keeps its text.
    TempFolder::Write(home / "backup.info", "<backup numDisks=\"1\"><group origBase=\"" + Origin() +
                                                "\" imageBase=\"Audio/\"><file relPath=\"a.wav\"/></group></backup>");
    ASSERT_EQ(image.ParseIndexFile((home / "backup.info").c_str()), kXNoErr);
    XString error;
    EXPECT_EQ(Restore(error), kXNoErr);
    EXPECT_EQ(TempFolder::Read(home / "Audio/a.wav"), "kept");
}

TEST_F(RestoreTest, EveryIndexReadStartsAfreshSoNoDiscInheritsAnotherDiscsPaths)
{
    TempFolder::MakeFolder(disc / "Audio");
    TempFolder::Write(disc / "Audio/a.wav", "a");
    Index(File("a.wav"));
    ASSERT_EQ(Parse(), kXNoErr);
    ASSERT_EQ(image.GetRelativePaths().size(), 1);

    // A disc whose index has no group: its name and place are read, and it holds no files.
    TempFolder::Write(disc / "backup.info",
                      "<backup name=\"K52_Backup\" indexInSet=\"1\" numDisks=\"2\">"
                      "<file relPath=\"a.wav\"/></backup>");
    // A second read of a group-less index empties the paths and origin left by the first read,
    // while name, place and count are read.
    EXPECT_EQ(Parse(), kXNoErr);
    EXPECT_EQ(image.GetRelativePaths().size(), 0);
    EXPECT_STREQ(image.GetName().CStr(), "K52_Backup");
    EXPECT_EQ(image.GetIndexInSet(), 1);
    EXPECT_EQ(image.GetDiscCount(), 2);
    EXPECT_STREQ(image.GetOriginBase().CStr(), "");

    TempFolder::Write(disc / "backup.info", "<restore indexInSet=\"1\"/>");   // no index at all
    // A document with the wrong root fails. It still clears the paths and leaves the place in the
    // set at -1.
    EXPECT_EQ(Parse(), kXErrFailed);
    EXPECT_EQ(image.GetRelativePaths().size(), 0);
    EXPECT_EQ(image.GetIndexInSet(), -1);
    XString error;
    // After the failed read there is nothing to copy: the restore succeeds and writes no file.
    EXPECT_EQ(Restore(error), kXNoErr);
    EXPECT_FALSE(TempFolder::Exists(home / "Audio/a.wav"));
}

TEST_F(RestoreTest, LinksAndOtherFilesThatLeadOffTheDiscOrOutOfTheOriginAreRefused)
{
    struct Case
    {
        char const* what;
        void (*make)(TempFolder const& disc, TempFolder const& home, TempFolder const& outside);
        char const* refusal;
    };
    Case const cases[] = {
        {"a file on the disc that links out of it",
         [](TempFolder const& d, TempFolder const&, TempFolder const& o) {
             TempFolder::MakeFolder(d / "Audio/x");
             symlink((o / "secret").c_str(), (d / "Audio/x/a.wav").c_str());
         },
         "not a plain file on the backup disk"},
        {"a folder on the disc that links out of it",
         [](TempFolder const& d, TempFolder const&, TempFolder const& o) {
             TempFolder::MakeFolder(d / "Audio");
             TempFolder::MakeFolder(o / "x");
             TempFolder::Write(o / "x/a.wav", "not on the disc");
             symlink((o / "x").c_str(), (d / "Audio/x").c_str());
         },
         "not a plain file on the backup disk"},
        {"a folder of the origin that links out of it",
         [](TempFolder const& d, TempFolder const& h, TempFolder const& o) {
             TempFolder::MakeFolder(d / "Audio/x");
             TempFolder::Write(d / "Audio/x/a.wav", "payload");
             TempFolder::MakeFolder(h / "Audio");
             // The origin's folder x is a link to "elsewhere", so writing x/a.wav through it would
             // land outside the origin.
             symlink((o / "elsewhere").c_str(), (h / "Audio/x").c_str());
         },
         "would be written outside"},
        {"a pipe in place of a file on the disc",
         [](TempFolder const& d, TempFolder const&, TempFolder const&) {
             TempFolder::MakeFolder(d / "Audio/x");
             // A pipe at the file's place, refused as not plain; opening it for reading could wait
             // for a writer.
             mkfifo((d / "Audio/x/a.wav").c_str(), 0600);
         },
         "not a plain file on the backup disk"},
        {"a missing file",
         [](TempFolder const& d, TempFolder const&, TempFolder const&) { TempFolder::MakeFolder(d / "Audio/x"); },
         "Couldn't find file: "},
    };
    for (Case const& c : cases)
    {
        TempFolder d, h, o;
        TempFolder::Write(o / "secret", "secret");
        TempFolder::MakeFolder(o / "elsewhere");
        c.make(d, h, o);
        XString error;
        EXPECT_EQ(RestoreDisc(d, h / "Audio/", {"x/a.wav"}, error), kXErrFailed) << c.what;
        EXPECT_NE(std::string(error.CStr()).find(c.refusal), std::string::npos) << c.what << ": " << error.CStr();
        // "elsewhere" stays empty in every case, so nothing was written through a link.
        EXPECT_TRUE(TempFolder::Names(o / "elsewhere").empty()) << c.what;
        EXPECT_FALSE(TempFolder::Exists(h / "Audio/x/a.wav")) << c.what;
    }
}

// Every file is checked before any copy starts. a.wav comes first in the list, yet it is not
// written when a later file is refused. All refusals are reported together, followed by "Nothing
// was restored."
TEST_F(RestoreTest, ARestoreThatWouldRefuseAnyFileWritesNothingAndNamesEveryRefusal)
{
    struct Case
    {
        char const* what;
        std::vector<char const*> relPaths;
        void (*make)(TempFolder const& disc, TempFolder const& home, TempFolder const& outside);
        std::vector<char const*> refusals;
    };
    Case const cases[] = {
        {"two folders of the origin that link out",
         {"a.wav", "x/b.wav", "y/c.wav", "z.wav"},
         [](TempFolder const& d, TempFolder const& h, TempFolder const& o) {
             TempFolder::MakeFolder(d / "Audio/x");
             TempFolder::MakeFolder(d / "Audio/y");
             for (char const* name : {"a.wav", "x/b.wav", "y/c.wav", "z.wav"})
                 TempFolder::Write(d / (std::string("Audio/") + name), name);
             TempFolder::MakeFolder(h / "Audio");
             symlink((o / "elsewhere").c_str(), (h / "Audio/x").c_str());
             symlink((o / "elsewhere").c_str(), (h / "Audio/y").c_str());
         },
         {"Refusing to restore x/b.wav: it would be written outside", "Refusing to restore y/c.wav: it would be written outside"}},
        {"a file missing from the disc after others",
         {"a.wav", "z.wav", "missing.wav"},
         [](TempFolder const& d, TempFolder const&, TempFolder const&) {
             TempFolder::MakeFolder(d / "Audio");
             TempFolder::Write(d / "Audio/a.wav", "a");
             TempFolder::Write(d / "Audio/z.wav", "z");
         },
         {"Couldn't find file: "}},
    };
    for (Case const& c : cases)
    {
        TempFolder d, h, o;
        TempFolder::MakeFolder(o / "elsewhere");
        c.make(d, h, o);
        XString error;
        EXPECT_EQ(RestoreDisc(d, h / "Audio/", c.relPaths, error), kXErrFailed) << c.what;
        std::string const text = error.CStr();
        for (char const* refusal : c.refusals)
            EXPECT_NE(text.find(refusal), std::string::npos) << c.what << ": " << text;
        EXPECT_NE(text.find("Nothing was restored."), std::string::npos) << c.what << ": " << text;
        EXPECT_FALSE(TempFolder::Exists(h / "Audio/a.wav")) << c.what << ": written before the refusal";
        EXPECT_FALSE(TempFolder::Exists(h / "Audio/z.wav")) << c.what;
        EXPECT_TRUE(TempFolder::Names(o / "elsewhere").empty()) << c.what;
    }
}

TEST_F(RestoreTest, IndexFilesThatAreNoPlainFilesAreRefusedWithoutBlocking)
{
    // A pipe as the index: the read must fail rather than wait for a writer that never comes.
    ASSERT_EQ(mkfifo((disc / "backup.info").c_str(), 0600), 0);
    EXPECT_EQ(Parse(), kXErrFailed);
    // A relative path is refused, even one that might exist in the working folder.
    EXPECT_EQ(image.ParseIndexFile("backup.info"), kXErrFailed);   // only absolute paths name a disc
    EXPECT_EQ(image.ParseIndexFile((disc / "missing").c_str()), kXErrFailed);
}

TEST_F(RestoreTest, OtherStagesAndAnAbortFailWithTheirReasons)
{
    TempFolder::MakeFolder(disc / "Audio");
    TempFolder::Write(disc / "Audio/a.wav", "a");
    TempFolder::Write(disc / "Audio/b.wav", "b");
    Index(File("a.wav") + File("b.wav"));
    ASSERT_EQ(Parse(), kXNoErr);
    XString error;
    EXPECT_EQ(image.ExecuteStage(1, error), kXErrFailed);
    // Only stage 0 exists, and the error names the stage it was asked for.
    EXPECT_STREQ(error.CStr(), "The stage 1 is unavailable.");

    // Abort heard while the first file is copied: the second is never started.
    struct AbortOnText : XTrackable
    {
        XDiskImage* image = nullptr;
        // Calls Aborted on the first text the image sends. The copy of a.wav still completes, and
        // b.wav is never started.
        void Heard(char const*) { image->Aborted(); }
    } abort;
    abort.image = &image;
    image.TextSignal.connect(&abort, &AbortOnText::Heard);
    image.Prepare();
    EXPECT_EQ(image.ExecuteStage(0, error), kXErrFailed);
    EXPECT_STREQ(error.CStr(), "The user aborted the task.");
    EXPECT_TRUE(TempFolder::Exists(home / "Audio/a.wav"));
    EXPECT_FALSE(TempFolder::Exists(home / "Audio/b.wav"));
    // The listener is a local declared after the image, so it disconnects before it is destroyed.
    image.TextSignal.disconnect(&abort);
}

} // namespace
