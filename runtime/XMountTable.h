#pragma once
// XMountTable: the mounted volumes this system offers as drives. The file browser shows
// them under "Root", the volume list keeps them and the file manager decides by their drive
// type what it may burn or eject, so one place reads the kernel's mount table and tells a
// real volume from the many pseudo file systems that Linux also mounts.

#include "foundation/XString.h"
#include "runtime/XFileUtils.h"

#include <vector>

struct XMountedVolume
{
    XString path;       // the mount point, without a trailing '/' (except "/")
    XDriveType type;
    XString device;     // what is mounted there, as the table names it ("/dev/sdb1", "overlay")
};

class XMountTable
{
public:
    // Facts about the machine that the table text alone does not give; tests replace them.
    struct Probes
    {
        bool (*isFolder)(char const* path);        // the mount point is a folder (not a file)
        bool (*isRemovable)(char const* device);   // the block device is removable media
    };

    using Reader = std::vector<XMountedVolume> (*)();

    // The volumes of /proc/self/mounts, in mount order (or the stand-in reader's).
    static std::vector<XMountedVolume> Read();
    // Replaces what Read, and so the drive list and the drive queries, answer from, for the
    // whole process; null puts the kernel's table back. Returns the reader it replaced.
    // Tests stand in volumes of their own (mount points must be real folders).
    static Reader SetReader(Reader reader);
    // The volumes of a mount table text (lines of device, mount point, type, ...). A mount
    // point mounted again keeps only its last mount; "/" is always a volume. A line whose
    // device or mount point unescapes to a NUL ("\000") is skipped.
    static std::vector<XMountedVolume> Parse(char const* text, Probes const& probes);
    // The drive type of one mount, or kXDriveNone when it is no volume (proc, tmpfs, ...).
    static XDriveType Classify(char const* device, char const* mountPoint, char const* fsType,
                               Probes const& probes);
    static Probes const& SystemProbes();

    // The drive type of the volume mounted exactly at the path (trailing '/' ignored), or
    // kXDriveNone when none is: a folder inside a volume is no drive.
    static XDriveType DriveTypeAt(char const* path, std::vector<XMountedVolume> const& volumes);
    // The same against the system's table. Every entry of a folder listing asks this, so the
    // table is read again only after the kernel reports a mount or unmount.
    static XDriveType DriveTypeAt(char const* path);
};
