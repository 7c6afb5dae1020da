#include "runtime/XSystemPrefs.h"

#include "foundation/XLog.h"
#include "runtime/XMessage.h"
#include "tests/runtime/ChildRun.h"
#include "tests/runtime/FileAccess.h"
#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

namespace
{
std::string flattened(XMessage const& message)
{
    std::string bytes(message.GetFlattenedSize(), '\0');
    EXPECT_EQ(kXNoErr, message.Flatten(reinterpret_cast<unsigned char*>(&bytes[0]), uint32_t(bytes.size())));
    return bytes;
}

void put32(std::string& bytes, size_t at, uint32_t value)
{
    std::memcpy(&bytes[at], &value, 4);
}

// A message of exactly size flattened bytes: one string "s" filling the rest.
XMessage messageOfSize(uint32_t size)
{
    XMessage message(0);
    // header 28 + chunk header 26 + name 1 + element length 4 + text and its NUL
    message.AddString("s", std::string(size - 60, 'x').c_str());
    EXPECT_EQ(size, message.GetFlattenedSize());
    return message;
}

class SystemPrefsFile : public ::testing::Test
{
protected:
    std::string PrefsPath() const { return XSystemPrefs::PathInFolder(m_Folder.Path().c_str()).CStr(); }
    std::string LogText() const { return TempFolder::Read(m_Folder / "log.txt"); }

    // Routes WriteLog into a file of the test folder.
    void CaptureLog()
    {
        m_Log = OpenLog(kFileLog, (m_Folder / "log.txt").c_str(), true);
        SetActiveLog(m_Log);
    }
    void TearDown() override
    {
        if (m_Log != nullptr)
            CloseLog(m_Log);
    }

    TempFolder m_Folder;
    XSystemPrefs m_Prefs;
    ILog* m_Log = nullptr;
};
} // namespace

TEST_F(SystemPrefsFile, MissingFileLeavesDefaults)
{
    EXPECT_EQ(kXErrFileMissing, m_Prefs.Load(PrefsPath().c_str()));
    EXPECT_TRUE(m_Prefs.GetMessage().IsEmpty());
    EXPECT_STREQ("dflt", m_Prefs.ReadString("name", "dflt"));
    EXPECT_EQ(7, m_Prefs.ReadLong("count", 7));
    EXPECT_FLOAT_EQ(0.25f, m_Prefs.ReadFloat("level", 0.25));
    XRect const fallback(1, 2, 3, 4);
    EXPECT_EQ(fallback, m_Prefs.ReadRect("frame", &fallback));
    EXPECT_EQ(XRect(0, 0, 0, 0), m_Prefs.ReadRect("frame", nullptr));
}

TEST_F(SystemPrefsFile, EveryKindOfValueSurvivesSaveAndLoad)
{
    m_Prefs.WriteString("name", "studio");
    m_Prefs.WriteLong("count", -12345);
    m_Prefs.WriteFloat("level", 0.1);
    m_Prefs.WriteRect("frame", XRect(10, 20, 300, 400));
    ASSERT_EQ(kXNoErr, m_Prefs.Save(PrefsPath().c_str()));

    XSystemPrefs reloaded;
    ASSERT_EQ(kXNoErr, reloaded.Load(PrefsPath().c_str()));
    EXPECT_STREQ("studio", reloaded.ReadString("name", ""));
    EXPECT_EQ(-12345, reloaded.ReadLong("count", 0));
    EXPECT_EQ(0.1f, reloaded.ReadFloat("level", 0.0));
    EXPECT_EQ(XRect(10, 20, 300, 400), reloaded.ReadRect("frame", nullptr));
    EXPECT_FALSE(reloaded.IsChanged());
}

TEST_F(SystemPrefsFile, EveryWriteMarksChangedAndSaveClearsTheMark)
{
    EXPECT_FALSE(m_Prefs.IsChanged());
    m_Prefs.WriteLong("count", 3); // stores an int32 like the other writers store theirs
    EXPECT_TRUE(m_Prefs.IsChanged());
    EXPECT_EQ(3, m_Prefs.GetMessage().GetInt32("count"));
    ASSERT_EQ(kXNoErr, m_Prefs.Save(PrefsPath().c_str()));
    EXPECT_FALSE(m_Prefs.IsChanged());
}

