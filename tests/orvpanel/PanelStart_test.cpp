// How the real ORVPanel program starts when something around it is not as it should be:
// no display, a skin that is missing or damaged, a panel already running, a settings file
// it cannot read, a program folder it may not write to. Each says plainly what is wrong
// and where, on standard error and in its log, and neither loses the user's files nor
// leaves a broken window. The programs run on a virtual X display of the test's own.

#include "PanelProgram.h"
#include "tests/tvl_cpl/OutsideBytes.h"
#include "tests/tvl_cpl/OutsideDoors.h"
#include "tests/tvl_cpl/WaitUntil.h"
#include "tests/views/RawArchive.h"

#include "platform/common/WindowEndpoint.h"

#include "runtime/XSettingsFile.h"
#include "tests/runtime/FileAccess.h"
#include "tests/runtime/UsersSession.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <system_error>
#include <string>
#include <thread>
#include <vector>

namespace {

class PanelStart : public PanelProgram
{
protected:
    // A second start made while the running panel's window, at place, is covered: it says
    // so, ends with 0, and the window comes above the cover.
    void expectSecondStartBringsItForward(ShownWindowFinder::Place const& place)
    {
        user->Cover(place.x - 10, place.y - 10, place.width + 20, place.height + 20);
        ChildProcess second(ORV_PANEL_PROGRAM, {}, panelEnvironment(), folder / "second.txt");
        ASSERT_TRUE(second.Wait(kPanelWaitMs)) << second.Output();
        EXPECT_EQ(0, second.ExitCode()) << second.Output();
        EXPECT_NE(std::string::npos, second.Output().find("ORVPanel is already running")) << second.Output();
        EXPECT_TRUE(user->WaitUntilAboveCover(kPanelWindowName, kPanelWaitMs)) << "not brought forward";
    }
};

std::set<std::string> filesBelow(std::string const& folder)
{
    std::set<std::string> names;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(folder))
        names.insert(entry.path().string());
    return names;
}

} // namespace

TEST_F(PanelStart, WithoutADisplayItSaysSoAndEndsWithOneHavingWrittenNothing)
{
    for (std::string const& noDisplay : {std::string("DISPLAY"), std::string("DISPLAY=:4321")}) {
        SCOPED_TRACE(noDisplay);
        std::string const config = folder / "nodisplay-config";
        std::filesystem::create_directories(config);
        ChildProcess* started = start({noDisplay, "XDG_CONFIG_HOME=" + config, "XDG_DATA_HOME=" + (folder / "nodata")});
        ASSERT_TRUE(started->Wait(kPanelWaitMs)) << "still waiting for a display";
        EXPECT_EQ(1, started->ExitCode());
        EXPECT_NE(std::string::npos, started->Output().find("ORVPanel: cannot start: no display to show the window on"))
            << started->Output();
        // Neither a place (the corner, for want of a screen) nor a log nor preferences.
        EXPECT_TRUE(filesBelow(config).empty());
        EXPECT_FALSE(TempFolder::Exists(folder / "nodata"));
    }
}

