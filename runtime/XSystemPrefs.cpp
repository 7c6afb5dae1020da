#include "runtime/XSystemPrefs.h"

#include "foundation/XFile.h"
#include "foundation/XFileSave.h"
#include "foundation/XLog.h"
#include "foundation/XReadFile.h"
#include "platform/common/DamagedFile.h"
#include "platform/common/RegularFile.h"
#include "runtime/XApplication.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

XSystemPrefs::XSystemPrefs() : m_Prefs(0)
{
}

char const* XSystemPrefs::ReadString(char const* name, char const* defaultText) const
{
    char const* text = nullptr;
    if (m_Prefs.FindString(name, &text) == kXNoErr && text != nullptr)
        return text;
    return defaultText;
}

int32_t XSystemPrefs::ReadLong(char const* name, int32_t defaultValue) const
{
    int value = 0;
    return m_Prefs.FindInt32(name, &value) == kXNoErr ? value : defaultValue;
}

float XSystemPrefs::ReadFloat(char const* name, double defaultValue) const
{
    float value = 0.0f;
    return m_Prefs.FindFloat(name, &value) == kXNoErr ? value : static_cast<float>(defaultValue);
}

XRect XSystemPrefs::ReadRect(char const* name, XRect const* defaultRect) const
{
    XRect rect;
    if (m_Prefs.FindRect(name, rect) == kXNoErr)
        return rect;
    return defaultRect != nullptr ? *defaultRect : XRect();
}

void XSystemPrefs::WriteString(char const* name, char const* text)
{
    m_Prefs.ReplaceString(name, text);
    SetChanged(true);
}

void XSystemPrefs::WriteLong(char const* name, int32_t value)
{
    m_Prefs.ReplaceInt32(name, value);
    SetChanged(true);
}

void XSystemPrefs::WriteFloat(char const* name, double value)
{
    m_Prefs.ReplaceFloat(name, static_cast<float>(value));
    SetChanged(true);
}

void XSystemPrefs::WriteRect(char const* name, XRect const& rect)
{
    m_Prefs.ReplaceRect(name, rect);
    SetChanged(true);
}

XString XSystemPrefs::PathInFolder(char const* folder)
{
    if (folder == nullptr || folder[0] == '\0')
        return XString();
    XString path(folder);
    path.EnsureDelimited();
    path += kFileName;
    return path;
}

XStatus XSystemPrefs::Load(char const* path)
{
    if (path == nullptr || path[0] == '\0')
        return kXErrFileMissing;
    // A save killed before its rename leaves its hidden file beside the one the path names
    // as the file stream takes it (where saves write); each start clears those.
    std::string const located = XFile(path).GetPath();
    if (size_t const removed = RemoveHiddenFilesLeftBeside(located))
        WriteLog("%s: removed %zu temporary file%s left beside \"%s\" by saves that were interrupted",
                 ::GetProductName().CStr(), removed, removed == 1 ? "" : "s", located.c_str());
    std::string bytes;
    std::string why;
    bool tooLarge = false;
    XStatus const read = XReadBoundedFile(path, kMaxFileSize - 1, nullptr, bytes, &why, &tooLarge);
    if (read == kXErrFileMissing)
        return kXErrFileMissing;
    if (read != kXNoErr && !tooLarge)
    {
        // Not a file, or one this user may not read: nothing is wrong with what it holds,
        // so it stays where it is and is never replaced in this run.
        m_Refused = path;
        report(std::string("the preferences file \"") + path + "\" " + why +
               "; it is left where it is, and this run starts on the defaults and saves no preference.");
        return kXErrFailed;
    }

    // The bytes come from outside: the length-checked reading refuses anything that is not
    // one whole message, and a refused file must not leave half of itself behind.
    if (read == kXNoErr)
    {
        m_Prefs.MakeEmpty();
        if (m_Prefs.UnFlatten(reinterpret_cast<unsigned char const*>(bytes.data()), uint32_t(bytes.size())) == kXNoErr)
        {
            remember(path, reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size());
            return kXNoErr;
        }
        m_Prefs = XMessage(0);
        m_Known = KnownFile();
        why = "is damaged (not one whole set of preferences)";
    }
    // Its values are the user's: kept aside before the first save could replace them.
    std::string moveError;
    std::string const aside = MoveDamagedFileAside(path, &moveError);
    if (aside.empty())
    {
        m_Refused = path;
        report(std::string("the preferences file \"") + path + "\" " + why + "; it could not be moved aside (" +
               moveError + "), so this run starts on the defaults and saves no preference.");
    }
    else
    {
        m_DamagedAside = aside;
        m_DamagedPath = path;
        report(std::string("the preferences file \"") + path + "\" " + why + "; it was kept as \"" + aside +
               "\" and the program starts on the defaults.");
    }
    return tooLarge ? kXErrFailed : kXErrVersion;
}

