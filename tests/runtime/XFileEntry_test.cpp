/*
 * Tests single file entries, both on real files in a fresh TempFolder per test and on bare paths
 * that need no disk. The checks cover what an entry reports about itself: folder flag, drive type,
 * type name, dates, size, name and extension. They also cover date texts being cached and carried
 * by assignment and copy, case-insensitive equality, existence checked against the kind of item
 * the entry was made with, input and output streams, write access, operations that do nothing, and
 * storage in XArray and XList. LooksLikeToolkitDate checks the format of a date text without
 * pinning the date itself.
 */
#include "runtime/XFileEntry.h"

#include "foundation/XArrays.h"
#include "foundation/XFile.h"
#include "foundation/XList.h"

#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

class FileEntryTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(tmp.IsValid()); }

    TempFolder tmp;
};

// %n stores how many characters were consumed, so comparing it with Length rejects trailing text.
// %2s after the seconds takes the am/pm suffix, and the hour must lie between 1 and 12.
bool LooksLikeToolkitDate(XString const& text)
{
    // "7 Mar 2026 3:05:09pm"
    int day = 0, year = 0, hour = 0, minute = 0, second = 0;
    char month[4] = {0};
    char half[3] = {0};
    int used = 0;
    if (std::sscanf(text.CStr(), "%d %3s %d %d:%2d:%2d%2s%n", &day, month, &year, &hour, &minute, &second, half, &used) != 7)
        return false;
    return used == text.Length() && day >= 1 && day <= 31 && hour >= 1 && hour <= 12 &&
           (std::string(half) == "am" || std::string(half) == "pm");
}

// A plain folder has no drive type and reports "File" as its type name, unlike "/", which reports
// "Hard Disk". Its date texts are a single space, and its size is 0 either way.
TEST_F(FileEntryTest, EntryOfAFolderIsAFolderAndNoDrive)
{
    XFileEntry entry(XString(tmp.Path().c_str()));
    EXPECT_TRUE(entry.IsDirectory());
    EXPECT_EQ(entry.GetDriveType(), kXDriveNone);
    EXPECT_STREQ(entry.GetTypeName(), "File");
    EXPECT_STREQ(XFileEntry(XString("/")).GetTypeName(), "Hard Disk");
    EXPECT_STREQ(entry.GetCreationDate().CStr(), " ");
    EXPECT_STREQ(entry.GetModDate().CStr(), " ");
    EXPECT_EQ(entry.GetSize(false), 0.0);
    EXPECT_EQ(entry.GetSize(true), 0.0);
    EXPECT_TRUE(entry.Exists());
}

// The file holds 4321 bytes of 'r', and with two dots in report.final.txt the extension is only
// what follows the last one.
TEST_F(FileEntryTest, EntryOfAFileKnowsItsNameSizeAndDates)
{
    std::string const path = tmp / "report.final.txt";
    TempFolder::Write(path, std::string(4321, 'r'));
    XFileEntry entry(XString(path.c_str()));
    EXPECT_FALSE(entry.IsDirectory());
    EXPECT_TRUE(entry.Exists());
    EXPECT_STREQ(entry.GetFullPath().CStr(), path.c_str());
    EXPECT_STREQ(entry.GetFileName().CStr(), "report.final.txt");
    EXPECT_STREQ(entry.GetDisplayName().CStr(), "report.final.txt");
    EXPECT_STREQ(entry.GetExtension().CStr(), "txt");
    EXPECT_EQ(entry.GetSize(false), 4321.0);
    EXPECT_TRUE(LooksLikeToolkitDate(entry.GetModDate())) << entry.GetModDate().CStr();
    EXPECT_TRUE(LooksLikeToolkitDate(entry.GetCreationDate())) << entry.GetCreationDate().CStr();
}