TEST_F(SystemPrefsFile, UnchangedPreferencesAreNotWritten)
{
    m_Prefs.GetMessage().AddInt32("count", 1);
    EXPECT_EQ(kXNoErr, m_Prefs.Save(PrefsPath().c_str()));
    EXPECT_FALSE(TempFolder::Exists(PrefsPath()));
}

TEST_F(SystemPrefsFile, ValuesTheFileHoldsAlreadyAreNotWrittenAgain)
{
    // A save goes beside the file and is renamed over it, so a file written again is a new
    // file (another file number).
    auto fileNumber = [this] {
        struct stat info;
        return ::stat(PrefsPath().c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_ino) : 0u;
    };
    enum Before
    {
        kLoaded,          // the set read the file
        kSaved,           // the set wrote the file itself
        kReplacedOutside, // after the set read it, something else replaced the file
    };
    struct Case
    {
        char const* what;
        Before before;
        int32_t written; // the value written before the save; the file holds 7
        bool rewritten;
    };
    Case const cases[] = {
        {"the same value after loading", kLoaded, 7, false},
        {"the same value after saving", kSaved, 7, false},
        {"another value", kLoaded, 8, true},
        {"the same value over a file replaced since", kReplacedOutside, 7, true},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        XSystemPrefs writer;
        writer.WriteLong("count", 7);
        ASSERT_EQ(kXNoErr, writer.Save(PrefsPath().c_str()));
        XSystemPrefs prefs;
        if (c.before == kSaved)
        {
            prefs.WriteLong("count", 7);
            ASSERT_EQ(kXNoErr, prefs.Save(PrefsPath().c_str()));
        }
        else
            ASSERT_EQ(kXNoErr, prefs.Load(PrefsPath().c_str()));
        if (c.before == kReplacedOutside)
        {
            XSystemPrefs other;
            other.WriteLong("count", 9);
            ASSERT_EQ(kXNoErr, other.Save(PrefsPath().c_str()));
        }
        uint64_t const before = fileNumber();
        prefs.WriteLong("count", c.written);
        ASSERT_TRUE(prefs.IsChanged());
        EXPECT_EQ(kXNoErr, prefs.Save(PrefsPath().c_str()));
        EXPECT_FALSE(prefs.IsChanged());
        EXPECT_EQ(c.rewritten, fileNumber() != before);
        EXPECT_EQ(flattened(prefs.GetMessage()), TempFolder::Read(PrefsPath()));
    }
}

TEST_F(SystemPrefsFile, EachSaveReplacesTheFileWithOneNewestMessage)
{
    m_Prefs.WriteString("name", "a much longer first value");
    ASSERT_EQ(kXNoErr, m_Prefs.Save(PrefsPath().c_str()));

    XSystemPrefs second;
    ASSERT_EQ(kXNoErr, second.Load(PrefsPath().c_str()));
    second.WriteString("name", "short");
    ASSERT_EQ(kXNoErr, second.Save(PrefsPath().c_str()));

    std::string const stored = TempFolder::Read(PrefsPath());
    EXPECT_EQ(flattened(second.GetMessage()), stored);
    XMessage check;
    ASSERT_EQ(kXNoErr, check.UnFlatten(reinterpret_cast<unsigned char const*>(stored.data()), uint32_t(stored.size())));
    EXPECT_STREQ("short", check.GetString("name"));
}