TEST_F(PanelStart, MissingOrDamagedSkinIsNamedWithWhereItWasLookedForAndEndsTheProgram)
{
    std::string const program = install();
    std::string const system = folder / "install/System";
    std::string const archive = system + "/System.rsc";
    std::string const whole = TempFolder::Read(archive);
    std::string damaged = whole;
    for (size_t i = 200; i + 200 < damaged.size(); i += 97)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    struct Case
    {
        char const* what;
        std::function<void()> prepare;
        std::vector<std::string> said;
    } const cases[] = {
        {"no archive", [&] { std::remove(archive.c_str()); },
         {"the resource archive \"" + archive + "\" is missing"}},
        {"a truncated archive", [&] { TempFolder::Write(archive, whole.substr(0, whole.size() / 2)); },
         {"the resource archive \"" + archive + "\" is damaged or cut short"}},
        {"a damaged archive", [&] { TempFolder::Write(archive, damaged); },
         {"cannot start: the skin \"Skin1\" lacks the pictures", "\"" + archive + "\""}},
        {"no System folder", [&] { std::filesystem::remove_all(system); },
         {"the system folder \"" + system + "\" is missing"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        std::string const data = folder / (std::string("data-") + c.what);
        ChildProcess* started = start({"XDG_DATA_HOME=" + data}, std::string(c.what) + ".txt", program);
        ASSERT_TRUE(started->Wait(kPanelWaitMs)) << started->Output();
        EXPECT_EQ(1, started->ExitCode()) << started->Output();
        std::string const log = TempFolder::Read(data + "/ORVPanel/log.txt");
        for (std::string const& part : c.said) {
            EXPECT_NE(std::string::npos, started->Output().find(part)) << part << " in " << started->Output();
            EXPECT_NE(std::string::npos, log.find(part)) << part << " in " << log;
        }
        EXPECT_TRUE(user->WaitUntilGone(kPanelWindowName, 0)) << "a broken window showed";
    }
}

namespace {

// The highest memory the process has held, in bytes; 0 once it is gone.
uint64_t peakMemoryOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    return 0;
}

} // namespace

// A resource archive of a megabyte whose font list inflates to a gigabyte held the window
// back for seconds and took gigabytes. The entry is refused by name at its kind's bound,
// whatever size the archive states for it, and the panel starts on its own fonts.
TEST_F(PanelStart, ArchiveEntryInflatingPastItsBoundIsNamedAndThePanelStarts)
{
    std::string const program = install();
    std::string const archive = folder / "install/System/System.rsc";
    std::vector<RawArchiveEntry> entries;
    {
        juce::ZipFile real{juce::File(archive)};
        for (int i = 0; i < real.getNumEntries(); ++i) {
            juce::String const name = real.getEntry(i)->filename;
            if (name.equalsIgnoreCase("GlobalFonts.dat"))
                continue;
            std::unique_ptr<juce::InputStream> in(real.createStreamForEntry(i));
            ASSERT_NE(nullptr, in) << name;
            juce::MemoryBlock bytes;
            in->readIntoMemoryBlock(bytes);
            entries.push_back({name.toStdString(), DeflateRaw(static_cast<char const*>(bytes.getData()), bytes.getSize()),
                               static_cast<uint32_t>(bytes.getSize())});
        }
    }
    ASSERT_FALSE(entries.empty());
    entries.push_back({"GlobalFonts.dat", DeflateZeros(uint64_t(1) << 30), 120});
    TempFolder::Write(archive, BuildRawArchive(entries));
    ASSERT_LT(juce::File(archive).getSize(), 4 << 20);

    ASSERT_TRUE(start({}, "archive.txt", program)->Started());
    ASSERT_TRUE(waitForWindow().found) << panel().Output();
    uint64_t const peak = peakMemoryOf(panel().Pid());
    std::string const said = "The resource file \"globalfonts.dat\" of the resource archive \"" + archive +
                             "\" inflates to more than 1 MiB (the archive states 120 bytes); it is not read";
    EXPECT_NE(std::string::npos, panel().Output().find(said)) << panel().Output();
    EXPECT_NE(std::string::npos, TempFolder::Read(folder / "data/ORVPanel/log.txt").find(said));
    // The whole panel, sanitizer and all, in less than the inflated entry alone.
    EXPECT_LT(peak, uint64_t(1) << 30) << "bytes held at once";
    EXPECT_EQ(0, stop());
}

// A second start hands over to the running panel and ends: one window, brought in front of
// what covered it, and the first panel's log goes on untouched.
TEST_F(PanelStart, SecondStartBringsTheRunningPanelForwardAndEnds)
{
    keepPlace(100, 80, 559, 447);
    ASSERT_TRUE(start()->Started());
    ShownWindowFinder::Place const place = waitForWindow();
    ASSERT_TRUE(place.found) << panel().Output();
    std::string const logPath = folder / "data/ORVPanel/log.txt";
    std::string const logBefore = TempFolder::Read(logPath);
    ASSERT_FALSE(logBefore.empty());

    expectSecondStartBringsItForward(place);

    std::string const logAfter = TempFolder::Read(logPath);
    EXPECT_EQ(0u, logAfter.find(logBefore)) << "the first panel's log was started afresh";
    EXPECT_EQ(logAfter.find("Started At"), logAfter.rfind("Started At"));
    EXPECT_NE(std::string::npos, logAfter.find("Brought forward by a second start"));
    EXPECT_TRUE(panel().Running());
    EXPECT_EQ(0, stop());
}

// Processes of the user that connect to the running panel's door and say nothing, sixteen
// of them: each is given its bounded wait, and all together far longer than a second start
// knocks. The start is still answered and brings the window forward.
TEST_F(PanelStart, SilentClientsAtTheDoorDoNotKeepASecondStartOut)
{
    ASSERT_TRUE(start()->Started());
    ShownWindowFinder::Place const place = waitForWindow();
    ASSERT_TRUE(place.found) << panel().Output();
    std::string const door = WindowEndpoint::PathFor(folder / "run", kPanelWindowName);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(door.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, door.c_str());
    std::vector<int> silent;
    auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPanelWaitMs);
    while (silent.size() < 16) {
        int const fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            silent.push_back(fd);
            continue;
        }
        close(fd);
        // The door opens just after the window shows.
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the panel's door never opened";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    expectSecondStartBringsItForward(place);
    for (int fd : silent)
        close(fd);
    EXPECT_EQ(0, stop());
}

