#pragma once
// XDiskImage: one disc of a backup set. When a backup is packed it collects the files that
// go onto its disc, works out the folder they share and writes the disc's index file; the
// backup then writes it out as a disc image. When a set is restored, a default image reads
// the index file of a disc (or disc image) and, run as a task by the task dialog, copies
// the disc's files back into the folders they came from.
//
// Disc images
// -----------
// Writing to optical media is left to whatever burns the images: a disc image is a folder
// laid out as the disc itself, so any burning program can write it as it stands, and a
// restore reads the folder just as it would read the mounted disc. A set of N discs is N
// folders side by side in the folder the user picked:
//
//   <folder>/<set name>_<NN>/             NN: the disc's 0-based place in the set, two digits
//       <backup info file>                this disc's index document (the name the file
//                                         manager's description gives as "backupInfoFile")
//       <image base>/<relative path>      each file of the disc, byte for byte
//
// Only regular files are stored; a link to a file is stored as the file's bytes, and a
// link to a folder as that folder when it lies inside the selected folder (any other is
// left out, and the user told, before packing: see XFileBackup.h). Folders hold what leads
// to the files, and the empty folders of the backup, which the index names so that a
// restore makes them again. An image is written under a hidden temporary
// name and takes its own name only when every byte of it is written; a name already taken
// is never replaced.
//
// The index document is UTF-8 XML:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//
//   <backup name="K52_Backup" indexInSet="0" numDisks="2">
//     <group origBase="/home/me/Audio/" imageBase="/home/me/Audio/">
//       <file relPath="Takes/take 1.wav"/>
//       <file relPath="Mix/final.wav"/>
//       <folder relPath="Sessions/unused"/>
//     </group>
//   </backup>
//
//   name         the set's name (the volume name of every disc of the set)
//   indexInSet   this disc's 0-based place in the set; numDisks: discs in the set
//   origBase     the absolute folder shared by every file of this disc, ending in '/'
//   imageBase    where that folder lies below the disc's root: origBase with any drive
//                prefix ("C:") removed; a '/' at its front stands for the root
//   relPath      one per file, in packing order: the file's path below origBase and
//                below imageBase alike; of a "folder", an empty folder's path below both
//                (the first disc of a set holds them all; readers that know no "folder"
//                pass over it and restore the files)
//
// Paths are '/'-separated and may hold any character but NUL and '\'. Attribute values use
// the XML escapes (the writer spells characters outside ASCII as numeric references). A
// restore refuses a document that is not of this form, and every path that would leave
// origBase or the disc: see XBackupIndex.h.

#include "foundation/XList.h"
#include "foundation/XString.h"
#include "foundation/XStringArray.h"
#include "gui/dialogs/ITask.h"
#include "runtime/XFileEntry.h"

#include <cstdint>
#include <functional>
#include <vector>

class XDiskImage : public ITask
{
public:
    enum MediaType : int32_t
    {
        kMediaUnknown = 0,
        kMediaCD80Min = 1,   // 700 MB (80 min) compact disc
        kMediaCD74Min = 2,   // 650 MB (74 min) compact disc
        kMediaDVD = 3,
    };

    XDiskImage(MediaType type, XString const& name, int indexInSet);   // an image being packed
    XDiskImage();   // an image for reading an index file: "unknown", media 0, index -1
    ~XDiskImage() override;   // also removes the index file it wrote

    // Bytes a medium holds; 0 for any other value.
    static double GetBytesForMediaType(MediaType type);

