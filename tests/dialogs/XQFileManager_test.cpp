// The file manager on real temporary folders: where its children go, which buttons each
// pane's selection turns on, copy, move and delete between its two browsers, unmounting
// stand-in volumes, and the backup posting its disc images (rendered to
// <build>/test-images/dialogs_filemanager.png); what a refused delete and a refused restore
// say (the restore's box: dialogs_filemanager_restore_refused.png).

#include "BoxAnswerer.h"
#include "FileBrowserTestSupport.h"
#include "JobRecorder.h"
#include "StandInVolumes.h"

#include "gui/controls/XButton.h"
#include "gui/controls/XMeterStick.h"
#include "gui/dialogs/XDiskImage.h"
#include "gui/dialogs/XFileBackup.h"
#include "gui/dialogs/XQFileManager.h"
#include "gui/dialogs/XQProgressDialog.h"
#include "gui/dialogs/XUnmountSequence.h"
#include "gui/lists/ListPainter.h"
#include "gui/lists/XListContainer.h"
#include "gui/views/XFont.h"
#include "gui/views/XQPopupWindow.h"
#include "gui/views/XQViewFactory.h"
#include "tests/runtime/ChildRun.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A backup job whose discs hold 4000 bytes, so that two small files need two.
class TwoDiscBackup : public XFileBackup
{
public:
    // The job's name gives its images their folder names: disc 1 is K52_Backup_00 and disc 2 is
    // K52_Backup_01, as the restore tests insert them.
    TwoDiscBackup() : XFileBackup(XString("K52_Backup")) {}
    // The destructor waits for any work still running, so the job is not destroyed under its own
    // worker.
    ~TwoDiscBackup() override { WaitUntilFinished(); }

protected:
    // A 4000-byte disc holds a single 3000-byte file but not two, so the restore tests get one
    // file per disc.
    double GetImageCapacity() const override { return 4000.0; }
};

class FileManagerTest : public FileBrowserTest
{
protected:
    void TearDown() override
    {
        // The manager is destroyed before the base class's teardown runs.
        m_Manager.reset();
        FileBrowserTest::TearDown();
    }

    // A manager on the source folder (the destination browser on the destination folder),
    // configured by the description, attached to a window.
    XQFileManager& Attach(XMessage desc = XMessage(), XRect frame = XRect(0, 0, 700, 420),
                          std::string const& sourcePath = "", std::string const& destPath = "")
    {
        // The window is sized to the frame's right and bottom edges, so a frame at the origin
        // fills it exactly.
        m_Window = std::make_unique<TestWindow>(XRect(0, 0, frame.right, frame.bottom), SkinColor("windowBackground"));
        std::string const source = sourcePath.empty() ? m_Path : sourcePath;
        // The four false flags are the defaults; the description parsed below decides which
        // buttons exist.
        m_Manager = std::make_unique<XQFileManager>(source.c_str(), false, false, false, false);
        desc.AddRect("frame", frame);
        m_Manager->ParseDesc(desc);
        // The destination browser is placed only after ParseDesc, and an empty destPath means the
        // destination folder with a trailing '/'.
        m_Manager->GetDestBrowser()->SetPath((destPath.empty() ? m_Dest.Path() + "/" : destPath).c_str(), true);
        m_Window->AddChild(m_Manager.get());
        return *m_Manager;
    }

    // The backup info file named here is "backup.dat". This is the file whose presence on a disc
    // switches Restore on.
    static XMessage Flags(bool burn, bool share, bool unmount, bool sizes = false)
    {
        XMessage desc;
        desc.AddBool("hasBurnButton", burn);
        desc.AddBool("hasShareButton", share);
        desc.AddBool("hasUnmountButton", unmount);
        desc.AddBool("hasSelectedSizes", sizes);
        desc.AddString("backupInfoFile", "backup.dat");
        return desc;
    }

    // Selects the rows of the browser by their names, as the user does after activating it.
    static void Select(XQFileBrowser& browser, std::vector<std::string> const& names)
    {
        // Activation comes first, because activating a pane clears the other pane's selection and
        // makes this pane the one the buttons act on.
        browser.GetList()->EmitActivated(true);
        XListView* list = browser.GetList();
        // Rows are matched by the text in field 1, the name column. A volume row's field 1 holds
        // its mount point, so volumes are selected by their paths. Select(i, false) adds to the
        // selection: two matches give two selected rows.
        for (int32_t i = 0; i < list->GetRowCount(); ++i)
        {
            XString text;
            list->GetRow(i)->GetFieldText(1, text);
            for (std::string const& name : names)
                if (name == text.CStr())
                    list->Select(i, false);
        }
    }

    // A button that was never made counts as off, so an absent button and a disabled one compare
    // the same.
    static bool On(XButton* button) { return button != nullptr && button->IsEnabled(); }

    // Backs the files of the source folder up into images of two discs of 4000 bytes each,
    // each image a folder of the given folder.
    void BackUp(std::vector<char const*> const& names, TempFolder const& images)
    {
        TwoDiscBackup job;
        JobRecorder heard;
        heard.Watch(job);
        for (char const* name : names)
            job.AddFile(XFileEntry(XString((m_Folder / name).c_str())));
        job.PrepareForBackup();
        ASSERT_EQ("succeeded", heard.Outcome(job));
        job.BuildDiskImages();
        ASSERT_EQ("succeeded", heard.Outcome(job));
        job.SetBackupInfoFile(XString("backup.dat"));
        job.PerformBackup(XString(images.Path().c_str()), nullptr);
        ASSERT_EQ("succeeded", heard.Outcome(job));
    }

    // Puts the image into the drive, in place of the disc that was there.
    static void Insert(std::string const& drive, TempFolder const& images, char const* image)
    {
        // The drive is emptied first, so only the chosen image is present. The copy then places
        // the image folder's contents at the drive's root.
        for (auto const& item : std::filesystem::directory_iterator(drive))
            std::filesystem::remove_all(item.path());
        std::filesystem::copy(images / image, drive, std::filesystem::copy_options::recursive);
    }

