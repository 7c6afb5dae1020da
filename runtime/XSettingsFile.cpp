#include "runtime/XSettingsFile.h"

#include "foundation/XFileSave.h"
#include "foundation/XLog.h"
#include "foundation/XReadFile.h"
#include "foundation/XUtf8.h"
#include "platform/common/DamagedFile.h"
#include "runtime/XToolkitText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

char const* const kFileTag = "PROPERTIES";
char const* const kValueTag = "VALUE";

std::string lowerName(juce::String const& name)
{
    return name.toLowerCase().toStdString();
}

std::string folderOf(std::string const& path)
{
    std::string::size_type const slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

XSettingsFile::XSettingsFile(std::string path, std::string product) : m_Path(std::move(path)), m_Product(std::move(product))
{
    load(true);
}

void XSettingsFile::say(std::string const& text) const
{
    std::string const line = m_Product + ": " + text;
    std::fprintf(stderr, "%s\n", line.c_str());
    WriteLog("%s", line.c_str());
}

XSettingsFile::Seen XSettingsFile::look() const
{
    Seen seen;
    struct stat info;
    if (::stat(m_Path.c_str(), &info) != 0)
        return seen;
    seen.there = true;
    seen.size = static_cast<int64_t>(info.st_size);
    seen.modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    seen.number = static_cast<uint64_t>(info.st_ino);
    return seen;
}

void XSettingsFile::put(juce::String const& name, juce::String const& value)
{
    // A name that comes twice (in any case) keeps its first place and its last value.
    auto const found = m_Index.emplace(lowerName(name), m_Entries.size());
    if (found.second)
        m_Entries.push_back(Entry{name, value});
    else
        m_Entries[found.first->second].value = value;
}

std::string XSettingsFile::Format(std::vector<Entry> const& entries)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n";
    if (entries.empty())
        return text + "<" + kFileTag + "/>\n";
    text += std::string("<") + kFileTag + ">\n";
    auto const line = juce::XmlElement::TextFormat().singleLine().withoutHeader();
    for (Entry const& entry : entries) {
        // Each entry through the toolkit's own writer, so the escaping is the one its
        // reader expects.
        juce::XmlElement element(kValueTag);
        element.setAttribute("name", entry.name);
        element.setAttribute("val", entry.value);
        text += "  ";
        text += element.toString(line).toStdString();
        text += "\n";
    }
    return text + "</" + kFileTag + ">\n";
}

bool XSettingsFile::Parse(std::string const& text, std::vector<Entry>& entries)
{
    entries.clear();
    // The file is outside text: it reaches the toolkit through the checked conversion.
    std::unique_ptr<juce::XmlElement> const root =
        juce::parseXMLIfTagMatches(ToJuceString(text.data(), text.size()), kFileTag);
    if (root == nullptr)
        return false;
    for (auto* element : root->getChildWithTagNameIterator(kValueTag)) {
        juce::String const name = element->getStringAttribute("name");
        if (name.isEmpty())
            continue;
        // A value the toolkit found to be XML itself is kept as an element.
        juce::XmlElement const* inner = element->getFirstChildElement();
        entries.push_back(Entry{name, inner != nullptr
                                          ? inner->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                          : element->getStringAttribute("val")});
    }
    return true;
}

