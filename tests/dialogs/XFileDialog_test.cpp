// The open, save and select-folder dialogs on a real temporary folder, run modally with
// input given as a user gives it: where they start, what the action button does with a
// folder or a file, the question before a file is replaced, the keys, and a picture of
// the save dialog (<build>/test-images/dialogs_save_file.png), and the filter popup listing
// every filter (<build>/test-images/dialogs_open_file_filters.png).

#include "FileBrowserTestSupport.h"

#include "gui/dialogs/XFileDialog.h"

#include <filesystem>

namespace {

// Selects each row of the browser's list whose text in field 1 equals the name. A name that
// matches no row selects nothing, so the action pressed after it works on whatever selection was
// already there.
void Select(XFileDialog& dialog, char const* name)
{
    XListView* list = dialog.GetBrowser()->GetList();
    for (int32_t i = 0; i < list->GetRowCount(); ++i) {
        XString text;
        list->GetRow(i)->GetFieldText(1, text);
        if (text == name)
            list->Select(i, true);
    }
}

// Posts the action message instead of calling the action directly, so the action runs only when
// the dialog's message loop delivers it. A check made straight after this call therefore sees the
// state from before the action.
void PressAction(XFileDialog& dialog)
{
    dialog.PostMessage(kXMsgFileDialogAction);
}

} // namespace

using FileDialogTest = FileBrowserTest;

// Each case pairs the path given to the dialog with the folder it starts in. A missing tail is
// dropped back to the nearest folder that exists, so First/Second/Third/ starts in First/. An
// unknown volume falls back to "/", "root" starts in "Root", and an existing folder given without
// its slash gets the slash added.
TEST_F(FileDialogTest, DialogsStartInTheNearestExistingFolder)
{
    MakeFolder("First");
    struct Case
    {
        std::string path;
        std::string start;
    };
    Case const cases[] = {
        {m_Path + "First/Second/Third/", m_Path + "First/"},
        {"/no-such-volume-here/a/b", "/"},
        {"root", "Root"},
        {m_Path + "First", m_Path + "First/"},
    };
    for (Case const& c : cases) {
        XOpenFileDialog dialog("", c.path.c_str(), false, nullptr);
        EXPECT_EQ(c.start, dialog.GetLastPath()) << c.path;
    }
}

// The action is pressed twice. With a folder selected it enters that folder and the dialog stays
// up. With a file selected it ends the dialog with OK, and the selected file is the full path
// under the folder that was entered.
TEST_F(FileDialogTest, OpenEntersASelectedFolderAndEndsOnAFile)
{
    MakeFolder("Sub");
    MakeFile("Sub/take.wav");
    XOpenFileDialog dialog("", m_Path.c_str(), true, nullptr);
    Later([&] {
        Select(dialog, "Sub");
        PressAction(dialog);
        // The posted action is handled only once the loop has run, so the new path is read here
        // and not straight after the press.
        AfterLooper([&] {
            EXPECT_EQ(m_Path + "Sub/", dialog.GetLastPath());
            Select(dialog, "take.wav");
            PressAction(dialog);
            // If the second press did not end the dialog, this ends it so RunModal returns instead
            // of blocking, and the OK check below then fails.
            CloseIfStillOpen(dialog);
        });
    });
    EXPECT_EQ(kXDialogOK, RunModal(dialog));
    EXPECT_EQ(m_Path + "Sub/take.wav", dialog.GetSelectedFile());
}

TEST_F(FileDialogTest, SelectFolderTakesAFolderAndIgnoresAFile)
{
    MakeFolder("Sub");
    MakeFile("take.wav");
    struct Case
    {
        char const* selected;
        int32_t result;
    };
    // With a file selected, the folder dialog's action does nothing and the dialog stays open
    // until CloseIfStillOpen ends it with kStayedOpen. With a folder selected, the action ends the
    // dialog with OK.
    for (Case const& c : {Case{"take.wav", kStayedOpen}, Case{"Sub", kXDialogOK}}) {
        XSelectFolderDialog dialog("", m_Path.c_str(), nullptr);
        Later([&] {
            Select(dialog, c.selected);
            PressAction(dialog);
            CloseIfStillOpen(dialog);
        });
        EXPECT_EQ(c.result, RunModal(dialog)) << c.selected;
    }
}