// Something that is no socket at the door's path: the panel says at start, on standard
// error and in its log, that a later start cannot reach it, and a later start says why
// within two seconds and ends with 1, instead of waiting for a door that can never open.
// The file stays where it is.
TEST_F(PanelStart, FileAtTheDoorsPathIsSaidByThePanelAndByASecondStartAtOnce)
{
    std::string const door = WindowEndpoint::PathFor(folder / "run", kPanelWindowName);
    TempFolder::Write(door, "not a socket");
    ASSERT_TRUE(start()->Started());
    ASSERT_TRUE(waitForWindow().found) << panel().Output();
    std::string const planted = door + " is a regular file, not a socket";
    std::string const told = "ORVPanel: a later start cannot reach this panel to bring its window forward: " + planted;
    EXPECT_TRUE(panel().WaitForOutput(told, kPanelWaitMs)) << panel().Output();
    EXPECT_NE(std::string::npos, TempFolder::Read(folder / "data/ORVPanel/log.txt").find(told));

    ChildProcess second(ORV_PANEL_PROGRAM, {}, panelEnvironment(), folder / "second.txt");
    // Timed from the moment the start meets the lock (or has already ended).
    second.WaitForOpenFile("/ORVPanel.lock", kPanelWaitMs);
    auto const met = std::chrono::steady_clock::now();
    EXPECT_TRUE(second.WaitForOutput(
        "ORVPanel: a panel is already running, but it cannot be asked to bring its window forward: " + planted,
        kPanelWaitMs))
        << second.Output();
    auto const ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - met);
    EXPECT_LT(ms.count(), 2000) << "ms from meeting the lock until the second start said it";
    ASSERT_TRUE(second.Wait(kPanelWaitMs)) << second.Output();
    EXPECT_EQ(1, second.ExitCode()) << second.Output();
    EXPECT_TRUE(panel().Running());
    EXPECT_EQ(0, stop());
    EXPECT_EQ("not a socket", TempFolder::Read(door));
}

// One panel per user whatever the session's environment says: a start with another
// $XDG_RUNTIME_DIR, or none, or another $TMPDIR, finds the running panel all the same.
TEST_F(PanelStart, SecondStartFindsTheFirstWhateverItsSessionSays)
{
    std::string const xdg = folder / "xdg", otherXdg = folder / "other-xdg";
    for (std::string const& made : {xdg, otherXdg, folder / "tmp"})
        mkdir(made.c_str(), 0700);
    ASSERT_TRUE(start({"XDG_RUNTIME_DIR=" + xdg})->Started());
    ASSERT_TRUE(waitForWindow().found) << panel().Output();
    std::vector<std::string> const sessions[] = {
        {"XDG_RUNTIME_DIR", "TMPDIR=" + (folder / "tmp")},
        {"XDG_RUNTIME_DIR=" + otherXdg},
    };
    for (std::vector<std::string> const& session : sessions) {
        SCOPED_TRACE(session.front());
        ChildProcess second(ORV_PANEL_PROGRAM, {}, panelEnvironment(session), folder / "second.txt");
        ASSERT_TRUE(second.Wait(kPanelWaitMs)) << second.Output();
        EXPECT_EQ(0, second.ExitCode()) << second.Output();
        EXPECT_NE(std::string::npos, second.Output().find("ORVPanel is already running")) << second.Output();
    }
    EXPECT_TRUE(panel().Running());
    EXPECT_EQ(0, stop());
}

// The user closes the panel and starts it again at once, while the first is still ending:
// the second start waits for the first to end, then starts and shows its window.
TEST_F(PanelStart, StartMadeWhileTheFirstIsEndingStartsOnceItHasEnded)
{
    keepPlace(100, 80, 559, 447);
    ASSERT_TRUE(start()->Started());
    ShownWindowFinder::Place const place = waitForWindow();
    ASSERT_TRUE(place.found) << panel().Output();
    // The close button, at (25, 10) of the skin. Its window gone, the first panel has
    // handled the click and is ending: it holds its lock a while yet. It is held there,
    // stopped, until the second start has met the lock, however slowly either runs.
    user->Click(place.x + kPanelInset + 31, place.y + kPanelInset + 16);
    ASSERT_TRUE(user->WaitUntilGone(kPanelWindowName, kPanelWaitMs)) << "the close button was not handled";
    ASSERT_EQ(0, kill(panel().Pid(), SIGSTOP));
    ASSERT_TRUE(panel().Running()) << "the first panel ended before a start could be made while it was ending";
    ChildProcess second(ORV_PANEL_PROGRAM, {}, panelEnvironment(), folder / "second.txt");
    ASSERT_TRUE(second.Started());
    bool const met = second.WaitForOpenFile("/ORVPanel.lock", kPanelWaitMs);
    kill(panel().Pid(), SIGCONT);
    ASSERT_TRUE(met) << "the second start never opened the lock" << second.Output();
    ASSERT_TRUE(panel().Wait(kPanelWaitMs)) << "the close button did not end the panel";
    EXPECT_EQ(0, panel().ExitCode()) << panel().Output();

    EXPECT_TRUE(waitForWindow().found) << second.Output();
    EXPECT_TRUE(second.Running()) << second.Output();
    EXPECT_EQ(std::string::npos, second.Output().find("already running")) << second.Output();
    kill(second.Pid(), SIGINT);
    ASSERT_TRUE(second.Wait(kPanelWaitMs)) << second.Output();
    EXPECT_EQ(0, second.ExitCode()) << second.Output();
    EXPECT_TRUE(user->WaitUntilGone(kPanelWindowName, kPanelWaitMs));
}

