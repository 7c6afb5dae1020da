// Renaming a card as its user does it, on the real panel: what is typed into the name
// field is kept whole, in any language, or refused with a word over the field (too long
// for what the card keeps, or empty), which covers neither the field nor the buttons and
// goes at the next key or click or by itself; Ctrl+A selects the whole name; the
// clipboard's keys cut, copy and paste through the desktop's clipboard, which other
// programs share, whatever the size of their text and however late they answer, or
// never; F2 and Enter on the card list rename the chosen card, also after a
// modifier was let go in another window. The panel runs in the C locale, where the desktop
// hands over a key's text in another character set than UTF-8.

#include "PanelByHand.h"

#include <fstream>
#include <functional>
#include <optional>
#include <string>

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
    bool BalloonShows(const XUser::Found& dialog, int ms = kWaitMs)
    {
        return ScreenShows(DisplayName(), "tvl_cpl_rename_balloon.png", ms, [&](const ScreenShot& shot) {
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

// Ctrl+V and Return typed at once, as a user does who knows what the clipboard holds, paste
// and then take the name, though the holder answers only after both keys are in; and a user
// who renames the card again as soon as the dialog has gone starts from that name. Each
// rename pastes a piece at the end of the name: the card is called by all of them, in turn.
TEST_F(RenameByHand, CtrlVAndReturnTypedAtOnceTakeThePastedName)
{
    XUser& user = User();
    StartPanel();
    std::string name = FirstName();
    for (const char* piece : {" 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8"}) {
        SCOPED_TRACE(piece);
        name += piece;
        user.Copy(piece, "UTF8_STRING");
        ASSERT_NE(OpenRename().window, 0u) << m_panel->Output();
        user.Key(XK_End);
        user.ChordThenTypeAhead(XK_Control_L, XK_v, {XK_Return});
        ASSERT_TRUE(user.AnswerPaste(kWaitMs)) << "the panel did not ask for the clipboard's text";
        ASSERT_TRUE(DialogGone(kRename)) << "Return did not close the dialog";
    }
    EXPECT_TRUE(StateComes([&](const SimDriverSetup& state) { return state.cards.at(0).name == name; }))
        << "the card is called \"" << FirstName() << "\", not \"" << name << "\"";
}

// What a user waits for a window that is busy, a second, with room for a machine ten times
// as loaded as a quiet one.
constexpr int kUserWaitMs = 10000;

// The most memory the process has held at once, in KiB; 0 when it cannot be read.
long PeakKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// A one-line text of many megabytes (a base64 line copied by mistake) pastes as the start
// the name has room for, with the word that the name is full; the panel reads no more of
// it than that, so it neither takes memory the size of the text nor stops answering.
TEST_F(RenameByHand, PasteOfAHugeLineTakesWhatTheNameHasRoomFor)
{
    XUser& user = User();
    StartPanel();
    const char* const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string line(16 << 20, '=');
    uint32_t random = 52;
    for (size_t i = 0; i + 2 < line.size(); ++i) {
        random = random * 1664525u + 1013904223u;
        line[i] = digits[random >> 26];
    }
    const XUser::Found dialog = OpenRename();
    ASSERT_NE(dialog.window, 0u) << m_panel->Output();
    // The name copied first shows where the panel takes what it pastes: the text is put
    // there beforehand and comes at once when asked for, however loaded the server is.
    user.Chord(XK_Control_L, XK_c);
    const Window panelClipboard = user.ClipboardHolder(kWaitMs);
    ASSERT_NE(panelClipboard, 0u) << "the panel did not copy";
    user.Copy(line, "UTF8_STRING");
    user.Stage(panelClipboard);
    const long before = PeakKiB(m_panel->Pid());
    ASSERT_GT(before, 0) << "the panel's memory cannot be read";
    user.Chord(XK_Control_L, XK_v);
    ASSERT_TRUE(user.AnswerPaste(kWaitMs)) << "the panel did not ask for the clipboard's text";
    EXPECT_TRUE(BalloonShows(dialog, kUserWaitMs)) << "no word over the field within " << kUserWaitMs
                                                   << " ms of the holder's answer";
    EXPECT_LT(PeakKiB(m_panel->Pid()) - before, 100 << 10) << "KiB more at the most after the paste";
    user.Key(XK_Return);
    ASSERT_TRUE(DialogGone(kRename));
    EXPECT_TRUE(StateComes([&](const SimDriverSetup& state) { return state.cards.at(0).name == line.substr(0, 39); }))
        << "the card is called \"" << FirstName() << "\"";
}

// A holder that never answers costs one paste its wait: Ctrl+V held down meanwhile does not
// ask it again, and the keys after it are answered at once.
TEST_F(RenameByHand, HolderThatNeverAnswersHoldsUpOnePasteOnly)
{
    XUser& user = User();
    StartPanel();
    const std::string studio = FirstName();
    user.Copy("never given", "UTF8_STRING");
    ASSERT_NE(OpenRename().window, 0u) << m_panel->Output();
    user.ChordRepeated(XK_Control_L, XK_v, 40);  // two seconds at the usual 20 repeats a second
    ASSERT_TRUE(user.PasteRequest(kWaitMs)) << "the panel did not ask the holder";
    user.Key(XK_Return);
    EXPECT_TRUE(WaitUntil([&] { return user.WaitForWindow(kRename, 0, m_frame.window).window == 0; }, kUserWaitMs))
        << "the dialog did not take Return within " << kUserWaitMs << " ms of Ctrl+V's release";
    ASSERT_TRUE(DialogGone(kRename));
    EXPECT_EQ(FirstName(), studio);
}

// A holder that never answered is asked again once the clipboard has changed hands, also to
// a holder with its window's id: the next program to copy after its program ended (the
// server gives a program the ids of one that ended), or its window taking the clipboard
// anew.
TEST_F(RenameByHand, SilentHolderIsAskedAgainOnceTheClipboardChangesHands)
{
    XUser& user = User();
    StartPanel();
    struct Case {
        const char* what;
        bool ends;         // the silent holder's program ends; else its window copies again
        std::string text;  // what is copied then
    };
    const Case cases[] = {
        {"the next program to copy has the window id of the one that ended", true, "Front"},
        {"the holder's window takes the clipboard anew", false, "Rear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto holder = std::make_unique<XUser>(DisplayName());
        ASSERT_TRUE(holder->Usable());
        holder->Copy("never given", "UTF8_STRING");
        const Window silent = user.ClipboardHolder(kWaitMs);
        ASSERT_NE(silent, 0u);
        const std::string before = FirstName();
        ASSERT_NE(OpenRename().window, 0u) << m_panel->Output();
        user.Chord(XK_Control_L, XK_v);
        ASSERT_TRUE(holder->PasteRequest(kWaitMs)) << "the panel did not ask the holder";
        // The dialog takes Return once the paste has given up on the holder.
        user.Key(XK_Return);
        ASSERT_TRUE(DialogGone(kRename));
        ASSERT_EQ(FirstName(), before) << "the holder that never answered gave a text";
        if (c.ends) {
            holder.reset();
            // A program that connects takes the server's lowest free slot, and with it the
            // ids of the program that had it, once the server has seen that one end.
            ASSERT_TRUE(WaitUntil([&] {
                holder.reset();
                holder = std::make_unique<XUser>(DisplayName());
                if (!holder->Usable())
                    return false;
                holder->Copy(c.text, "UTF8_STRING");
                return user.ClipboardHolder(kWaitMs) == silent;
            }, kWaitMs)) << "no program that copied after the holder ended got its window id";
        } else {
            holder->Copy(c.text, "UTF8_STRING");
            ASSERT_EQ(user.ClipboardHolder(kWaitMs), silent);
        }
        ASSERT_NE(OpenRename().window, 0u);
        user.Chord(XK_Control_L, XK_v);
        EXPECT_TRUE(holder->AnswerPaste(kWaitMs)) << "the panel did not ask the clipboard's holder";
        user.Key(XK_Return);
        ASSERT_TRUE(DialogGone(kRename));
        EXPECT_TRUE(StateComes([&](const SimDriverSetup& state) { return state.cards.at(0).name == c.text; }))
            << "the card is called \"" << FirstName() << "\"";
    }
}

// A holder that answers after the paste gave up on it has its answer dropped, and what it
// left taken away: the next paste, from the program that copied since, gives that
// program's text.
TEST_F(RenameByHand, LateAnswerOfTheLastHolderIsNotTheNextOnesText)
{
    XUser& next = User();
    XUser last(DisplayName());
    ASSERT_TRUE(last.Usable());
    StartPanel();
    last.Copy("OLD", "UTF8_STRING");
    ASSERT_NE(OpenRename().window, 0u) << m_panel->Output();
    next.Chord(XK_Control_L, XK_v);
    const std::optional<XSelectionRequestEvent> late = last.PasteRequest(kWaitMs);
    ASSERT_TRUE(late) << "the panel did not ask the first holder";
    next.Copy("NEW", "UTF8_STRING");
    next.Chord(XK_Control_L, XK_v);
    // The panel takes the second Ctrl+V only once it has given up on the first holder, whose
    // answer thus comes late, before the second holder's.
    const std::optional<XSelectionRequestEvent> asked = next.PasteRequest(kWaitMs);
    ASSERT_TRUE(asked) << "the panel did not ask the holder that copied since";
    ASSERT_TRUE(last.Answer(*late));
    EXPECT_TRUE(last.AnswerTaken(*late, kWaitMs)) << "what the late answer left stays";
    ASSERT_TRUE(next.Answer(*asked));
    next.Key(XK_Return);
    ASSERT_TRUE(DialogGone(kRename));
    EXPECT_TRUE(StateComes([&](const SimDriverSetup& state) { return state.cards.at(0).name == "NEW"; }))
        << "the card is called \"" << FirstName() << "\"";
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
