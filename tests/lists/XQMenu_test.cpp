// The menu model and its items as the user meets them: what the toolkit menu is given at
// every opening (texts, key texts, separators, submenus, ticks, enabled states), what
// choosing an item does, and the order of the menu's two signals. A scripted user stands in
// for the toolkit's menu.

#include "gui/lists/XQMenu.h"

#include "MenuTestSupport.h"

#include "model/XCommand.h"
#include "runtime/XApplication.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A command with a title, a check state and an enabled state of the test's choosing.
class TestCommand : public XCommand
{
public:
    // The title is stored as given and returned unchanged by GetTitle, so the text the menu shows
    // for the command is whatever the test passes here.
    explicit TestCommand(char const* title) : m_Title(title) {}
    // Counts runs instead of acting, so a test can tell whether a choice reached the command, and
    // when.
    void Execute(XMessage*) override { ++executed; }
    XString GetTitle() override { return m_Title; }
    // CanDo and IsChecked read the public flags at the moment they are asked, so a test that flips
    // enabled or checked between two openings sees the menu read the new state.
    bool CanDo(XMessage*) override { return enabled; }
    bool IsChecked() override { return checked; }

    int executed = 0;
    bool enabled = true;
    bool checked = false;

private:
    XString m_Title;
};

// Keeps the calls of a signal item's slot.
class Listener : public XTrackable
{
public:
    // Each call raises heard by one, so a signal item bound to Heard shows how many times it was
    // chosen.
    void Heard() { ++heard; }
    int heard = 0;
};

// Before each test, the fixture registers two commands under fixed names so that command items can
// find them by name: menutestquit has the key text ctrl+q and menutestplain has none.
class Menus : public MenusTest
{
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        // Turn lets the application dispatch what is already queued before the commands are
        // registered.
        Turn();
        quit.Register("menutestquit", "Global", "ctrl+q");
        plain.Register("menutestplain", "Global", "");
    }
    void TearDown() override
    {
        // Turn runs before the base teardown, so a request a test left queued, such as a command
        // item's run request, is dispatched while quit and plain still exist.
        Turn();
        MenusTest::TearDown();
    }

    // Opens at (30, 40) with no container; the first test checks that these coordinates reach the
    // toolkit. The optional msg goes to Open's third parameter.
    static void OpenAt(XQMenu& menu, XMessage* msg = nullptr) { menu.Open(XPoint(30, 40), nullptr, msg); }

    // These are members, so they live for the whole test, across every opening and the Turn in
    // TearDown.
    TestCommand quit{"Quit"};
    TestCommand plain{"Plain"};
};

} // namespace

TEST_F(Menus, ItemsReachTheToolkitAsTheyStandAtEachOpening)
{
    XQMenu sub("sub", false);
    sub.AddTextItem("Inner", false);

    XQMenu menu("menu", false);
    menu.AddCommandItem("menutestquit");
    menu.AddCommandItem("menutestplain");
    // No command named zoom is registered in this fixture, so its entry shows the name with " -
    // NA" and is disabled.
    menu.AddCommandItem("zoom");
    menu.AddSpacer();
    // Two spacers in a row stay two separators: the expected list keeps both "---".
    menu.AddSpacer();
    menu.AddTextItem("Ticked", true);
    // The submenu's items follow "More >" in the shown list, each indented by two spaces.
    menu.AddSubMenu("More", &sub);
    menu.AddSubMenu("Nothing", nullptr); // no menu: no entry
    // A message item with no message and no target still gets an entry, shown as plain "Send".
    menu.AddMessageItem("Send", nullptr, nullptr);

    OpenAt(menu);
    ASSERT_EQ(1u, User().shown.size());
    EXPECT_EQ(30, User().shown[0].at.x);
    EXPECT_EQ(40, User().shown[0].at.y);
    // In the scripted user's rendering, the key text follows the title in brackets, a trailing "*"
    // marks a tick and "(off)" marks a disabled item.
    std::vector<std::string> const expected = {
        "Quit [Ctrl+Q]", "Plain", "zoom - NA (off)", "---", "---", "Ticked *", "More >", "  Inner", "Send",
    };
    EXPECT_EQ(expected, LastShown());

    // Opened again, states are read afresh: a tick, a disabled command, a grown submenu.
    quit.checked = true;
    plain.enabled = false;
    // The submenu grows after the first opening and the second opening shows the new item, so the
    // submenu is read at each opening.
    sub.AddTextItem("Second", false);
    OpenAt(menu);
    std::vector<std::string> const again = {
        "Quit [Ctrl+Q] *", "Plain (off)", "zoom - NA (off)", "---", "---", "Ticked *", "More >", "  Inner", "  Second",
        "Send",
    };
    EXPECT_EQ(again, LastShown());
}

