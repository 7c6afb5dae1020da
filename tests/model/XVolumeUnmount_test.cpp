// Unmounting a volume through the system's programs, with scripts standing in for udisksctl
// and umount and a mount table of the test's own: nothing here touches a real mount.

#include "model/XVolumeManager.h"

#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// Global so the plain function below can read it, and so a case can add mounts after SetUp has
// installed the reader.
std::vector<XMountedVolume> s_Mounts;   // what the stand-in table lists

// Returns a copy of the table as it stands at each call.
std::vector<XMountedVolume> StandInMounts()
{
    return s_Mounts;
}

// Arguments take device before path, but the struct is filled in the order path, type, device.
XMountedVolume Mount(char const* device, char const* path, XDriveType type = kXDriveRemovable)
{
    return XMountedVolume{XString(path), type, XString(device)};
}

class UnmountTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bin.IsValid() && marks.IsValid());
        // A root block device, a removable stick whose mount point holds a space, and a FUSE mount
        // whose device is not under /dev.
        s_Mounts = {Mount("/dev/sda1", "/", kXDriveHardDisk), Mount("/dev/sdz1", "/media/me/USB STICK"),
                    Mount("gvfsd-fuse", "/run/user/0/gvfs", kXDriveHardDisk)};
        // The previous pair is kept so TearDown restores it.
        previous = XVolumeManager::SetUnmountSystem({bin.Path(), StandInMounts});
    }
    void TearDown() override { XVolumeManager::SetUnmountSystem(previous); }

    // A stand-in program that writes its arguments, one a line, to a marker file named after
    // it, and exits with the given status.
    void Tool(std::string const& name, int exitStatus)
    {
        std::string const path = bin / name;
        // Printing "$@" one per line lets Arguments compare the exact argv, and the marker's
        // existence alone tells whether the tool ran.
        TempFolder::Write(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (marks / name) + "'\nexit " +
                                    std::to_string(exitStatus) + "\n");
        chmod(path.c_str(), 0755);
    }
    std::string Arguments(std::string const& name) { return TempFolder::Read(marks / name); }
    bool Ran(std::string const& name) { return TempFolder::Exists(marks / name); }

    static void Heard(float fraction, intptr_t userData)
    {
        // userData carries the address of the test's vector, and each reported fraction is
        // appended to it.
        reinterpret_cast<std::vector<float>*>(userData)->push_back(fraction);
    }

    XStatus Unmount(char const* path)
    {
        return XVolumeManager::Instance()->Unmount(XFileEntry(XString(path)), Heard, reinterpret_cast<intptr_t>(&heard));
    }

    TempFolder bin;
    TempFolder marks;
    XUnmountSystem previous;
    std::vector<float> heard;
};

TEST(UnmountCommand, UdisksTakesBlockDevicesAndUmountTakesTheRest)
{
    struct Case
    {
        bool udisks, umount;
        char const* device;
        std::vector<std::string> expected;   // with the tool folder left out of argv[0]
    };
    // udisksctl gets the device only when the device is a path under /dev/ and udisksctl is
    // present. Otherwise umount gets the mount point, and with the needed program missing the
    // command is empty.
    Case const cases[] = {
        {true, true, "/dev/sdb1", {"udisksctl", "unmount", "-b", "/dev/sdb1"}},
        {false, true, "/dev/sdb1", {"umount", "/media/usb"}},
        {true, true, "gvfsd-fuse", {"umount", "/media/usb"}},
        {true, true, "/dev/", {"umount", "/media/usb"}},
        {true, false, "gvfsd-fuse", {}},
        {false, false, "/dev/sdb1", {}},
    };
    for (Case const& c : cases)
    {
        TempFolder tools;
        for (auto const& [present, name] : {std::pair{c.udisks, "udisksctl"}, std::pair{c.umount, "umount"}})
            if (present)
            {
                TempFolder::Write(tools / name, "#!/bin/sh\n");
                chmod((tools / name).c_str(), 0755);
            }
        std::vector<std::string> command =
            XVolumeManager::UnmountCommand(Mount(c.device, "/media/usb"), tools.Path());
        if (!command.empty())
        {
            // The first word is the tool's full path inside the given folder; that prefix is
            // stripped before comparing.
            EXPECT_EQ(command[0].rfind(tools.Path() + "/", 0), 0u) << c.device;
            command[0] = command[0].substr(tools.Path().size() + 1);
        }
        EXPECT_EQ(command, c.expected) << c.device << " udisks " << c.udisks << " umount " << c.umount;
    }
}

TEST_F(UnmountTest, UdisksUnmountsTheDeviceThatTheTableNamesAndProgressRunsToTheEnd)
{
    Tool("udisksctl", 0);
    Tool("umount", 0);
    // A trailing slash still matches the mount point in the table.
    EXPECT_EQ(Unmount("/media/me/USB STICK/"), kXNoErr);
    EXPECT_EQ(Arguments("udisksctl"), "unmount\n-b\n/dev/sdz1\n");
    EXPECT_FALSE(Ran("umount"));
    EXPECT_EQ(heard, (std::vector<float>{0.0f, 1.0f}));
}

TEST_F(UnmountTest, UmountGetsTheMountPointAsOneArgumentWithoutAShell)
{
    Tool("umount", 0);
    // The mount point holds shell syntax that would create the "injected" marker if it were ever
    // passed through a shell.
    std::string const point = "/media/me/x; touch '" + (marks / "injected") + "'";
    s_Mounts.push_back(Mount("/dev/sdy1", point.c_str()));
    EXPECT_EQ(Unmount(point.c_str()), kXNoErr);
    EXPECT_EQ(Arguments("umount"), point + "\n");
    EXPECT_FALSE(Ran("injected"));
}

TEST_F(UnmountTest, AFailingProgramIsReportedAsAFailure)
{
    Tool("udisksctl", 1);
    EXPECT_EQ(Unmount("/media/me/USB STICK"), kXErrFailed);
    EXPECT_TRUE(Ran("udisksctl"));
    // Exit status 1 becomes kXErrFailed, and progress stops after 0.
    EXPECT_EQ(heard, (std::vector<float>{0.0f}));   // never reported as done
}

TEST_F(UnmountTest, PathsThatAreNoMountPointAndMissingProgramsRunNothing)
{
    Tool("umount", 0);
    Tool("udisksctl", 0);
    // A parent of a mount point, a folder inside one, an empty path and a relative path each fail
    // without running anything.
    for (char const* path : {"/media/me", "/media/me/USB STICK/sub", "", "relative"})
        EXPECT_EQ(Unmount(path), kXErrFailed) << path;
    EXPECT_FALSE(Ran("umount"));
    EXPECT_FALSE(Ran("udisksctl"));

    XVolumeManager::SetUnmountSystem({marks.Path(), StandInMounts});   // a folder without the programs
    EXPECT_EQ(Unmount("/media/me/USB STICK"), kXErrFailed);
    // None of the failing calls in this case reported any progress, not even 0.
    EXPECT_TRUE(heard.empty());
}

} // namespace
