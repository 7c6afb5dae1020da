#pragma once
// A folder on another file system than /tmp, for what only happens between two: a move
// that has to copy and then remove, item by item. /dev/shm where it is one (it is in most
// systems and containers); otherwise a small tmpfs mounted for the test, which root may
// do. Where neither can be had Path() is empty, and a test that needs it fails rather
// than passing without having run.

#include "tests/runtime/FileTestFolder.h"

#include <memory>
#include <string>

#include <sys/mount.h>
#include <unistd.h>

class OtherFileSystem
{
public:
    OtherFileSystem()
    {
        auto shared = std::make_unique<TempFolder>("/dev/shm");
        if (shared->OnOtherDeviceThan("/tmp")) {
            m_Folder = std::move(shared);
            return;
        }
        shared.reset();
        if (m_MountPoint.IsValid() && geteuid() == 0 &&
            mount("orv-test", m_MountPoint.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64m") == 0) {
            m_Mounted = true;
            m_Folder = std::make_unique<TempFolder>(m_MountPoint.Path().c_str());
        }
    }
    ~OtherFileSystem()
    {
        m_Folder.reset();
        if (m_Mounted)
            umount2(m_MountPoint.Path().c_str(), MNT_DETACH);
    }
    OtherFileSystem(OtherFileSystem const&) = delete;
    OtherFileSystem& operator=(OtherFileSystem const&) = delete;

    // A fresh folder there; empty when there is none.
    std::string Path() const { return m_Folder != nullptr && m_Folder->IsValid() ? m_Folder->Path() : std::string(); }
    std::string operator/(std::string const& name) const { return Path() + "/" + name; }

private:
    TempFolder m_MountPoint;
    bool m_Mounted = false;
    std::unique_ptr<TempFolder> m_Folder;
};
