// Start-up of the panel: the command-line words, the one-panel-per-user rule inside one
// process, the document set it creates, and the application's menu commands.

#include "PanelFixture.h"

#include "apps/tvl_cpl/DeviceManager.h"

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One case: the command-line text, the word sought, whether case is ignored, whether it should be
// found, and the word expected after it.
struct TokenCase {
    const char* text;
    const char* token;
    bool ignoreCase;
    bool found;
    const char* next;
};

// Readable case names in test listings (the default prints raw bytes, pointers included);
// blanks become '_' so that the names stay single words.
void PrintTo(const TokenCase& c, std::ostream* out)
{
    // For token "-hide" in "  -asio\t-hide  " with case ignored this gives
    // -hide_any_case_in_[__-asio_-hide__].
    std::string name = std::string(c.token) + (c.ignoreCase ? "_any_case_in_[" : "_exact_case_in_[") +
                       c.text + "]";
    for (char& ch : name)
        if (std::isspace(static_cast<unsigned char>(ch)))
            ch = '_';
    *out << name;
}

class FindCmdLineTokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(FindCmdLineTokenTest, MatchesWholeWordsAndGivesTheNextOne)
{
    const TokenCase& c = GetParam();
    // Preset to a non-empty value so each case, found or not, shows that the call overwrites next;
    // it must come back empty unless a word follows the token.
    CString next("stale");
    EXPECT_EQ(CTVL_CPLApp::FindCmdLineToken(c.text, c.token, &next, c.ignoreCase), c.found);
    EXPECT_STREQ(next, c.next);
}

// Matching is by whole blank-separated words: "-hidden" and "x-hide" miss "-hide", tabs count as
// blanks, exact case makes "-HIDE" miss, and only "-port 7 -hide" yields a following word, "7".
INSTANTIATE_TEST_SUITE_P(
    Words, FindCmdLineTokenTest,
    ::testing::Values(TokenCase{"-hide", "-hide", true, true, ""},
                      TokenCase{"-HIDE", "-hide", true, true, ""},
                      TokenCase{"-Asio", "-asio", true, true, ""},
                      TokenCase{"-HIDE", "-hide", false, false, ""},
                      TokenCase{"-hidden", "-hide", true, false, ""},
                      TokenCase{"x-hide", "-hide", true, false, ""},
                      TokenCase{"  -asio\t-hide  ", "-hide", true, true, ""},
                      TokenCase{"-port 7 -hide", "-port", true, true, "7"},
                      TokenCase{"-port", "-port", true, true, ""},
                      TokenCase{"", "-exit", true, false, ""}));

TEST(FindCmdLineToken, NullTextOrTokenIsNotFound)
{
    // Either null argument makes the call return false; next may itself be null here.
    EXPECT_FALSE(CTVL_CPLApp::FindCmdLineToken(nullptr, "-exit", nullptr, true));
    EXPECT_FALSE(CTVL_CPLApp::FindCmdLineToken("-exit", nullptr, nullptr, true));
}

using AppTest = PanelFixture;

HWND TitledWindow()
{
    return FindWindowA(nullptr, "ORV Card Control Panel");
}

TEST_F(AppTest, FirstStartCreatesTheTitledFrameWithViewAndSettingsText)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(Frame(), nullptr);
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(TitledWindow(), Frame()->m_hWnd);
    EXPECT_TRUE(Frame()->IsWindowVisible());
    EXPECT_STREQ(Frame()->StatusBar().GetPaneText(0), "Settings");
    EXPECT_TRUE(View()->SettingsPage().IsWindowVisible());
    // The frame shrinks to the view's form (367 by 231 dialog units) and the status bar.
    RECT frame{}, view{};
    Frame()->GetWindowRect(&frame);
    View()->GetWindowRect(&view);
    // The view measures 375 high, so the frame must be 375 + CStatusBar::kHeight high and 550
    // wide.
    EXPECT_EQ(frame.right - frame.left, 550);
    EXPECT_EQ(frame.bottom - frame.top, 375 + CStatusBar::kHeight);
    EXPECT_EQ(view.bottom - view.top, 375);
    EXPECT_TRUE(g_DeviceManager.IsOpen());
}

TEST_F(AppTest, HideStartsWithTheFrameHidden)
{
    ASSERT_TRUE(Start({"-HIDE"}));
    ASSERT_NE(Frame(), nullptr);
    EXPECT_FALSE(Frame()->IsWindowVisible());
}

TEST_F(AppTest, HideWithoutANotificationAreaStartsMinimisedAndASecondStartBringsItBack)
{
    // With the probe reporting no notification area, a -hide start leaves the frame visible but
    // minimised; the probe is reset at the end for later tests.
    shell::SetNotificationAreaProbe([] { return false; });
    ASSERT_TRUE(Start({"-hide"}));
    ASSERT_NE(Frame(), nullptr);
    EXPECT_TRUE(Frame()->IsWindowVisible());
    EXPECT_TRUE(Frame()->IsIconic());
    // A second start returns false rather than running, and restores the first panel's frame.
    EXPECT_FALSE(StartApp(m_second, {}));
    EXPECT_TRUE(Frame()->IsWindowVisible());
    EXPECT_FALSE(Frame()->IsIconic());
    shell::SetNotificationAreaProbe(nullptr);
}

TEST_F(AppTest, ExitWithoutARunningPanelEndsWithoutStartingOne)
{
    EXPECT_FALSE(Start({"-exit"}));
    EXPECT_EQ(TitledWindow(), nullptr);
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
}