// A settings file the panel cannot take as a list: a hand edit with one unescaped '&', or
// a few bytes that used to hang the start for good (still holding the one-panel lock) or
// crash it before its window. Each is kept aside, with the user's bytes in it, said on
// standard error and in the log, and the panel starts on its defaults and ends cleanly, on
// Ctrl-C and on SIGTERM. A list of one entry with 2.5 million attributes is simply read.
// The file the run writes in a damaged file's place has that file's mode and group: made
// 644, it opened a file its user had made private to everyone.
TEST_F(PanelStart, UnreadableSettingsFileIsKeptAsideAndSaid)
{
    gid_t const ours = getegid();
    gid_t const other = geteuid() == 0 ? GroupOtherThanOurs() : ours;
    std::string nested = "<PROPERTIES><VALUE name=\"x\">";
    for (int i = 0; i < 200000; ++i)
        nested += "<a>";
    std::string attributes = "<PROPERTIES><VALUE name=\"/windows/ORV Control Panel/left\" val=\"100\"";
    attributes.reserve(29u << 20);
    for (int i = 0; i < 2500000; ++i)
        attributes += " n" + std::to_string(i) + "=\"\"";
    attributes += "/></PROPERTIES>";
    struct Case
    {
        char const* what;
        std::string text;
        bool damaged;
        int signal;
        unsigned mode;  // the file's, and the one written in its place
        gid_t group;
    } const cases[] = {
        {"an unescaped ampersand",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
         "  <VALUE name=\"/Prefs/AudioSetupTool\" val=\"qjackctl & friends\"/>\n"
         "  <VALUE name=\"/windows/ORV Control Panel/left\" val=\"100\"/>\n</PROPERTIES>\n",
         true, SIGINT, 0600, ours},
        {"a processing instruction, then text", "<PROPERTIES><?x?>a</PROPERTIES>", true, SIGTERM, 0640, other},
        {"an entity defined by itself",
         "<!DOCTYPE PROPERTIES [<!ENTITY a \"&xa;\">]><PROPERTIES><VALUE name=\"x\" val=\"&a;\"/></PROPERTIES>", true,
         SIGINT, 0644, ours},
        {"200,000 nested elements", nested, true, SIGTERM, 0660, other},
        {"a reference cut short", "<PROPERTIES>&#x", true, SIGINT, 0600, ours},
        {"2.5 million distinct attribute names", attributes, false, SIGTERM, 0640, other},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string const config = folder / ("config-" + std::to_string(&c - cases));
        std::filesystem::create_directories(config + "/Velmoran");
        std::string const file = config + "/Velmoran/ORVPanel.prf";
        TempFolder::Write(file, c.text);
        ASSERT_EQ(0, chown(file.c_str(), static_cast<uid_t>(-1), c.group));
        ASSERT_EQ(0, chmod(file.c_str(), c.mode));
        ASSERT_TRUE(start({"XDG_CONFIG_HOME=" + config}, "settings-" + std::to_string(&c - cases) + ".txt")->Started());
        ASSERT_TRUE(waitForWindow().found) << panel().Output();
        std::string const said = "ORVPanel: the settings file \"" + file +
                                 "\" is damaged (not a settings list); it was kept as \"" + file +
                                 ".damaged\" and the program starts on the defaults.";
        EXPECT_EQ(c.damaged, panel().Output().find(said) != std::string::npos) << panel().Output();
        EXPECT_EQ(0, stop(c.signal)) << panel().Output();
        if (c.damaged) {
            EXPECT_EQ(c.text, TempFolder::Read(file + ".damaged"));
            EXPECT_NE(std::string::npos, TempFolder::Read(folder / "data/ORVPanel/log.txt").find(said));
        } else {
            EXPECT_FALSE(TempFolder::Exists(file + ".damaged"));
        }
        // What the run kept (its window's place) is a list the next start reads.
        std::vector<XSettingsFile::Entry> entries;
        EXPECT_TRUE(XSettingsFile::Parse(TempFolder::Read(file), entries));
        EXPECT_FALSE(entries.empty());
        FileAccess const access = FileAccess::Of(file);
        EXPECT_EQ(OctalMode(access.mode), OctalMode(c.mode));
        EXPECT_EQ(access.group, c.group);
    }
}

