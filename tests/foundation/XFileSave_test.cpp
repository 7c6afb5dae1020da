#include "foundation/XFileSave.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
