// The panel from the keyboard alone: Tab and Shift+Tab walk the page's controls, arrows
// move the sliders, the radio buttons, the rate list and the device list, Enter presses
// the focused or default button and Escape cancels a dialog; the About box closes from
// its OK button; the rename dialog's edit box takes typing in place.

#include "KeyboardUser.h"
#include "PageFixture.h"
#include "ToolkitEnvironment.h"

#include "apps/tvl_cpl/DeviceManager.h"
#include "platform/mfc/ControlPaint.h"

namespace {

class KeyboardTest : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        StartWith(SimDriverSetup::Default());
    }
    HWND Top() { return Frame()->m_hWnd; }
    void Press(UINT key, UINT modifiers = 0) { PressKey(Top(), key, modifiers); }
    UINT FocusId() { return static_cast<UINT>(GetDlgCtrlID(GetFocus())); }
};

TEST_F(KeyboardTest, TabWalksThePageControlsThatCanTakeTheFocusAndShiftTabWalksBack)
{
    // The Apply buttons are disabled until a slider moves, so they are passed over; the
    // sync radio buttons are one stop, the checked one.
    const std::vector<UINT> order{IDC_DEVICE_LIST, IDC_SYNC_INTERNAL, IDC_RATE, IDC_ASIO_SLIDER, IDC_WDM_SLIDER};
    ASSERT_EQ(AfxKeyTarget(Top()), Item(IDC_DEVICE_LIST)) << "the first key lands on the first control";
    std::vector<UINT> forward{FocusId()}, backward{FocusId()};
    for (size_t i = 0; i < order.size(); ++i) {
        Press(VK_TAB);
        forward.push_back(FocusId());
    }
    for (size_t i = 0; i < order.size(); ++i) {
        Press(VK_TAB, winuser::kShiftKey);
        backward.push_back(FocusId());
    }
    std::vector<UINT> expectedForward = order, expectedBackward{IDC_DEVICE_LIST};
    expectedForward.push_back(IDC_DEVICE_LIST);
    expectedBackward.insert(expectedBackward.end(), order.rbegin(), order.rend());
    EXPECT_EQ(forward, expectedForward);
    EXPECT_EQ(backward, expectedBackward);
}

TEST_F(KeyboardTest, ArrowsMoveTheSliderAndEnterAppliesTheDepth)
{
    SetFocus(Item(IDC_ASIO_SLIDER));
    Press(VK_RIGHT);
    EXPECT_EQ(AfxTrackbarOf(Item(IDC_ASIO_SLIDER))->position, 21);
    EXPECT_EQ(Text(IDC_ASIO_TEXT), "10.5 ms");
    ASSERT_TRUE(Enabled(IDC_APPLY_ASIO));
    Press(VK_TAB);
    ASSERT_EQ(FocusId(), IDC_APPLY_ASIO);
    Press(VK_RETURN);
    EXPECT_EQ(Driver().Current().asio.depth, 10500u);

    SetFocus(Item(IDC_WDM_SLIDER));
    Press(VK_HOME);
    EXPECT_EQ(Text(IDC_WDM_TEXT), "2.0 ms") << "Home goes to the minimum";
    Press(VK_END);
    EXPECT_EQ(Text(IDC_WDM_TEXT), "40.0 ms");
    Press(VK_LEFT);
    EXPECT_EQ(Text(IDC_WDM_TEXT), "39.0 ms");
    SetFocus(Item(IDC_APPLY_WDM));
    Press(VK_SPACE);
    EXPECT_EQ(Driver().Current().wdm.depth, 39000u);
}

TEST_F(KeyboardTest, ArrowsMoveBetweenTheSyncRadiosAndApplyTheirMode)
{
    ASSERT_EQ(AfxButtonCheck(Item(IDC_SYNC_INTERNAL)), BST_CHECKED);
    SetFocus(Item(IDC_SYNC_INTERNAL));
    Press(VK_RIGHT);
    EXPECT_EQ(FocusId(), IDC_SYNC_EXTERNAL);
    EXPECT_EQ(AfxButtonCheck(Item(IDC_SYNC_EXTERNAL)), BST_CHECKED);
    EXPECT_EQ(AfxButtonCheck(Item(IDC_SYNC_INTERNAL)), BST_UNCHECKED);
    EXPECT_EQ(Driver().Current().cards[0].syncEntry, kSimSyncWordClock);
    Press(VK_DOWN);
    EXPECT_EQ(FocusId(), IDC_SYNC_INTERNAL) << "the group wraps round";
    EXPECT_EQ(Driver().Current().cards[0].syncEntry, kSimSyncInternal);
}

