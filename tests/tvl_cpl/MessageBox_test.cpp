// Message boxes as the class library shows them: the buttons, icon and default button
// their type asks for, Enter pressing the default, Escape and the close box answering
// Cancel or No, the application's title as caption, the box centred on its owner, and
// a text laid out along its own line breaks. (The same keys through the toolkit, in a
// program of its own, are in MessageBoxKeys_test.)

#include "KeyboardUser.h"
#include "PanelFixture.h"
#include "ToolkitEnvironment.h"

#include "platform/mfc/CommonControls.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/Theme.h"

#include <ostream>

namespace {

// What Look records of a box while its modal loop runs it, before any key is pressed: `box` is the
// dialog's screen rectangle and `text` that of its text control.
struct Seen {
    std::string caption;
    std::vector<std::pair<int, std::string>> buttons;  // id and text, left to right
    int focus = 0;                                     // id of the focused button
    int defaultButton = 0;                             // id of the BS_DEFPUSHBUTTON
    std::string icon;                                  // the icon's name, "" for none
    RECT box{};
    RECT text{};
};

// Walks the dialog's children once and sorts them by kind. A "Button" child adds its id and text
// in the order the enumeration meets it, and sets `defaultButton` when it has BS_DEFPUSHBUTTON. A
// child with SS_ICON style gives the icon's name from its window text. Any other child's rectangle
// goes into `text`, so with several such children the last one met wins.
Seen Look(HWND dialog)
{
    Seen seen;
    seen.caption = AfxWindowText(dialog);
    GetWindowRect(dialog, &seen.box);
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM data) {
            // The lambda captures nothing, so it converts to the callback pointer; `&seen` travels
            // through the LPARAM instead.
            Seen& s = *reinterpret_cast<Seen*>(data);
            const UINT style = static_cast<UINT>(GetWindowLongA(child, GWL_STYLE));
            // Buttons are tested first, so a button's style bits are never read against
            // SS_TYPEMASK.
            if (AfxWindowClassName(child) == "Button") {
                s.buttons.emplace_back(GetDlgCtrlID(child), AfxWindowText(child));
                if (AfxButtonType(child) == BS_DEFPUSHBUTTON)
                    s.defaultButton = GetDlgCtrlID(child);
            } else if ((style & SS_TYPEMASK) == SS_ICON) {
                s.icon = AfxWindowText(child);
            } else {
                GetWindowRect(child, &s.text);
            }
            // TRUE keeps the enumeration going to the last child.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    // The focus comes from the whole program, so this reads the box's focused button only while
    // the box holds the focus.
    seen.focus = GetDlgCtrlID(GetFocus());
    return seen;
}

class MessageBoxTest : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        // With AfxShowMessageBox as the handler, AfxMessageBox builds and runs a real dialog that
        // Look can walk.
        ASSERT_TRUE(Start());
        winuser::SetMessageBoxHandler(&AfxShowMessageBox);
    }
    void TearDown() override
    {
        // Cleared before the panel goes down, so no later test reaches this handler.
        winuser::SetMessageBoxHandler(nullptr);
        PanelFixture::TearDown();
    }

    // Shows a box, looks at it, and answers with `keys` (or closes it from its close box).
    int Show(UINT type, std::vector<std::pair<UINT, UINT>> keys, const std::string& text = "Text")
    {
        // The loop callback looks at the box before typing, so `m_seen.focus` is the focus the box
        // opened with, not the one the keys left. It captures `keys` by reference, which holds
        // because AfxMessageBox runs within this call. With no keys, the close box answers
        // instead, and the pump then dispatches what the keys or the close sent.
        AfxSetModalLoop([&](CDialog& dialog) {
            m_seen = Look(dialog.m_hWnd);
            if (keys.empty())
                dialog.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
            for (const auto& key : keys)
                PressKey(dialog.m_hWnd, key.first, key.second);
            winuser::PumpMessages();
        });
        return AfxMessageBox(text.c_str(), type);
    }

    Seen m_seen;
};

// One box type with its keys, the answer they must give, the button ids left to right, the id that
// must both hold the focus and be the default, and the icon's name ("" for none).
struct BoxCase {
    const char* name;
    UINT type;
    std::vector<std::pair<UINT, UINT>> keys;  // none: the close box
    int answer;
    std::vector<int> buttons;
    int focused;
    const char* icon;
};

