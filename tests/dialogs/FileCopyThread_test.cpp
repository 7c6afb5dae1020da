// The copy worker against real temporary folders: what a copy and a move leave behind, the
// progress it reports, and how it ends when an item fails, a disk fills up, a source cannot
// be read or the user stops it. A failure must never pass for success, and no source data
// may be lost.

#include "gui/dialogs/FileCopyThread.h"

#include "tests/runtime/ChildRun.h"
#include "tests/runtime/FileTestFolder.h"
#include "tests/runtime/OtherFileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Tree = std::map<std::string, std::string>;   // relative path -> bytes

Tree Snapshot(std::string const& folder)
{
    Tree tree;
    if (!std::filesystem::exists(folder))
        return tree;
    for (auto const& item : std::filesystem::recursive_directory_iterator(folder))
        if (item.is_regular_file())
            tree[std::filesystem::relative(item.path(), folder).string()] = TempFolder::Read(item.path().string());
    return tree;
}

void WriteTree(std::string const& root, Tree const& tree)
{
    for (auto const& [path, bytes] : tree) {
        std::filesystem::create_directories(std::filesystem::path(root + "/" + path).parent_path());
        TempFolder::Write(root + "/" + path, bytes);
    }
}

std::string Bytes(size_t count, unsigned seed)
{
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((i * 131 + seed * 7919 + (i >> 7)) & 0xFF);
    return bytes;
}

// Hears the worker on its thread; read once the run is over.
struct Heard : XTrackable
{
    explicit Heard(FileCopyThread& worker)
    {
        worker.SucceededSignal.connect(this, &Heard::Succeeded);
        worker.FailedSignal.connect(this, &Heard::Failed);
        worker.ProgressTextSignal.connect(this, &Heard::Text);
        worker.ProgressSignal.connect(this, &Heard::Progress);
    }
    ~Heard() override { disconnect_all(); }
    void Succeeded() { add("succeeded"); }
    void Failed() { add("failed"); }
    void Text(char const* path)
    {
        std::lock_guard<std::mutex> hold(lock);
        texts.push_back(path);
    }
    void Progress(unsigned int done, unsigned int total)
    {
        std::lock_guard<std::mutex> hold(lock);
        progress.emplace_back(done, total);
    }
    void add(std::string const& outcome)
    {
        std::lock_guard<std::mutex> hold(lock);
        outcomes += (outcomes.empty() ? "" : ", ") + outcome;
    }

    std::mutex lock;
    std::string outcomes;
    std::vector<std::string> texts;
    std::vector<std::pair<unsigned int, unsigned int>> progress;
};

// The user stops the worker as the first item begins, or as the first file inside a folder
// begins: the moment the stop reaches the worker is the test's, not the machine's.
struct StopWhen : XTrackable
{
    StopWhen(FileCopyThread& worker, bool atFirstFileInside) : worker(worker)
    {
        if (atFirstFileInside)
            worker.FileTextSignal.connect(this, &StopWhen::Begun);
        else
            worker.ProgressTextSignal.connect(this, &StopWhen::Begun);
    }
    ~StopWhen() override { disconnect_all(); }
    void Begun(char const*) { worker.Stop(); }
    FileCopyThread& worker;
};

std::string RunToEnd(FileCopyThread& worker, Heard& heard)
{
    worker.Start(3);
    worker.WaitUntilFinished();
    return heard.outcomes;
}

class CopyThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteTree(from.Path(), {{"a.wav", Bytes(3000, 1)},
                                {"b.wav", Bytes(70000, 2)},
                                {"Takes/one.wav", Bytes(500, 3)},
                                {"Takes/Old/two.wav", Bytes(900, 4)}});
        before = Snapshot(from.Path());
    }

    std::vector<XString> Items(std::vector<std::string> const& names)
    {
        std::vector<XString> items;
        for (std::string const& name : names)
            items.emplace_back((from / name).c_str());
        return items;
    }

    TempFolder from;
    TempFolder to;
    Tree before;
};

} // namespace