TEST_F(SystemPrefsFile, DamagedFileIsRefusedAndLeavesNoValues)
{
    XMessage good(0);
    good.AddInt32("count", 5);
    good.AddString("name", "studio");
    XMessage inner(0);
    inner.AddInt32("x", 1);
    XMessage holder(0);
    holder.AddMessage("inner", inner);

    std::string const valid = flattened(good);
    std::string const nested = flattened(holder);
    size_t const firstChunk = kXMsgHeaderSize;
    // The nested message's own header sits after the chunk header, the name "inner" and
    // the element's length word.
    size_t const innerHeader = firstChunk + 26 + 5 + 4;

    struct Case
    {
        char const* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty file", std::string()});
    cases.push_back({"shorter than a header", valid.substr(0, 20)});
    cases.push_back({"truncated inside a chunk", valid.substr(0, valid.size() - 5)});
    {
        std::string b = valid;
        put32(b, 0, uint32_t(valid.size() + 100));
        cases.push_back({"total beyond the file", b});
    }
    {
        std::string b = valid;
        put32(b, firstChunk + 8, 0x7FFFFFF0u);
        cases.push_back({"chunk size beyond the total", b});
    }
    {
        std::string b = valid;
        put32(b, firstChunk + 16, 0x7FFFFFFFu);
        cases.push_back({"oversized element count", b});
    }
    {
        std::string b = valid;
        put32(b, firstChunk + 8, 0);
        cases.push_back({"chunk of size zero", b});
    }
    {
        // The first array reads cleanly; a refused file must not leave it behind.
        std::string b = valid;
        uint32_t firstSize = 0;
        std::memcpy(&firstSize, &b[firstChunk + 8], 4);
        put32(b, firstChunk + firstSize + 8, 0);
        cases.push_back({"second chunk of size zero", b});
    }
    {
        std::string b = nested;
        put32(b, innerHeader, 0x7FFFFFFFu);
        cases.push_back({"nested message with a garbage total", b});
    }
    cases.push_back({"noise", std::string(300, '\xAB')});

    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder::Write(PrefsPath(), c.bytes);
        XSystemPrefs prefs;
        prefs.WriteString("before", "load");
        EXPECT_EQ(kXErrVersion, prefs.Load(PrefsPath().c_str()));
        EXPECT_TRUE(prefs.GetMessage().IsEmpty());
        EXPECT_EQ(5, prefs.ReadLong("count", 5));
        EXPECT_STREQ("dflt", prefs.ReadString("before", "dflt"));
    }
}

TEST_F(SystemPrefsFile, FileOfTheSizeLimitIsNotRead)
{
    struct Case
    {
        uint32_t size;
        XStatus expected;
    };
    for (Case const c : {Case{XSystemPrefs::kMaxFileSize - 1, kXNoErr}, Case{XSystemPrefs::kMaxFileSize, kXErrFailed}})
    {
        SCOPED_TRACE(c.size);
        TempFolder::Write(PrefsPath(), flattened(messageOfSize(c.size)));
        XSystemPrefs prefs;
        prefs.GetMessage().AddString("kept", "yes");
        EXPECT_EQ(c.expected, prefs.Load(PrefsPath().c_str()));
        EXPECT_EQ(c.expected == kXNoErr, prefs.GetMessage().GetString("s")[0] == 'x');
        // A file that is not read leaves the values as they were.
        EXPECT_EQ(c.expected != kXNoErr, std::string(prefs.GetMessage().GetString("kept")) == "yes");
    }
}

TEST_F(SystemPrefsFile, PreferencesTooLargeToStoreStayMarkedAndAreLogged)
{
    CaptureLog();
    m_Prefs.WriteString("small", "first");
    ASSERT_EQ(kXNoErr, m_Prefs.Save(PrefsPath().c_str()));
    std::string const before = TempFolder::Read(PrefsPath());

    m_Prefs.WriteString("s", std::string(XSystemPrefs::kMaxFileSize, 'x').c_str());
    EXPECT_EQ(kXErrFailed, m_Prefs.Save(PrefsPath().c_str()));
    EXPECT_TRUE(m_Prefs.IsChanged());
    EXPECT_EQ(kXErrFailed, m_Prefs.Save(PrefsPath().c_str())); // the idle work retrying
    EXPECT_EQ(before, TempFolder::Read(PrefsPath()));

    std::string const log = LogText();
    size_t const first = log.find("SaveSystemPrefs Failed");
    ASSERT_NE(std::string::npos, first);
    EXPECT_EQ(std::string::npos, log.find("SaveSystemPrefs Failed", first + 1)) << "a retry logs again";

    // Once the values fit again the pending change is stored.
    m_Prefs.WriteString("s", "fits");
    EXPECT_EQ(kXNoErr, m_Prefs.Save(PrefsPath().c_str()));
    EXPECT_FALSE(m_Prefs.IsChanged());
    XSystemPrefs reloaded;
    ASSERT_EQ(kXNoErr, reloaded.Load(PrefsPath().c_str()));
    EXPECT_STREQ("fits", reloaded.ReadString("s", ""));
}

