#include "runtime/XSettings.h"
#include "runtime/XSettingsFile.h"

#include "foundation/XLog.h"

#include "FileTestFolder.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every XSettings of this program writes into the file made by the first one, so the
// environment makes that first one, with known names, in a private configuration folder.
class SettingsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(folder.IsValid());
        setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
        XSettings first("TestMaker", "TestProduct");
    }

    static std::string FilePath() { return folder / "TestMaker/TestProduct.prf"; }

    static TempFolder folder;
};

TempFolder SettingsEnvironment::folder;
::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new SettingsEnvironment);

// A second view of the file on disk, as the next run of the program would read it once
// this one has ended (and saved what it changed).
std::string StoredValue(char const* key)
{
    EXPECT_TRUE(XSettings::Save());
    juce::PropertiesFile::Options options;
    options.ignoreCaseOfKeyNames = true;
    juce::PropertiesFile onDisk(juce::File(SettingsEnvironment::FilePath()), options);
    return onDisk.getValue(key).toStdString();
}

TEST(Settings, FileLiesInTheConfigFolderUnderMakerAndProduct)
{
    EXPECT_EQ(XSettings::GetFilePath(), SettingsEnvironment::FilePath());
}

TEST(Settings, LaterSettingsShareTheFirstFileWhateverTheirNames)
{
    XSettings other("OtherMaker", "OtherProduct");
    EXPECT_STREQ(other.GetMakerName().CStr(), "OtherMaker");
    EXPECT_EQ(other.WriteEntryLong("shared", 77), kXNoErr);
    EXPECT_EQ(StoredValue("/shared"), "77");
    EXPECT_FALSE(TempFolder::Exists(SettingsEnvironment::folder / "OtherMaker"));
}

TEST(Settings, EmptyNamesTakeTheDefaultMakerAndTheProductName)
{
    XSettings unnamed("", nullptr);
    EXPECT_STREQ(unnamed.GetMakerName().CStr(), "Velmoran");
    EXPECT_STREQ(unnamed.GetProductName().CStr(), "Error");   // no application in this program
    unnamed.SetPath(nullptr, "Panel");
    EXPECT_STREQ(unnamed.GetProductName().CStr(), "Panel");
}

TEST(Settings, WriteIsOnDiskOnceSaved)
{
    XSettings settings;
    settings.BeginGroup("Prefs");
    ASSERT_EQ(settings.WriteEntryBool("resFromDisk", true), kXNoErr);
    EXPECT_EQ(StoredValue("/Prefs/resFromDisk"), "1");
}

TEST(Settings, GroupsNestAndMakeTheKeys)
{
    XSettings settings;
    EXPECT_STREQ(settings.GetFullPath(), "");
    settings.BeginGroup("windows");
    settings.BeginGroup("Main");
    EXPECT_STREQ(settings.GetGroup(), "windows/Main");
    EXPECT_STREQ(settings.GetFullPath(), "/windows/Main");
    settings.EndGroup();
    EXPECT_STREQ(settings.GetGroup(), "windows");
    settings.WriteEntryLong("top", 12);
    EXPECT_EQ(StoredValue("/windows/top"), "12");
    settings.EndGroup();
    EXPECT_STREQ(settings.GetGroup(), "");
    settings.WriteEntryLong("left", 3);
    EXPECT_EQ(StoredValue("/left"), "3");
}