TEST_F(AppTest, ExitIsHandledBeforeTheInstanceTestAndQuitsTheRunningPanel)
{
    ASSERT_TRUE(Start({"-hide"}));
    // The exit word is acted on even beside -asio; the second app is destroyed before pumping, and
    // the quit then removes the first panel's frame.
    EXPECT_FALSE(StartApp(m_second, {"-exit", "-asio"}));
    m_second.reset();
    EXPECT_TRUE(PumpUntil([] { return winuser::QuitRequested(); }));
    EXPECT_EQ(TitledWindow(), nullptr);
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
}

TEST_F(AppTest, SecondStartWithAsioShowsTheRunningPanelAndSelectsItsPage)
{
    ASSERT_TRUE(Start({"-hide"}));
    // The second start makes no window of its own; it shows and foregrounds the first frame and
    // posts WM_APP_SELECTPAGE with both parameters 0, left queued by PM_NOREMOVE.
    EXPECT_FALSE(StartApp(m_second, {"-hide", "-asio"}));
    EXPECT_EQ(m_second->m_pMainWnd, nullptr);
    EXPECT_TRUE(Frame()->IsWindowVisible());
    EXPECT_EQ(GetForegroundWindow(), Frame()->m_hWnd);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, Frame()->m_hWnd, WM_APP_SELECTPAGE, WM_APP_SELECTPAGE, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_EQ(msg.lParam, 0);
}

TEST_F(AppTest, SecondStartWithoutAsioPostsNoPageSelection)
{
    ASSERT_TRUE(Start());
    Frame()->ShowWindow(SW_MINIMIZE);
    EXPECT_FALSE(StartApp(m_second, {}));
    EXPECT_FALSE(Frame()->IsIconic());
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, Frame()->m_hWnd, WM_APP_SELECTPAGE, WM_APP_SELECTPAGE, PM_NOREMOVE));
}

TEST_F(AppTest, ResetAllCardsSendsBeginThenEndChangeOnly)
{
    ASSERT_TRUE(Start());
    Driver().ClearRequestLog();
    // SendMessage handles the command without pumping, so the log holds only what the command
    // requested; ASSERT_GE guards both indexed reads before the exact size check.
    Frame()->SendMessage(WM_COMMAND, ID_RESET_ALL_CARDS, 0);
    auto log = Driver().RequestLog();
    // The driver's own answer to an end of change is an event, read on the next message.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], IOCTL_BEGIN_CHANGE);
    EXPECT_EQ(log[1], IOCTL_END_CHANGE);
    EXPECT_EQ(log.size(), 2u);
}

// The frame's menu bar as the user reads it: its menus, their items and the letters that
// choose them.
TEST_F(AppTest, MenuBarReadsToolsThenHelpWithTheirItems)
{
    ASSERT_TRUE(Start());
    HMENU bar = Frame()->GetMenu();
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> read;
    // Items are indented two spaces under their menu so one flat list shows the nesting; '&' stays
    // in the text, marking each choice letter.
    for (const winuser::MenuItemInfo& menu : winuser::MenuItems(bar)) {
        read.push_back(menu.text);
        for (const winuser::MenuItemInfo& item : winuser::MenuItems(menu.popup))
            read.push_back("  " + item.text);
    }
    EXPECT_EQ(read, (std::vector<std::string>{"&Tools", "  &Update Firmware on Card...", "  &Reset All Cards...",
                                              "&Help", "  &About ORV Card..."}));
}

TEST_F(AppTest, AboutRunsItsDialogModally)
{
    ASSERT_TRUE(Start());
    CString caption;
    bool ownerDisabled = false;
    // The hook stands in for the dialog's modal loop: while the dialog runs it reads the caption,
    // checks the owning frame is disabled, then ends the dialog with IDOK.
    AfxSetModalLoop([&](CDialog& dialog) {
        dialog.GetWindowText(caption);
        ownerDisabled = !Frame()->IsWindowEnabled();
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    Frame()->SendMessage(WM_COMMAND, ID_APP_ABOUT, 0);
    EXPECT_STREQ(caption, "About ORV Card Control Panel");
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(Frame()->IsWindowEnabled());
}

TEST_F(AppTest, AboutClosesFromItsCloseBox)
{
    ASSERT_TRUE(Start());
    bool ended = false;
    AfxSetModalLoop([&](CDialog& dialog) {
        dialog.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        // Closing from the system menu must end the modal run by itself; PumpUntil allows it up to
        // 2000 before giving up.
        ended = PumpUntil([&] { return !dialog.IsModalRunning(); }, 2000);
    });
    Frame()->SendMessage(WM_COMMAND, ID_APP_ABOUT, 0);
    EXPECT_TRUE(ended);
}

TEST_F(AppTest, QuitWhileAboutIsOpenEndsCleanly)
{
    ASSERT_TRUE(Start());
    HWND frame = Frame()->m_hWnd;
    AfxSetModalLoop([&](CDialog& dialog) {
        // A quit is posted to the frame while the dialog is modal; once SendMessage returns, the
        // frame must be gone, the main window null and no tray icon left.
        PostMessageA(frame, WM_COMMAND, ID_TRAY_QUIT, 0);
        PumpUntil([&] { return winuser::QuitRequested() || !dialog.IsModalRunning(); }, 2000);
    });
    Frame()->SendMessage(WM_COMMAND, ID_APP_ABOUT, 0);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
    EXPECT_TRUE(shell::TrayIcons().empty());
}

}  // namespace
