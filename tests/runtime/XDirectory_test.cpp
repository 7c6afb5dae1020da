/*
 * Tests directory listing, mount-table parsing and the folder operations of file entries against a
 * real temporary folder. Before each test, DirectoryTest fills a fresh TempFolder with b.dat (5
 * bytes), a.txt (3 bytes), C.TXT (empty) and a folder sub holding inner.txt (7 bytes). NamesOf
 * turns a listing into its entry names in index order. The XDirectory tests check ordering, the
 * name filter, refreshing, bad indexes, empty paths, going up and deleting. The XMountTable tests
 * feed mount-table text and probe functions to Parse and check the volumes and drive types that
 * come out; the last group checks folder size and recursive collection of entries.
 */
#include "runtime/XDirectory.h"

#include "foundation/XList.h"
#include "runtime/XFileEntry.h"
#include "runtime/XMountTable.h"

#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// An entry whose GetEntry call fails is skipped, not recorded, so a short result can mean fewer
// entries or failed lookups.
std::vector<std::string> NamesOf(XDirectory const& listing)
{
    std::vector<std::string> names;
    XFileEntry entry;
    for (int32_t i = 0; i < listing.CountEntries(); ++i)
        if (listing.GetEntry(entry, static_cast<unsigned int>(i)) == kXNoErr)
            names.push_back(entry.GetFileName().CStr());
    return names;
}

class DirectoryTest : public ::testing::Test
{
protected:
    // C.TXT is upper case, and the expected orders below put it before a.txt, as a byte-wise name
    // comparison would.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.IsValid());
        TempFolder::Write(tmp / "b.dat", "12345");
        TempFolder::Write(tmp / "a.txt", "abc");
        TempFolder::Write(tmp / "C.TXT", "");
        TempFolder::MakeFolder(tmp / "sub");
        TempFolder::Write(tmp / "sub/inner.txt", "1234567");
    }

    // Converts the temp folder's std::string path into the toolkit string type that XFileEntry
    // takes.
    XString Path() const { return XString(tmp.Path().c_str()); }

    TempFolder tmp;
};

TEST_F(DirectoryTest, ListsTheFolderItemsByNameWithFolderFlags)
{
    XDirectory listing(tmp.Path().c_str(), true, "*", false);
    EXPECT_TRUE(listing.IsValid());
    // Folders are sorted in with files rather than grouped first, so sub comes last by name, at
    // index 3.
    EXPECT_EQ(NamesOf(listing), (std::vector<std::string>{"C.TXT", "a.txt", "b.dat", "sub"}));

    XFileEntry entry;
    ASSERT_EQ(listing.GetEntry(entry, 3), kXNoErr);
    EXPECT_TRUE(entry.IsDirectory());
    EXPECT_STREQ(entry.GetFullPath().CStr(), (tmp / "sub").c_str());
    ASSERT_EQ(listing.GetEntry(entry, 1), kXNoErr);
    EXPECT_FALSE(entry.IsDirectory());
}

TEST_F(DirectoryTest, FilterPicksFilesAndAlwaysKeepsFolders)
{
    struct Case
    {
        char const* filter;
        std::vector<std::string> names;
    };
    // The cases show the filter rules. "*", an empty filter and null all list everything. A bare
    // extension matches with or without a leading dot, and "txt" also picks C.TXT, so extension
    // matching ignores case. "*.dat" and "a.*" work as patterns. sub is listed under every filter,
    // even one that matches no file.
    Case const cases[] = {
        {"*", {"C.TXT", "a.txt", "b.dat", "sub"}},
        {"", {"C.TXT", "a.txt", "b.dat", "sub"}},
        {nullptr, {"C.TXT", "a.txt", "b.dat", "sub"}},
        {".txt", {"C.TXT", "a.txt", "sub"}},
        {"txt", {"C.TXT", "a.txt", "sub"}},
        {"*.dat", {"b.dat", "sub"}},
        {"a.*", {"a.txt", "sub"}},
        {"wav", {"sub"}},
    };
    for (Case const& c : cases)
    {
        XDirectory listing(tmp.Path().c_str(), true, c.filter, false);
        EXPECT_EQ(NamesOf(listing), c.names) << (c.filter ? c.filter : "(null)");
    }
}

