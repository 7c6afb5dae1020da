// Renaming a card as its user does it, on the real panel: what is typed into the name
// field is kept whole, in any language, or refused with a word over the field (too long
// for what the card keeps, or empty), which covers neither the field nor the buttons and
// goes at the next key or click or by itself; Ctrl+A selects the whole name; the
// clipboard's keys cut, copy and paste through the desktop's clipboard, which other
// programs share; F2 and Enter on the card list rename the chosen card, also after a
// modifier was let go in another window. The panel runs in the C locale, where the desktop
// hands over a key's text in another character set than UTF-8.

#include "PanelByHand.h"

#include <functional>

namespace {

constexpr const char* kRename = "Edit Device Name";
constexpr uint32_t kBalloon = 0xffffe1;

// The rename dialog's name field and buttons, in pixels from its client area's corner.
struct Box {
    int x, y, width, height;
};
constexpr Box kField{90, 11, 178, 22}, kOk{112, 66, 75, 22}, kCancel{193, 66, 75, 22};

class RenameByHand : public PanelByHandTest {
protected:
    // Opens the rename dialog of the first card with a double click on its name.
    XUser::Found OpenRename()
    {
        User().Click(X(kListRowX), Y(kListFirstRowY), 2);
        return Dialog(kRename);
    }
    // Whether a balloon comes up over the dialog's name field, pointing at it, and none
    // of it lies on the field or the buttons.
    bool BalloonShows(const XUser::Found& dialog)
    {
        return ScreenShows(DisplayName(), "tvl_cpl_rename_balloon.png", kWaitMs, [&](const ScreenShot& shot) {
            return BalloonAbove(shot, dialog) > 0.3 && Covered(shot, dialog, kField) + Covered(shot, dialog, kOk) +
                                                               Covered(shot, dialog, kCancel) == 0.0;
        });
    }
    // Whether no balloon is to be seen (within the wait).
    bool BalloonGone(const XUser::Found& dialog)
    {
        return ScreenShows(DisplayName(), "tvl_cpl_rename_no_balloon.png", kWaitMs, [&](const ScreenShot& shot) {
            return BalloonAbove(shot, dialog) == 0.0 && Covered(shot, dialog, kOk) == 0.0;
        });
    }
    static double BalloonAbove(const ScreenShot& shot, const XUser::Found& dialog)
    {
        return shot.Share(dialog.x + kField.x + 2, dialog.y - 40, kField.width - 4, 30, kBalloon);
    }
    static double Covered(const ScreenShot& shot, const XUser::Found& dialog, const Box& box)
    {
        return shot.Share(dialog.x + box.x, dialog.y + box.y, box.width, box.height, kBalloon);
    }
    std::string FirstName() const { return State().cards.at(0).name; }
};

TEST_F(RenameByHand, FieldKeepsWhatIsTypedOrRefusesItWithAWord)
{
    XUser& user = User();
    ASSERT_TRUE(user.AddKeys({XK_eacute, XK_Cyrillic_zhe}));
    StartPanel({"LANG=C", "LC_ALL", "LC_CTYPE"});

    struct Case {
        const char* what;
        std::function<void()> type;  // into the field, whose name is selected whole
        bool balloon;                // a word comes up over the field
        std::vector<KeySym> then;    // the last keys
        std::string name;            // what the card is called afterwards
    };
    const std::string letters = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrst";  // 46
    const Case cases[] = {
        {"a name in any language",
         [&] {
             user.Key(XK_x, true);
             user.Key(XK_eacute);
             user.Key(XK_Cyrillic_zhe);
         },
         false, {XK_Return}, "X\xC3\xA9\xD0\xB6"},
        {"Ctrl+A selects the whole name",
         [&] {
             user.Key(XK_End);
             user.Chord(XK_Control_L, XK_a);
             user.Key(XK_z, true);
         },
         false, {XK_Return}, "Z"},
        {"the field takes what the card keeps, and says when it is full", [&] { Type(letters); }, true,
         {XK_BackSpace, XK_BackSpace, XK_Return}, letters.substr(0, 37)},
        {"a letter that does not fit whole is refused whole",
         [&] {
             Type(std::string(38, 'a'));
             user.Key(XK_eacute);
         },
         true, {XK_Return}, std::string(38, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const XUser::Found dialog = OpenRename();
        ASSERT_NE(dialog.window, 0u) << m_panel->Output();
        c.type();
        if (c.balloon)
            EXPECT_TRUE(BalloonShows(dialog)) << "no word over the field, or it covers the field or a button";
        for (KeySym key : c.then)
            user.Key(key);
        ASSERT_TRUE(DialogGone(kRename));
        EXPECT_TRUE(StateComes([&](const SimDriverSetup& state) { return state.cards.at(0).name == c.name; }))
            << "the card is called \"" << FirstName() << "\"";
    }

    // An empty name is not taken: the dialog stays and says why. The word goes by itself
    // after a few seconds, at a click on it (the field keeps the keys: the next case types
    // there), at a click in the dialog or at the next key. Escape keeps the name.
    const std::string kept = FirstName();
    const XUser::Found dialog = OpenRename();
    ASSERT_NE(dialog.window, 0u);
    struct Going {
        const char* what;
        bool full;                   // the word says the name is full, else that it is empty
        std::function<void()> away;  // what takes the word away
    };
    const Going goings[] = {
        {"the word goes by itself", false, [] {}},
        {"the word goes at a click on it", true, [&] { user.Click(dialog.x + kField.x + 60, dialog.y - 25); }},
        {"the word goes at a click in the dialog", false, [&] { user.Click(dialog.x + 20, dialog.y + 18); }},
        {"the word goes at the next key", true, [&] { user.Key(XK_Left); }},
    };
    for (const Going& going : goings) {
        SCOPED_TRACE(going.what);
        user.Chord(XK_Control_L, XK_a);
        if (going.full) {
            Type(std::string(40, 'n'));
        } else {
            user.Key(XK_Delete);
            user.Key(XK_Return);
        }
        ASSERT_TRUE(BalloonShows(dialog)) << "no word over the field, or it covers the field or a button; the card "
                                             "is called \"" << FirstName() << "\"";
        EXPECT_NE(user.WaitForWindow(kRename, 0, m_frame.window).window, 0u) << "the dialog closed";
        going.away();
        EXPECT_TRUE(BalloonGone(dialog)) << "the word stays";
    }
    user.Key(XK_Escape);
    ASSERT_TRUE(DialogGone(kRename));
    EXPECT_EQ(FirstName(), kept);
}

// Ctrl+V and Shift+Insert paste what another program copied (its first line, without
// control characters, in whole characters as far as the name has room, and Latin-1 and
// other bytes that are not UTF-8 as their characters); Ctrl+C and Ctrl+Insert copy the
// selected name and Ctrl+X and Shift+Delete cut it, for other programs to paste too.
TEST_F(RenameByHand, ClipboardKeysCutCopyAndPasteInTheField)
{
    XUser& user = User();
    StartPanel();
    const std::string studio = FirstName();
    struct Case {
        const char* what;
        std::string offered;         // what another program copied before,
        const char* as;              // in this form
        std::function<void()> keys;  // at the field, whose name is selected whole
        bool asked;                  // the panel asks the other program for its text
        bool full;                   // the word that the name is full comes up
        std::string copied;          // what the clipboard holds then (when not empty)
        std::string name;            // what the card is called after OK
    };
    const std::string a38(38, 'a');
    const Case cases[] = {
        {"Ctrl+C copies the name", "-", "UTF8_STRING", [&] { user.Chord(XK_Control_L, XK_c); }, false, false,
         studio, studio},
        {"Ctrl+V pastes over the selection", "Desk \xC3\xA9", "UTF8_STRING", [&] { user.Chord(XK_Control_L, XK_v); },
         true, false, "", "Desk \xC3\xA9"},
        {"Shift+Insert pastes at the caret, bytes that are not UTF-8 as their characters", "\xE9t\xE9",
         "UTF8_STRING",
         [&] {
             user.Key(XK_End);
             user.Key(XK_Insert, true);
         },
         true, false, "", "Desk \xC3\xA9\xC3\xA9t\xC3\xA9"},
        {"Latin-1 from a program that has no UTF-8", "caf\xE9", "STRING", [&] { user.Key(XK_Insert, true); }, true,
         false, "", "caf\xC3\xA9"},
        {"the first line without control characters", "Front\tA\r\nRear", "UTF8_STRING",
         [&] { user.Chord(XK_Control_L, XK_v); }, true, false, "", "FrontA"},
        {"what does not fit is cut before the first character that does not", a38 + "\xC3\xA9z", "UTF8_STRING",
         [&] { user.Chord(XK_Control_L, XK_v); }, true, true, "", a38},
        {"Ctrl+Insert copies the name", "-", "UTF8_STRING", [&] { user.Chord(XK_Control_L, XK_Insert); }, false,
         false, a38, a38},
        {"Ctrl+X cuts the name, and Ctrl+V puts it back", "-", "UTF8_STRING",
         [&] {
             user.Chord(XK_Control_L, XK_x);
             user.Key(XK_a, true);
             user.Chord(XK_Control_L, XK_v);
         },
         false, false, a38, "A" + a38},
        {"Shift+Delete cuts the name", "-", "UTF8_STRING",
         [&] {
             user.Key(XK_Delete, true);
             Type("Stage");
         },
         false, false, "A" + a38, "Stage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user.Copy(c.offered, c.as);
        const XUser::Found dialog = OpenRename();
        ASSERT_NE(dialog.window, 0u) << m_panel->Output();
        c.keys();
        if (c.asked)
            EXPECT_TRUE(user.AnswerPaste(kWaitMs)) << "the panel did not ask for the clipboard's text";
        if (c.full)
            EXPECT_TRUE(BalloonShows(dialog)) << "no word over the field, or it covers the field or a button";
        if (!c.copied.empty())
            EXPECT_EQ(user.Paste(kWaitMs).value_or("(nothing)"), c.copied);
        user.Key(XK_Return);
        ASSERT_TRUE(DialogGone(kRename));
        EXPECT_TRUE(StateComes([&](const SimDriverSetup& state) { return state.cards.at(0).name == c.name; }))
            << "the card is called \"" << FirstName() << "\"";
    }
}

TEST_F(RenameByHand, F2AndEnterOnTheCardListRenameTheChosenCard)
{
    StartPanel();
    User().Click(X(kListRowX), Y(kListFirstRowY + kListRowHeight));  // the second card, and the list has the keys
    for (KeySym key : {XK_F2, XK_Return}) {
        User().Key(key);
        const XUser::Found dialog = Dialog(kRename);
        ASSERT_NE(dialog.window, 0u) << "no rename dialog for key " << key;
        Type(key == XK_F2 ? "Desk" : "Stage B");
        User().Key(XK_Return);
        ASSERT_TRUE(DialogGone(kRename));
        const std::string name = key == XK_F2 ? "Desk" : "Stage B";
        EXPECT_TRUE(StateComes([&](const SimDriverSetup& state) { return state.cards.at(1).name == name; }));
    }
    EXPECT_EQ(State().cards.at(0).name, SimDriverSetup::Default().cards.at(0).name);

    // Shift, Ctrl or Alt let go while another program's window had the keyboard (Alt+Tab
    // there and back) is let go in the panel too: F2 still renames.
    const std::pair<const char*, KeySym> modifiers[] = {
        {"Alt", XK_Alt_L}, {"Ctrl", XK_Control_L}, {"Shift", XK_Shift_L}};
    for (const auto& modifier : modifiers) {
        SCOPED_TRACE(modifier.first);
        ASSERT_TRUE(User().AwayAndBack(m_frame.window, {modifier.second}));
        User().Key(XK_F2);
        ASSERT_NE(Dialog(kRename).window, 0u) << "F2 opened nothing after the modifier was let go elsewhere";
        User().Key(XK_Escape);
        ASSERT_TRUE(DialogGone(kRename));
    }
}

}  // namespace
