/*
 * Tests the logging functions. OpenLog makes a file log that starts with a four-line header.
 * SetActiveLog and the numbered slots _STD_FILE_LOG and _STD_SERIAL_LOG choose where WriteLog and
 * LogException send formatted CRLF-terminated lines, and CloseLog or CloseActiveLog write a
 * closing line and clear whatever still points at the log. The LogTest fixture gives each test its
 * own temporary folder; on teardown it closes the active log and both slots and unregisters the
 * application-info callback, so no global log state leaks into the next test. Further tests cover
 * lines from many threads, paths that hold no regular file, and the folder helpers driven by XDG
 * variables and HOME.
 */
#include <gtest/gtest.h>

#include "foundation/XLog.h"
#include "foundation/XMemory.h"
#include "tests/foundation/ScopedEnv.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// The application line starts right after this rule and its CRLF, which is why a later test reads
// that line from offset 74.
char const kDashes[] = "------------------------------------------------------------------------";

// A temporary folder for log files; leaves no log active behind it.
class LogTest : public ::testing::Test
{
protected:
    // mkdtemp fills in the XXXXXX in place, so the pattern is passed as writable data and then
    // serves as the folder path.
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "xlog-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        logPath = (folder / "log.txt").string();
    }

    void TearDown() override
    {
        // Closing the active log and anything left in the numbered slots keeps open logs and
        // global pointers from outliving the folder that is removed next.
        CloseActiveLog();
        for (auto* slot : {&_STD_FILE_LOG, &_STD_SERIAL_LOG})
            if (ILog* log = slot->load())
                CloseLog(log);
        SetLogAppInfoProc(nullptr);
        fs::remove_all(folder);
    }

    std::string read() const
    {
        // Binary mode keeps the CRLF line ends exactly as written.
        std::ifstream in(logPath, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    // The text behind the four header lines.
    std::string body() const
    {
        std::string all = read();
        size_t at = 0;
        // Skips four CRLF-terminated lines: the dash rule, the application line, the start-time
        // line and the closing rule.
        for (int line = 0; line < 4 && at != std::string::npos; ++line)
            at = all.find("\r\n", at) + 2;
        return all.substr(at);
    }

    ILog* openActive()
    {
        // true asks for the file to be replaced; the reopening test passes false to append
        // instead.
        ILog* log = OpenLog(kFileLog, logPath.c_str(), true);
        SetActiveLog(log);
        return log;
    }

    fs::path folder;
    std::string logPath;
};

// Date first, then time; minutes and seconds in two digits.
std::string datePattern()
{
    // Six capture groups: month, day, four-digit year, hour, minute and second. The header test
    // reads groups 1 to 4.
    return R"((\d{1,2})/(\d{1,2})/(\d{4}) (\d{1,2}):(\d{2})\.(\d{2}))";
}
} // namespace

// ---- Header and lines -----------------------------------------------------------------------

TEST_F(LogTest, FreshLogStartsWithTheHeader)
{
    // The time is taken before opening, and only month, day, year and hour are compared, so the
    // seconds ticking on while the log opens do not matter.
    std::time_t before = std::time(nullptr);
    ILog* log = OpenLog(kFileLog, logPath.c_str(), true);
    ASSERT_NE(log, nullptr);
    std::string text = read();
    std::smatch m;
    // regex_match must match the whole file, so a fresh log holds the header and nothing else.
    ASSERT_TRUE(std::regex_match(text, m, std::regex(std::string(kDashes) + "\r\nApplication\r\nStarted At:  " +
                                                     datePattern() + "\r\n" + kDashes + "\r\n")))
        << text;
    std::tm local{};
    localtime_r(&before, &local);
    EXPECT_EQ(std::stoi(m[1]), local.tm_mon + 1);
    EXPECT_EQ(std::stoi(m[2]), local.tm_mday);
    EXPECT_EQ(std::stoi(m[3]), local.tm_year + 1900);
    EXPECT_EQ(std::stoi(m[4]), local.tm_hour);
    CloseLog(log);
}

