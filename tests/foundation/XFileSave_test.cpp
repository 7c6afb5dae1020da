#include "foundation/XFileSave.h"

#include "tests/runtime/ChildRun.h"
#include "tests/runtime/FileAccess.h"
#include "tests/runtime/SwappedFolderLink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
class FileSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "xfilesave-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string path(char const* name) const { return (folder / name).string(); }
    void put(char const* name, std::string const& text) const { std::ofstream(path(name), std::ios::binary) << text; }
    std::string get(char const* name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::set<std::string> names() const
    {
        std::set<std::string> found;
        for (auto const& entry : fs::directory_iterator(folder))
            found.insert(entry.path().filename().string());
        return found;
    }

    fs::path folder;
};

// The two whole-file saves: the settings store's (XReplaceFile) and the preferences' and
// other files' (XSaveWholeFile).
struct Save
{
    char const* name;
    std::function<XStatus(std::string const&, std::string const&)> save;
};

std::vector<Save> const& Saves()
{
    static std::vector<Save> const saves = {
        {"XReplaceFile",
         [](std::string const& path, std::string const& text) {
             return XReplaceFile(
                 path.c_str(), [&](int fd) { return XWriteAll(fd, text.data(), text.size()); }, kXReplaceExisting,
                 false);
         }},
        {"XSaveWholeFile",
         [](std::string const& path, std::string const& text) {
             return XSaveWholeFile(path.c_str(), text.data(), text.size());
         }},
    };
    return saves;
}
} // namespace

TEST_F(FileSaveTest, FailedWriteLeavesTheOldFileWholeAndNothingBesideIt)
{
    struct Case
    {
        char const* what;
        bool oldFile;
        char const* partWritten; // before the write fails
    } const cases[] = {
        {"over an old file, part written", true, "the first half of the new"},
        {"over an old file, nothing written", true, ""},
        {"no old file, part written", false, "the first half of the new"},
    };
    for (Case const& c : cases)
    {
        if (c.oldFile)
            put("saved.txt", "the old contents");
        std::set<std::string> const before = names();
        std::string const part = c.partWritten;
        XStatus const status = XReplaceFile(
            path("saved.txt").c_str(), [&](int fd) {
                XWriteAll(fd, part.data(), part.size());
                return false;
            },
            kXReplaceExisting, true);
        EXPECT_EQ(status, kXErrShortWrite) << c.what;
        EXPECT_EQ(names(), before) << c.what;
        if (c.oldFile)
        {
            EXPECT_EQ(get("saved.txt"), "the old contents") << c.what;
        }
        fs::remove(path("saved.txt"));
    }
}

TEST_F(FileSaveTest, SaveReplacesTheWholeFileAndMakesMissingFolders)
{
    put("f.txt", "a much longer old content");
    EXPECT_EQ(XSaveWholeFile(path("f.txt").c_str(), "short", 5), kXNoErr);
    EXPECT_EQ(get("f.txt"), "short");
    EXPECT_EQ(XSaveWholeFile(path("new/deeper/g.txt").c_str(), "made", 4), kXNoErr);
    EXPECT_EQ(get("new/deeper/g.txt"), "made");
    EXPECT_EQ(names(), (std::set<std::string>{"f.txt", "new"}));
    EXPECT_EQ(XSaveWholeFile(nullptr, "x", 1), kXErrBadArg);
    EXPECT_EQ(XSaveWholeFile("", "x", 1), kXErrBadArg);
}

TEST_F(FileSaveTest, KeepingAnExistingNameRefusesWithoutWriting)
{
    put("taken.txt", "first");
    bool filled = false;
    XStatus const status = XReplaceFile(
        path("taken.txt").c_str(), [&](int) { return filled = true; }, kXKeepExisting, false);
    EXPECT_EQ(status, kXErrFailed);
    EXPECT_FALSE(filled);
    EXPECT_EQ(get("taken.txt"), "first");
    EXPECT_EQ(names(), std::set<std::string>{"taken.txt"});
}

