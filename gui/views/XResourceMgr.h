#pragma once
// XResourceMgr: the one place the view system gets its resource files from: skin images,
// text templates, XML window files, cursor pictures and the colour and font files. They
// live under the system folder, in the zip archive "System.rsc" or as loose files (the
// preference "resFromDisk" picks the loose files); both hold the same tree:
//
//   Skins/<skin>/Images/<image>     skin images, "widgets\checkBoxDim.png" and the like
//   Skins/<skin>/<template>         text templates
//   Skins/<skin>/ui/<window>.xml    XML window files (loose files only)
//   Cursors/<picture>               cursor pictures
//   GlobalColors.dat, GlobalFonts.dat
//
// Names are found without regard to letter case, with "\" or ":" between folders, in the
// archive and on a case-sensitive disk alike. Images and templates are searched through
// the skins in the order they were added; images found are kept for the program's life.

#include "foundation/ObjectArray.h"
#include "foundation/XSort.h"
#include "foundation/XString.h"
#include "foundation/XStringArray.h"
#include "foundation/XTreeMap.h"
#include "foundation/XTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <string>

class XImage;
class XMessage;

class XResourceMgr : public IAutoDestroy
{
public:
    static XResourceMgr* Instance();

    XResourceMgr();
    ~XResourceMgr() override;

    // Opens "System.rsc" in the system folder unless the preference "resFromDisk" (group
    // "Prefs") is set. A missing archive means every resource comes from the disk. A
    // system folder that is missing, an archive that is missing with no loose resources
    // beside it, or one that cannot be read is said once, on standard error and in the
    // log, naming the folder or file and where it was looked for.
    void LoadResources();
    // What the last LoadResources found missing or damaged; empty when nothing was.
    XString const& GetLoadProblem() const { return m_Problem; }
    void AddSkin(char const* name);
    int32_t CountSkins() const { return m_Skins.size(); }
    // root + "/" [+ "Skins/<skin>/" [+ "Images/"]] for skin index 0 .. count; an index of
    // exactly the skin count, or any other, gives the root folder alone.
    void GetSkinBasePath(int32_t index, XString& path, bool images);

    // The archive entry of the path as a stream the caller deletes; null without one
    // (logged when an archive is open but lacks it).
    juce::InputStream* CreateResourceFileStream(char const* path);
    void GetTextFile(XString& text, char const* path);
    // A new image owned by the caller, from the archive, else the disk; null when neither
    // holds the path.
    XImage* LoadImageResource(char const* path);
    // The cached image of a name, searched through the skins; owned by the cache.
    XImage* GetImage(XString const& name, bool = false);
    // The image a description names in "imageDesc"/"imagePath" or "imagename".
    XImage* GetImage(XMessage& desc, unsigned int index, bool = false);
    // Numbered images base0.png / base1.png ... (or base01.png, base1.bmp).
    void GetImageArray(char const* base, unsigned int count, ObjectArray<XImage>& images);
    XImage* GetImageAbsolutePath(XString const& path, bool flag);

    void GetTemplate(XString& text, char const* name);
    XStatus LoadTemplateResource(char const* path, XString& text);
    void AddTemplate(char const* name, char* data, int32_t size);
    void AddImage(char const* name, char* data, int32_t size);
    // Reads a pack of named records ("name\nsize\0" then the bytes) into the caches.
    void LoadResourceFile(XString& path, bool images);
    void LoadMenuResource(char const* name);

    // Where an XML window file is read from (the first skin that has it) or saved to.
    XString ResolveUIFilePath(XString const& name, bool forSaving);
    juce::MouseCursor LoadCursorFromImage(char const* name, int hotX, int hotY);

    // Deletes every cached template and image; cursors, skins, root and archive stay.
    void DestroyAll();

    // Back to a new manager's state: no skins, no root, no archive, empty caches (tests,
    // toolkit shut-down).
    void ResetAll();

    // ---- Name rules, shared with the build's archive packer and the tests ---------------
    // Lower-cased, every ":" turned into "\".
    static XString NormaliseName(char const* name);
    // The archive entry a path names: lower-cased, "/" between folders (runs of
    // separators count as one), relative to the system folder.
    static XString ArchiveEntryName(char const* path);
    // The file on the disk a path names, found folder by folder without regard to case
    // when the exact path does not exist; the path itself ("\" as "/") when nothing fits.
    static XString ResolveDiskPath(char const* path);

private:
    // Opens the archive; what is missing or damaged, or empty.
    XString findArchive(bool fromDisk);
    XImage* FindImageInSkins(XString const& normalised);
    enum class ArchiveRead { Absent, Read, Refused };
    // The bytes of the path's archive entry, up to maxBytes once inflated. An entry past
    // that is Refused, said with what it is ("picture") and its name, and never looked for
    // on the disk instead.
    ArchiveRead ReadArchiveEntry(char const* path, size_t maxBytes, char const* what, juce::MemoryBlock& data);
    ArchiveRead refuseEntry(char const* path, char const* what, std::string const& why);
    void ReleaseArchive();

    StringToPtrMap<XString> m_Templates;
    StringToPtrMap<XImage> m_Images;
    StringToPtrMap<juce::MouseCursor> m_Cursors;
    XString m_Root;
    XStringArray m_Skins;
    std::unique_ptr<juce::ZipFile> m_Archive;
    XString m_ArchivePath;
    XString m_Problem;
};
