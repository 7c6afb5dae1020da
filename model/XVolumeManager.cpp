#include "model/XVolumeManager.h"

#include "runtime/XApplication.h"
#include "runtime/XDirectory.h"
#include "runtime/XMessage.h"

namespace {

// With no application every volume counts as shown.
bool isDisplayed(XFileEntry const* entry)
{
    XApplication* app = XApplication::GetInstance();
    return app == nullptr || app->ShouldDisplayFile(entry->GetFullPath().CStr());
}

} // namespace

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
    m_Volumes.DeleteAllMembers();
    // Every entry of the drive list is a mounted volume, with the drive type it stands on.
    XDirectory const drives(kRootDriveStr, true, "*", false);
    XFileEntry entry;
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

XStatus XVolumeManager::Unmount(XFileEntry const&, ProgressProc, intptr_t) const
{
    return kXErrFailed;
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