// A listing is a snapshot: the file written after construction is not counted (4) until Refresh
// rescans the folder (5).
TEST_F(DirectoryTest, RefreshSeesItemsAddedSinceTheLastScan)
{
    XDirectory listing(tmp.Path().c_str(), true, "*", false);
    TempFolder::Write(tmp / "new.txt", "");
    EXPECT_EQ(listing.CountEntries(), 4);
    EXPECT_EQ(listing.Refresh(true, "*", false), kXNoErr);
    EXPECT_EQ(listing.CountEntries(), 5);
}

// Index 4 is one past the last of the four entries, and 0xFFFFFFFF checks the largest unsigned
// index. Both fail and leave out with its /kept path.
TEST_F(DirectoryTest, BadIndexLeavesTheOutputAsItWas)
{
    XDirectory listing(tmp.Path().c_str(), true, "*", false);
    XFileEntry out(XString("/kept"));
    EXPECT_EQ(listing.GetEntry(out, 4), kXErrFailed);
    EXPECT_EQ(listing.GetEntry(out, 0xFFFFFFFFu), kXErrFailed);
    EXPECT_STREQ(out.GetFullPath().CStr(), "/kept");
}

// A folder that does not exist still makes a valid listing with no entries, while an empty path is
// invalid; both list nothing.
TEST_F(DirectoryTest, MissingOrEmptyPathGivesAnEmptyListing)
{
    XDirectory missing((tmp / "nothing-here").c_str(), true, "*", false);
    EXPECT_EQ(missing.CountEntries(), 0);
    EXPECT_TRUE(missing.IsValid());

    XDirectory empty("", true, "*", false);
    EXPECT_EQ(empty.CountEntries(), 0);
    EXPECT_FALSE(empty.IsValid());
}

// A listing built from a file's entry is invalid and empty, while one built from a folder's entry
// lists that folder's content.
TEST_F(DirectoryTest, ListingOfAFileEntryStaysPathlessAndEmpty)
{
    XDirectory ofFile(XFileEntry(XString((tmp / "a.txt").c_str())));
    EXPECT_FALSE(ofFile.IsValid());
    EXPECT_EQ(ofFile.CountEntries(), 0);

    XDirectory ofFolder(XFileEntry(XString((tmp / "sub").c_str())));
    EXPECT_EQ(NamesOf(ofFolder), (std::vector<std::string>{"inner.txt"}));
}

TEST(DirectoryPath, UpGoesToTheParentOrToTheDriveList)
{
    struct Case
    {
        char const* path;
        char const* parent;
    };
    // cdUp drops the last part, so /usr/local gives /usr, but /usr gives an empty path rather than
    // "/". The root, the relative a and a/ all lead to "Root"; cdUp returns true in every case.
    Case const cases[] = {
        {"/usr/local", "/usr"},
        {"/usr", ""},
        {"/", "Root"},
        {"a", "Root"},
        {"a/", "Root"},
    };
    for (Case const& c : cases)
    {
        XDirectory listing(c.path, true, "*", false);
        EXPECT_TRUE(listing.cdUp());
        EXPECT_STREQ(listing.GetPath().CStr(), c.parent) << c.path;
    }
}

// Without recursion, deleting a folder that still holds inner.txt fails and leaves the folder on
// disk; with recursion it removes the folder and its content.
TEST_F(DirectoryTest, DeleteRemovesTheFolderOnlyRecursivelyWhenItHasItems)
{
    XDirectory listing((tmp / "sub").c_str(), true, "*", false);
    EXPECT_NE(listing.Delete(false), kXNoErr);
    EXPECT_TRUE(TempFolder::Exists(tmp / "sub"));
    EXPECT_EQ(listing.Delete(true), kXNoErr);
    EXPECT_FALSE(TempFolder::Exists(tmp / "sub"));
}