TEST_F(SystemPrefsFile, FileThatCannotBeWrittenKeepsTheMark)
{
    CaptureLog();
    // A plain file where the folder should be: nothing can be created beneath it.
    std::string const blocked = m_Folder / "blocked";
    TempFolder::Write(blocked, "not a folder");
    std::string const path = XSystemPrefs::PathInFolder(blocked.c_str()).CStr();

    m_Prefs.WriteLong("count", 1);
    EXPECT_EQ(kXErrShortWrite, m_Prefs.Save(path.c_str()));
    EXPECT_TRUE(m_Prefs.IsChanged());
    EXPECT_EQ(kXErrShortWrite, m_Prefs.Save(""));
    EXPECT_TRUE(m_Prefs.IsChanged());
    EXPECT_NE(std::string::npos, LogText().find("SaveSystemPrefs Failed"));
}

TEST_F(SystemPrefsFile, FailedWriteLeavesTheOldFileWhole)
{
    m_Prefs.WriteString("name", "the saved value");
    ASSERT_EQ(kXNoErr, m_Prefs.Save(PrefsPath().c_str()));
    std::string const before = TempFolder::Read(PrefsPath());

    // In a process of its own (forked, so it sees this folder) whose files cannot grow
    // beyond a few bytes: the new contents run out of room part-way, as on a full disk.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit;
            limit.rlim_cur = limit.rlim_max = 16;
            setrlimit(RLIMIT_FSIZE, &limit);
            m_Prefs.WriteString("name", std::string(400, 'n').c_str());
            std::_Exit(m_Prefs.Save(PrefsPath().c_str()) == kXErrShortWrite && m_Prefs.IsChanged() ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");

    EXPECT_EQ(before, TempFolder::Read(PrefsPath()));
    EXPECT_EQ(std::vector<std::string>{XSystemPrefs::kFileName}, TempFolder::Names(m_Folder.Path()));
    XSystemPrefs reloaded;
    ASSERT_EQ(kXNoErr, reloaded.Load(PrefsPath().c_str()));
    EXPECT_STREQ("the saved value", reloaded.ReadString("name", ""));
}

// prefs.mac made private by its user, or given to a group of theirs, stays so through the
// next save; the save made it 0644, readable by everyone, and of the saver's group.
TEST_F(SystemPrefsFile, SaveKeepsTheModeAndGroupTheUserGaveTheFile)
{
    gid_t const other = GroupOtherThanOurs();
    struct Case
    {
        char const* what;
        unsigned mode;
        gid_t group;
    } const cases[] = {{"600", 0600, getegid()}, {"640 with another group", 0640, other}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.group != getegid() && geteuid() != 0)
            continue; // only root gives a file to any group
        m_Prefs.WriteLong("count", 1);
        ASSERT_EQ(kXNoErr, m_Prefs.Save(PrefsPath().c_str()));
        ASSERT_EQ(0, chown(PrefsPath().c_str(), static_cast<uid_t>(-1), c.group));
        ASSERT_EQ(0, chmod(PrefsPath().c_str(), c.mode));
        m_Prefs.WriteLong("count", 2);
        ASSERT_EQ(kXNoErr, m_Prefs.Save(PrefsPath().c_str()));
        XSystemPrefs reloaded;
        ASSERT_EQ(kXNoErr, reloaded.Load(PrefsPath().c_str()));
        EXPECT_EQ(2, reloaded.ReadLong("count", 0));
        FileAccess const access = FileAccess::Of(PrefsPath());
        EXPECT_EQ(OctalMode(c.mode), OctalMode(access.mode));
        EXPECT_EQ(c.group, access.group);
    }
}

