// The file browser on a real temporary folder: what it lists under each filter, how it
// moves between folders (path text, folder popup, up, double clicks, volumes), its layout,
// renaming in place with every refusal, its rows' icons and order, and a rendered picture
// (<build>/test-images/dialogs_file_browser.png).

#include "FileBrowserTestSupport.h"

#include "gui/controls/XButton.h"
#include "gui/lists/XPopupMenu.h"
#include "gui/lists/XTextEdit.h"
#include "model/XVolumeManager.h"

#include <algorithm>
#include <filesystem>

namespace {

// Counts the browser's list rebuilds that notify.
struct RefreshCounter : sigslot::has_slots<>
{
    // The counter connects in its constructor, so it sees only rebuilds made after it exists: the
    // listing that Attach makes beforehand is not counted, and the count starts at zero.
    explicit RefreshCounter(XQFileBrowser& browser) { browser.RefreshedSignal.connect(this, &RefreshCounter::Count); }
    void Count() { ++count; }
    int count = 0;
};

// The vector is taken by value and returned sorted, so a test can compare listings whatever order
// the browser shows. std::sort compares bytes, so capitals come first ("README", "Sub",
// "notes.txt", "take.WAV"), and the same order is applied to both sides.
std::vector<std::string> Sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

// Folders pass every filter: "Sub" is listed in each case. README has no extension, so only the
// unfiltered case lists it.
TEST_F(FileBrowserTest, FiltersListEveryFolderAndOnlyTheFilesTheyName)
{
    MakeFile("take.WAV");
    MakeFile("notes.txt");
    MakeFile("README");
    MakeFolder("Sub");
    // Each case sets up the browser's filters before Attach lists the folder. An empty callback
    // keeps the browser's default of all files.
    struct Case
    {
        char const* what;
        std::function<void(XQFileBrowser&)> filters;
        std::vector<std::string> listed;
    };
    // "*.wav" lists "take.WAV", so a pattern matches regardless of case. A filter can join
    // patterns with ';'. After ClearFilters no file matches at all, and only the folder is left.
    Case const cases[] = {
        {"all files", {}, {"notes.txt", "README", "Sub", "take.WAV"}},
        {"wave files", [](XQFileBrowser& b) { b.AddFilter("Wave Files", "*.wav", true); }, {"Sub", "take.WAV"}},
        {"two patterns",
         [](XQFileBrowser& b) { b.AddFilter("Texts and waves", "*.txt;*.wav", true); },
         {"notes.txt", "Sub", "take.WAV"}},
        {"no filter at all", [](XQFileBrowser& b) { b.ClearFilters(); }, {"Sub"}},
    };
    for (Case const& c : cases) {
        // Each case attaches a new browser, so filters from one case are not carried into the
        // next.
        XQFileBrowser& browser = Attach(c.filters);
        EXPECT_EQ(Sorted(c.listed), Sorted(Names())) << c.what;
        (void)browser;
    }
}

TEST_F(FileBrowserTest, ChoosingAnotherFilterRebuildsTheList)
{
    MakeFile("take.wav");
    MakeFile("notes.txt");
    // The filter is added with false, so the default filter stays selected: both files are listed
    // and the extension reads "*".
    XQFileBrowser& browser = Attach([](XQFileBrowser& b) { b.AddFilter("Wave Files", "*.wav", false); });
    EXPECT_EQ(2u, Names().size());
    EXPECT_STREQ("*", browser.GetSelectedFilterExt());
    // Index 1 of the filter parameter is the added Wave Files filter. Setting it with true
    // notifies, and that rebuilds the list.
    browser.GetFilterParam().SetValue(1.0, true);
    EXPECT_EQ(std::vector<std::string>({"take.wav"}), Names());
    // The extension is reported without its "*." prefix.
    EXPECT_STREQ("wav", browser.GetSelectedFilterExt());
    EXPECT_STREQ("Wave Files", browser.GetFilterParam().GetDisplayStr());
}

TEST_F(FileBrowserTest, APathIsNormalisedAndTheSamePathInAnyCaseChangesNothing)
{
    MakeFolder("Audio");
    XQFileBrowser& browser = Attach();
    // Counting starts after Attach, so each refresh counted here comes from a SetPath call below.
    RefreshCounter refreshed(browser);

    std::string const audio = m_Path + "Audio";
    browser.SetPath(audio.c_str(), true);
    // A folder path without a trailing '/' gets one added.
    EXPECT_EQ(audio + "/", browser.GetPath());
    EXPECT_EQ(1, refreshed.count);
    // The same folder written with its trailing '/' compares equal, so no second refresh happens
    // and the count stays at 1.
    browser.SetPath((audio + "/").c_str(), true);
    EXPECT_EQ(1, refreshed.count);

    // An empty path, "root" in any case, and "ROOT/" with a slash all lead to the volume list,
    // which is named "Root".
    for (char const* root : {"", "root", "ROOT/"}) {
        browser.SetPath(root, true);
        EXPECT_STREQ("Root", browser.GetPath()) << root;
    }
}

TEST_F(FileBrowserTest, ThePathTextShowsWhereTheBrowserIs)
{
    MakeFolder("a:b");
    XQFileBrowser& browser = Attach();
    // Right after Attach the text shows the folder the browser was attached to, including its
    // trailing '/'.
    EXPECT_EQ(m_Path, PathText(browser));
    browser.SetPath((m_Path + "a:b").c_str(), true);
    // The procedure hands ':' over as '|', which the parameter's display turns back.
    EXPECT_EQ(m_Path + "a|b/", std::string(CurrentPathStrProc(nullptr, 0, reinterpret_cast<XParamUserWord>(&browser), 0)));
    EXPECT_EQ(m_Path + "a:b/", PathText(browser));
    browser.SetPath("Root", true);
    // At the volume list the text shows "Root" and no folder path.
    EXPECT_EQ("Root", PathText(browser));
    // A path whose first part names no drive of this system.
    browser.SetPath("C:/Audio/", true);
    // An unknown drive leaves the browser showing "[Missing]" with an empty list, and nothing is
    // thrown.
    EXPECT_EQ("[Missing]", PathText(browser));
    EXPECT_EQ(0, browser.GetList()->GetRowCount());
}

TEST_F(FileBrowserTest, TheFolderPopupListsEveryFolderAboveAndGoesThere)
{
    MakeFolder("Takes/Day1");
    XQFileBrowser& browser = Attach();
    browser.SetPath((m_Path + "Takes/Day1").c_str(), true);
    // The popup's entries are the path's components. Index 0 is "Root", index 1 is "/", and the
    // last index is the current folder, so the maximum is the component count minus one.
    std::vector<XString> const parts = XQFileBrowser::PathComponents(browser.GetPath());
    FloatParam& tree = browser.GetDirTreeParam();
    ASSERT_EQ(static_cast<double>(parts.size() - 1), tree.GetMax());
    EXPECT_EQ(tree.GetMax(), tree.GetValue());
    EXPECT_STREQ("Root", tree.GetDisplayStr(0));
    EXPECT_STREQ("/", tree.GetDisplayStr(1));
    EXPECT_STREQ("Day1", tree.GetDisplayStr(tree.GetMax()));
    // An index past the last component displays "Error" and does not fail.
    EXPECT_STREQ("Error", tree.GetDisplayStr(tree.GetMax() + 1));

    // Choosing an entry goes to the path built up to that entry. One below the maximum is the
    // parent, m_Path + "Takes/".
    tree.SetValue(tree.GetMax() - 1, true);
    EXPECT_EQ(m_Path + "Takes/", browser.GetPath());
    browser.GetDirTreeParam().SetValue(1.0, true);
    EXPECT_STREQ("/", browser.GetPath());
    // Entry 1 is "/" and entry 0 is the volume list.
    browser.GetDirTreeParam().SetValue(0.0, true);
    EXPECT_STREQ("Root", browser.GetPath());
}

TEST_F(FileBrowserTest, TheFolderPopupOffersTheVolumesFromTheTopFolderToo)
{
    XQFileBrowser& browser = Attach();
    browser.SetPath("/", true);
    // From "/" the popup offers just "Root" and "/", and choosing "Root" moves to the volume list.
    EXPECT_EQ((std::vector<std::string>{"Root", "/"}), PopupMenuUser::Choose(*browser.GetDirTreePopup(), "Root"));
    EXPECT_STREQ("Root", browser.GetPath());
    // At the volume list "Root" is the only entry. Asking for "" chooses nothing, so the path
    // stays "Root".
    EXPECT_EQ(std::vector<std::string>{"Root"}, PopupMenuUser::Choose(*browser.GetDirTreePopup(), ""));
    EXPECT_STREQ("Root", browser.GetPath());
}

TEST_F(FileBrowserTest, UpGoesToTheParentAndFromTheTopToTheVolumes)
{
    MakeFolder("Sub");
    XQFileBrowser& browser = Attach();
    browser.SetPath((m_Path + "Sub").c_str(), true);
    // Up from a subfolder returns to its parent, and the parent keeps its trailing '/'.
    browser.NavigateUp();
    EXPECT_EQ(m_Path, browser.GetPath());
    browser.SetPath("/", true);
    // "/" has no parent folder, so Up goes to the volume list.
    browser.NavigateUp();
    EXPECT_STREQ("Root", browser.GetPath());
}

TEST_F(FileBrowserTest, DoubleClicksEnterFoldersReportFilesAndEnterVolumes)
{
    MakeFolder("Sub");
    MakeFile("take.wav");
    XQFileBrowser& browser = Attach();
    std::vector<std::string> reported;
    // The catcher records every path that FileDoubleClickedSignal reports, so the test can check
    // that a file was reported and not opened.
    struct Catcher : sigslot::has_slots<>
    {
        std::vector<std::string>* out;
        void File(char const* path) { out->push_back(path); }
    } catcher;
    catcher.out = &reported;
    browser.FileDoubleClickedSignal.connect(&catcher, &Catcher::File);

    // Renaming is off in this fixture, so a double click on a file's name reports the file's full
    // path.
    browser.DoDoubleClickList(browser.GetList()->GetRow(RowOf("take.wav")), 1);
    EXPECT_EQ(std::vector<std::string>({m_Path + "take.wav"}), reported);
    // A double click on a folder enters it. Here the click is on column 2, which shows that
    // entering does not depend on the name column.
    browser.DoDoubleClickList(browser.GetList()->GetRow(RowOf("Sub")), 2);
    EXPECT_EQ(m_Path + "Sub/", browser.GetPath());

    browser.SetPath("Root", true);
    ASSERT_GT(browser.GetList()->GetRowCount(), 0);
    // Under "Root" every row is a volume, and CastToFileRow gives its file row, with the mount
    // point as its path.
    XFileRow* volume = CastToFileRow(browser.GetList()->GetRow(0));
    ASSERT_NE(nullptr, volume);
    std::string const mountPoint = volume->GetPath();
    browser.DoDoubleClickList(volume, 1);
    // A volume's folder path is its mount point with a trailing '/'. "/" is the one exception,
    // because it already ends in one.
    EXPECT_EQ(mountPoint == "/" ? "/" : mountPoint + "/", browser.GetPath());
}

TEST_F(FileBrowserTest, AVolumeNoticeRereadsOnlyTheVolumeList)
{
    XQFileBrowser& browser = Attach();
    RefreshCounter refreshed(browser);
    XMessage notice(kXMsgVolumesChanged);
    // Away from the volume list, a volume notice rebuilds nothing.
    browser.ReceiveMessage(&notice);
    EXPECT_EQ(0, refreshed.count);
    browser.SetPath("Root", true);
    // SetPath("Root") refreshes on its own, so the count is reset to isolate the refresh that the
    // notice causes.
    refreshed.count = 0;
    browser.ReceiveMessage(&notice);
    EXPECT_EQ(1, refreshed.count);
}

TEST_F(FileBrowserTest, LayoutPlacesTheRowsAndColumns)
{
    // Worked layout for a 410 by 360 frame. The list starts below two 33-pixel rows (66), is 400
    // wide, and its columns are 40 (icon), 200 (name) and 140 (date).
    XQFileBrowser& browser = Attach({}, XRect(0, 0, 410, 360));
    XRect const list = browser.GetList()->GetFrame();
    EXPECT_EQ(66, list.top);
    EXPECT_EQ(400, list.right - list.left);
    EXPECT_EQ(40, browser.GetList()->GetColumnWidth(0));
    EXPECT_EQ(200, browser.GetList()->GetColumnWidth(1));
    EXPECT_EQ(140, browser.GetList()->GetColumnWidth(2));
    // The buttons sit in the second row, under the path; the name row over the filter row.
    EXPECT_EQ(33, browser.GetUpButton()->GetFrame().top);
    // Worked values: the filter row's top is 360 - 28 = 332, and the name row is 33 above it at
    // 299. The text box sits 2 lower, at 301, and the list ends 5 above the name row, at 294.
    EXPECT_EQ(360 - 28 - 33 + 2, browser.GetNameTextBox()->GetFrame().top);
    EXPECT_EQ(360 - 28 - 33 - 5, list.bottom);
    EXPECT_EQ(360 - 28, browser.GetFilterPopup()->GetFrame().top);
    EXPECT_EQ(browser.GetUpButton()->GetFrame().left - 5, browser.GetDirTreePopup()->GetFrame().right);

    // Without path, filter and text box, the list rises to the buttons' row (top 33) and runs to 5
    // pixels above the frame's bottom (355). The filter popup is never parented.
    XQFileBrowser& bare = Attach([](XQFileBrowser& b) {
        b.SetHasPath(false);
        b.SetHasFilter(false);
        b.SetHasTextBox(false);
    });
    EXPECT_EQ(33, bare.GetList()->GetFrame().top);
    EXPECT_EQ(355, bare.GetList()->GetFrame().bottom);
    EXPECT_EQ(nullptr, bare.GetFilterPopup()->getParentComponent());
}

// ---- Renaming in place ---------------------------------------------------------------------

class FileBrowserRename : public FileBrowserTest
{
protected:
    // The files are made again on each call, so a case that renamed or removed them starts from
    // the same three entries. A double click on take.wav's name column opens the rename field.
    XQFileBrowser& Start()
    {
        MakeFile("take.wav");
        MakeFile("other.wav");
        MakeFolder("Sub");
        XQFileBrowser& browser = Attach([](XQFileBrowser& b) { b.SetAllowsRenaming(true); });
        browser.DoDoubleClickList(browser.GetList()->GetRow(RowOf("take.wav")), 1);
        return browser;
    }
    // Types the name and ends the edit as Return does (the edit engine tells the field the
    // text was taken), or as Escape and a lost focus do (nothing taken).
    void Type(XQFileBrowser& browser, std::string const& name, bool taken = true)
    {
        // There is a field only while a row is being edited. The ASSERT returns from Type early if
        // none is open.
        XTextEditView* field = browser.GetList()->GetRenameField();
        ASSERT_NE(nullptr, field);
        field->SetText(XUString(name.c_str()));
        if (taken) {
            // The committed message makes the field count the text as taken. Without it,
            // EditComplete below keeps the old name.
            XMessage committed(kXMsgEditCommitted);
            field->ReceiveMessage(&committed);
        }
        // EditComplete ends the edit either way, and the field is gone afterwards.
        browser.GetList()->EditComplete();
    }
};

TEST_F(FileBrowserRename, ADoubleClickOnTheNameOpensTheFieldAndOnTheDateDoesNot)
{
    XQFileBrowser& browser = Start();
    ASSERT_TRUE(browser.IsEditingRow());
    XString text;
    browser.GetList()->GetRenameField()->GetText(text);
    EXPECT_STREQ("take.wav", text.CStr());
    // Taking the unchanged name closes the field without renaming and without showing a box.
    Type(browser, "take.wav"); // unchanged: nothing happens, no message
    EXPECT_FALSE(browser.IsEditingRow());
    EXPECT_EQ(nullptr, browser.GetList()->GetRenameField());

    // Column 2 is the date, and a double click there does not open the field.
    browser.DoDoubleClickList(browser.GetList()->GetRow(RowOf("take.wav")), 2);
    EXPECT_FALSE(browser.IsEditingRow());
}

TEST_F(FileBrowserRename, AGoodNameRenamesOnDiskAndRefreshes)
{
    XQFileBrowser& browser = Start();
    Type(browser, "keeper.wav");
    // The rename happens on disk, and the rebuilt list shows the new name and drops the old one.
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "keeper.wav"));
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "take.wav"));
    EXPECT_NE(-1, RowOf("keeper.wav"));
    EXPECT_EQ(-1, RowOf("take.wav"));
}

