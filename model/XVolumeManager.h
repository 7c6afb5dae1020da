#pragma once
// XVolumeManager: the process-wide list of mounted volumes. File browsers are its clients
// and are told (message 10000049) when a volume comes or goes, so that a browser showing
// the drives can read them again. Shared network disks and unmounting are not offered on
// this system: those operations answer kXErrFailed or false and change nothing.

#include "foundation/XList.h"
#include "foundation/XString.h"
#include "foundation/XTypes.h"
#include "model/XServer.h"
#include "runtime/XFileEntry.h"
#include "runtime/XMountTable.h"

#include <cstdint>
#include <string>
#include <vector>

// Posted to every client when the volume list changed.
constexpr unsigned int kXMsgVolumesChanged = 10000049;

// What unmounting runs and where it looks: the folders searched for the system's programs
// (udisks2's "udisksctl", else "umount") and the mount table that names what is mounted at
// a volume's path. Tests stand in programs and a table of their own.
struct XUnmountSystem
{
    std::string toolFolders;                        // ':'-separated absolute folders
    std::vector<XMountedVolume> (*readMounts)();    // the mounted volumes with their devices
};

// A list of volume entries that owns them: copies of the manager's entries, which stay
// valid however the mounted volumes change afterwards. Deleting the list (also through an
// XList<XFileEntry> pointer) deletes its entries.
class XVolumeList : public XList<XFileEntry>
{
public:
    XVolumeList() = default;
    XVolumeList(XVolumeList const& other);
    XVolumeList& operator=(XVolumeList const&) = delete;
    ~XVolumeList() override;
};

// A disk shared on the network; nothing on this system makes one.
struct XSharedDisk
{
    XString name;
    XString path;
};

class XVolumeManager : public XServer
{
public:
    using ProgressProc = XProgressProc;

    // The one instance, made (and its list read) on first use, kept until the process ends.
    static XVolumeManager* Instance();

    ~XVolumeManager() override;

    // Reads the mounted volumes again (the entries of the "Root" listing).
    void RefreshVolumeList();
    // RefreshVolumeList, then kXMsgVolumesChanged posted to every client.
    void VolumeAdded();
    void VolumeRemoved();

    // Copies of the volumes: a volume change deletes the manager's own entries, so no
    // caller is ever handed one.
    XVolumeList GetVolumes() const;
    // A new list (the caller deletes the list, which deletes the copies in it) of the
    // volumes of that drive type; with onlyDisplayed, only those the application shows.
    XList<XFileEntry>* GetVolumes(XDriveType type, bool onlyDisplayed);
    int32_t CountVolumes(bool onlyDisplayed);
    int32_t CountVolumes(XDriveType type, bool onlyDisplayed);

    XList<XSharedDisk> const& GetAvailableSharedDisks() const { return m_SharedDisks; }

    // Unmounts the volume mounted at the entry's path, on the calling thread: udisksctl
    // unmounts its device when udisksctl is installed and the device is a block device,
    // else umount unmounts the mount point. The device and the mount point come from the
    // mount table, never from the entry's text; a path that is no mount point is refused.
    // progress hears 0 before and 1 after a successful unmount. 0 only when the program
    // reported success; kXErrFailed otherwise.
    XStatus Unmount(XFileEntry const& volume, ProgressProc progress, intptr_t userData) const;
    // The program and arguments that unmount the mount, or nothing when neither program
    // is found in the folders.
    static std::vector<std::string> UnmountCommand(XMountedVolume const& mount, std::string const& toolFolders);
    // Replaces what Unmount runs and reads, for the whole process; returns what it replaced.
    static XUnmountSystem SetUnmountSystem(XUnmountSystem const& system);
    static XUnmountSystem DefaultUnmountSystem();

    // Not supported: kXErrFailed.
    XStatus ConnectToSharedDisk(XSharedDisk const& disk, XFileEntry const& mountPoint,
                                XString const& user, XString const& password) const;
    XStatus DisconnectFromSharedDisk(XFileEntry const& volume) const;
    XStatus ShareFile(XFileEntry const& entry, XString const& name, XString const& user,
                      XString const& password, bool readOnly);
    XStatus UnShareFile(XFileEntry const& entry);
    XStatus GetFileShareInfo(XFileEntry const& entry, XString& name, XString& user,
                             XString& password, bool& readOnly);
    // Not supported: false.
    bool IsSharedDiskConnected(XSharedDisk const& disk) const;
    bool IsSharedDiskConnected(XSharedDisk const& disk, XString& mountPath) const;
    bool IsFileShared(XFileEntry const& entry);
    // Does nothing: 0.
    XStatus RefreshSharedDisks(ProgressProc progress, intptr_t userData);

protected:
    // Protected so that tests can make a manager of their own beside the instance.
    XVolumeManager();

private:
    void notifyVolumesChanged();

    XList<XSharedDisk> m_SharedDisks;   // owned, always empty
    XVolumeList m_Volumes;              // owned copies of the listed volumes
};
