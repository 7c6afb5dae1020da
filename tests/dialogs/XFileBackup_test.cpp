// The backup job against real temporary folders: preparation, packing into disc images,
// writing the images and restoring them, and the ways each can fail. Every operation must
// end in exactly one outcome, a failure must never pass for success, and nothing the job
// backs up may be lost or changed.

#include "gui/dialogs/XFileBackup.h"

#include "foundation/XClock.h"
#include "gui/dialogs/XTaskThread.h"
#include "tests/dialogs/JobRecorder.h"
#include "tests/runtime/ChildRun.h"
#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

using Tree = std::map<std::string, std::string>;   // relative path -> bytes, regular files only

// Walks the folder recursively and keys each regular file by its path relative to the folder,
// holding its bytes. Links to files are skipped by the is_symlink check, so two snapshots are
// equal only when the same real files, under the same relative paths, hold the same bytes.
Tree Snapshot(std::string const& folder)
{
    Tree tree;
    for (auto const& item : std::filesystem::recursive_directory_iterator(folder))
        if (item.is_regular_file() && !item.is_symlink())
            tree[std::filesystem::relative(item.path(), folder).string()] = TempFolder::Read(item.path().string());
    return tree;
}

// Fills the string with a pattern set by position and seed, so files of one size but different
// seeds differ and a swapped or shifted file shows up. For example, byte 0 with seed 1 is 7919 &
// 0xFF = 239, and with seed 2 it is 15838 & 0xFF = 222.
std::string Bytes(size_t count, unsigned seed)
{
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((i * 131 + seed * 7919 + (i >> 7)) & 0xFF);
    return bytes;
}

// Each key may hold '/' separators, so the parent folders are created before the file is written;
// "sub/b1.wav" makes "sub" first.
void WriteTree(std::string const& root, Tree const& tree)
{
    for (auto const& [path, bytes] : tree)
    {
        std::filesystem::create_directories(std::filesystem::path(root + "/" + path).parent_path());
        TempFolder::Write(root + "/" + path, bytes);
    }
}

// Files of the given sizes that take no room on the disk: packing only looks at sizes.
void SparseFile(std::string const& path, off_t size)
{
    // Writing an empty file and then truncating it upward gives it the wanted size as a hole. A
    // failed truncate ends only this helper, through ASSERT_EQ, and leaves the calling test to go
    // on.
    TempFolder::Write(path, "");
    ASSERT_EQ(truncate(path.c_str(), size), 0);
}

// A job whose images hold a set number of bytes, so that a small tree spans several.
class SmallDiscBackup : public XFileBackup
{
public:
    // The capacity is what GetImageCapacity reports for every image. The default throwAtImage of
    // -1 is used where no case wants NewDiskImage to throw.
    explicit SmallDiscBackup(double capacity, int throwAtImage = -1)
        : XFileBackup("K52_Backup"), m_Capacity(capacity), m_ThrowAtImage(throwAtImage)
    {
    }
    // Waits for the job's work before the members it may still read are destroyed.
    ~SmallDiscBackup() override { WaitUntilFinished(); }

protected:
    double GetImageCapacity() const override { return m_Capacity; }
    // Throws when asked for the chosen image index; otherwise the base class makes the image. In
    // the packing-failure cases, capacity 10 with files of 4, 8 and 8 bytes puts "a" in image 0,
    // so image 1 is asked for and the throw happens.
    XDiskImage* NewDiskImage(int indexInSet) override
    {
        if (indexInSet == m_ThrowAtImage)
            throw std::runtime_error("no room for another image");
        return XFileBackup::NewDiskImage(indexInSet);
    }

private:
    double m_Capacity;
    int m_ThrowAtImage;
};

// Returns only the bare file names held by one image, so "sub/b2.wav" shows as "b2.wav". An index
// the job rejects, or a null image, gives an empty list.
std::vector<std::string> ImageFiles(XFileBackup const& job, unsigned int index)
{
    std::vector<std::string> names;
    XDiskImage* image = nullptr;
    if (job.GetDiskImage(index, &image) != kXNoErr || image == nullptr)
        return names;
    for (XFileEntry const* file : image->GetFiles())
        names.push_back(file->GetFileName().CStr());
    return names;
}