// Every entry of the drive list must be a folder with a drive type, and "/" must be among them as
// a hard disk.
TEST(DirectoryRoot, DriveListHoldsTheMountedVolumesWithTheSystemRoot)
{
    XDirectory drives(kRootDriveStr, true, "*", false);
    ASSERT_GT(drives.CountEntries(), 0);
    bool sawRoot = false;
    XFileEntry entry;
    for (int32_t i = 0; i < drives.CountEntries(); ++i)
    {
        ASSERT_EQ(drives.GetEntry(entry, static_cast<unsigned int>(i)), kXNoErr);
        EXPECT_TRUE(entry.IsDirectory()) << entry.GetFullPath().CStr();
        EXPECT_NE(entry.GetDriveType(), kXDriveNone);
        if (entry.GetFullPath() == "/")
        {
            sawRoot = true;
            EXPECT_EQ(entry.GetDriveType(), kXDriveHardDisk);
        }
    }
    EXPECT_TRUE(sawRoot);
}

// ---- The mount table ----------------------------------------------------------------------

bool AnyFolder(char const*) { return true; }
// Probe functions for Parse. AnyFolder and NoFolder answer the "is this mount point a folder" test
// with yes or no for every path. UsbIsRemovable marks a device as removable when its name starts
// with /dev/sdb.
bool NoFolder(char const*) { return false; }
bool UsbIsRemovable(char const* device) { return std::strncmp(device, "/dev/sdb", 8) == 0; }

TEST(MountTable, EachMountGetsTheDriveTypeOfWhatItStandsOn)
{
    struct Case
    {
        char const* line;
        char const* path;      // null: no volume
        XDriveType type;
    };
    // The cases show several rules. Octal escapes in mount points are decoded (\040 becomes a
    // space), and a trailing slash is dropped. /dev/sdb counts as removable through the probe,
    // while /dev/sdd counts as removable from being mounted under /media or /run/media. The
    // file-system type tells a CD (iso9660) from a DVD (udf) and marks nfs4 and cifs as network.
    // proc, tmpfs, sysfs, a squashfs loop mount and unparsable text give no volume.
    Case const cases[] = {
        {"/dev/sda2 / ext4 rw,relatime 0 0", "/", kXDriveHardDisk},
        {"overlay / overlay rw 0 0", "/", kXDriveHardDisk},
        {"/dev/nvme0n1p1 /boot/efi vfat rw 0 0", "/boot/efi", kXDriveHardDisk},
        {"/dev/sdb1 /mnt/stick vfat rw 0 0", "/mnt/stick", kXDriveRemovable},
        {"/dev/sdd1 /media/me/USB\\040DISK ext4 rw 0 0", "/media/me/USB DISK", kXDriveRemovable},
        {"/dev/sdd2 /run/media/me/BACKUP ext4 rw 0 0", "/run/media/me/BACKUP", kXDriveRemovable},
        {"/dev/sr0 /media/cdrom iso9660 ro 0 0", "/media/cdrom", kXDriveOpticalCD},
        {"/dev/sr0 /media/dvd udf ro 0 0", "/media/dvd", kXDriveOpticalDVD},
        {"/dev/fd0 /mnt/floppy vfat rw 0 0", "/mnt/floppy", kXDriveFloppy},
        {"server:/export /mnt/share nfs4 rw 0 0", "/mnt/share", kXDriveNetwork},
        {"//nas/music /mnt/music cifs rw 0 0", "/mnt/music", kXDriveNetwork},
        {"/dev/sdc1 /mnt/My\\040Disk/ ext4 rw 0 0", "/mnt/My Disk", kXDriveHardDisk},
        {"proc /proc proc rw 0 0", nullptr, kXDriveNone},
        {"tmpfs /run tmpfs rw 0 0", nullptr, kXDriveNone},
        {"sysfs /sys sysfs rw 0 0", nullptr, kXDriveNone},
        {"/dev/loop3 /snap/core/1 squashfs ro 0 0", nullptr, kXDriveNone},
        {"garbage", nullptr, kXDriveNone},
        // An escaped NUL ends the name wherever it is passed on: no volume "/media/" (a
        // second name for /media), no second root, no device "/dev/sdb".
        {"/dev/sdb1 /media/\\000. vfat rw 0 0", nullptr, kXDriveNone},
        {"/dev/sda1 /\\000 ext4 rw 0 0", nullptr, kXDriveNone},
        {"/dev/sdb\\0001 /mnt/stick vfat rw 0 0", nullptr, kXDriveNone},
    };
    // AnyFolder lets every mount point pass the folder test, so only the line itself decides the
    // result.
    XMountTable::Probes const probes{AnyFolder, UsbIsRemovable};
    for (Case const& c : cases)
    {
        std::vector<XMountedVolume> const volumes = XMountTable::Parse(c.line, probes);
        if (c.path == nullptr)
        {
            EXPECT_TRUE(volumes.empty()) << c.line;
            continue;
        }
        ASSERT_EQ(volumes.size(), 1u) << c.line;
        EXPECT_STREQ(volumes[0].path.CStr(), c.path) << c.line;
        EXPECT_EQ(volumes[0].type, c.type) << c.line;
    }
}