// Lets gtest name a failing case by its name rather than by the struct's bytes.
void PrintTo(const BoxCase& c, std::ostream* out)
{
    *out << c.name;
}

class MessageBoxKeysTest : public MessageBoxTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxKeysTest, ShowsItsButtonsAndIconAndAnswersTheKeys)
{
    const BoxCase& c = GetParam();
    EXPECT_EQ(Show(c.type, c.keys), c.answer);
    std::vector<int> ids;
    for (const auto& button : m_seen.buttons)
        ids.push_back(button.first);
    EXPECT_EQ(ids, c.buttons);
    // Focus and default button are held to the same id, so the box must open with the default
    // focused.
    EXPECT_EQ(m_seen.focus, c.focused) << "the default button has the focus";
    EXPECT_EQ(m_seen.defaultButton, c.focused);
    EXPECT_EQ(m_seen.icon, c.icon);
    EXPECT_EQ(m_seen.caption, "ORV Card Control Panel");
    // The owner must be enabled again once the box has ended.
    EXPECT_TRUE(Frame()->IsWindowEnabled()) << "the owner is enabled again";
}

constexpr UINT kShift = winuser::kShiftKey;
const std::vector<int> kYesNo{IDYES, IDNO}, kOkCancel{IDOK, IDCANCEL}, kYesNoCancel{IDYES, IDNO, IDCANCEL};

// Each case's `name` becomes its test name, so it may hold only letters, digits and underscores.
// With MB_DEFBUTTON3 on two buttons, the default falls back to Yes.
INSTANTIATE_TEST_SUITE_P(
    Types, MessageBoxKeysTest,
    ::testing::Values(
        BoxCase{"downgrade_warning_Enter_is_No", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, {{VK_RETURN, 0}}, IDNO,
                kYesNo, IDNO, "#32515"},
        BoxCase{"downgrade_warning_Tab_then_Enter_is_Yes", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2,
                {{VK_TAB, 0}, {VK_RETURN, 0}}, IDYES, kYesNo, IDNO, "#32515"},
        BoxCase{"question_Enter_is_Yes", MB_YESNO | MB_ICONQUESTION, {{VK_RETURN, 0}}, IDYES, kYesNo, IDYES, "#32514"},
        BoxCase{"question_Escape_is_No", MB_YESNO | MB_ICONQUESTION, {{VK_ESCAPE, 0}}, IDNO, kYesNo, IDYES, "#32514"},
        BoxCase{"question_close_box_is_No", MB_YESNO | MB_ICONQUESTION, {}, IDNO, kYesNo, IDYES, "#32514"},
        BoxCase{"question_Shift_Tab_then_Space_is_No", MB_YESNO | MB_ICONQUESTION, {{VK_TAB, kShift}, {VK_SPACE, 0}},
                IDNO, kYesNo, IDYES, "#32514"},
        BoxCase{"error_Enter_is_OK", MB_OK | MB_ICONERROR, {{VK_RETURN, 0}}, IDOK, {IDOK}, IDOK, "#32513"},
        BoxCase{"error_Escape_is_OK", MB_OK | MB_ICONERROR, {{VK_ESCAPE, 0}}, IDOK, {IDOK}, IDOK, "#32513"},
        BoxCase{"information_Enter_is_OK", MB_OK | MB_ICONINFORMATION, {{VK_RETURN, 0}}, IDOK, {IDOK}, IDOK, "#32516"},
        BoxCase{"ok_cancel_second_default", MB_OKCANCEL | MB_DEFBUTTON2, {{VK_RETURN, 0}}, IDCANCEL, kOkCancel,
                IDCANCEL, ""},
        BoxCase{"ok_cancel_Escape_is_Cancel", MB_OKCANCEL, {{VK_ESCAPE, 0}}, IDCANCEL, kOkCancel, IDOK, ""},
        BoxCase{"yes_no_cancel_third_default", MB_YESNOCANCEL | MB_DEFBUTTON3, {{VK_RETURN, 0}}, IDCANCEL,
                kYesNoCancel, IDCANCEL, ""},
        BoxCase{"yes_no_cancel_second_default", MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONWARNING, {{VK_RETURN, 0}}, IDNO,
                kYesNoCancel, IDNO, "#32515"},
        BoxCase{"yes_no_cancel_Escape_is_Cancel", MB_YESNOCANCEL, {{VK_ESCAPE, 0}}, IDCANCEL, kYesNoCancel, IDYES, ""},
        BoxCase{"default_beyond_the_buttons_is_the_first", MB_YESNO | MB_DEFBUTTON3, {{VK_RETURN, 0}}, IDYES, kYesNo,
                IDYES, ""}),
    [](const ::testing::TestParamInfo<BoxCase>& param) { return std::string(param.param.name); });