TEST_F(FileBrowserRename, AnEditEndedWithoutReturnRenamesNothing)
{
    XQFileBrowser& browser = Start();
    // Passing taken as false ends the edit the way Escape or a lost focus does: the field closes
    // and the disk is left as it was.
    Type(browser, "typed.wav", false);
    EXPECT_FALSE(browser.IsEditingRow());
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "take.wav"));
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "typed.wav"));
}

TEST_F(FileBrowserRename, UnusableOrTakenNamesAreRefusedWithAMessage)
{
    struct Case
    {
        std::string name;
        char const* message;   // the start of the text shown
    };
    // Every case shows a message. The first six cases are refused for the name itself: a blank
    // name, 256 characters against a limit of 255, a ':', a path with '/' or "..", or ".." alone.
    // The last two are refused because an entry of that name exists; the message says whether it
    // is a folder or a file.
    Case const cases[] = {
        {"", "The filename cannot be blank. Please enter a valid filename."},
        {std::string(256, 'n'), "A filename cannot be longer than 255 characters."},
        {"a:b.wav", "A filename cannot contain any of the following characters"},
        {"../escaped.wav", "A filename cannot contain any of the following characters"},
        {"..", "A filename cannot contain any of the following characters"},
        {"Sub", "A folder named \"Sub\" already exists. Please enter a different name."},
        {"other.wav", "A file named \"other.wav\" already exists. Please enter a different name."},
    };
    for (Case const& c : cases) {
        // Each case starts a new browser and edit, because a refusal ends the edit.
        XQFileBrowser& browser = Start();
        // The answerer collects the text of each box that comes up, so the test can check the
        // refusal's message.
        ModalAnswerer answerer;
        Type(browser, c.name);
        ASSERT_EQ(1u, answerer.texts.size()) << c.name;
        // rfind with position 0 matches only at the start, so this checks that the message begins
        // with the case's text.
        EXPECT_EQ(0u, answerer.texts[0].rfind(c.message, 0)) << c.name << ": " << answerer.texts[0];
        EXPECT_TRUE(std::filesystem::exists(m_Folder / "take.wav")) << c.name;
        // Checking "../escaped.wav" in every case shows that no refused name put a file outside
        // the folder.
        EXPECT_FALSE(std::filesystem::exists(m_Folder.Path() + "/../escaped.wav")) << c.name;
        EXPECT_FALSE(browser.IsEditingRow());
        // The browser is dropped before its files are removed, and the files are removed so that
        // the next Start makes them anew.
        m_Browser.reset();
        std::filesystem::remove(m_Folder / "take.wav");
        std::filesystem::remove(m_Folder / "other.wav");
    }
}

