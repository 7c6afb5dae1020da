// The file manager in a framework program of its own on a virtual X display, on two real
// folders, used as a person does: clicks land on the rows and buttons drawn, keys go through
// X to the window that has the keyboard. A delete asks and then deletes the file, and the
// list shows the folder as the disk holds it; a delete the disk refuses says what stayed,
// why and how many more; a copy into a folder that refuses it says which file and why. The
// program obeys file permissions as any user does, root included (CI runs as root). The
// refused delete's and copy's messages are saved as
// <build>/test-images/dialogs_filemanager_delete_refused.png and ..._copy_refused.png.
// Skipped only where Xvfb, libX11 or libXtst is missing.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/dialogs/DialogProgramOnDisplay.h" // last: its X headers define short macro names

namespace {

class FileManagerScreen : public DialogProgramOnDisplay
{
protected:
    void SetUp() override
    {
        DialogProgramOnDisplay::SetUp();
        ASSERT_TRUE(left.IsValid() && right.IsValid());
    }
    void TearDown() override
    {
        // The program's end is checked where it started.
        if (app != nullptr && app->Running())
            EXPECT_EQ(0, end());
        DialogProgramOnDisplay::TearDown();
        chmod(right.Path().c_str(), 0700);
        chmod((left / "Takes/Locked").c_str(), 0700);
    }

    // Starts the program on the two folders and waits for its window; false when it did not
    // come.
    bool start()
    {
        std::string const program(ORV_FILEMANAGER_APP);
        std::string const root = MakeProgramRoot(folder, program);
        if (!launch(program, {root, left.Path() + "/", right.Path() + "/", "obey"}) || !waitFor("ready\n"))
            return false;
        window = user->WaitForWindow("File Manager Test", kWaitMs);
        return window.window != 0 && user->Focus(window.window);
    }

    // Where the program said the row or button stands on the screen.
    bool placeOf(std::string const& what, int& x, int& y) const
    {
        std::string const text = "\n" + said();
        size_t const at = text.find("\n" + what + " ");
        return at != std::string::npos && std::sscanf(text.c_str() + at + what.size() + 2, "%d %d", &x, &y) == 2;
    }

    // Clicks the row of the left pane and waits until it is the pane's selection.
    bool selectLeft(std::string const& name)
    {
        int x = 0, y = 0;
        if (!placeOf("row left " + name, x, y))
            return false;
        user->Click(x, y);
        return waitFor("selected left " + name + "\n");
    }

    static std::string NameOf(std::string const& path) { return path.substr(path.find_last_of('/') + 1); }

    TempFolder left;
    TempFolder right;
    XUser::Found window;
};

} // namespace

TEST_F(FileManagerScreen, ADeleteAsksThenDeletesOnDiskOrSaysWhatStayedAndWhy)
{
    TempFolder::Write(left / "mix.wav", "mix");
    TempFolder::Write(left / "take.wav", "take");
    // Takes holds a folder that refuses to give up its three files.
    TempFolder::MakeFolder(left / "Takes/Locked");
    for (char const* name : {"a.wav", "b.wav", "c.wav"})
        TempFolder::Write(left / ("Takes/Locked/" + std::string(name)), name);
    chmod((left / "Takes/Locked").c_str(), 0500);
    TempFolder::Write(right / "final.wav", "final");
    ASSERT_TRUE(start()) << said();
    ASSERT_TRUE(waitFor("panes mix.wav|take.wav|Takes / final.wav\n")) << said();

    // The Delete button on Takes: what stayed, why, and how many more.
    ASSERT_TRUE(selectLeft("Takes")) << said();
    int x = 0, y = 0;
    ASSERT_TRUE(placeOf("button Delete", x, y)) << said();
    size_t before = said().size();
    user->Click(x, y);
    ASSERT_TRUE(waitFor("dialog Confirm Delete|", before)) << said();
    before = said().size();
    user->Key(XK_Return);
    ASSERT_TRUE(waitFor("dialog Error|", before)) << said();
    EXPECT_TRUE(waitFor("dialog Error|Could not delete \"" + (left / "Takes/Locked/a.wav") +
                            "\": Permission denied.\\n\\n2 other items could not be deleted either.\n",
                        before))
        << said();
    // As the user sees it (<build>/test-images/dialogs_filemanager_delete_refused.png).
    screen("dialogs_filemanager_delete_refused");
    before = said().rfind("dialog Error|");
    user->Key(XK_Return);
    EXPECT_TRUE(waitFor("dialog gone\n", before)) << said();
    EXPECT_EQ(3u, TempFolder::Names(left / "Takes/Locked").size());

    // The Delete key on take.wav.
    ASSERT_TRUE(selectLeft("take.wav")) << said();
    before = said().size();
    user->Key(XK_Delete);
    ASSERT_TRUE(waitFor("dialog Confirm Delete|Are you sure you want to delete the selected file?\\n\\ntake.wav\n",
                        before))
        << said();
    // Nothing has gone while the question is up.
    EXPECT_TRUE(TempFolder::Exists(left / "take.wav"));
    EXPECT_EQ(std::string::npos, said().find("panes mix.wav|Takes / ", before)) << said();
    user->Key(XK_Return);
    ASSERT_TRUE(waitFor("panes mix.wav|Takes / final.wav\n", before)) << said();
    EXPECT_FALSE(TempFolder::Exists(left / "take.wav"));
    EXPECT_EQ("mix", TempFolder::Read(left / "mix.wav"));
    EXPECT_TRUE(waitFor("selected left \n", before)) << said();
}

TEST_F(FileManagerScreen, ACopyIntoAFolderThatRefusesItNamesTheFileAndTheReason)
{
    TempFolder::Write(left / "take.wav", "take");
    chmod(right.Path().c_str(), 0500);
    ASSERT_TRUE(start()) << said();
    ASSERT_TRUE(waitFor("panes take.wav / \n")) << said();

    ASSERT_TRUE(selectLeft("take.wav")) << said();
    int x = 0, y = 0;
    ASSERT_TRUE(placeOf("button >>", x, y)) << said();
    size_t const before = said().size();
    user->Click(x, y);
    // What failed and why first, then where exactly.
    std::string const expected = "dialog Error|Could not copy \"take.wav\" into \"" + NameOf(right.Path()) +
                                 "\": Permission denied.\\n\\nFrom \"" + (left / "take.wav") + "\" to \"" +
                                 (right / "take.wav") + "\".\n";
    ASSERT_TRUE(waitFor("dialog Error|", before)) << said();
    EXPECT_TRUE(waitFor(expected, before)) << said();
    // As the user sees it (<build>/test-images/dialogs_filemanager_copy_refused.png).
    screen("dialogs_filemanager_copy_refused");
    size_t const asked = said().rfind("dialog Error|");
    user->Key(XK_Return);
    EXPECT_TRUE(waitFor("dialog gone\n", asked)) << said();
    EXPECT_EQ("take", TempFolder::Read(left / "take.wav"));
    EXPECT_TRUE(TempFolder::Names(right.Path()).empty());
}
