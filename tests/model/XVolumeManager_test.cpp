/*
 * Tests for XVolumeManager: listing mounted volumes, filtering them by drive type and by what the
 * application displays, rereading the list and notifying clients when volumes change, the
 * shared-disk calls that all decline, and the process-wide instance. Most cases build their own
 * LocalVolumeManager so that no client or list state carries between them. Change notices travel
 * as messages, so the notice case needs a looper driven on this thread before the counts can be
 * read. The display case needs a live XApplication, since without one the displayed counts equal
 * the full counts.
 */
#include "model/XVolumeManager.h"

#include "foundation/XClock.h"
#include "runtime/XApplication.h"
#include "runtime/XHandler.h"
#include "runtime/XLooper.h"
#include "runtime/XMessage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A manager of the test's own, so that clients can be added and dropped freely.
class LocalVolumeManager : public XVolumeManager
{
public:
    LocalVolumeManager() = default;
};

class NoticeCounter : public XHandler
{
public:
    // Counts only volumes-changed messages, then passes every message to the base handler so its
    // own handling still runs.
    void ReceiveMessage(XMessage* message) override
    {
        if (message->GetCode() == kXMsgVolumesChanged)
            ++notices;
        XHandler::ReceiveMessage(message);
    }
    int notices = 0;
};

// Linear search by full path; returns the first match or nullptr when no entry has that path.
XFileEntry const* FindVolume(XList<XFileEntry> const& volumes, char const* path)
{
    for (XFileEntry const* entry : volumes)
        if (entry->GetFullPath() == path)
            return entry;
    return nullptr;
}

TEST(VolumeManager, ListsTheMountedVolumesWithTheSystemRootAsAHardDisk)
{
    LocalVolumeManager manager;
    XVolumeList const volumes = manager.GetVolumes();
    XFileEntry const* root = FindVolume(volumes, "/");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetDriveType(), kXDriveHardDisk);
    EXPECT_TRUE(root->IsDirectory());
    // The unfiltered count must equal the size of the full list.
    EXPECT_EQ(manager.CountVolumes(false), static_cast<int32_t>(manager.GetVolumes().GetCount()));
    EXPECT_EQ(manager.CountVolumes(true), manager.CountVolumes(false));   // no application: all shown
}

TEST(VolumeManager, VolumesOfATypeAreListedInOrder)
{
    LocalVolumeManager manager;
    // The typed list is a new list that the caller deletes, hence the unique_ptr.
    std::unique_ptr<XList<XFileEntry>> disks(manager.GetVolumes(kXDriveHardDisk, false));
    EXPECT_EQ(static_cast<int32_t>(disks->GetCount()), manager.CountVolumes(kXDriveHardDisk, false));
    ASSERT_GT(disks->GetCount(), 0u);
    XVolumeList const all = manager.GetVolumes();
    // Expected names come from filtering the full list in its own order, so the equality below
    // also checks that the typed list keeps that order.
    std::vector<std::string> expected;
    for (XFileEntry const* entry : all)
        if (entry->GetDriveType() == kXDriveHardDisk)
            expected.push_back(entry->GetFullPath().CStr());
    std::vector<std::string> listed;
    for (XFileEntry* entry : *disks)
        listed.push_back(entry->GetFullPath().CStr());
    EXPECT_EQ(listed, expected);
    // An unknown type yields an empty list, not a null pointer, since the result is dereferenced.
    std::unique_ptr<XList<XFileEntry>> none(manager.GetVolumes(static_cast<XDriveType>(99), false));
    EXPECT_EQ(none->GetCount(), 0u);
}