// A settings file holding "café ☃" in one entry and, in another, one byte of a hand edit
// made in a Latin-1 editor: the panel read the whole file a character per byte, and its
// save at the end wrote the first entry as "cafÃ© â˜ƒ" for good, without a word. Each
// entry now comes back through the save with its bytes, and the log names the one that is
// not UTF-8.
TEST_F(PanelStart, SettingsEntryNotUtf8KeepsItsBytesAndTheOthersStayUtf8)
{
    std::string const config = folder / "config-utf8";
    std::filesystem::create_directories(config + "/Velmoran");
    std::string const file = config + "/Velmoran/ORVPanel.prf";
    std::string const utf8 = "<VALUE name=\"/Keep/Utf8\" val=\"caf\xC3\xA9 \xE2\x98\x83\"/>";
    std::string const latin1 = "<VALUE name=\"/Keep/Latin1\" val=\"caf\xE9\"/>";
    TempFolder::Write(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  " + utf8 + "\n  " + latin1 +
                                "\n</PROPERTIES>\n");
    ASSERT_TRUE(start({"XDG_CONFIG_HOME=" + config}, "utf8.txt")->Started());
    ASSERT_TRUE(waitForWindow().found) << panel().Output();
    EXPECT_EQ(0, stop()) << panel().Output();

    // Saved at the end, with the window's place it had no entry for.
    std::string const saved = TempFolder::Read(file);
    EXPECT_NE(std::string::npos, saved.find("name=\"/windows/ORV Control Panel/left\"")) << saved;
    EXPECT_NE(std::string::npos, saved.find("  " + utf8 + "\n")) << saved;
    EXPECT_NE(std::string::npos, saved.find("  " + latin1 + "\n")) << saved;
    std::string const log = TempFolder::Read(folder / "data/ORVPanel/log.txt");
    std::string const said = "ORVPanel: the settings file \"" + file +
                             "\" holds an entry that is not UTF-8 (\"/Keep/Latin1\"); it is read a character per byte "
                             "and written back as it is until the program sets it.";
    size_t const at = log.find(said);
    EXPECT_NE(std::string::npos, at) << log;
    EXPECT_EQ(std::string::npos, log.find(said, at + 1)) << log;
}