TEST_F(KeyboardTest, ArrowsChooseTheSampleRateAndTheCard)
{
    SetFocus(Item(IDC_RATE));
    Press(VK_DOWN);
    EXPECT_EQ(Driver().Current().rate, 88200u);
    Press(VK_HOME);
    EXPECT_EQ(Driver().Current().rate, 44100u);

    SetFocus(Item(IDC_DEVICE_LIST));
    Press(VK_DOWN);
    EXPECT_EQ(g_PanelFlags.selectedRow, 0);
    Press(VK_DOWN);
    EXPECT_EQ(g_PanelFlags.selectedRow, 1);
    Press(VK_UP);
    EXPECT_EQ(g_PanelFlags.selectedRow, 0);
}

TEST_F(KeyboardTest, EnterAndEscapeOnThePageChangeNothing)
{
    for (UINT focus : {IDC_DEVICE_LIST, IDC_RATE, IDC_ASIO_SLIDER}) {
        SetFocus(Item(focus));
        Driver().ClearRequestLog();
        Press(VK_RETURN);
        Press(VK_ESCAPE);
        EXPECT_TRUE(Frame()->IsWindowVisible());
        EXPECT_EQ(Requests(IOCTL_SET_ASIO_BUFFER) + Requests(IOCTL_SET_RATE), 0u);
    }
}

TEST_F(KeyboardTest, AboutBoxClosesFromItsOkButtonByEnterOrEscape)
{
    struct Case {
        UINT key;
        INT_PTR result;
    } const cases[] = {{VK_RETURN, IDOK}, {VK_SPACE, IDOK}, {VK_ESCAPE, IDCANCEL}};
    for (const Case& c : cases) {
        INT_PTR result = -1;
        std::string ok;
        AfxSetModalLoop([&](CDialog& dialog) {
            ok = TextOf(GetDlgItem(dialog.m_hWnd, IDOK));
            PressKey(dialog.m_hWnd, c.key);
            result = dialog.IsModalRunning() ? -1 : dialog.GetModalResult();
        });
        Frame()->SendMessage(WM_COMMAND, ID_APP_ABOUT, 0);
        EXPECT_EQ(ok, "OK");
        EXPECT_EQ(result, c.result) << c.key;
        EXPECT_TRUE(Frame()->IsWindowEnabled());
    }
}

class RenameTest : public KeyboardTest {
protected:
    // Opens the rename dialog on row 1 and lets `user` work in it.
    void Rename(const std::function<void(CDialog&, HWND edit)>& user)
    {
        AfxSetModalLoop([&](CDialog& dialog) { user(dialog, GetDlgItem(dialog.m_hWnd, IDC_NAME_EDIT)); });
        RECT r{};
        List().GetItemRect(1, &r, LVIR_LABEL);
        ASSERT_TRUE(AfxUserDoubleClick(List().m_hWnd, POINT{r.left + 5, r.top + 5}));
    }
};

TEST_F(RenameTest, TypingReplacesTheSelectedNameAndEnterKeepsIt)
{
    Rename([](CDialog& dialog, HWND edit) {
        EXPECT_EQ(GetFocus(), edit);
        AfxEditModel* model = AfxEditOf(edit);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->SelectionStart(), 0);
        EXPECT_EQ(model->SelectionEnd(), 16) << "the whole name is selected";
        TypeText(dialog.m_hWnd, "Desk A");
        EXPECT_EQ(TextOf(edit), "Desk A");
        PressKey(dialog.m_hWnd, VK_RETURN);
    });
    EXPECT_EQ(Driver().Current().cards[1].name, "Desk A");
}

TEST_F(RenameTest, CaretKeysEditInPlace)
{
    struct Step {
        std::vector<std::pair<UINT, UINT>> keys;
        std::string type;
        std::string text;
    };
    // From "ORV Card - Stage", all selected.
    const Step steps[] = {
        {{{VK_END, 0}}, "", "ORV Card - Stage"},
        {{{VK_BACK, 0}, {VK_BACK, 0}}, "", "ORV Card - Sta"},
        {{{VK_HOME, 0}, {VK_DELETE, 0}, {VK_DELETE, 0}, {VK_DELETE, 0}, {VK_DELETE, 0}}, "", "Card - Sta"},
        {{{VK_END, 0}, {VK_LEFT, winuser::kShiftKey}, {VK_LEFT, winuser::kShiftKey}, {VK_LEFT, winuser::kShiftKey}},
         "Desk", "Card - Desk"},
        {{{VK_LEFT, 0}, {VK_RIGHT, winuser::kShiftKey}}, "x", "Card - Desx"},
        {{{VK_HOME, 0}, {VK_RIGHT, 0}, {VK_BACK, 0}}, "K", "Kard - Desx"},
    };
    Rename([&](CDialog& dialog, HWND edit) {
        for (const Step& step : steps) {
            for (const auto& key : step.keys)
                PressKey(dialog.m_hWnd, key.first, key.second);
            TypeText(dialog.m_hWnd, step.type);
            EXPECT_EQ(TextOf(edit), step.text);
        }
        PressKey(dialog.m_hWnd, VK_ESCAPE);
    });
    EXPECT_EQ(Driver().Current().cards[1].name, "ORV Card - Stage") << "Escape cancelled";
}

