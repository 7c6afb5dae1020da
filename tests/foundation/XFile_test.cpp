/*
 * Exercises XFile and the whole-file helpers of XString and XMemory against real files in a
 * private temporary folder. Each fixture makes that folder in SetUp and removes it in TearDown.
 * Several tests are tables of cases run in a loop, each case building a fresh XFile on its path
 * and tagging failures with the case's description. Results are checked through returned counts,
 * GetStatus and, where the bytes on disk matter, a plain stream reading the file back. A full disk
 * is reproduced with /dev/full and with a per-process file-size limit.
 */
#include <gtest/gtest.h>

#include "foundation/XFile.h"
#include "foundation/XMemory.h"
#include "foundation/XString.h"
#include "tests/foundation/ScopedEnv.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// A private temporary folder per test, removed afterwards.
class FileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place with a unique name and creates the folder;
        // a null return fails the test before any case runs.
        std::string pattern = (fs::temp_directory_path() / "xfile-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    // remove_all deletes the folder with everything a test left in it, including nested folders
    // such as those made by CreatingMakesMissingFolders.
    void TearDown() override { fs::remove_all(folder); }

    std::string path(char const* name) const { return (folder / name).string(); }

    void put(char const* name, std::string const& text) const
    {
        // The temporary stream is flushed and closed at the end of this statement, so the text is
        // on disk when put returns; binary mode keeps \r\n byte for byte.
        std::ofstream(path(name), std::ios::binary) << text;
    }

    std::string get(char const* name) const
    {
        // A missing file leaves the stream unopened, so get returns an empty string rather than
        // failing.
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream all;
        // Copying through rdbuf keeps every byte, zeros included.
        all << in.rdbuf();
        return all.str();
    }

    bool exists(char const* name) const { return fs::exists(path(name)); }

    fs::path folder;
};
} // namespace

// Checked at compile time, so passing an XFile by value anywhere fails to build rather than
// leaving two objects with the same descriptors.
static_assert(!std::is_copy_constructible_v<XFile>, "an open file must not share its descriptors");

// ---- Opening ------------------------------------------------------------------------------

TEST_F(FileTest, OpenModesDecideWhetherWritingAppendsOrStartsAfresh)
{
    // after is the whole file once the XFile has gone out of scope; null means the open failed and
    // no file may be left behind.
    struct Case { char const* what; bool existing; unsigned int mode; XStatus status; char const* after; };
    Case const cases[] = {
        {"write+create on a file appends", true, 10, kXNoErr, "oldxy"},
        {"append mode keeps old lines", true, kXFileAppendMode, kXNoErr, "oldxy"},
        {"write alone appends", true, kXFileWrite, kXNoErr, "oldxy"},
        {"save mode starts afresh", true, kXFileSaveMode, kXNoErr, "xy"},
        {"write+create makes a missing file", false, 10, kXNoErr, "xy"},
        {"save mode makes a missing file", false, kXFileSaveMode, kXNoErr, "xy"},
        {"replace without create remakes a file", true, kXFileWrite | kXFileReplace, kXNoErr, "xy"},
        {"replace without create needs the file", false, kXFileWrite | kXFileReplace, kXErrFileMissing, nullptr},
        {"write without create needs the file", false, kXFileWrite, kXErrFileMissing, nullptr},
        {"read needs the file", false, kXFileRead, kXErrFileMissing, nullptr},
    };
    for (Case const& c : cases)
    {
        // Each case starts with no file and then makes the three-byte "old" when it wants one, so
        // "oldxy" shows appending and "xy" shows a file started afresh.
        fs::remove(path("f.txt"));
        if (c.existing)
            put("f.txt", "old");
        {
            // The inner block ends the XFile's life before the check, so bytes it held are written
            // out by then; the Write is made even after a failed open and must leave nothing.
            XFile file(path("f.txt").c_str());
            EXPECT_EQ(file.Open(c.mode), c.status) << c.what;
            EXPECT_EQ(file.HasFileRef(), c.status == kXNoErr) << c.what;
            file.Write("xy", 2);
        }
        if (c.after)
            EXPECT_EQ(get("f.txt"), c.after) << c.what;
        else
            EXPECT_FALSE(exists("f.txt")) << c.what;
    }
}