TEST(LogTime, MinutesAndSecondsAlwaysTakeTwoDigits)
{
    struct Case { int hour, minute, second; char const* text; };
    Case const cases[] = {
        {20, 7, 43, "12/14/2026 20:07.43"},
        {20, 3, 3, "12/14/2026 20:03.03"},
        {0, 0, 0, "12/14/2026 0:00.00"},
        {23, 59, 59, "12/14/2026 23:59.59"},
    };
    // Across the cases the hour appears without padding while minutes and seconds are zero-padded
    // and joined by a dot; hour 0, minute 0, second 0 gives 0:00.00.
    for (Case const& c : cases)
    {
        std::tm when{};
        when.tm_year = 2026 - 1900;
        when.tm_mon = 11;
        when.tm_mday = 14;
        when.tm_hour = c.hour;
        when.tm_min = c.minute;
        when.tm_sec = c.second;
        EXPECT_STREQ(c.text, LogTimeText(when).CStr());
    }
}

TEST_F(LogTest, ApplicationLineComesFromTheRegisteredApplication)
{
    // A callback that returns true supplies the name and version for the line. One that returns
    // false, or no callback at all, gives the plain word Application.
    struct Case { XLogAppInfoProc proc; char const* line; };
    Case const cases[] = {
        {[](XString& name, XString& version) { name = "ORVPanel"; version = "1.2.3"; return true; },
         "ORVPanel - Version: 1.2.3"},
        {[](XString&, XString&) { return false; }, "Application"},   // no application object yet
        {nullptr, "Application"},
    };
    for (Case const& c : cases)
    {
        SetLogAppInfoProc(c.proc);
        // Each case opens with replace and closes at once, so every read sees a fresh header.
        CloseLog(OpenLog(kFileLog, logPath.c_str(), true));
        std::string text = read();
        // Offset 74 is the first character after the dash rule and its CRLF; the compared length
        // adds 2 for the line's own CRLF.
        EXPECT_EQ(text.substr(74, std::strlen(c.line) + 2), std::string(c.line) + "\r\n") << text;
    }
}

TEST_F(LogTest, LinesEndInCarriageReturnLineFeedAndReachTheFileAtOnce)
{
    openActive();
    // Each line is read back while the log is still open, so it must already be in the file
    // without closing.
    WriteLog("first");
    EXPECT_EQ(body(), "first\r\n");
    WriteLog("%s has %d items", "list", 3);
    EXPECT_EQ(body(), "first\r\nlist has 3 items\r\n");
}

TEST_F(LogTest, NothingIsWrittenWithoutAFormatOrAnActiveLog)
{
    WriteLog("no log is active");                 // must not fail
    openActive();
    // An empty format, a null format and numbered slots that hold no log must all write nothing.
    char const* empty = "";
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-security" // an empty format is the case under test
#endif
    WriteLog(empty);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    WriteLog(static_cast<char const*>(nullptr));
    // The integers 0 and 1 name the file slot and the serial slot, and both are empty here.
    WriteLog(1, "serial slot is empty");
    WriteLog(0, "file slot is empty");
    EXPECT_EQ(body(), "");
}

TEST_F(LogTest, NumberedSlotsAndExplicitLogsAreWrittenToDirectly)
{
    ILog* log = OpenLog(kFileLog, logPath.c_str(), true);
    // A log pointer cast to an integer names that log directly, and 0 names the _STD_FILE_LOG
    // slot. Neither needs the log to be active, while the plain WriteLog goes nowhere because no
    // log is active.
    WriteLog(intptr_t(log), "direct %d", 1);
    _STD_FILE_LOG = log;
    WriteLog(0, "slot %d", 0);
    WriteLog("not active");
    EXPECT_EQ(body(), "direct 1\r\nslot 0\r\n");
}

TEST_F(LogTest, LongTextsAreCutTo4095Characters)
{
    openActive();
    // 5000 characters exceed the limit; the line keeps 4095 of them and still ends in CRLF.
    std::string longText(5000, 'q');
    WriteLog("%s", longText.c_str());
    EXPECT_EQ(body(), std::string(4095, 'q') + "\r\n");
}