    // The name column of a pane's rows, in list order.
    static std::vector<std::string> PaneNames(XQFileBrowser& browser)
    {
        // Field 1 is read in list order, so a comparison also checks the order in which the pane
        // shows names.
        std::vector<std::string> names;
        XListView* list = browser.GetList();
        for (int32_t i = 0; i < list->GetRowCount(); ++i)
        {
            XString text;
            list->GetRow(i)->GetFieldText(1, text);
            names.push_back(text.CStr());
        }
        return names;
    }
    // What the folder holds, in the panes' order (by name, case aside).
    static std::vector<std::string> NamesOnDisk(std::string const& folder)
    {
        std::vector<std::string> names;
        for (auto const& item : std::filesystem::directory_iterator(folder))
            names.push_back(item.path().filename().string());
        // strcasecmp orders names as the panes do, so that NamesOnDisk and PaneNames can be
        // compared directly.
        std::sort(names.begin(), names.end(),
                  [](std::string const& a, std::string const& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
        return names;
    }
    static size_t SelectedCount(XQFileBrowser& browser)
    {
        size_t count = 0;
        for (int32_t i = 0; i < browser.GetList()->GetRowCount(); ++i)
            count += browser.GetList()->IsSelected(i) ? 1 : 0;
        return count;
    }

    TempFolder m_Dest;
    std::unique_ptr<XQFileManager> m_Manager;
};

TEST_F(FileManagerTest, TheFactoryMakesItAndTheDescriptionSetsItsOptions)
{
    // Made by the factory with no description, the manager starts at "Root" with every optional
    // part off.
    std::unique_ptr<XQView> made(XQViewFactory::CreateView("FileManager"));
    auto* manager = dynamic_cast<XQFileManager*>(made.get());
    ASSERT_NE(nullptr, manager);
    EXPECT_STREQ("Root", manager->GetSourceBrowser()->GetPath());
    EXPECT_FALSE(manager->HasBurnButton() || manager->HasShareButton() || manager->HasUnmountButton() ||
                 manager->HasSelectedSizes());

    XMessage desc = Flags(true, true, false, true);
    desc.AddInt32("buttonHeight", 24);
    desc.AddInt32("sizeGraphHeight", 40);
    manager->ParseDesc(desc);
    EXPECT_TRUE(manager->HasBurnButton() && manager->HasShareButton() && manager->HasSelectedSizes());
    EXPECT_FALSE(manager->HasUnmountButton());
    EXPECT_EQ(24, manager->GetButtonHeight());
    // A key left out of the description leaves its value unchanged. The button width stays at 100.
    EXPECT_EQ(100, manager->GetButtonWidth());   // absent: as it was
    EXPECT_EQ(40, manager->GetSizeGraphHeight());
    EXPECT_STREQ("backup.dat", manager->GetBackupInfoFile().CStr());
}

TEST_F(FileManagerTest, TheButtonColumnSitsBetweenThePanesAndHoldsWhatTheFlagsAsk)
{
    struct Case
    {
        bool burn, share, unmount, sizes;
        // Worked example: 420 - 7 x 28 = 224. With no button flags, 224 / 4 = 56. With one flag
        // (unmount only, or burn only), 224 / 5 = 44. With all three, 224 / 7 = 32. The size
        // meters do not count as a flag.
        int32_t firstTop;       // (420 - 7 x 28) / (4 + flags)
        int32_t unmountTop;     // -1: no such button
        int32_t backupTop;
    } const cases[] = {
        {false, false, false, false, 56, -1, -1},
        {false, false, true, false, 44, 44 + 10 * 28, -1},
        {true, true, true, false, 32, 32 + 11 * 28, 32 + 13 * 28},
        {true, false, false, true, 44, -1, 44 + 11 * 28},
    };
    for (Case const& c : cases)
    {
        // The trace labels each case by its four flags, so a failure shows which case it came
        // from.
        SCOPED_TRACE(testing::Message() << c.burn << c.share << c.unmount << c.sizes);
        XQFileManager& manager = Attach(Flags(c.burn, c.share, c.unmount, c.sizes));
        // Pane width 700 / 2 - 100 / 2 = 300; the panes end above the meters' strip.
        int32_t const bottom = c.sizes ? 390 : 420;
        EXPECT_EQ(XRect(0, 0, 300, bottom), manager.GetSourceBrowser()->GetFrame());
        EXPECT_EQ(XRect(400, 0, 700, bottom), manager.GetDestBrowser()->GetFrame());
        // The button column runs from 310 to 390, 10 pixels in from each pane. The copy button
        // sits one 28-pixel row below firstTop; for example, 84 to 112 in the first case.
        EXPECT_EQ(XRect(310, c.firstTop + 28, 390, c.firstTop + 56), manager.GetCopyToDestButton()->GetFrame());
        EXPECT_EQ(c.firstTop + 6 * 28, manager.GetMoveToSourceButton()->GetFrame().top);
        EXPECT_EQ(c.firstTop + 8 * 28, manager.GetDeleteButton()->GetFrame().top);
        EXPECT_EQ(c.share, manager.GetShareButton() != nullptr);
        EXPECT_EQ(c.unmountTop, manager.GetUnmountButton() ? manager.GetUnmountButton()->GetFrame().top : -1);
        EXPECT_EQ(c.backupTop, manager.GetBackupButton() ? manager.GetBackupButton()->GetFrame().top : -1);
        EXPECT_EQ(c.burn, manager.GetRestoreButton() != nullptr);
        ASSERT_EQ(c.sizes, manager.GetSizeMeter(true) != nullptr);
        if (c.sizes)
        {
            // Each meter is inset 4 pixels from its pane's sides and sits in the 30-pixel strip
            // below the panes (400 to 418).
            EXPECT_EQ(XRect(4, 400, 296, 418), manager.GetSizeMeter(true)->GetFrame());
            EXPECT_EQ(XRect(404, 400, 696, 418), manager.GetSizeMeter(false)->GetFrame());
        }
        // Until a selection nothing can be done, and every button says so.
        EXPECT_FALSE(On(manager.GetCopyToDestButton()) || On(manager.GetMoveToSourceButton()) ||
                     On(manager.GetDeleteButton()) || On(manager.GetUnmountButton()) ||
                     On(manager.GetBackupButton()) || On(manager.GetRestoreButton()) || On(manager.GetShareButton()));
    }
}

TEST_F(FileManagerTest, APanesSelectionDecidesTheButtons)
{
    MakeFile("take.wav");
    XQFileManager& manager = Attach(Flags(true, true, true));
    // A plain file in the source pane turns on the copy and move buttons toward the destination,
    // plus delete, backup and share. It leaves unmount off (not a volume) and restore off (no
    // backup disc).
    Select(*manager.GetSourceBrowser(), {"take.wav"});
    EXPECT_EQ(manager.GetSourceBrowser(), manager.GetActiveBrowser());
    EXPECT_TRUE(On(manager.GetCopyToDestButton()) && On(manager.GetMoveToDestButton()));
    EXPECT_FALSE(On(manager.GetCopyToSourceButton()) || On(manager.GetMoveToSourceButton()));
    EXPECT_TRUE(On(manager.GetDeleteButton()) && On(manager.GetBackupButton()) && On(manager.GetShareButton()));
    EXPECT_FALSE(On(manager.GetUnmountButton()) || On(manager.GetRestoreButton()));

    // Activating the other pane clears this one's selection, and with it its buttons.
    manager.GetDestBrowser()->GetList()->EmitActivated(true);
    EXPECT_EQ(manager.GetDestBrowser(), manager.GetActiveBrowser());
    EXPECT_EQ(-1, manager.GetSourceBrowser()->GetList()->GetFirstSelected());
    EXPECT_FALSE(On(manager.GetCopyToDestButton()) || On(manager.GetDeleteButton()) || On(manager.GetBackupButton()) ||
                 On(manager.GetShareButton()));
}

TEST_F(FileManagerTest, AButtonIsOnOnlyWhileItCanDoSomething)
{
    MakeFile("take.wav");
    MakeFile("mix.wav");
    XQFileManager& manager = Attach(Flags(true, true, false));
    XQFileBrowser& source = *manager.GetSourceBrowser();
    // The lambda lists the labels of the buttons that are on. A failure then shows exactly which
    // buttons differ.
    auto const onButtons = [&] {
        std::vector<std::string> on;
        std::pair<char const*, XButton*> const buttons[] = {
            {"copy>>", manager.GetCopyToDestButton()}, {"copy<<", manager.GetCopyToSourceButton()},
            {"move>>", manager.GetMoveToDestButton()}, {"move<<", manager.GetMoveToSourceButton()},
            {"delete", manager.GetDeleteButton()},     {"backup", manager.GetBackupButton()},
            {"restore", manager.GetRestoreButton()},   {"share", manager.GetShareButton()}};
        for (auto const& [name, button] : buttons)
            if (On(button))
                on.push_back(name);
        return on;
    };
    EXPECT_EQ(std::vector<std::string>{}, onButtons());

    // Activating a pane alone selects nothing.
    source.GetList()->EmitActivated(true);
    EXPECT_EQ(std::vector<std::string>{}, onButtons());

    Select(source, {"take.wav"});
    EXPECT_EQ((std::vector<std::string>{"copy>>", "move>>", "delete", "backup", "share"}), onButtons());

    // What was deleted is gone from the list, and with it the selection the buttons needed.
    BoxAnswerer answers;
    manager.Delete();
    ASSERT_FALSE(TempFolder::Exists(m_Folder / "take.wav"));
    EXPECT_EQ(std::vector<std::string>{}, onButtons());

    // A move leaves nothing selected in either pane.
    Select(source, {"mix.wav"});
    // After the move, neither pane keeps a selection, so every button is off again.
    manager.MoveToDest();
    ASSERT_TRUE(TempFolder::Exists(m_Dest / "mix.wav"));
    EXPECT_EQ(std::vector<std::string>{}, onButtons());
}

TEST_F(FileManagerTest, RestoreIsOnWhileTheActivePaneShowsABackupDisc)
{
    StandInVolumes drives;
    std::string const cd = drives.Path("CD");
    // A backup.dat at the disc's root marks it as a backup disc. Its name matches the
    // backupInfoFile set by Flags.
    TempFolder::Write(cd + "/backup.dat", "<backup numDisks=\"1\"/>");
    XQFileManager& manager = Attach(Flags(true, false, false), XRect(0, 0, 700, 420), m_Path, cd + "/");
    EXPECT_FALSE(On(manager.GetRestoreButton())) << "no pane active yet: Restore would do nothing";
    // Restore follows the active pane. It is on only while the pane showing the disc is active,
    // and it goes off again when the other pane is activated.
    manager.GetDestBrowser()->GetList()->EmitActivated(true);
    EXPECT_TRUE(On(manager.GetRestoreButton()));
    manager.GetSourceBrowser()->GetList()->EmitActivated(true);
    EXPECT_FALSE(On(manager.GetRestoreButton()));
}

TEST_F(FileManagerTest, ThePanesShowWholeDates)
{
    MakeFile("take.wav");
    XQFileManager& manager = Attach();
    for (XQFileBrowser* pane : {manager.GetSourceBrowser(), manager.GetDestBrowser()})
    {
        XListView& list = *pane->GetList();
        // The name column is never narrower than a quarter of its list.
        EXPECT_GE(list.GetColumnWidth(1), list.Width() / 4) << "the names keep a quarter";
    }
    XListView& list = *manager.GetSourceBrowser()->GetList();
    ASSERT_EQ(1, list.GetRowCount());
    XString date;
    list.GetRow(0)->GetFieldText(2, date);
    // Widths are measured with the same font the list rows are drawn with, so "fits" means fits as
    // drawn.
    XFont* font = GetListRowFont();
    ASSERT_NE(nullptr, font);
    // The text starts 5 pixels into its column.
    EXPECT_LE(5 + font->GetTextWidth(XUString(date), false), list.GetColumnWidth(2)) << date.CStr();
    // The widest date of all: a two-digit day, the widest month, the widest hours.
    EXPECT_LE(5 + font->GetTextWidth(XUString("28 Sep 2028 12:58:58pm"), false), list.GetColumnWidth(2));
}

TEST_F(FileManagerTest, UnmountIsOfferedOnlyForRemovableVolumes)
{
    StandInVolumes drives;
    // The source pane opens at "Root", so its rows are volumes, named by their mount points.
    XQFileManager& manager = Attach(Flags(false, false, true), XRect(0, 0, 700, 420), "Root");
    struct Case
    {
        std::vector<std::string> volumes;
        bool unmount;
    } const cases[] = {
        {{"Card A"}, true},
        {{"Card A", "Floppy"}, true},
        {{"Card A", "Disk"}, false},
        {{"CD"}, false},
    };
    XQFileBrowser& source = *manager.GetSourceBrowser();
    for (Case const& c : cases)
    {
        // The earlier case's selection is cleared first, so each case selects only its own
        // volumes.
        source.ListDeselect();
        std::vector<std::string> paths;   // the drive list names volumes by their mount points
        for (std::string const& name : c.volumes)
            paths.push_back(drives.Path(name.c_str()));
        Select(source, paths);
        EXPECT_EQ(c.unmount, On(manager.GetUnmountButton())) << paths.front();
        EXPECT_FALSE(On(manager.GetDeleteButton()));   // a drive is never deleted
    }
}

TEST_F(FileManagerTest, UnmountStopsAtTheFirstRefusalAndSaysSo)
{
    StandInVolumes drives;
    // Card A refuses to unmount. Because it is selected before Card B, the unmount stops at the
    // first volume.
    drives.Refuse("Card A");
    XQFileManager& manager = Attach(Flags(false, false, true), XRect(0, 0, 700, 420), "Root");
    Select(*manager.GetSourceBrowser(), {drives.Path("Card A"), drives.Path("Card B")});
    ASSERT_TRUE(On(manager.GetUnmountButton()));
    BoxAnswerer answers;
    manager.Unmount();
    // Only Card A was asked: Card B is never attempted after the refusal, and a single box reports
    // it.
    EXPECT_EQ(drives.Path("Card A") + "\n", drives.Asked());
    ASSERT_EQ(1u, answers.texts.size());
    EXPECT_EQ(kUnmountErrorText, answers.texts[0]);
}

TEST_F(FileManagerTest, CopyMoveAndDeleteWorkBetweenThePanes)
{
    MakeFile("take.wav", "take");
    MakeFile("mix.wav", "mix");
    XQFileManager& manager = Attach();
    XQFileBrowser& source = *manager.GetSourceBrowser();
    XQFileBrowser& dest = *manager.GetDestBrowser();
    BoxAnswerer answers;

    Select(source, {"take.wav"});
    // A copy leaves the source file in place, and its contents arrive unchanged.
    manager.CopyToDest();
    EXPECT_EQ("take", TempFolder::Read(m_Dest / "take.wav"));
    EXPECT_TRUE(TempFolder::Exists(m_Folder / "take.wav"));

    Select(source, {"mix.wav"});
    manager.MoveToDest();
    EXPECT_EQ("mix", TempFolder::Read(m_Dest / "mix.wav"));
    EXPECT_FALSE(TempFolder::Exists(m_Folder / "mix.wav"));

    // Back the other way, and the destination pane lists what arrived.
    dest.Refresh();
    Select(dest, {"mix.wav"});
    manager.CopyToSource();
    EXPECT_EQ("mix", TempFolder::Read(m_Folder / "mix.wav"));

    source.Refresh();
    Select(source, {"take.wav"});
    manager.Delete();   // asks first; Return says yes
    EXPECT_FALSE(TempFolder::Exists(m_Folder / "take.wav"));
    EXPECT_TRUE(TempFolder::Exists(m_Dest / "take.wav"));

    // Nothing goes to or comes from the list of volumes, and that is no error.
    auto const inDest = [&] { return std::distance(std::filesystem::directory_iterator(m_Dest.Path()), {}); };
    auto const before = inDest();
    source.SetPath("Root", true);
    // Row 0 at "Root" is a volume. Copying it is skipped without an "Error" box, though boxes with
    // other titles would still pass.
    source.GetList()->Select(0, true);
    manager.CopyToDest();
    EXPECT_EQ(before, inDest());
    EXPECT_TRUE(std::find(answers.titles.begin(), answers.titles.end(), "Error") == answers.titles.end());
}

TEST_F(FileManagerTest, AfterAMoveNeitherPaneListsWhatIsNoLongerThere)
{
    MakeFile("take.wav", "take");
    MakeFile("mix.wav", "mix");
    XQFileManager& manager = Attach();
    BoxAnswerer answers;
    Select(*manager.GetSourceBrowser(), {"mix.wav"});
    manager.MoveToDest();
    ASSERT_FALSE(TempFolder::Exists(m_Folder / "mix.wav"));
    // A move updates both panes: the source no longer lists the file and the destination lists it,
    // without a manual refresh.
    EXPECT_EQ((std::vector<std::string>{"take.wav"}), PaneNames(*manager.GetSourceBrowser()));
    EXPECT_EQ((std::vector<std::string>{"mix.wav"}), PaneNames(*manager.GetDestBrowser()));

    // A copy leaves its source where it was, and its pane as it was.
    Select(*manager.GetSourceBrowser(), {"take.wav"});
    manager.CopyToDest();
    EXPECT_EQ((std::vector<std::string>{"take.wav"}), PaneNames(*manager.GetSourceBrowser()));
    EXPECT_EQ((std::vector<std::string>{"mix.wav", "take.wav"}), PaneNames(*manager.GetDestBrowser()));
}

TEST_F(FileManagerTest, ASelectionWithARowThatNamesNoFileCopiesNothingAndSaysSo)
{
    MakeFile("take.wav", "take");
    XQFileManager& manager = Attach();
    XQFileBrowser& source = *manager.GetSourceBrowser();
    // Both strings are "stray", so field 1, which Select matches on, reads "stray" just like a
    // file's name.
    XListStringRow stray;   // a row a program put into the pane's list
    stray.AppendString("stray", XListRow::kText);
    stray.AppendString("stray", XListRow::kText);
    source.GetList()->InsertRow(&stray, true);
    Select(source, {"take.wav", "stray"});
    ASSERT_EQ(2u, SelectedCount(source));
    // One row without a file makes the whole copy fail: take.wav is not copied either.
    EXPECT_EQ(kXErrFailed, manager.GetDestBrowser()->CopySelectedItems(&source, false));

    BoxAnswerer answers;
    manager.CopyToDest();
    EXPECT_FALSE(TempFolder::Exists(m_Dest / "take.wav"));
    // Through the manager, the failure becomes a single "Error" box with a fixed message.
    EXPECT_EQ((std::vector<std::string>{"Error"}), answers.titles);
    EXPECT_EQ((std::vector<std::string>{"Could not complete copy operation because of an error."}), answers.texts);
    source.GetList()->Clear();   // the row goes before the list does
}

TEST_F(FileManagerTest, BackupPostsTheDiscImagesToTheApplication)
{
    // StandInVolumes supplies a CD drive. Without a burner, Burn only reports that there is none
    // (see the test below).
    StandInVolumes drives;   // with a CD drive to burn on
    MakeFile("take.wav", "take");
    MakeFolder("Mix");
    MakeFile("Mix/final.wav", "final");
    XQFileManager& manager = Attach(Flags(true, false, false));
    MessageCatcher catcher;
    // The burn request is posted to the application. The catcher is added as an echo target for
    // that message, and Turn() below delivers it.
    TestApp().AddEchoTarget(&catcher, kXMsgBurnDiscImages);
    Select(*manager.GetSourceBrowser(), {"take.wav", "Mix"});
    BoxAnswerer answers;
    manager.Burn();
    Turn();
    // The catcher is removed both as an echo target and as a handler, so it is no longer
    // referenced by the application after this test.
    TestApp().RemoveEchoTarget(&catcher);
    TestApp().RemoveHandler(&catcher);
    ASSERT_EQ(1u, catcher.messages.size()) << (answers.texts.empty() ? "" : answers.texts.back());
    void* pointer = nullptr;
    ASSERT_EQ(kXNoErr, catcher.messages[0].FindPointer("discImage", &pointer));
    auto* image = static_cast<XDiskImage*>(pointer);
    // take.wav (4 bytes) and Mix/final.wav (5 bytes) fit on one disc, so that one image holds both
    // files.
    EXPECT_EQ(2, static_cast<int>(image->GetFiles().GetCount()));
    EXPECT_NE(kXNoErr, catcher.messages[0].FindPointer("discImage", &pointer, 1));   // one image: no question
    // Prepared, a medium chosen, built; one image asks nothing more.
    EXPECT_EQ((std::vector<std::string>{"Preparing to Burn...", "Burn Options", "Building Disk Images..."}), answers.seen);
}

TEST_F(FileManagerTest, BackupTellsWhatItLeavesOutBeforeItStarts)
{
    StandInVolumes drives;
    MakeFile("take.wav", "take");
    MakeFolder("Mix");
    MakeFile("Mix/final.wav", "final");
    // Four kinds of entry are set up under Mix: a pipe, a link whose target does not exist, a name
    // containing a backslash, and a second hard link to take.wav.
    ASSERT_EQ(mkfifo((m_Path + "Mix/pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink((m_Path + "Mix/gone").c_str(), (m_Path + "Mix/broken").c_str()), 0);
    MakeFile("Mix/back\\slash.wav", "an index can't name it");
    ASSERT_EQ(link((m_Path + "take.wav").c_str(), (m_Path + "Mix/take again.wav").c_str()), 0);
    XQFileManager& manager = Attach(Flags(true, false, false));
    MessageCatcher catcher;
    TestApp().AddEchoTarget(&catcher, kXMsgBurnDiscImages);
    Select(*manager.GetSourceBrowser(), {"take.wav", "Mix"});
    BoxAnswerer answers;
    manager.Burn();
    Turn();
    TestApp().RemoveEchoTarget(&catcher);
    TestApp().RemoveHandler(&catcher);
    // The "Backup..." box comes right after preparing, before the medium is chosen.
    EXPECT_EQ((std::vector<std::string>{"Preparing to Burn...", "Backup...", "Burn Options", "Building Disk Images..."}),
              answers.seen);
    ASSERT_FALSE(answers.texts.empty());
    std::string const& told = answers.texts.front();
    EXPECT_NE(told.find(m_Path + "Mix/broken (a link that leads nowhere)"), std::string::npos) << told;
    EXPECT_NE(told.find(m_Path + "Mix/pipe (a pipe)"), std::string::npos) << told;
    EXPECT_NE(told.find(m_Path + "Mix/back\\slash.wav (its name holds a backslash"), std::string::npos) << told;
    // Hard links are stored, but each name as a copy of its own: the user is told so.
    EXPECT_NE(told.find("hard links"), std::string::npos) << told;
    EXPECT_NE(told.find(m_Path + "Mix/take again.wav"), std::string::npos) << told;
    // Continuing backs up the rest.
    ASSERT_EQ(1u, catcher.messages.size()) << (answers.texts.empty() ? "" : answers.texts.back());
    void* pointer = nullptr;
    ASSERT_EQ(kXNoErr, catcher.messages[0].FindPointer("discImage", &pointer));
    // Three files are stored: take.wav, Mix/final.wav, and Mix/take again.wav as its own copy. The
    // pipe, the broken link and the backslashed name are left out.
    EXPECT_EQ(3, static_cast<int>(static_cast<XDiskImage*>(pointer)->GetFiles().GetCount()));
}

TEST_F(FileManagerTest, SharingPostsTheActivePanesFile)
{
    MakeFile("take.wav");
    XQFileManager& manager = Attach(Flags(false, true, false));
    MessageCatcher catcher;
    TestApp().AddEchoTarget(&catcher, kXMsgShareFile);
    // With no active pane, Share posts nothing; the single message caught comes from the second
    // call.
    manager.Share();   // no pane active yet: nothing
    Select(*manager.GetSourceBrowser(), {"take.wav"});
    manager.Share();
    Turn();
    TestApp().RemoveEchoTarget(&catcher);
    TestApp().RemoveHandler(&catcher);
    ASSERT_EQ(1u, catcher.messages.size());
    char const* path = nullptr;
    ASSERT_EQ(kXNoErr, catcher.messages[0].FindString("filePath", &path));
    // The message carries the selected file's full path.
    EXPECT_EQ(m_Path + "take.wav", path);
}

TEST_F(FileManagerTest, BackupWithoutABurnerOrASelectionSaysWhy)
{
    MakeFile("take.wav");
    XQFileManager& manager = Attach(Flags(true, false, false));
    // With no pane active, Burn does nothing. The answerer is created only after this call, so any
    // box here would not be answered.
    manager.Burn();   // no pane active yet: nothing
    BoxAnswerer answers;
    Select(*manager.GetSourceBrowser(), {"take.wav"});
    // A selection is present but no burnable drive exists yet, so this call gives the first
    // message.
    manager.Burn();
    {
        StandInVolumes drives;
        manager.GetSourceBrowser()->ListDeselect();
        // Now a drive exists, but the selection is cleared, so this call gives the second message.
        // The drives are dropped again when the block ends.
        manager.Burn();
    }
    EXPECT_EQ((std::vector<std::string>{"There are no burnable CD or DVD drives in the system.",
                                        "You didn't select any files or folders to burn."}),
              answers.texts);
}

TEST_F(FileManagerTest, RestoreAsksForEachDiscInTurn)
{
    // Each file is 3000 bytes, and two of them exceed the 4000-byte disc, so the backup spans two
    // discs with one file on each.
    std::string const a(3000, 'a'), b(3000, 'b');
    MakeFile("a.wav", a.c_str());
    MakeFile("b.wav", b.c_str());
    TempFolder images;
    BackUp({"a.wav", "b.wav"}, images);
    std::filesystem::remove(m_Folder / "a.wav");
    std::filesystem::remove(m_Folder / "b.wav");

    // The drive "CD" holds one disc image at a time; disc 2 is in it first.
    StandInVolumes drives;
    std::string const cd = drives.Path("CD");
    auto const insert = [&](char const* image) { Insert(cd, images, image); };
    // Disc 2 (_01) is in the drive first, so the restore must ask for disc 1 before it can start.
    insert("K52_Backup_01");
    XQFileManager& manager = Attach(Flags(true, false, false), XRect(0, 0, 700, 420), m_Path, cd + "/");
    manager.GetDestBrowser()->GetList()->EmitActivated(true);
    EXPECT_TRUE(On(manager.GetRestoreButton()));

    BoxAnswerer answers;
    int restoredAtSecondPrompt = -1;
    // Each prompt is answered by putting the disc it asks for into the drive. At the second
    // prompt, the bool sum counts the files restored so far.
    answers.onBox = [&](std::string const& text) {
        if (text == "Please insert disk 1 of the restore set...")
            insert("K52_Backup_00");
        if (text == "Please insert disk 2 of the restore set...")
        {
            restoredAtSecondPrompt = TempFolder::Exists(m_Folder / "a.wav") + TempFolder::Exists(m_Folder / "b.wav");
            insert("K52_Backup_01");
        }
    };
    manager.Restore();
    EXPECT_EQ((std::vector<std::string>{"Please insert disk 1 of the restore set...",
                                        "Please insert disk 2 of the restore set..."}),
              answers.texts);
    // Exactly one file was back by the time disc 2 was asked for. Disc 1 is restored in full
    // before disc 2 is requested.
    EXPECT_EQ(1, restoredAtSecondPrompt);
    EXPECT_EQ(a, TempFolder::Read(m_Folder / "a.wav"));
    EXPECT_EQ(b, TempFolder::Read(m_Folder / "b.wav"));
}

TEST_F(FileManagerTest, RestoreAsksBeforeReplacingFilesChangedSinceTheBackupAndCancelKeepsThem)
{
    // Disc 1 holds a.wav and b.wav, disc 2 c.wav. Since the backup, a.wav and b.wav were
    // edited, c.wav deleted and new.wav added.
    std::string const a(1000, 'a'), b(1200, 'b'), c(3000, 'c');
    MakeFile("a.wav", a.c_str());
    MakeFile("b.wav", b.c_str());
    MakeFile("c.wav", c.c_str());
    TempFolder images;
    BackUp({"a.wav", "b.wav", "c.wav"}, images);
    // The question counts the files that differ (a.wav and b.wav) and names the first of them.
    // c.wav is missing and new.wav was not in the backup, so neither is counted.
    std::string const question = "2 files differ from their copies in the backup, the first of them \"" +
                                 (m_Folder / "a.wav") +
                                 "\". Restoring replaces them with the backup's versions.\r\n\r\nReplace them?";
    struct Case
    {
        char const* answer;
        std::vector<std::string> asked;
        std::map<std::string, std::string> after;   // the folder's files afterwards
    };
    // Cancel leaves the edited files and new.wav untouched, and the restore never asks for disc 2.
    // OK restores a, b and c and keeps new.wav.
    Case const cases[] = {
        {"Cancel", {question}, {{"a.wav", "edited a"}, {"b.wav", "edited b"}, {"new.wav", "new"}}},
        {"OK",
         {question, "Please insert disk 2 of the restore set..."},
         {{"a.wav", a}, {"b.wav", b}, {"c.wav", c}, {"new.wav", "new"}}},
    };
    StandInVolumes drives;
    std::string const cd = drives.Path("CD");
    for (Case const& answer : cases)
    {
        // Each case resets the folder to its state after the edits and puts disc 1 back in the
        // drive, so both answers start from the same state.
        MakeFile("a.wav", "edited a");
        MakeFile("b.wav", "edited b");
        std::filesystem::remove(m_Folder / "c.wav");
        MakeFile("new.wav", "new");
        Insert(cd, images, "K52_Backup_00");
        XQFileManager& manager = Attach(Flags(true, false, false), XRect(0, 0, 700, 420), m_Path, cd + "/");
        manager.GetDestBrowser()->GetList()->EmitActivated(true);

        BoxAnswerer answers;
        // Only the replace question is declined, and only in the Cancel case. Every other box is
        // accepted.
        answers.declines = [&](std::string const& text) { return text == question && answer.answer[0] == 'C'; };
        answers.onBox = [&](std::string const& text) {
            if (text == "Please insert disk 2 of the restore set...")
                Insert(cd, images, "K52_Backup_01");
        };
        manager.Restore();
        EXPECT_EQ(answer.asked, answers.texts) << answer.answer;
        std::map<std::string, std::string> files;
        for (auto const& item : std::filesystem::directory_iterator(m_Folder.Path()))
            files[item.path().filename().string()] = TempFolder::Read(item.path().string());
        EXPECT_EQ(answer.after, files) << answer.answer;
        // Both panes show what is on disk now.
        EXPECT_EQ(NamesOnDisk(m_Folder.Path()), PaneNames(*manager.GetSourceBrowser())) << answer.answer;
        EXPECT_EQ(NamesOnDisk(cd), PaneNames(*manager.GetDestBrowser())) << answer.answer;
        // The manager is dropped before the next case attaches a new one.
        m_Manager.reset();
    }
}

TEST_F(FileManagerTest, ARestoreIntoAFolderThatRefusesItSaysWhatFailedAndWhy)
{
    MakeFile("a.wav", "a");
    TempFolder images;
    BackUp({"a.wav"}, images);
    std::filesystem::remove(m_Folder / "a.wav");
    StandInVolumes drives;
    std::string const cd = drives.Path("CD");
    Insert(cd, images, "K52_Backup_00");
    std::string onDisc;
    for (auto const& item : std::filesystem::recursive_directory_iterator(cd))
        if (item.path().filename() == "a.wav")
            onDisc = item.path().string();
    ASSERT_FALSE(onDisc.empty());
    XQFileManager& manager = Attach(Flags(true, false, false), XRect(0, 0, 700, 420), m_Path, cd + "/");
    manager.GetDestBrowser()->GetList()->EmitActivated(true);

    // Root writes anywhere: the restore obeys file permissions as anyone's does.
    ObeyingFilePermissions const asAnyone;
    chmod(m_Folder.Path().c_str(), 0555);
    BoxAnswerer answers;
    answers.onBox = [](std::string const&) {
        juce::Component* box = juce::Component::getCurrentlyModalComponent(0);
        SaveTestImage(box->createComponentSnapshot(box->getLocalBounds()), "dialogs_filemanager_restore_refused");
    };
    manager.Restore();
    // Write permission is restored before the checks, so the temporary folder can still be cleaned
    // up if a check fails.
    chmod(m_Folder.Path().c_str(), 0755);
    // The message names the target folder by its last path component only.
    std::string const folder = m_Folder.Path().substr(m_Folder.Path().find_last_of('/') + 1);
    EXPECT_EQ((std::vector<std::string>{"Error"}), answers.titles);
    // The text names the item that failed and the reason, then gives the source path on the disc
    // and the target path.
    EXPECT_EQ((std::vector<std::string>{"The task was unable to complete successfully.\r\nIt failed because:\r\n\t"
                                        "Could not copy \"a.wav\" into \"" + folder +
                                        "\": Permission denied.\r\n\r\nFrom \"" + onDisc + "\" to \"" +
                                        (m_Folder / "a.wav") + "\"."}),
              answers.texts);
    EXPECT_FALSE(TempFolder::Exists(m_Folder / "a.wav"));
}

TEST_F(FileManagerTest, ADeleteTheDiskRefusesNamesWhatStayedWhyAndHowManyMore)
{
    // Root deletes anything: the delete obeys file permissions as anyone's does.
    ObeyingFilePermissions const asAnyone;
    struct Case
    {
        char const* what;
        std::vector<std::string> files;   // below the pane's folder
        std::string refusing;             // the folder that keeps what is in it; "" the pane's
        std::vector<std::string> selected;
        char const* named;                // the item the message names
        // Worked examples: in the second case only a.wav and b.wav stay, and a.wav is named,
        // leaving "1 other item". In the third case a.wav stops the delete, leaving the 2 other
        // items chosen.
        char const* more;                 // the lines below it; null for none
    };
    Case const cases[] = {
        {"a file in a folder that keeps it", {"take.wav", "mix.wav"}, "", {"take.wav"}, "take.wav", nullptr},
        {"a folder holding one that keeps two files",
         {"Takes/Locked/a.wav", "Takes/Locked/b.wav", "Takes/mix.wav"},
         "Takes/Locked",
         {"Takes"},
         "Takes/Locked/a.wav",
         "1 other item could not be deleted either."},
        {"three files of a folder that keeps them: the first stops the delete",
         {"a.wav", "b.wav", "c.wav"},
         "",
         {"a.wav", "b.wav", "c.wav"},
         "a.wav",
         "The delete stopped there: the 2 other items chosen were left as they were."},
        {"a folder that keeps one of its files, chosen with a file after it",
         {"Takes/Locked/a.wav", "Takes/mix.wav", "zz.wav"},
         "Takes/Locked",
         {"Takes", "zz.wav"},
         "Takes/Locked/a.wav",
         "The delete stopped there: the other item chosen was left as it was."},
    };
    int index = 0;
    for (Case const& c : cases)
    {
        // Each case gets its own subfolder, so files left behind by an earlier case's refusal
        // cannot affect a later one.
        std::string const pane = m_Folder / ("case" + std::to_string(index++));
        for (std::string const& file : c.files)
        {
            std::filesystem::create_directories(std::filesystem::path(pane + "/" + file).parent_path());
            TempFolder::Write(pane + "/" + file, "x");
        }
        std::string const refusing = c.refusing.empty() ? pane : pane + "/" + c.refusing;
        // Mode 0555 on a folder lets it be read but keeps its entries from being removed.
        chmod(refusing.c_str(), 0555);
        XQFileManager& manager = Attach(XMessage(), XRect(0, 0, 700, 420), pane + "/");
        Select(*manager.GetSourceBrowser(), c.selected);
        BoxAnswerer answers;
        manager.Delete();
        // Write permission is given back so that the folder can be removed during cleanup.
        chmod(refusing.c_str(), 0755);
        std::string expected = "Could not delete \"" + pane + "/" + c.named + "\": Permission denied.";
        if (c.more != nullptr)
            expected += std::string("\r\n\r\n") + c.more;
        // The confirmation is asked first and the error comes after it, one box each.
        EXPECT_EQ((std::vector<std::string>{"Confirm Delete", "Error"}), answers.titles) << c.what;
        EXPECT_EQ(2u, answers.texts.size()) << c.what;
        EXPECT_EQ(expected, answers.texts.back()) << c.what;
        // The item named in the message is still on disk.
        EXPECT_TRUE(TempFolder::Exists(pane + "/" + c.named)) << c.what;
        m_Manager.reset();
    }
}

TEST_F(FileManagerTest, TheDeleteKeyDeletesAfterTheQuestionAndTheListShowsTheDisk)
{
    // The key goes to a pane's list, as it does when the user has clicked a row.
    struct Case
    {
        char const* answer;
        bool deleted;
    };
    Case const cases[] = {{"Cancel", false}, {"OK", true}};
    for (Case const& c : cases)
    {
        MakeFile("take.wav", "take");
        MakeFile("mix.wav", "mix");
        XQFileManager& manager = Attach();
        XQFileBrowser& source = *manager.GetSourceBrowser();
        Select(source, {"take.wav"});
        ASSERT_TRUE(On(manager.GetDeleteButton())) << c.answer;
        BoxAnswerer answers;
        // declines decides the answer to every box: Cancel declines the confirmation, and OK
        // accepts it.
        answers.declines = [&](std::string const&) { return c.answer[0] == 'C'; };
        source.GetList()->GetContainer()->KeyDown(kXKeyDelete, KeyModifier{});
        EXPECT_EQ((std::vector<std::string>{"Confirm Delete"}), answers.titles) << c.answer;
        EXPECT_EQ(!c.deleted, TempFolder::Exists(m_Folder / "take.wav")) << c.answer;
        // The pane matches the disk after either answer.
        EXPECT_EQ(NamesOnDisk(m_Folder.Path()), PaneNames(source)) << c.answer;
        // The buttons follow what is selected: nothing, once the file is gone.
        for (XButton* button : {manager.GetCopyToDestButton(), manager.GetMoveToDestButton(), manager.GetDeleteButton()})
            EXPECT_EQ(!c.deleted, On(button)) << c.answer << " " << button->GetLabel().CStr();
        // Cancel keeps the row selected; a completed delete leaves nothing selected.
        EXPECT_EQ(c.deleted ? 0u : 1u, SelectedCount(source)) << c.answer;
        m_Manager.reset();
    }
}

TEST_F(FileManagerTest, APaneInsideAFolderTheOtherDeletedShowsItIsGone)
{
    MakeFolder("Takes/Old");
    MakeFile("Takes/Old/one.wav");
    // The destination pane is inside the folder that the source pane is about to delete.
    XQFileManager& manager = Attach(XMessage(), XRect(0, 0, 700, 420), m_Path, m_Path + "Takes/Old/");
    ASSERT_EQ((std::vector<std::string>{"one.wav"}), PaneNames(*manager.GetDestBrowser()));
    Select(*manager.GetSourceBrowser(), {"Takes"});
    BoxAnswerer answers;
    manager.Delete();
    ASSERT_FALSE(TempFolder::Exists(m_Folder / "Takes"));
    // The destination pane shows no entries once its folder is deleted.
    EXPECT_TRUE(PaneNames(*manager.GetDestBrowser()).empty());
}

TEST_F(FileManagerTest, EscapeDuringARenameEndsTheRenameAndTheWindowStays)
{
    MakeFile("take.wav");
    XQFileManager& manager = Attach();
    // In a window of its own, as a program shows it.
    XQPopupWindow window(nullptr, XRect(0, 0, 700, 420), "Files", 0);
    window.SetDesktopWindowFlags(kXWindowDropShadow | kXWindowNativeTitle);
    // The manager is moved from the test window into the popup window, so key handling goes
    // through a real window.
    m_Window->RemoveChild(&manager);
    window.AddChild(&manager);
    window.Show();
    XQFileBrowser& browser = *manager.GetSourceBrowser();
    std::vector<std::string> const names = PaneNames(browser);
    auto const take = std::find(names.begin(), names.end(), "take.wav");
    ASSERT_NE(names.end(), take);
    // Renaming is started by a double click on take.wav's name column, found through its position
    // in the pane.
    browser.DoDoubleClickList(browser.GetList()->GetRow(static_cast<int32_t>(take - names.begin())), 1);
    ASSERT_TRUE(browser.IsEditingRow());

    // The key as the toolkit hands it to the window: the field has it first.
    window.HandleKeyDown(kXKeyEscape, KeyModifier{});
    // The host is stepped until it has nothing more to run, so any work queued by the key is
    // finished before the checks.
    while (m_Host.Step(false)) {
    }
    EXPECT_TRUE(window.isVisible()) << "Escape hid the window";
    EXPECT_FALSE(browser.IsEditingRow());
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "take.wav"));
    // With nothing being edited, Escape is the window's again.
    window.HandleKeyDown(kXKeyEscape, KeyModifier{});
    EXPECT_FALSE(window.isVisible());
    // The manager is detached from the window before the window goes out of scope.
    window.RemoveChild(&manager);
}

TEST_F(FileManagerTest, LooksLikeTwoPanesWithTheButtonsBetween)
{
    MakeFile("take 1.wav");
    MakeFile("notes.txt");
    MakeFolder("Mixes");
    TempFolder::Write(m_Dest / "final.wav", "x");
    TempFolder::MakeFolder(m_Dest / "Stems");
    // Every optional part is turned on, so the picture shows the full button column and both size
    // meters.
    XQFileManager& manager = Attach(Flags(true, true, true, true), XRect(0, 0, 760, 460));
    Select(*manager.GetSourceBrowser(), {"take 1.wav"});
    SaveTestImage(m_Window->Snapshot(), "dialogs_filemanager");
    // The column is drawn between the panes, on the window's background.
    juce::Image const image = m_Window->Snapshot();
    EXPECT_EQ(760, image.getWidth());
}

} // namespace