TEST(Settings, EachKindOfValueReadsBackAsWritten)
{
    XSettings settings;
    settings.BeginGroup("kinds");
    settings.WriteEntryBool("flag", true);
    settings.WriteEntryLong("count", -123456);
    settings.WriteEntryDouble("ratio", 0.1234567890123);
    settings.WriteEntryStr("name", "caf\xE9 \"quoted\" <tag> & more");
    settings.WriteEntryRect("frame", XRect(10, 20, 110, 220));
    settings.WriteEntryPoint("spot", XPoint(-5, 7));

    XSettings reader;
    reader.BeginGroup("kinds");
    EXPECT_TRUE(reader.ReadEntryBool("flag", false));
    EXPECT_EQ(reader.ReadEntryLong("count", 0), -123456);
    EXPECT_DOUBLE_EQ(reader.ReadEntryDouble("ratio", 0.0), 0.1234567890123);
    EXPECT_STREQ(reader.ReadEntryStr("name", ""), "caf\xE9 \"quoted\" <tag> & more");
    EXPECT_EQ(reader.ReadEntryRect("frame", XRect()), XRect(10, 20, 110, 220));
    EXPECT_EQ(reader.ReadEntryPoint("spot", XPoint()), XPoint(-5, 7));
    EXPECT_EQ(StoredValue("/kinds/frame"), "10,20,110,220");
}

// Numbers in a hand-edited file whose exponent no double holds: the toolkit's reading
// overflowed an int on them (undefined behaviour, caught by the sanitizer); they read as
// the nearest value a double holds.
TEST(Settings, NumbersPastWhatADoubleHoldsReadAsItsLimits)
{
    struct Case
    {
        char const* stored;
        double read;
    } const cases[] = {
        {"1e9999999999", HUGE_VAL},
        {"-1e99999999999999999999", -HUGE_VAL},
        {"1e-9999999999", 0.0},
        {"0.5e000000000000000000001", 5.0},
        {"2.5", 2.5},
    };
    XSettings settings;
    settings.BeginGroup("edited");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_EQ(settings.WriteEntryStr("number", c.stored), kXNoErr);
        EXPECT_EQ(c.read, settings.ReadEntryDouble("number", 7.0));
    }
}

// An entry without a name was saved and then skipped by the reader: it is refused.
TEST(Settings, EntryWithoutANameIsRefused)
{
    TempFolder own;
    std::string const path = own / "unnamed.prf";
    {
        XSettingsFile file(path, "Test");
        EXPECT_FALSE(file.Set("", "value"));
        EXPECT_FALSE(file.Contains(""));
        EXPECT_TRUE(file.Set("named", "value"));
        EXPECT_TRUE(file.Save());
    }
    XSettingsFile again(path, "Test");
    EXPECT_EQ(1u, again.Size());
    juce::String value;
    EXPECT_TRUE(again.Get("named", value));
    EXPECT_EQ(juce::String("value"), value);
}

TEST(Settings, MissingEntriesGiveTheDefaults)
{
    XSettings settings;
    settings.BeginGroup("never");
    EXPECT_FALSE(settings.EntryExists("written"));
    EXPECT_TRUE(settings.ReadEntryBool("written", true));
    EXPECT_EQ(settings.ReadEntryLong("written", 42), 42);
    EXPECT_EQ(settings.ReadEntryDouble("written", 2.5), 2.5);
    EXPECT_STREQ(settings.ReadEntryStr("written", "fallback"), "fallback");
    EXPECT_EQ(settings.ReadEntryRect("written", XRect(1, 2, 3, 4)), XRect(1, 2, 3, 4));
    EXPECT_EQ(settings.ReadEntryPoint("written", XPoint(5, 6)), XPoint(5, 6));
}

TEST(Settings, StoredRectangleThatIsInsideOutReadsAsZeros)
{
    XSettings settings;
    settings.WriteEntryStr("odd", "50,0,10,10");
    EXPECT_EQ(settings.ReadEntryRect("odd", XRect(1, 1, 2, 2)), XRect());
}

TEST(Settings, EntryNamesIgnoreCase)
{
    XSettings settings;
    settings.BeginGroup("Case");
    settings.WriteEntryLong("left", 9);
    EXPECT_TRUE(settings.EntryExists("Left"));
    EXPECT_EQ(settings.ReadEntryLong("LEFT", 0), 9);
}

