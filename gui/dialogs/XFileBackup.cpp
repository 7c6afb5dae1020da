/*
 * Runs a backup job on a worker thread in three operations that must come in order. Preparing
 * expands the selected entries into regular files, drops excluded extensions and sorts the rest by
 * size. Building packs those files into disc images and writes each image's index. Writing copies
 * the chosen images into a folder. Each operation is started through RunOperation and ends with
 * exactly one success or failure signal from Execute. The sorted list and the size map share the
 * same file entries and are cleared together; SelectionExpander walks the folders, and
 * WrittenImages removes a write that did not finish.
 */
#include "gui/dialogs/XFileBackup.h"

#include "foundation/XClock.h"
#include "foundation/XLog.h"
#include "foundation/XUtf8.h"
#include "gui/dialogs/XBackupIndex.h"
#include "runtime/XDirectory.h"
#include "runtime/XFileUtils.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shared by every job, as the folder count it stands for is only a sign of life.
std::atomic<int> s_FolderCounter{0};

// A regular file's size. Anything else (a pipe, a device, a link to nothing) holds nothing
// to back up, and a pipe would block whoever opened it to measure it.
bool RegularFileSize(XString const& path, double& size)
{
    // stat follows symbolic links, so a link to a regular file gives the file's size; a failed
    // stat or any other kind returns false and leaves size untouched.
    struct stat info;
    if (stat(path.CStr(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    size = static_cast<double>(info.st_size);
    return true;
}

// The sort key: the size in whole bytes, files of 4 GiB and more sharing the top key.
uint32_t SizeKey(double size)
{
    // Zero, negative and NaN sizes all fail this test and get key 0.
    if (!(size > 0.0))
        return 0;
    // Larger sizes are clamped, so a 5e9-byte file and a 6e9-byte file both get key 4294967295 and
    // keep no order between them.
    if (size >= 4294967295.0)
        return 4294967295u;
    return static_cast<uint32_t>(size);
}

char const* KindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "neither a file nor a folder";
}

// Why an index cannot name the path, or null: the index stores '/'-separated UTF-8 text.
char const* UnstorableName(std::string const& path)
{
    if (path.find('\\') != std::string::npos)
        return "its name holds a backslash, which a backup index can't store";
    if (!XIsStrictUtf8(path.c_str(), path.size()))
        return "its name is not UTF-8 text, which a backup index can't store";
    // UTF-8 all the same, but XML text has no room for most control characters nor for
    // U+FFFE and U+FFFF.
    if (!XBackupIndex::IsXmlText(path.c_str(), path.size()))
        return "its name holds a control character or a noncharacter, which a backup index can't store";
    return nullptr;
}

// Expands the selected entries into the regular files a disc can hold, depth first in
// listing order, and lists what it leaves out and the hard links it splits, and the
// folders that stay empty (see XFileBackup.h).
class SelectionExpander
{
public:
    using Files = std::vector<std::unique_ptr<XFileEntry>>;

    SelectionExpander(XFileBackup& job, Files& files, std::vector<XBackupLeftOut>& leftOut,
                      std::vector<XString>& hardLinks, std::vector<XString>& emptyFolders)
        : m_Job(job), m_Files(files), m_LeftOut(leftOut), m_HardLinks(hardLinks), m_EmptyFolders(emptyFolders)
    {
    }

    void Expand(XFileEntry const& selected)
    {
        // Trailing slashes are stripped but a lone root stays: "/data//" becomes "/data", and "/"
        // stays "/".
        std::string path = selected.GetFullPath().CStr();
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        struct stat target;
        // stat follows links; when it fails, lstat tells a link to nothing apart from a path that
        // can't be read at all.
        if (stat(path.c_str(), &target) != 0)
        {
            struct stat link;
            LeaveOut(path, lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) ? "a link that leads nowhere"
                                                                                       : "can't be read");
            return;
        }
        if (S_ISDIR(target.st_mode))
        {
            // The resolved path becomes m_Root, against which Child checks every folder link met
            // below. It is also the name the files are stored under, so a selected link to a
            // folder is stored by the folder's real path.
            m_Root = XRealPath(path);
            if (m_Root.empty())
                LeaveOut(path, "can't be read");
            else if (char const* why = UnstorableName(m_Root))
                LeaveOut(path, why);
            else
                Folder(m_Root, target);
            return;
        }
        if (!S_ISREG(target.st_mode))
        {
            LeaveOut(path, KindOf(target.st_mode));
            return;
        }
        // Only the parent folder is resolved and the last component is kept, so a selected link to
        // a file is stored under its own name in the real folder. Example: "notes.txt" gives
        // folder realpath(".") and name "/notes.txt"; "/a.txt" gives folder "/", which adds
        // nothing, so it is stored as "/a.txt".
        size_t const slash = path.find_last_of('/');
        std::string const folder = XRealPath(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash));
        std::string const name = slash == std::string::npos ? "/" + path : path.substr(slash);
        struct stat own;
        // target came from stat, so lstat of the path itself is needed to learn whether the
        // selection is a link.
        bool const isLink = lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
        if (folder.empty())
            LeaveOut(path, "can't be read");
        else
            File(path, (folder == "/" ? "" : folder) + name, target, isLink);
    }

private:
    // A regular file the disc can hold, under the name it is stored by; false when it is
    // left out. Reached through a symbolic link, the file's other names are none of the
    // link's: the link is one name of its own, stored as the file's bytes.
    bool File(std::string const& shown, std::string const& stored, struct stat const& info, bool throughLink)
    {
        if (char const* why = UnstorableName(stored))
        {
            LeaveOut(shown, why);
            return false;
        }
        // Found unreadable only when its copy is written, it used to fail the whole backup.
        int const fd = open(stored.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // Only whether the open succeeds matters: the descriptor is closed at once, and O_NONBLOCK
        // keeps the test from waiting.
        if (fd < 0)
        {
            LeaveOut(shown, (std::string("can't be read: ") + std::strerror(errno)).c_str());
            return false;
        }
        close(fd);
        // Each name of a file with several names becomes its own copy on the disc, so such names
        // are reported as split.
        if (info.st_nlink > 1 && !throughLink)
            m_HardLinks.push_back(XString(shown.c_str()));
        m_Files.emplace_back(new XFileEntry(XString(stored.c_str())));
        return true;
    }

    // Whether anything of the folder is kept: its files, or the folder itself when it
    // holds nothing a disc can store (kept as an empty folder).
    bool Folder(std::string const& path, struct stat const& info)
    {
        // A folder is known by device and inode, so a link back to an ancestor is caught whatever
        // its path. Example: while /a/b is listed, /a's id is on the stack, so /a/b/up pointing at
        // /a is left out instead of looping.
        FolderId const id(info.st_dev, info.st_ino);
        for (FolderId const& ancestor : m_Ancestors)
            if (ancestor == id)
            {
                LeaveOut(path, "a link to a folder that holds it");
                return false;
            }
        DIR* const probe = opendir(path.c_str());
        if (probe == nullptr)
        {
            LeaveOut(path, "a folder that can't be read");
            return false;
        }
        closedir(probe);
        // Each folder entered gives one progress tick.
        XFileBackup::GetAllEntriesCallback(path.c_str(), reinterpret_cast<intptr_t>(&m_Job));
        m_Ancestors.push_back(id);
        XDirectory const listing(XFileEntry(XString(path.c_str())));
        XFileEntry child;
        bool kept = false;
        for (int32_t i = 0; i < listing.CountEntries(); ++i)
            if (listing.GetEntry(child, static_cast<unsigned int>(i)) == kXNoErr)
                kept = Child(child) || kept;
        m_Ancestors.pop_back();
        // A folder with nothing kept is kept itself as an empty folder, so it still returns true
        // and its parent is not listed as empty. Example: /a holding only an empty /a/b records
        // /a/b alone.
        if (!kept)
            m_EmptyFolders.push_back(XString(path.c_str()));
        return true;
    }

    bool Child(XFileEntry const& entry)
    {
        std::string const path = entry.GetFullPath().CStr();
        struct stat info;
        // lstat sees a link as a link. The name check uses the listing path, not the link's
        // target.
        if (lstat(path.c_str(), &info) != 0)
        {
            LeaveOut(path, "can't be read");
            return false;
        }
        if (char const* why = UnstorableName(path))
        {
            LeaveOut(path, why);
            return false;
        }
        bool const isLink = S_ISLNK(info.st_mode);
        if (isLink)
        {
            // From here info describes the target, so the kind tests below and File's link count
            // go by the target.
            if (stat(path.c_str(), &info) != 0)
            {
                LeaveOut(path, "a link that leads nowhere");
                return false;
            }
            // Its files would be restored through the link, outside the folder they
            // belong to.
            if (S_ISDIR(info.st_mode) && !XIsWithinResolvedFolder(XRealPath(path), m_Root))
            {
                LeaveOut(path, "a link to a folder outside the backed-up folder");
                return false;
            }
        }
        if (S_ISDIR(info.st_mode))
            return Folder(path, info);
        if (S_ISREG(info.st_mode))
            return File(path, path, info, isLink);
        LeaveOut(path, KindOf(info.st_mode));
        return false;
    }

    void LeaveOut(std::string const& path, char const* reason)
    {
        m_LeftOut.push_back(XBackupLeftOut{XString(path.c_str()), XString(reason)});
    }

    using FolderId = std::pair<dev_t, ino_t>;

    XFileBackup& m_Job;
    Files& m_Files;
    std::vector<XBackupLeftOut>& m_LeftOut;
    std::vector<XString>& m_HardLinks;
    std::vector<XString>& m_EmptyFolders;
    std::string m_Root;   // the selected folder being expanded, resolved
    // Ids of the folders being listed, from the selected folder down to the current one; pushed
    // and popped around each listing.
    std::vector<FolderId> m_Ancestors;
};

// Removes the image folders written so far unless the whole write got through.
class WrittenImages
{
public:
    WrittenImages() = default;
    WrittenImages(WrittenImages const&) = delete;
    WrittenImages& operator=(WrittenImages const&) = delete;
    // Without Keep every recorded folder is removed, whether the write loop returned on a failure
    // or an exception left it.
    ~WrittenImages()
    {
        if (!m_Kept)
            for (XString const& folder : m_Folders)
                XDeleteDirectoryRecursive(folder.CStr());
    }
    void Add(XString const& folder) { m_Folders.push_back(folder); }
    void Keep() { m_Kept = true; }

private:
    std::vector<XString> m_Folders;
    bool m_Kept = false;
};

} // namespace

