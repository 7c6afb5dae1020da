// The class library's file dialog played from the keyboard: a typed name is found from the
// folder shown (a folder's name opens it, a name without extension takes the default one,
// a whole path is taken as it is) or is said to be missing; the list shows folders, then
// the files of the chosen type in either case, no hidden ones, and keeps the chosen row in
// sight. (The real panel's use of it is in FirmwareFileByHand_test.)

#include "KeyboardUser.h"
#include "PageFixture.h"
#include "ToolkitEnvironment.h"

#include "platform/mfc/ControlPaint.h"
#include "platform/mfc/FileDialog.h"

#include <sys/stat.h>

#include <fstream>

namespace {

constexpr int kFolderBox = 1137, kFileList = 1120, kNameBox = 1152;

class FileDialogTest : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        StartWith(SimDriverSetup::Default());
        m_root = m_folder + "/images";
        ASSERT_EQ(mkdir(m_root.c_str(), 0700), 0);
    }
    void Make(const std::string& name)
    {
        if (name.back() == '/')
            mkdir((m_root + "/" + name).c_str(), 0700);
        else
            std::ofstream(m_root + "/" + name) << "image";
    }
    // Runs the firmware file dialog, starting in the folder, with `user` at it; the path
    // it gave, or "" when it was cancelled.
    std::string Run(const std::function<void(CDialog&)>& user)
    {
        AfxSetModalLoop([&](CDialog& dialog) {
            user(dialog);
            if (dialog.IsModalRunning())
                PressKey(dialog.m_hWnd, VK_ESCAPE);
        });
        CFileDialog dialog(TRUE, "tvd", (m_root + "/").c_str(), 0x201005, "Firmware image (*.tvd)|*.tvd||");
        return dialog.DoModal() == IDOK ? dialog.GetPathName().Str() : std::string();
    }
    static void Enter(CDialog& dialog, const std::string& name)
    {
        PressKey(dialog.m_hWnd, 'A', winuser::kControlKey);
        TypeText(dialog.m_hWnd, name);
        PressKey(dialog.m_hWnd, VK_RETURN);
    }
    static std::vector<std::string> Rows(CDialog& dialog)
    {
        std::vector<std::string> rows;
        for (const AfxListItem& item : AfxListViewOf(GetDlgItem(dialog.m_hWnd, kFileList))->items)
            rows.push_back(item.texts.at(0));
        return rows;
    }

    std::string m_root;
};

