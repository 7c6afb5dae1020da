// The simulated firmware-download library: the simulated driver's cards with their
// information records, image files checked against the open card, and a download on its
// own thread that leaves the new version in the driver or reports why it could not.

#include "SimDriverFixture.h"

#include "platform/win32/TvlFwdl.h"

#include <cstring>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <thread>

namespace {

constexpr const char* kInterface = "{45078460-bb3d-11d9-9669-0800200c9a66}";

// Each test starts with the download library reset into manual mode, so a download advances only
// when the test calls tvlfwdl::Step, and the test can read the status between steps.
class TvlFwdlTest : public SimDriverFixture {
protected:
    void SetUp() override
    {
        SimDriverFixture::SetUp();
        // With manual stepping and 1000-byte blocks, the default 2500-byte image takes three
        // blocks: 1000, 1000 and 500. This gives the 0, 1000, 2000, 2500 progress the download
        // test expects.
        tvlfwdl::Behaviour manual;
        manual.manual = true;
        manual.blockBytes = 1000;
        tvlfwdl::Reset(manual);
    }
    void TearDown() override
    {
        // The library is reset first, while the simulated driver still exists, and only then does
        // the fixture tear the driver down. SetUp runs the same two calls in the opposite order.
        tvlfwdl::Reset();
        SimDriverFixture::TearDown();
    }
    // Writes an image for the simulated model with the given version and `size` payload bytes,
    // each 7, to image.tvd in the test folder, replacing any earlier one, and returns its path.
    std::string Image(uint32_t version, size_t size = 2500)
    {
        std::string path = m_folder + "/image.tvd";
        auto bytes = tvlfwdl::BuildImage({kTvlFwdlModel, version, 1, kTvlFwdlCneLayout},
                                         std::vector<uint8_t>(size, 7));
        // The temporary ofstream is flushed and closed at the end of this statement, so the file
        // is complete before the caller passes the path on.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Enumerates the interface and returns how many cards it found. GetDeviceInfo and OpenDevice
    // need this enumeration first. A failed call is only a non-fatal expectation and gives 0.
    static uint32_t Count()
    {
        uint32_t count = 0;
        EXPECT_EQ(TVLFWDL_EnumerateDevices(kInterface, &count), kTvlFwdlOk);
        return count;
    }
};

TEST_F(TvlFwdlTest, InformationRecordCarriesBootLoaderFlagAndVersionAtTheirOffsets)
{
    // The boot-loader card with version 0x00101000 is enumerated at index 1, which makes three
    // cards; the fixture's two cards sit at 0 and 2, as the case table expects.
    tvlfwdl::AddBootLoaderDevice(1, 0x00101000);
    ASSERT_EQ(Count(), 3u);
    struct Case {
        uint32_t index;
        uint32_t bootLoader;
        uint32_t version;
    } const cases[] = {{0, 0, 0x0020C103}, {1, 1, 0x00101000}, {2, 0, 0x00205000}};
    for (const Case& c : cases) {
        unsigned char record[468];
        // Filled with 0xEE first, so a field the library left unwritten reads 0xEEEEEEEE rather
        // than a zero that could match a boot-loader flag of 0.
        std::memset(record, 0xEE, sizeof record);
        ASSERT_EQ(TVLFWDL_GetDeviceInfo(c.index, reinterpret_cast<TVLFWDL_DEVICE_INFO*>(record)), kTvlFwdlOk);
        uint32_t flag, version;
        // Bytes 352 and 400 are read raw instead of through the struct, so the test checks the
        // record's layout as well as its values.
        std::memcpy(&flag, record + 352, 4);
        std::memcpy(&version, record + 400, 4);
        EXPECT_EQ(flag, c.bootLoader) << c.index;
        EXPECT_EQ(version, c.version) << c.index;
        TVLFWDL_CloseDevice();
    }
}

TEST_F(TvlFwdlTest, CallsOutOfOrderOrWithBadArgumentsAreRefused)
{
    uint32_t count = 0, flags = 0;
    TVLFWDL_DEVICE_INFO info{};
    const std::string path = Image(0x00300000);
    EXPECT_EQ(TVLFWDL_EnumerateDevices("{00000000-0000-0000-0000-000000000000}", &count), kTvlFwdlBadArgument);
    EXPECT_EQ(TVLFWDL_EnumerateDevices(kInterface, nullptr), kTvlFwdlBadArgument);
    EXPECT_EQ(TVLFWDL_GetDeviceInfo(0, &info), kTvlFwdlNoDevice);  // not enumerated yet
    ASSERT_EQ(Count(), 2u);
    // With two cards enumerated, index 2 is one past the end.
    EXPECT_EQ(TVLFWDL_OpenDevice(2), kTvlFwdlNoDevice);
    // An existing image is still refused with kTvlFwdlNotOpen while no card is open, both for the
    // check and for the start.
    EXPECT_EQ(TVLFWDL_CheckDownload(path.c_str(), &flags), kTvlFwdlNotOpen);
    EXPECT_EQ(TVLFWDL_StartDownload(path.c_str(), 1), kTvlFwdlNotOpen);
    ASSERT_EQ(TVLFWDL_OpenDevice(0), kTvlFwdlOk);
    EXPECT_EQ(TVLFWDL_StartDownload(path.c_str(), 0), kTvlFwdlBadArgument);
    EXPECT_EQ(TVLFWDL_SetTimeout(3, 100), kTvlFwdlBadArgument);
    ASSERT_EQ(TVLFWDL_StartDownload(path.c_str(), 1), kTvlFwdlOk);
    // The manual download started just before is never stepped, so it is still running: a second
    // start and opening another card both answer kTvlFwdlBusy.
    EXPECT_EQ(TVLFWDL_StartDownload(path.c_str(), 1), kTvlFwdlBusy);
    EXPECT_EQ(TVLFWDL_OpenDevice(1), kTvlFwdlBusy);
}

TEST_F(TvlFwdlTest, DownloadReportsProgressAndLeavesTheVersionInTheDriver)
{
    ASSERT_EQ(Count(), 2u);
    ASSERT_EQ(TVLFWDL_OpenDevice(1), kTvlFwdlOk);
    const std::string path = Image(0x00300000);
    ASSERT_EQ(TVLFWDL_StartDownload(path.c_str(), 1), kTvlFwdlOk);
    TVLFWDL_CloseDevice();  // the download goes on
    // done starts at 1 and total at 0, so the first status call has to write both values.
    uint32_t done = 1, total = 0;
    EXPECT_EQ(TVLFWDL_GetDownloadStatus(&done, &total), kTvlFwdlRunning);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(total, 2500u);
    // Before the erase, then after it and after each of the three blocks; the restart last.
    const uint32_t expected[] = {0, 0, 1000, 2000, 2500};
    // Five steps in all: the erase, then blocks that bring done to 1000, 2000 and 2500, then the
    // restart. Each status read shows the progress of the steps already taken, and after the fifth
    // step the download reports kTvlFwdlFinished.
    for (uint32_t want : expected) {
        EXPECT_EQ(TVLFWDL_GetDownloadStatus(&done, &total), kTvlFwdlRunning);
        EXPECT_EQ(done, want);
        ASSERT_TRUE(tvlfwdl::Step());
    }
    EXPECT_EQ(TVLFWDL_GetDownloadStatus(&done, &total), kTvlFwdlFinished);
    // Only card 1, the one that was opened, carries the new version; card 0 keeps its 0x0020C103.
    EXPECT_EQ(Driver().Cards().at(1).setup.firmware, 0x00300000u);
    EXPECT_EQ(Driver().Cards().at(0).setup.firmware, 0x0020C103u);
}

TEST_F(TvlFwdlTest, CardLeavingDuringTheDownloadEndsItWithItsStatus)
{
    ASSERT_EQ(Count(), 2u);
    ASSERT_EQ(TVLFWDL_OpenDevice(0), kTvlFwdlOk);
    ASSERT_EQ(TVLFWDL_StartDownload(Image(0x00300000).c_str(), 1), kTvlFwdlOk);
    // Only the erase runs before the card is unplugged, so the download is under way when the card
    // goes. The next step meets the missing card; its return value is not checked.
    ASSERT_TRUE(tvlfwdl::Step());
    Driver().UnplugCard(FirstCardId());
    tvlfwdl::Step();
    // Null done and total pointers are accepted when only the status is wanted.
    EXPECT_EQ(TVLFWDL_GetDownloadStatus(nullptr, nullptr), kTvlFwdlDeviceGone);
}

TEST_F(TvlFwdlTest, UnmanagedDownloadRunsToTheEndByItself)
{
    // Zero erase and block delays without manual mode: Reset replaces the fixture's behaviour, and
    // the download thread runs through on its own.
    tvlfwdl::Behaviour quick;
    quick.eraseMs = 0;
    quick.blockMs = 0;
    tvlfwdl::Reset(quick);
    ASSERT_EQ(Count(), 2u);
    ASSERT_EQ(TVLFWDL_OpenDevice(0), kTvlFwdlOk);
    ASSERT_EQ(TVLFWDL_StartDownload(Image(0x00310000, 100000).c_str(), 1), kTvlFwdlOk);
    // Polls every millisecond for at most 5000 rounds while the download thread runs. A download
    // that never ends then fails the status check below instead of hanging the test.
    for (int i = 0; i < 5000 && tvlfwdl::DownloadRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(TVLFWDL_GetDownloadStatus(nullptr, nullptr), kTvlFwdlFinished);
    EXPECT_EQ(Driver().Cards().at(0).setup.firmware, 0x00310000u);
}

// Whatever the user picks as an image, the library answers at once: a pipe with no writer
// held the panel in open() for good. A pipe or a device cannot be opened; a folder, as
// before, cannot be read.
TEST_F(TvlFwdlTest, ImageThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    const std::string pipe = m_folder + "/pipe.tvd";
    // A FIFO that no process has opened for writing; opening it for reading in the usual blocking
    // way would wait for a writer.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(mkdir((m_folder + "/folder.tvd").c_str(), 0700), 0);
    struct Case {
        std::string path;
        uint32_t answer;
    } const cases[] = {
        {pipe, kTvlFwdlFileOpen},
        {"/dev/zero", kTvlFwdlFileOpen},
        {m_folder + "/folder.tvd", kTvlFwdlFileRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each call runs on a thread of its own, so a call stuck in open() can be timed out
        // instead of stopping the test.
        auto answer = std::async(std::launch::async, [&c] {
            TVLFWDL_FILE_INFO info{};
            return TVLFWDL_GetTvdFileInfo(c.path.c_str(), &info);
        });
        // Five seconds is far beyond an immediate answer; a call still running after that counts
        // as stuck.
        if (answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // Let the reader stuck on the pipe go, so that the test program ends.
            close(open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
            // The future from std::async would block in its destructor anyway, so the test waits
            // for the freed reader here before it records the failure.
            answer.wait();
            ADD_FAILURE() << "still opening after 5 s";
            continue;
        }
        EXPECT_EQ(answer.get(), c.answer);
    }
}

}  // namespace