// A pipe in place of the settings file or of prefs.mac used to stop the panel before its
// window for good. Each is said with its name, left where it is, and the panel starts on
// its defaults.
TEST_F(PanelStart, PipeInPlaceOfASettingsFileIsSaidAndThePanelStarts)
{
    struct Case
    {
        char const* what;
        std::string file;   // below the configuration folder
    } const cases[] = {
        {"settings file", "/Velmoran/ORVPanel.prf"},
        {"preferences file", "/ORVPanel/prefs.mac"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string const config = folder / (std::string("config-") + c.what);
        std::string const file = config + c.file;
        std::filesystem::create_directories(file.substr(0, file.rfind('/')));
        ASSERT_EQ(0, mkfifo(file.c_str(), 0644));
        ASSERT_TRUE(start({"XDG_CONFIG_HOME=" + config}, std::string(c.what) + ".txt")->Started());
        ASSERT_TRUE(waitForWindow().found) << panel().Output();
        std::string const said = "ORVPanel: the " + std::string(c.what) + " \"" + file +
                                 "\" is not a regular file (a pipe, a device or a socket); it is left where it is";
        EXPECT_NE(std::string::npos, panel().Output().find(said)) << panel().Output();
        EXPECT_EQ(0, stop(SIGTERM)) << panel().Output();
        struct stat info;
        EXPECT_TRUE(lstat(file.c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
    }
}

// Each kill that lands inside a save leaves the save's hidden file beside the settings file
// or prefs.mac, and nothing removed them: a panel killed often filled its folder. A start
// removes those of its own files that no running save can hold (regular files of the
// user's, of the name the saver makes, older than a save takes) and says how many in its
// log; whatever else lies there under a like name stays.
TEST_F(PanelStart, HiddenFilesThatKilledSavesLeftAreRemovedAtTheNextStartAndSaid)
{
    std::string const config = folder / "config-left";
    std::string const files[] = {config + "/Velmoran/ORVPanel.prf", config + "/ORVPanel/prefs.mac"};
    std::string const linked = folder / "linked";
    TempFolder::Write(linked, "the user's own file");
    time_t const hourAgo = time(nullptr) - 3600;
    struct timespec const old[2] = {{hourAgo, 0}, {hourAgo, 0}};
    // Only root can give a file away; tests run as root, as on CI.
    bool const asRoot = geteuid() == 0;
    enum Kind { File, Link, Folder, OtherUsers };
    struct Planted
    {
        char const* what;
        char const* suffix;  // after the file's own name
        Kind kind;
        bool old;
        bool removed;
    } const planted[] = {
        {"left by a killed save", ".abc123", File, true, true},
        {"a save running now", ".0f9e8d", File, false, false},
        {"a link", ".123abc", Link, true, false},
        {"a folder", ".dddddd", Folder, true, false},
        {"another user's", ".fedcba", OtherUsers, true, false},
        {"letters the saver never writes", ".AbC123", File, true, false},
        {"seven digits", ".abc1234", File, true, false},
        {"the name without its dot", "abc123", File, true, false},
    };
    size_t staying = 0;  // planted under the saver's start of a name, and not removed
    for (std::string const& file : files) {
        std::string const place = file.substr(0, file.rfind('/') + 1);
        std::string const name = file.substr(file.rfind('/') + 1);
        std::filesystem::create_directories(place);
        TempFolder::Write(place + ".Other.prf.abc123", "another file's");
        ASSERT_EQ(0, utimensat(AT_FDCWD, (place + ".Other.prf.abc123").c_str(), old, 0));
        staying = 0;
        for (Planted const& p : planted) {
            if (p.kind == OtherUsers && !asRoot)
                continue;
            std::string const path = place + "." + name + p.suffix;
            if (p.kind == Link)
                ASSERT_EQ(0, symlink(linked.c_str(), path.c_str()));
            else if (p.kind == Folder)
                ASSERT_EQ(0, mkdir(path.c_str(), 0755));
            else
                TempFolder::Write(path, "half a save");
            if (p.kind == OtherUsers)
                ASSERT_EQ(0, lchown(path.c_str(), 65534, 65534));
            if (p.old)
                ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW));
            staying += !p.removed && p.suffix[0] == '.';
        }
    }

    ASSERT_TRUE(start({"XDG_CONFIG_HOME=" + config}, "left.txt")->Started());
    ASSERT_TRUE(waitForWindow().found) << panel().Output();
    EXPECT_EQ(0, stop(SIGTERM)) << panel().Output();

    std::string const log = TempFolder::Read(folder / "data/ORVPanel/log.txt");
    for (std::string const& file : files) {
        SCOPED_TRACE(file);
        std::string const place = file.substr(0, file.rfind('/') + 1);
        std::string const name = file.substr(file.rfind('/') + 1);
        for (Planted const& p : planted)
            if (p.kind != OtherUsers || asRoot)
                EXPECT_EQ(!p.removed, TempFolder::Exists(place + "." + name + p.suffix)) << p.what;
        EXPECT_TRUE(TempFolder::Exists(place + ".Other.prf.abc123"));
        EXPECT_NE(std::string::npos, log.find("ORVPanel: removed 1 temporary file left beside \"" + file +
                                              "\" by saves that were interrupted"))
            << log;
        // The run's own saves (its window's place at the end) left nothing beside the file.
        size_t hidden = 0;
        for (std::string const& entry : TempFolder::Names(place))
            hidden += entry.rfind("." + name + ".", 0) == 0;
        EXPECT_EQ(staying, hidden);
    }
    EXPECT_EQ("the user's own file", TempFolder::Read(linked));
}

// Installed where the user may not write, or shared between users: the panel reads its
// resources there and writes everything else among the user's own files.
TEST_F(PanelStart, ProgramFolderIsOnlyRead)
{
    std::string const program = install();
    std::string const installed = folder / "install";
    std::set<std::string> const before = filesBelow(installed);
    chmod((installed + "/System").c_str(), 0555);
    chmod(installed.c_str(), 0555);
    std::string const config = folder / "own-config";
    ASSERT_TRUE(start({"XDG_CONFIG_HOME=" + config}, "readonly.txt", program)->Started());
    ASSERT_TRUE(waitForWindow().found) << panel().Output();
    // The place set at start is saved by the idle work within about two seconds.
    auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPanelWaitMs);
    while (!TempFolder::Exists(config + "/ORVPanel/prefs.mac") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(TempFolder::Exists(config + "/ORVPanel/prefs.mac"));
    EXPECT_EQ(0, stop(SIGTERM)) << panel().Output();
    EXPECT_EQ(before, filesBelow(installed));
    chmod(installed.c_str(), 0755);
    chmod((installed + "/System").c_str(), 0755);
}

// Bytes that are not UTF-8 where the toolkit reads them itself: the panel starts, shows its
// window and ends as it should, without a fault in the toolkit's reading of them.
TEST_F(PanelStart, StartsAndEndsWhateverBytesItsArgumentsEnvironmentAndFontNamesHold)
{
    for (OutsideBytesStart const& c : OutsideBytesStarts(folder.Path())) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(start(c.environment, c.what + ".txt", ORV_PANEL_PROGRAM, c.arguments)->Started());
        EXPECT_TRUE(waitForWindow().found) << panel().Output();
        EXPECT_EQ(0, stop()) << panel().Output();
    }
}

// A named pipe where the toolkit scans for fonts held the panel in open() before its window
// showed, deaf to SIGTERM; a font path without fonts left the window without text, unsaid.
TEST_F(PanelStart, FontFoldersHoldingAPipeOrNoFontStillShowTheWindowAndSayWhichHeldNone)
{
    for (FontFolderStart const& c : FontFolderStarts(folder.Path())) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(start(c.environment, c.what + ".txt")->Started());
        EXPECT_TRUE(waitForWindow().found) << panel().Output();
        EXPECT_EQ(0, stop(SIGTERM)) << panel().Output();
        if (!c.said.empty())
            EXPECT_NE(std::string::npos, panel().Output().find("ORVPanel: " + c.said)) << panel().Output();
    }
}

