#pragma once
// XFileBackup: the backup job behind the file manager's Backup button. It takes the files
// and folders the user selected, expands them into a flat list of files sorted by size,
// packs them into a set of disc images for one medium, each with its index file, and
// writes the images into a folder the user picks. Each of these runs on the job's own
// worker thread and reports through the four signals, which the caller connects to a
// progress dialog:
//
//   job.AddFile(entry) ...;  job.PrepareForBackup();             -> Succeeded / Failed
//   job.SetMediaType(type);  job.BuildDiskImages();              -> Succeeded / Failed
//   job.SetBackupInfoFile(name); job.PerformBackup(folder, null); -> Succeeded / Failed
//
// Every operation ends in exactly one of SucceededSignal and FailedSignal, emitted on the
// worker; a failure's reason goes out through TextSignal first. The job only reads the
// files it backs up: a failed or aborted backup leaves them as they were, and leaves no
// image of its own behind.
//
// A disc holds regular files only, so the preparation leaves out, and lists in
// GetLeftOut for the caller to tell the user before anything is packed: pipes, sockets,
// devices, links that lead nowhere, files and folders it cannot read, names an index
// cannot store (a backslash, text that is not UTF-8, a control character or a
// noncharacter), and links to folders outside the selected folder they stand in (their
// files would go back through the link on a restore, out of the folder the restore may
// write to). A file with more than one name (a hard link) is stored as a file of its own
// under each name it is found by, and restored as separate files: GetHardLinks lists them
// for the caller to say so. A folder left with nothing to store is kept as an empty folder
// on the first disc. A symbolic link to a file is a name of its own, backed up as the
// file's bytes (never listed as a hard link, whatever names the file has), and a link to
// a folder inside the selected one as that folder. Each selected folder is taken under
// its real path, links above it resolved, so that the folders a restore walks down from
// the disc's shared folder hold no link.

#include "foundation/ObjectArray.h"
#include "foundation/XList.h"
#include "foundation/XString.h"
#include "foundation/XStringArray.h"
#include "gui/dialogs/XDiskImage.h"
#include "gui/dialogs/XWorkerThread.h"
#include "runtime/XFileEntry.h"
#include "runtime/XSignal.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

// An item a preparation left out of the backup, and why ("a pipe", ...).
struct XBackupLeftOut
{
    XString path;
    XString reason;
};

class XFileBackup : public XWorkerThread, public XTrackable
{
public:
    explicit XFileBackup(XString const& name);   // every image of the set takes the name
    ~XFileBackup() override;                     // waits for a run in progress

    sigslot::signal0<> FailedSignal;              // the operation ended without a result
    sigslot::signal0<> SucceededSignal;           // the operation finished
    sigslot::signal1<char const*> TextSignal;     // status text
    sigslot::signal1<float> ProgressSignal;       // 0 to 1

    // Keeps a copy of a file or folder to back up; the job must be prepared again.
    XStatus AddFile(XFileEntry const& entry);
    // Files with this extension (with its leading '.', any letter case) are left out.
    void AddExtensionToExclude(XString const& extension);
    // kXErrFailed until a preparation has succeeded since the last AddFile.
    XStatus GetTotalSize(double& total) const;
    // What the last preparation left out, in the order met; read it once the preparation
    // has ended.
    std::vector<XBackupLeftOut> const& GetLeftOut() const { return m_LeftOut; }
    // Why the last operation failed, as it went out through TextSignal; empty after a
    // success. Read it once the operation has ended.
    XString const& GetFailure() const { return m_Failure; }
    // The stored files the last preparation found with more than one name, and the
    // folders it keeps empty; read them once the preparation has ended.
    std::vector<XString> const& GetHardLinks() const { return m_HardLinks; }
    std::vector<XString> const& GetEmptyFolders() const { return m_EmptyFolders; }

    // The operations, each started on the worker (a run still going is waited for first).
    // Slots: a progress dialog's start signal can start them.
    void PrepareForBackup();   // expand, size and sort the files
    void BuildDiskImages();    // pack the sorted files into images with their index files
    // Writes the images (all of them when image is null, else that one of this job's images)
    // into the folder, each as a folder "<name>_<NN>" laid out as in XDiskImage.h.
    void PerformBackup(XString const& folder, XDiskImage* image);
    // Slot for an Abort button: the running operation stops at its next file. Every
    // operation starts uncancelled.
    void Cancel() { m_Cancel = true; }
    bool ShouldCancel() const { return m_Cancel.load() || StopRequested(); }

    void SetMediaType(XDiskImage::MediaType type) { m_MediaType = type; }
    XDiskImage::MediaType GetMediaType() const { return m_MediaType; }
    // The name under which each image holds its index at its root (the file manager's
    // "backupInfoFile"); PerformBackup needs one.
    void SetBackupInfoFile(XString const& name) { m_BackupInfoFile = name; }

    XStatus GetNumRequiredDiskImages(unsigned int& count) const;
    XStatus GetDiskImage(unsigned int index, XDiskImage** image) const;
    void DeleteDiskImages();
    void DeleteSortedListEntries();

    static void GetAllEntriesCallback(char const* path, intptr_t userData);

    void Execute() override;
    void Cleanup() override;   // nothing

protected:
    // The image that packing opens next; a test can stand in its own.
    virtual XDiskImage* NewDiskImage(int indexInSet);
    // Bytes one image holds: the capacity of the media type.
    virtual double GetImageCapacity() const;

private:
    enum Operation : uint8_t { kPrepare = 0, kBuild = 1, kWrite = 2 };

    void BuildSortedList();
    void AssembleDiskImages();
    void WriteDiskImages();
    void Fail(char const* reason);
    void RunOperation(Operation operation);

    XString m_Name;
    XList<XFileEntry> m_AddedEntries;         // owned
    DKLinkedList<XFileEntry> m_SortedFiles;   // owned, ascending size
    std::map<XFileEntry const*, double> m_Sizes;   // of the sorted files, in bytes
    double m_TotalSize = 0.0;
    std::atomic<bool> m_NeedsPreparation{true};
    XStringArray m_ExcludedExtensions;
    std::vector<XBackupLeftOut> m_LeftOut;
    std::vector<XString> m_HardLinks;
    std::vector<XString> m_EmptyFolders;
    XString m_Failure;
    ObjectArray<XDiskImage> m_DiskImages;     // owned, in index order
    Operation m_Operation = kPrepare;
    XDiskImage::MediaType m_MediaType = XDiskImage::kMediaCD80Min;
    XString m_BackupInfoFile;
    XString m_WriteFolder;
    XDiskImage* m_WriteImage = nullptr;
    std::atomic<bool> m_Cancel{false};
    bool m_Packed = false;    // the last packing got through
    bool m_Written = false;   // the last write got through
};
