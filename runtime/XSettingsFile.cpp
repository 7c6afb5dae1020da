#include "runtime/XSettingsFile.h"

#include "foundation/XFileSave.h"
#include "foundation/XLog.h"
#include "foundation/XReadFile.h"
#include "foundation/XUtf8.h"
#include "platform/common/DamagedFile.h"
#include "platform/common/RegularFile.h"
#include "runtime/XToolkitText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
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

int64_t realNow()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// How far apart two changes of a file must be for their times to differ. File times come
// from the kernel's coarse clock; a time of whole seconds is taken for a file system that
// keeps no more (some keep two seconds).
int64_t fileClockStep(int64_t modified)
{
    static int64_t const fine = [] {
        struct timespec step {};
        clock_getres(CLOCK_REALTIME_COARSE, &step);
        int64_t const ns = static_cast<int64_t>(step.tv_sec) * 1000000000 + step.tv_nsec;
        return std::max<int64_t>(2 * ns, 20000000);
    }();
    return modified % 1000000000 != 0 ? fine : 2000000000;
}

} // namespace

XSettingsFile::XSettingsFile(std::string path, std::string product, int saveDelayMs)
    : m_Path(std::move(path)), m_Product(std::move(product)), m_SaveDelayMs(saveDelayMs)
{
    // The last save may come from the destructor, among the objects ended at exit, and
    // Format names its elements from the toolkit's string pool: made before this file, the
    // pool is ended after it, whenever its first use comes.
    juce::StringPool::getGlobalPool();
    // A save killed before its rename leaves its hidden file for good: each start clears
    // those of its own file, before the first read.
    if (size_t const removed = RemoveHiddenFilesLeftBeside(m_Path))
        WriteLog("%s: removed %zu temporary file%s left beside \"%s\" by saves that were interrupted",
                 m_Product.c_str(), removed, removed == 1 ? "" : "s", m_Path.c_str());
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

void XSettingsFile::put(Entry entry)
{
    // A name that comes twice (in any case) keeps its first place and its last value. Bytes
    // kept from the file are written as they are, so the name goes as they spell it.
    auto const found = m_Index.emplace(lowerName(entry.name), m_Entries.size());
    if (found.second) {
        m_Entries.push_back(std::move(entry));
        return;
    }
    Entry& kept = m_Entries[found.first->second];
    if (!entry.bytes.empty())
        kept.name = entry.name;
    kept.value = std::move(entry.value);
    kept.bytes = std::move(entry.bytes);
    kept.eightBit = entry.eightBit;
}

std::string XSettingsFile::Format(std::vector<Entry> const& entries)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n";
    if (entries.empty())
        return text + "<" + kFileTag + "/>\n";
    text += std::string("<") + kFileTag + ">\n";
    auto const line = juce::XmlElement::TextFormat().singleLine().withoutHeader();
    for (Entry const& entry : entries) {
        if (!entry.bytes.empty()) {
            // Not set since it was read: written back byte for byte, whatever it holds.
            text += "  ";
            text += entry.bytes;
            text += "\n";
            continue;
        }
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

void XSettingsFile::load(bool atStart)
{
    std::string bytes;
    std::string why;
    bool tooLarge = false;
    Seen const seen = look();
    int64_t const at = realNow();
    XStatus const read = XReadBoundedFile(m_Path.c_str(), XFileBound::kSettings, nullptr, bytes, &why, &tooLarge);
    m_Seen = seen;
    m_Holds = false;
    if (read == kXErrFileMissing)
        return;
    std::vector<Entry> entries;
    if (read == kXNoErr && Parse(bytes, entries)) {
        m_Known = std::move(bytes);
        m_Holds = true;
        m_CheckedAt = at;
        m_Entries.clear();
        m_Index.clear();
        m_Entries.reserve(entries.size());
        m_Index.reserve(entries.size());
        sayNotUtf8(entries);
        for (Entry& entry : entries)
            put(std::move(entry));
        for (auto const& unsaved : m_Unsaved)
            put(unsaved.second);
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
        m_DamagedAside = aside;
        text += "it was kept as \"" + aside + "\" and " +
                (atStart ? std::string("the program starts on the defaults.")
                         : std::string("the settings of this run stay as they were."));
    }
    m_Seen = look();
    say(text);
}

void XSettingsFile::sayNotUtf8(std::vector<Entry> const& entries)
{
    // Bounded whatever the file holds: a few names, each cut short, and the count.
    constexpr size_t kNamed = 3;
    constexpr int kNameLength = 80;
    size_t count = 0;
    std::string named;
    for (Entry const& entry : entries) {
        if (!entry.eightBit)
            continue;
        if (++count > kNamed)
            continue;
        // One line in the log, whatever the name holds.
        juce::String const start = entry.name.substring(0, kNameLength);
        juce::String name;
        for (auto p = start.getCharPointer(); !p.isEmpty();) {
            juce::juce_wchar const c = p.getAndAdvance();
            name += juce::String::charToString(c < 0x20 || c == 0x7F ? juce::juce_wchar('?') : c);
        }
        named += std::string(count > 1 ? ", " : "") + "\"" + name.toStdString() +
                 (entry.name.length() > kNameLength ? "...\"" : "\"");
    }
    std::string line;
    if (count > 0) {
        if (count > kNamed)
            named += " and " + std::to_string(count - kNamed) + " more";
        line = m_Product + ": the settings file \"" + m_Path + "\" holds " +
               (count == 1 ? std::string("an entry") : std::to_string(count) + " entries") + " that " +
               (count == 1 ? "is" : "are") + " not UTF-8 (" + named + "); " + (count == 1 ? "it is" : "they are") +
               " read a character per byte and written back as " + (count == 1 ? "it is" : "they are") +
               " until the program sets " + (count == 1 ? "it" : "them") + ".";
    }
    // A file read again with the same entries says nothing new.
    if (line != m_SaidNotUtf8 && !line.empty())
        WriteLog("%s", line.c_str());
    m_SaidNotUtf8 = line;
}

void XSettingsFile::refresh()
{
    Seen const now = look();
    if (now == m_Seen) {
        if (!now.there || !m_Holds || m_CheckedAt - now.modified >= fileClockStep(now.modified))
            return;
        // Changed within one step of the file system's clock of the last look: a change made
        // since may carry the same time, so only the bytes tell. Once the clock has moved
        // on, a look of the bytes settles it for good.
        int64_t const at = realNow();
        std::string bytes;
        if (XReadBoundedFile(m_Path.c_str(), XFileBound::kSettings, nullptr, bytes) != kXNoErr)
            return;
        if (bytes == m_Known) {
            m_CheckedAt = at;
            return;
        }
    }
    // A file removed under the program is made again by the next save.
    if (!now.there) {
        m_Seen = now;
        m_Holds = false;
        return;
    }
    load(false);
}

size_t XSettingsFile::Size()
{
    std::lock_guard<std::mutex> const hold(m_Lock);
    return m_Entries.size();
}

bool XSettingsFile::Get(juce::String const& name, juce::String& value)
{
    std::lock_guard<std::mutex> const hold(m_Lock);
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
    // The file's reader skips an entry without a name: stored, it would be lost at the next
    // start.
    if (name.isEmpty())
        return false;
    std::lock_guard<std::mutex> const hold(m_Lock);
    refresh();
    std::string const key = lowerName(name);
    auto const found = m_Index.find(key);
    // Only a file that holds the value makes the write one that needs no save.
    bool const held = found != m_Index.end() && m_Entries[found->second].value == value && m_Holds &&
                      m_Unsaved.count(key) == 0;
    if (held && m_Unsaved.empty())
        return true;
    if (!held) {
        juce::String const spelled = found != m_Index.end() ? m_Entries[found->second].name : name;
        // Set by the program: written by the toolkit's writer from now on, in UTF-8.
        put(Entry{spelled, value, std::string(), false});
        m_Unsaved[key] = Entry{spelled, value, std::string(), false};
    }
    // Said now, with why, rather than at a save the caller never sees.
    std::string const why = whyNotSavable();
    if (!why.empty()) {
        sayNotKept(why);
        return false;
    }
    scheduleSave();
    return true;
}

bool XSettingsFile::Save()
{
    std::lock_guard<std::mutex> const hold(m_Lock);
    return saveNow();
}

bool XSettingsFile::HasUnsaved()
{
    std::lock_guard<std::mutex> const hold(m_Lock);
    return !m_Unsaved.empty();
}

void XSettingsFile::scheduleSave()
{
    bool const wasDue = m_SaveDue;
    m_SaveDue = true;
    m_SaveAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_SaveDelayMs);
    if (m_Saver.joinable() && m_SaverProcess == getpid()) {
        // A saver already waiting for an earlier time finds the later one when it wakes.
        if (!wasDue)
            m_Wake.notify_all();
        return;
    }
    if (m_Saver.joinable())
        m_Saver.detach();   // the thread of the process this one was forked from
    m_SaverProcess = getpid();
    m_Saver = std::thread([this] { saverLoop(); });
}

void XSettingsFile::saverLoop()
{
    std::unique_lock<std::mutex> hold(m_Lock);
    while (!m_Ending) {
        if (!m_SaveDue) {
            m_Wake.wait(hold);
        } else if (std::chrono::steady_clock::now() < m_SaveAt) {
            // Each change moves m_SaveAt on: the save waits until they settle.
            m_Wake.wait_until(hold, m_SaveAt);
        } else {
            saveNow();
        }
    }
}

XSettingsFile::~XSettingsFile()
{
    {
        std::lock_guard<std::mutex> const hold(m_Lock);
        m_Ending = true;
        saveNow();
    }
    m_Wake.notify_all();
    if (m_Saver.joinable()) {
        if (m_SaverProcess == getpid())
            m_Saver.join();
        else
            m_Saver.detach();
    }
}

std::string XSettingsFile::whyNotSavable()
{
    if (m_NoSaving)
        return "the file found at start could not be read";
    std::string const folder = folderOf(m_Path);
    // Looked at before every change is taken: folders are made only when missing.
    int const notMade = ::access(folder.c_str(), W_OK) != 0 && errno == ENOENT ? XMakeParentFolders(m_Path) : 0;
    struct stat info;
    if (::access(folder.c_str(), W_OK) != 0) {
        int const cause = errno;
        if (::stat(folder.c_str(), &info) != 0)
            return "its folder \"" + folder + "\" cannot be made (" + std::strerror(notMade != 0 ? notMade : cause) +
                   ")";
        return "its folder \"" + folder + "\" cannot be written (" + std::strerror(cause) + ")";
    }
    if (::stat(m_Path.c_str(), &info) == 0 && (S_ISDIR(info.st_mode) || ::access(m_Path.c_str(), W_OK) != 0)) {
        // A file made read-only is the user's word that it stays as it is.
        return S_ISDIR(info.st_mode) ? "a folder is in its place" : "it is read-only";
    }
    return std::string();
}

void XSettingsFile::sayNotKept(std::string const& why)
{
    // A file found at start that could not be read was said then.
    if (m_SaidNotKept || m_NoSaving)
        return;
    m_SaidNotKept = true;
    say("settings will not be kept: the settings file \"" + m_Path + "\" cannot be saved, " + why + ".");
}

bool XSettingsFile::saveNow()
{
    m_SaveDue = false;
    if (m_Unsaved.empty())
        return true;
    // A hand edit made since the last look stays under this run's changes.
    refresh();
    std::string why = whyNotSavable();
    if (why.empty()) {
        std::string const text = Format(m_Entries);
        XStatus const saved = XReplaceFile(
            m_Path.c_str(),
            [&](int fd) {
                if (!XWriteAll(fd, text.data(), text.size()))
                    return false;
                // Dated a little earlier than any change made after it can be, so that
                // its time alone tells every later change from this save, and the next
                // reads need not look at the bytes.
                int64_t const past = realNow() - 2 * fileClockStep(1);
                struct timespec const times[2] = {{0, UTIME_OMIT},
                                                  {static_cast<time_t>(past / 1000000000), static_cast<long>(past % 1000000000)}};
                (void)futimens(fd, times);
                return true;
            },
            kXReplaceExisting, false, kXKeepReplacedAccess, m_DamagedAside.c_str());
        if (saved == kXNoErr) {
            m_DamagedAside.clear();
            m_Known = text;
            m_Holds = true;
            m_Unsaved.clear();
            m_Seen = look();
            m_CheckedAt = realNow();
            m_SaidNotKept = false;
            return true;
        }
        why = std::string("it cannot be written (") + std::strerror(errno) + ")";
    }
    sayNotKept(why);
    return false;
}