// The count starts at 0, and the status GetNumRequiredDiskImages returns is not checked.
unsigned int ImageCount(XFileBackup const& job)
{
    unsigned int count = 0;
    job.GetNumRequiredDiskImages(count);
    return count;
}

// Each test gets fresh source and image folders, a manual clock and a recorder of what the job
// reports.
class BackupTest : public ::testing::Test
{
protected:
    // Both temporary folders must exist before any test uses them.
    void SetUp() override { ASSERT_TRUE(source.IsValid() && images.IsValid()); }

    // The recorder watches the job before any file is added, so it hears every report from the
    // preparation. Outcome then gives what the job reported since the last query; the full-disk
    // scenarios below show it joining several, as "succeeded, succeeded".
    std::string Prepare(XFileBackup& job, std::vector<std::string> const& paths)
    {
        heard.Watch(job);
        for (std::string const& path : paths)
            job.AddFile(XFileEntry(XString(path.c_str())));
        job.PrepareForBackup();
        return heard.Outcome(job);
    }
    std::string Build(XFileBackup& job)
    {
        job.BuildDiskImages();
        return heard.Outcome(job);
    }
    // The info file name has to be set before PerformBackup, because the write checks it. Several
    // cases pass an empty name or a path here to make the write fail.
    std::string Write(XFileBackup& job, char const* infoFile = "backup.info")
    {
        job.SetBackupInfoFile(infoFile);
        job.PerformBackup(images.Path().c_str(), nullptr);
        return heard.Outcome(job);
    }
    // Restores one disc (image folder) on the task dialog's worker; its outcome.
    std::string Restore(XDiskImage& reader, std::string const& imageFolder)
    {
        if (reader.ParseIndexFile((imageFolder + "/backup.info").c_str()) != kXNoErr)
            return "unreadable index";
        XTaskThread thread(&reader);
        JobRecorder restored;
        thread.SucceededSignal.connect(&restored, &JobRecorder::Succeeded);
        thread.FailedSignal.connect(&restored, &JobRecorder::FailedWith);
        thread.Start(3);
        return restored.Outcome(thread);
    }
    // Matches any recorded text that holds the words anywhere, not only texts equal to them.
    bool TextMentions(char const* words)
    {
        for (std::string const& text : heard.Texts())
            if (text.find(words) != std::string::npos)
                return true;
        return false;
    }

    // The clock is declared before useClock, so it exists when useClock installs it, and useClock
    // is destroyed first, which removes the clock while it is still alive.
    XManualClock clock;
    XScopedClock useClock{&clock};   // the workers' waits pass at once
    TempFolder source;
    TempFolder images;
    JobRecorder heard;
};

// Kept files sum to 12 bytes: a 1, c 3, empty 0, b1 2, b2 2 and y.log 4. "x.TMP" (5 bytes) is
// excluded by ".tmp", and the pipe is not counted.
TEST_F(BackupTest, PreparationSortsTheFilesBySizeAndLeavesOutExcludedAndSpecialFiles)
{
    WriteTree(source.Path(), {{"a.wav", "1"}, {"c.wav", "333"}, {"empty", ""}, {"sub/b1.wav", "22"},
                              {"sub/b2.wav", "22"}, {"x.TMP", "55555"}, {"y.log", "4444"}});
    ASSERT_EQ(mkfifo((source / "pipe").c_str(), 0600), 0);   // would block whoever opened it
    SmallDiscBackup job(1e9);
    double total = -1.0;
    // Before any preparation there is no total to report, so the call fails.
    EXPECT_EQ(job.GetTotalSize(total), kXErrFailed);
    job.AddExtensionToExclude(".tmp");   // any letter case
    job.AddExtensionToExclude("log");    // without its '.' it matches nothing
    ASSERT_EQ(Prepare(job, {source.Path()}), "succeeded");
    ASSERT_EQ(job.GetTotalSize(total), kXNoErr);
    EXPECT_EQ(total, 12.0);
    // The last progress value reported for the preparation is 1.0.
    EXPECT_EQ(heard.ProgressValues().back(), 1.0f);

    ASSERT_EQ(Build(job), "succeeded");
    // A capacity of 1e9 bytes holds all six kept files, so they fit in one image.
    ASSERT_EQ(ImageCount(job), 1u);
    // Smallest first; of two files of one size, the one expanded later comes first.
    EXPECT_EQ(ImageFiles(job, 0), (std::vector<std::string>{"empty", "a.wav", "b2.wav", "b1.wav", "c.wav", "y.log"}));
}

