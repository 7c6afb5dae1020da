/*
 * Tests the runtime's file utilities against real folders that each FileUtilsTest fixture makes in
 * a TempFolder. The tests cover name checks, byte and month texts, drive detection through the
 * mount table, existence, creation, deletion, moving, copying, renaming and folder listings.
 * Helpers Make and Folder build items under tmp and return their full paths, so each test lays out
 * its tree before calling the code under test. CrossDeviceTest adds a second TempFolder on
 * /dev/shm and skips itself unless that folder is on another file system. Cases are mostly tables
 * looped over, with each failure tagged by the path or label that caused it.
 */
#include "runtime/XFileUtils.h"

#include "runtime/XMountTable.h"

#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileUtilsTest : public ::testing::Test
{
protected:
    // Asserting here stops the test before its body when the temporary folder could not be made,
    // so no test writes to a bad path.
    void SetUp() override { ASSERT_TRUE(tmp.IsValid()); }

    // Writes content to tmp/name and returns that full path; name may contain slashes when its
    // parent folders already exist.
    std::string Make(std::string const& name, std::string const& content)
    {
        std::string const path = tmp / name;
        TempFolder::Write(path, content);
        return path;
    }
    // Makes tmp/name and returns its path; the tests also pass nested names such as "a/b" and rely
    // on the parents being made with it.
    std::string Folder(std::string const& name)
    {
        std::string const path = tmp / name;
        TempFolder::MakeFolder(path);
        return path;
    }

    TempFolder tmp;
};

// A second folder on another file system, for the moves that cannot simply rename.
class CrossDeviceTest : public FileUtilsTest
{
protected:
    // The base SetUp runs first so tmp is checked before other is compared with it.
    void SetUp() override
    {
        FileUtilsTest::SetUp();
        // The moves tested here only take their copy-then-remove path when source and destination
        // sit on different devices; without a second device the test cannot reach that path.
        if (!other.OnOtherDeviceThan(tmp.Path()))
            GTEST_SKIP() << "no second file system to move across";
    }

    TempFolder other{"/dev/shm"};
};

// ---- Names and texts ----------------------------------------------------------------------

TEST(FileNameTest, IsValidFileNameClassifiesNames)
{
    struct Case
    {
        std::string name;
        int expected;
    };
    // Expected codes as the cases below show: 0 for a valid name, 1 for an empty name, 2 for one
    // longer than 255 characters, 3 for a forbidden character. The 256-character name with a colon
    // returns 2, not 3.
    std::vector<Case> cases = {
        {"", 1},
        {std::string(256, 'a'), 2},
        {std::string(255, 'a'), 0},
        {std::string(255, 'a') + ":", 2},   // length is tested before characters
        {"a:b", 3},
        {"a.txt", 0},
        {"..", 0},
        {"line\r\nbreak", 0},
    };
    // Each of the nine forbidden characters is placed between two ordinary letters, so only that
    // character can cause the code 3.
    for (char c : std::string("\\/:*?\"<>|"))
        cases.push_back({std::string("x") + c + "y", 3});
    for (Case const& c : cases)
        EXPECT_EQ(IsValidFileName(c.name.c_str()), c.expected) << c.name;
    // A null name counts as empty and returns 1, like "".
    EXPECT_EQ(IsValidFileName(nullptr), 1);
}