TEST_F(FileDialogTest, TypedNamesOpenFoldersAndFilesOrAreSaidToBeMissing)
{
    for (const char* name : {"sub/", "x.tvd", "sub/y.tvd"})
        Make(name);
    struct Case {
        const char* what;
        std::vector<std::string> typed;  // each followed by Enter
        std::string chosen;              // under the folder; "" for none
    } const cases[] = {
        {"a file's name", {"x.tvd"}, "/x.tvd"},
        {"a name without its extension", {"x"}, "/x.tvd"},
        {"a folder's name, then a file's in it", {"sub", "y.tvd"}, "/sub/y.tvd"},
        {"a whole path", {m_root + "/sub/y.tvd"}, "/sub/y.tvd"},
        {"a name that names nothing", {"missing.tvd"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_boxes.clear();
        bool stayed = true;
        const std::string chosen = Run([&](CDialog& dialog) {
            for (const std::string& name : c.typed)
                Enter(dialog, name);
            stayed = dialog.IsModalRunning();
        });
        EXPECT_EQ(chosen, c.chosen.empty() ? "" : m_root + c.chosen);
        if (c.chosen.empty()) {
            EXPECT_TRUE(stayed) << "the dialog stays for another name";
            ASSERT_EQ(m_boxes.size(), 1u);
            EXPECT_EQ(m_boxes[0].text, "missing.tvd\nFile not found.\nCheck the file name and try again.");
        } else {
            EXPECT_TRUE(m_boxes.empty());
        }
    }
}

TEST_F(FileDialogTest, ListShowsFoldersThenFilesOfTheTypeAndKeepsTheChosenRowInSight)
{
    std::vector<std::string> expected{"asub", "Zsub", "a.tvd", "b.TVD"};
    for (const char* name : {"Zsub/", "asub/", "b.TVD", "a.tvd", ".hidden.tvd", "notes.txt"})
        Make(name);
    for (int i = 0; i < 30; ++i) {
        const std::string name = (i < 10 ? "f0" : "f") + std::to_string(i) + ".tvd";
        Make(name);
        expected.push_back(name);
    }
    Run([&](CDialog& dialog) {
        EXPECT_EQ(Rows(dialog), expected);
        const HWND list = GetDlgItem(dialog.m_hWnd, kFileList);
        PressKey(dialog.m_hWnd, VK_TAB, winuser::kShiftKey);
        ASSERT_EQ(GetFocus(), list);
        PressKey(dialog.m_hWnd, VK_END);
        const AfxListViewModel& model = *AfxListViewOf(list);
        RECT client{};
        GetClientRect(list, &client);
        const RECT last = model.ItemRect(static_cast<int>(model.items.size()) - 1, LVIR_BOUNDS);
        EXPECT_GT(model.top, 0);
        EXPECT_LE(last.bottom, client.bottom) << "the last row is shown whole";
        EXPECT_GE(last.top, AfxListViewModel::kHeaderHeight);
        EXPECT_EQ(AfxWindowText(GetDlgItem(dialog.m_hWnd, kNameBox)), "f29.tvd");
        PressKey(dialog.m_hWnd, VK_BACK);  // up a folder
        const AfxComboBoxModel& folders = *AfxComboBoxOf(GetDlgItem(dialog.m_hWnd, kFolderBox));
        EXPECT_EQ(folders.items.at(static_cast<size_t>(folders.selection)).text, m_folder);
        const std::vector<std::string> above = Rows(dialog);
        EXPECT_NE(std::find(above.begin(), above.end(), "images"), above.end());
    });
}

// A folder of many files keeps a thumb that can be seen and taken, and dragged to the end
// it shows the last rows; a double click on the scroll bar pages twice and opens nothing
// (the row under the bar's place, a folder here, stays shut).
TEST_F(FileDialogTest, ScrollBarOfAVeryLongListKeepsItsThumbAndItsDoubleClickOpensNothing)
{
    Make("folder/");
    for (int i = 0; i < 500; ++i)
        Make("f" + std::to_string(1000 + i) + ".tvd");
    Run([&](CDialog& dialog) {
        const HWND list = GetDlgItem(dialog.m_hWnd, kFileList);
        const AfxListViewModel& model = *AfxListViewOf(list);
        const juce::Rectangle<int> area = AfxAreaInTopLevel(list);
        AfxListViewModel::ScrollBar bar{};
        ASSERT_TRUE(model.VerticalScrollBar(area.getWidth(), area.getHeight(), bar));
        const int x = area.getX() + (bar.bar.left + bar.bar.right) / 2;
        EXPECT_GE(bar.thumb.bottom - bar.thumb.top, AfxListViewModel::kMinimumThumb);

        const juce::Point<int> belowTheThumb(x, area.getY() + bar.thumb.bottom + 20);
        for (AfxPointerAction action : {AfxPointerAction::Press, AfxPointerAction::Release, AfxPointerAction::Press,
                                        AfxPointerAction::DoubleClick, AfxPointerAction::Release})
            AfxPointerEvent(dialog.m_hWnd, belowTheThumb, action);
        const int page = AfxListViewModel::RowsShown(area.getHeight());
        EXPECT_EQ(model.top, 2 * page);
        EXPECT_TRUE(dialog.IsModalRunning());
        EXPECT_EQ(Rows(dialog).size(), 501u) << "a row was opened";

        ASSERT_TRUE(model.VerticalScrollBar(area.getWidth(), area.getHeight(), bar));
        AfxPointerEvent(dialog.m_hWnd, {x, area.getY() + bar.thumb.top + 2}, AfxPointerAction::Press);
        AfxPointerEvent(dialog.m_hWnd, {x, area.getBottom() + 50}, AfxPointerAction::Drag);
        AfxPointerEvent(dialog.m_hWnd, {x, area.getBottom() + 50}, AfxPointerAction::Release);
        EXPECT_EQ(model.top, model.LastTop(area.getHeight()));
    });
}

}  // namespace