TEST_F(FileTest, OpeningAnOpenFileAgainFails)
{
    put("f.txt", "abc");
    XFile file(path("f.txt").c_str());
    EXPECT_EQ(file.Open(kXFileRead), kXNoErr);
    // A second Open is refused without disturbing the first: the file is still held afterwards.
    EXPECT_EQ(file.Open(kXFileRead), kXErrFailed);
    EXPECT_TRUE(file.HasFileRef());
}

TEST_F(FileTest, ClosedFileCanBeReopenedInAnotherMode)
{
    XFile file(path("f.txt").c_str());
    ASSERT_EQ(file.Open(kXFileSaveMode), kXNoErr);
    file.Write("abc", 3);
    EXPECT_EQ(file.Close(), kXNoErr);
    // Close and Flush on a closed file report kXErrFailed instead of succeeding silently, and the
    // same object can then be reopened to read the three bytes back.
    EXPECT_EQ(file.Close(), kXErrFailed);
    EXPECT_EQ(file.Flush(), kXErrFailed);
    ASSERT_EQ(file.Open(kXFileRead), kXNoErr);
    char out[4] = {};
    EXPECT_EQ(file.Read(out, 3), 3u);
    EXPECT_STREQ(out, "abc");
}

TEST_F(FileTest, OpenThatCannotReachTheFileReportsFailureAndStaysClosed)
{
    put("plain", "x");
    fs::create_directory(path("folder"));
    struct Case { char const* what; std::string target; unsigned int mode; };
    // No path can exist under a plain file, and a folder is neither readable nor savable as a
    // file; the last check shows the save left the folder in place.
    Case const cases[] = {
        {"inside a plain file", path("plain") + "/f.txt", kXFileSaveMode},
        {"a folder, reading", path("folder"), kXFileRead},
        {"a folder, replacing", path("folder"), kXFileSaveMode},
    };
    for (Case const& c : cases)
    {
        XFile file(c.target.c_str());
        EXPECT_EQ(file.Open(c.mode), kXErrFailed) << c.what;
        EXPECT_FALSE(file.HasFileRef()) << c.what;
        // A failed open holds no descriptor, so a write returns 0 bytes.
        EXPECT_EQ(file.Write("x", 1), 0u) << c.what;
    }
    EXPECT_TRUE(fs::is_directory(path("folder")));
}

// A named pipe in a file's place has no other end: opening it waited for one for good (the
// log appended to such a file held its program before its first line). It is refused.
TEST_F(FileTest, PipeInAFilesPlaceIsRefusedWithoutWaiting)
{
    std::string const pipe = path("pipe");
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    for (unsigned int mode : {unsigned(kXFileRead), unsigned(kXFileAppendMode), unsigned(kXFileWrite)})
    {
        XFile file(pipe.c_str());
        // The open runs on another thread so that, if it blocks waiting for the pipe's other end,
        // the test notices instead of hanging.
        auto opened = std::async(std::launch::async, [&file, mode] { return file.Open(mode); });
        // After five seconds the open is taken as blocked; opening the pipe here with both ends
        // releases it, so wait returns and the loop records a failure and moves on.
        if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
        {
            close(open(pipe.c_str(), O_RDWR | O_NONBLOCK)); // lets the waiting open go
            opened.wait();
            ADD_FAILURE() << "mode " << mode << " still opening after 5 s";
            continue;
        }
        EXPECT_EQ(opened.get(), kXErrFailed) << mode;
        EXPECT_FALSE(file.HasFileRef()) << mode;
    }
}

TEST_F(FileTest, CreatingMakesMissingFolders)
{
    // Neither a nor b exists yet, so a save-mode open has to make both folders before the file.
    XFile file((folder / "a" / "b" / "f.txt").c_str());
    EXPECT_EQ(file.Open(kXFileSaveMode), kXNoErr);
    file.Close();
    EXPECT_TRUE(fs::is_regular_file(folder / "a" / "b" / "f.txt"));
}