// ---- Rows ----------------------------------------------------------------------------------

TEST(FileRow, IconsFollowTheKindOfEntry)
{
    // Only "Sub" is created on disk. The file icons below come from the entries' names, with
    // extensions of any case, and not from files that exist.
    TempFolder folder;
    std::filesystem::create_directories(folder / "Sub");
    struct Case
    {
        XFileEntry entry;
        char const* icon;
        bool volume = false;
    };
    Case const cases[] = {
        {XFileEntry(XString((folder / "take.WAV").c_str())), "FileDialog\\media.png"},
        {XFileEntry(XString((folder / "notes.TXT").c_str())), "FileDialog\\genericFileSmall2.png"},
        {XFileEntry(XString((folder / "README").c_str())), "FileDialog\\genericFileSmall3.png"},
        {XFileEntry(XString((folder / "Sub").c_str())), "FileDialog\\folderSmall.png"},
        {XFileEntry(XString("/media/stick"), kXDriveRemovable), "FileDialog\\usb.png", true},
        {XFileEntry(XString("/"), kXDriveHardDisk), "FileDialog\\hd.png", true},
        {XFileEntry(XString("/media/cd"), kXDriveOpticalDVD), "FileDialog\\cd.png", true},
    };
    for (Case const& c : cases) {
        XFileEntry entry = c.entry;
        // The row is built on a copy of the case's entry, which the loop can change freely.
        // MarkAsVolume switches the icon to one chosen by the drive's kind.
        XFileRow row(&entry, -1);
        if (c.volume)
            row.MarkAsVolume();
        EXPECT_STREQ(c.icon, row.GetIcon()) << entry.GetFullPath().CStr();
        XString field;
        // Field 0 holds the icon's path as its text and is of image type, so the list draws the
        // picture named by that text.
        row.GetFieldText(0, field);
        EXPECT_STREQ(c.icon, field.CStr());
        EXPECT_EQ(XListRow::kImage, row.GetFieldType(0));
    }
}