// A file its user made private (mode 600), or shared with a group of theirs, keeps that
// through a save: the new file that takes its name was made 0644 with the saver's own
// group, readable by everyone. Only a file made afresh gets a new file's mode. Where the
// group may not be kept (a user outside it; here root without its power over files), the
// saver's own group gets no more than everyone else got. As root the owner is kept too, so
// that a file of the user's own is not left to root. A link in the file's place is
// replaced, as before, by a file no more open than a new one nor than the file the link
// led to, which stays as it was.
TEST_F(FileSaveTest, SavedFileKeepsTheModeGroupAndOwnerOfTheFileItReplaces)
{
    bool const asRoot = geteuid() == 0;
    uid_t const me = geteuid();
    gid_t const ours = getegid();
    gid_t const other = GroupOtherThanOurs();
    ASSERT_NE(other, ours) << "no group other than the process's own in /etc/group";
    uid_t const nobody = 65534;
    unsigned const fresh = NewFileMode();
    enum Old
    {
        kNone, // no file yet
        kFile, // a file of that mode, group and owner
        kLink, // a link to such a file
    };
    struct Case
    {
        char const* what;
        Old old;
        unsigned mode;
        gid_t group;
        uid_t owner;
        bool powerGivenUp; // the saving thread may give a file to no other group nor owner
        unsigned keptMode;
        gid_t keptGroup;
        uid_t keptOwner;
    } const cases[] = {
        {"private, 600", kFile, 0600, ours, me, false, 0600, ours, me},
        {"640", kFile, 0640, ours, me, false, 0640, ours, me},
        {"644", kFile, 0644, ours, me, false, 0644, ours, me},
        {"750, set-user-ID", kFile, 04750, ours, me, false, 0750, ours, me},
        {"660 with another group", kFile, 0660, other, me, false, 0660, other, me},
        {"600 with another group", kFile, 0600, other, me, false, 0600, other, me},
        {"660 with a group the saver may not give it", kFile, 0660, other, me, true, 0600, ours, me},
        {"664 with a group the saver may not give it", kFile, 0664, other, me, true, 0644, ours, me},
        {"another user's, 640 with another group", kFile, 0640, other, nobody, false, 0640, other, nobody},
        {"another user's, 640 with another group, power given up", kFile, 0640, other, nobody, true, 0600, ours,
         me},
        {"made afresh", kNone, 0, ours, me, false, fresh, ours, me},
        {"a link to a private file", kLink, 0600, ours, me, false, 0600 & fresh, ours, me},
        {"a link to a 666 file", kLink, 0666, ours, me, false, fresh, ours, me},
        {"a link to another user's 640 file of another group", kLink, 0640, other, nobody, false, 0600 & fresh,
         ours, me},
    };
    for (Save const& s : Saves())
        for (Case const& c : cases)
        {
            SCOPED_TRACE(std::string(s.name) + ", " + c.what);
            // Only root makes a file of another owner or group here, and gives up its power.
            if ((c.owner != me || c.group != ours || c.powerGivenUp) && !asRoot)
                continue;
            fs::remove_all(folder);
            fs::create_directories(folder);
            std::string const saved = path("saved.prf");
            std::string const linked = path("elsewhere.prf");
            std::string const made = c.old == kLink ? linked : saved;
            if (c.old != kNone)
            {
                put(c.old == kLink ? "elsewhere.prf" : "saved.prf", "the old contents");
                ASSERT_EQ(0, chown(made.c_str(), c.owner, c.group));
                ASSERT_EQ(0, chmod(made.c_str(), c.mode));
            }
            if (c.old == kLink)
                ASSERT_EQ(0, symlink(linked.c_str(), saved.c_str()));
            XStatus status = kXErrFailed;
            if (c.powerGivenUp)
            {
                ObeyingFilePermissions const asAnyone;
                std::string const probe = path("probe");
                put("probe", "");
                int const given = chown(probe.c_str(), static_cast<uid_t>(-1), other);
                fs::remove(probe);
                ASSERT_NE(0, given) << "the saving thread may still give a file to any group";
                status = s.save(saved, "the new contents");
            }
            else
                status = s.save(saved, "the new contents");
            EXPECT_EQ(status, kXNoErr);
            EXPECT_EQ(get("saved.prf"), "the new contents");
            FileAccess const access = FileAccess::Of(saved);
            EXPECT_TRUE(access.regular);
            EXPECT_EQ(OctalMode(access.mode), OctalMode(c.keptMode));
            EXPECT_EQ(access.group, c.keptGroup);
            EXPECT_EQ(access.owner, c.keptOwner);
            if (c.old == kLink)
            {
                EXPECT_EQ(names(), (std::set<std::string>{"saved.prf", "elsewhere.prf"}));
                EXPECT_EQ(get("elsewhere.prf"), "the old contents");
                EXPECT_EQ(OctalMode(FileAccess::Of(linked).mode), OctalMode(c.mode));
            }
            else
                EXPECT_EQ(names(), std::set<std::string>{"saved.prf"});
        }
}

// Root running a panel in a user's session saves into that user's folders, and the user may
// change a link on the way at any moment. The save looked at the old file by its path, made
// its hidden file by the folder's path and renamed it by path, each looking the folder up
// afresh: with the link swapped in between, a file of user B's became user A's with A's
// mode 666 (A could then rewrite B's settings), or a file of B's landed in A's folder. A
// save now takes every step in the one folder it opened, so a file gets what the file it
// replaces in that folder gave.
TEST_F(FileSaveTest, RootSaveThroughALinkAUserSwapsGivesNoFileToTheOtherUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root saves into two users' folders";
    for (Save const& s : Saves())
    {
        SCOPED_TRACE(s.name);
        SwappedFolderLink folders("ORVPanel.prf", "the old contents");
        int turn = 0;
        EXPECT_EQ(folders.SaveWhileSwapping(
                      [&] { return s.save(folders.Target(), "save " + std::to_string(++turn)) == kXNoErr; }),
                  "");
    }
}