TEST_F(FileTest, OpenClearsAnEarlierStatus)
{
    put("f.txt", "ab");
    XFile file(path("f.txt").c_str());
    file.Open(kXFileRead);
    int value = 0;
    // The file holds two bytes, fewer than an int needs, so the read stops short; reopening must
    // reset the status to kXNoErr.
    file >> value;
    EXPECT_EQ(file.GetStatus(), kXErrShortRead);
    file.Close();
    file.Open(kXFileRead);
    EXPECT_EQ(file.GetStatus(), kXNoErr);
}

TEST_F(FileTest, NeverOpenedFileIsValidAndEmpty)
{
    // An XFile that was never opened has a path but no descriptor, yet reports itself valid, empty
    // and reading.
    XFile file(path("none").c_str());
    EXPECT_TRUE(file.IsValid());
    EXPECT_FALSE(file.HasFileRef());
    EXPECT_EQ(file.GetPos(), 0);
    EXPECT_EQ(file.GetSize(), 0);
    char out[1];
    EXPECT_EQ(file.Read(out, 1), 0u);
    EXPECT_TRUE(file.IsReading());
    EXPECT_FALSE(file.IsWriting());
}

// ---- Reading and writing ------------------------------------------------------------------

TEST_F(FileTest, TransfersNeedTheirModeBitAndABuffer)
{
    put("f.txt", "abc");
    XFile reader(path("f.txt").c_str());
    reader.Open(kXFileRead);
    // A reader refuses writes and a null buffer; below, a writer refuses reads and a null buffer
    // but writes a real one.
    EXPECT_EQ(reader.Write("x", 1), 0u);
    EXPECT_EQ(reader.Read(nullptr, 1), 0u);

    XFile writer(path("g.txt").c_str());
    writer.Open(10);
    char out[2];
    EXPECT_EQ(writer.Read(out, 1), 0u);
    EXPECT_EQ(writer.Write(nullptr, 1), 0u);
    EXPECT_EQ(writer.Write("x", 1), 1u);
}

