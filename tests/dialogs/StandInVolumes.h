#pragma once
// Removable volumes for the file manager's tests: folders of a temporary folder that the
// drive queries take for mount points (a hard disk, two removable cards, a floppy and a
// CD), and a umount stand-in that notes every volume it is given and refuses the one named
// in the file "refuse". Nothing is really mounted or unmounted.

#include "model/XVolumeManager.h"
#include "runtime/XMountTable.h"
#include "tests/runtime/FileTestFolder.h"

#include <sys/stat.h>

#include <string>
#include <vector>

class StandInVolumes
{
public:
    StandInVolumes()
    {
        s_Base = volumes.Path();
        for (char const* name : {"Disk", "Card A", "Card B", "Floppy", "CD"})
            TempFolder::MakeFolder(volumes / name);
        std::string const script = bin / "umount";
        // With the file "wait", it first waits (at most 20 s) for the file "shown": a busy
        // machine may otherwise finish before the progress dialog is up.
        TempFolder::Write(script, "#!/bin/sh\ni=0\n"
                                  "while [ -e '" + (bin / "wait") + "' ] && [ ! -e '" + (bin / "shown") +
                                  "' ] && [ $i -lt 200 ]; do sleep 0.1; i=$((i+1)); done\n"
                                  "echo \"$1\" >> '" + (bin / "asked") + "'\n"
                                  "[ \"$1\" = \"$(cat '" + (bin / "refuse") + "' 2>/dev/null)\" ] && exit 32\nexit 0\n");
        chmod(script.c_str(), 0755);
        m_PreviousReader = XMountTable::SetReader(Table);
        m_PreviousSystem = XVolumeManager::SetUnmountSystem({bin.Path(), Table});
    }
    ~StandInVolumes()
    {
        XVolumeManager::SetUnmountSystem(m_PreviousSystem);
        XMountTable::SetReader(m_PreviousReader);
    }

    std::string Path(char const* name) const { return volumes / name; }
    // The volumes umount was given, one a line.
    std::string Asked() const { return TempFolder::Exists(bin / "asked") ? TempFolder::Read(bin / "asked") : ""; }
    void Refuse(char const* name) const { TempFolder::Write(bin / "refuse", volumes / name + "\n"); }
    // Unmounting waits until MarkShown (the test's dialog watcher calls it).
    void WaitUntilShown() const { TempFolder::Write(bin / "wait", ""); }
    void MarkShown() const { TempFolder::Write(bin / "shown", ""); }

    TempFolder volumes;
    TempFolder bin;

private:
    static std::vector<XMountedVolume> Table()
    {
        auto const volume = [](char const* name, XDriveType type, char const* device) {
            return XMountedVolume{XString((s_Base + "/" + name).c_str()), type, XString(device)};
        };
        return {XMountedVolume{XString("/"), kXDriveHardDisk, XString("/dev/sda1")},
                volume("Disk", kXDriveHardDisk, "/dev/sdb1"),
                volume("Card A", kXDriveRemovable, "/dev/sdy1"),
                volume("Card B", kXDriveRemovable, "/dev/sdz1"),
                volume("Floppy", kXDriveFloppy, "/dev/fd0"),
                volume("CD", kXDriveOpticalCD, "/dev/sr0")};
    }

    static inline std::string s_Base;
    XMountTable::Reader m_PreviousReader = nullptr;
    XUnmountSystem m_PreviousSystem;
};