TEST(Settings, WriteWhoseSaveFailsReportsTheFailure)
{
    // A folder where the file belongs: nothing can be saved there.
    std::string const path = SettingsEnvironment::FilePath();
    std::remove(path.c_str());
    TempFolder::MakeFolder(path);
    XSettings settings;
    settings.BeginGroup("blocked");
    struct Case
    {
        char const* what;
        std::function<XStatus()> write;
    } const cases[] = {
        {"bool", [&] { return settings.WriteEntryBool("b", true); }},
        {"long", [&] { return settings.WriteEntryLong("l", 5); }},
        {"double", [&] { return settings.WriteEntryDouble("d", 0.5); }},
        {"text", [&] { return settings.WriteEntryStr("s", "x"); }},
        {"rectangle", [&] { return settings.WriteEntryRect("r", XRect(1, 2, 3, 4)); }},
        {"point", [&] { return settings.WriteEntryPoint("p", XPoint(1, 2)); }},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.write(), kXErrFailed) << c.what;

    // Once the file can be written again, the next write saves everything.
    ASSERT_EQ(rmdir(path.c_str()), 0);
    EXPECT_EQ(settings.WriteEntryLong("l", 6), kXNoErr);
    EXPECT_EQ(StoredValue("/blocked/s"), "x");
    EXPECT_EQ(StoredValue("/blocked/l"), "6");
}