TEST_F(MessageBoxTest, BoxStandsCentredOnItsOwnerOrOnTheScreenWhenTheOwnerIsHidden)
{
    // A known screen gives a known centre: 1280 / 2 = 640 and 1024 / 2 = 512. The size is set back
    // to 1024 by 768 at the end for the tests after this one.
    winuser::SetScreenSize(1280, 1024);
    RECT owner{};
    Frame()->SetWindowPos(nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Frame()->GetWindowRect(&owner);
    Show(MB_OK, {{VK_RETURN, 0}});
    // Within 1, because halving an odd width or height in integers rounds down.
    EXPECT_NEAR((m_seen.box.left + m_seen.box.right) / 2, (owner.left + owner.right) / 2, 1);
    EXPECT_NEAR((m_seen.box.top + m_seen.box.bottom) / 2, (owner.top + owner.bottom) / 2, 1);

    // A hidden owner no longer counts, so the box stands centred on the screen.
    Frame()->ShowWindow(SW_HIDE);
    Show(MB_OK, {{VK_RETURN, 0}});
    EXPECT_NEAR((m_seen.box.left + m_seen.box.right) / 2, 640, 1);
    EXPECT_NEAR((m_seen.box.top + m_seen.box.bottom) / 2, 512, 1);
    winuser::SetScreenSize(1024, 768);
}

// A text with its own line breaks keeps exactly those lines; only a line wider than a
// box may be is broken, at a space.
TEST_F(MessageBoxTest, TextKeepsItsOwnLineBreaksAndOnlyOverlongLinesWrap)
{
    // Each laid-out line adds one line height, so a text of two lines must be 2 × LineHeight tall.
    const int line = afx_theme::LineHeight();
    struct Case {
        const char* text;
        int lines;
    } const cases[] = {
        {"The firmware cannot be downloaded because\nfirmware and device are not compatible!", 2},
        {"A CnE download is required resulting in user configuration\ndata to be lost. Do you want to continue?", 2},
        {"No 1394 device is present.", 1},
        {"Downloading firmware into the device is not undoable.  Are you sure you wish to continue?", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Show(MB_OK, {{VK_RETURN, 0}}, c.text);
        EXPECT_EQ(m_seen.text.bottom - m_seen.text.top, c.lines * line);
        // The text never grows wider than the box's text width, with one pixel to spare.
        EXPECT_LE(m_seen.text.right - m_seen.text.left, kAfxMessageBoxTextWidth + 1);
    }
}

TEST(TextLines, BreakOnlyWhereALineIsTooWide)
{
    // `wide` is the width of the whole string, so at `wide` it fits on one line. At `wide / 2` it
    // breaks at the middle space into "a b c d" and "e f g h".
    const int wide = afx_theme::TextWidth("a b c d e f g h");
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> lines;
    } const cases[] = {
        {"one\ntwo", 1000, {"one", "two"}},
        {"one\r\ntwo\n", 1000, {"one", "two", ""}},
        {"a b c d e f g h", wide, {"a b c d e f g h"}},
        {"a b c d e f g h", wide / 2, {"a b c d", "e f g h"}},
        {"unbreakable", 5, {"unbreakable"}},
        {"", 100, {""}},
    };
    // "\r\n" breaks a line like "\n", and a trailing break leaves an empty last line. A word wider
    // than the width stays whole, and an empty text gives one empty line.
    for (const Case& c : cases)
        EXPECT_EQ(afx_theme::TextLines(c.text, c.width), c.lines) << c.text << " in " << c.width;
}

}  // namespace