TEST(VolumeManager, ListsHandedOutOutliveTheNextVolumeChange)
{
    LocalVolumeManager manager;
    std::unique_ptr<XList<XFileEntry>> disks(manager.GetVolumes(kXDriveHardDisk, false));
    XVolumeList const all = manager.GetVolumes();
    // Raw pointers into the current list are kept across the change below and dereferenced
    // afterwards, so entries must stay alive after the list is reread.
    std::vector<XFileEntry const*> held(all.begin(), all.end());
    std::vector<std::string> paths;
    for (XFileEntry const* entry : held)
        paths.push_back(entry->GetFullPath().CStr());
    ASSERT_FALSE(paths.empty());

    manager.VolumeAdded();
    manager.VolumeRemoved();

    for (size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ(paths[i], held[i]->GetFullPath().CStr());
    for (XFileEntry const* entry : *disks)
        EXPECT_EQ(entry->GetDriveType(), kXDriveHardDisk);
}

TEST(VolumeManager, VolumeChangeRereadsTheListAndPostsOneNoticeToEachClient)
{
    XLooper looper("volume clients");
    looper.StartupInit();   // this thread drives it
    NoticeCounter first;
    NoticeCounter second;
    looper.AddHandler(&first);
    looper.AddHandler(&second);
    {
        LocalVolumeManager manager;
        manager.AddClient(&first);
        manager.AddClient(&second);
        uint32_t const before = manager.GetVolumes().GetCount();
        manager.VolumeAdded();
        // One iteration delivers what the change posted; a count of exactly 1 per handler shows
        // one notice per client per change.
        looper.LoopIteration(false);
        EXPECT_EQ(first.notices, 1);
        EXPECT_EQ(second.notices, 1);
        // Nothing was really mounted, so the reread list keeps its size.
        EXPECT_EQ(manager.GetVolumes().GetCount(), before);

        manager.VolumeRemoved();
        looper.LoopIteration(false);
        EXPECT_EQ(first.notices, 2);
        // Clients leave the manager before it is destroyed at the closing brace, and the handlers
        // leave the looper only after that.
        manager.RemoveClient(&first);
        manager.RemoveClient(&second);
    }
    looper.RemoveHandler(&second);
    looper.RemoveHandler(&first);
}

TEST(VolumeManager, SharedDisksAreNotOffered)
{
    LocalVolumeManager manager;
    XFileEntry const volume(XString("/"));
    XSharedDisk const disk{XString("music"), XString("//nas/music")};
    XString name, user, password;
    bool readOnly = false;
    // Every shared-disk operation fails or answers false, while a refresh succeeds and finds no
    // disks.
    EXPECT_EQ(manager.ConnectToSharedDisk(disk, volume, user, password), kXErrFailed);
    EXPECT_EQ(manager.DisconnectFromSharedDisk(volume), kXErrFailed);
    EXPECT_EQ(manager.ShareFile(volume, name, user, password, true), kXErrFailed);
    EXPECT_EQ(manager.UnShareFile(volume), kXErrFailed);
    EXPECT_EQ(manager.GetFileShareInfo(volume, name, user, password, readOnly), kXErrFailed);
    EXPECT_FALSE(manager.IsSharedDiskConnected(disk));
    EXPECT_FALSE(manager.IsSharedDiskConnected(disk, name));
    EXPECT_FALSE(manager.IsFileShared(volume));
    EXPECT_EQ(manager.RefreshSharedDisks(nullptr, 0), kXNoErr);
    EXPECT_EQ(manager.GetAvailableSharedDisks().GetCount(), 0u);
}

TEST(VolumeManager, InstanceIsMadeOnceAndKept)
{
    // Two calls must return the same pointer.
    XVolumeManager* instance = XVolumeManager::Instance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(XVolumeManager::Instance(), instance);
    EXPECT_GT(instance->CountVolumes(false), 0);
}

// An application that hides the system root from file lists. Last in this file: an
// application that goes raises the process's exit flag.
class RootHidingApp : public XApplication
{
public:
    RootHidingApp() : XApplication("VolumeTest") {}
    // Only the path "/" is hidden; every other volume stays displayed.
    bool ShouldDisplayFile(char const* path) override { return XString(path) != "/"; }
};

TEST(VolumeManager, OnlyDisplayedVolumesAreThoseTheApplicationShows)
{
    XManualClock clock;   // the application's destructor waits a second
    XScopedClock useClock(&clock);
    RootHidingApp app;
    LocalVolumeManager manager;
    // The root is a hard disk (see the first case), so hiding it lowers both the total and the
    // hard-disk count by exactly one.
    EXPECT_EQ(manager.CountVolumes(true), manager.CountVolumes(false) - 1);
    EXPECT_EQ(manager.CountVolumes(kXDriveHardDisk, true), manager.CountVolumes(kXDriveHardDisk, false) - 1);
    std::unique_ptr<XList<XFileEntry>> shown(manager.GetVolumes(kXDriveHardDisk, true));
    EXPECT_EQ(FindVolume(*shown, "/"), nullptr);
}

} // namespace