    // ---- Packing -------------------------------------------------------------------------
    XStatus AddFile(XFileEntry const& file);   // keeps a copy
    XList<XFileEntry> const& GetFiles() const { return m_Files; }
    // An empty folder (its absolute path) that the disc keeps and a restore makes again.
    void AddFolder(XString const& path) { m_Folders.add(path); }
    XStringArray const& GetFolders() const { return m_Folders; }
    double GetTotalBytes() const { return m_Bytes; }   // of the files added
    XString GetVolumeName() const;
    // The origin base, image base and relative paths, from the files.
    void NormalizePaths();
    // NormalizePaths, then writes the index file into a private temporary folder of this
    // image. Fails, with a reason in error when given, when a file's path cannot be named
    // in an index (a backslash, a "." or ".." component, text that is not UTF-8) or the
    // file cannot be written.
    XStatus PrepareIndexFile(int discCount, XString* error = nullptr);
    XString const& GetIndexFilePath() const { return m_IndexFilePath; }
    // "<set name>_<NN>": the folder name of this image.
    XString GetImageFolderName() const;
    // Writes this image into the folder (layout above), the index as infoFile at its root.
    // progress hears the bytes done before every file and at the end; returning false stops
    // the write. Nothing is left behind on failure; error holds the reason.
    using WriteProgress = std::function<bool(double bytesDone)>;
    XStatus WriteImage(XString const& folder, XString const& infoFile, XString& error,
                       WriteProgress const& progress) const;

    // ---- Restoring -----------------------------------------------------------------------
    // Reads the index file at path (an absolute path on the disc). Every call starts this
    // image afresh, so nothing of another disc's index survives it; a refused file leaves
    // the default image. 0 or kXErrFailed.
    XStatus ParseIndexFile(XString const& path);

    void Prepare() override;   // clears the aborted flag
    void Cleanup() override;   // nothing
    unsigned int CountStages() override;   // 1
    // Stage 0 copies the disc's files back to the origin base, once CheckRestorePlan has
    // found every one of them restorable; otherwise it writes nothing.
    XStatus ExecuteStage(unsigned int stage, XString& error) override;
    // Checks, writing nothing, that every file of the index can be restored: it is a
    // plain file on the disc, and its folder in the origin base can be made without
    // leaving it (no link out), and nothing stands in its way. kXErrFailed with one line
    // per refused file (at most 20 named) and "Nothing was restored." in refusals.
    XStatus CheckRestorePlan(XString& refusals) const;
    // The files a restore of this disc would replace with other bytes than they hold (a
    // change made since the backup), as full paths in index order; a file that is missing
    // or holds the disc's bytes is not among them.
    std::vector<XString> ChangedTargets() const;

    XString const& GetName() const { return m_Name; }
    MediaType GetMediaType() const { return m_MediaType; }
    int32_t GetIndexInSet() const { return m_IndexInSet; }
    int32_t GetDiscCount() const { return m_DiscCount; }
    XString const& GetOriginBase() const { return m_OriginBase; }
    XString const& GetImageBase() const { return m_ImageBase; }
    XStringArray const& GetRelativePaths() const { return m_RelativePaths; }
    XStringArray const& GetRelativeFolders() const { return m_RelativeFolders; }

private:
    void ResetForReading();
    XStatus RestoreFiles(XString& error);
    XStatus RestoreFile(XString const& source, XString const& target, XString const& relative, XString& error);
    // Why the file cannot be restored, or empty; with makeFolders, its folders are made.
    XString CheckRestoreFile(XString const& source, XString const& target, XString const& relative,
                             bool makeFolders) const;
    // Why the empty folder cannot be made again, or empty; with make, it is made.
    XString CheckRestoreFolder(XString const& relative, bool make) const;

    XList<XFileEntry> m_Files;   // owned copies
    XString m_Name;
    MediaType m_MediaType;
    int32_t m_IndexInSet;
    int32_t m_DiscCount = 0;
    XString m_IndexFilePath;
    XString m_OriginBase;
    XString m_ImageBase;
    XStringArray m_RelativePaths;
    XStringArray m_Folders;           // empty folders, absolute (packing)
    XStringArray m_RelativeFolders;   // the same below the bases
    double m_Bytes = 0.0;
    XString m_IndexFolder;   // the private folder holding the index we wrote
    XString m_DiscRoot;      // the folder of the index we read: the disc
};