TEST_F(FileEntryTest, DateTextsAreKeptOnceAsked)
{
    std::string const path = tmp / "dated.txt";
    TempFolder::Write(path, "x");
    XFileEntry entry(XString(path.c_str()));
    XString const first = entry.GetModDate();
    // Sets the modification time to 400 days after the epoch, while UTIME_OMIT leaves the access
    // time alone. A fresh entry must then show different text, while the first entry keeps the
    // text it cached.
    struct timespec const old[2] = {{0, UTIME_OMIT}, {86400 * 400, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    EXPECT_STREQ(entry.GetModDate().CStr(), first.CStr());
    XFileEntry fresh(XString(path.c_str()));
    EXPECT_STRNE(fresh.GetModDate().CStr(), first.CStr());

    // Assigning a new path keeps the texts; a copy carries them.
    entry = XString((tmp / "other").c_str());
    EXPECT_STREQ(entry.GetModDate().CStr(), first.CStr());
    XFileEntry copy(entry);
    EXPECT_STREQ(copy.GetModDate().CStr(), first.CStr());
    EXPECT_STREQ(copy.GetFullPath().CStr(), (tmp / "other").c_str());
}

TEST(FileEntryNamesTest, PathPartsFollowTheLastSlashAndDot)
{
    struct Case
    {
        char const* path;
        char const* name;
        char const* extension;
        bool onRoot;
    } const cases[] = {
        {"/usr/local/lib/", "lib", "", false},
        {"/a/b.tar.gz", "b.tar.gz", "gz", false},
        {"/dir.d/plain", "plain", "d/plain", false},
        {"/", "", "", true},
        {"a/", "a", "", true},
        {"/usr", "usr", "", false},
        {"", "", "", true},
    };
    for (Case const& c : cases)
    {
        XFileEntry entry{XString(c.path)};
        EXPECT_STREQ(entry.GetFileName().CStr(), c.name) << c.path;
        EXPECT_STREQ(entry.GetExtension().CStr(), c.extension) << c.path;
        EXPECT_EQ(entry.IsOnDriveRoot(), c.onRoot) << c.path;
    }
}

// An entry with no path does not exist and is a plain "File", and so is a path that names nothing.
TEST(FileEntryNamesTest, EmptyEntryIsAPlainFile)
{
    XFileEntry entry;
    EXPECT_EQ(entry.GetDriveType(), kXDriveNone);
    EXPECT_STREQ(entry.GetTypeName(), "File");
    EXPECT_FALSE(entry.Exists());
    EXPECT_STREQ(XFileEntry(XString("/no/such/path")).GetTypeName(), "File");
}

// Equality compares full paths without regard to case, but a path that is longer by one character
// still differs.
TEST(FileEntryNamesTest, EntriesWithPathsDifferingOnlyInCaseAreEqual)
{
    EXPECT_TRUE(XFileEntry(XString("/Tmp/File.TXT")) == XFileEntry(XString("/tmp/file.txt")));
    EXPECT_FALSE(XFileEntry(XString("/tmp/file.txt")) == XFileEntry(XString("/tmp/file.txt2")));
    EXPECT_TRUE(XFileEntry(XString("/tmp/a")) != XFileEntry(XString("/tmp/b")));
}

// file was made while a regular file stood at the path. Once a folder replaces it, Exists is
// false, so Exists checks the kind recorded when the entry was made.
TEST_F(FileEntryTest, ExistsFollowsTheKindTheEntryWasMadeWith)
{
    std::string const path = tmp / "changes";
    TempFolder::Write(path, "x");
    XFileEntry file{XString(path.c_str())};
    std::remove(path.c_str());
    TempFolder::MakeFolder(path);
    EXPECT_FALSE(file.Exists());   // a folder now stands where the file was
    XFileEntry missing{XString((tmp / "missing").c_str())};
    EXPECT_FALSE(missing.Exists());
    EXPECT_FALSE(missing.IsDirectory());
}

TEST_F(FileEntryTest, OutputStreamMakesAMissingFile)
{
    std::string const path = tmp / "new.bin";
    XFileEntry entry{XString(path.c_str())};
    // The caller owns the returned stream, and unique_ptr deletes it.
    std::unique_ptr<XFile> out(entry.CreateOutputStream(0));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->Write("fresh", 5), 5u);
    EXPECT_EQ(out->Close(), kXNoErr);
    EXPECT_EQ(TempFolder::Read(path), "fresh");
}

TEST_F(FileEntryTest, OutputStreamStartsAnExistingFileAfresh)
{
    std::string const path = tmp / "old.bin";
    // The 20-byte content must be gone after writing 3 bytes, so the output stream truncates an
    // existing file.
    TempFolder::Write(path, "old and long content");
    XFileEntry entry{XString(path.c_str())};
    std::unique_ptr<XFile> out(entry.CreateOutputStream(0));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->Write("new", 3), 3u);
    out->Close();
    EXPECT_EQ(TempFolder::Read(path), "new");
}