XFileBackup::XFileBackup(XString const& name) : XWorkerThread("XFileBackup"), m_Name(name)
{
}

XFileBackup::~XFileBackup()
{
    // The worker must finish before its signals are disconnected and the entries it reads are
    // freed.
    WaitUntilFinished();
    disconnect_all();
    DeleteSortedListEntries();
    m_AddedEntries.DeleteAllMembers();
    DeleteDiskImages();
}

XStatus XFileBackup::AddFile(XFileEntry const& entry)
{
    // The copy belongs to m_AddedEntries. Any change to the selection makes the prepared list
    // stale until preparation runs again.
    XStatus const status = m_AddedEntries.AddTail(new XFileEntry(entry));
    m_NeedsPreparation = true;
    return status;
}

void XFileBackup::AddExtensionToExclude(XString const& extension)
{
    m_ExcludedExtensions.add(extension);
}

XStatus XFileBackup::GetTotalSize(double& total) const
{
    // A total exists only after a preparation that reached its end and no AddFile since.
    if (m_NeedsPreparation)
        return kXErrFailed;
    total = m_TotalSize;
    return kXNoErr;
}

void XFileBackup::RunOperation(Operation operation)
{
    // Waits for the running operation before resetting its state, so a running job never sees a
    // new operation or a cleared failure.
    WaitUntilFinished();
    m_Failure = "";
    m_Operation = operation;
    m_Cancel = false;
    Start(3);
}

