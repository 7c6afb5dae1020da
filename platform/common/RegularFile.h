#pragma once
// Reading a whole file that a user or a program folder supplies: only a regular file, only
// up to a size that fits what the file is for. A pipe, a device such as /dev/zero, a
// socket or a folder put (or linked) in a file's place is refused at once, never waited
// for and never read without end. Both panels and the framework read their files through
// this; it uses nothing of either, so the panel that does without the framework shares it.

#include <cstddef>
#include <string>

enum class RegularFileRead {
    Read,      // the whole file is in the bytes
    Missing,   // nothing of that name (or a folder on the way is missing)
    Refused,   // there, but not a regular file or not readable: the error says why
    TooLarge,  // a regular file larger than the bound
};

// Reads the whole file at path into bytes (emptied otherwise). The error, for all but Read,
// is a phrase that follows the file's name: "is not a regular file (a pipe, a
// device or a socket)", "is larger than 1 MiB", "cannot be read (Permission denied)".
RegularFileRead ReadRegularFile(const std::string& path, size_t maxBytes, std::string& bytes, std::string& error);

// The same checks without reading. A reader that opens the file by its name afterwards may
// meet another file there: open it with OpenRegularFile instead.
RegularFileRead CheckRegularFile(const std::string& path, size_t maxBytes, std::string& error);

// Opens the file at path with flags (O_RDONLY, O_WRONLY or O_RDWR, with O_APPEND or
// O_TRUNC; never O_CREAT) only when it is a regular file: for a reader that must open by
// itself (stdio, a library), for a file that is appended to. Never waits on a pipe or a
// device and never takes a terminal as the program's own. The descriptor (close-on-exec,
// blocking as any open file), or -1 with the error phrase, errno (EISDIR for a folder, EINVAL
// for anything else that is no regular file) and, when asked, the result. deviceToo takes a
// character device as well (a file written to /dev/null or /dev/full); never a pipe or socket.
int OpenRegularFile(const std::string& path, int flags, std::string& error, RegularFileRead* result = nullptr,
                    bool deviceToo = false);

// The bound as people say it: "8 KiB", "1 MiB", else "N bytes".
std::string SizeBoundText(size_t bytes);

// Opens the folder that holds path, once, for steps taken by name within it (the *at calls),
// so that a folder on the way that is a link someone else may change is followed once; name
// is path's last part. With read access where the folder gives it, else a path descriptor (a
// folder one may write but not list is still one to save in; only its sync is lost). The
// descriptor, or -1 with errno set.
int OpenFolderOf(const std::string& path, std::string& name);

// Renames from to to within folder (AT_FDCWD: paths as given) unless something is at to: 0,
// or errno (EEXIST when the name is taken).
int RenameInFolderNoReplace(int folder, const std::string& from, const std::string& to);

// Who may read and write a file made to be renamed over target (HiddenFileSave).
enum class ReplacementAccess {
    // What the file it replaces gave, so that a save changes the bytes and nothing else.
    // A regular file at target lends its permission bits (not the set-ID and sticky bits,
    // which a file the program writes has no use for), its group where this process may
    // give the file to it, and its owner where it may (root), so that a user's file is not
    // left to root. Where the group is refused, the group the file gets instead (the
    // saver's own) may do no more than everyone else could: 660 becomes 600. A link at
    // target is replaced as before; the file it leads to lends neither owner nor group and
    // only narrows a new file's bits. Nothing there, or anything else: a new file's bits.
    // All this is done before the first byte is written, the file private until then.
    OfTarget,
    // A new file's (0644 less the umask), for a caller that sets its own (a copy takes its
    // source's).
    New,
};

// One save of a whole file: a new file is made beside target under a hidden name of its own
// ("." + the name + a random suffix), written by the caller, then renamed over target. Every
// step is taken within target's folder as it was opened once, at the start: the old file is
// looked at, the hidden file made and given its access, renamed and, when not put in place,
// removed there. A folder on the way that is a link someone else may change (root saving
// into a user's folder) can then not have the file take its owner and mode from one folder
// and land in another.
class HiddenFileSave {
public:
    // Opens target's folder; a folder that cannot be opened fails Create with its errno.
    explicit HiddenFileSave(const std::string& target);
    // Removes the hidden file unless it was put in place (errno kept).
    ~HiddenFileSave();
    HiddenFileSave(const HiddenFileSave&) = delete;
    HiddenFileSave& operator=(const HiddenFileSave&) = delete;

    // Makes the hidden file: created exclusively, so nothing already there (a file, a link
    // planted at the name) is written through, and given the access asked for. standIn names
    // a file beside target (only its name is used, in the opened folder) whose place the new
    // file takes when nothing is at target: a damaged file just moved aside, which lends its
    // access as target would, the owner always keeping read and write (a file its own
    // program cannot read would be found damaged again). The descriptor, which the caller
    // closes, or -1 with errno set.
    int Create(ReplacementAccess access = ReplacementAccess::OfTarget, const std::string& standIn = std::string());
    // Whether anything (a link included) is at target's name in the folder.
    bool TargetTaken() const;
    // Renames the hidden file over target; without replace, fails with EEXIST when target's
    // name is taken. false with errno set.
    bool PutInPlace(bool replace);
    // Forces the rename to the disk with the folder.
    void SyncFolder() const;

private:
    int folder_ = -1;
    int openError_ = 0;
    std::string name_;    // target's name in the folder
    std::string hidden_;  // the hidden file's, once made
    bool placed_ = false;
};

// How long a save may hold its hidden file at most, by the file's last change: a save
// writes a few MiB at most and waits for the disk once, which takes seconds even on a
// loaded machine. A hidden file older than this belongs to no running save.
constexpr int kHiddenFileSaveSeconds = 5 * 60;

// Removes the hidden files that saves of target through HiddenFileSave left beside
// it when they were killed before their rename: entries of target's folder named exactly as
// such a save names them ("." + the name + "." + six lower-case hexadecimal digits), that
// are regular files (a link is never followed), owned by this user and last changed more
// than kHiddenFileSaveSeconds ago, so that no save still running (in this program or
// another started beside it) loses its file. The number removed.
size_t RemoveHiddenFilesLeftBeside(const std::string& target);