// Two selections are checked: no paths at all, and folders holding only other folders. Neither
// gives a single file.
TEST_F(BackupTest, PreparationWithoutAnyFileFails)
{
    TempFolder::MakeFolder(source / "one/two");
    TempFolder::MakeFolder(source / "three");
    for (std::vector<std::string> const& selection :
         {std::vector<std::string>{}, std::vector<std::string>{source / "one", source / "three"}})
    {
        // Clears what earlier iterations recorded, so the text check sees only this job's reports.
        heard.Forget();
        XFileBackup job("K52_Backup");
        EXPECT_EQ(Prepare(job, selection), "failed") << selection.size();
        double total = 0.0;
        EXPECT_EQ(job.GetTotalSize(total), kXErrFailed);
        // Building after a failed preparation also fails.
        EXPECT_EQ(Build(job), "failed");
        EXPECT_TRUE(TextMentions("No files to add!"));
    }
}

// Sparse files give real sizes without using disk space. The files are placed from smallest to
// largest into an image until it is full.
TEST_F(BackupTest, EachImageTakesInSizeOrderEveryFileThatStillFits)
{
    constexpr off_t MiB = 1048576;
    SparseFile(source / "600", 600 * MiB);
    SparseFile(source / "500", 500 * MiB);
    SparseFile(source / "200", 200 * MiB);
    XFileBackup job("K52_Backup");
    ASSERT_EQ(Prepare(job, {source.Path()}), "succeeded");
    job.SetMediaType(XDiskImage::kMediaCD74Min);
    ASSERT_EQ(Build(job), "succeeded");
    ASSERT_EQ(ImageCount(job), 3u);
    // Image 0 takes 200 MiB, leaving 450 MiB, so neither 500 nor 600 fits. Image 1 takes 500 MiB,
    // and the room left is too small for 600, so image 2 holds 600 alone.
    EXPECT_EQ(ImageFiles(job, 0), std::vector<std::string>{"200"});   // 500 does not fit the 450 left
    EXPECT_EQ(ImageFiles(job, 1), std::vector<std::string>{"500"});
    EXPECT_EQ(ImageFiles(job, 2), std::vector<std::string>{"600"});

    // A file exactly as large as the room left waits for the next image.
    TempFolder exact;
    WriteTree(exact.Path(), {{"four", "4444"}, {"six", "666666"}});
    // With a capacity of 10, "four" leaves 6 bytes of room. "six" needs exactly 6, and a file that
    // only just matches the room left does not fit, so "six" goes to image 1.
    SmallDiscBackup small(10);
    ASSERT_EQ(Prepare(small, {exact.Path()}), "succeeded");
    ASSERT_EQ(Build(small), "succeeded");
    EXPECT_EQ(ImageFiles(small, 0), std::vector<std::string>{"four"});
    EXPECT_EQ(ImageFiles(small, 1), std::vector<std::string>{"six"});
}

TEST_F(BackupTest, PackingThatCannotFinishReportsOnlyFailure)
{
    WriteTree(source.Path(), {{"a", "aaaa"}, {"b", "bbbbbbbb"}, {"c", "cccccccc"}});
    struct Case
    {
        char const* what;
        double capacity;
        int throwAtImage;
        char const* text;
    };
    // The first case fails because an 8-byte file does not fit an empty 8-byte image. The second
    // fails because a 0-byte image holds no file with bytes. The third throws when image 1 is
    // asked for.
    Case const cases[] = {
        {"a file larger than an image", 8, -1, "too large for one disk"},
        {"images of no size at all", 0, -1, "too large for one disk"},
        {"an exception while packing", 10, 1, nullptr},
    };
    for (Case const& c : cases)
    {
        heard.Forget();
        SmallDiscBackup job(c.capacity, c.throwAtImage);
        ASSERT_EQ(Prepare(job, {source.Path()}), "succeeded") << c.what;
        EXPECT_EQ(Build(job), "failed") << c.what;
        // The exception case sets no text, so only its failed outcome is checked.
        if (c.text != nullptr)
        {
            EXPECT_TRUE(TextMentions(c.text)) << c.what;
        }
    }
}