TEST(MountTable, OnlyAMountPointHasADriveType)
{
    char const* const table =
        "/dev/sda1 / ext4 rw 0 0\n"
        "/dev/sdb1 /media/me/Card ext4 rw 0 0\n"
        "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
        "server:/d /mnt/share nfs rw 0 0\n";
    // DriveTypeAt answers only for a path that names a mount point exactly, case included, with
    // trailing slashes ignored. Paths inside or above a volume, a prefix such as /media/me/Car, an
    // empty path and null all give kXDriveNone.
    std::vector<XMountedVolume> const volumes = XMountTable::Parse(table, {AnyFolder, UsbIsRemovable});
    struct Case
    {
        char const* path;
        XDriveType type;
    } const cases[] = {
        {"/", kXDriveHardDisk},
        {"/media/me/Card", kXDriveRemovable},
        {"/media/me/Card/", kXDriveRemovable},
        {"/media/me/Card//", kXDriveRemovable},
        {"/media/cdrom", kXDriveOpticalCD},
        {"/mnt/share/", kXDriveNetwork},
        {"/media/me/Card/Photos", kXDriveNone},   // inside a volume
        {"/media/me", kXDriveNone},               // above one
        {"/media/me/card", kXDriveNone},          // mount points are named exactly
        {"/media/me/Car", kXDriveNone},
        {"", kXDriveNone},
        {nullptr, kXDriveNone},
    };
    for (Case const& c : cases)
        EXPECT_EQ(XMountTable::DriveTypeAt(c.path, volumes), c.type) << (c.path ? c.path : "(null)");
}

