// Renaming a card as its user does it, on the real panel: what is typed into the name
// field is kept whole, in any language, or refused with a word beside the field (too long
// for what the card keeps, or empty); Ctrl+A selects the whole name; F2 and Enter on the
// card list rename the chosen card, also after a modifier was let go in another window. The
// panel runs in the C locale, where the desktop hands over a key's text in another
// character set than UTF-8.

#include "PanelByHand.h"

#include <functional>

namespace {

constexpr const char* kRename = "Edit Device Name";
constexpr uint32_t kBalloon = 0xffffe1;

class RenameByHand : public PanelByHandTest {
protected:
    // Opens the rename dialog of the first card with a double click on its name.
    XUser::Found OpenRename()
    {
        User().Click(X(kListRowX), Y(kListFirstRowY), 2);
        return Dialog(kRename);
    }
    // Whether a balloon comes up under the dialog's name field.
    bool BalloonShows(const XUser::Found& dialog)
    {
        return ScreenShows(DisplayName(), "tvl_cpl_rename_balloon.png", kWaitMs, [&](const ScreenShot& shot) {
            return shot.Share(dialog.x + 10, dialog.y + 44, 240, 36, kBalloon) > 0.3;
        });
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
        bool balloon;                // a word comes up under the field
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
            EXPECT_TRUE(BalloonShows(dialog)) << "no word under the field";
        for (KeySym key : c.then)
            user.Key(key);
        ASSERT_TRUE(DialogGone(kRename));
        EXPECT_TRUE(StateComes([&](const SimDriverSetup& state) { return state.cards.at(0).name == c.name; }))
            << "the card is called \"" << FirstName() << "\"";
    }

    // An empty name is not taken: the dialog stays and says why; Escape keeps the name.
    const std::string kept = FirstName();
    const XUser::Found dialog = OpenRename();
    ASSERT_NE(dialog.window, 0u);
    user.Key(XK_Delete);
    user.Key(XK_Return);
    EXPECT_TRUE(BalloonShows(dialog)) << "the card is called \"" << FirstName() << "\"";
    EXPECT_NE(user.WaitForWindow(kRename, 0, m_frame.window).window, 0u) << "the dialog closed";
    user.Key(XK_Escape);
    ASSERT_TRUE(DialogGone(kRename));
    EXPECT_EQ(FirstName(), kept);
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