// A character of more than one byte is one character to the caret keys, Backspace and
// Delete, as it is on the screen: none of them leaves half of it behind.
TEST_F(RenameTest, CaretKeysAndDeletionTakeWholeCharacters)
{
    constexpr UINT kEAcute = 0xE9, kZhe = 0x436, kClef = 0x1D11E;  // two, two and four bytes
    struct Case {
        const char* what;
        std::vector<std::pair<UINT, UINT>> keys;  // after "aé" "ж" "𝄞", caret at the end
        std::string text;
    } const cases[] = {
        {"Backspace", {{VK_BACK, 0}}, "a\xC3\xA9\xD0\xB6"},
        {"Backspace twice", {{VK_BACK, 0}, {VK_BACK, 0}}, "a\xC3\xA9"},
        {"Left then Delete", {{VK_LEFT, 0}, {VK_LEFT, 0}, {VK_DELETE, 0}}, "a\xC3\xA9\xF0\x9D\x84\x9E"},
        {"Home, Right, Shift+Right, Delete", {{VK_HOME, 0}, {VK_RIGHT, 0}, {VK_RIGHT, winuser::kShiftKey}, {VK_DELETE, 0}},
         "a\xD0\xB6\xF0\x9D\x84\x9E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rename([&](CDialog& dialog, HWND edit) {
            TypeText(dialog.m_hWnd, "a");
            for (UINT character : {kEAcute, kZhe, kClef})
                TypeCharacter(dialog.m_hWnd, character);
            EXPECT_EQ(TextOf(edit), "a\xC3\xA9\xD0\xB6\xF0\x9D\x84\x9E");
            for (const auto& key : c.keys)
                PressKey(dialog.m_hWnd, key.first, key.second);
            EXPECT_EQ(TextOf(edit), c.text);
            PressKey(dialog.m_hWnd, VK_ESCAPE);
        });
    }
}

// The rename dialog opens from the list, a part of the frame, yet holds the whole frame:
// the frame takes no key and no press until it ends, and then has the keys where they were.
TEST_F(RenameTest, DialogHoldsTheWholeFrameUntilItEnds)
{
    SetFocus(List().m_hWnd);
    const HWND frame = Top();
    Rename([&](CDialog& dialog, HWND edit) {
        EXPECT_FALSE(IsWindowEnabled(frame));
        EXPECT_EQ(AfxKeyTarget(frame), edit) << "keys typed at the frame are the dialog's";
        const juce::Rectangle<int> external = AfxAreaInTopLevel(Item(IDC_SYNC_EXTERNAL));
        AfxPointerEvent(frame, external.getCentre(), AfxPointerAction::Press);
        AfxPointerEvent(frame, external.getCentre(), AfxPointerAction::Release);
        EXPECT_EQ(AfxButtonCheck(Item(IDC_SYNC_EXTERNAL)), BST_UNCHECKED);
        PressKey(frame, VK_ESCAPE);
        EXPECT_FALSE(dialog.IsModalRunning());
    });
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_EQ(GetFocus(), List().m_hWnd);
    for (const auto& card : Driver().Current().cards)
        EXPECT_NE(card.syncEntry, kSimSyncWordClock) << card.name;
}

// A press in the edit box puts the caret there; nothing else opens.
TEST_F(RenameTest, PressInTheEditBoxPlacesTheCaret)
{
    Rename([](CDialog& dialog, HWND edit) {
        const juce::Rectangle<int> box = AfxAreaInTopLevel(edit);
        ASSERT_TRUE(AfxPointerEvent(dialog.m_hWnd, box.getCentre().withX(box.getRight() - 3), AfxPointerAction::Press));
        EXPECT_EQ(GetFocus(), edit);
        EXPECT_EQ(AfxEditOf(edit)->caret, 16);
        EXPECT_EQ(AfxEditOf(edit)->anchor, 16);
        ASSERT_TRUE(AfxPointerEvent(dialog.m_hWnd, box.getTopLeft().translated(2, 5), AfxPointerAction::Press));
        EXPECT_EQ(AfxEditOf(edit)->caret, 0);
        TypeText(dialog.m_hWnd, "New ");
        PressKey(dialog.m_hWnd, VK_TAB);
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog.m_hWnd, IDOK));
        PressKey(dialog.m_hWnd, VK_RETURN);
    });
    EXPECT_EQ(Driver().Current().cards[1].name, "New ORV Card - Stage");
}

}  // namespace