// Typing the name of an existing file brings up one "Confirm Overwrite" question that names the
// file. Escape keeps the save dialog open and Return ends it with OK. In both cases the selected
// file already holds the full path, so the path is set before the question is asked.
TEST_F(FileDialogTest, SavingOverAnExistingFileAsksFirst)
{
    MakeFile("take.wav", "keep me");
    struct Case
    {
        juce::KeyPress answer;
        int32_t result;
    };
    Case const cases[] = {
        {juce::KeyPress(juce::KeyPress::escapeKey), kStayedOpen},
        {juce::KeyPress(juce::KeyPress::returnKey), kXDialogOK},
    };
    for (Case const& c : cases) {
        XSaveFileDialog dialog("", m_Path.c_str(), false, nullptr);
        // The answerer lives for the whole loop pass, so it answers the question raised inside
        // RunModal and keeps its title and text for the checks below.
        ModalAnswerer answerer(c.answer);
        Later([&] {
            dialog.GetBrowser()->GetNameTextBox()->SetText(XUString("take.wav"));
            PressAction(dialog);
            CloseIfStillOpen(dialog);
        });
        EXPECT_EQ(c.result, RunModal(dialog));
        ASSERT_EQ(1u, answerer.titles.size());
        EXPECT_EQ("Confirm Overwrite", answerer.titles[0]);
        EXPECT_NE(std::string::npos, answerer.texts[0].find("take.wav"));
        EXPECT_EQ(m_Path + "take.wav", dialog.GetSelectedFile());
    }
}

// A typed path is cut down to its last name and joined to the folder on show. For example
// "../../tmp/elsewhere.wav" becomes m_Path + "elsewhere.wav", so the result never leaves the
// folder.
TEST_F(FileDialogTest, ATypedPathSavesOnlyInTheFolderShown)
{
    XSaveFileDialog dialog("", m_Path.c_str(), false, nullptr);
    Later([&] {
        dialog.GetBrowser()->GetNameTextBox()->SetText(XUString("../../tmp/elsewhere.wav"));
        PressAction(dialog);
        CloseIfStillOpen(dialog);
    });
    EXPECT_EQ(kXDialogOK, RunModal(dialog));
    EXPECT_EQ(m_Path + "elsewhere.wav", dialog.GetSelectedFile());
}

TEST_F(FileDialogTest, EscapeTheCloseBoxAndAWindowManagersCloseButtonCancelEveryKind)
{
    using Make = std::function<std::unique_ptr<XFileDialog>(char const*)>;
    // The makers build each dialog kind behind the common XFileDialog base, so the same three
    // inputs can be applied to each kind. That gives nine runs, and every one must end with
    // kXDialogCancel.
    Make const kinds[] = {
        [](char const* p) { return std::make_unique<XOpenFileDialog>("", p, true, nullptr); },
        [](char const* p) { return std::make_unique<XSaveFileDialog>("", p, true, nullptr); },
        [](char const* p) { return std::make_unique<XSelectFolderDialog>("", p, nullptr); },
    };
    struct Input
    {
        char const* what;
        void (*give)(XFileDialog&);
    } const inputs[] = {
        {"Escape", [](XFileDialog& d) { d.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }},
        {"the close box", [](XFileDialog& d) { PostCloseRequest(d); }},
        // What the toolkit calls for a window manager's close request.
        {"a window manager's close button", [](XFileDialog& d) { d.userTriedToCloseWindow(); }},
    };
    for (Make const& make : kinds) {
        for (Input const& input : inputs) {
            // A new dialog is made for each run, so no run starts from a dialog that an earlier
            // run has already completed.
            std::unique_ptr<XFileDialog> dialog = make(m_Path.c_str());
            XFileDialog* d = dialog.get();
            auto const give = input.give;
            // The callback captures the raw pointer and the function pointer by value. It does not
            // capture the loop's references, which would be gone by the time the callback runs.
            Later([d, give] { give(*d); });
            EXPECT_EQ(kXDialogCancel, RunModal(*dialog)) << input.what;
        }
    }
}

