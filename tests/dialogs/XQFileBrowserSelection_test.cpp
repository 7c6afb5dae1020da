// The file browser's selection and folder operations on a real temporary folder: the file
// a typed or selected name stands for (never outside the folder shown), the name box
// following the selection, deleting after the question, and making a new folder.

#include "FileBrowserTestSupport.h"

#include "gui/lists/XListContainer.h"

#include <filesystem>

// The typed name is resolved inside `m_Path`. A bare name gets the Wave filter's `".wav"`, and an
// explicit extension stays. Only the last part of a path is kept, so `"../../etc/passwd"` becomes
// `"passwd.wav"`. A bare `".."` gives no file at all.
TEST_F(FileBrowserTest, TheSelectedFileIsTheTypedNameInTheFolderShown)
{
    MakeFile("take.wav");
    // The lambda configures the browser Attach returns, here with one Wave filter added with
    // `true` as its third argument.
    XQFileBrowser& browser = Attach([](XQFileBrowser& b) { b.AddFilter("Wave Files", "*.wav", true); });
    struct Case
    {
        char const* typed;
        std::string file;
    };
    Case const cases[] = {
        {"take1", m_Path + "take1.wav"},
        {"take1.aif", m_Path + "take1.aif"},
        {"../../etc/passwd", m_Path + "passwd.wav"},
        {"..", ""},
    };
    for (Case const& c : cases) {
        browser.GetNameTextBox()->SetText(XUString(c.typed));
        EXPECT_EQ(c.file, browser.GetSelectedFile()) << c.typed;
    }
    // With nothing typed, the selected row answers; a file row fills the name box.
    browser.GetNameTextBox()->SetText(XUString(""));
    // With the name box empty, the selected row decides the selected file.
    browser.GetList()->Select(RowOf("take.wav"), true);
    EXPECT_EQ(m_Path + "take.wav", browser.GetSelectedFile());
    // Calling `ListSelChanged` with the row as both arguments is what copies the row's name into
    // the name box here.
    browser.ListSelChanged(RowOf("take.wav"), RowOf("take.wav"));
    XString name;
    browser.GetNameTextBox()->GetText(name);
    EXPECT_STREQ("take.wav", name.CStr());
}

TEST_F(FileBrowserTest, SelectedItemsAreListedWithSemicolons)
{
    MakeFile("a.wav");
    MakeFile("b.wav");
    XQFileBrowser& browser = Attach();
    // With nothing selected the answer is `nullptr`, not an empty string.
    EXPECT_EQ(nullptr, browser.GetSelectedListItems());
    browser.GetList()->Select(0, 1, true);
    // Every full path is followed by `';'`, the last one included.
    EXPECT_EQ(m_Path + "a.wav;" + m_Path + "b.wav;", std::string(browser.GetSelectedListItems()));
}

TEST_F(FileBrowserTest, DeleteAsksFirstAndCancelKeepsEverything)
{
    MakeFile("a.wav");
    MakeFolder("Sub/Deep");
    MakeFile("Sub/Deep/c.wav");
    XQFileBrowser& browser = Attach();
    // Rows 0 and 1 are `a.wav` and the folder `Sub`, in that order in the question.
    browser.GetList()->Select(0, 1, true);
    {
        // Escape answers the confirmation with cancel. `DeleteSelectedFiles` still returns
        // `kXNoErr`, and nothing on disk changes.
        ModalAnswerer cancel{juce::KeyPress(juce::KeyPress::escapeKey)};
        EXPECT_EQ(kXNoErr, browser.DeleteSelectedFiles());
        ASSERT_EQ(1u, cancel.texts.size());
        // The question text is the message, a blank line, then one name per line, each separated
        // by `"\r\n"`.
        EXPECT_EQ(std::string(s_DeleteMultiple) + "\r\n\r\na.wav\r\nSub", cancel.texts[0]);
        EXPECT_EQ("Confirm Delete", cancel.titles[0]);
    }
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "a.wav"));
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "Sub/Deep/c.wav"));
    {
        // A default answerer accepts the question. After that, `Sub` goes with everything under
        // it, and the list is left with no rows.
        ModalAnswerer ok;
        EXPECT_EQ(kXNoErr, browser.DeleteSelectedFiles());
    }
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "a.wav"));
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "Sub"));
    EXPECT_EQ(0, browser.GetList()->GetRowCount());
}

TEST_F(FileBrowserTest, TheDeleteKeyDoesWhatTheDeleteButtonDoesOrNothing)
{
    // The list only ever shows what is on disk: the key never just takes a row out.
    struct Case
    {
        char const* what;
        bool hasDelete;
        std::vector<std::string> asked;
        std::vector<std::string> left;
    };
    Case const cases[] = {
        {"with a Delete button", true, {"Confirm Delete"}, {"b.wav"}},
        {"without one", false, {}, {"a.wav", "b.wav"}},
    };
    // Each case recreates both files and attaches a fresh browser, so the first case's deletion
    // doesn't affect the second.
    for (Case const& c : cases) {
        MakeFile("a.wav");
        MakeFile("b.wav");
        XQFileBrowser& browser = Attach([&](XQFileBrowser& b) { b.SetHasDelete(c.hasDelete); });
        browser.GetList()->Select(RowOf("a.wav"), true);
        ModalAnswerer ok;
        browser.GetList()->GetContainer()->KeyDown(kXKeyDelete, KeyModifier{});
        EXPECT_EQ(c.asked, ok.titles) << c.what;
        EXPECT_EQ(c.left, Names()) << c.what;
        // `a.wav` is gone exactly when the browser has a Delete button.
        EXPECT_EQ(c.hasDelete, !std::filesystem::exists(m_Folder / "a.wav")) << c.what;
    }
}

