// The runtime folder both panels keep their one-panel locks and window sockets in: one per
// user whatever the environment says, and never a folder that another user holds.

#include "platform/common/UserFolders.h"
#include "tests/foundation/ScopedEnv.h"
#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pwd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A user id that is not ours, for folders another user made (only root can make them).
constexpr uid_t kOtherUser = 65534;

bool IsPrivateFolderOfOurs(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

// The shared name "<base>/orv-runtime-<uid>" is ours unless another user took it first or
// may write into it; then the private folder in the user's home serves instead.
TEST(UserFolders, SharedRuntimeFolderTakenByOthersFallsBackToTheHome)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& shared)> prepare;  // the shared name, before the choice
        bool shared;                                             // the shared folder is chosen
        bool needsRoot;
    };
    const Case cases[] = {
        {"nothing there yet", [](const std::string&) {}, true, false},
        {"our private folder", [](const std::string& f) { mkdir(f.c_str(), 0700); }, true, false},
        {"our folder others may write to",
         [](const std::string& f) {
             mkdir(f.c_str(), 0700);
             chmod(f.c_str(), 0777);
         },
         false, false},
        {"a plain file", [](const std::string& f) { close(open(f.c_str(), O_CREAT | O_WRONLY, 0600)); }, false, false},
        {"a link to a private folder",
         [](const std::string& f) {
             mkdir((f + "-real").c_str(), 0700);
             EXPECT_EQ(0, symlink((f + "-real").c_str(), f.c_str()));
         },
         false, false},
        {"another user's private folder",
         [](const std::string& f) {
             mkdir(f.c_str(), 0700);
             EXPECT_EQ(0, chown(f.c_str(), kOtherUser, kOtherUser));
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && geteuid() != 0)
            continue;
        TempFolder base, home;
        ASSERT_TRUE(base.IsValid() && home.IsValid());
        const std::string shared = base / ("orv-runtime-" + std::to_string(getuid()));
        c.prepare(shared);
        std::string error;
        const std::string chosen = OrvChooseRuntimeFolder(base.Path(), home.Path(), &error);
        EXPECT_EQ(chosen, c.shared ? shared : home / ".orv-runtime") << error;
        EXPECT_TRUE(IsPrivateFolderOfOurs(chosen)) << chosen;
        // The next start chooses the same.
        EXPECT_EQ(OrvChooseRuntimeFolder(base.Path(), home.Path()), chosen);
    }
}

TEST(UserFolders, NoRuntimeFolderWhenTheHomeOneIsTakenToo)
{
    TempFolder base, home;
    ASSERT_TRUE(base.IsValid() && home.IsValid());
    const std::string shared = base / ("orv-runtime-" + std::to_string(getuid()));
    close(open(shared.c_str(), O_CREAT | O_WRONLY, 0600));
    close(open((home / ".orv-runtime").c_str(), O_CREAT | O_WRONLY, 0600));
    for (const std::string& homeFolder : {home.Path(), std::string(), std::string("relative")}) {
        std::string error;
        EXPECT_EQ(OrvChooseRuntimeFolder(base.Path(), homeFolder, &error), "") << homeFolder;
        EXPECT_NE(error.find(shared), std::string::npos) << error;
    }
}