// While a row's name is being edited, the dialog's Enter and Escape handlers return false and
// leave the key to the edit field. EditComplete ends the edit, and the dialog is still open
// afterwards.
TEST_F(FileDialogTest, ReturnWhileANameIsEditedBelongsToTheEditField)
{
    MakeFile("take.wav");
    XOpenFileDialog dialog("", m_Path.c_str(), false, nullptr);
    dialog.GetBrowser()->SetAllowsRenaming(true);
    Later([&] {
        XQFileBrowser* browser = dialog.GetBrowser();
        // A double-click on field 1 of row 0 starts an edit only because renaming was turned on
        // just above.
        browser->DoDoubleClickList(browser->GetList()->GetRow(0), 1);
        EXPECT_TRUE(browser->IsEditingRow());
        EXPECT_FALSE(dialog.HandleEnterKey());
        EXPECT_FALSE(dialog.HandleEscapeKey());
        browser->GetList()->EditComplete();
        CloseIfStillOpen(dialog);
    });
    EXPECT_EQ(kStayedOpen, RunModal(dialog));
}

TEST_F(FileDialogTest, TheSaveDialogAsTheToolkitPaintsIt)
{
    MakeFolder("Sessions");
    MakeFile("take1.wav");
    MakeFile("take2.wav");
    XSaveFileDialog dialog("", m_Path.c_str(), true, nullptr);
    dialog.AddFilter("Wave Files", "*.wav", true);
    Later([&] {
        dialog.GetBrowser()->GetNameTextBox()->SetText(XUString("mix"));
        Render(dialog, "dialogs_save_file");
        // The dialog is completed from inside the callback after the picture is taken, so RunModal
        // returns the Cancel code that is checked below.
        dialog.CompleteDialog(kXDialogCancel);
    });
    EXPECT_EQ(kXDialogCancel, RunModal(dialog));
}

// Choose returns the popup's items as they are listed and then picks the named one. "All Files
// (*.*)" always comes first, and choosing a filter changes the listed files straight away.
TEST_F(FileDialogTest, TheFilterPopupListsEveryFilterAndAllFilesCanBePickedBack)
{
    MakeFile("take.wav");
    MakeFile("notes.txt");
    XOpenFileDialog dialog("", m_Path.c_str(), true, nullptr);
    dialog.AddFilter("Wave Files", "*.wav", false);
    Later([&] {
        XQFileBrowser& browser = *dialog.GetBrowser();
        XPopupMenu& filters = *browser.GetFilterPopup();
        std::vector<std::string> const both{"All Files (*.*)", "Wave Files"};
        EXPECT_EQ(both, PopupMenuUser::Choose(filters, "Wave Files"));
        EXPECT_EQ(std::vector<std::string>{"take.wav"}, FileNames(browser));
        EXPECT_EQ(both, PopupMenuUser::Choose(filters, "All Files (*.*)"));
        EXPECT_EQ((std::vector<std::string>{"notes.txt", "take.wav"}), FileNames(browser));

        // A third filter joins the list at the next opening.
        dialog.AddFilter("Text Files", "*.txt", false);
        // Once the third filter is added, the popup lists it after the other two. Picking it
        // leaves only the .txt file, and the popup's own text shows the chosen filter.
        EXPECT_EQ((std::vector<std::string>{"All Files (*.*)", "Wave Files", "Text Files"}),
                  PopupMenuUser::Choose(filters, "Text Files"));
        EXPECT_EQ(std::vector<std::string>{"notes.txt"}, FileNames(browser));
        EXPECT_STREQ("Text Files", filters.GetDisplayText().CStr());
        Render(dialog, "dialogs_open_file_filters");
        dialog.CompleteDialog(kXDialogCancel);
    });
    EXPECT_EQ(kXDialogCancel, RunModal(dialog));
}