TEST_F(LogTest, ReopeningWithoutReplaceKeepsTheOldLines)
{
    ILog* first = openActive();
    WriteLog("old line");
    CloseLog(first);
    // false appends, so the second open writes a second header after the first log's closing line.
    ILog* second = OpenLog(kFileLog, logPath.c_str(), false);
    CloseLog(second);
    std::string text = read();
    // The back-reference \1 makes the second header repeat the first one exactly.
    std::regex shape(std::string("(") + kDashes + "\r\nApplication\r\nStarted At:  " + datePattern() + "\r\n" +
                     kDashes + "\r\n)old line\r\nClosing Log on " + datePattern() + "\r\n\\1Closing Log on " +
                     datePattern() + "\r\n");
    EXPECT_TRUE(std::regex_match(text, shape)) << text;
}

TEST_F(LogTest, OnlyTheFileLogTypeIsMade)
{
    // Asked for any type other than kFileLog, OpenLog returns nullptr and creates no file.
    EXPECT_EQ(OpenLog(LogType(1), logPath.c_str(), true), nullptr);
    EXPECT_FALSE(fs::exists(logPath));
}

TEST_F(LogTest, LogWhoseFileCannotBeOpenedSwallowsItsLines)
{
    // A regular file named plain stands where the log's parent folder would be, so the log file
    // cannot be opened, yet OpenLog still returns a log object.
    std::ofstream(folder / "plain") << "x";
    ILog* log = OpenLog(kFileLog, (folder / "plain" / "log.txt").c_str(), true);
    ASSERT_NE(log, nullptr);
    SetActiveLog(log);
    WriteLog("goes nowhere");
    CloseActiveLog();
    // CloseActiveLog clears gActiveLog even for a log whose file never opened.
    EXPECT_EQ(gActiveLog.load(), nullptr);
}

// A pipe (or anything else that is no regular file) at the log's path was deleted and
// replaced by a new log, and a link was written through. Each is left as it was, the log
// says what stands there, and its lines go nowhere.
TEST_F(LogTest, WhatIsNoRegularFileAtTheLogsPathIsLeftAsItIsAndNamed)
{
    std::string const target = (folder / "target.txt").string();
    std::ofstream(target) << "the linked file";
    std::string const pipe = (folder / "pipe").string();
    // This pipe beside the log path is the target of one of the symbolic links.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Each case builds a different non-regular thing at logPath; kind is the word the log must use
    // for it in OpenProblem.
    struct Case
    {
        char const* what;
        std::function<void()> make;
        char const* kind;
    } const cases[] = {
        {"a named pipe", [&] { ASSERT_EQ(mkfifo(logPath.c_str(), 0600), 0); }, "a named pipe"},
        {"a socket",
         [&] {
             int const fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // Copying one byte less than sun_path leaves the zeroed last byte as the terminator.
             std::strncpy(address.sun_path, logPath.c_str(), sizeof address.sun_path - 1);
             ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             // Closing the descriptor leaves the socket file on disk, which is what the log then
             // meets.
             close(fd);
         },
         "a socket"},
        {"a folder", [&] { fs::create_directory(logPath); }, "a folder"},
        {"a link to a file", [&] { fs::create_symlink(target, logPath); }, "a symbolic link"},
        {"a link to a pipe", [&] { fs::create_symlink(pipe, logPath); }, "a symbolic link"},
        {"a link to a device", [&] { fs::create_symlink("/dev/null", logPath); }, "a symbolic link"},
        {"a link to nothing", [&] { fs::create_symlink(folder / "missing.txt", logPath); }, "a symbolic link"},
    };
    for (Case const& c : cases)
        for (bool replace : {true, false})
        {
            SCOPED_TRACE(std::string(c.what) + (replace ? ", replacing" : ", appending"));
            // remove_all clears what the previous case left; for a link it removes the link
            // itself, not its target.
            fs::remove_all(logPath);
            c.make();
            struct stat before{};
            // lstat describes the link itself rather than its target, so the inode and type belong
            // to the thing at logPath.
            ASSERT_EQ(lstat(logPath.c_str(), &before), 0);
            ILog* log = OpenLog(kFileLog, logPath.c_str(), replace);
            ASSERT_NE(log, nullptr);
            auto* file = dynamic_cast<XFileLog*>(log);
            ASSERT_NE(file, nullptr);
            EXPECT_NE(file->OpenError(), 0);
            EXPECT_EQ(std::string(file->OpenProblem().CStr()),
                      std::string(c.kind) + " is there, not a regular file; it is left where it is");
            SetActiveLog(log);
            WriteLog("goes nowhere");
            CloseActiveLog();
            struct stat after{};
            ASSERT_EQ(lstat(logPath.c_str(), &after), 0);
            // The same inode and file type show nothing at the path was deleted or replaced.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
            std::ifstream in(target);
            // The linked file's text is unchanged, so nothing was written through a link.
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the linked file");
            // No file appears where the dangling link points.
            EXPECT_FALSE(fs::exists(folder / "missing.txt"));
        }
}