void XFileBackup::PrepareForBackup()
{
    RunOperation(kPrepare);
}

void XFileBackup::BuildDiskImages()
{
    RunOperation(kBuild);
}

void XFileBackup::PerformBackup(XString const& folder, XDiskImage* image)
{
    // The write targets are set only once the worker is idle; a null image means every image of
    // the set.
    WaitUntilFinished();
    m_WriteFolder = folder;
    m_WriteImage = image;
    RunOperation(kWrite);
}

XStatus XFileBackup::GetNumRequiredDiskImages(unsigned int& count) const
{
    if (m_DiskImages.GetCount() == 0)
        return kXErrFailed;
    count = static_cast<unsigned int>(m_DiskImages.GetCount());
    return kXNoErr;
}

XStatus XFileBackup::GetDiskImage(unsigned int index, XDiskImage** image) const
{
    if (m_DiskImages.GetCount() == 0 || index >= static_cast<unsigned int>(m_DiskImages.GetCount()))
        return kXErrFailed;
    *image = m_DiskImages.GetItem(static_cast<int32_t>(index));
    return kXNoErr;
}

void XFileBackup::DeleteDiskImages()
{
    m_DiskImages.DeleteAllMembers();
}

void XFileBackup::DeleteSortedListEntries()
{
    // Entries are freed under the list's lock. m_Sizes is cleared with them because its keys are
    // the same pointers.
    XSmartLock hold(&m_SortedFiles);
    for (DKListNode* node = m_SortedFiles.GetHeadNode(); node != nullptr; node = node->next)
        delete static_cast<XFileEntry*>(node->item);
    m_SortedFiles.Clear();
    m_Sizes.clear();
}