TEST(MountTable, LaterMountOverTheSamePointWinsAndFileMountsAreNoVolumes)
{
    char const* const table =
        "/dev/sda1 / ext4 rw 0 0\n"
        "/dev/sda3 /data ext4 rw 0 0\n"
        "/dev/sda1 /etc/hosts ext4 rw 0 0\n"
        "server:/d /data nfs rw 0 0\n";
    // A lambda with no capture converts to the plain function pointer that the probe field takes.
    // It rejects only /etc/hosts, so that mount is dropped as not being a folder.
    bool (*onlyFolders)(char const*) = [](char const* path) { return std::strcmp(path, "/etc/hosts") != 0; };
    // The removable probe is null here, and Parse still works. The later nfs mount on /data
    // supplies both the device and the type of the single /data volume.
    std::vector<XMountedVolume> const volumes = XMountTable::Parse(table, {onlyFolders, nullptr});
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_STREQ(volumes[0].path.CStr(), "/");
    EXPECT_STREQ(volumes[1].path.CStr(), "/data");
    EXPECT_EQ(volumes[1].type, kXDriveNetwork);
    EXPECT_STREQ(volumes[1].device.CStr(), "server:/d");   // what is mounted there now

    // The root needs no folder test: it is always there.
    EXPECT_EQ(XMountTable::Parse("/dev/sda1 / ext4 rw 0 0", {NoFolder, nullptr}).size(), 1u);
}

// ---- Folder operations of the file entry --------------------------------------------------

TEST_F(DirectoryTest, FolderSizeOfTheWholeTreeSumsTheFilesDirectlyInside)
{
    // A non-recursive size of a folder is 0. The recursive size counts only the files directly
    // inside; adding inner.txt's 7 bytes would have made 15.
    XFileEntry folder(Path());
    EXPECT_EQ(folder.GetSize(false), 0.0);
    EXPECT_EQ(folder.GetSize(true), 8.0);   // a.txt 3 + b.dat 5 + C.TXT 0; sub counts 0
}

struct Visits
{
    std::vector<std::string> folders;
    // The intptr_t cookie carries a Visits pointer, which Record casts back to append each visited
    // folder's path.
    static void Record(char const* path, intptr_t self) { reinterpret_cast<Visits*>(self)->folders.push_back(path); }
};

TEST_F(DirectoryTest, AllEntriesOfAFolderAreItsFilesDepthFirst)
{
    XList<XFileEntry> files;
    Visits visits;
    // Recursion collects files only, never folders. The top folder's files come first in name
    // order, then sub's, and the callback sees the top folder before sub.
    XFileEntry(Path()).GetAllEntriesInDirectory(files, Visits::Record, reinterpret_cast<intptr_t>(&visits), true);

    std::vector<std::string> names;
    for (XFileEntry const* entry : files)
        names.push_back(entry->GetFileName().CStr());
    EXPECT_EQ(names, (std::vector<std::string>{"C.TXT", "a.txt", "b.dat", "inner.txt"}));
    EXPECT_EQ(visits.folders, (std::vector<std::string>{tmp.Path(), tmp / "sub"}));
    // The list holds the collected entries as pointers, and the test frees them with
    // DeleteAllMembers.
    files.DeleteAllMembers();
}

TEST_F(DirectoryTest, AllEntriesWithoutRecursionTakeOnlyAFileItself)
{
    XList<XFileEntry> files;
    // Without recursion, a folder yields nothing, while a file entry yields just itself.
    XFileEntry(Path()).GetAllEntriesInDirectory(files, nullptr, 0, false);
    EXPECT_EQ(files.GetCount(), 0u);

    XFileEntry(XString((tmp / "a.txt").c_str())).GetAllEntriesInDirectory(files, nullptr, 0, false);
    ASSERT_EQ(files.GetCount(), 1u);
    EXPECT_STREQ(files.GetItem(0)->GetFileName().CStr(), "a.txt");
    files.DeleteAllMembers();
}

TEST_F(DirectoryTest, AllEntriesEndAtALinkThatPointsBackUp)
{
    // sub/loop links back to the top folder. A count of 4 means the walk neither looped nor took
    // any file a second time through the link.
    ASSERT_EQ(symlink(tmp.Path().c_str(), (tmp / "sub/loop").c_str()), 0);
    XList<XFileEntry> files;
    XFileEntry(Path()).GetAllEntriesInDirectory(files, nullptr, 0, true);
    EXPECT_EQ(files.GetCount(), 4u);
    files.DeleteAllMembers();
}

} // namespace