TEST_F(CopyThreadTest, CopyAndMoveLeaveEveryItemWholeAtTheDestination)
{
    for (bool const move : {false, true}) {
        TempFolder source, target;
        WriteTree(source.Path(), before);
        std::vector<XString> items = {XString((source / "a.wav").c_str()), XString((source / "b.wav").c_str()),
                                      XString((source / "Takes/").c_str())};
        FileCopyThread worker(items, XString(target.Path().c_str()), move, false);
        Heard heard(worker);
        EXPECT_EQ("succeeded", RunToEnd(worker, heard)) << move;
        EXPECT_EQ(before, Snapshot(target.Path())) << move;
        EXPECT_EQ(move ? Tree{} : before, Snapshot(source.Path())) << move;
        std::vector<std::pair<unsigned int, unsigned int>> const steps = {{1, 4}, {2, 4}, {3, 4}, {4, 4}};
        EXPECT_EQ(steps, heard.progress);
        ASSERT_EQ(3u, heard.texts.size());
        EXPECT_EQ(source / "a.wav", heard.texts[0]);
    }
}

TEST_F(CopyThreadTest, AFailingItemStopsTheRunThereAndIsNeverReportedAsSuccess)
{
    // The third of five is gone by the time the worker reaches it.
    std::vector<XString> const items = Items({"a.wav", "b.wav", "gone.wav", "Takes", "c.wav"});
    for (bool const move : {false, true}) {
        TempFolder target;
        WriteTree(from.Path(), before);
        FileCopyThread worker(items, XString(target.Path().c_str()), move, false);
        Heard heard(worker);
        EXPECT_EQ("failed", RunToEnd(worker, heard)) << move;
        Tree const arrived = Snapshot(target.Path());
        EXPECT_EQ((Tree{{"a.wav", before.at("a.wav")}, {"b.wav", before.at("b.wav")}}), arrived) << move;
        EXPECT_TRUE(TempFolder::Exists(from / "Takes/Old/two.wav")) << move;
        EXPECT_EQ(3u, heard.progress.size()) << move;
    }
}

TEST_F(CopyThreadTest, AFileOfTheSameNameIsReplacedOnlyWhenTheUserAgreed)
{
    TempFolder::Write(to / "a.wav", "the older take");
    {
        FileCopyThread worker(Items({"a.wav"}), XString(to.Path().c_str()), true, false);
        Heard heard(worker);
        EXPECT_EQ("failed", RunToEnd(worker, heard));
        EXPECT_EQ("the older take", TempFolder::Read(to / "a.wav"));
        EXPECT_EQ(before, Snapshot(from.Path()));
    }
    FileCopyThread worker(Items({"a.wav"}), XString(to.Path().c_str()), false, true);
    Heard heard(worker);
    EXPECT_EQ("succeeded", RunToEnd(worker, heard));
    EXPECT_EQ(before.at("a.wav"), TempFolder::Read(to / "a.wav"));
}

TEST_F(CopyThreadTest, AFolderIsNeverCopiedOrMovedIntoItself)
{
    for (bool const move : {false, true}) {
        for (std::string const into : {"Takes", "Takes/Old"}) {
            FileCopyThread worker(Items({"Takes"}), XString((from / into).c_str()), move, false);
            Heard heard(worker);
            EXPECT_EQ("failed", RunToEnd(worker, heard)) << into;
            EXPECT_EQ(before, Snapshot(from.Path())) << into;
        }
    }
}

TEST_F(CopyThreadTest, AStopBeforeTheNextItemEndsTheRunAsAFailureWithTheSourceWhole)
{
    for (bool const move : {false, true}) {
        FileCopyThread worker(Items({"a.wav", "Takes"}), XString(to.Path().c_str()), move, false);
        Heard heard(worker);
        worker.Start(3);
        worker.Stop();   // during the worker's first wait
        worker.WaitUntilFinished();
        EXPECT_EQ("failed", heard.outcomes);
        EXPECT_TRUE(heard.progress.empty());
        EXPECT_EQ(before, Snapshot(from.Path()));
        EXPECT_TRUE(TempFolder::Names(to.Path()).empty());
    }
}

TEST_F(CopyThreadTest, AStopInsideAFolderTakesEffectBeforeItsNextFile)
{
    // Takes holds Old/two.wav, handled first, and one.wav. Whatever arrived is whole.
    struct Case
    {
        char const* when;
        bool atFirstFileInside;
        Tree arrived;
    };
    Case const cases[] = {
        {"as the folder begins", false, {}},
        {"as its first file begins", true, {{"Takes/Old/two.wav", before.at("Takes/Old/two.wav")}}},
    };
    for (Case const& c : cases) {
        TempFolder target;
        FileCopyThread worker(Items({"Takes"}), XString(target.Path().c_str()), false, false);
        Heard heard(worker);
        StopWhen stop(worker, c.atFirstFileInside);
        EXPECT_EQ("failed", RunToEnd(worker, heard)) << c.when;
        EXPECT_EQ(c.arrived, Snapshot(target.Path())) << c.when;
        EXPECT_EQ(before, Snapshot(from.Path())) << c.when;
        EXPECT_TRUE(worker.GetReport().stopped) << c.when;
        EXPECT_FALSE(worker.GetReport().failed) << c.when;
    }
}