void XFileBackup::GetAllEntriesCallback(char const*, intptr_t userData)
{
    // The counter runs 1 ... 100, then wraps to 0, so the bar goes 0.01 ... 1.0 and starts again.
    int const counter = (s_FolderCounter.load() + 1) % 101;   // 1 ... 100, then 0
    s_FolderCounter = counter;
    reinterpret_cast<XFileBackup*>(userData)->ProgressSignal(static_cast<float>(counter) / 100.0f);
}

XDiskImage* XFileBackup::NewDiskImage(int indexInSet)
{
    return new XDiskImage(m_MediaType, m_Name, indexInSet);
}

double XFileBackup::GetImageCapacity() const
{
    return XDiskImage::GetBytesForMediaType(m_MediaType);
}

void XFileBackup::Fail(char const* reason)
{
    m_Failure = reason;
    WriteLog("XFileBackup: %s", reason);
    TextSignal(reason);
}

void XFileBackup::Execute()
{
    bool succeeded = false;
    // The outcome is emitted after the work, outside the guard, so that nothing (a slot
    // that throws included) can bring a second outcome after the first.
    switch (m_Operation)
    {
    case kPrepare:
        try
        {
            BuildSortedList();
            // Each step sets its flag only when it reaches its end, so an early return or a throw
            // reports failure.
            succeeded = !m_NeedsPreparation;
        }
        catch (...)
        {
            WriteLog("XFileBackup::BuildSortedList Exception");
        }
        break;
    case kBuild:
        try
        {
            AssembleDiskImages();
            succeeded = m_DiskImages.GetCount() > 0 && m_Packed;
        }
        catch (...)
        {
            WriteLog("XFileBackup::AssembleDiskImages Exception");
        }
        break;
    case kWrite:
        try
        {
            WriteDiskImages();
            succeeded = m_Written;
        }
        catch (...)
        {
            WriteLog("XFileBackup::WriteDiskImages Exception");
        }
        break;
    }
    if (succeeded)
        SucceededSignal();
    else
        FailedSignal();
}

void XFileBackup::Cleanup()
{
}

