/*
 * Finds the program's resources: pictures, templates, text files and cursor pictures, either as
 * entries of the "System.rsc" archive in the system folder or as loose files beneath it.
 * LoadResources opens the archive and records any problem. Lookups then try each skin added with
 * AddSkin, in the order added, reading each path from the archive first and from disk only when
 * the archive has no such entry. Found images, pack templates and cursors are kept in maps keyed
 * by lower-cased names, and the maps own them until DestroyAll or ResetAll. Every archive entry is
 * held to a size bound for its kind.
 */
#include "gui/views/XResourceMgr.h"

#include "foundation/XLog.h"
#include "foundation/XReadFile.h"
#include "gui/views/ToolkitAdapters.h"
#include "platform/common/RegularFile.h"
#include "gui/views/XImage.h"
#include "runtime/XApplication.h"
#include "runtime/XFileUtils.h"
#include "runtime/XMessage.h"
#include "runtime/XSettings.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The one manager, made by Instance; the destructor clears it only when it is the instance itself.
XResourceMgr* s_ResMgr = nullptr;

// A pack file or pack record larger than this is refused.
constexpr unsigned long kMaxPackSize = 99999999;

// The resources hold toolkit pictures, cursors and the open archive, which must be gone
// before the toolkit checks for leaks when it shuts down.
void releaseResources()
{
    // Runs at toolkit shutdown and deletes every cached picture, template and cursor along with
    // the archive, so any image a caller got from the cache is gone after this.
    if (s_ResMgr)
        s_ResMgr->ResetAll();
}

// The map owns its values: each is deleted before the map is emptied, so the map never holds
// pointers to freed memory.
template <class T>
void deleteAllData(StringToPtrMap<T>& map)
{
    for (void* node = map.GetFirstNode(); node; node = map.GetNextNode(node))
        delete map.Get(node);
    map.RemoveAll();
}

bool pathExists(XString const& path, bool& isDirectory)
{
    struct stat info;
    if (stat(path.CStr(), &info) != 0)
        return false;
    // Only set when stat succeeds; on a missing path the caller's flag keeps whatever value it
    // had.
    isDirectory = S_ISDIR(info.st_mode);
    return true;
}

