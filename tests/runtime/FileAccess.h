#pragma once
// A file's access as its user meets it (`ls -l`): its permission bits, owner and group;
// and a group other than the one new files of this process get, which a user gives a
// private file to (`chown :nogroup`). The tests run as root, which may give a file to any
// group.

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

struct FileAccess
{
    bool regular = false;  // a regular file at the name itself (not a link to one)
    unsigned mode = 0;     // the permission bits
    uid_t owner = 0;
    gid_t group = 0;

    static FileAccess Of(std::string const& path)
    {
        FileAccess access;
        struct stat info;
        if (lstat(path.c_str(), &info) != 0)
            return access;
        access.regular = S_ISREG(info.st_mode);
        access.mode = info.st_mode & 07777;
        access.owner = info.st_uid;
        access.group = info.st_gid;
        return access;
    }
};

// The permission bits as `chmod` takes them: "600", "4750".
inline std::string OctalMode(unsigned mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%o", mode & 07777u);
    return text;
}

// "nogroup" where the system has it, else the first group of /etc/group that is not this
// process's own; this process's own when there is none.
inline gid_t GroupOtherThanOurs()
{
    gid_t const ours = getegid();
    if (struct group const* nogroup = getgrnam("nogroup"); nogroup != nullptr && nogroup->gr_gid != ours)
        return nogroup->gr_gid;
    gid_t other = ours;
    setgrent();
    while (struct group const* entry = getgrent())
        if (entry->gr_gid != ours) {
            other = entry->gr_gid;
            break;
        }
    endgrent();
    return other;
}

// The permission bits a file made afresh gets: 0644 less the umask.
inline unsigned NewFileMode()
{
    mode_t const mask = umask(022);
    umask(mask);
    return 0644u & ~static_cast<unsigned>(mask);
}
