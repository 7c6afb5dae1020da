#include "runtime/XMountTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <atomic>
#include <climits>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// File systems reached over the network.
char const* const kNetworkTypes[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "afs", "ceph",
                                     "glusterfs", "9p", "fuse.sshfs", "davfs", "fuse.davfs2"};

bool isOneOf(char const* word, char const* const* list, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(word, list[i]) == 0)
            return true;
    return false;
}

bool startsWith(char const* text, char const* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The kernel writes blanks, tabs, line feeds and backslashes of a mount point as "\ooo".
std::string unescapeField(std::string const& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i)
    {
        if (field[i] == '\\' && i + 3 < field.size())
        {
            char const a = field[i + 1], b = field[i + 2], c = field[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7')
            {
                out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool systemIsFolder(char const* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool readsOne(std::string const& path)
{
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return false;
    int const c = std::fgetc(file);
    std::fclose(file);
    return c == '1';
}

// A partition has no "removable" of its own: its disk, one folder up in sysfs, has.
bool systemIsRemovable(char const* device)
{
    char resolved[PATH_MAX];
    std::string name = realpath(device, resolved) != nullptr ? resolved : device;
    std::string::size_type const slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    if (name.empty())
        return false;
    std::string const block = "/sys/class/block/" + name;
    if (realpath(block.c_str(), resolved) == nullptr)
        return false;
    std::string const folder = resolved;
    struct stat info;
    if (stat((folder + "/removable").c_str(), &info) == 0)
        return readsOne(folder + "/removable");
    return readsOne(folder + "/../removable");
}

std::atomic<XMountTable::Reader> gReader{nullptr};

// The system's table with the root always among its volumes (a container may not list it).
std::vector<XMountedVolume> volumesOf(std::string const& text)
{
    std::vector<XMountedVolume> volumes = XMountTable::Parse(text.c_str(), XMountTable::SystemProbes());
    bool hasRoot = false;
    for (XMountedVolume const& volume : volumes)
        hasRoot = hasRoot || volume.path == "/";
    if (!hasRoot)
        volumes.insert(volumes.begin(), XMountedVolume{XString("/"), kXDriveHardDisk});
    return volumes;
}

std::string readAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(got));
    return text;
}

// The kernel marks an open mount table with POLLPRI after every mount or unmount, so one
// poll tells whether the copy kept here is still the table.
class LiveMountTable
{
public:
    XDriveType DriveTypeAt(char const* path)
    {
        if (XMountTable::Reader const reader = gReader.load())
            return XMountTable::DriveTypeAt(path, reader());
        std::lock_guard<std::mutex> hold(m_Lock);
        if (m_Fd < 0)
            m_Fd = open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
        if (m_Fd < 0)
            return XMountTable::DriveTypeAt(path, XMountTable::Read());
        pollfd changed{m_Fd, POLLPRI, 0};
        if (!m_Read || (poll(&changed, 1, 0) > 0 && (changed.revents & (POLLPRI | POLLERR)) != 0))
        {
            lseek(m_Fd, 0, SEEK_SET);
            m_Volumes = volumesOf(readAll(m_Fd));
            m_Read = true;
        }
        return XMountTable::DriveTypeAt(path, m_Volumes);
    }

private:
    std::mutex m_Lock;
    int m_Fd = -1;   // kept open for the process's life
    bool m_Read = false;
    std::vector<XMountedVolume> m_Volumes;
};

} // namespace

XMountTable::Probes const& XMountTable::SystemProbes()
{
    static Probes const probes{systemIsFolder, systemIsRemovable};
    return probes;
}

XDriveType XMountTable::Classify(char const* device, char const* mountPoint, char const* fsType,
                                 Probes const& probes)
{
    if (isOneOf(fsType, kNetworkTypes, sizeof kNetworkTypes / sizeof kNetworkTypes[0]))
        return kXDriveNetwork;
    bool const blockDevice = startsWith(device, "/dev/");
    if (!blockDevice || std::strcmp(fsType, "squashfs") == 0)
        // The root is a volume whatever it stands on (an overlay in a container).
        return std::strcmp(mountPoint, "/") == 0 ? kXDriveHardDisk : kXDriveNone;
    if (std::strcmp(fsType, "udf") == 0)
        return kXDriveOpticalDVD;
    if (std::strcmp(fsType, "iso9660") == 0 || startsWith(device, "/dev/sr"))
        return kXDriveOpticalCD;
    if (startsWith(device, "/dev/fd"))
        return kXDriveFloppy;
    // The desktop mounts media that come and go under /media and /run/media, also the
    // USB disks whose device does not call itself removable.
    if (startsWith(mountPoint, "/media/") || startsWith(mountPoint, "/run/media/") ||
        (probes.isRemovable != nullptr && probes.isRemovable(device)))
        return kXDriveRemovable;
    return kXDriveHardDisk;
}

std::vector<XMountedVolume> XMountTable::Parse(char const* text, Probes const& probes)
{
    std::vector<XMountedVolume> volumes;
    if (text == nullptr)
        return volumes;
    char const* line = text;
    while (*line != '\0')
    {
        char const* end = std::strchr(line, '\n');
        std::string const row(line, end != nullptr ? size_t(end - line) : std::strlen(line));
        line = end != nullptr ? end + 1 : line + row.size();

        char device[512], mountPoint[1024], fsType[128];
        if (std::sscanf(row.c_str(), "%511s %1023s %127s", device, mountPoint, fsType) != 3)
            continue;
        std::string path = unescapeField(mountPoint);
        std::string const source = unescapeField(device);
        // The kernel never writes "\000", but a NUL would end the name wherever it goes on:
        // "/media/\000." read as the volume "/media/", a second name for /media.
        if (path.find('\0') != std::string::npos || source.find('\0') != std::string::npos)
            continue;
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        XDriveType const type = Classify(source.c_str(), path.c_str(), fsType, probes);
        if (type == kXDriveNone)
            continue;
        if (path != "/" && probes.isFolder != nullptr && !probes.isFolder(path.c_str()))
            continue;   // a file mounted over a file (containers do this with /etc/hosts)
        for (auto it = volumes.begin(); it != volumes.end(); ++it)
            if (std::strcmp(it->path.CStr(), path.c_str()) == 0)
            {
                volumes.erase(it);   // mounted over: the last mount is the one seen
                break;
            }
        volumes.push_back(XMountedVolume{XString(path.c_str()), type, XString(source.c_str())});
    }
    return volumes;
}

XMountTable::Reader XMountTable::SetReader(Reader reader)
{
    return gReader.exchange(reader);
}

std::vector<XMountedVolume> XMountTable::Read()
{
    if (Reader const reader = gReader.load())
        return reader();
    std::string text;
    if (FILE* file = std::fopen("/proc/self/mounts", "r"))
    {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, got);
        std::fclose(file);
    }
    return volumesOf(text);
}

XDriveType XMountTable::DriveTypeAt(char const* path, std::vector<XMountedVolume> const& volumes)
{
    if (path == nullptr || *path == '\0')
        return kXDriveNone;
    std::string point(path);
    while (point.size() > 1 && point.back() == '/')
        point.pop_back();
    for (XMountedVolume const& volume : volumes)
        if (std::strcmp(volume.path.CStr(), point.c_str()) == 0)
            return volume.type;
    return kXDriveNone;
}

XDriveType XMountTable::DriveTypeAt(char const* path)
{
    // Never destroyed: queries may come from threads still running at exit.
    static LiveMountTable* const live = new LiveMountTable;
    return live->DriveTypeAt(path);
}