TEST_F(CopyThreadTest, AMoveAcrossFileSystemsStoppedInsideAFolderSaysWhereTheFolderNowStands)
{
    OtherFileSystem other;
    ASSERT_FALSE(other.Path().empty()) << "no second file system: /dev/shm is none, and no tmpfs could be mounted";
    FileCopyThread worker(Items({"Takes"}), XString(other.Path().c_str()), true, false);
    Heard heard(worker);
    StopWhen stop(worker, true);
    EXPECT_EQ("failed", RunToEnd(worker, heard));
    XTransferReport const& report = worker.GetReport();
    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(from / "Takes", report.movedFrom);
    EXPECT_EQ(other / "Takes", report.movedInto);
    // Each file is whole in one place or the other.
    Tree left = before;
    left.erase("Takes/Old/two.wav");
    EXPECT_EQ(left, Snapshot(from.Path()));
    EXPECT_EQ((Tree{{"Takes/Old/two.wav", before.at("Takes/Old/two.wav")}}), Snapshot(other.Path()));
}

TEST_F(CopyThreadTest, AnUnreadableSourceFailsAndStaysWhereItWas)
{
    // Root reads any file: the worker obeys file permissions as anyone's does.
    ObeyingFilePermissions const asAnyone;
    // Across file systems a move has to read the file, as a copy always does.
    TempFolder elsewhere("/dev/shm");
    for (bool const move : {false, true}) {
        chmod((from / "b.wav").c_str(), 0);
        ASSERT_TRUE(ObeyingFilePermissions::Holds(from / "b.wav"));
        TempFolder& target = move && elsewhere.OnOtherDeviceThan(from.Path()) ? elsewhere : to;
        FileCopyThread worker(Items({"b.wav"}), XString(target.Path().c_str()), move, false);
        Heard heard(worker);
        EXPECT_EQ("failed", RunToEnd(worker, heard)) << move;
        EXPECT_TRUE(TempFolder::Names(target.Path()).empty()) << move;
        chmod((from / "b.wav").c_str(), 0644);
        EXPECT_EQ(before, Snapshot(from.Path())) << move;
    }
}

// ---- A full disk -------------------------------------------------------------------------
// Each scenario runs in a child process whose files cannot grow past 64 KiB, as on a full
// disk, and answers with its exit status: 0 when everything held.

namespace {

int FullDisk(bool move)
{
    TempFolder source;
    // A move within one file system is a rename and writes nothing; across two it copies.
    TempFolder here;
    OtherFileSystem other;
    std::string const target = move ? other.Path() : here.Path();
    if (target.empty())
        return 6;   // no second file system
    WriteTree(source.Path(), {{"small.wav", Bytes(1000, 5)}, {"Takes/large.wav", Bytes(200 * 1024, 6)}});
    Tree const original = Snapshot(source.Path());
    std::signal(SIGXFSZ, SIG_IGN);   // a write past the limit fails instead of ending us
    struct rlimit const limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    FileCopyThread worker({XString((source / "small.wav").c_str()), XString((source / "Takes").c_str())},
                          XString(target.c_str()), move, false);
    Heard heard(worker);
    if (RunToEnd(worker, heard) != "failed")
        return 1;
    if (TempFolder::Exists(target + "/Takes/large.wav"))
        return 2;   // no half-written file under the real name
    // The user is told which file and why: the file could not grow.
    if (worker.GetReport().failedSource != source / "Takes/large.wav" || worker.GetReport().error != EFBIG)
        return 4;
    Tree left = Snapshot(source.Path());
    if (move)
        left["small.wav"] = TempFolder::Read(target + "/small.wav");   // moved whole before the disk filled
    return left == original ? 0 : 3;
}

} // namespace

TEST(CopyThreadOnAFullDisk, TheRunFailsAndNoSourceDataIsLost)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(FullDisk(false)), ::testing::ExitedWithCode(0), "") << "copy";
    EXPECT_EXIT(_exit(FullDisk(true)), ::testing::ExitedWithCode(0), "") << "move across file systems";
}