// Opening a missing file for reading, or a folder for writing, gives null. The failed write leaves
// the folder in place, and a missing file's size is 0.
TEST_F(FileEntryTest, StreamsThatCannotOpenAreNull)
{
    XFileEntry missing{XString((tmp / "missing").c_str())};
    EXPECT_EQ(missing.CreateInputStream(), nullptr);
    XFileEntry folder{XString(tmp.Path().c_str())};
    EXPECT_EQ(folder.CreateOutputStream(0), nullptr);
    EXPECT_TRUE(XDirectoryExists(tmp.Path().c_str()));
    EXPECT_EQ(missing.GetSize(false), 0.0);
}

TEST_F(FileEntryTest, InputStreamReadsTheFile)
{
    std::string const path = tmp / "in.txt";
    TempFolder::Write(path, "abc");
    XFileEntry entry{XString(path.c_str())};
    std::unique_ptr<XFile> in(entry.CreateInputStream());
    ASSERT_NE(in, nullptr);
    char buffer[8] = {0};
    EXPECT_EQ(in->Read(buffer, 8), 3u);
    EXPECT_STREQ(buffer, "abc");
}

// A missing item is writable when its folder is, while an entry with no path has no write access.
TEST_F(FileEntryTest, WriteAccessOfMissingItemsFollowsTheirFolder)
{
    std::string const file = tmp / "w.txt";
    TempFolder::Write(file, "x");
    EXPECT_TRUE(XFileEntry(XString(file.c_str())).HasWriteAccess());
    EXPECT_TRUE(XFileEntry(XString((tmp / "not-yet").c_str())).HasWriteAccess());
    EXPECT_FALSE(XFileEntry().HasWriteAccess());
}

// Each of these operations returns false and leaves the disk unchanged. The sibling and child
// lookups return an empty entry with no path, no folder flag and no drive type.
TEST_F(FileEntryTest, UnsupportedOperationsDoNothing)
{
    std::string const path = tmp / "keep.txt";
    TempFolder::Write(path, "keep");
    XFileEntry entry{XString(path.c_str())};
    XFileEntry target{XString((tmp / "target.txt").c_str())};
    EXPECT_FALSE(entry.Create());
    EXPECT_FALSE(entry.CreateDirectory());
    EXPECT_FALSE(entry.DeleteFile());
    EXPECT_FALSE(entry.DeleteRecursively());
    EXPECT_FALSE(entry.MoveFileTo(target));
    EXPECT_FALSE(entry.CopyFileTo(target));
    EXPECT_EQ(TempFolder::Read(path), "keep");
    EXPECT_FALSE(TempFolder::Exists(tmp / "target.txt"));
    for (XFileEntry const& empty : {entry.GetNonexistentSibling(false), entry.GetChildFile(XString("x"))})
    {
        EXPECT_EQ(empty.GetFullPath().Length(), 0);
        EXPECT_FALSE(empty.IsDirectory());
        EXPECT_EQ(empty.GetDriveType(), kXDriveNone);
    }
}

TEST_F(FileEntryTest, EntriesLiveInListsAndArrays)
{
    std::string const path = tmp / "listed";
    TempFolder::Write(path, "x");
    XArray<XFileEntry> array;
    XList<XFileEntry> list;
    // Twenty appends make both containers grow while holding copies of one entry. The list holds
    // heap copies that it frees with DeleteAllMembers, and any list item equals any array item
    // because all of them share one path.
    for (int i = 0; i < 20; ++i)
    {
        XFileEntry entry{XString(path.c_str())};
        ASSERT_EQ(array.Append(entry), kXNoErr);
        list.AddTail(new XFileEntry(entry));
    }
    ASSERT_EQ(array.GetCount(), 20);
    EXPECT_STREQ(array[19].GetFileName().CStr(), "listed");
    EXPECT_EQ(list.GetCount(), 20u);
    EXPECT_TRUE(*list.GetItem(7) == array[3]);
    list.DeleteAllMembers();
    EXPECT_EQ(list.GetCount(), 0u);
}

} // namespace
