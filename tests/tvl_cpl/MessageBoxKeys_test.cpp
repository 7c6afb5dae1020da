// Message boxes answered with real keys: a program of its own shows one box on an Xvfb
// of the test's own, the test types at it through the X server, and the program's exit
// code is the answer. Above all, Enter on the firmware-downgrade warning (No is its
// default) must not accept the downgrade; and keys typed ahead of the program go where
// the keys before them moved the focus. Skipped where Xvfb or XTest is missing.

#include "VirtualDesktop.h"  // last: its X headers define short macro names

namespace {

constexpr const char* kTitle = "Message box test";

// Window-layer values, spelled out here (the window layer's header is kept apart from X's).
constexpr unsigned kYesNo = 0x4, kOkCancel = 0x1, kYesNoCancel = 0x3, kIconWarning = 0x30,
                   kIconQuestion = 0x20, kIconError = 0x10, kDefault2 = 0x100, kDefault3 = 0x200;
constexpr int kOk = 1, kCancel = 2, kYes = 6, kNo = 7;

struct Case {
    const char* name;
    unsigned type;
    std::vector<std::pair<KeySym, bool>> keys;  // with Shift
    int answer;
    bool typedAhead = false;  // all keys sent at once, before the program took the first
};

using MessageBoxKeys = VirtualDesktopTest;

// How often the box's program said its keys went to another control.
size_t FocusMoves(const std::string& output)
{
    size_t moves = 0;
    for (size_t at = output.find("focus "); at != std::string::npos; at = output.find("focus ", at + 1))
        ++moves;
    return moves;
}

TEST_F(MessageBoxKeys, KeysAnswerTheBoxAsItsTypeSays)
{
    XUser& user = User();

    const Case cases[] = {
        {"downgrade warning, Enter", kYesNo | kIconWarning | kDefault2, {{XK_Return, false}}, kNo},
        {"downgrade warning, Tab and Enter", kYesNo | kIconWarning | kDefault2,
         {{XK_Tab, false}, {XK_Return, false}}, kYes},
        {"question, Enter", kYesNo | kIconQuestion, {{XK_Return, false}}, kYes},
        {"question, Escape", kYesNo | kIconQuestion, {{XK_Escape, false}}, kNo},
        {"question, Tab and Space", kYesNo | kIconQuestion, {{XK_Tab, false}, {XK_space, false}}, kNo},
        {"error, Escape", kIconError, {{XK_Escape, false}}, kOk},
        {"OK or Cancel, second default, Enter", kOkCancel | kDefault2, {{XK_Return, false}}, kCancel},
        {"Yes, No or Cancel, third default, Enter", kYesNoCancel | kDefault3, {{XK_Return, false}}, kCancel},
        {"Yes, No or Cancel, Escape", kYesNoCancel, {{XK_Escape, false}}, kCancel},
        // A key typed ahead goes where the Tab before it moved the focus.
        {"question, Tab and Space typed ahead", kYesNo | kIconQuestion,
         {{XK_Tab, false}, {XK_space, false}}, kNo, true},
        {"downgrade warning, Tab and Enter typed ahead", kYesNo | kIconWarning | kDefault2,
         {{XK_Tab, false}, {XK_Return, false}}, kYes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last program's box may outlive it a moment on the display: not to be typed at.
        ASSERT_TRUE(user.WaitUntilGone(kTitle, kWaitMs));
        ChildProcess box(MESSAGE_BOX_CHILD, {std::to_string(c.type)},
                         {"DISPLAY=" + DisplayName(), "ORV_RUNTIME_DIR=" + m_runtime},
                         m_folder + "/box-" + std::to_string(&c - cases) + ".log");
        ASSERT_TRUE(box.Started());
        const XUser::Found window = user.WaitForWindow(kTitle, kWaitMs);
        ASSERT_NE(window.window, 0u) << box.Output();
        ASSERT_TRUE(user.Focus(window.window)) << "the box never took the keyboard";
        ASSERT_TRUE(box.WaitForOutput("keys taken", kWaitMs)) << box.Output();
        if (c.typedAhead) {
            user.TypeAhead(c.keys);
        } else {
            // A key that moves the focus is followed by the next one once the box has moved
            // it; the typed-ahead cases above are the ones that do not wait.
            for (const auto& key : c.keys) {
                const size_t moves = FocusMoves(box.Output());
                user.Key(key.first, key.second);
                if (key.first == XK_Tab) {
                    ASSERT_TRUE(WaitUntil([&] { return FocusMoves(box.Output()) > moves; }, kWaitMs))
                        << box.Output();
                }
            }
        }
        ASSERT_TRUE(box.Wait(kWaitMs)) << box.Output();
        EXPECT_EQ(box.ExitCode(), c.answer) << box.Output();
    }
}

}  // namespace
