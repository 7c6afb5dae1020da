/*
 * Keeps the process-wide list of mounted volumes as owned copies of the root drive listing, and
 * unmounts volumes. VolumeAdded and VolumeRemoved read the listing again and tell every client.
 * Callers get copies only, because each refresh deletes the manager's own entries. Unmount looks
 * up the entry's path in the mount table of the current unmount system, which can be swapped under
 * a mutex. It then builds a udisksctl or umount command from that system's tool folders and runs
 * it. The shared-disk operations report failure or nothing.
 */
#include "model/XVolumeManager.h"

#include "runtime/XApplication.h"
#include "runtime/XDirectory.h"
#include "runtime/XMessage.h"

#include "foundation/XLog.h"
#include "platform/launch/AudioSetupTool.h"
#include "platform/launch/RunProgram.h"

#include <mutex>

namespace {

// The system's own program folders only: an unmount never runs a program that the user's
// PATH happens to put first.
char const* const kSystemToolFolders = "/usr/bin:/bin:/usr/sbin:/sbin";

std::mutex s_UnmountSystemLock;
// The static is made on first call, and every read or replacement happens under
// s_UnmountSystemLock, so no reader sees a half-assigned system.
XUnmountSystem& unmountSystem()   // guarded by s_UnmountSystemLock
{
    static XUnmountSystem system = XVolumeManager::DefaultUnmountSystem();
    return system;
}

// Returns a copy taken under the lock, so Unmount runs its program without holding the lock and
// SetUnmountSystem is never kept waiting by an unmount.
XUnmountSystem currentUnmountSystem()
{
    std::lock_guard<std::mutex> hold(s_UnmountSystemLock);
    return unmountSystem();
}

// With no application every volume counts as shown.
bool isDisplayed(XFileEntry const* entry)
{
    XApplication* app = XApplication::GetInstance();
    return app == nullptr || app->ShouldDisplayFile(entry->GetFullPath().CStr());
}

} // namespace

// Copies each entry rather than its pointer: both lists delete their entries on destruction, so
// shared pointers would be deleted twice.
XVolumeList::XVolumeList(XVolumeList const& other) : XList<XFileEntry>()
{
    for (XFileEntry const* entry : other)
        AddTail(new XFileEntry(*entry));
}

XVolumeList::~XVolumeList()
{
    DeleteAllMembers();
}

XVolumeManager* XVolumeManager::Instance()
{
    // Never destroyed: clients may still ask for it while the program ends.
    static XVolumeManager* const instance = new XVolumeManager();
    return instance;
}

XVolumeManager::XVolumeManager()
{
    RefreshVolumeList();
}

XVolumeManager::~XVolumeManager()
{
    m_SharedDisks.DeleteAllMembers();
}

void XVolumeManager::RefreshVolumeList()
{
    // The old entries go first; callers only ever hold copies, so none of them is left pointing at
    // a deleted entry.
    m_Volumes.DeleteAllMembers();
    // Every entry of the drive list is a mounted volume, with the drive type it stands on.
    XDirectory const drives(kRootDriveStr, true, "*", false);
    XFileEntry entry;
    // An entry whose GetEntry fails is skipped, so the list can end up shorter than CountEntries.
    for (int32_t i = 0; i < drives.CountEntries(); ++i)
        if (drives.GetEntry(entry, static_cast<unsigned int>(i)) == kXNoErr)
            m_Volumes.AddTail(new XFileEntry(entry));
}

void XVolumeManager::notifyVolumesChanged()
{
    XMessage changed(kXMsgVolumesChanged);
    NotifyClients(changed, true);
}

void XVolumeManager::VolumeAdded()
{
    RefreshVolumeList();
    notifyVolumesChanged();
}

void XVolumeManager::VolumeRemoved()
{
    RefreshVolumeList();
    notifyVolumesChanged();
}

XVolumeList XVolumeManager::GetVolumes() const
{
    return m_Volumes;
}

XList<XFileEntry>* XVolumeManager::GetVolumes(XDriveType type, bool onlyDisplayed)
{
    auto* list = new XVolumeList();
    for (XFileEntry* entry : m_Volumes)
        if (entry->GetDriveType() == type && (!onlyDisplayed || isDisplayed(entry)))
            list->AddTail(new XFileEntry(*entry));
    return list;
}

int32_t XVolumeManager::CountVolumes(bool onlyDisplayed)
{
    int32_t count = 0;
    for (XFileEntry* entry : m_Volumes)
        if (!onlyDisplayed || isDisplayed(entry))
            ++count;
    return count;
}

int32_t XVolumeManager::CountVolumes(XDriveType type, bool onlyDisplayed)
{
    int32_t count = 0;
    for (XFileEntry* entry : m_Volumes)
        if (entry->GetDriveType() == type && (!onlyDisplayed || isDisplayed(entry)))
            ++count;
    return count;
}