// ---- Closing ----------------------------------------------------------------------------------

TEST_F(LogTest, ClosingWritesTheClosingLineAndLeavesNoSlotPointingAtTheLog)
{
    ILog* log = openActive();
    // The same log sits in the active slot and in the file slot, so closing must clear both.
    _STD_FILE_LOG = log;
    WriteLog("last");
    CloseActiveLog();
    EXPECT_EQ(gActiveLog.load(), nullptr);
    EXPECT_EQ(_STD_FILE_LOG.load(), nullptr);
    WriteLog(0, "after closing");               // would reach a deleted log
    WriteLog("after closing");
    EXPECT_TRUE(std::regex_match(body(), std::regex("last\r\nClosing Log on " + datePattern() + "\r\n")))
        << body();
    // CloseLog accepts nullptr without failing.
    CloseLog(nullptr);
}

// ---- Exceptions --------------------------------------------------------------------------------

TEST_F(LogTest, LogExceptionWritesItsTextUnchanged)
{
    openActive();
    // %% becomes a single percent sign, and the text gains no prefix of its own.
    LogException("%d%%", 50);
    LogException("ITransportEngine - missing transport params!");
    EXPECT_EQ(body(), "50%\r\nITransportEngine - missing transport params!\r\n");
}

// A log over memory whose flushing reports an exception, as a failing stream might.
class ReportingLog : public ILog
{
public:
    // The stream writes into m_block, which is declared first and so is built before m_stream uses
    // it.
    ReportingLog() : m_stream(m_block, kAccessWrite) {}
    IDataIO* GetStream() override { return &m_stream; }
    // Calls LogException while the logger is still in the middle of writing a line.
    void Flush() override { LogException("reported while flushing"); }
    std::string text() const
    {
        return std::string(static_cast<char const*>(m_block.GetData()), size_t(m_block.GetSize()));
    }

private:
    XMemory m_block;
    XMemoryIO m_stream;
};

TEST_F(LogTest, LogExceptionFromInsideLogWritingIsDropped)
{
    ReportingLog log;
    SetActiveLog(&log);
    // Only outer reaches memory; the nested LogException from Flush is dropped, so the text holds
    // a single line.
    LogException("outer");
    // The active log is cleared before log goes out of scope, so no global is left pointing at a
    // destroyed object.
    SetActiveLog(nullptr);
    EXPECT_EQ(log.text(), "outer\r\n");
}

// ---- Threads --------------------------------------------------------------------------------

TEST_F(LogTest, LinesFromSeveralThreadsNeverMix)
{
    openActive();
    // Four threads write 200 lines each, and every line names its thread and index.
    constexpr int kThreads = 4, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Half the threads report through LogException, which formats before it locks.
            for (int i = 0; i < kLines; ++i)
                if (t % 2)
                    LogException("thread %d line %d %s", t, i, "with some padding to widen the window");
                else
                    WriteLog("thread %d line %d %s", t, i, "with some padding to widen the window");
        });
    for (auto& th : threads)
        th.join();
    std::string text = body();
    std::regex line(R"(thread (\d) line (\d+) with some padding to widen the window)");
    std::vector<int> next(kThreads, 0);
    size_t at = 0, count = 0;
    // Splits the body at each CRLF. Every piece must be one whole line, and for each thread the
    // indices must run 0, 1, 2 and so on.
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2, ++count)
    {
        std::smatch m;
        std::string one = text.substr(at, end - at);
        ASSERT_TRUE(std::regex_match(one, m, line)) << one;
        int t = std::stoi(m[1]);
        EXPECT_EQ(std::stoi(m[2]), next[size_t(t)]++);   // each thread's lines in call order
    }
    // 800 lines and no trailing text show that no line was lost or merged.
    EXPECT_EQ(count, size_t(kThreads * kLines));
    EXPECT_EQ(at, text.size());
}