TEST_F(Menus, TheKeyTextFollowsTheEndMarkInTheItemText)
{
    // The title and key text are joined by the literal marker "<end>"; when the key text is empty,
    // the title stands alone with no marker.
    EXPECT_STREQ("Quit<end>Ctrl+Q", BuildItemText("Quit", "Ctrl+Q").CStr());
    EXPECT_STREQ("Quit", BuildItemText("Quit", "").CStr());
}

// Item and submenu texts come from outside names (a folder listing, a parameter's texts):
// bytes that are not UTF-8 reach the toolkit each as the character of its code. The toolkit's
// unchecked reading of an overlong form wrote past its buffer (a folder named with 252 such
// bytes ended the program as its popup opened), so this runs in a child process.
TEST_F(Menus, TextsThatAreNotUtf8ReachTheToolkitByteForByte)
{
    // Four bytes per repeat, and 63 repeats make the 252-byte folder name from the comment above.
    std::string const overlong = "\xF0\x80\x80\x81";
    std::string folderName;
    for (int i = 0; i < 63; ++i)
        folderName += overlong;
    // Each input byte becomes two bytes of shown text, so one four-byte sequence is shown as these
    // eight bytes.
    std::string const shownOverlong = "\xC3\xB0\xC2\x80\xC2\x80\xC2\x81";
    std::string shownFolder;
    for (int i = 0; i < 63; ++i)
        shownFolder += shownOverlong;
    // All menu work happens inside the lambda, which runs in the child process; the parent sees
    // only the exit code.
    auto const shownAsExpected = [&] {
        XQMenu sub("sub", false);
        sub.AddTextItem(XUString(folderName.c_str()), false);
        XQMenu menu("menu", false);
        menu.AddTextItem(XUString((overlong + overlong + overlong + overlong).c_str()), false);
        menu.AddTextItem("Caf\xE9", false);
        // A lone byte that is not UTF-8 and its proper UTF-8 form are shown the same, so valid
        // UTF-8 passes through unchanged and only the other bytes are widened.
        menu.AddTextItem("Caf\xC3\xA9", false);
        menu.AddSubMenu(XUString(("Disc " + overlong).c_str()), &sub);
        OpenAt(menu);
        std::vector<std::string> const expected = {
            shownOverlong + shownOverlong + shownOverlong + shownOverlong, "Caf\xC3\xA9", "Caf\xC3\xA9",
            "Disc " + shownOverlong + " >", "  " + shownFolder,
            };
            // Each shown entry is printed to stderr, so the child's output keeps the texts for
            // diagnosis when the comparison fails.
            for (std::string const& entry : LastShown())
                std::fprintf(stderr, "shown: %s\n", entry.c_str());
            return LastShown() == expected;
    };
    // The current style is saved and put back afterwards, so the threadsafe style, which reruns
    // the test binary for the child, does not carry over to later death tests.
    std::string const style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _Exit ends the child without destructors or atexit handlers, so its exit code is exactly the
    // result of the comparison.
    EXPECT_EXIT(std::_Exit(shownAsExpected() ? 0 : 1), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(Menus, DismissingEmitsNoItemAndThenClosed)
{
    XQMenu menu("empty", false);
    MenuSignalLog log(menu);
    // No pick is scripted, so the scripted user closes the menu without choosing anything.
    OpenAt(menu);
    ASSERT_EQ(1u, User().shown.size());
    EXPECT_TRUE(LastShown().empty());
    // Even a dismissal emits item-selected, with no item, and it comes before closed.
    EXPECT_EQ((std::vector<std::string>{"selected none", "closed"}), log.events);
}

TEST_F(Menus, ChosenItemRunsBeforeTheSignalsAreEmitted)
{
    XQMenu menu("menu", false);
    Listener listener;
    menu.AddSignalItem("Hear", &listener, &Listener::Heard);
    // The slot of the item-selected signal sees the action already done.
    struct Check : XTrackable
    {
        Listener* listener = nullptr;
        int heardWhenSelected = -1;
        // Records the listener's count at the moment item-selected fires; it stays -1 if the
        // signal never fires.
        void Selected(XMenuItem*) { heardWhenSelected = listener->heard; }
    } check;
    check.listener = &listener;
    menu.ItemSelectedSignal().connect(&check, &Check::Selected);
    MenuSignalLog log(menu);

    // The pick is scripted before Open, and the scripted user chooses "Hear" during that opening.
    User().Pick({"Hear"});
    OpenAt(menu);
    EXPECT_EQ(1, listener.heard);
    // The value is 1, not 0: the item's slot had already run when item-selected was emitted.
    EXPECT_EQ(1, check.heardWhenSelected);
    EXPECT_EQ((std::vector<std::string>{"selected Hear", "closed"}), log.events);
}

TEST_F(Menus, MessageItemPostsACopyEachTimeItIsChosen)
{
    MessageCatcher target;
    XMessage* msg = new XMessage(0x74657374); // 'test'
    msg->AddInt32("n", 7);
    XQMenu menu("menu", false);
    // The item keeps msg and posts copies of it, so two choices give two messages, each with the
    // same code and the field n = 7.
    menu.AddMessageItem("Post", msg, &target);
    // With a null target, choosing "Nowhere" posts nothing, so only the two "Post" messages
    // arrive.
    menu.AddMessageItem("Nowhere", new XMessage(1), nullptr);

    // The scripted picks are used one per opening, in order.
    User().Pick({"Post", "Post", "Nowhere"});
    OpenAt(menu);
    OpenAt(menu);
    OpenAt(menu);
    // Posted messages are delivered on the loop's turn, so the count is checked only after Turn.
    Turn();
    ASSERT_EQ(2u, target.messages.size());
    for (XMessage const& m : target.messages) {
        EXPECT_EQ(0x74657374u, m.GetCode());
        EXPECT_EQ(7, m.GetInt32("n"));
    }
    // Removes the catcher from the application before it is destroyed at the end of the test.
    TestApp().RemoveHandler(&target);
}

TEST_F(Menus, CommandItemAsksTheApplicationToRunItsCommandAfterTheMenuCloses)
{
    XQMenu menu("menu", false);
    menu.AddCommandItem("menutestquit");
    XMessage given(0x676976); // a message of the caller's: the item uses only its fields
    given.AddInt32("extra", 3);

    struct Case
    {
        char const* what;
        bool fourArgumentForm;
    } const cases[] = {{"with a message", false}, {"four-argument form, no message passed on", true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, so each case expects exactly one run.
        quit.executed = 0;
        User().Pick({"Quit"});
        if (c.fourArgumentForm)
            menu.Open(XPoint(1, 1), static_cast<IViewContainer*>(nullptr), &given, nullptr);
        else
            OpenAt(menu, &given);
        EXPECT_EQ(0, quit.executed) << "runs when the application dispatches the request";
        Turn();
        EXPECT_EQ(1, quit.executed);
    }
    // After both cases, given keeps its code and has no "commandname" field, so the item never
    // wrote into the caller's message.
    EXPECT_EQ(0x676976u, given.GetCode()) << "the caller keeps its message";
    char const* name = nullptr;
    EXPECT_NE(kXNoErr, given.FindString("commandname", &name));
}

TEST_F(Menus, RemoveCommandItemMatchesTheExactName)
{
    XQMenu menu("menu", false);
    // "Quit" here is just an item name; no command is registered under it.
    menu.AddCommandItem("Quit");
    menu.AddCommandItem("menutestplain");
    // Lower-case "quit" and a null name match nothing, so both items remain: the match is
    // case-sensitive and a null name has no effect.
    menu.RemoveCmdItem("quit");
    menu.RemoveCmdItem(nullptr);
    EXPECT_EQ(2u, menu.GetItems().size());
    // Only the exact name removes the item, and the remaining command still shows as "Plain".
    menu.RemoveCmdItem("Quit");
    ASSERT_EQ(1u, menu.GetItems().size());
    OpenAt(menu);
    EXPECT_EQ((std::vector<std::string>{"Plain"}), LastShown());
}

TEST_F(Menus, DescriptionKeywords)
{
    struct Case
    {
        char const* what;
        std::function<void(XMessage&)> fill;
        bool dynamic, valueTree;
        // A columns value of -1 is what GetMaxItemsPerColumn gives when the description has no
        // maxItemsPerColumn.
        int32_t columns;
    } const cases[] = {
        {"nothing", [](XMessage&) {}, false, false, -1},
        {"style word in any case", [](XMessage& d) { d.AddString("style", "noframe,Dynamic"); }, true, false, -1},
        {"style word in a later entry",
         [](XMessage& d) {
             // The style key can hold several entries; here the word appears in the second entry,
             // in upper case.
             d.AddString("style", "noframe");
             d.AddString("style", "DYNAMIC");
         },
         true, false, -1},
        {"dynamic false wins over the style word",
         [](XMessage& d) {
             // An explicit dynamic false is added before the style word and outranks it.
             d.AddBool("dynamic", false);
             d.AddString("style", "noframe,Dynamic");
         },
         false, false, -1},
        {"value tree and column limit",
         [](XMessage& d) {
             d.AddBool("valuetree", true);
             d.AddInt32("maxItemsPerColumn", 12);
         },
         false, true, 12},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        XQMenu menu("menu", false);
        XMessage desc;
        c.fill(desc);
        menu.ParseDesc(desc);
        EXPECT_EQ(c.dynamic, menu.IsDynamic());
        // In every case, NeedsRebuild right after parsing agrees with IsDynamic.
        EXPECT_EQ(c.dynamic, menu.NeedsRebuild());
        EXPECT_EQ(c.valueTree, menu.IsValueTree());
        EXPECT_EQ(c.columns, menu.GetMaxItemsPerColumn());
    }
}

TEST_F(Menus, ParameterItemsTickTextAndAction)
{
    XParamInfo const steps = StepsRecord(0.0, 4.0, 5);
    FloatParam numeric(&steps);
    XParamInfo const onOffInfo = ParamRecord(2, "Mute", kUnitsOnOff, 0.0, 1.0, 2);
    FloatParam onOff(&onOffInfo);

    // The item's own text is ignored for a numeric parameter: it shows the parameter's display
    // text for 2.0.
    XParamItem two(&numeric, 2.0f, "own text", nullptr);
    numeric.SetValue(2.0, false);
    EXPECT_TRUE(two.IsChecked());
    // A display text stays valid only until the next one is asked for: keep a copy.
    std::string const shown = numeric.GetDisplayStr(2.0);
    EXPECT_EQ(shown, two.GetItemText().CStr()) << "not its own text";
    // The tick needs an exact match: 2.0000001 is not 2.0, so the tick goes.
    numeric.SetValue(2.0000001, false);
    EXPECT_FALSE(two.IsChecked()) << "an exact match only";

    XParamItem noCheck(&numeric, 2.0f, "", nullptr);
    // SetNoCheck removes the tick even when the value matches, and the check type becomes 0.
    noCheck.SetNoCheck(true);
    numeric.SetValue(2.0, false);
    EXPECT_FALSE(noCheck.IsChecked());
    EXPECT_EQ(0, noCheck.GetCheckType());

    // For an on/off parameter, choosing the item toggles between the item's value 1.0 and the
    // parameter's other value.
    XParamItem toggle(&onOff, 1.0f, "", nullptr);
    std::string const current = onOff.GetDisplayStr(0.0);
    // Before any choice, the item shows the text of the parameter's current value 0.0, not the
    // text of its own value.
    EXPECT_EQ(current, toggle.GetItemText().CStr()) << "its current value's text";
    toggle.Execute(nullptr);
    EXPECT_EQ(1.0, onOff.GetValue());
    std::string const offText = onOff.GetDisplayStr(0.0);
    std::string const onText = onOff.GetDisplayStr(1.0);
    EXPECT_NE(offText, onText);
    EXPECT_EQ(onText, toggle.GetItemText().CStr()) << "follows its parameter, not kept";
    toggle.Execute(nullptr);
    EXPECT_EQ(0.0, onOff.GetValue()) << "chosen twice: back to the first value";

    XParamItem dynamicToggle(&onOff, 1.0f, "", nullptr);
    // With SetDynamic, each Execute sets 1.0, so two runs leave 1.0 where a toggle would have gone
    // back to 0.0.
    dynamicToggle.SetDynamic(true);
    dynamicToggle.Execute(nullptr);
    dynamicToggle.Execute(nullptr);
    EXPECT_EQ(1.0, onOff.GetValue()) << "a dynamic item sets its value instead of toggling";

    // With no parameter and a path that finds none, the item shows "param not found", cannot be
    // done and is never ticked.
    XParamItem missing(nullptr, 1.0f, "", "no\\such\\param");
    EXPECT_STREQ("param not found", missing.GetItemText().CStr());
    EXPECT_FALSE(missing.CanDo(nullptr));
    EXPECT_FALSE(missing.IsChecked());
    // Execute is still called on the item without a parameter; the test expects it to return
    // normally.
    missing.Execute(nullptr);
}