// A data folder the log cannot be made in ran the panel without a log and without a word;
// a named pipe at the log's own path was deleted and replaced by a new log.
TEST_F(PanelStart, LogThatCannotBeWrittenIsSaidWithWhereAndWhy)
{
    std::string const pipe = folder / "data-pipe";
    std::string const plain = folder / "data-file";
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0644));
    std::ofstream(plain) << "a file";
    std::string const tooLong = folder / std::string(4096, 'd');
    std::string const pipeAtLog = folder / "data-pipe-at-log";
    std::filesystem::create_directories(pipeAtLog + "/ORVPanel");
    ASSERT_EQ(0, mkfifo((pipeAtLog + "/ORVPanel/log.txt").c_str(), 0644));
    struct Case
    {
        std::string data;
        char const* why;
    } const cases[] = {
        {pipe, "Not a directory"},
        {"/dev/zero", "Not a directory"},
        {plain, "Not a directory"},
        {tooLong, "File name too long"},
        {pipeAtLog, "a named pipe is there, not a regular file; it is left where it is"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.data.substr(0, 80));
        ASSERT_TRUE(start({"XDG_DATA_HOME=" + c.data}, "log-" + std::to_string(&c - cases) + ".txt")->Started());
        EXPECT_TRUE(waitForWindow().found) << panel().Output();
        EXPECT_EQ(0, stop(SIGTERM)) << panel().Output();
        std::string const said = "ORVPanel: the log cannot be written to \"" + c.data + "/ORVPanel/log.txt\" (" +
                                 c.why + "); the program goes on without it";
        std::string const output = panel().Output();
        EXPECT_NE(std::string::npos, output.find(said)) << output;
        EXPECT_EQ(output.find("log cannot"), output.rfind("log cannot")) << "said more than once: " << output;
    }
    // The pipe is where it was, and no log took its place or lies beside it.
    struct stat info;
    EXPECT_TRUE(lstat((pipeAtLog + "/ORVPanel/log.txt").c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
    EXPECT_EQ(filesBelow(pipeAtLog), (std::set<std::string>{pipeAtLog + "/ORVPanel", pipeAtLog + "/ORVPanel/log.txt"}));
}

namespace {

// How often the logs at these paths say text, once they say it at least count times within
// the panel's wait; the count they reached otherwise.
size_t logSays(std::vector<std::string> const& paths, std::string const& text, size_t count)
{
    size_t said = 0;
    WaitUntil(
        [&] {
            said = 0;
            for (std::string const& path : paths) {
                std::string const log = TempFolder::Read(path);
                for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
                    ++said;
            }
            return said >= count;
        },
        kPanelWaitMs);
    return said;
}

} // namespace

// Root ran the panel in user A's session and kept its files in A's folders, following A's
// links: B's private settings, read through A's link, were saved as a file of root's that A
// could read; and B's damaged settings, reached through A's folder link, were kept aside in
// B's folder, and then a file with a program of A's to start for B took their place. Root's
// panel keeps its files in root's own folders and says which folder it left.
TEST_F(PanelStart, RootInAUsersSessionKeepsItsFilesInItsOwnFolders)
{
    ASSERT_EQ(geteuid(), 0u) << "only root plays the two users and itself";
    struct Step
    {
        std::vector<std::string> turn; // what A does first, as A
        int radioTop;                  // then the radio root clicks
    };
    struct Case
    {
        char const* what;
        bool bDamaged;
        std::function<std::vector<std::string>(UsersSession const&)> link; // A's link: its target and name
        std::function<std::vector<Step>(UsersSession const&)> steps;
    };
    constexpr int kInternal = 177, kExternal = 207;
    Case const cases[] = {
        {"A's link to B's settings, removed before the click", false,
         [](UsersSession const& s) {
             return std::vector<std::string>{s.BFolder() + "/Velmoran/ORVPanel.prf", s.AHome() + "/.config/Velmoran/ORVPanel.prf"};
         },
         [](UsersSession const& s) {
             return std::vector<Step>{{{"rm", s.AHome() + "/.config/Velmoran/ORVPanel.prf"}, kExternal}};
         }},
        {"A's folder link to B's damaged settings, turned to A's own folder and back between clicks", true,
         [](UsersSession const& s) {
             return std::vector<std::string>{s.BFolder() + "/Velmoran", s.AHome() + "/.config/Velmoran"};
         },
         [](UsersSession const& s) {
             std::string const link = s.AHome() + "/.config/Velmoran";
             return std::vector<Step>{{{"ln", "-sfn", s.AHome() + "/own", link}, kExternal},
                                      {{"ln", "-sfn", s.BFolder() + "/Velmoran", link}, kInternal}};
         }},
    };
    std::string const bEntries = "b-private-tool --bs-own-secret";
    std::string const aProgram = "a-program-for-b";
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        UsersSession session;
        ASSERT_TRUE(session.Ready());
        // B's settings, private in B's private folder; A's own, naming A's program.
        ASSERT_TRUE(UsersSession::Folder(session.BFolder() + "/Velmoran", UsersSession::kUserB, 0700));
        std::string const bSettings = c.bDamaged ? "<PROPERTIES>&#x " + bEntries
                                                 : "<PROPERTIES>\n  <VALUE name=\"/Prefs/AudioSetupTool\" val=\"" +
                                                       bEntries + "\"/>\n</PROPERTIES>\n";
        ASSERT_TRUE(UsersSession::Write(session.BFolder() + "/Velmoran/ORVPanel.prf", bSettings, UsersSession::kUserB, 0600));
        ASSERT_TRUE(UsersSession::Folder(session.AHome() + "/own", UsersSession::kUserA, 0755));
        ASSERT_TRUE(UsersSession::Write(session.AHome() + "/own/ORVPanel.prf",
                                        "<PROPERTIES>\n  <VALUE name=\"/Prefs/AudioSetupTool\" val=\"" + session.AHome() +
                                            "/" + aProgram + "\"/>\n</PROPERTIES>\n",
                                        UsersSession::kUserA, 0666));
        ASSERT_TRUE(session.AsA({"mkdir", "-p", session.AHome() + "/.config/Velmoran"}));
        std::vector<std::string> const link = c.link(session);
        if (link[1] == session.AHome() + "/.config/Velmoran")
            ASSERT_TRUE(session.AsA({"rmdir", link[1]}));
        ASSERT_TRUE(session.AsA({"ln", "-s", link[0], link[1]}));
        auto const bBefore = UsersSession::Snapshot(session.BFolder());

        std::vector<std::string> environment = session.Environment();
        start(environment, "root-" + std::to_string(&c - cases) + ".txt", UsersSession::kNamespaceProgram,
              session.InOwnNamespace(ORV_PANEL_PROGRAM));
        ShownWindowFinder::Place const place = waitForWindow();
        ASSERT_TRUE(place.found) << panel().Output();
        std::string const rootLog = session.RootStandIn() + "/.local/share/ORVPanel/log.txt";
        // The clicks are seen in the log, wherever the panel keeps it.
        std::vector<std::string> const logs = {rootLog, session.AHome() + "/.local/share/ORVPanel/log.txt"};
        // The cards got the clock source of root's fresh settings at the start.
        ASSERT_GE(logSays(logs, "Clock source Internal sent", 1), 1u) << TempFolder::Read(rootLog) << panel().Output();
        for (Step const& step : c.steps(session)) {
            ASSERT_TRUE(session.AsA(step.turn)) << step.turn.front();
            std::string const sent = step.radioTop == kExternal ? "Clock source External sent" : "Clock source Internal sent";
            size_t const before = logSays(logs, sent, 0);
            user->Click(place.x + kPanelInset + 228 + 5, place.y + kPanelInset + step.radioTop + 5);
            ASSERT_GT(logSays(logs, sent, before + 1), before) << TempFolder::Read(rootLog) << panel().Output();
        }
        EXPECT_EQ(0, stop()) << panel().Output();

        EXPECT_EQ(UsersSession::Snapshot(session.BFolder()), bBefore) << "B's folder changed";
        EXPECT_EQ(session.ReadableByAHolding("bs-own-secret"), "");
        for (auto const& [name, what] : UsersSession::Snapshot(session.AHome()))
            EXPECT_EQ(what.find(" 0:0 "), std::string::npos) << "root left " << name << " in A's folders";
        std::string const rootSettings = TempFolder::Read(session.RootStandIn() + "/.config/Velmoran/ORVPanel.prf");
        juce::PropertiesFile::Options options;
        options.ignoreCaseOfKeyNames = true;
        juce::PropertiesFile const kept(juce::File(session.RootStandIn() + "/.config/Velmoran/ORVPanel.prf"), options);
        EXPECT_EQ(c.steps(session).back().radioTop == kExternal ? 1.0 : 0.0, kept.getDoubleValue("/Prefs/SyncMode"))
            << rootSettings;
        EXPECT_EQ(rootSettings.find(aProgram), std::string::npos) << rootSettings;
        EXPECT_EQ(rootSettings.find("bs-own-secret"), std::string::npos) << rootSettings;
        std::string const said = "ORVPanel: runs as root, so it keeps its files in root's own folder \"" +
                                 session.RootHome() + "/.config\" and not in \"" + session.AHome() + "/.config\": ";
        EXPECT_NE(panel().Output().find(said), std::string::npos) << panel().Output();
        EXPECT_NE(TempFolder::Read(rootLog).find(said.substr(10)), std::string::npos) << TempFolder::Read(rootLog);
    }
}