// A hand edit made while the program runs (the entry a message box tells the user to set)
// is what the next read gives, and the next save keeps it. The file is edited as the
// toolkit's own properties file writes it (a new file in its place), and in place with a
// text of the same length.
TEST(Settings, HandEditWhileRunningIsSeenAndKeptBySaves)
{
    struct Case
    {
        char const* what;
        std::function<void(std::string const&)> edit;   // gives the entry the value
    } const cases[] = {
        {"the file replaced",
         [](std::string const& value) {
             juce::PropertiesFile::Options options;
             options.ignoreCaseOfKeyNames = true;
             options.millisecondsBeforeSaving = -1;
             juce::PropertiesFile onDisk(juce::File(SettingsEnvironment::FilePath()), options);
             onDisk.setValue("/Edit/Tool", juce::String(value));
             ASSERT_TRUE(onDisk.save());
         }},
        {"the file rewritten in place",
         [](std::string const& value) {
             std::string text = TempFolder::Read(SettingsEnvironment::FilePath());
             std::string const entry = "name=\"/Edit/Tool\" val=\"";
             size_t const at = text.find(entry);
             ASSERT_NE(at, std::string::npos) << text;
             text.replace(at + entry.size(), value.size(), value);   // every value here is 6 long
             std::FILE* file = std::fopen(SettingsEnvironment::FilePath().c_str(), "r+");
             ASSERT_NE(file, nullptr);
             std::fwrite(text.data(), 1, text.size(), file);
             std::fclose(file);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        XSettings settings;
        settings.BeginGroup("Edit");
        ASSERT_EQ(settings.WriteEntryStr("Tool", "before"), kXNoErr);
        ASSERT_TRUE(XSettings::Save());
        c.edit("edited");
        EXPECT_STREQ(settings.ReadEntryStr("Tool", ""), "edited");
        c.edit("second");
        ASSERT_EQ(settings.WriteEntryLong("other", 1), kXNoErr);
        EXPECT_EQ(StoredValue("/Edit/Tool"), "second");
        EXPECT_EQ(StoredValue("/Edit/other"), "1");
    }
}

// The file stays the toolkit's properties form both ways: what either writes, the other
// reads back the same, whatever the text holds.
TEST(Settings, StoredTextsReadTheSameThroughTheToolkitsPropertiesFile)
{
    std::string const texts[] = {"plain", "&<>\"' all five", "two\nlines\tand a tab", "<looks as=\"xml\"/>",
                                 "  edges  "};
    XSettings settings;
    settings.BeginGroup("Texts");
    juce::PropertiesFile::Options options;
    options.ignoreCaseOfKeyNames = true;
    options.millisecondsBeforeSaving = -1;
    int n = 0;
    for (std::string const& text : texts) {
        SCOPED_TRACE(text);
        std::string const ours = "ours" + std::to_string(n);
        std::string const theirs = "theirs" + std::to_string(n++);
        ASSERT_EQ(settings.WriteEntryStr(ours.c_str(), text.c_str()), kXNoErr);
        EXPECT_EQ(StoredValue(("/Texts/" + ours).c_str()), text);
        {
            juce::PropertiesFile onDisk(juce::File(SettingsEnvironment::FilePath()), options);
            onDisk.setValue("/Texts/" + juce::String(theirs), juce::String(text));
            ASSERT_TRUE(onDisk.save());
        }
        EXPECT_EQ(std::string(settings.ReadEntryStr(theirs.c_str(), "?")), text);
    }
}

} // namespace

namespace {

// Bytes this process has read and written through system calls so far.
struct ProcessIo
{
    uint64_t read = 0;
    uint64_t written = 0;
};

ProcessIo processIo()
{
    ProcessIo io;
    std::string const text = TempFolder::Read("/proc/self/io");
    std::sscanf(text.c_str(), "rchar: %" SCNu64 " wchar: %" SCNu64, &io.read, &io.written);
    return io;
}

// A store of its own, of many entries, saved, with no save of the shared store waiting.
struct OwnStore
{
    explicit OwnStore(int saveDelayMs, int entries = 0)
    {
        EXPECT_TRUE(XSettings::Save());
        std::vector<XSettingsFile::Entry> list;
        for (int i = 0; i < entries; ++i)
            list.push_back({"/windows/Window " + juce::String(i) + "/left", juce::String(i)});
        if (entries > 0) {
            TempFolder::Write(path, XSettingsFile::Format(list));
            // Written long before this run, as a file found at start is.
            struct timespec const times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
            utimensat(AT_FDCWD, path.c_str(), times, 0);
        }
        file = std::make_unique<XSettingsFile>(path, "Test", saveDelayMs);
    }
    juce::String onDisk(juce::String const& name) const
    {
        std::vector<XSettingsFile::Entry> entries;
        EXPECT_TRUE(XSettingsFile::Parse(TempFolder::Read(path), entries));
        for (XSettingsFile::Entry const& entry : entries)
            if (entry.name == name)
                return entry.value;
        return "(missing)";
    }

    TempFolder folder;
    std::string const path = folder / "own.prf";
    std::unique_ptr<XSettingsFile> file;
};

constexpr int kNeverByItself = 600000;

// A run of changes costs one save, made once they have settled, by Save (the program's
// end), or when the store ends; never one whole file per change.
TEST(SettingsFile, ChangesAreSavedOnceTheyHaveSettled)
{
    struct Case
    {
        char const* what;
        int saveDelayMs;
        std::function<void(OwnStore&)> end;   // what saves the changes
    } const cases[] = {
        {"settled", 50,
         [](OwnStore& store) {
             auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             while (store.file->HasUnsaved() && std::chrono::steady_clock::now() < until)
                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
             EXPECT_FALSE(store.file->HasUnsaved());
         }},
        {"Save", kNeverByItself, [](OwnStore& store) { EXPECT_TRUE(store.file->Save()); }},
        {"the store's end", kNeverByItself, [](OwnStore& store) { store.file.reset(); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        OwnStore store(c.saveDelayMs, 1000);
        std::string const before = TempFolder::Read(store.path);
        ProcessIo const start = processIo();
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(store.file->Set("/windows/Window " + juce::String(i) + "/left", juce::String(i + 1)));
        if (c.saveDelayMs == kNeverByItself) {
            EXPECT_LT(processIo().written - start.written, 1000u) << "a change saved the whole file";
            EXPECT_EQ(TempFolder::Read(store.path), before);
        }
        c.end(store);
        EXPECT_EQ(store.onDisk("/windows/Window 199/left"), "200");
        EXPECT_EQ(store.onDisk("/windows/Window 999/left"), "999");
        EXPECT_LT(processIo().written - start.written, 3 * before.size()) << "more than one save";
    }
}

// Reads between changes, just after a save or long after, cost the same: the file is read
// again only when it changed (at most once to confirm it, while its time is too fresh to
// tell).
TEST(SettingsFile, FileIsReadAgainOnlyWhenItChanged)
{
    OwnStore store(kNeverByItself, 5000);
    size_t const size = TempFolder::Read(store.path).size();
    for (bool const saved : {false, true}) {
        SCOPED_TRACE(saved ? "just after a save" : "just after the start");
        if (saved) {
            ASSERT_TRUE(store.file->Set("/fresh", "1"));
            ASSERT_TRUE(store.file->Save());
        }
        ProcessIo const start = processIo();
        juce::String value;
        for (int i = 0; i < 100; ++i) {
            ASSERT_TRUE(store.file->Get("/windows/Window " + juce::String(i) + "/left", value));
            ASSERT_TRUE(store.file->Set("/windows/Window " + juce::String(i) + "/left", juce::String(i + 7)));
        }
        EXPECT_LT(processIo().read - start.read, 2 * size) << "the file was read at each call";
    }
}

// The log of this process in a file of its own while it lives.
class CapturedLog
{
public:
    CapturedLog() : m_Previous(gActiveLog.load()), m_Log(OpenLog(kFileLog, (m_Folder / "log.txt").c_str(), true))
    {
        SetActiveLog(m_Log);
    }
    ~CapturedLog()
    {
        CloseLog(m_Log);
        SetActiveLog(m_Previous);
    }
    CapturedLog(CapturedLog const&) = delete;
    CapturedLog& operator=(CapturedLog const&) = delete;
    std::string Text() const { return TempFolder::Read(m_Folder / "log.txt"); }

private:
    ILog* m_Previous;
    TempFolder m_Folder;
    ILog* m_Log;
};

// Dates the file a minute earlier than it was: the store reads it again, as after an edit.
void touchEarlier(std::string const& path)
{
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    struct timespec const times[2] = {{0, UTIME_OMIT}, {info.st_mtim.tv_sec - 60, info.st_mtim.tv_nsec}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// One byte of a hand edit in another encoding (here Latin-1) used to make the whole file
// read a character per byte, and the next save wrote "caf\xC3\xA9" of every other entry as
// four characters for good. Each entry is now read on its own; one the program did not set
// is written back with the bytes it had, one it set is written in UTF-8; the log names the
// entries that are not UTF-8, once for each reading of the file.
TEST(SettingsFile, EachEntryKeepsItsBytesUntilTheProgramSetsIt)
{
    struct Case
    {
        char const* what;
        std::string entry;   // in the file
        char const* name;    // as the program names it
        char const* read;    // what the program reads, UTF-8
        char const* set;     // what the program sets, if anything
        std::string saved;   // the entry in the file once saved
    } const cases[] = {
        {"UTF-8", "<VALUE name=\"/Keep/Utf8\" val=\"caf\xC3\xA9 \xE2\x98\x83\"/>", "/Keep/Utf8",
         "caf\xC3\xA9 \xE2\x98\x83", nullptr, ""},
        {"UTF-8 as the toolkit keeps a value that reads as XML",
         "<VALUE name=\"/Keep/Xml\">\n    <a b=\"\xC3\xA9\"/>\n  </VALUE>", "/Keep/Xml", "<a b=\"&#233;\"/>", nullptr, ""},
        {"a value not UTF-8", "<VALUE name=\"/Keep/Latin1\" val=\"caf\xE9\"/>", "/Keep/Latin1", "caf\xC3\xA9", nullptr,
         ""},
        {"not UTF-8, set to the value it reads", "<VALUE name=\"/Keep/Same\" val=\"\xE9t\xE9\"/>", "/Keep/Same",
         "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", ""},
        {"a name not UTF-8", "<VALUE name=\"/Keep/caf\xE9\" val=\"1\"/>", "/Keep/caf\xC3\xA9", "1", nullptr, ""},
        {"a value that reads as XML, not UTF-8", "<VALUE name=\"/Keep/XmlLatin1\"><a b=\"\xE9\"/></VALUE>",
         "/Keep/XmlLatin1", "<a b=\"&#233;\"/>", nullptr, ""},
        {"UTF-8, set", "<VALUE name=\"/Set/Utf8\" val=\"x\"/>", "/Set/Utf8", "x", "caf\xC3\xA9",
         "<VALUE name=\"/Set/Utf8\" val=\"caf&#233;\"/>"},
        {"not UTF-8, set", "<VALUE name=\"/Set/Latin1\" val=\"caf\xE9\"/>", "/Set/Latin1", "caf\xC3\xA9", "new",
         "<VALUE name=\"/Set/Latin1\" val=\"new\"/>"},
        {"a name not UTF-8, set", "<VALUE name=\"/Set/caf\xE9\" val=\"1\"/>", "/Set/caf\xC3\xA9", "1", "2",
         "<VALUE name=\"/Set/caf&#233;\" val=\"2\"/>"},
    };
    TempFolder folder;
    std::string const path = folder / "own.prf";
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n";
    for (Case const& c : cases)
        text += "  " + c.entry + "\n";
    TempFolder::Write(path, text + "</PROPERTIES>\n");
    CapturedLog const log;
    std::string const said =
        "Test: the settings file \"" + path +
        "\" holds 6 entries that are not UTF-8 (\"/Keep/Latin1\", \"/Keep/Same\", \"/Keep/caf\xC3\xA9\" and 3 more); they "
        "are read a character per byte and written back as they are until the program sets them.";
    {
        XSettingsFile store(path, "Test", kNeverByItself);
        touchEarlier(path);   // read again: nothing new is said
        for (Case const& c : cases) {
            SCOPED_TRACE(c.what);
            juce::String value;
            EXPECT_TRUE(store.Get(juce::String::fromUTF8(c.name), value));
            EXPECT_EQ(value.toStdString(), c.read);
            if (c.set != nullptr)
                EXPECT_TRUE(store.Set(juce::String::fromUTF8(c.name), juce::String::fromUTF8(c.set)));
        }
        ASSERT_TRUE(store.Save());
    }
    std::string const log1 = log.Text();
    size_t const at = log1.find(said);
    EXPECT_NE(at, std::string::npos) << log1;
    EXPECT_EQ(log1.find(said, at + 1), std::string::npos) << "said again for the same file";

    std::string const saved = TempFolder::Read(path);
    XSettingsFile again(path, "Test", kNeverByItself);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(saved.find("  " + (c.saved.empty() ? c.entry : c.saved) + "\n"), std::string::npos) << saved;
        juce::String value;
        EXPECT_TRUE(again.Get(juce::String::fromUTF8(c.name), value));
        EXPECT_EQ(value.toStdString(), c.set != nullptr ? c.set : c.read);
    }
}

// A file of many entries that are not UTF-8, with long names, is named in one short line.
TEST(SettingsFile, EntriesNotUtf8AreNamedInOneShortLineWhateverTheirNumber)
{
    TempFolder folder;
    std::string const path = folder / "own.prf";
    std::string text = "<PROPERTIES>\n";
    std::string const longName = std::string(5000, 'n');
    for (int i = 0; i < 10000; ++i)
        text += "<VALUE name=\"/" + longName.substr(0, i == 0 ? 5000 : 1) + std::to_string(i) + "\" val=\"\xE9\"/>\n";
    TempFolder::Write(path, text + "</PROPERTIES>\n");
    CapturedLog const log;
    XSettingsFile store(path, "Test", kNeverByItself);
    EXPECT_EQ(store.Size(), 10000u);
    std::string const lines = log.Text();
    EXPECT_LT(lines.size(), 1000u) << lines;
    EXPECT_NE(lines.find("holds 10000 entries that are not UTF-8 (\"/" + std::string(79, 'n') + "...\", \"/n1\", "
                         "\"/n2\" and 9997 more)"),
              std::string::npos)
        << lines;
}

} // namespace