void XFileBackup::BuildSortedList()
{
    XSleep(200);
    ProgressSignal(0.0f);
    TextSignal("Determining total size...");
    DeleteSortedListEntries();
    // Set at once so that a preparation ending early, or throwing, leaves the backup unprepared.
    m_NeedsPreparation = true;
    m_LeftOut.clear();
    m_HardLinks.clear();
    m_EmptyFolders.clear();
    if (m_AddedEntries.IsEmpty())
        return;

    std::vector<std::unique_ptr<XFileEntry>> files;
    SelectionExpander expander(*this, files, m_LeftOut, m_HardLinks, m_EmptyFolders);
    for (XFileEntry const* entry : m_AddedEntries)
        expander.Expand(*entry);
    for (XBackupLeftOut const& item : m_LeftOut)
        WriteLog("XFileBackup: leaving out %s (%s)", item.path.CStr(), item.reason.CStr());
    if (files.empty())
        return;

    ProgressSignal(0.0f);
    TextSignal("Calculating total size...");
    m_TotalSize = 0.0;
    XSmartLock hold(&m_SortedFiles);
    size_t const count = files.size();
    for (size_t i = 0; i < count; ++i)
    {
        std::unique_ptr<XFileEntry>& file = files[i];
        XString extension;
        file->GetFileName().GetExtension(extension);
        // Example: "take.wav" gives "wav", then ".wav", which is looked up in the excluded list; a
        // name with no extension is never excluded.
        if (extension.Length() > 0)
            extension = XString(".") + extension;
        if (extension.Length() > 0 && m_ExcludedExtensions.contains(extension, true))
            continue;
        TextSignal(XString::Formatted("Calculating total size...\t(%s)",
                                      XGetFriendlyBytesString(m_TotalSize, 0).CStr()).CStr());
        ProgressSignal(static_cast<float>(i) / static_cast<float>(count));
        double size = 0.0;
        // A file that is no longer regular or can't be stat'ed is skipped without a note; its
        // entry is freed with files when the function ends.
        if (!RegularFileSize(file->GetFullPath(), size))
            continue;
        m_TotalSize += size;
        m_Sizes[file.get()] = size;
        m_SortedFiles.Insert(file.get(), SizeKey(size));
        // Ownership passes to the sorted list only after the insert; release keeps files from
        // freeing the entry.
        file.release();
    }
    ProgressSignal(1.0f);
    m_NeedsPreparation = false;
}

void XFileBackup::AssembleDiskImages()
{
    // Earlier images are deleted first and m_Packed turns true only at the end, so a failed build
    // leaves nothing usable from a previous run.
    m_Packed = false;
    DeleteDiskImages();
    XSleep(200);
    ProgressSignal(0.0f);
    TextSignal("Assembling disk images...");
    XSmartLock hold(&m_SortedFiles);
    uint32_t const count = m_SortedFiles.GetCount();
    if (count == 0)
    {
        Fail("No files to add!");
        return;
    }
    double const capacity = GetImageCapacity();
    std::vector<XFileEntry*> pending;
    // Packing follows the sorted list's order.
    for (DKListNode* node = m_SortedFiles.GetHeadNode(); node != nullptr; node = node->next)
        pending.push_back(static_cast<XFileEntry*>(node->item));
    // A file that an empty image cannot take would have packing open empty images forever.
    for (XFileEntry const* file : pending)
        if (!(capacity > m_Sizes[file]))
        {
            Fail(XString::Formatted("%s is too large for one disk.", file->GetFullPath().CStr()).CStr());
            return;
        }

    std::vector<XFileEntry*> deferred;
    XDiskImage* image = nullptr;
    double remaining = 0.0;
    uint32_t placed = 0;
    size_t next = pending.size();   // so that the first turn opens image 0
    for (;;)
    {
        if (next < pending.size())
        {
            XFileEntry* file = pending[next++];
            double const size = m_Sizes[file];
            // Strictly greater, so an image never fills to its last byte. Since every file is
            // smaller than the capacity, an empty image always takes the first pending file, so
            // each new image places at least one file and the loop ends. Example with capacity 700
            // and sizes 500, 300, 150: image 0 takes 500 (200 left), defers 300, takes 150; image
            // 1 takes 300.
            if (remaining > size)
            {
                image->AddFile(*file);
                remaining -= size;
                ++placed;
                ProgressSignal(static_cast<float>(placed) / static_cast<float>(count));
            }
            else
                deferred.push_back(file);
            continue;
        }
        // A pass over pending with nothing deferred means every file is placed.
        if (image != nullptr && deferred.empty())
            break;
        image = NewDiskImage(m_DiskImages.GetCount());
        if (image == nullptr)
        {
            Fail("Couldn't make a disk image.");
            return;
        }
        m_DiskImages.AddItem(image);
        remaining = capacity;
        // For the first image pending already holds everything and deferred is empty. From the
        // second image on, the files the last image deferred become the pending ones and the old
        // pending list is dropped.
        if (m_DiskImages.GetCount() > 1)
            pending.swap(deferred);
        deferred.clear();
        next = 0;
    }

    // The first disc of the set keeps the empty folders: they hold no bytes.
    for (XString const& folder : m_EmptyFolders)
        m_DiskImages.GetItem(0)->AddFolder(folder);
    int32_t const images = m_DiskImages.GetCount();
    for (int32_t i = 0; i < images; ++i)
    {
        XString error;
        // Each index gets the final image count as numDisks, so indexes can only be written once
        // packing has ended.
        if (m_DiskImages.GetItem(i)->PrepareIndexFile(images, &error) != kXNoErr)
        {
            Fail(error.CStr());
            return;
        }
    }
    m_Packed = true;
}