TEST_F(BackupTest, BackupAndRestoreGiveBackEveryFileByteForByte)
{
    // The names hold multi-byte UTF-8, spaces, quotes, angle brackets and an ampersand, and the
    // folders are nested several levels deep. Together they test that names come back unchanged.
    Tree const original = {
        {"Takes/take 1.wav", Bytes(1000, 1)},
        {"Takes/\xC3\x9Cn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9 \xE2\x9C\x93.wav", Bytes(1500, 2)},
        {"Mix/deep/er/final & \"best\" <2>.wav", Bytes(2000, 3)},
        {"empty.txt", ""},
        {"Notes/\xC3\xA4/\xC3\xB6.txt", "x"},
        {"top.bin", Bytes(2500, 4)},
    };
    std::string const root = source / "Audio";
    WriteTree(root, original);
    // The sizes are 0, 1, 1000, 1500, 2000 and 2500. At 3000 per image, image 0 takes
    // 0+1+1000+1500 = 2501, image 1 takes 2000, and image 2 takes 2500, so there are three discs.
    SmallDiscBackup job(3000);
    ASSERT_EQ(Prepare(job, {root}), "succeeded");
    ASSERT_EQ(Build(job), "succeeded");
    unsigned int const discs = ImageCount(job);
    ASSERT_GE(discs, 3u);
    ASSERT_EQ(Write(job), "succeeded");
    EXPECT_EQ(heard.ProgressValues().back(), 1.0f);

    std::vector<std::string> expected;
    // The images are named after the job with a two-digit index: K52_Backup_00, K52_Backup_01 and
    // so on.
    for (unsigned int i = 0; i < discs; ++i)
        expected.push_back(XString::Formatted("K52_Backup_%02u", i).CStr());
    std::vector<std::string> written = TempFolder::Names(images.Path());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, expected);   // nothing half-written or hidden beside them
    // Writing the images must not change the source.
    EXPECT_EQ(Snapshot(root), original);

    // The originals go; the discs bring them back, read in any order by one reader.
    std::filesystem::rename(root, source / "Audio.gone");
    XDiskImage reader;
    // The post-decrement loop runs i from discs-1 down to 0, so the discs are restored last first.
    // Each index must then report its own place in the set and the full disc count.
    for (unsigned int i = discs; i-- > 0;)
    {
        EXPECT_EQ(Restore(reader, images / expected[i]), "succeeded") << expected[i];
        EXPECT_EQ(reader.GetIndexInSet(), static_cast<int32_t>(i));
        EXPECT_EQ(reader.GetDiscCount(), static_cast<int32_t>(discs));
    }
    EXPECT_EQ(Snapshot(root), original);
}

