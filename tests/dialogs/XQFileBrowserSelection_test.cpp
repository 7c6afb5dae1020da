// The file browser's selection and folder operations on a real temporary folder: the file
// a typed or selected name stands for (never outside the folder shown), the name box
// following the selection, deleting after the question, and making a new folder.

#include "FileBrowserTestSupport.h"

#include <filesystem>

TEST_F(FileBrowserTest, TheSelectedFileIsTheTypedNameInTheFolderShown)
{
    MakeFile("take.wav");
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
    browser.GetList()->Select(RowOf("take.wav"), true);
    EXPECT_EQ(m_Path + "take.wav", browser.GetSelectedFile());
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
    EXPECT_EQ(nullptr, browser.GetSelectedListItems());
    browser.GetList()->Select(0, 1, true);
    EXPECT_EQ(m_Path + "a.wav;" + m_Path + "b.wav;", std::string(browser.GetSelectedListItems()));
}

TEST_F(FileBrowserTest, DeleteAsksFirstAndCancelKeepsEverything)
{
    MakeFile("a.wav");
    MakeFolder("Sub/Deep");
    MakeFile("Sub/Deep/c.wav");
    XQFileBrowser& browser = Attach();
    browser.GetList()->Select(0, 1, true);
    {
        ModalAnswerer cancel{juce::KeyPress(juce::KeyPress::escapeKey)};
        EXPECT_EQ(kXNoErr, browser.DeleteSelectedFiles());
        ASSERT_EQ(1u, cancel.texts.size());
        EXPECT_EQ(s_DeleteMultiple, cancel.texts[0]);
        EXPECT_EQ("Confirm Delete", cancel.titles[0]);
    }
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "a.wav"));
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "Sub/Deep/c.wav"));
    {
        ModalAnswerer ok;
        EXPECT_EQ(kXNoErr, browser.DeleteSelectedFiles());
    }
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "a.wav"));
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "Sub"));
    EXPECT_EQ(0, browser.GetList()->GetRowCount());
}

TEST_F(FileBrowserTest, NewFolderAsksForANameAndGoesIntoTheNewFolder)
{
    XQFileBrowser& browser = Attach();
    ModalAnswerer answerer;
    answerer.onDialog = [](XQOKDialog& dialog) {
        if (auto* field = dynamic_cast<XTextEditView*>(dialog.GetClientView()->FindChild("TextField", true)))
            field->SetText(XUString("Takes"));
    };
    browser.NewFolder();
    EXPECT_TRUE(std::filesystem::is_directory(m_Folder / "Takes"));
    EXPECT_EQ(m_Path + "Takes/", browser.GetPath());
}

TEST_F(FileBrowserTest, AtTheVolumeListDeleteAndNewFolderDoNothing)
{
    XQFileBrowser& browser = Attach();
    browser.SetPath("Root", true);
    browser.GetList()->Select(0, true);
    ModalAnswerer answerer;
    EXPECT_EQ(kXNoErr, browser.DeleteSelectedFiles());
    browser.NewFolder();
    EXPECT_TRUE(answerer.texts.empty());
    XMessage any(1);
    XString name;
    bool isFile = true;
    EXPECT_EQ(kXNoErr, browser.DoListSelection(&any, name, isFile));
    EXPECT_STREQ("Root", name.CStr());
    EXPECT_FALSE(isFile);
}
