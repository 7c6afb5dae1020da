// How the settings store starts from a file it cannot use, and what it says when settings
// cannot be saved. The store binds itself to one file for the life of a process, so each
// case starts it in a process of its own; nothing in this program makes one beforehand.

#include "runtime/XSettings.h"

#include "ChildRun.h"
#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

size_t countOf(std::string const& text, std::string const& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

bool isPipe(std::string const& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

} // namespace

// A pipe, a folder or a file this user may not read in the settings file's place: said
// with why, left where it is and never replaced, and the program goes on with its
// defaults. A file grown past any settings is kept aside as damaged ones are.
TEST(SettingsStart, FileThatCannotBeReadIsSaidAndKept)
{
    TempFolder folder;
    std::string const file = folder / "config/Maker/Product.prf";
    std::string const entries = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                "  <VALUE name=\"/Prefs/kept\" val=\"7\"/>\n</PROPERTIES>\n";
    struct Case
    {
        char const* what;
        std::function<void()> prepare;
        std::string said;
        std::function<bool()> left;   // the file is as it was
    } const cases[] = {
        {"a pipe", [&] { mkfifo(file.c_str(), 0644); },
         "\" is not a regular file (a pipe, a device or a socket); it is left where it is, and this run starts on "
         "the defaults and saves no setting.",
         [&] { return isPipe(file); }},
        {"a folder", [&] { TempFolder::MakeFolder(file); }, "\" is a folder, not a file; it is left where it is",
         [&] { return std::filesystem::is_directory(file); }},
        {"a file this user may not read",
         [&] {
             TempFolder::Write(file, entries);
             chmod(file.c_str(), 0);
         },
         "\" cannot be read (Permission denied); it is left where it is",
         [&] {
             chmod(file.c_str(), 0644);
             return TempFolder::Read(file) == entries && !TempFolder::Exists(file + ".damaged");
         }},
        {"a file past any settings",
         [&] {
             TempFolder::Write(file, "<PROPERTIES>" + std::string(33 << 20, ' ') + "</PROPERTIES>");
         },
         "\" is larger than 32 MiB; it was kept as \"" + file + ".damaged\" and the program starts on the defaults.",
         [&] { return TempFolder::Exists(file + ".damaged") && std::filesystem::file_size(file + ".damaged") > (33u << 20); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder / "config");
        TempFolder::MakeFolder(folder / "config/Maker");
        c.prepare();
        ChildRun const run = RunInChild([&] {
            ObeyFilePermissions();
            setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
            XSettings settings("Maker", "Product");
            settings.BeginGroup("Prefs");
            if (settings.ReadEntryLong("kept", 3) != 3)
                return 2;
            XStatus const saved = settings.WriteEntryLong("written", 1);
            return saved == kXErrFailed || TempFolder::Exists(file + ".damaged") ? 0 : 3;
        });
        EXPECT_EQ(run.signal, 0) << "the start hung";
        EXPECT_EQ(run.code, 0) << run.said;
        EXPECT_NE(run.said.find("Product: the settings file \"" + file + c.said), std::string::npos) << run.said;
        EXPECT_TRUE(c.left());
    }
    chmod(file.c_str(), 0644);
}

// Settings that cannot be saved are said once, with the file, on standard error (there may
// be no log), however many writes follow.
TEST(SettingsStart, SettingsThatCannotBeSavedAreSaidOnceWithWhere)
{
    TempFolder folder;
    std::string const config = folder / "config";
    std::string const home = folder / "home";
    struct Case
    {
        char const* what;
        std::function<void()> prepare;
        bool useHome;             // no XDG variables, only HOME
        std::string file;
        std::string why;
    } const cases[] = {
        {"a read-only config folder",
         [&] {
             TempFolder::MakeFolder(config + "/Maker");
             chmod((config + "/Maker").c_str(), 0555);
         },
         false, config + "/Maker/Product.prf", "its folder \"" + config + "/Maker\" cannot be written (Permission denied)"},
        {"a read-only settings file",
         [&] {
             TempFolder::MakeFolder(config + "/Maker");
             TempFolder::Write(config + "/Maker/Product.prf", "<PROPERTIES/>\n");
             chmod((config + "/Maker/Product.prf").c_str(), 0444);
         },
         false, config + "/Maker/Product.prf", "it is read-only"},
        {"a read-only home without XDG variables",
         [&] {
             TempFolder::MakeFolder(home);
             chmod(home.c_str(), 0555);
         },
         true, home + "/.config/Maker/Product.prf", "its folder \"" + home + "/.config/Maker\" cannot be made (Permission denied)"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        ChildRun const run = RunInChild([&] {
            ObeyFilePermissions();
            if (c.useHome) {
                for (char const* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
                    unsetenv(name);
                setenv("HOME", home.c_str(), 1);
            } else {
                setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            }
            XSettings settings("Maker", "Product");
            int failed = 0;
            for (int i = 0; i < 3; ++i)
                failed += settings.WriteEntryLong("left", 10 + i) == kXErrFailed ? 1 : 0;
            return failed == 3 ? 0 : 2;
        });
        EXPECT_EQ(run.code, 0) << run.said;
        std::string const said = "Product: settings will not be kept: the settings file \"" + c.file +
                                 "\" cannot be saved, " + c.why + ".";
        EXPECT_EQ(countOf(run.said, said), 1u) << run.said;
        for (std::string const& path : {config + "/Maker", config + "/Maker/Product.prf", home})
            chmod(path.c_str(), 0755);
        std::filesystem::remove_all(config);
    }
}

// A change still waiting for its save when the process ends is saved as the store ends,
// among the other objects ended at exit: the file holds it, and nothing the save uses has
// been ended before it, even what an earlier save made first (the address build sees the
// use of what was freed).
TEST(SettingsStart, AChangeStillUnsavedAtExitIsSavedAsTheProcessEnds)
{
    TempFolder folder;
    std::string const file = folder / "config/Maker/Product.prf";
    ChildRun const run = RunInChild([&] {
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        XSettings settings("Maker", "Product");
        settings.BeginGroup("Prefs");
        if (settings.WriteEntryStr("first", "saved") != kXNoErr || !XSettings::Save())
            return 2;
        if (settings.WriteEntryStr("last", "kept <&> at exit") != kXNoErr)
            return 3;
        std::exit(0);
    });
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.code, 0) << run.said;
    EXPECT_NE(TempFolder::Read(file).find("name=\"/Prefs/last\" val=\"kept &lt;&amp;&gt; at exit\""), std::string::npos)
        << TempFolder::Read(file);
}