XUnmountSystem XVolumeManager::DefaultUnmountSystem()
{
    return XUnmountSystem{kSystemToolFolders, XMountTable::Read};
}

XUnmountSystem XVolumeManager::SetUnmountSystem(XUnmountSystem const& system)
{
    std::lock_guard<std::mutex> hold(s_UnmountSystemLock);
    // Copied out before the assignment, so the caller can restore it later with another
    // SetUnmountSystem.
    XUnmountSystem const previous = unmountSystem();
    unmountSystem() = system;
    return previous;
}

std::vector<std::string> XVolumeManager::UnmountCommand(XMountedVolume const& mount, std::string const& toolFolders)
{
    std::string const device = mount.device.CStr();
    std::string const point = mount.path.CStr();
    // The folders are searched in order. For example, device "/dev/sdb1" with udisksctl found
    // gives {udisksctl path, "unmount", "-b", "/dev/sdb1"}. A bare "/dev/" fails the length check
    // and falls through to umount.
    std::string const udisks = FindInstalledTool({"udisksctl"}, toolFolders.c_str());
    // udisks2 addresses block devices only; anything else (a FUSE mount) is for umount.
    if (!udisks.empty() && device.compare(0, 5, "/dev/") == 0 && device.size() > 5)
        return {udisks, "unmount", "-b", device};
    // For example, a device "sshfs#host:" mounted at "/media/x" gives {umount path, "/media/x"}. A
    // point that does not start with '/' gives no command at all.
    std::string const umount = FindInstalledTool({"umount"}, toolFolders.c_str());
    // Mount points from the table are absolute, so none can pass for an option.
    if (!umount.empty() && !point.empty() && point[0] == '/')
        return {umount, point};
    return {};
}

XStatus XVolumeManager::Unmount(XFileEntry const& volume, ProgressProc progress, intptr_t userData) const
{
    XUnmountSystem const system = currentUnmountSystem();
    std::string path = volume.GetFullPath().CStr();
    // Trailing slashes are trimmed so that "/media/usb/" matches the table's "/media/usb". The
    // size check keeps "/" itself whole.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty() || system.readMounts == nullptr)
        return kXErrFailed;
    std::vector<XMountedVolume> const mounts = system.readMounts();
    XMountedVolume const* mount = nullptr;
    // When several table rows share the path, the last one read wins.
    for (XMountedVolume const& candidate : mounts)
        if (path == candidate.path.CStr())
            mount = &candidate;
    if (mount == nullptr)
        return kXErrFailed;
    std::vector<std::string> const command = UnmountCommand(*mount, system.toolFolders);
    if (command.empty())
    {
        WriteLog("XVolumeManager::Unmount no program to unmount %s", path.c_str());
        return kXErrFailed;
    }
    // A failure before the program runs calls progress with nothing. A failed run calls it with 0
    // but never with 1.
    if (progress != nullptr)
        progress(0.0f, userData);
    ProgramRun const run = RunProgram(command);
    // Success is whatever run.Succeeded reports. On failure the log records the exit code, signal
    // and error so the cause can be told apart.
    if (!run.Succeeded())
    {
        WriteLog("XVolumeManager::Unmount %s failed (exit %d, signal %d, error %d)", command[0].c_str(),
                 run.exitCode, run.signal, run.error);
        return kXErrFailed;
    }
    if (progress != nullptr)
        progress(1.0f, userData);
    return kXNoErr;
}

XStatus XVolumeManager::ConnectToSharedDisk(XSharedDisk const&, XFileEntry const&, XString const&,
                                            XString const&) const
{
    return kXErrFailed;
}

XStatus XVolumeManager::DisconnectFromSharedDisk(XFileEntry const&) const
{
    return kXErrFailed;
}

XStatus XVolumeManager::ShareFile(XFileEntry const&, XString const&, XString const&, XString const&, bool)
{
    return kXErrFailed;
}

XStatus XVolumeManager::UnShareFile(XFileEntry const&)
{
    return kXErrFailed;
}

XStatus XVolumeManager::GetFileShareInfo(XFileEntry const&, XString&, XString&, XString&, bool&)
{
    return kXErrFailed;
}

bool XVolumeManager::IsSharedDiskConnected(XSharedDisk const&) const
{
    return false;
}

bool XVolumeManager::IsSharedDiskConnected(XSharedDisk const&, XString&) const
{
    return false;
}

bool XVolumeManager::IsFileShared(XFileEntry const&)
{
    return false;
}

XStatus XVolumeManager::RefreshSharedDisks(ProgressProc, intptr_t)
{
    return kXNoErr;
}
