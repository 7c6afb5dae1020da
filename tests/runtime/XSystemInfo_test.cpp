/*
 * Checks what XSystemStats reports against the environment and the kernel: temporary and user
 * folders derived from HOME and XDG_DATA_HOME, a millisecond clock driven by a manual clock, the
 * packing and listing of hardware addresses, and machine facts compared with uname, sysconf and
 * getpid.
 */
#include "runtime/XSystemInfo.h"

#include "foundation/XClock.h"
#include "tests/foundation/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/utsname.h>
#include <unistd.h>

namespace {

TEST(SystemStatsTest, TempPathIsTmpWhateverTheEnvironmentSays)
{
    // Even with TMPDIR set, GetTempPath answers /tmp.
    ScopedEnv tmpdir("TMPDIR", "/var/elsewhere");
    EXPECT_STREQ(XSystemStats::GetTempPath().CStr(), "/tmp");
}

TEST(SystemStatsTest, UserFoldersFollowHomeAndTheDataHome)
{
    struct Case
    {
        char const* home;
        char const* dataHome;
        char const* documents;
        char const* applicationData;
    } const cases[] = {
        {"/home/tester", nullptr, "/home/tester/Documents", "/home/tester/.local/share"},
        {"/home/tester/", "/srv/data/", "/home/tester/Documents", "/srv/data"},
        {"/home/tester", "relative/is/ignored", "/home/tester/Documents", "/home/tester/.local/share"},
    };
    // The second case shows trailing slashes not doubled in Documents and dropped from the data
    // home; the third shows a relative XDG_DATA_HOME ignored in favour of HOME/.local/share.
    for (Case const& c : cases)
    {
        ScopedEnv home("HOME", c.home);
        ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        EXPECT_STREQ(XSystemStats::GetUserHomeDirectory().CStr(), c.home);
        EXPECT_STREQ(XSystemStats::GetUserDocumentsDirectory().CStr(), c.documents);
        EXPECT_STREQ(XSystemStats::GetUserApplicationDataDirectory().CStr(), c.applicationData);
    }
}

TEST(SystemStatsTest, HomeFallsBackToThePasswordDatabase)
{
    ScopedEnv home("HOME", nullptr);
    XString const folder = XSystemStats::GetUserHomeDirectory();
    // With HOME unset, the answer must still be a nonempty absolute path.
    EXPECT_GT(folder.Length(), 0);
    EXPECT_TRUE(folder.StartsWith('/'));
}

TEST(SystemStatsTest, MillisecondsSinceStartupKeepsCountingPastTheMicrosecondWrap)
{
    XManualClock clock;
    XScopedClock installed(&clock);
    struct Case
    {
        uint64_t microseconds;
        uint64_t milliseconds;
    } const cases[] = {
        {0, 0},
        {999, 0},
        {4294967295ull, 4294967},                 // the last microsecond of 32 bits
        {4294967296ull + 5000, 4294972},          // 71.6 minutes on: no return to 0
        {10ull * 24 * 3600 * 1000000, 864000000}, // ten days
    };
    // Milliseconds are whole and truncated: 999 microseconds give 0, and 4294967296 + 5000
    // microseconds give 4294972, with no return to 0 at 32 bits.
    for (Case const& c : cases)
    {
        clock.SetNanoseconds(c.microseconds * 1000);
        EXPECT_EQ(millisecondsSinceStartup(), c.milliseconds) << c.microseconds;
    }
}

TEST(SystemStatsTest, HardwareAddressPacksFirstByteLowest)
{
    unsigned char const address[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    // Byte i lands in bits 8i to 8i+7, so the last byte, 0x55, is the top of the 48-bit value.
    EXPECT_EQ(XSystemStats::PackMACAddress(address), 0x554433221100ll);
    unsigned char const all[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(XSystemStats::PackMACAddress(all), 0xFFFFFFFFFFFFll);
}

TEST(SystemStatsTest, HardwareAddressesStayWithinTheRoomGiven)
{
    // Slot 16 lies beyond the 16 offered and must keep its -1.
    long long out[17];
    for (long long& value : out)
        value = -1;
    // Zero room and a null array both give 0, and nothing is written.
    EXPECT_EQ(XSystemStats::GetMACAddresses(out, 0), 0);
    EXPECT_EQ(out[0], -1);
    EXPECT_EQ(XSystemStats::GetMACAddresses(nullptr, 4), 0);

    int const count = XSystemStats::GetMACAddresses(out, 16);
    ASSERT_GE(count, 0);
    ASSERT_LE(count, 16);
    for (int i = 0; i < count; ++i)
    {
        EXPECT_GT(out[i], 0);
        // Every address reported is nonzero and fits in 48 bits.
        EXPECT_LT(out[i], 1ll << 48);
    }
    EXPECT_EQ(out[16], -1);
    if (count > 1)
    {
        long long one[2] = {-1, -1};
        // With room for one, exactly one is written, even when more exist.
        EXPECT_EQ(XSystemStats::GetMACAddresses(one, 1), 1);
        EXPECT_EQ(one[1], -1);
    }
}

TEST(SystemStatsTest, MachineFactsAgreeWithTheSystem)
{
    struct utsname names;
    ASSERT_EQ(uname(&names), 0);
    // Memory in bytes is pages times page size; the shift by 20 below turns it into whole
    // megabytes.
    long long const bytes = static_cast<long long>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);

    EXPECT_EQ(XSystemStats::GetMemorySizeInMegabytes(), bytes >> 20);
    EXPECT_EQ(XSystemStats::GetNumLogicalCpus(), sysconf(_SC_NPROCESSORS_ONLN));
    EXPECT_GE(XSystemStats::GetNumPhysicalCpus(), 1);
    EXPECT_LE(XSystemStats::GetNumPhysicalCpus(), XSystemStats::GetNumLogicalCpus());
    EXPECT_NE(XSystemStats::GetPhysicalAffinityMask(), 0u);
    EXPECT_EQ(XSystemStats::GetPageSize(), sysconf(_SC_PAGESIZE));
    EXPECT_EQ(XSystemStats::GetProcessID(), getpid());
    EXPECT_GE(XSystemStats::GetCpuSpeedInMegaherz(), 0);
    EXPECT_STREQ(XSystemStats::GetOSType().CStr(), names.sysname);
    EXPECT_STREQ(XSystemStats::GetFullHostname().CStr(), "localhost"); // never the machine's own name
    std::string const program = XSystemStats::GetCurrentExecutableFileName().CStr();
    EXPECT_EQ('/', program.front());
    // The path of the running test program must contain /runtime_.
    EXPECT_NE(std::string::npos, program.find("/runtime_")) << program;
    EXPECT_FALSE(XSystemStats::Has3DNow());
#if defined(__x86_64__)
    EXPECT_TRUE(XSystemStats::HasSSE2());
    EXPECT_GT(XSystemStats::GetCpuVendor().Length(), 0);
#endif
}

} // namespace