void XFileBackup::WriteDiskImages()
{
    m_Written = false;
    XSleep(200);
    ProgressSignal(0.0f);
    TextSignal("Writing disk images...");
    if (m_NeedsPreparation || m_DiskImages.GetCount() == 0)
    {
        Fail("No disk images to write!");
        return;
    }
    // The info file sits at the root of every image folder, so it must be a valid single name and
    // not "." or "..".
    if (IsValidFileName(m_BackupInfoFile.CStr()) != 0 || m_BackupInfoFile == "." || m_BackupInfoFile == "..")
    {
        Fail("The disk images need a name for their backup info file.");
        return;
    }
    if (!XDirectoryExists(m_WriteFolder.CStr()))
    {
        Fail(XString::Formatted("The folder %s does not exist.", m_WriteFolder.CStr()).CStr());
        return;
    }
    std::vector<XDiskImage*> images;
    for (int32_t i = 0; i < m_DiskImages.GetCount(); ++i)
        if (m_WriteImage == nullptr || m_WriteImage == m_DiskImages.GetItem(i))
            images.push_back(m_DiskImages.GetItem(i));
    if (images.empty())
    {
        Fail("The disk image is not one of this backup's.");
        return;
    }
    // Only the bytes of the images being written count, so with one chosen image progress runs
    // from 0 to 1 over that image alone.
    double total = 0.0;
    for (XDiskImage const* image : images)
        total += image->GetTotalBytes();

    WrittenImages written;
    double before = 0.0;
    for (size_t k = 0; k < images.size(); ++k)
    {
        XDiskImage const* image = images[k];
        TextSignal(XString::Formatted("Writing disk image %d of %d...", static_cast<int>(k + 1),
                                      static_cast<int>(images.size())).CStr());
        XString error;
        // before holds the bytes of the images already written; returning false on cancel makes
        // WriteImage stop.
        XStatus const status = image->WriteImage(m_WriteFolder, m_BackupInfoFile, error, [&](double done) {
            if (total > 0.0)
                ProgressSignal(static_cast<float>((before + done) / total));
            return !ShouldCancel();
        });
        if (status != kXNoErr)
        {
            // written is not kept on this return, so images already finished are removed too.
            Fail(error.CStr());
            return;
        }
        XString folder = m_WriteFolder;
        folder.EnsureDelimited();
        // An image is recorded only after its write succeeds.
        written.Add(folder + image->GetImageFolderName());
        before += image->GetTotalBytes();
    }
    ProgressSignal(1.0f);
    // Kept only when every chosen image is written.
    written.Keep();
    m_Written = true;
}