// Root keeps its files only where no one else can change what it reads and writes: every
// folder and link on the way is root's, and no folder on the way lets others make, remove or
// rename names in it, but for a shared folder with the sticky bit (as /tmp) on the way to a
// part of root's already there.
TEST(UserFolders, RootsOwnFolderIsOneNoOtherUserCanChange)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can make folders of other users";
    TempFolder base;
    ASSERT_TRUE(base.IsValid());
    const std::string b = base.Path();
    auto folder = [&](const std::string& name, mode_t mode, uid_t user = 0, gid_t group = 0) {
        ASSERT_EQ(mkdir((b + "/" + name).c_str(), 0700), 0) << name;
        ASSERT_EQ(chown((b + "/" + name).c_str(), user, group), 0) << name;
        ASSERT_EQ(chmod((b + "/" + name).c_str(), mode), 0) << name;
    };
    auto link = [&](const std::string& to, const std::string& name, uid_t user = 0) {
        ASSERT_EQ(symlink(to.c_str(), (b + "/" + name).c_str()), 0) << name;
        ASSERT_EQ(lchown((b + "/" + name).c_str(), user, user), 0) << name;
    };
    folder("own", 0755);
    folder("own/config", 0700);
    folder("user", 0755, kOtherUser, kOtherUser);
    folder("open", 0777);
    folder("grouped", 0775, 0, kOtherUser);
    folder("shared", 01777);
    folder("shared/made", 0755);
    link(b + "/user", "to-user");
    link("own/config", "users-link", kOtherUser);
    link("loop-b", "loop-a");
    link("loop-a", "loop-b");
    link("../" + base.Path().substr(base.Path().rfind('/') + 1) + "/own", "roundabout");

    const std::string other = "uid " + std::to_string(kOtherUser);
    struct Case {
        std::string folder;
        std::string why;  // a part of the words; empty for root's own
    } const cases[] = {
        {b + "/own/config", ""},
        {b + "/own/not/made/yet", ""},
        {b + "//own/./config/", ""},
        {b + "/roundabout/config", ""},
        {b + "/shared/made/config", ""},
        {b + "/user/.config", "\"" + b + "/user\" belongs to "},
        {b + "/to-user/.config", "\"" + b + "/user\" belongs to "},
        {b + "/users-link", "the link \"" + b + "/users-link\" belongs to "},
        {b + "/open/config", "others may change what is in \"" + b + "/open\""},
        {b + "/grouped", "others may change what is in \"" + b + "/grouped\""},
        {b + "/shared/missing", "\"" + b + "/shared/missing\" is not there yet, and others may make it first in"},
        {b + "/shared", "others may make names in \"" + b + "/shared\""},
        {b + "/loop-a/config", "do not end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string why = OrvWhyNotRootsOwnFolder(c.folder);
        if (c.why.empty())
            EXPECT_EQ(why, "");
        else
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        if (c.why.find("belongs to") != std::string::npos)
            EXPECT_NE(why.find(other), std::string::npos) << why;
    }
}

namespace {

std::vector<std::string> gNotes;

}  // namespace

// Root in a user's session (sudo -E) finds the user's $HOME and $XDG_* folders: each folder
// of the user's becomes the same folder of root's own home, said once on standard error and
// to the hook (which also hears what was said before it was set); a folder of root's that
// the environment names stays as it is.
TEST(UserFolders, RootInAUsersSessionKeepsItsFilesInItsOwnHome)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can make folders of other users";
    TempFolder base;
    ASSERT_TRUE(base.IsValid());
    const std::string home = base / "user";
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(chown(home.c_str(), kOtherUser, kOtherUser), 0);
    const passwd* root = getpwuid(0);
    ASSERT_NE(root, nullptr);
    const std::string rootHome = root->pw_dir;

    ScopedEnv homeEnv("HOME", home.c_str());
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    ScopedEnv data("XDG_DATA_HOME", (home + "/data").c_str());
    ScopedEnv state("XDG_STATE_HOME", (base / "state").c_str());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(OrvUserFolder(OrvFolder::Config), rootHome + "/.config");
    EXPECT_EQ(OrvUserFolder(OrvFolder::Config), rootHome + "/.config");
    EXPECT_EQ(OrvUserFolder(OrvFolder::Data), rootHome + "/.local/share");
    EXPECT_EQ(OrvUserFolder(OrvFolder::Home), rootHome);
    EXPECT_EQ(OrvUserFolder(OrvFolder::State), base / "state");
    EXPECT_EQ(OrvUserStateFolder("app"), base / "state/app");
    const std::string said = ::testing::internal::GetCapturedStderr();

    const std::string configNote = "runs as root, so it keeps its files in root's own folder \"" + rootHome +
                                   "/.config\" and not in \"" + home + "/.config\": \"" + home + "\" belongs to ";
    const size_t first = said.find(configNote);
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(configNote, first + 1), std::string::npos) << "said twice:\n" << said;
    EXPECT_NE(said.find("and not in \"" + home + "/data\""), std::string::npos) << said;
    EXPECT_NE(said.find("and not in \"" + home + "\""), std::string::npos) << said;
    EXPECT_EQ(said.find(base / "state"), std::string::npos) << said;

    gNotes.clear();
    OrvSetFolderNoteHook([](const char* note) { gNotes.push_back(note); });
    ::testing::internal::CaptureStderr();
    ScopedEnv otherState("XDG_STATE_HOME", (home + "/state").c_str());
    EXPECT_EQ(OrvUserFolder(OrvFolder::State), rootHome + "/.local/state");
    ::testing::internal::GetCapturedStderr();
    OrvSetFolderNoteHook(nullptr);
    std::string heard;
    for (const std::string& note : gNotes)
        heard += note + "\n";
    for (const char* left : {"/.config\"", "/data\"", "/state\""})
        EXPECT_NE(heard.find("and not in \"" + home + left), std::string::npos) << left << " in\n" << heard;
}
