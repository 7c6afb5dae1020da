// The panel's keyboard shortcuts: key presses queued for the frame (or a window inside it)
// pass through the frame's accelerator table before dispatch; a match becomes the
// table's command on the frame, everything else reaches its window untouched.

#include "PanelFixture.h"

#include <ostream>

namespace {

// One WM_COMMAND as the application received it; the tests expect the code to be 0 for a key the
// accelerator table turned into a command.
struct Command {
    UINT id;
    UINT code;
};

// Every command that the frame routes to the application, which is the last stop.
class RecordingApp : public CTVL_CPLApp {
public:
    // Records only WM_COMMAND, then defers to CTVL_CPLApp, so the result and any handling match
    // the application without the recording.
    BOOL OnCmdMsg(UINT id, UINT message, UINT code, LPARAM lParam, LRESULT* result) override
    {
        if (message == WM_COMMAND)
            commands.push_back(Command{id, code});
        return CTVL_CPLApp::OnCmdMsg(id, message, code, lParam, result);
    }
    std::vector<Command> commands;
};

// One key message as the probe window got it, so tests can check that its kind, key and flags
// arrived unaltered.
struct KeySeen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// A window procedure cannot reach the fixture, so SetUp points this at the fixture's vector and
// TearDown clears it; while it is null, KeyProbeProc records nothing.
thread_local std::vector<KeySeen>* tKeysSeen = nullptr;

LRESULT KeyProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only messages in the key range are recorded; every message still goes on to DefWindowProcA.
    if (tKeysSeen && message >= WM_KEYFIRST && message <= WM_KEYLAST)
        tKeysSeen->push_back(KeySeen{message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

constexpr UINT kShift = winuser::kShiftKey, kCtrl = winuser::kControlKey, kAlt = winuser::kAltKey;

class AcceleratorTest : public PanelFixture {
protected:
    // Order matters: the raw pointer is taken before ownership moves into m_app, and start-up
    // messages are pumped before the list is cleared, so each test sees only the commands its own
    // presses cause.
    void SetUp() override
    {
        PanelFixture::SetUp();
        auto app = std::make_unique<RecordingApp>();
        m_recorder = app.get();
        const char* words[] = {"tvl_cpl"};
        app->SetCommandLine(1, words);
        m_app = std::move(app);
        ASSERT_TRUE(m_app->InitInstance());
        ASSERT_NE(Frame(), nullptr);
        winuser::PumpMessages();
        m_recorder->commands.clear();

        WNDCLASSA cls{};
        cls.lpfnWndProc = &KeyProbeProc;
        cls.lpszClassName = "KeyProbe";
        RegisterClassA(&cls);
        tKeysSeen = &m_keysSeen;
    }

    void TearDown() override
    {
        // Cleared before the base TearDown so key messages arriving during it are no longer
        // recorded.
        tKeysSeen = nullptr;
        PanelFixture::TearDown();
    }

    // A plain window of the layer, inside the frame (child) or merely owned by it.
    HWND Probe(DWORD style)
    {
        // The frame is the parent either way: with WS_CHILD the probe sits inside it, with
        // WS_POPUP the frame only owns it, and the tests expect the table to treat these
        // differently.
        return CreateWindowExA(0, "KeyProbe", "", style, 0, 0, 10, 10, Frame()->m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(4242)), nullptr,
                               nullptr);
    }

    // Posting and then pumping sends the key through the same queue, translation and dispatch as a
    // real press before Press returns.
    void Press(HWND window, UINT key, UINT modifiers)
    {
        ASSERT_TRUE(winuser::PostKeyDown(window, key, modifiers));
        winuser::PumpMessages();
    }

    std::vector<UINT> CommandIds() const
    {
        std::vector<UINT> ids;
        for (const Command& c : m_recorder->commands)
            ids.push_back(c.id);
        return ids;
    }

    RecordingApp* m_recorder = nullptr;
    std::vector<KeySeen> m_keysSeen;
};

struct Shortcut {
    UINT key;
    UINT modifiers;
    UINT command;
};

void PrintTo(const Shortcut& s, std::ostream* out)
{
    *out << "key " << s.key << " modifiers " << s.modifiers;
}

class EditingKeyTest : public AcceleratorTest, public ::testing::WithParamInterface<Shortcut> {};

TEST_P(EditingKeyTest, KeyReachesTheFrameAsItsPlainCommand)
{
    Press(Frame()->m_hWnd, GetParam().key, GetParam().modifiers);
    ASSERT_EQ(m_recorder->commands.size(), 1u);
    EXPECT_EQ(m_recorder->commands[0].id, GetParam().command);
    EXPECT_EQ(m_recorder->commands[0].code, 0u);  // routed like a menu command
}

// Each entry is key, modifier mask and the command id the frame should get; some ids have two
// keys, e.g. 57634 from Ctrl+C and Ctrl+Insert, 57643 from Ctrl+Z and Alt+Backspace.
INSTANTIATE_TEST_SUITE_P(PanelShortcuts, EditingKeyTest,
                         ::testing::Values(Shortcut{'N', kCtrl, 57600}, Shortcut{'O', kCtrl, 57601},
                                           Shortcut{'S', kCtrl, 57603}, Shortcut{'Z', kCtrl, 57643},
                                           Shortcut{VK_BACK, kAlt, 57643}, Shortcut{'X', kCtrl, 57635},
                                           Shortcut{VK_DELETE, kShift, 57635},
                                           Shortcut{'C', kCtrl, 57634},
                                           Shortcut{VK_INSERT, kCtrl, 57634},
                                           Shortcut{'V', kCtrl, 57637},
                                           Shortcut{VK_INSERT, kShift, 57637},
                                           Shortcut{VK_F6, 0, 57680}, Shortcut{VK_F6, kShift, 57681}));

class PassThroughTest : public AcceleratorTest, public ::testing::WithParamInterface<Shortcut> {};

TEST_P(PassThroughTest, KeyOutsideTheTableReachesItsWindowUntouched)
{
    HWND probe = Probe(WS_CHILD | WS_VISIBLE);
    ASSERT_NE(probe, nullptr);
    Press(probe, GetParam().key, GetParam().modifiers);
    EXPECT_TRUE(m_recorder->commands.empty());
    ASSERT_EQ(m_keysSeen.size(), 1u);
    // With Alt the key arrives as WM_SYSKEYDOWN with context bit 29 set beside a repeat count of
    // 1, so Alt+N expects lParam 1 | (1 << 29) = 536870913; without Alt it is WM_KEYDOWN with
    // lParam 1.
    const bool alt = (GetParam().modifiers & kAlt) != 0;
    EXPECT_EQ(m_keysSeen[0].message, alt ? WM_SYSKEYDOWN : WM_KEYDOWN);
    EXPECT_EQ(m_keysSeen[0].wParam, GetParam().key);
    EXPECT_EQ(m_keysSeen[0].lParam, static_cast<LPARAM>(alt ? 1 | (1 << 29) : 1));
}

// Near misses: the right key with the wrong modifiers, and keys the table lacks.
INSTANTIATE_TEST_SUITE_P(NearMisses, PassThroughTest,
                         ::testing::Values(Shortcut{'N', 0, 0}, Shortcut{'N', kShift, 0},
                                           Shortcut{'N', kCtrl | kShift, 0}, Shortcut{'N', kAlt, 0},
                                           Shortcut{'C', kCtrl | kAlt, 0}, Shortcut{VK_BACK, 0, 0},
                                           Shortcut{VK_BACK, kAlt | kShift, 0},
                                           Shortcut{VK_DELETE, 0, 0}, Shortcut{VK_INSERT, 0, 0},
                                           Shortcut{VK_F6, kCtrl, 0}, Shortcut{VK_F1 + 6, 0, 0},
                                           Shortcut{'A', kCtrl, 0}, Shortcut{VK_RETURN, 0, 0}));

TEST_F(AcceleratorTest, ShortcutPressedInAChildWindowIsTakenByTheFrame)
{
    // A child of the frame falls under the frame's table: Ctrl+C becomes command 57634 and the
    // probe never sees the key.
    HWND probe = Probe(WS_CHILD | WS_VISIBLE);
    Press(probe, 'C', kCtrl);
    EXPECT_EQ(CommandIds(), std::vector<UINT>{57634});
    EXPECT_TRUE(m_keysSeen.empty());
}

TEST_F(AcceleratorTest, ShortcutPressedInAnOwnedWindowStaysWithThatWindow)
{
    // A dialog's keys are its own, even while the frame owns it.
    HWND owned = Probe(WS_POPUP | WS_VISIBLE);
    Press(owned, 'N', kCtrl);
    EXPECT_TRUE(m_recorder->commands.empty());
    ASSERT_EQ(m_keysSeen.size(), 1u);
    EXPECT_EQ(m_keysSeen[0].wParam, static_cast<WPARAM>('N'));
    DestroyWindow(owned);
}

TEST_F(AcceleratorTest, CtrlNStartsTheOneDocumentAfreshInTheSameFrame)
{
    // Ctrl+N reuses the one document: the same object stays active, its modified flag is cleared,
    // and the main window stays the same visible frame.
    CDocument* document = Frame()->GetActiveDocument();
    ASSERT_NE(document, nullptr);
    CWnd* frame = m_app->m_pMainWnd;
    document->SetModifiedFlag();

    Press(Frame()->m_hWnd, 'N', kCtrl);

    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(m_app->m_pMainWnd, frame);
    EXPECT_EQ(Frame()->GetActiveDocument(), document);
    EXPECT_TRUE(Frame()->IsWindowVisible());
}

TEST_F(AcceleratorTest, ShortcutsWithNothingToDoLeaveThePanelAsItWas)
{
    // The four commands are still delivered in press order; the checks below require that they
    // leave the frame visible, request no quit and keep exactly one tray icon.
    for (Shortcut s : {Shortcut{'O', kCtrl, 57601}, Shortcut{'S', kCtrl, 57603},
                       Shortcut{'V', kCtrl, 57637}, Shortcut{VK_F6, kShift, 57681}})
        Press(Frame()->m_hWnd, s.key, s.modifiers);
    EXPECT_EQ(CommandIds(), (std::vector<UINT>{57601, 57603, 57637, 57681}));
    EXPECT_TRUE(Frame()->IsWindowVisible());
    EXPECT_FALSE(winuser::QuitRequested());
    EXPECT_EQ(shell::TrayIcons().size(), 1u);
}

}  // namespace
