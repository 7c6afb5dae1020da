// The runtime folder both panels keep their one-panel locks and window sockets in: one per
// user whatever the environment says, and never a folder that another user holds.

#include "platform/common/UserFolders.h"
#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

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