XStatus XSystemPrefs::Save(char const* path)
{
    if (!IsChanged())
        return kXNoErr;
    uint32_t const size = m_Prefs.GetFlattenedSize();
    if (size >= kMaxFileSize)
    {
        reportSaveFailure(kXErrFailed, size, path);
        return kXErrFailed;
    }
    std::vector<unsigned char> buffer(size);
    if (m_Prefs.Flatten(buffer.data(), size) != kXNoErr)
    {
        reportSaveFailure(kXErrFailed, size, path);
        return kXErrFailed;
    }

    // Writing costs a wait for the disk (the file is flushed before it replaces the old
    // one), so bytes the file holds already are not written again.
    if (path != nullptr && unchangedOnDisk(path, buffer))
    {
        SetChanged(false);
        m_LastFailure = kXNoErr;
        m_LastFailureSize = 0;
        return kXNoErr;
    }
    // A file that could not be read is the user's to mend: it is not replaced.
    if (path != nullptr && m_Refused == path)
    {
        reportSaveFailure(kXErrShortWrite, size, path);
        return kXErrShortWrite;
    }
    // Never written in place: a crash or a full disk part-way must leave the old file
    // whole, or the next start would refuse it and lose every preference.
    char const* const standIn = path != nullptr && m_DamagedPath == path ? m_DamagedAside.c_str() : nullptr;
    if (path == nullptr || path[0] == '\0' || XSaveWholeFile(path, buffer.data(), size, standIn) != kXNoErr)
    {
        reportSaveFailure(kXErrShortWrite, size, path);
        return kXErrShortWrite;
    }
    remember(path, buffer.data(), buffer.size());
    if (standIn != nullptr)
        m_DamagedPath.clear();
    SetChanged(false);
    m_LastFailure = kXNoErr;
    m_LastFailureSize = 0;
    return kXNoErr;
}

namespace
{
bool statOf(char const* path, int64_t& size, int64_t& modified, uint64_t& number)
{
    struct stat info;
    if (::stat(path, &info) != 0)
        return false;
    size = static_cast<int64_t>(info.st_size);
    modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    number = static_cast<uint64_t>(info.st_ino);
    return true;
}
} // namespace

void XSystemPrefs::remember(char const* path, unsigned char const* bytes, size_t length)
{
    m_Known = KnownFile();
    if (!statOf(path, m_Known.size, m_Known.modified, m_Known.number))
        return;
    m_Known.path = path;
    m_Known.bytes.assign(bytes, bytes + length);
}

bool XSystemPrefs::unchangedOnDisk(char const* path, std::vector<unsigned char> const& bytes) const
{
    if (m_Known.size < 0 || m_Known.path != path || m_Known.bytes != bytes)
        return false;
    int64_t size = -1;
    int64_t modified = 0;
    uint64_t number = 0;
    return statOf(path, size, modified, number) && size == m_Known.size && modified == m_Known.modified
           && number == m_Known.number;
}

void XSystemPrefs::report(std::string const& text)
{
    std::string const line = std::string(::GetProductName().CStr()) + ": " + text;
    std::fprintf(stderr, "%s\n", line.c_str());
    WriteLog("%s", line.c_str());
}

void XSystemPrefs::reportSaveFailure(XStatus status, uint32_t size, char const* path)
{
    if (status == m_LastFailure && size == m_LastFailureSize)
        return;
    m_LastFailure = status;
    m_LastFailureSize = size;
    if (status == kXErrFailed)
        WriteLog("XApplication::SaveSystemPrefs Failed: %u bytes of preferences, the limit is %u", size,
                 kMaxFileSize - 1);
    else
    {
        WriteLog("XApplication::SaveSystemPrefs Failed: cannot write \"%s\"", path != nullptr ? path : "");
        // There may be no log (a home folder that cannot be written holds none either).
        std::fprintf(stderr, "%s: preferences will not be kept: the preferences file \"%s\" cannot be written.\n",
                     ::GetProductName().CStr(), path != nullptr ? path : "");
    }
}