// ---- Folders -----------------------------------------------------------------------------------

TEST(SystemFolder, IsEmptyUntilSetAndKeepsWhatIsSet)
{
    // Before any call the system folder reads empty, and SetSystemFolder(nullptr) returns it to
    // empty.
    EXPECT_STREQ(GetSystemFolder(), "");
    SetSystemFolder("/opt/orv/System");
    EXPECT_STREQ(GetSystemFolder(), "/opt/orv/System");
    SetSystemFolder(nullptr);
    EXPECT_STREQ(GetSystemFolder(), "");
}

TEST(UserDataFolder, FollowsTheDataHomeVariableElseTheHomeFolder)
{
    struct Case { char const* dataHome; char const* home; char const* expected; };
    // A trailing slash is dropped. A relative or empty XDG_DATA_HOME is ignored, and HOME followed
    // by .local/share is used instead.
    Case const cases[] = {
        {"/data/home", "/home/u", "/data/home"},
        {"/data/home/", "/home/u", "/data/home"},
        {"relative/path", "/home/u", "/home/u/.local/share"},   // only absolute paths count
        {"", "/home/u", "/home/u/.local/share"},
        {nullptr, "/home/u/", "/home/u/.local/share"},
    };
    for (Case const& c : cases)
    {
        ScopedEnv data("XDG_DATA_HOME", c.dataHome);
        ScopedEnv home("HOME", c.home);
        EXPECT_STREQ(GetUserDataFolder().CStr(), c.expected) << (c.dataHome ? c.dataHome : "(unset)");
    }
}

TEST(UserConfigFolder, FollowsTheConfigHomeVariableElseTheHomeFolder)
{
    struct Case { char const* configHome; char const* expected; };
    Case const cases[] = {
        {"/config/home/", "/config/home"},
        {"relative/path", "/home/u/.config"},
        {nullptr, "/home/u/.config"},
    };
    for (Case const& c : cases)
    {
        ScopedEnv config("XDG_CONFIG_HOME", c.configHome);
        // XDG_DATA_HOME is set so that the config folder is shown not to fall back to it.
        ScopedEnv data("XDG_DATA_HOME", "/data/home");
        ScopedEnv home("HOME", "/home/u");
        EXPECT_STREQ(GetUserConfigFolder().CStr(), c.expected) << (c.configHome ? c.configHome : "(unset)");
    }
}

TEST(UserDataFolder, LogLivesInAFolderNamedAfterTheProgram)
{
    ScopedEnv data("XDG_DATA_HOME", "/data/home");
    // The path is the data folder, then a folder named after the program, then log.txt.
    EXPECT_STREQ(GetLogFilePath("ORVPanel").CStr(), "/data/home/ORVPanel/log.txt");
}

TEST(FixedAnswers, HelpersOfOtherSystemsAnswerEmptyOrFalse)
{
    // The folder helpers return empty strings, and the process and clock helpers return false or
    // 0.
    for (XString const& folder : {GetOSFolder(), GetOSSystemFolder(), GetProgramFilesFolder(),
                                  GetDesktopFolder(), GetStartMenuFolder()})
        EXPECT_EQ(folder.Length(), 0);
    unsigned long pid = 77;
    EXPECT_FALSE(IsWinXPEmbedded());
    EXPECT_FALSE(ProcessMatch(1, "init"));
    EXPECT_FALSE(FindPIDFromAppName("init", pid));
    // pid keeps 77, so a failed lookup leaves its output untouched.
    EXPECT_EQ(pid, 77u);
    EXPECT_FALSE(AppIsRunning("init"));
    EXPECT_EQ(SetDateTime(2026, 1, 1, 0, 0, 0), 0);
}