namespace {

// Whether the picture has dark text at the start of a line of a text laid out from (left,
// top): line n has its baseline n + 1 font heights down (the canvas's first baseline is one
// line down), its letters above it.
bool InkOnLine(juce::Image const& picture, int left, int top, float lineHeight, int line)
{
    int const baseline = top + static_cast<int>((static_cast<float>(line) + 1.0f) * lineHeight);
    for (int y = baseline - static_cast<int>(lineHeight * 0.6f); y < baseline; ++y)
        for (int x = left; x < left + 60; ++x)
            if (picture.getPixelAt(x, y).getBrightness() < 0.5f)
                return true;
    return false;
}

} // namespace

TEST_F(FileBrowserTest, TheDeleteQuestionNamesWhatItDeletes)
{
    MakeFile("take 1.wav");
    MakeFolder("Mixes");
    // Twelve text files, `a.txt` to `l.txt`, more than the ten names the question lists.
    for (char c = 'a'; c <= 'l'; ++c)
        MakeFile(std::string(1, c) + ".txt");
    XQFileBrowser& browser = Attach();
    struct Case
    {
        char const* what;
        std::vector<char const*> names;
        std::string question;
        int lastLine;   // of the question as shown, counted from 0, the blank line included
    } const cases[] = {
        {"a file", {"take 1.wav"}, std::string(s_DeleteFileStr) + "\r\n\r\ntake 1.wav", 2},
        {"a folder", {"Mixes"}, std::string(s_DeleteDirStr) + "\r\n\r\nMixes", 2},
        {"ten names at most",
         {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt", "g.txt", "h.txt", "i.txt", "j.txt", "k.txt", "l.txt"},
         std::string(s_DeleteMultiple) + "\r\n\r\na.txt\r\nb.txt\r\nc.txt\r\nd.txt\r\ne.txt\r\nf.txt\r\ng.txt"
                                         "\r\nh.txt\r\ni.txt\r\nj.txt\r\n... and 2 more",
         13},
    };
    for (Case const& c : cases) {
        // Clears the previous case's selection before this case's names are selected.
        browser.ListDeselect();
        for (char const* name : c.names)
            browser.GetList()->Select(RowOf(name), false);
        ModalAnswerer cancel{juce::KeyPress(juce::KeyPress::escapeKey)};
        bool lastLineShown = false;
        bool nothingBelow = false;
        int const lastLine = c.lastLine;
        // Runs while the question is up, so the snapshot shows the dialog as laid out on screen.
        cancel.onDialog = [&](XQOKDialog& question) {
            juce::Image const picture = question.createComponentSnapshot(question.getLocalBounds());
            SaveTestImage(picture, "dialogs_delete_question");
            auto* text = dynamic_cast<XQView*>(question.FindChild("DialogText", true));
            ASSERT_NE(nullptr, text);
            // The picture is in the dialog's own coordinates, so the text view's origin is taken
            // relative to the dialog's screen position.
            int const top = text->getScreenY() - question.getScreenY();
            int const left = text->getScreenX() - question.getScreenX();
            float const lineHeight = text->GetFont()->GetJuceFont().getHeight();
            lastLineShown = InkOnLine(picture, left, top, lineHeight, lastLine);
            // Ink one line past the last expected line would mean the text runs further down than
            // the question's own lines.
            nothingBelow = !InkOnLine(picture, left, top, lineHeight, lastLine + 1);
        };
        // Escape cancels each time, so no file is deleted and the same names remain for the next
        // case.
        EXPECT_EQ(kXNoErr, browser.DeleteSelectedFiles()) << c.what;
        ASSERT_EQ(1u, cancel.texts.size()) << c.what;
        EXPECT_EQ(c.question, cancel.texts[0]) << c.what;
        // The whole question is on the picture, its last line above the buttons.
        EXPECT_TRUE(lastLineShown) << c.what;
        EXPECT_TRUE(nothingBelow) << c.what;
    }
}

TEST_F(FileBrowserTest, NewFolderAsksForANameAndGoesIntoTheNewFolder)
{
    XQFileBrowser& browser = Attach();
    ModalAnswerer answerer;
    // Types `"Takes"` into the name field before the default answerer accepts the dialog.
    answerer.onDialog = [](XQOKDialog& dialog) {
        if (auto* field = dynamic_cast<XTextEditView*>(dialog.GetClientView()->FindChild("TextField", true)))
            field->SetText(XUString("Takes"));
    };
    browser.NewFolder();
    EXPECT_TRUE(std::filesystem::is_directory(m_Folder / "Takes"));
    // After creating it, the browser shows the new folder; its path ends with `'/'`.
    EXPECT_EQ(m_Path + "Takes/", browser.GetPath());
}

TEST_F(FileBrowserTest, AtTheVolumeListDeleteAndNewFolderDoNothing)
{
    XQFileBrowser& browser = Attach();
    // Moves the browser to the volume list.
    browser.SetPath("Root", true);
    browser.GetList()->Select(0, true);
    ModalAnswerer answerer;
    EXPECT_EQ(kXNoErr, browser.DeleteSelectedFiles());
    browser.NewFolder();
    // Neither the delete nor the new-folder call put up a dialog.
    EXPECT_TRUE(answerer.texts.empty());
    XMessage any(1);
    XString name;
    bool isFile = true;
    // At the volume list, a list selection yields the volume's name `"Root"` and marks it as not a
    // file.
    EXPECT_EQ(kXNoErr, browser.DoListSelection(&any, name, isFile));
    EXPECT_STREQ("Root", name.CStr());
    EXPECT_FALSE(isFile);
}