TEST_F(BackupTest, AFailedWriteLeavesNoImageAndEverySourceFileAsItWas)
{
    // Cancels the job when the write reports its first progress.
    struct CancelOnProgress : XTrackable
    {
        // The job is set by the abort case before progress is connected, so Heard never sees it
        // null.
        XFileBackup* job = nullptr;
        void Heard(float) { job->Cancel(); }
    } canceller;
    struct Case
    {
        char const* what;
        std::function<void(std::string const& root, XFileBackup& job)> spoil;
        char const* infoFile;
        char const* text;
    };
    Case const cases[] = {
        {"a pipe in place of a source file",
         [](std::string const& root, XFileBackup&) {
             // Each spoil runs after the build, so the packed list still names a regular file that
             // the write then finds replaced.
             std::filesystem::remove(root + "/b.wav");
             mkfifo((root + "/b.wav").c_str(), 0600);
         },
         "backup.info", "Couldn't read"},
        {"a folder in place of a source file",
         [](std::string const& root, XFileBackup&) {
             std::filesystem::remove(root + "/c.wav");
             TempFolder::MakeFolder(root + "/c.wav");
         },
         "backup.info", "Couldn't read"},
        {"an abort",
         [&canceller](std::string const&, XFileBackup& job) {
             canceller.job = &job;
             job.ProgressSignal.connect(&canceller, &CancelOnProgress::Heard);
         },
         "backup.info", "aborted"},
        {"no name for the info file", [](std::string const&, XFileBackup&) {}, "", "backup info file"},
        {"an info file name that is a path", [](std::string const&, XFileBackup&) {}, "../info", "backup info file"},
    };
    for (Case const& c : cases)
    {
        heard.Forget();
        std::string const root = source / "Audio";
        // Each case starts from a freshly written tree, so one case's spoiling does not reach the
        // next.
        std::filesystem::remove_all(root);
        WriteTree(root, {{"a.wav", Bytes(900, 5)}, {"b.wav", Bytes(950, 6)}, {"c.wav", Bytes(990, 7)}});
        SmallDiscBackup job(2000);
        ASSERT_EQ(Prepare(job, {root}), "succeeded") << c.what;
        ASSERT_EQ(Build(job), "succeeded") << c.what;
        // The snapshot is taken before spoiling. The replaced path is no longer a regular file, so
        // the check after the write covers only the files still in place, each compared with its
        // earlier bytes.
        Tree const before = Snapshot(root);
        c.spoil(root, job);
        EXPECT_EQ(Write(job, c.infoFile), "failed") << c.what;
        EXPECT_TRUE(TextMentions(c.text)) << c.what;
        // A failed write must leave nothing in the image folder, not even part of an image.
        EXPECT_TRUE(TempFolder::Names(images.Path()).empty()) << c.what;
        for (auto const& [path, bytes] : Snapshot(root))
            EXPECT_EQ(bytes, before.at(path)) << c.what << ": " << path;
    }
}

TEST_F(BackupTest, AnImageNameAlreadyTakenIsNeverReplaced)
{
    WriteTree(source / "Audio", {{"a.wav", "a"}});
    // A folder that already has the first image's name, with a file inside, must be left exactly
    // as it was.
    TempFolder::MakeFolder(images / "K52_Backup_00");
    TempFolder::Write(images / "K52_Backup_00/earlier", "an earlier backup");
    XFileBackup job("K52_Backup");
    ASSERT_EQ(Prepare(job, {source / "Audio"}), "succeeded");
    ASSERT_EQ(Build(job), "succeeded");
    EXPECT_EQ(Write(job), "failed");
    EXPECT_EQ(TempFolder::Names(images.Path()), std::vector<std::string>{"K52_Backup_00"});
    EXPECT_EQ(TempFolder::Names(images / "K52_Backup_00"), std::vector<std::string>{"earlier"});
}