TEST(SystemPrefsPath, IsTheFileInTheFolder)
{
    struct Case
    {
        char const* folder;
        char const* path;
    };
    for (Case const c : {Case{"/opt/app/System", "/opt/app/System/prefs.mac"},
                         Case{"/opt/app/System/", "/opt/app/System/prefs.mac"}, Case{"", ""}, Case{nullptr, ""}})
    {
        SCOPED_TRACE(c.path);
        EXPECT_STREQ(c.path, XSystemPrefs::PathInFolder(c.folder).CStr());
    }
}

// A preferences file that cannot be used is said with its name and why, and kept: one that
// is not a regular file or may not be read stays where it is and is never replaced; one
// that is damaged or too large is moved aside, as the settings file is. Each load runs in a
// process of its own that an alarm ends if it hangs.
TEST_F(SystemPrefsFile, FileThatCannotBeUsedIsSaidAndKept)
{
    std::string const path = PrefsPath();
    XMessage good(0);
    good.AddInt32("count", 5);
    std::string const valid = flattened(good);
    std::string const large = flattened(messageOfSize(XSystemPrefs::kMaxFileSize));
    struct Case
    {
        char const* what;
        std::function<void()> prepare;
        XStatus loaded;
        std::string said;
        std::function<bool()> kept;
    } const cases[] = {
        {"a pipe", [&] { mkfifo(path.c_str(), 0644); }, kXErrFailed,
         "\" is not a regular file (a pipe, a device or a socket); it is left where it is, and this run starts on "
         "the defaults and saves no preference.",
         [&] {
             struct stat info;
             return lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
         }},
        {"a file this user may not read",
         [&] {
             TempFolder::Write(path, valid);
             chmod(path.c_str(), 0);
         },
         kXErrFailed, "\" cannot be read (Permission denied); it is left where it is",
         [&] {
             chmod(path.c_str(), 0644);
             return TempFolder::Read(path) == valid;
         }},
        // Kept aside, the file saved in its place has its mode: made private, it stays so.
        {"a private file of the size limit",
         [&] {
             TempFolder::Write(path, large);
             chmod(path.c_str(), 0600);
         },
         kXErrFailed,
         "\" is larger than 8191 bytes; it was kept as \"" + path + ".damaged\" and the program starts on the defaults.",
         [&] { return TempFolder::Read(path + ".damaged") == large && OctalMode(FileAccess::Of(path).mode) == "600"; }},
        {"a damaged file of mode 640",
         [&] {
             TempFolder::Write(path, valid.substr(0, 20));
             chmod(path.c_str(), 0640);
         },
         kXErrVersion, "\" is damaged (not one whole set of preferences); it was kept as \"" + path + ".damaged\"",
         [&] {
             return TempFolder::Read(path + ".damaged") == valid.substr(0, 20) &&
                    OctalMode(FileAccess::Of(path).mode) == "640";
         }},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::remove(path.c_str());
        std::remove((path + ".damaged").c_str());
        c.prepare();
        ChildRun const run = RunInChild([&] {
            ObeyFilePermissions();
            XSystemPrefs prefs;
            if (prefs.Load(path.c_str()) != c.loaded)
                return 2;
            prefs.WriteLong("count", 9);
            XStatus const saved = prefs.Save(path.c_str());
            return (saved == kXNoErr) == TempFolder::Exists(path + ".damaged") ? 0 : 3;
        });
        EXPECT_EQ(run.signal, 0) << "the load hung";
        EXPECT_EQ(run.code, 0) << run.said;
        EXPECT_NE(run.said.find("the preferences file \"" + path + c.said), std::string::npos) << run.said;
        EXPECT_TRUE(c.kept());
    }
}