// The entry of folder whose name matches name without regard to case; empty when none.
XString findEntryIgnoringCase(XString const& folder, XString const& name)
{
    // An empty folder stands for the current directory, which is where the first part of a
    // relative path is looked up.
    DIR* dir = opendir(folder.Length() ? folder.CStr() : ".");
    if (!dir)
        return XString();
    XString found;
    while (dirent* entry = readdir(dir)) {
        // The first match in the order readdir gives wins, so when two entries differ only in
        // case, which one is found is not fixed.
        if (name.EqualsIgnoreCase(entry->d_name)) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

// "a//b\\c" -> "a/b/c": one "/" between folders.
XString withSingleSlashes(char const* path)
{
    XString out;
    char previous = 0;
    // A null path gives an empty result. Backslashes count as separators here, so mixed "a\\/b"
    // also collapses to "a/b".
    for (char const* p = path; p && *p; ++p) {
        char const c = *p == '\\' ? '/' : *p;
        if (c == '/' && previous == '/')
            continue;
        out += c;
        previous = c;
    }
    return out;
}

// Pieces of an archive entry read past its stated size.
constexpr size_t kPiece = 1 << 20;

// Reads until count bytes are in or the stream ends; how many came.
size_t readUpTo(juce::InputStream& stream, void* into, size_t count)
{
    size_t held = 0;
    while (held < count) {
        // Each read asks for at most kPiece bytes, so the request always fits the int that the
        // toolkit read takes. A read of zero or less means the stream has ended.
        int const got = stream.read(static_cast<char*>(into) + held, static_cast<int>(std::min(count - held, kPiece)));
        if (got <= 0)
            break;
        held += static_cast<size_t>(got);
    }
    return held;
}

} // namespace

// ---- Name rules ---------------------------------------------------------------------------

XString XResourceMgr::NormaliseName(char const* name)
{
    XString normalised(name ? name : "");
    normalised.MakeLowerCase();
    // For example, "Knobs:Big.PNG" becomes "knobs\\big.png". Later path building turns the
    // backslash into a folder separator.
    normalised.ReplaceChar(':', '\\');
    return normalised;
}

XString XResourceMgr::ArchiveEntryName(char const* path)
{
    // Runs of separators count as one, so "<system>//GlobalFonts.dat" still finds its entry.
    XString entry = withSingleSlashes(path);
    entry.MakeLowerCase();
    XString system = withSingleSlashes(GetSystemFolder());
    system.MakeLowerCase();
    // With system folder "/opt/sys" and path "/OPT/sys//Skins/x.png", the entry becomes
    // "skins/x.png". The leading "/" is dropped whether or not the folder text ended in one.
    if (system.Length() && entry.StartsWith(system.CStr()))
        entry = entry.SubString(system.Length());
    if (entry.StartsWith("/"))
        entry = entry.SubString(1);
    return entry;
}

XString XResourceMgr::ResolveDiskPath(char const* path)
{
    XString unixPath(path ? path : "");
    unixPath.ReplaceChar('\\', '/');
    bool isDirectory = false;
    // An empty path, or one that exists as written, comes back unchanged. Only missing paths take
    // the folder-by-folder walk.
    if (unixPath.Length() == 0 || pathExists(unixPath, isDirectory))
        return unixPath;

    // Folder by folder, taking the entry of the same name in any case where the exact one
    // is missing: resources are named in whatever case their callers wrote.
    bool const absolute = unixPath.StartsWith("/");
    XString current = absolute ? XString("/") : XString();
    unsigned int position = absolute ? 1 : 0;
    while (position < static_cast<unsigned int>(unixPath.Length())) {
        XString const part = unixPath.GetNextWord(&position, '/');
        // Empty parts (from "//") and "." parts are skipped. ".." is kept as a name and resolves
        // through the exact check.
        if (part.Length() == 0 || part == ".")
            continue;
        XString candidate = current;
        // No "/" is added after an empty relative start or after the root "/", so an absolute path
        // never gets "//".
        if (candidate.Length() && !candidate.EndsWith('/'))
            candidate += '/';
        XString const exact = candidate + part;
        if (pathExists(exact, isDirectory)) {
            current = exact;
            continue;
        }
        XString const other = findEntryIgnoringCase(current, part);
        // When no entry matches in any case, the whole path comes back as given. The caller's open
        // then fails on the name it asked for, not on a half-resolved one.
        if (other.Length() == 0)
            return unixPath;
        current = candidate + other;
    }
    return current;
}

// ---- The manager --------------------------------------------------------------------------

XResourceMgr* XResourceMgr::Instance()
{
    // The first call creates the manager; later calls return the same one until it is destroyed.
    if (!s_ResMgr)
        s_ResMgr = new XResourceMgr();
    return s_ResMgr;
}

XResourceMgr::XResourceMgr() = default;

XResourceMgr::~XResourceMgr()
{
    DestroyAll();
    deleteAllData(m_Cursors);
    if (s_ResMgr == this)
        s_ResMgr = nullptr;
}

void XResourceMgr::LoadResources()
{
    XSettings settings("Velmoran", nullptr);
    settings.BeginGroup("Prefs");
    bool const fromDisk = settings.ReadEntryBool("resFromDisk", false);
    // Any earlier archive is closed first, so calling this again starts from a clean state;
    // m_Problem is empty when the resources were found.
    ReleaseArchive();
    m_Problem = findArchive(fromDisk);
    if (m_Problem.Length() == 0)
        return;
    // One clear sentence instead of a line for every picture the views then miss.
    XString const text = ::GetProductName() + XString(": ") + m_Problem;
    std::fprintf(stderr, "%s\n", text.CStr());
    WriteLog("%s", text.CStr());
}

XString XResourceMgr::findArchive(bool fromDisk)
{
    XString const folder(GetSystemFolder());
    bool isDirectory = false;
    // The system folder must exist and be a directory before anything else is checked, including
    // in disk mode.
    if (!pathExists(folder, isDirectory) || !isDirectory)
        return XString::Formatted("the system folder \"%s\" is missing; the program's resources (\"System.rsc\", "
                                  "or the same files loose) are looked for there",
                                  folder.CStr());
    // In disk mode no archive is opened, and every read falls back to loose files.
    if (fromDisk)
        return XString();
    XString path(folder);
    path.EnsureDelimited();
    path += "System.rsc";
    juce::File const file(ToJuceString(path.CStr()));
    std::string why;
    // Checks the archive file against the pack size bound before it is opened. A refusal carries
    // its reason in why.
    XStatus const usable = XCheckBoundedFile(path.CStr(), XFileBound::kPack, nullptr, &why);
    if (usable == kXErrFailed)
        return XString::Formatted("the resource archive \"%s\" %s", path.CStr(), why.c_str());
    if (usable == kXErrFileMissing) {
        // Loose files in place of the archive are a developer's set-up, and fine.
        XString skins(folder);
        skins.EnsureDelimited();
        skins += "Skins";
        // The Skins folder is resolved in any case, so "skins" or "SKINS" on disk also counts as
        // loose resources.
        if (pathExists(ResolveDiskPath(skins.CStr()), isDirectory) && isDirectory)
            return XString();
        return XString::Formatted("the resource archive \"%s\" is missing, and no loose resources are beside it",
                                  path.CStr());
    }
    // One open stream serves every entry: an archive made from the file alone opens it
    // again for each entry read.
    auto stream = std::make_unique<juce::FileInputStream>(file);
    if (stream->failedToOpen())
        return XString::Formatted("the resource archive \"%s\" cannot be opened: %s", path.CStr(),
                                  stream->getStatus().getErrorMessage().toRawUTF8());
    // The zip takes ownership of the stream and deletes it when the zip itself is destroyed.
    auto archive = std::make_unique<juce::ZipFile>(stream.release(), true);
    // A file that opens but lists no entries is reported as damaged, and no archive is kept.
    if (archive->getNumEntries() == 0)
        return XString::Formatted("the resource archive \"%s\" is damaged or cut short: nothing can be read from it",
                                  path.CStr());
    m_Archive = std::move(archive);
    m_ArchivePath = path;
    // Registered so that the cached resources and the archive go before the toolkit's leak check.
    ReleaseAtToolkitShutdown(releaseResources);
    return XString();
}

void XResourceMgr::ReleaseArchive()
{
    // Resetting the zip also deletes the stream it owns.
    m_Archive.reset();
    m_ArchivePath = XString();
}

void XResourceMgr::AddSkin(char const* name)
{
    // Null and empty names are ignored. Skins are searched in the order they are added.
    if (name && *name)
        m_Skins.add(XString(name));
}

void XResourceMgr::GetSkinBasePath(int32_t index, XString& path, bool images)
{
    // The root is taken from the system folder on first use, and again after ResetAll clears it.
    if (m_Root.Length() == 0)
        m_Root = GetSystemFolder();
    path = m_Root;
    path += "/";
    // An out-of-range index leaves just root plus "/". The index equal to the skin count means no
    // skin folder, so the root itself.
    if (index < 0 || index > m_Skins.size())
        return;
    // For example, root "/sys", skin "Dark" and images true give "/sys/Skins/Dark/Images/".
    XString const skin = index == m_Skins.size() ? XString() : m_Skins[index];
    if (skin.Length()) {
        path += "Skins/";
        path += skin;
        path += "/";
    }
    if (images)
        path += "Images/";
}

juce::InputStream* XResourceMgr::CreateResourceFileStream(char const* path)
{
    if (!m_Archive || m_Archive->getNumEntries() == 0)
        return nullptr;
    XString const wanted = ArchiveEntryName(path);
    juce::String const name = ToJuceString(wanted.CStr());
    // A linear search that compares each entry's lower-cased name with the lower-cased wanted
    // name; the first match wins. The caller owns the returned stream.
    for (int i = 0; i < m_Archive->getNumEntries(); ++i)
        if (m_Archive->getEntry(i)->filename.toLowerCase() == name)
            return m_Archive->createStreamForEntry(i);
    WriteLog("ERROR: Could not find resource file path : %s", wanted.CStr());
    return nullptr;
}

XResourceMgr::ArchiveRead XResourceMgr::ReadArchiveEntry(char const* path, size_t maxBytes, char const* what,
                                                        juce::MemoryBlock& data)
{
    data.reset();
    std::unique_ptr<juce::InputStream> stream(CreateResourceFileStream(path));
    // Absent covers both having no archive and having no such entry; only Refused stops the disk
    // fallback.
    if (!stream)
        return ArchiveRead::Absent;
    // An entry is held to the bound of its kind as a loose file is: a small archive may
    // inflate to gigabytes. The size the archive states is judged before inflating, and
    // the inflating stops one byte past the bound, as a stated size can lie.
    int64_t const stated = stream->getTotalLength();
    if (stated > static_cast<int64_t>(maxBytes))
        return refuseEntry(path, what,
                           "is " + std::to_string(stated) + " bytes once inflated, larger than " + SizeBoundText(maxBytes));
    // The stated size is read into one block; what comes past it is kept in pieces and
    // joined once, as growing one block piece by piece copies it over and over.
    size_t const expected = static_cast<size_t>(stated > 0 ? stated : 0);
    data.setSize(expected);
    size_t held = readUpTo(*stream, data.getData(), expected);
    std::vector<juce::MemoryBlock> beyond;
    bool more = held == expected; // the stream has not ended yet
    // Tracing a bound of 100 with 60 bytes stated: the first 60 fill the block, then a piece of at
    // most 41 bytes is asked for. If all 41 come, held is 101, the loop stops and the entry is
    // refused. If none come, held stays 60 and the entry is read.
    while (more && held <= maxBytes) {
        juce::MemoryBlock piece(std::min<size_t>(maxBytes + 1 - held, kPiece));
        size_t const got = readUpTo(*stream, piece.getData(), piece.getSize());
        more = got == piece.getSize();
        piece.setSize(got);
        held += got;
        if (got > 0)
            beyond.push_back(std::move(piece));
    }
    if (held > maxBytes) {
        data.reset();
        return refuseEntry(path, what,
                           "inflates to more than " + SizeBoundText(maxBytes) + " (the archive states " +
                               std::to_string(stated) + " bytes)");
    }
    // When the stream ended before the stated size, held is below expected. setSize then trims the
    // unfilled tail, and no pieces exist to append.
    size_t at = std::min(held, expected);
    data.setSize(held);
    for (juce::MemoryBlock const& piece : beyond) {
        data.copyFrom(piece.getData(), static_cast<int>(at), piece.getSize());
        at += piece.getSize();
    }
    return ArchiveRead::Read;
}

XResourceMgr::ArchiveRead XResourceMgr::refuseEntry(char const* path, char const* what, std::string const& why)
{
    // Said like a loose file of the same kind refused at its bound.
    std::string const text = std::string("The ") + what + " \"" + ArchiveEntryName(path).CStr() +
                             "\" of the resource archive \"" + m_ArchivePath.CStr() + "\" " + why +
                             "; it is not read and the program goes on without it.";
    std::fprintf(stderr, "%s\n", text.c_str());
    WriteLog("%s", text.c_str());
    // Returning Refused keeps callers from loading a loose file of the same name in place of the
    // refused entry.
    return ArchiveRead::Refused;
}

void XResourceMgr::GetTextFile(XString& text, char const* path)
{
    juce::MemoryBlock data;
    ArchiveRead const read = ReadArchiveEntry(path, XFileBound::kList, "resource file", data);
    text = XString();
    if (read == ArchiveRead::Read) {
        text = XString(static_cast<char const*>(data.getData()), static_cast<int>(data.getSize()));
        return;
    }
    // A refused entry leaves the text empty; disk is tried only when the archive has no such
    // entry.
    if (read == ArchiveRead::Refused)
        return;
    std::string bytes;
    if (XReadBoundedFile(ResolveDiskPath(path).CStr(), XFileBound::kList, "resource file", bytes) == kXNoErr)
        text = XString(bytes.data(), static_cast<int>(bytes.size()));
}

XImage* XResourceMgr::LoadImageResource(char const* path)
{
    juce::MemoryBlock data;
    ArchiveRead const read = ReadArchiveEntry(path, XFileBound::kPicture, "picture", data);
    if (read == ArchiveRead::Refused)
        return nullptr;
    if (read == ArchiveRead::Read) {
        auto* image = new XImage();
        // The path serves as the picture's name. The new image belongs to the caller, not to any
        // cache.
        image->Load(data.getData(), data.getSize(), path);
        ReleaseAtToolkitShutdown(releaseResources);
        return image;
    }
    XString const file = ResolveDiskPath(path);
    if (XFileExists(file)) {
        ReleaseAtToolkitShutdown(releaseResources);
        return new XImage(file.CStr());
    }
    // Once the resources as a whole were found missing, that was said.
    if (m_Problem.Length() == 0)
        std::printf("Image not found : %s\n", path ? path : "");
    return nullptr;
}

XImage* XResourceMgr::FindImageInSkins(XString const& normalised)
{
    // The cache is keyed by normalised name, so lookups differing only in case or ':' share one
    // image.
    if (XImage* cached = m_Images.Get(normalised.CStr()))
        return cached;
    for (int32_t i = 0; i < m_Skins.size(); ++i) {
        XString path;
        GetSkinBasePath(i, path, true);
        path += normalised;
        path.ReplaceChar('\\', '/');
        XImage* image = LoadImageResource(path.CStr());
        // The first valid image is cached, and the map owns it. Invalid loads are deleted and the
        // next skin is tried. A name found nowhere is not cached, so later lookups search again.
        if (image && image->IsValid()) {
            m_Images.Set(normalised.CStr(), image);
            return image;
        }
        delete image;
    }
    return nullptr;
}

// The flag is not used.
XImage* XResourceMgr::GetImage(XString const& name, bool)
{
    if (name.Length() == 0)
        return nullptr;
    return FindImageInSkins(NormaliseName(name.CStr()));
}

XImage* XResourceMgr::GetImage(XMessage& desc, unsigned int index, bool)
{
    XMessage imageDesc(0);
    bool const described = desc.FindMessage("imageDesc", imageDesc, static_cast<int>(index)) == kXNoErr;
    // An "imageDesc" sub-message at the index takes precedence over a plain "imagename" string.
    XString const name = described ? XString(imageDesc.GetString("imagePath"))
                                   : XString(desc.GetString("imagename", static_cast<int>(index)));
    if (name.Length() == 0)
        return nullptr;
    XString const normalised = NormaliseName(name.CStr());
    bool const cached = m_Images.Get(normalised.CStr()) != nullptr;
    XImage* image = FindImageInSkins(normalised);
    bool transparent = false;
    // The colour key is set only when the image was loaded by this call. An image already cached
    // keeps whatever key it got the first time.
    if (image && !cached && described && imageDesc.FindBool("transparent", &transparent) == kXNoErr && transparent) {
        XRGB key;
        if (imageDesc.FindColor("colorKey", key) == kXNoErr)
            image->SetColorKey(key);
    }
    return image;
}

void XResourceMgr::GetImageArray(char const* base, unsigned int count, ObjectArray<XImage>& images)
{
    if (!base || !*base || count == 0)
        return;
    images.Clear();
    XString name;
    name.Format("%s0.png", base);
    // Numbering starts at 0 when "<base>0.png" exists, else at 1. For base "led" and count 3 with
    // no "led0.png", frames 1 to 3 are tried.
    unsigned int const first = GetImage(name) ? 0 : 1;
    for (unsigned int n = first; n < first + count; ++n) {
        XImage* image = nullptr;
        name.Format("%s%u.png", base, n);
        image = GetImage(name);
        // Each frame is tried as "led1.png", then as two-digit "led01.png", then as "led1.bmp". A
        // frame missing in all three forms is skipped, so the array can hold fewer than count
        // images.
        if (!image) {
            name.Format("%s%02u.png", base, n);
            image = GetImage(name);
        }
        if (!image) {
            name.Format("%s%u.bmp", base, n);
            image = GetImage(name);
        }
        if (image)
            images.AddItem(image);
    }
}

XImage* XResourceMgr::GetImageAbsolutePath(XString const& path, bool flag)
{
    // The path as given comes first, archive then disk, and that image is new and the caller's.
    // Failing that, the skin search returns an image the cache owns.
    if (XImage* image = LoadImageResource(path.CStr()))
        return image;
    return GetImage(path, flag);
}

void XResourceMgr::GetTemplate(XString& text, char const* name)
{
    if (!name || !*name)
        return;
    XString const normalised = NormaliseName(name);
    // Only templates added from packs are cached here; templates loaded from skins are read again
    // on each call.
    if (XString* cached = m_Templates.Get(normalised.CStr())) {
        text = *cached;
        return;
    }
    for (int32_t i = 0; i < m_Skins.size(); ++i) {
        XString path;
        GetSkinBasePath(i, path, false);
        path += normalised;
        // When no skin has the template, text keeps whatever the caller passed in.
        if (LoadTemplateResource(path.CStr(), text) == kXNoErr)
            return;
    }
}

XStatus XResourceMgr::LoadTemplateResource(char const* path, XString& text)
{
    juce::MemoryBlock data;
    ArchiveRead const read = ReadArchiveEntry(path, XFileBound::kDescription, "template", data);
    if (read == ArchiveRead::Refused)
        return kXErrFailed;
    if (read == ArchiveRead::Read) {
        text = XString(static_cast<char const*>(data.getData()), static_cast<int>(data.getSize()));
        return kXNoErr;
    }
    std::string bytes;
    // An empty loose file counts as missing, whereas an empty archive entry is accepted as an
    // empty template.
    if (XReadBoundedFile(ResolveDiskPath(path).CStr(), XFileBound::kDescription, "template", bytes) != kXNoErr ||
        bytes.empty())
        return kXErrFailed;
    text = XString(bytes.data(), static_cast<int>(bytes.size()));
    return kXNoErr;
}

void XResourceMgr::AddTemplate(char const* name, char* data, int32_t size)
{
    XString const normalised = NormaliseName(name);
    // The first template stored under a name wins; later packs cannot replace it. The stored copy
    // holds size bytes.
    if (m_Templates.Get(normalised.CStr()))
        return;
    m_Templates.Set(normalised.CStr(), new XString(data, size));
}

void XResourceMgr::AddImage(char const* name, char* data, int32_t size)
{
    // Pictures are never made from named blocks (such an XImage stays empty), so nothing
    // is ever cached from a pack.
    XImage const image(name, data, size);
    (void)image;
}

// A pack is a run of records: for example "a.txt\n5", then a NUL, then "hello", and the next
// record starts right after.
void XResourceMgr::LoadResourceFile(XString& path, bool images)
{
    std::string data;
    if (XReadBoundedFile(ResolveDiskPath(path.CStr()).CStr(), kMaxPackSize, "resource pack", data) != kXNoErr ||
        data.empty())
        return;

    char* const bytes = &data[0];
    size_t const total = data.size();
    size_t offset = 0;
    while (offset < total) {
        // A header: "name\nsize" ended by a NUL, then exactly size bytes.
        void const* nul = std::memchr(bytes + offset, 0, total - offset);
        if (!nul)
            return;
        size_t const headerEnd = static_cast<size_t>(static_cast<char const*>(nul) - bytes);
        XString const header(bytes + offset, static_cast<int>(headerEnd - offset));
        unsigned int position = 0;
        XString const name = header.GetNextLine(&position);
        XString const sizeText = header.GetNextLine(&position);
        // A malformed header ends the reading there, but records stored before it stay.
        if (!sizeText.IsNum())
            return;
        long long const recordSize = sizeText.GetLargeIntValue();
        // A record that claims more bytes than the file holds ends the reading too.
        if (recordSize < 0 || recordSize > static_cast<long long>(kMaxPackSize) ||
            static_cast<size_t>(recordSize) > total - headerEnd - 1)
            return;
        char* const recordData = bytes + headerEnd + 1;
        if (images)
            AddImage(name.CStr(), recordData, static_cast<int32_t>(recordSize));
        else
            AddTemplate(name.CStr(), recordData, static_cast<int32_t>(recordSize));
        offset = headerEnd + 1 + static_cast<size_t>(recordSize);
    }
}

void XResourceMgr::LoadMenuResource(char const* name)
{
    // Menu blocks of templates are read past, never built: reading the template is all
    // that is left of this.
    XString text;
    GetTemplate(text, name);
}

XString XResourceMgr::ResolveUIFilePath(XString const& name, bool forSaving)
{
    if (name.Length() == 0)
        return XString();
    XString const normalised = NormaliseName(name.CStr());
    XString base;
    XString path;
    // For saving, the path is always under the first skin, or under the root when there are no
    // skins, and is not checked for existence.
    if (forSaving) {
        GetSkinBasePath(0, base, false);
        path.Format("%sui%c%s", base.CStr(), '/', normalised.CStr());
        return path;
    }
    for (int32_t i = 0; i < m_Skins.size(); ++i) {
        GetSkinBasePath(i, base, false);
        // Backslashes are fine here: ResolveDiskPath turns them into "/" before looking for the
        // file.
        path.Format("%sui\\%s", base.CStr(), normalised.CStr());
        XString const file = ResolveDiskPath(path.CStr());
        if (XFileExists(file))
            return file;
    }
    // An empty result means no skin has the file.
    return XString();
}

juce::MouseCursor XResourceMgr::LoadCursorFromImage(char const* name, int hotX, int hotY)
{
    XString path;
    path.Format("%s\\Cursors\\%s", GetSystemFolder(), name ? name : "");
    // The lower-cased path is the cache key. Archive lookup turns its backslashes into "/", and
    // disk lookup resolves it in any case.
    path.MakeLowerCase();
    if (juce::MouseCursor* cached = m_Cursors.Get(path.CStr()))
        return *cached;
    juce::Image picture;
    juce::MemoryBlock data;
    ArchiveRead const read = ReadArchiveEntry(path.CStr(), XFileBound::kPicture, "cursor picture", data);
    // A refused cursor picture is not read from disk either; it leaves picture invalid.
    if (read == ArchiveRead::Read)
        picture = DecodeImage(data.getData(), data.getSize());
    else if (read == ArchiveRead::Absent)
        picture = DecodeImageFile(juce::File(ToJuceString(ResolveDiskPath(path.CStr()).CStr())));
    if (!picture.isValid())
        return juce::MouseCursor(juce::MouseCursor::NormalCursor);
    auto* cursor = new juce::MouseCursor(picture, hotX, hotY);
    m_Cursors.Set(path.CStr(), cursor);
    ReleaseAtToolkitShutdown(releaseResources);
    // The map owns the cursor, and callers get a copy of it.
    return *cursor;
}

void XResourceMgr::DestroyAll()
{
    // Cursors are left alone here; the destructor and ResetAll delete them separately.
    deleteAllData(m_Templates);
    deleteAllData(m_Images);
}

void XResourceMgr::ResetAll()
{
    DestroyAll();
    deleteAllData(m_Cursors);
    // Leaves the manager as if new: skins, root and problem are cleared and the archive is closed.
    // LoadResources and AddSkin must run again before lookups find anything.
    m_Skins.clear();
    m_Root = XString();
    m_Problem = XString();
    ReleaseArchive();
}