TEST_F(FileTest, LargeWritesArriveWhole)
{
    // 100000 bytes of a repeating a-z pattern, so a lost or repeated 1000-byte block changes the
    // content and the final comparison catches it.
    std::string big(100000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char('a' + i % 26);
    {
        XFile file(path("big").c_str());
        file.Open(kXFileWrite | kXFileCreate | kXFileReplace);   // position is the writing one
        for (size_t i = 0; i < big.size(); i += 1000)
            EXPECT_EQ(file.Write(big.data() + i, 1000), 1000u);
        // GetPos and GetSize count every byte written so far: 100 writes of 1000 give 100000 while
        // the XFile is still open.
        EXPECT_EQ(file.GetPos(), 100000);
        EXPECT_EQ(file.GetSize(), 100000);
    }
    EXPECT_EQ(get("big"), big);
}

TEST_F(FileTest, FlushOnWriteMakesEachWriteVisibleAtOnce)
{
    XFile file(path("f.txt").c_str());
    // The second argument flushes after every write, so get sees each write before Close.
    file.Open(kXFileSaveMode, true);
    file.Write("one", 3);
    EXPECT_EQ(get("f.txt"), "one");
    file.Write("two", 3);
    EXPECT_EQ(get("f.txt"), "onetwo");
}

TEST_F(FileTest, FlushWritesOutHeldBytes)
{
    XFile file(path("f.txt").c_str());
    file.Open(kXFileSaveMode);
    file.Write("held", 4);
    // Without flush-on-write the four bytes may still be held; Flush has to push them out and
    // return kXNoErr.
    EXPECT_EQ(file.Flush(), kXNoErr);
    EXPECT_EQ(get("f.txt"), "held");
}

TEST_F(FileTest, BytesTheDeviceRefusesReachTheStatusAndClose)
{
    // A device that refuses every byte, as a full disk does. It is opened without the
    // replace bit, which would remove it.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // 40000 bytes, far more than a short text like "abc", so streaming it reaches the device
    // before Close.
    XString const longText = XString::RepeatedString("x", 40000);
    struct Case
    {
        char const* what;
        bool flushOnWrite;
        bool failsAtOnce;   // before Close
        // The action run on the open device; its refusal shows either at once or only when Close
        // writes out what was held.
        std::function<void(XFile&)> write;
    };
    Case const cases[] = {
        {"a long text streamed", false, true, [&](XFile& f) { f << longText; }},
        {"a short text held in the buffer", false, false, [](XFile& f) { f << "abc"; }},
        {"a flushing write", true, true, [](XFile& f) { f.Write("abc", 3); }},
        {"a flush by hand", false, true, [](XFile& f) { f.Write("abc", 3); f.Flush(); }},
        {"a flushing write at a position", true, true, [](XFile& f) { f.WriteAt(0, "abc", 3); }},
    };
    for (Case const& c : cases)
    {
        XFile file("/dev/full");
        // kXFileWrite alone needs the device to exist and, as the note above says, keeps it.
        ASSERT_EQ(file.Open(kXFileWrite, c.flushOnWrite), kXNoErr) << c.what;
        c.write(file);
        EXPECT_EQ(file.GetStatus(), c.failsAtOnce ? kXErrShortWrite : kXNoErr) << c.what;
        if (c.failsAtOnce)
        {
            EXPECT_EQ(file.Write("def", 3), 0u) << c.what << ": later bytes are refused as well";
        }
        // Close reports the short write in every case, whether it happened earlier or only as the
        // held bytes went out, and the status keeps it afterwards.
        EXPECT_EQ(file.Close(), kXErrShortWrite) << c.what;
        EXPECT_EQ(file.GetStatus(), kXErrShortWrite) << c.what;
    }
}

namespace
{
// Caps the size any file of this process may grow to, as a full disk would, until
// Lift (0: no cap); the signal that the kernel sends for a write beyond the cap is
// ignored meanwhile.
class FileSizeCap
{
public:
    // Saves the current limit and SIGXFSZ handler, then lowers only the soft limit. A cap above
    // the hard limit is not tried, since setrlimit would refuse it. A cap of 0 calls nothing and
    // still counts as capped.
    explicit FileSizeCap(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // With SIGXFSZ ignored, a write past the cap fails or comes up short instead of killing
        // the process, so XFile sees an ordinary refused write.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cap = m_saved;
        cap.rlim_cur = bytes;
        m_capped = bytes == 0 || (bytes <= m_saved.rlim_max && setrlimit(RLIMIT_FSIZE, &cap) == 0);
    }
    ~FileSizeCap()
    {
        Lift();
        std::signal(SIGXFSZ, m_handler);
    }
    bool Capped() const { return m_capped; }
    // Restores the saved limit; the destructor calls it again, which does no harm after an earlier
    // Lift.
    void Lift() { setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
    rlimit m_saved{};
    // The SIGXFSZ disposition found on construction, put back by the destructor.
    void (*m_handler)(int) = SIG_DFL;
    bool m_capped = false;
};
} // namespace

TEST_F(FileTest, FileHoldsAPrefixOfItsModelWhenTheDiskFillsAndEmptiesAgain)
{
    // Writes of many sizes: some stay in the buffer, some fill it, some bypass it. The
    // model is every byte asked for, in order. When the disk fills and later has room
    // again, the file must hold the model's first bytes and nothing else: no stretch of
    // zeros where refused bytes were meant to be, no later bytes behind it.
    std::vector<size_t> const sizes = {10, 3000, 40000, 1, 20000, 33000, 7, 50000, 12000, 5};
    size_t const liftAfter = 6;   // the disk has room again from the seventh write on
    struct Case
    {
        char const* what;
        rlim_t cap;   // 0: no cap
        bool flushOnWrite;
    };
    // Running totals before the lift are 10, 3010, 43010, 43011, 63011 and 96011 bytes: a 30000
    // cap falls inside the 40000-byte third write, while 45000 and 50000 fall inside the
    // 20000-byte fifth.
    Case const cases[] = {
        {"room throughout", 0, false},
        {"full at the first flush", 1000, false},
        {"full inside a write that bypasses the buffer", 30000, false},
        {"full inside a later flush", 50000, false},
        {"full with every write flushed", 45000, true},
    };
    for (Case const& c : cases)
    {
        std::string model;
        XStatus closed = kXNoErr;
        XStatus status = kXNoErr;
        unsigned int lastWrite = 0;
        {
            XFile file(path("model.bin").c_str());
            // The file is opened before the cap goes on; the cap object lives in this block, so
            // its destructor restores the limit even when an ASSERT returns early.
            ASSERT_EQ(file.Open(kXFileSaveMode, c.flushOnWrite), kXNoErr) << c.what;
            FileSizeCap cap(c.cap);
            ASSERT_TRUE(cap.Capped()) << c.what;
            for (size_t i = 0; i < sizes.size(); ++i)
            {
                // From here on the disk has room, so a writer that forgot an earlier refusal would
                // append later bytes behind a gap; the prefix check and lastWrite catch that.
                if (i == liftAfter)
                    cap.Lift();
                std::string chunk(sizes[i], '\0');
                for (size_t k = 0; k < chunk.size(); ++k)
                    chunk[k] = char('A' + (i * 7 + k) % 26);
                model += chunk;
                lastWrite = file.Write(chunk.data(), unsigned(chunk.size()));
            }
            status = file.GetStatus();
            closed = file.Close();
        }
        std::string const onDisk = get("model.bin");
        if (c.cap == 0)
        {
            EXPECT_TRUE(onDisk == model) << c.what;
            EXPECT_EQ(status, kXNoErr) << c.what;
            EXPECT_EQ(closed, kXNoErr) << c.what;
            continue;
        }
        // With a cap the file may have any length up to it, but what it holds must match the model
        // from its first byte.
        EXPECT_LE(onDisk.size(), c.cap) << c.what;
        EXPECT_TRUE(onDisk == model.substr(0, onDisk.size())) << c.what << ": not a prefix of the model";
        EXPECT_EQ(lastWrite, 0u) << c.what << ": writes after a refusal are refused too";
        EXPECT_EQ(status, kXErrShortWrite) << c.what;
        EXPECT_EQ(closed, kXErrShortWrite) << c.what;
    }
}

TEST_F(FileTest, StreamOperatorsRoundTripThroughAFile)
{
    {
        XFile file(path("v.bin").c_str());
        file.Open(kXFileSaveMode);
        file << 42 << "name" << XString("text") << 2.5;
    }
    // 4 bytes for the int, 9 for each four-letter string and 8 for the double, so each string
    // carries five bytes beyond its characters, which the reads below must consume to stay in
    // step.
    EXPECT_EQ(get("v.bin").size(), 4u + 9u + 9u + 8u);
    XFile file(path("v.bin").c_str());
    file.Open(kXFileRead);
    int number = 0;
    char* name = nullptr;
    XString text;
    double real = 0;
    // Extracting into a char* allocates the text, which is freed here with delete[].
    file >> number >> name >> text >> real;
    EXPECT_EQ(file.GetStatus(), kXNoErr);
    EXPECT_EQ(number, 42);
    EXPECT_STREQ(name, "name");
    delete[] name;
    EXPECT_STREQ(text.CStr(), "text");
    EXPECT_EQ(real, 2.5);
}

TEST_F(FileTest, ReadAtReadsFromTheGivenPosition)
{
    put("f.txt", "0123456789");
    XFile file(path("f.txt").c_str());
    file.Open(kXFileRead);
    char out[4] = {};
    // ReadAt leaves the position after the bytes read, 6 + 3 = 9; from 8 only two of ten bytes
    // remain, and from 11, past the end, nothing is read.
    EXPECT_EQ(file.ReadAt(6, out, 3), 3u);
    EXPECT_STREQ(out, "678");
    EXPECT_EQ(file.GetPos(), 9);
    EXPECT_EQ(file.ReadAt(8, out, 3), 2u);
    EXPECT_EQ(file.ReadAt(11, out, 1), 0u);
}

// ---- Seeking and positioned writes report their failures -------------------------------------

TEST_F(FileTest, SeekOnAReadableFileChecksItsTarget)
{
    struct Case { unsigned long long offset; SeekType how; XStatus status; int32_t pos; };
    // Every case starts at position 4 of a ten-byte file, so a refused seek must leave 4. The
    // backward moves are unsigned wraparounds of -4 and -5: from 4, -4 reaches 0, while -5 would
    // reach -1 and is refused. 10 from the start is the end itself; 11 is past it.
    Case const cases[] = {
        {3, kSeekFromStart, kXNoErr, 3},
        {10, kSeekFromStart, kXNoErr, 10},                 // the end itself
        {11, kSeekFromStart, kXErrSeek, 4},
        {2, kSeekFromCurrent, kXNoErr, 6},
        {static_cast<unsigned long long>(-4), kSeekFromCurrent, kXNoErr, 0},
        {static_cast<unsigned long long>(-5), kSeekFromCurrent, kXErrSeek, 4},
        {0, kSeekFromEnd, kXNoErr, 10},
        {10, kSeekFromEnd, kXNoErr, 0},
        {11, kSeekFromEnd, kXErrSeek, 4},
    };
    put("f.txt", "0123456789");
    for (Case const& c : cases)
    {
        XFile file(path("f.txt").c_str());
        file.Open(kXFileRead);
        file.Seek(4, kSeekFromStart);
        EXPECT_EQ(file.Seek(c.offset, c.how), c.status) << c.offset << " how " << c.how;
        EXPECT_EQ(file.GetPos(), c.pos) << c.offset << " how " << c.how;
        EXPECT_EQ(file.GetStatus(), c.status) << c.offset << " how " << c.how;
    }
}

TEST_F(FileTest, SeekOnAWriteOnlyFileMovesTheWritingPosition)
{
    put("f.txt", "0123456789");
    XFile file(path("f.txt").c_str());
    file.Open(kXFileWrite);
    // A write-only open starts at the end, 10; seeking from the end is refused there with
    // kXErrFailed, while seeks from the start or the current place work.
    EXPECT_EQ(file.GetPos(), 10);
    EXPECT_EQ(file.Seek(0, kSeekFromEnd), kXErrFailed);
    EXPECT_EQ(file.Seek(11, kSeekFromStart), kXErrSeek);
    EXPECT_EQ(file.Seek(2, kSeekFromStart), kXNoErr);
    file.Write("ab", 2);
    // Worked through: seeking to 2 and writing "ab" leaves 4; skipping one byte reaches 5, so "c"
    // replaces '5' and the file reads 01ab4c6789.
    EXPECT_EQ(file.Seek(1, kSeekFromCurrent), kXNoErr);
    file.Write("c", 1);
    file.Close();
    EXPECT_EQ(get("f.txt"), "01ab4c6789");
}

TEST_F(FileTest, SeekOnAClosedFileFails)
{
    XFile file(path("f.txt").c_str());
    // With nothing open a seek fails with kXErrSeek and GetStatus records it.
    EXPECT_EQ(file.Seek(0, kSeekFromStart), kXErrSeek);
    EXPECT_EQ(file.GetStatus(), kXErrSeek);
}

TEST_F(FileTest, WriteAtReportsWhetherTheBytesLanded)
{
    put("f.txt", "0123456789");
    XFile file(path("f.txt").c_str());
    EXPECT_EQ(file.WriteAt(0, "x", 1), kXErrSeek);          // not open
    file.Open(kXFileAppendMode);
    // In append mode WriteAt overwrites in place: "ab" at 3 replaces "34". Offset 10 equals the
    // length, and 12 lies two bytes past it. A null buffer counts as a short write.
    EXPECT_EQ(file.WriteAt(3, "ab", 2), kXNoErr);
    EXPECT_EQ(file.WriteAt(10, "Z", 1), kXNoErr);           // at the end: appends
    EXPECT_EQ(file.WriteAt(12, "!", 1), kXErrSeek);         // would leave a hole
    EXPECT_EQ(file.WriteAt(0, nullptr, 1), kXErrShortWrite);
    file.Close();
    EXPECT_EQ(get("f.txt"), "012ab56789Z");

    XFile reader(path("f.txt").c_str());
    reader.Open(kXFileRead);
    EXPECT_EQ(reader.WriteAt(0, "x", 1), kXErrShortWrite);  // not open for writing
    reader.Close();
    // The refused WriteAt left the file as it was.
    EXPECT_EQ(get("f.txt"), "012ab56789Z");
}

// ---- Path, time and removal ------------------------------------------------------------------

TEST_F(FileTest, PathIsKeptInFull)
{
    XFile file(path("f.txt").c_str());
    EXPECT_EQ(std::string(file.GetPath()), path("f.txt"));

    std::string here = fs::current_path().string();
    fs::current_path(folder);
    // The relative path is made absolute against the working folder at construction, so GetPath
    // still gives the path under folder after the working folder is changed back.
    XFile relative("sub/g.txt");
    fs::current_path(here);
    EXPECT_EQ(std::string(relative.GetPath()), (folder / "sub" / "g.txt").string());
}

TEST_F(FileTest, HomeFolderIsExpanded)
{
    std::string got;
    {
        // HOME points at the test folder while the XFile is made; the expanded path is copied out
        // before the block ends.
        ScopedEnv home("HOME", folder.c_str());
        XFile file("~/notes.txt");
        got = file.GetPath();
    }
    EXPECT_EQ(got, path("notes.txt"));
}

TEST_F(FileTest, SetPathClosesAndRetargets)
{
    put("a.txt", "aaa");
    put("b.txt", "bb");
    XFile file(path("a.txt").c_str());
    file.Open(kXFileRead);
    // SetPath on an open file closes it, and the next Open reaches b.txt, whose 2 bytes show the
    // new target.
    file.SetPath(XString(path("b.txt").c_str()));
    EXPECT_FALSE(file.HasFileRef());
    file.Open(kXFileRead);
    EXPECT_EQ(file.GetSize(), 2);
}

TEST_F(FileTest, LastModifiedTimeIsWrittenOnTheTwelveHourClock)
{
    struct Case { int year, month, day, hour, minute; char const* expected; };
    // Hours 15, 0, 12 and 9 cover an afternoon hour, midnight shown as 12am, noon shown as 12pm
    // and a single-digit morning hour; minutes keep two digits.
    Case const cases[] = {
        {2026, 3, 7, 15, 5, "7 Mar 2026 3:05pm"},
        {2024, 12, 25, 0, 30, "25 Dec 2024 12:30am"},
        {2025, 1, 1, 12, 0, "1 Jan 2025 12:00pm"},
        {2025, 6, 10, 9, 59, "10 Jun 2025 9:59am"},
    };
    put("f.txt", "x");
    for (Case const& c : cases)
    {
        std::tm local{};
        local.tm_year = c.year - 1900;
        local.tm_mon = c.month - 1;
        local.tm_mday = c.day;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        // tm_isdst of -1 lets mktime work out daylight saving, so the local time set is the local
        // time read back in any season.
        local.tm_isdst = -1;
        // Access and modification times are both set to that moment, in whole seconds.
        struct timeval times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
        ASSERT_EQ(utimes(path("f.txt").c_str(), times), 0);
        XFile file(path("f.txt").c_str());
        XString out;
        file.GetLastModifiedTime(out);
        EXPECT_STREQ(out.CStr(), c.expected);
    }
}

TEST_F(FileTest, DeleteClosesAndRemoves)
{
    put("f.txt", "x");
    XFile file(path("f.txt").c_str());
    file.Open(kXFileRead);
    EXPECT_EQ(file.Delete(), kXNoErr);
    EXPECT_FALSE(file.HasFileRef());
    EXPECT_FALSE(exists("f.txt"));
    EXPECT_EQ(file.Delete(), kXNoErr);                   // already gone
    // A folder that still has contents cannot be removed, so Delete reports kXErrFailed.
    fs::create_directories(folder / "full" / "inner");
    XFile notAFile((folder / "full").c_str());
    EXPECT_EQ(notAFile.Delete(), kXErrFailed);
}

// ---- Whole texts --------------------------------------------------------------------------------

TEST_F(FileTest, LoadFileReadsTheWholeText)
{
    std::string text = "first line\r\nsecond\n";
    // Mixed line endings and a 70000-byte tail check that LoadFile neither translates \r\n nor
    // stops early, and that it replaces "previous" rather than appending to it.
    text += std::string(70000, 'z');
    put("f.txt", text);
    XString loaded("previous");
    EXPECT_TRUE(loaded.LoadFile(path("f.txt").c_str()));
    EXPECT_EQ(std::string(loaded.CStr()), text);
    EXPECT_EQ(loaded.Length(), int(text.size()));
}

TEST_F(FileTest, LoadFileFailuresLeaveTheDocumentedText)
{
    put("empty", "");
    XString missing("previous"), empty("previous");
    // Both loads return false, but a missing file empties the string, while an empty file leaves
    // the old text in place.
    EXPECT_FALSE(missing.LoadFile(path("none").c_str()));
    EXPECT_STREQ(missing.CStr(), "");
    EXPECT_FALSE(empty.LoadFile(path("empty").c_str()));
    EXPECT_STREQ(empty.CStr(), "previous");
}

TEST_F(FileTest, LoadFileDoesNotChangeACopySharingTheText)
{
    put("f.txt", "new");
    XString original("old text");
    // The copy may share its text with original; loading into copy must leave original unchanged.
    XString copy = original;
    copy.LoadFile(path("f.txt").c_str());
    EXPECT_STREQ(copy.CStr(), "new");
    EXPECT_STREQ(original.CStr(), "old text");
}

TEST_F(FileTest, SaveFileReplacesTheFileWithTheText)
{
    put("f.txt", "a much longer old content");
    EXPECT_TRUE(XString("short").SaveFile(path("f.txt").c_str()));
    EXPECT_EQ(get("f.txt"), "short");
}

TEST_F(FileTest, SaveFileRefusesEmptyTextAndUnreachablePaths)
{
    // An empty string returns false without making a file, and no path can be made under a plain
    // file.
    EXPECT_FALSE(XString().SaveFile(path("empty").c_str()));
    EXPECT_FALSE(exists("empty"));
    put("plain", "x");
    EXPECT_FALSE(XString("text").SaveFile((path("plain") + "/f.txt").c_str()));
}

// ---- Whole-file helpers of the memory block ----------------------------------------------

namespace {

class MemoryFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char templ[] = "/tmp/xmemfile-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string path(char const* name) const { return dir + "/" + name; }
    std::string dir;
};

} // namespace

TEST_F(MemoryFileTest, SavedBlockLoadsBackByteForByte)
{
    XMemory out;
    // A zero byte and high values in the block, so a save that stopped at a zero or changed a byte
    // would alter the size or the comparison.
    const char bytes[] = {'a', '\0', 'b', '\x7f', '\xff'};
    ASSERT_EQ(out.CatMem(bytes, sizeof bytes), kXNoErr);
    ASSERT_EQ(out.SaveFile(path("block.bin").c_str()), kXNoErr);

    XMemory in;
    ASSERT_EQ(in.LoadFile(path("block.bin").c_str()), kXNoErr);
    ASSERT_EQ(in.GetSize(), int32_t(sizeof bytes));
    EXPECT_EQ(0, std::memcmp(in.GetData(), bytes, sizeof bytes));
}

TEST_F(MemoryFileTest, MissingFileReportsItsStatusAndEmptiesTheBlock)
{
    XMemory block;
    block.CatMem("old", 3);
    // A missing file gives kXErrFileMissing and empties the block, unlike the empty file below,
    // which keeps the old three bytes.
    EXPECT_EQ(block.LoadFile(path("missing.bin").c_str()), kXErrFileMissing);
    EXPECT_EQ(block.GetSize(), 0);
}

TEST_F(MemoryFileTest, EmptyFileKeepsTheOldContents)
{
    std::fclose(std::fopen(path("empty.bin").c_str(), "w"));
    XMemory block;
    block.CatMem("old", 3);
    EXPECT_EQ(block.LoadFile(path("empty.bin").c_str()), kXNoErr);
    EXPECT_EQ(block.GetSize(), 3);
}

TEST_F(MemoryFileTest, EmptyBlockCreatesNoFile)
{
    XMemory block;
    EXPECT_EQ(block.SaveFile(path("none.bin").c_str()), kXNoErr);
    // access with F_OK fails when nothing is there: saving an empty block succeeds without
    // creating a file.
    EXPECT_NE(access(path("none.bin").c_str(), F_OK), 0);
}