TEST_F(BackupTest, WhatADiscCannotHoldIsLeftOutAndListedAndTheRestRestoresThroughTheLinks)
{
    TempFolder outside;
    // The outside files lie beyond the selected folder. Through the links they are either followed
    // or left out, and the final check shows a restore writes through none of them.
    WriteTree(outside.Path(), {{"secret.wav", "outside"}, {"single.wav", "one file outside"}});
    std::string const root = source / "Audio";
    WriteTree(root, {{"a.wav", "a"}, {"in/b.wav", "bb"}});
    ASSERT_EQ(symlink("in", (root + "/in-link").c_str()), 0);
    ASSERT_EQ(symlink(outside.Path().c_str(), (root + "/out").c_str()), 0);
    ASSERT_EQ(symlink((outside / "single.wav").c_str(), (root + "/file-link.wav").c_str()), 0);
    ASSERT_EQ(symlink((root + "/gone").c_str(), (root + "/broken").c_str()), 0);
    ASSERT_EQ(symlink("..", (root + "/in/up").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", (root + "/device").c_str()), 0);
    ASSERT_EQ(mkfifo((root + "/pipe").c_str(), 0600), 0);
    // A bound Unix socket leaves a socket file in the tree. The size assertion keeps strcpy within
    // sun_path.
    int const sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string const socketPath = root + "/socket";
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    SmallDiscBackup job(1e9);
    ASSERT_EQ(Prepare(job, {root}), "succeeded");
    // The socket is closed only after preparation, so its file is there while the tree is scanned.
    close(sock);
    std::vector<std::pair<std::string, std::string>> leftOut;
    for (XBackupLeftOut const& item : job.GetLeftOut())
        leftOut.emplace_back(item.path.CStr(), item.reason.CStr());
    // "in-link" leads into the tree and is followed, so its "up" link is reached a second time
    // under that path. Each such path is listed in the order shown here.
    EXPECT_EQ(leftOut, (std::vector<std::pair<std::string, std::string>>{
                           {root + "/broken", "a link that leads nowhere"},
                           {root + "/device", "a device"},
                           {root + "/in/up", "a link to a folder that holds it"},
                           {root + "/in-link/up", "a link to a folder that holds it"},
                           {root + "/out", "a link to a folder outside the backed-up folder"},
                           {root + "/pipe", "a pipe"},
                           {root + "/socket", "a socket"},
                       }));
    double total = 0.0;
    ASSERT_EQ(job.GetTotalSize(total), kXNoErr);
    // The 16 bytes are those of "one file outside", taken through the file link. "in/b.wav" counts
    // twice, once directly and once through "in-link".
    EXPECT_EQ(total, 1.0 + 2.0 + 2.0 + 16.0);   // a, in/b, in-link/b, the linked file's bytes

    // Restored over the tree it came from, links and all: nothing goes through the link out.
    ASSERT_EQ(Build(job), "succeeded");
    ASSERT_EQ(Write(job), "succeeded");
    // Changing the files after the write proves that the restore rewrites them from the disc.
    TempFolder::Write(root + "/a.wav", "changed since");
    TempFolder::Write(root + "/in/b.wav", "changed since");
    XDiskImage reader;
    EXPECT_EQ(Restore(reader, images / "K52_Backup_00"), "succeeded");
    EXPECT_EQ(TempFolder::Read(root + "/a.wav"), "a");
    EXPECT_EQ(TempFolder::Read(root + "/in/b.wav"), "bb");
    // The outside folder is unchanged, so neither "out" nor "file-link.wav" carried restored bytes
    // beyond the tree.
    EXPECT_EQ(Snapshot(outside.Path()), (Tree{{"secret.wav", "outside"}, {"single.wav", "one file outside"}}));
}

// One file the index cannot name, or cannot read, used to fail the whole backup after the
// user had agreed to it; empty folders were dropped and hard links split without a word.
TEST_F(BackupTest, FilesNoDiscCanHoldAreListedBeforehandAndEmptyFoldersAndHardLinksAreKeptAndTold)
{
    std::string const root = source / "Audio";
    WriteTree(root, {{"a.wav", "a"},
                     {"back\\slash.wav", "b"},
                     {"caf\xE9.wav", "latin-1"},
                     {"Bad\xFF/inside.wav", "c"},
                     {"ctl\x01.wav", "control character"},
                     {"end\xEF\xBF\xBE.wav", "U+FFFE"},
                     {"locked.wav", "no one may read this"}});
    // Mode 0 makes the file unreadable to anyone who obeys permissions, so reading it fails during
    // preparation.
    ASSERT_EQ(chmod((root + "/locked.wav").c_str(), 0), 0);
    // The hard link gives "a.wav" a second name, and the job must report both names.
    ASSERT_EQ(link((root + "/a.wav").c_str(), (root + "/a again.wav").c_str()), 0);
    // Links to a file that has two names: each link is a name of its own, stored as the
    // file's bytes, one inside the folder and one selected beside it.
    ASSERT_EQ(symlink("a.wav", (root + "/a link.wav").c_str()), 0);
    ASSERT_EQ(symlink((root + "/a.wav").c_str(), (source / "picked.wav").c_str()), 0);
    // "unused" holds nothing, so it can only come back if empty folders are recorded.
    std::filesystem::create_directories(root + "/Sessions/unused");

    SmallDiscBackup job(1e9);
    {
        // Root reads any file: the preparation's threads obey file permissions as anyone's.
        ObeyingFilePermissions const asAnyone;
        // Preparation goes ahead only once the file is really unreadable under the scoped rule.
        // Otherwise the "Permission denied" entry could not appear.
        ASSERT_TRUE(ObeyingFilePermissions::Holds(root + "/locked.wav"));
        ASSERT_EQ(Prepare(job, {root, source / "picked.wav"}), "succeeded");
    }
    std::vector<std::pair<std::string, std::string>> leftOut;
    for (XBackupLeftOut const& item : job.GetLeftOut())
        leftOut.emplace_back(item.path.CStr(), item.reason.CStr());
    // "Bad\xFF" is listed as a folder, so "inside.wav" below it is not listed on its own. Each
    // reason names the one rule the name breaks.
    std::vector<std::pair<std::string, std::string>> expected = {
        {root + "/Bad\xFF", "its name is not UTF-8 text, which a backup index can't store"},
        {root + "/back\\slash.wav", "its name holds a backslash, which a backup index can't store"},
        {root + "/ctl\x01.wav",
         "its name holds a control character or a noncharacter, which a backup index can't store"},
        {root + "/caf\xE9.wav", "its name is not UTF-8 text, which a backup index can't store"},
        {root + "/end\xEF\xBF\xBE.wav",
         "its name holds a control character or a noncharacter, which a backup index can't store"},
        {root + "/locked.wav", "can't be read: Permission denied"},
    };
    // Both lists are sorted, so only their contents are compared, not their order.
    std::sort(leftOut.begin(), leftOut.end()); // in listing order, which is not the point here
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(leftOut, expected);
    std::vector<std::string> hardLinks;
    for (XString const& path : job.GetHardLinks())
        hardLinks.push_back(path.CStr());
    std::sort(hardLinks.begin(), hardLinks.end());
    EXPECT_EQ(hardLinks, (std::vector<std::string>{root + "/a again.wav", root + "/a.wav"}));
    ASSERT_EQ(job.GetEmptyFolders().size(), 1u);
    EXPECT_STREQ(job.GetEmptyFolders()[0].CStr(), (root + "/Sessions/unused").c_str());

    // The rest is packed, written and restored; the empty folder comes back too, and each
    // link as a file of its own.
    ASSERT_EQ(Build(job), "succeeded") << job.GetFailure().CStr();
    ASSERT_EQ(Write(job), "succeeded") << job.GetFailure().CStr();
    // Gives the owner back read and write on the locked file before the tree is moved aside.
    chmod((root + "/locked.wav").c_str(), 0600);
    std::filesystem::rename(root, source / "Audio.gone");
    std::filesystem::remove(source / "picked.wav");
    XDiskImage reader;
    EXPECT_EQ(Restore(reader, images / "K52_Backup_00"), "succeeded");
    // Snapshot skips links, so "a link.wav" only shows here if it was restored as a regular file
    // holding the bytes of "a.wav".
    EXPECT_EQ(Snapshot(root), (Tree{{"a.wav", "a"}, {"a again.wav", "a"}, {"a link.wav", "a"}}));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/Sessions/unused"));
    // The selected link beside the folder comes back at its own path, as a file.
    EXPECT_EQ(TempFolder::Read(source / "picked.wav"), "a");
}

TEST_F(BackupTest, ASelectedFolderIsTakenUnderItsRealPathSoNoLinkLeadsItsRestoreAway)
{
    // Two selections whose shared folder holds a link above one of them: stored under the
    // link's path, that one's files would be refused by the restore.
    TempFolder elsewhere;
    // The real "Takes" lies outside the source folder and is reached through "linked", a link
    // inside it.
    WriteTree(elsewhere / "Takes", {{"t.wav", "take"}});
    WriteTree(source / "Mix", {{"m.wav", "mix"}});
    ASSERT_EQ(symlink(elsewhere.Path().c_str(), (source / "linked").c_str()), 0);
    SmallDiscBackup job(1e9);
    ASSERT_EQ(Prepare(job, {source / "linked/Takes", source / "Mix"}), "succeeded");
    EXPECT_TRUE(job.GetLeftOut().empty());
    ASSERT_EQ(Build(job), "succeeded");
    ASSERT_EQ(Write(job), "succeeded");
    // Changing the real file shows the restore wrote to the real path rather than refusing it.
    TempFolder::Write(elsewhere / "Takes/t.wav", "changed");
    XDiskImage reader;
    EXPECT_EQ(Restore(reader, images / "K52_Backup_00"), "succeeded");
    EXPECT_EQ(TempFolder::Read(elsewhere / "Takes/t.wav"), "take");
}

// ---- A full disk -------------------------------------------------------------------------
// Each scenario runs in a child process whose files cannot grow past 64 KiB, as on a full
// disk, and answers with its exit status: 0 when everything held.

void LimitFileSizes()
{
    // Once SIGXFSZ is ignored, a write past the limit returns an error, "File too large", instead
    // of ending the process with the signal.
    std::signal(SIGXFSZ, SIG_IGN);   // a write past the limit fails instead of ending us
    struct rlimit const limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
}

// Each nonzero return names the check that failed: 1 for setup, 2 when the write did not fail, 3
// for anything left in the image folder, and 4 for a changed source.
int FullDiskDuringWrite()
{
    XManualClock clock;
    XScopedClock useClock(&clock);
    TempFolder source, images;
    std::string const root = source / "Audio";
    WriteTree(root, {{"small.wav", Bytes(1000, 8)}, {"large.wav", Bytes(200 * 1024, 9)}});
    Tree const before = Snapshot(root);
    JobRecorder heard;
    XFileBackup job("K52_Backup");
    heard.Watch(job);
    job.AddFile(XFileEntry(XString(root.c_str())));
    job.PrepareForBackup();
    job.BuildDiskImages();
    if (heard.Outcome(job) != "succeeded, succeeded")
        return 1;
    // The limit is set only after preparation and building, so only the write of the 200 KiB file
    // runs into it.
    LimitFileSizes();
    job.SetBackupInfoFile("backup.info");
    job.PerformBackup(images.Path().c_str(), nullptr);
    if (heard.Outcome(job) != "failed")
        return 2;
    if (!TempFolder::Names(images.Path()).empty())
        return 3;
    return Snapshot(root) == before ? 0 : 4;
}

// The backup is written before the limit is set. After that, restoring the 200 KiB file must fail
// with the error naming it, leave no file under its name, and leave the disc unchanged.
int FullDiskDuringRestore()
{
    XManualClock clock;
    XScopedClock useClock(&clock);
    TempFolder source, images;
    std::string const root = source / "Audio";
    WriteTree(root, {{"small.wav", Bytes(1000, 10)}, {"large.wav", Bytes(200 * 1024, 11)}});
    JobRecorder heard;
    XFileBackup job("K52_Backup");
    heard.Watch(job);
    job.AddFile(XFileEntry(XString(root.c_str())));
    job.SetBackupInfoFile("backup.info");
    job.PrepareForBackup();
    job.BuildDiskImages();
    job.PerformBackup(images.Path().c_str(), nullptr);
    if (heard.Outcome(job) != "succeeded, succeeded, succeeded")
        return 1;
    std::filesystem::rename(root, source / "Audio.gone");
    std::string const disc = images / "K52_Backup_00";
    Tree const onDisc = Snapshot(disc);
    LimitFileSizes();
    XDiskImage reader;
    if (reader.ParseIndexFile((disc + "/backup.info").c_str()) != kXNoErr)
        return 2;
    XTaskThread thread(&reader);
    JobRecorder restored;
    thread.SucceededSignal.connect(&restored, &JobRecorder::Succeeded);
    thread.FailedSignal.connect(&restored, &JobRecorder::FailedWith);
    thread.Start(3);
    // rfind with position 0 tests whether the outcome starts with this text, so any further detail
    // after it is allowed.
    if (restored.Outcome(thread).rfind("failed: Could not copy \"large.wav\" into \"Audio\": File too large.", 0) != 0)
        return 3;
    if (TempFolder::Exists(root + "/large.wav"))
        return 4;   // no half-written file under the real name
    return Snapshot(disc) == onDisc ? 0 : 5;
}

TEST(BackupOnAFullDisk, WritingImagesFailsAndLeavesNoImageAndTheSourceWhole)
{
    // The threadsafe style starts the test again in a child process, so the file-size limit and
    // the ignored signal apply only there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _exit passes the scenario's return value on as the child's exit status, which must be 0.
    EXPECT_EXIT(_exit(FullDiskDuringWrite()), ::testing::ExitedWithCode(0), "");
}

TEST(BackupOnAFullDisk, RestoringFailsAndLeavesNoPartFileAndTheDiscWhole)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Any status other than 0 names the restore check that did not hold.
    EXPECT_EXIT(_exit(FullDiskDuringRestore()), ::testing::ExitedWithCode(0), "");
}

} // namespace