TEST(FileNameTest, FriendlyBytesStringPicksTheUnit)
{
    struct Case
    {
        double bytes;
        char const* expected;
    } const cases[] = {
        {512, "0.50 KB"},
        {1023, "1.00 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {1536.0 * 1024 * 1024, "1.50 GB"},
        {1024.0 * 1024 * 1024 * 1024, "1024.00 GB"},
        {0, "0.00 "},
        {-7, "0.00 "},
    };
    // The size is divided by 1024 for KB, and again for MB and GB. 512 gives 0.50 KB, and 1048575
    // gives 1023.999, which prints as 1024.00 KB because it stays below one MB. GB is the last
    // unit, so 1024^4 prints as 1024.00 GB. Zero and negative sizes print "0.00 " with no unit at
    // all.
    for (Case const& c : cases)
        EXPECT_STREQ(XGetFriendlyBytesString(c.bytes, 0).CStr(), c.expected) << c.bytes;
}

TEST(FileNameTest, MonthInfoGivesNameAndDays)
{
    struct Case
    {
        unsigned int index;
        char const* name;
        unsigned int days;
    } const cases[] = {
        {0, "Jan", 31}, {1, "Feb", 28}, {3, "Apr", 30}, {10, "Nov", 30},
        {11, "Dec", 31}, {12, "Dec", 31}, {4000000000u, "Dec", 31},
    };
    // Any index past 11, even 4000000000, answers as December with 31 days, and February always
    // has 28.
    for (Case const& c : cases)
    {
        unsigned int days = 0;
        EXPECT_STREQ(GetMonthInfo(c.index, days), c.name) << c.index;
        EXPECT_EQ(days, c.days) << c.index;
    }
    // The table's month field counts from 1 while its index counts from 0.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(gMonthsTable[i].month, i + 1);
}

TEST_F(FileUtilsTest, OnlyAMountPointIsADriveWithItsTableType)
{
    // The system root is always a volume; what lies inside a volume is not.
    std::string const file = Make("file.txt", "x");
    std::string const folder = Folder("folder");
    struct Case
    {
        std::string path;
        bool drive;
    } const cases[] = {
        {"/", true}, {"//", true}, {tmp.Path(), false}, {folder, false}, {folder + "/", false},
        {file, false}, {tmp / "missing", false}, {"", false}, {"Root", false},
    };
    // The drive check and the drive type must agree on every path, so each path is tested both
    // ways.
    for (Case const& c : cases)
    {
        EXPECT_EQ(XIsDrive(c.path.c_str()), c.drive) << c.path;
        EXPECT_EQ(XGetDriveType(c.path.c_str()) != kXDriveNone, c.drive) << c.path;
    }
    // Null is neither a drive nor of any drive type.
    EXPECT_FALSE(XIsDrive(nullptr));
    EXPECT_EQ(XGetDriveType(static_cast<char const*>(nullptr)), kXDriveNone);
    EXPECT_EQ(XGetDriveType("/"), kXDriveHardDisk);
}

// Set by the test before the reader below runs, so StandInTable can list a folder that only exists
// while that test runs.
std::string gStandInCard;

// A mount table reader that lists "/" as a hard disk and gStandInCard as a removable volume.
std::vector<XMountedVolume> StandInTable()
{
    return {XMountedVolume{XString("/"), kXDriveHardDisk, XString("/dev/sda1")},
            XMountedVolume{XString(gStandInCard.c_str()), kXDriveRemovable, XString("/dev/sdz1")}};
}

TEST_F(FileUtilsTest, AStandInTableDecidesWhichFoldersAreDrives)
{
    gStandInCard = Folder("Card");
    std::string const inside = Folder("Card/Photos");
    // SetReader returns the reader it replaces. That reader is restored at the end so later tests
    // see the real mount table again.
    XMountTable::Reader const previous = XMountTable::SetReader(StandInTable);
    EXPECT_TRUE(XIsDrive(gStandInCard.c_str()));
    // A trailing slash still matches the listed mount point, and the type comes from the table
    // entry.
    EXPECT_EQ(XGetDriveType((gStandInCard + "/").c_str()), kXDriveRemovable);
    EXPECT_FALSE(XIsDrive(inside.c_str()));
    EXPECT_FALSE(XIsDrive(tmp.Path().c_str()));
    XMountTable::SetReader(previous);
    // After the restore, the card folder is an ordinary folder again, which shows that the answer
    // came from the table and not from the folder.
    EXPECT_FALSE(XIsDrive(gStandInCard.c_str()));
    EXPECT_TRUE(XIsDrive("/"));
}

TEST(DriveTest, DriveLettersAreNotUsedHere)
{
    // Drive-letter queries give fixed answers: no drive exists, none is writeable, the type is
    // hard disk and the serial is 0. A leading dot does not make a file hidden.
    EXPECT_FALSE(XDriveExists('C'));
    EXPECT_FALSE(XDriveIsWriteable('C'));
    EXPECT_EQ(XGetDriveType('C'), kXDriveHardDisk);
    EXPECT_EQ(XGetDriveSerialNumber('C'), 0u);
    EXPECT_STREQ(XGetDriveSerialNumberStr('C').CStr(), "0");
    EXPECT_FALSE(IsHiddenFile("/tmp/.hidden"));
}

// ---- Existence, creation and deletion -----------------------------------------------------

TEST_F(FileUtilsTest, ExistenceTellsFilesFromFolders)
{
    std::string const file = Make("file.txt", "x");
    std::string const folder = Folder("folder");
    std::string const missing = tmp / "missing";
    struct Case
    {
        std::string path;
        bool file, folder, anyKind;
    } const cases[] = {
        {file, true, false, true},
        {folder, false, true, true},
        {missing, false, false, false},
        {"", false, false, false},
    };
    // The second argument of XFileExists decides what counts: 1 accepts folders too, 0 accepts
    // only files, the same as the one-argument form.
    for (Case const& c : cases)
    {
        XString path(c.path.c_str());
        EXPECT_EQ(XFileExists(XString(c.path.c_str())), c.file) << c.path;
        EXPECT_EQ(XDirectoryExists(c.path.c_str()), c.folder) << c.path;
        EXPECT_EQ(XFileExists(path, 1), c.anyKind) << c.path;
        EXPECT_EQ(XFileExists(path, 0), c.file) << c.path;
    }
    EXPECT_FALSE(XDirectoryExists(nullptr));
}

TEST_F(FileUtilsTest, CreateDirectoryMakesMissingParents)
{
    // Three levels that do not exist yet, so one call must make a, a/b and a/b/c.
    std::string const deep = tmp / "a/b/c";
    EXPECT_EQ(XCreateDirectory(deep.c_str()), kXNoErr);
    EXPECT_TRUE(XDirectoryExists(deep.c_str()));
    // Making a folder that already exists succeeds, and XEnsureDirectoryExists also makes a
    // missing folder.
    EXPECT_EQ(XCreateDirectory(deep.c_str()), kXNoErr);
    EXPECT_EQ(XEnsureDirectoryExists(deep.c_str()), kXNoErr);
    EXPECT_EQ(XEnsureDirectoryExists((tmp / "d").c_str()), kXNoErr);
    EXPECT_TRUE(XDirectoryExists((tmp / "d").c_str()));
}

TEST_F(FileUtilsTest, CreateDirectoryFailsWhereAFileStands)
{
    std::string const file = Make("file", "x");
    EXPECT_EQ(XCreateDirectory(file.c_str()), kXErrFailed);
    // A file in the path blocks both replacing it and making a folder below it.
    EXPECT_EQ(XCreateDirectory((file + "/below").c_str()), kXErrFailed);
    EXPECT_EQ(XEnsureDirectoryExists(file.c_str()), kXErrFailed);
    EXPECT_EQ(XCreateDirectory(nullptr), kXErrFailed);
}

TEST_F(FileUtilsTest, DeleteFileRemovesAFileOrAnEmptyFolder)
{
    std::string const file = Make("file", "x");
    std::string const empty = Folder("empty");
    std::string const full = Folder("full");
    Make("full/inside", "y");

    EXPECT_EQ(XDeleteFile(file.c_str()), kXNoErr);
    EXPECT_FALSE(TempFolder::Exists(file));
    EXPECT_EQ(XDeleteDirectory(empty.c_str()), kXNoErr);
    EXPECT_FALSE(TempFolder::Exists(empty));
    // A folder with something in it is refused, and its content survives.
    EXPECT_EQ(XDeleteDirectory(full.c_str()), kXErrFailed);
    EXPECT_TRUE(TempFolder::Exists(full + "/inside"));
    // Deleting a name that does not exist counts as success, while null is a bad argument.
    EXPECT_EQ(XDeleteFile((tmp / "never-was").c_str()), kXNoErr);
    EXPECT_EQ(XDeleteFile(nullptr), kXErrBadArg);
    EXPECT_EQ(XDeleteDirectory(nullptr), kXErrBadArg);
}

TEST_F(FileUtilsTest, DeleteDirectoryRecursiveRemovesTheTreeButNotWhatLinksPointAt)
{
    std::string const outside = Folder("outside");
    Make("outside/keep.txt", "keep");
    Folder("tree/sub/deeper");
    Make("tree/sub/deeper/file", "1");
    Make("tree/top", "2");
    // The link inside the tree points at a folder outside it. After the recursive delete, the
    // outside folder's file must still be there, so links are removed without following them.
    ASSERT_EQ(symlink(outside.c_str(), (tmp / "tree/link").c_str()), 0);

    EXPECT_EQ(XDeleteDirectoryRecursive((tmp / "tree").c_str()), kXNoErr);
    EXPECT_FALSE(TempFolder::Exists(tmp / "tree"));
    EXPECT_EQ(TempFolder::Read(outside + "/keep.txt"), "keep");
    EXPECT_EQ(XDeleteDirectoryRecursive(nullptr), kXErrBadArg);
    // Deleting a tree that is already gone succeeds.
    EXPECT_EQ(XDeleteDirectoryRecursive((tmp / "tree").c_str()), kXNoErr);
}

// ---- Moving files -------------------------------------------------------------------------

TEST_F(FileUtilsTest, MoveFileMovesTheFile)
{
    std::string const source = Make("source.txt", "payload");
    std::string const destination = tmp / "moved.txt";
    EXPECT_EQ(XMoveFile(source.c_str(), destination.c_str(), false, false), kXNoErr);
    EXPECT_FALSE(TempFolder::Exists(source));
    EXPECT_EQ(TempFolder::Read(destination), "payload");
}

TEST_F(FileUtilsTest, MoveOntoAnExistingNameFailsUnlessAskedToReplace)
{
    struct Case
    {
        char const* what;
        bool copy;
        bool withProgress;
        XExistingTarget existing;
    } const cases[] = {
        {"move", false, false, kXKeepExisting},
        {"copy", true, false, kXKeepExisting},
        {"move with progress", false, true, kXKeepExisting},
        {"copy with progress", true, true, kXKeepExisting},
        {"move, replacing", false, false, kXReplaceExisting},
        {"copy, replacing", true, false, kXReplaceExisting},
        {"move with progress, replacing", false, true, kXReplaceExisting},
        {"copy with progress, replacing", true, true, kXReplaceExisting},
    };
    // Each case makes a fresh source and a fresh destination. The old content is longer than
    // "new", so reading exactly "new" afterwards shows the file was fully replaced and no old
    // bytes remain at its end.
    for (Case const& c : cases)
    {
        std::string const source = Make("source.txt", "new");
        std::string const destination = Make("old.txt", "old content that is longer");
        XStatus const status =
            c.withProgress
                ? XMoveFileWithProgress(source.c_str(), destination.c_str(), c.copy, false, nullptr, 0, c.existing)
                : XMoveFile(source.c_str(), destination.c_str(), c.copy, false, c.existing);
        bool const replaced = c.existing == kXReplaceExisting;
        // kXKeepExisting fails and leaves the destination alone. The source stays unless it was a
        // replacing move.
        EXPECT_EQ(status, replaced ? kXNoErr : kXErrFailed) << c.what;
        EXPECT_EQ(TempFolder::Read(destination), replaced ? "new" : "old content that is longer") << c.what;
        EXPECT_EQ(TempFolder::Exists(source), !replaced || c.copy) << c.what;
        if (TempFolder::Exists(source))
        {
            EXPECT_EQ(TempFolder::Read(source), "new") << c.what;
        }
        // No hidden copy is left beside them.
        EXPECT_EQ(TempFolder::Names(tmp.Path()).size(), !replaced || c.copy ? 2u : 1u) << c.what;
        // Removing the source returns the folder to one file before the next case writes both
        // files again.
        std::remove(source.c_str());
    }
}

TEST_F(FileUtilsTest, MoveFileWithCopyFlagKeepsTheSource)
{
    // 200000 bytes, large enough that the copy cannot be a single small write.
    std::string const source = Make("source.txt", std::string(200000, 'q'));
    std::string const destination = tmp / "copy.txt";
    EXPECT_EQ(XMoveFile(source.c_str(), destination.c_str(), true, false), kXNoErr);
    EXPECT_EQ(TempFolder::Read(source), std::string(200000, 'q'));
    EXPECT_EQ(TempFolder::Read(destination), std::string(200000, 'q'));
    // No half-made file is left beside the copy.
    EXPECT_EQ(TempFolder::Names(tmp.Path()).size(), 2u);
}

// A named pipe among the files to copy has no bytes of its own: it is refused at once, where
// opening it waited for a writer for good.
TEST_F(FileUtilsTest, CopyOfAPipeIsRefusedWithoutWaiting)
{
    std::string const pipe = tmp / "pipe";
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    std::string const destination = tmp / "copy";
    // The copy runs on another thread so that a hang can be detected instead of stalling the whole
    // test run.
    auto copied = std::async(std::launch::async,
                             [&] { return XMoveFile(pipe.c_str(), destination.c_str(), true, false); });
    if (copied.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Opening the pipe for writing releases a copy that is stuck opening it for reading, so
        // wait() returns and the test fails rather than hangs.
        close(open(pipe.c_str(), O_WRONLY | O_NONBLOCK)); // lets the waiting open go
        copied.wait();
        FAIL() << "still copying after 5 s";
    }
    // The refusal must also leave no destination file behind.
    EXPECT_EQ(kXErrFailed, copied.get());
    EXPECT_FALSE(TempFolder::Exists(destination));
}

TEST_F(FileUtilsTest, CopyFileWorksForTheLongestName)
{
    std::string const source = Make("short", "long name");
    // 255 characters is the longest name IsValidFileName accepts, and a copy to such a name must
    // still succeed.
    std::string const destination = tmp / std::string(255, 'n');
    EXPECT_EQ(XMoveFile(source.c_str(), destination.c_str(), true, false), kXNoErr);
    EXPECT_EQ(TempFolder::Read(destination), "long name");
}

TEST_F(FileUtilsTest, MoveFileRefusesBadArgumentsAndMissingSources)
{
    std::string const source = Make("source.txt", "x");
    std::string const folder = Folder("folder");
    std::string const target = tmp / "target";
    std::string const missing = tmp / "missing";
    std::string const unreachable = tmp / "no/such/folder/x";
    struct Case
    {
        char const* source;
        char const* destination;
        XStatus expected;
    } const cases[] = {
        {nullptr, target.c_str(), kXErrBadArg},
        {source.c_str(), nullptr, kXErrBadArg},
        {missing.c_str(), target.c_str(), kXErrFailed},
        {folder.c_str(), target.c_str(), kXErrFailed},       // a folder is no file
        {source.c_str(), "", kXErrFailed},
        {source.c_str(), unreachable.c_str(), kXErrFailed},
    };
    // Every bad case gives the same status whether the call moves or copies, and the source file
    // is never harmed.
    for (Case const& c : cases)
    {
        EXPECT_EQ(XMoveFile(c.source, c.destination, false, false), c.expected);
        EXPECT_EQ(XMoveFile(c.source, c.destination, true, false), c.expected);
    }
    EXPECT_EQ(TempFolder::Read(source), "x");
}

TEST_F(FileUtilsTest, MoveFileOntoItselfKeepsItsContent)
{
    std::string const source = Make("same.txt", "content");
    // Moving a file onto itself succeeds and changes nothing, but copying it onto itself fails;
    // the content survives both.
    EXPECT_EQ(XMoveFile(source.c_str(), source.c_str(), false, false), kXNoErr);
    EXPECT_EQ(XMoveFile(source.c_str(), source.c_str(), true, false), kXErrFailed);
    EXPECT_EQ(TempFolder::Read(source), "content");
}

TEST_F(FileUtilsTest, MoveFileOntoAnotherLinkOfTheSameFileDropsTheSourceName)
{
    std::string const source = Make("a.txt", "content");
    std::string const other = tmp / "b.txt";
    // A hard link makes b.txt a second name for the same file. rename() does nothing for two links
    // to one file, yet the move must still remove the source name.
    ASSERT_EQ(link(source.c_str(), other.c_str()), 0);
    EXPECT_EQ(XMoveFile(source.c_str(), other.c_str(), false, false), kXNoErr);
    EXPECT_FALSE(TempFolder::Exists(source));
    EXPECT_EQ(TempFolder::Read(other), "content");
}

struct ProgressLog
{
    std::vector<float> fractions;
    // The intptr_t user value carries a pointer to the log, which Record casts back to append each
    // fraction.
    static void Record(float fraction, intptr_t user) { reinterpret_cast<ProgressLog*>(user)->fractions.push_back(fraction); }
};

TEST_F(FileUtilsTest, MoveFileWithProgressReportsUpToCompletion)
{
    // Both the move and the copy path must report progress.
    for (bool copy : {false, true})
    {
        std::string const source = Make("p.bin", std::string(300000, 'p'));
        std::string const destination = tmp / (copy ? "copied.bin" : "moved.bin");
        ProgressLog log;
        EXPECT_EQ(XMoveFileWithProgress(source.c_str(), destination.c_str(), copy, false, &ProgressLog::Record,
                                        reinterpret_cast<intptr_t>(&log)),
                  kXNoErr);
        // At least one report must arrive, the last must be exactly 1, and no later report may be
        // smaller than an earlier one.
        ASSERT_FALSE(log.fractions.empty());
        EXPECT_FLOAT_EQ(log.fractions.back(), 1.0f);
        EXPECT_TRUE(std::is_sorted(log.fractions.begin(), log.fractions.end()));
        EXPECT_EQ(TempFolder::Read(destination), std::string(300000, 'p'));
    }
}

TEST_F(FileUtilsTest, MoveFileWithProgressRefusesTheSameNameWhenAsked)
{
    std::string const source = Make("Name.txt", "x");
    std::string const sameText = tmp / "NAME.TXT";
    // With the fourth argument true, a destination that differs from the source only in letter
    // case is refused, even where the file system would treat them as two names.
    EXPECT_EQ(XMoveFileWithProgress(source.c_str(), sameText.c_str(), false, true, nullptr, 0), kXErrFailed);
    EXPECT_EQ(TempFolder::Read(source), "x");
    // A null source is a bad argument, and a missing source fails even with the check turned off.
    EXPECT_EQ(XMoveFileWithProgress(nullptr, sameText.c_str(), false, true, nullptr, 0), kXErrBadArg);
    EXPECT_EQ(XMoveFileWithProgress((tmp / "missing").c_str(), sameText.c_str(), false, false, nullptr, 0),
              kXErrFailed);
}

TEST_F(CrossDeviceTest, MoveFileAcrossFileSystemsCopiesThenRemovesTheSource)
{
    std::string const source = Make("far.bin", std::string(100000, 'f'));
    std::string const destination = other / "far.bin";
    // Permissions are set explicitly so the check below does not depend on the umask; the copy
    // across devices must keep 0640.
    ASSERT_EQ(chmod(source.c_str(), 0640), 0);
    EXPECT_EQ(XMoveFile(source.c_str(), destination.c_str(), false, false), kXNoErr);
    EXPECT_FALSE(TempFolder::Exists(source));
    EXPECT_EQ(TempFolder::Read(destination), std::string(100000, 'f'));
    struct stat info;
    ASSERT_EQ(stat(destination.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(CrossDeviceTest, MoveOntoAnExistingNameOnAnotherFileSystemFailsAndTouchesNeitherFile)
{
    std::string const source = Make("far.txt", "new");
    std::string const destination = other / "far.txt";
    TempFolder::Write(destination, "old");
    EXPECT_EQ(XMoveFile(source.c_str(), destination.c_str(), false, false), kXErrFailed);
    EXPECT_EQ(TempFolder::Read(source), "new");
    EXPECT_EQ(TempFolder::Read(destination), "old");
    // The destination folder must hold only the old file afterwards, with no partial copy beside
    // it.
    EXPECT_EQ(TempFolder::Names(other.Path()), std::vector<std::string>{"far.txt"});
}

TEST_F(CrossDeviceTest, MoveFileThatCannotBePlacedKeepsTheSource)
{
    std::string const source = Make("stay.txt", "precious");
    std::string const blocked = other / "blocked";
    // The child makes blocked a non-empty folder, which a file cannot replace, so the move fails
    // after the copy step would have started.
    TempFolder::MakeFolder(blocked + "/child");   // a non-empty folder cannot be replaced by a file
    EXPECT_EQ(XMoveFile(source.c_str(), blocked.c_str(), false, false), kXErrFailed);
    EXPECT_EQ(TempFolder::Read(source), "precious");
    // The failed move leaves neither a copy nor a temporary file in the other folder.
    EXPECT_EQ(TempFolder::Names(other.Path()), std::vector<std::string>{"blocked"});
}

// ---- Moving folders -----------------------------------------------------------------------

class FolderMoveTest : public FileUtilsTest
{
protected:
    // tree/a.txt, tree/sub/b.txt
    std::string MakeTree(std::string const& name)
    {
        // Builds name/a.txt containing "A" and name/sub/b.txt containing "B", and returns the path
        // of name.
        std::string const root = Folder(name);
        Folder(name + "/sub");
        Make(name + "/a.txt", "A");
        Make(name + "/sub/b.txt", "B");
        return root;
    }
};

TEST_F(FolderMoveTest, MoveDirectoryMovesTheFolderIntoTheTarget)
{
    std::string const source = MakeTree("tree");
    std::string const target = Folder("target");
    // The source lands inside the target under its own name, as target/tree, not in place of
    // target.
    EXPECT_EQ(XMoveDirectory(source.c_str(), target.c_str(), false, false), kXNoErr);
    EXPECT_FALSE(TempFolder::Exists(source));
    EXPECT_EQ(TempFolder::Read(target + "/tree/a.txt"), "A");
    EXPECT_EQ(TempFolder::Read(target + "/tree/sub/b.txt"), "B");
}

TEST_F(FolderMoveTest, MoveDirectoryWithCopyFlagKeepsTheSource)
{
    std::string const source = MakeTree("tree");
    std::string const target = Folder("target");
    EXPECT_EQ(XMoveDirectory(source.c_str(), target.c_str(), true, false), kXNoErr);
    EXPECT_EQ(TempFolder::Read(source + "/sub/b.txt"), "B");
    EXPECT_EQ(TempFolder::Read(target + "/tree/sub/b.txt"), "B");
}

TEST_F(FolderMoveTest, MoveDirectoryMergesIntoAFolderOfTheSameName)
{
    // Both the move and the copy are checked. Each pass builds its own tree and uses its own
    // target folder, so the passes do not see each other's results.
    for (bool copy : {false, true})
    {
        std::string const source = MakeTree("tree");
        std::string const target = Folder(copy ? "copies" : "moves");
        Folder((copy ? "copies" : "moves") + std::string("/tree/sub"));
        TempFolder::Write(target + "/tree/a.txt", "old A");
        TempFolder::Write(target + "/tree/sub/own.txt", "own");
        // A folder of the same name already in the target is merged. Files with the same name are
        // overwritten, files only in the target are kept, and the source is removed only when
        // moving.
        EXPECT_EQ(XMoveDirectory(source.c_str(), target.c_str(), copy, false), kXNoErr);
        EXPECT_EQ(TempFolder::Read(target + "/tree/a.txt"), "A");
        EXPECT_EQ(TempFolder::Read(target + "/tree/sub/b.txt"), "B");
        EXPECT_EQ(TempFolder::Read(target + "/tree/sub/own.txt"), "own");
        EXPECT_EQ(TempFolder::Exists(source), copy);
        // Removing the copy's source lets the next pass make the tree again.
        XDeleteDirectoryRecursive(source.c_str());
    }
}

TEST_F(FolderMoveTest, MoveDirectoryIntoItselfIsRefused)
{
    std::string const source = MakeTree("tree");
    for (bool copy : {false, true})
    {
        EXPECT_EQ(XMoveDirectory(source.c_str(), source.c_str(), copy, false), kXErrFailed);
        // Moving a folder onto itself or into one of its own subfolders fails, and no nested
        // tree/sub/tree is left behind.
        EXPECT_EQ(XMoveDirectory(source.c_str(), (source + "/sub").c_str(), copy, false), kXErrFailed);
    }
    EXPECT_EQ(TempFolder::Read(source + "/sub/b.txt"), "B");
    EXPECT_FALSE(TempFolder::Exists(source + "/sub/tree"));
}

TEST_F(FolderMoveTest, MoveDirectoryToWhereItAlreadyIsChangesNothing)
{
    std::string const source = MakeTree("tree");
    // The target is the folder's own parent. Moving there succeeds and changes nothing, while
    // copying fails because the copy would land on the source.
    EXPECT_EQ(XMoveDirectory(source.c_str(), tmp.Path().c_str(), false, false), kXNoErr);
    EXPECT_EQ(XMoveDirectory(source.c_str(), tmp.Path().c_str(), true, false), kXErrFailed);
    EXPECT_EQ(TempFolder::Read(source + "/sub/b.txt"), "B");
}

TEST_F(FolderMoveTest, MoveDirectoryRefusesBadArguments)
{
    std::string const source = MakeTree("tree");
    std::string const file = Make("file", "x");
    std::string const target = Folder("target");
    std::string const missing = tmp / "missing";
    struct Case
    {
        char const* source;
        char const* target;
        XStatus expected;
    } const cases[] = {
        {nullptr, target.c_str(), kXErrBadArg},
        {source.c_str(), nullptr, kXErrBadArg},
        {missing.c_str(), target.c_str(), kXErrFailed},
        {file.c_str(), target.c_str(), kXErrFailed},
        {source.c_str(), missing.c_str(), kXErrFailed},
        {source.c_str(), file.c_str(), kXErrFailed},
    };
    // Each case fails without touching the source tree: null arguments are bad arguments, and a
    // missing source or target, a file given as source, or a file given as target all fail.
    for (Case const& c : cases)
        EXPECT_EQ(XMoveDirectory(c.source, c.target, false, false), c.expected);
    EXPECT_EQ(TempFolder::Read(source + "/a.txt"), "A");
}

TEST_F(FolderMoveTest, MoveDirectoryOntoAFileOfTheSameNameFailsAndKeepsBoth)
{
    std::string const source = MakeTree("tree");
    std::string const target = Folder("target");
    TempFolder::Write(target + "/tree", "a file");
    // A file named like the source folder in the target blocks the move, and both the file and the
    // source tree survive.
    EXPECT_EQ(XMoveDirectory(source.c_str(), target.c_str(), false, false), kXErrFailed);
    EXPECT_EQ(TempFolder::Read(target + "/tree"), "a file");
    EXPECT_EQ(TempFolder::Read(source + "/a.txt"), "A");
}

TEST_F(CrossDeviceTest, MoveDirectoryAcrossFileSystemsCopiesThenRemovesTheSource)
{
    Folder("tree/sub");
    Make("tree/a.txt", "A");
    Make("tree/sub/b.txt", "B");
    // The link is relative, pointing at the file beside it. After the move, reading it in the new
    // place must still give "A".
    ASSERT_EQ(symlink("a.txt", (tmp / "tree/link").c_str()), 0);
    EXPECT_EQ(XMoveDirectory((tmp / "tree").c_str(), other.Path().c_str(), false, false), kXNoErr);
    EXPECT_FALSE(TempFolder::Exists(tmp / "tree"));
    EXPECT_EQ(TempFolder::Read(other / "tree/sub/b.txt"), "B");
    EXPECT_EQ(TempFolder::Read(other / "tree/link"), "A");
}

// ---- Renaming -----------------------------------------------------------------------------

TEST_F(FileUtilsTest, RenameFileRenamesFilesAndFolders)
{
    std::string const file = Make("old.txt", "f");
    std::string const folder = Folder("oldfolder");
    // Renaming works for both files and folders. The third argument is true for the file and false
    // for the folder.
    EXPECT_EQ(XRenameFile(file.c_str(), (tmp / "new.txt").c_str(), true), kXNoErr);
    EXPECT_EQ(TempFolder::Read(tmp / "new.txt"), "f");
    EXPECT_EQ(XRenameFile(folder.c_str(), (tmp / "newfolder").c_str(), false), kXNoErr);
    EXPECT_TRUE(XDirectoryExists((tmp / "newfolder").c_str()));
}

TEST_F(FileUtilsTest, RenameFileNeverReplacesAnExistingItem)
{
    std::string const a = Make("a.txt", "A");
    std::string const b = Make("b.txt", "B");
    // b.txt exists, so renaming onto it fails, and both files keep their content.
    XStatus status = XRenameFile(a.c_str(), b.c_str(), true);
    EXPECT_NE(status, kXNoErr);
    EXPECT_TRUE(XFailed(status));
    EXPECT_EQ(TempFolder::Read(a), "A");
    EXPECT_EQ(TempFolder::Read(b), "B");
}

TEST_F(FileUtilsTest, RenameFileReportsFailures)
{
    EXPECT_TRUE(XFailed(XRenameFile((tmp / "missing").c_str(), (tmp / "x").c_str(), true)));
    EXPECT_EQ(XRenameFile(nullptr, "x", true), kXErrBadArg);
    EXPECT_EQ(XRenameFile("x", nullptr, true), kXErrBadArg);
    // Renaming a folder that does not exist fails.
    EXPECT_EQ(XRenameDirectory((tmp / "a").c_str(), (tmp / "b").c_str(), false, false), kXErrFailed);
}

// ---- Folder queries -----------------------------------------------------------------------

TEST_F(FileUtilsTest, SizeAndCountQueriesAnswerZeroWhenTheyCannotTell)
{
    std::string const file = Make("file.bin", std::string(1234, 'z'));
    std::string const folder = Folder("folder");
    Make("folder/one", "1");
    Make("folder/.two", "2");
    Folder("folder/three");
    // A file's size is its byte count and it counts no entries. A folder's size is 0 and its count
    // covers every entry, including names starting with a dot and subfolders. Paths that do not
    // exist, and the empty path, give 0 for both.
    struct Case
    {
        std::string path;
        int64_t size;
        int32_t count;
    } const cases[] = {
        {file, 1234, 0},
        {folder, 0, 3},
        {tmp / "missing", 0, 0},
        {"", 0, 0},
    };
    for (Case const& c : cases)
    {
        XString path(c.path.c_str());
        EXPECT_EQ(XGetFileSize(path), c.size) << c.path;
        EXPECT_EQ(XCountFiles(path), c.count) << c.path;
    }
}

TEST_F(FileUtilsTest, FolderNamesListsOnlySubFoldersInNameOrder)
{
    Folder("list/beta");
    Folder("list/Alpha");
    Folder("list/gamma");
    Make("list/afile", "x");
    // A link to a folder is not listed, and neither is the plain file, so only the three real
    // subfolders appear.
    ASSERT_EQ(symlink((tmp / "list/beta").c_str(), (tmp / "list/link").c_str()), 0);
    XString folder((tmp / "list").c_str());
    XString out("stale");
    // The output replaces the old text "stale". Each name ends with "\r\n", and the names appear
    // in name order.
    EXPECT_EQ(GetDirectoryFolderNames(folder, out), kXNoErr);
    EXPECT_STREQ(out.CStr(), "Alpha\r\nbeta\r\ngamma\r\n");

    XString missing((tmp / "missing").c_str());
    // A folder that does not exist is not an error; the output is simply emptied.
    EXPECT_EQ(GetDirectoryFolderNames(missing, out), kXNoErr);
    EXPECT_STREQ(out.CStr(), "");
}

TEST_F(FileUtilsTest, FileNamesListingFillsNothing)
{
    Make("file", "x");
    XString out("unchanged");
    // The call succeeds but leaves the output exactly as it was, even with a matching file
    // present.
    EXPECT_EQ(GetDirectoryFileNames(XString(tmp.Path().c_str()), out, XString("*")), kXNoErr);
    EXPECT_STREQ(out.CStr(), "unchanged");
}

} // namespace
