// The device list: one row per card the firmware-download library finds, with the
// driver's name, serial and channel mode and the library's version; renaming a card by a
// double click on its name.

#include "PageFixture.h"

#include "apps/tvl_cpl/DeviceManager.h"
#include "apps/tvl_cpl/EditNameDlg.h"

namespace {

// Adds two helpers to the page fixture that read the device list by row: a cell's text, and a
// point on a row's name.
class DeviceListTest : public PageFixture {
protected:
    std::string Cell(int row, int column) { return List().GetItemText(row, column).Str(); }
    // Returns a point 5 pixels in from the top left of the row's label rectangle, so a click lands
    // on the name in the first column and not on its edge.
    POINT NameOfRow(int row)
    {
        RECT r{};
        List().GetItemRect(row, &r, LVIR_LABEL);
        return POINT{r.left + 5, r.top + 5};
    }
};

// Each case packs four fields with VersionWord and expects VersionText to read them back. The
// minor number takes two digits (5 gives "05"). Kind 0 shows "d" without the build. Kinds 1, 2 and
// 3 show "a", "b" and "rc" followed by the build. Kind 4 shows neither, and a zero word gives no
// text.
TEST_F(DeviceListTest, VersionWordReadsAsMajorMinorKindAndBuild)
{
    struct Case {
        uint32_t major, minor, kind, build;
        const char* text;
    } const cases[] = {
        {2, 12, 1, 3, "v2.12a3"}, {2, 5, 0, 9, "v2.05d"}, {2, 5, 4, 9, "v2.05"},
        {3, 1, 2, 7, "v3.01b7"},  {1, 0, 3, 2, "v1.00rc2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDeviceListCtrl::VersionText(tvlfwdl::VersionWord(c.major, c.minor, c.kind, c.build)),
                  c.text);
    EXPECT_EQ(CDeviceListCtrl::VersionText(0), "");
}

TEST_F(DeviceListTest, RowsShowNameSerialTailVersionAndChannelMode)
{
    StartWith(SimDriverSetup::Default());
    ASSERT_EQ(List().GetItemCount(), 2);
    EXPECT_EQ(Cell(0, 0), "ORV Card - Studio");
    EXPECT_EQ(Cell(0, 1), "4711");
    EXPECT_EQ(Cell(0, 2), "v2.12a3");
    EXPECT_EQ(Cell(0, 3), "8 x 8 (In/Out)");
    EXPECT_EQ(Cell(1, 3), "4 x 2 (In/Out)");
    EXPECT_EQ(List().GetItemData(1), 1u);
    EXPECT_EQ(Frame()->StatusBar().GetPaneText(1).Str(), "2 Device(s) connected.");
}

TEST_F(DeviceListTest, ChannelModeAndSerialFollowTheCardsOwnRecords)
{
    struct Case {
        uint32_t inputs, outputs;
        const char* serial;
        const char* mode;
        const char* serialTail;
    } const cases[] = {
        {1, 0, "905A0001ABCD", "2 (In)", "ABCD"},
        {0, 3, "905A0001", "6 (Out)", ""},
        {0, 0, "905", "no channels", ""},
    };
    // Each case builds a single card with its MIDI port on. The mode counts two channels a pair
    // and leaves MIDI out, so 1 input pair gives "2 (In)". The serial cell shows what follows the
    // first eight characters, so "905A0001ABCD" gives "ABCD", and nothing when the serial is no
    // longer than that.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SimDriverSetup setup = WithoutCards();
        SimCardSetup card = SimDriverSetup::Default().cards[0];
        card.inputPairs = c.inputs;
        card.outputPairs = c.outputs;
        card.serial = c.serial;
        card.midi = true;
        setup.cards = {card};
        StartWith(setup);
        ASSERT_EQ(List().GetItemCount(), 1);
        EXPECT_EQ(Cell(0, 3), c.mode);
        EXPECT_EQ(Cell(0, 1), c.serialTail);
        // Ends this case's panel and drains its window messages before the next case starts
        // another.
        m_app.reset();
        winuser::PumpMessages();
    }
}

TEST_F(DeviceListTest, CardInItsBootLoaderTakesNoDriverRecord)
{
    tvlfwdl::AddBootLoaderDevice(0, tvlfwdl::VersionWord(1, 2, 0, 0));
    StartWith(SimDriverSetup::Default());
    // The boot-loader card's row comes first and holds only the library's version (kind 0, so
    // "v1.02d"). The driver's two cards follow, and the count-mismatch flag is set: the library
    // lists three cards against the driver's two.
    ASSERT_EQ(List().GetItemCount(), 3);
    EXPECT_EQ(Cell(0, 0), "Bootloader Running");
    EXPECT_EQ(Cell(0, 1), "");
    EXPECT_EQ(Cell(0, 2), "v1.02d");
    EXPECT_EQ(Cell(0, 3), "");
    EXPECT_EQ(Cell(1, 0), "ORV Card - Studio");
    EXPECT_TRUE(g_PanelFlags.countMismatch);
}

TEST_F(DeviceListTest, DoubleClickOnANameRenamesTheCardToAtMost39Characters)
{
    StartWith(SimDriverSetup::Default());
    const std::string typed(45, 'n');
    // The callback plays the user in the modal rename dialog: it checks the name shown, types 45
    // characters and presses OK.
    AfxSetModalLoop([&](CDialog& dialog) {
        HWND edit = GetDlgItem(dialog.m_hWnd, IDC_NAME_EDIT);
        EXPECT_EQ(TextOf(edit), "ORV Card - Stage");
        AfxUserSetText(edit, typed);
        AfxUserClickButton(GetDlgItem(dialog.m_hWnd, IDOK));
    });
    ASSERT_TRUE(AfxUserDoubleClick(List().m_hWnd, NameOfRow(1)));
    // The driver, the list and the manager all keep only the first 39 characters, with a
    // terminator at index 39.
    EXPECT_EQ(Driver().Current().cards[1].name, typed.substr(0, 39));
    EXPECT_EQ(Cell(1, 0), typed.substr(0, 39));
    EXPECT_EQ(g_DeviceManager.m_devices[1]->name[39], '\0');
}

TEST_F(DeviceListTest, DoubleClickRenamesNothingOutsideNamesOrWhileCountsDiffer)
{
    struct Case {
        bool mismatch;
        bool beyondNameColumn;
    } const cases[] = {{true, false}, {false, true}};
    // In the first case the click is on a name while the library lists a boot-loader card the
    // driver lacks. In the second it is one column width to the right of the name. Neither may
    // open the dialog.
    for (const Case& c : cases) {
        if (c.mismatch)
            tvlfwdl::AddBootLoaderDevice(5, 0);
        StartWith(SimDriverSetup::Default());
        int dialogs = 0;
        AfxSetModalLoop([&](CDialog&) { ++dialogs; });
        POINT at = NameOfRow(0);
        if (c.beyondNameColumn)
            at.x += List().GetColumnWidth(0);
        AfxUserDoubleClick(List().m_hWnd, at);
        EXPECT_EQ(dialogs, 0);
        m_app.reset();
        winuser::PumpMessages();
        // Runs after each case because the first case added a boot-loader card to the library.
        tvlfwdl::Reset();
    }
}

TEST_F(DeviceListTest, CancelledRenameChangesNothing)
{
    StartWith(SimDriverSetup::Default());
    AfxSetModalLoop([](CDialog& dialog) {
        AfxUserSetText(GetDlgItem(dialog.m_hWnd, IDC_NAME_EDIT), "Other");
        AfxUserClickButton(GetDlgItem(dialog.m_hWnd, IDCANCEL));
    });
    Driver().ClearRequestLog();
    List().EditName(0);
    EXPECT_EQ(Driver().Current().cards[0].name, "ORV Card - Studio");
    EXPECT_EQ(Requests(IOCTL_SET_DEVICE), 0u);
}

TEST_F(DeviceListTest, RenameWritesBackOnlyOverTheSameCardWhenTheListChangedMeanwhile)
{
    StartWith(SimDriverSetup::Default());
    const uint32_t second = Driver().Cards().at(1).deviceId;
    AfxSetModalLoop([&](CDialog& dialog) {
        // The cards are listed again while the dialog is up, one fewer.
        Driver().UnplugCard(second);
        g_DeviceManager.EnumerateDevices();
        AfxUserSetText(GetDlgItem(dialog.m_hWnd, IDC_NAME_EDIT), "Renamed");
        AfxUserClickButton(GetDlgItem(dialog.m_hWnd, IDOK));
    });
    List().EditName(1);
    // After row 1 is gone, "Renamed" must not land on the card now at index 0, which keeps its own
    // name.
    ASSERT_EQ(g_DeviceManager.m_devices.size(), 1u);
    EXPECT_EQ(g_DeviceManager.m_devices[0]->Name(), "ORV Card - Studio");
}

TEST_F(DeviceListTest, SelectionFollowsTheRowsWhenACardLeaves)
{
    StartWith(SimDriverSetup::Default());
    ASSERT_TRUE(AfxUserSelectListItem(List().m_hWnd, 1));
    EXPECT_EQ(g_PanelFlags.selectedRow, 1);
    List().Refresh();
    EXPECT_EQ(g_PanelFlags.selectedRow, 1);
    // Refreshing with the same rows keeps the selection. Once the second card leaves, its row is
    // gone and no row is selected; the selection does not move to another card.
    Driver().UnplugCard(Driver().Cards().at(1).deviceId);
    List().Refresh();
    EXPECT_EQ(g_PanelFlags.selectedRow, -1);
}

}  // namespace