void XSettingsFile::load(bool atStart)
{
    std::string bytes;
    std::string why;
    bool tooLarge = false;
    Seen const seen = look();
    XStatus const read = XReadBoundedFile(m_Path.c_str(), XFileBound::kSettings, nullptr, bytes, &why, &tooLarge);
    m_Seen = seen;
    if (read == kXErrFileMissing)
        return;
    std::vector<Entry> entries;
    if (read == kXNoErr && Parse(bytes, entries)) {
        m_Known = bytes;
        m_Entries.clear();
        m_Index.clear();
        m_Entries.reserve(entries.size());
        m_Index.reserve(entries.size());
        for (Entry const& entry : entries)
            put(entry.name, entry.value);
        for (auto const& unsaved : m_Unsaved)
            put(unsaved.second.name, unsaved.second.value);
        return;
    }
    if (read != kXNoErr && !tooLarge) {
        // Not a file, or one this user may not read: nothing says that what it holds is
        // wrong, so it stays as it is, and is never replaced by this run's settings.
        if (atStart)
            m_NoSaving = true;
        say("the settings file \"" + m_Path + "\" " + why +
            (atStart ? "; it is left where it is, and this run starts on the defaults and saves no setting."
                     : "; it is left where it is, and the settings of this run stay as they were."));
        return;
    }
    // A hand edit gone wrong, a file cut short or grown past any settings: the first save
    // would replace it with this run's entries alone, so the user's are kept aside.
    if (read == kXNoErr)
        why = "is damaged (not a settings list)";
    std::string moveError;
    std::string const aside = MoveDamagedFileAside(m_Path, &moveError);
    std::string text = "the settings file \"" + m_Path + "\" " + why + "; ";
    if (aside.empty()) {
        m_NoSaving = true;
        text += "it could not be moved aside (" + moveError + "), so it is left where it is and this run saves no "
                "setting.";
    } else {
        text += "it was kept as \"" + aside + "\" and " +
                (atStart ? std::string("the program starts on the defaults.")
                         : std::string("the settings of this run stay as they were."));
    }
    m_Seen = look();
    say(text);
}

bool XSettingsFile::Seen::racy() const
{
    // The file system stamps a change with a coarse clock, so a second change made soon
    // after the first may leave the same size, number and time: within that while, only
    // the bytes tell.
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    int64_t const nanoseconds = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    return nanoseconds - modified < 2000000000;
}

void XSettingsFile::refresh()
{
    Seen const now = look();
    if (now == m_Seen) {
        if (!now.there || !now.racy())
            return;
        std::string bytes;
        if (XReadBoundedFile(m_Path.c_str(), XFileBound::kSettings, nullptr, bytes) != kXNoErr || bytes == m_Known)
            return;
    }
    // A file removed under the program is made again by the next save.
    if (!now.there) {
        m_Seen = now;
        return;
    }
    load(false);
}

bool XSettingsFile::Get(juce::String const& name, juce::String& value)
{
    refresh();
    auto const found = m_Index.find(lowerName(name));
    if (found == m_Index.end())
        return false;
    value = m_Entries[found->second].value;
    return true;
}

bool XSettingsFile::Contains(juce::String const& name)
{
    juce::String value;
    return Get(name, value);
}

bool XSettingsFile::Set(juce::String const& name, juce::String const& value)
{
    refresh();
    std::string const key = lowerName(name);
    auto const found = m_Index.find(key);
    bool const same = found != m_Index.end() && m_Entries[found->second].value == value;
    if (same && m_Unsaved.empty())
        return true;
    juce::String const stored = found != m_Index.end() ? m_Entries[found->second].name : name;
    put(name, value);
    m_Unsaved[key] = Entry{stored, value};
    return save();
}

bool XSettingsFile::save()
{
    std::string why;
    if (m_NoSaving) {
        // Said when the file was found.
        return false;
    }
    XMakeParentFolders(m_Path);
    std::string const folder = folderOf(m_Path);
    struct stat info;
    if (::access(folder.c_str(), W_OK) != 0) {
        why = ::stat(folder.c_str(), &info) != 0 ? "its folder \"" + folder + "\" cannot be made"
                                                  : "its folder \"" + folder + "\" cannot be written (" +
                                                        std::strerror(errno) + ")";
    } else if (::stat(m_Path.c_str(), &info) == 0 && (S_ISDIR(info.st_mode) || ::access(m_Path.c_str(), W_OK) != 0)) {
        // A file made read-only is the user's word that it stays as it is.
        why = S_ISDIR(info.st_mode) ? std::string("a folder is in its place") : std::string("it is read-only");
    } else {
        std::string const text = Format(m_Entries);
        XStatus const saved = XReplaceFile(
            m_Path.c_str(), [&](int fd) { return XWriteAll(fd, text.data(), text.size()); }, kXReplaceExisting, false);
        if (saved == kXNoErr) {
            m_Known = text;
            m_Unsaved.clear();
            m_Seen = look();
            m_SaidNotKept = false;
            return true;
        }
        why = std::string("it cannot be written (") + std::strerror(errno) + ")";
    }
    if (!m_SaidNotKept) {
        m_SaidNotKept = true;
        say("settings will not be kept: the settings file \"" + m_Path + "\" cannot be saved, " + why + ".");
    }
    return false;
}
