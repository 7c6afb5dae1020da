// The kernel's mount table text, which names file systems anyone can mount (a removable
// disk's mount point is chosen from its label). Every line must be read without fault, and
// the volumes must be one per mount point, each a name of its own: not empty and without
// trailing slashes (an escaped NUL cut "/media/\000." to "/media/").

#include "FuzzSupport.h"

#include "runtime/XMountTable.h"

#include <cstring>
#include <set>

namespace {

// The machine's answers, made up from the names so that a run does not depend on the
// machine it runs on.
bool isFolder(char const* path)
{
    return std::strstr(path, "hosts") == nullptr;
}

bool isRemovable(char const* device)
{
    return std::strstr(device, "sdb") != nullptr;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    return {
        "/dev/sda1 / ext4 rw,relatime 0 0\n"
        "proc /proc proc rw,nosuid,nodev,noexec,relatime 0 0\n"
        "/dev/sdb1 /media/user/USB\\040STICK vfat rw 0 0\n"
        "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
        "server:/export /mnt/share nfs4 rw 0 0\n"
        "/dev/sda2 /etc/hosts ext4 rw 0 0\n"
        "/dev/sda3 /home/ ext4 rw 0 0\n"
        "/dev/sda4 /home ext4 rw 0 0\n",
        "overlay / overlay rw 0 0\ntmpfs /run tmpfs rw 0 0\n/dev/loop0 /snap/core squashfs ro 0 0",
    };
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string const text(reinterpret_cast<char const*>(data), size);
    XMountTable::Probes const probes{isFolder, isRemovable};
    std::set<std::string> seen;
    for (XMountedVolume const& volume : XMountTable::Parse(text.c_str(), probes))
    {
        std::string const path = volume.path.CStr();
        FUZZ_CHECK(volume.type != kXDriveNone);
        FUZZ_CHECK(!path.empty());
        FUZZ_CHECK(path == "/" || path.back() != '/');
        FUZZ_CHECK(seen.insert(path).second);
    }
    return 0;
}