TEST(FileRow, ARowWithoutEntryAnswersNotAvailable)
{
    XFileRow row(nullptr, -1);
    XString text;
    // Every field, including the out-of-range index 5, answers "-- N/A --" when the row has no
    // entry.
    for (uint32_t field : {0u, 1u, 2u, 5u}) {
        row.GetFieldText(field, text);
        EXPECT_STREQ("-- N/A --", text.CStr());
    }
    EXPECT_STREQ("", row.GetPath());
    EXPECT_FALSE(row.IsDirectory());
    EXPECT_FALSE(row.FileExists());
    // CastToFileRow returns the row itself for a file row and null for any other row type.
    EXPECT_EQ(&row, CastToFileRow(&row));
    XListStringRow other;
    EXPECT_EQ(nullptr, CastToFileRow(&other));
}

TEST_F(FileBrowserTest, SortingByNameMixesFoldersAndFilesIgnoringCase)
{
    MakeFolder("a");
    MakeFile("b.wav");
    MakeFolder("C");
    Attach();
    // Folders are not listed first, and case is ignored: "a", "b.wav", "C" rather than the byte
    // order "C", "a", "b.wav".
    EXPECT_EQ(std::vector<std::string>({"a", "b.wav", "C"}), Names());
}

TEST_F(FileBrowserTest, TheBrowserAsTheToolkitPaintsIt)
{
    MakeFolder("Sessions");
    MakeFolder("Loops");
    MakeFile("take1.wav");
    MakeFile("take2.aiff");
    MakeFile("notes.txt");
    MakeFile("mixdown.mp3");
    // The Wave filter is added but not selected, so all six entries are drawn (two folders and
    // four files), as the final count confirms.
    XQFileBrowser& browser = Attach([](XQFileBrowser& b) { b.AddFilter("Wave Files", "*.wav", false); },
                                    XRect(0, 0, 460, 380));
    browser.GetList()->Select(RowOf("take1.wav"), true);
    // The selection is reported to the browser as well, so the picture shows the browser's
    // reaction to it and not just the highlight.
    browser.ListSelChanged(RowOf("take1.wav"), RowOf("take1.wav"));
    juce::Image const image = m_Window->Snapshot();
    SaveTestImage(image, "dialogs_file_browser");
    EXPECT_EQ(6, browser.GetList()->GetRowCount());
}

TEST_F(FileBrowserTest, HeldRowsOutliveARebuild)
{
    MakeFile("take.wav");
    XQFileBrowser& browser = Attach();
    // HoldRows keeps the current row objects alive through a Refresh, so the pointer taken below
    // still points to a live row after the rebuild.
    browser.HoldRows();
    XFileRow* row = CastToFileRow(browser.GetList()->GetRow(0));
    ASSERT_NE(nullptr, row);
    browser.Refresh();
    // The row a copy or a delete still reads answers as before (the sanitizer build
    // catches a freed one).
    EXPECT_EQ(m_Path + "take.wav", row->GetPath());
    // Each HoldRows is paired with a ReleaseRows.
    browser.ReleaseRows();
}
