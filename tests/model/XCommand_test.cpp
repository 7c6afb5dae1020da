/*
 * Tests the process-wide command registry: lookup by name and by hot key, how hot keys are stored
 * and shown, and what happens when a name or a key is shared. It also tests the name-ordered
 * XKeyMap and the commands built on a parameter, an external program or the quit request. The
 * registry is global, so each test registers its own names to keep the tests apart. Tests that
 * need the built-in entries call RegisterBaseCommands themselves. The quit case runs in a child
 * process because destroying an application sets a flag that stays set.
 */
#include "model/XCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/XClock.h"
#include "foundation/XThreadLock.h"
#include "model/FloatParam.h"
#include "model/XParam.h"
#include "model/XParamInfo.h"
#include "runtime/XApplication.h"
#include "runtime/XMessage.h"
#include "tests/model/ParamRecord.h"
#include "tests/runtime/ChildRun.h"

namespace {

// A command that only counts how often it ran.
class CountingCommand : public XCommand
{
public:
    void Execute(XMessage*) override { ++runs; }
    XString GetTitle() override { return "Count"; }
    bool CanDo(XMessage*) override { return true; }
    int runs = 0;
};

XParamInfo Record(char const* name, int32_t units, double min, double max)
{
    // The last field is max - min + 1: 4 for the range 0..3 and 2 for 0..1.
    return ParamRecord(-1, name, units, min, max, static_cast<uint32_t>(max - min) + 1);
}

// An application that keeps the codes of the messages it receives.
class RecordingApp : public XApplication
{
public:
    RecordingApp() : XApplication("CommandTest") {}
    // Keeps message codes in the order the loop delivers them.
    void ReceiveMessage(XMessage* message) override { codes.push_back(message->GetCode()); }
    std::vector<unsigned int> codes;
};

} // namespace

TEST(XCommand, BaseCommandsAreFoundByNameAndHotKey)
{
    // Called in each test that needs the built-in commands, since tests may run alone or in any
    // order.
    RegisterBaseCommands();

    struct Case
    {
        char const* name;
        char const* group;
        char const* hotKey; // as displayed
    } const cases[] = {
        {"quit", "Global", "Ctrl+Q"},
        {"clearhistory", "Edit", ""},
        {"undo", "Edit", "Ctrl+Z"},
        {"redo", "Edit", "Ctrl+Shift+Z"},
        {"topundo", "Edit", ""},
    };
    for (auto const& c : cases)
    {
        XCommand* command = FindCommand(c.name);
        ASSERT_NE(command, nullptr) << c.name;
        EXPECT_STREQ(command->GetGroup().CStr(), c.group) << c.name;
        EXPECT_STREQ(command->GetHotKey(), c.hotKey) << c.name;
    }
    // Names and hot keys are matched regardless of case.
    EXPECT_EQ(FindCommand("QUIT"), &gQuitCommand);
    EXPECT_EQ(FindCommandFromHotKey("Ctrl+Q"), &gQuitCommand);
    EXPECT_EQ(FindCommandFromHotKey("CTRL+q"), &gQuitCommand);
    EXPECT_STREQ(gQuitCommand.GetTitle().CStr(), "Quit");
}

TEST(XCommand, EmptyOrUnknownNamesFindNothing)
{
    RegisterBaseCommands();
    // Null, empty and unknown names and keys all give null.
    EXPECT_EQ(FindCommand(nullptr), nullptr);
    EXPECT_EQ(FindCommand(""), nullptr);
    EXPECT_EQ(FindCommand("no such command"), nullptr);
    EXPECT_EQ(FindCommandFromHotKey(nullptr), nullptr);
    EXPECT_EQ(FindCommandFromHotKey(""), nullptr);
    EXPECT_EQ(FindCommandFromHotKey("Ctrl+Alt+Del"), nullptr);
}

TEST(XCommand, HotKeyIsShownWithWordsCapitalised)
{
    struct Case
    {
        char const* given;
        char const* shown;
    } const cases[] = {
        {"f10", "F10"},
        {"ctrl+1", "Ctrl+1"},
        {"Ctrl+Shift+Z", "Ctrl+Shift+Z"},
        {"alt+page down", "Alt+Page Down"},
        {"9", "9"},
    };
    int n = 0;
    for (auto const& c : cases)
    {
        CountingCommand command;
        // A fresh name per case, because each command is destroyed at the end of its iteration
        // while the registry is global.
        XString name = XString::Formatted("hotkeyshown%d", n++);
        ASSERT_EQ(command.Register(name, "Test", c.given), 1);
        // Shown with each word capitalised after "+" or a space ("alt+page down" becomes "Alt+Page
        // Down"), but stored in lower case.
        EXPECT_STREQ(command.GetHotKey(), c.shown) << c.given;
        EXPECT_EQ(command.GetStoredHotKey(), XString(c.given).ToLowerCase()) << c.given;
    }
}

TEST(XCommand, SecondCommandTakesTheNameAndTheFirstRemovesItWhenDestroyed)
{
    auto first = std::make_unique<CountingCommand>();
    CountingCommand second;
    ASSERT_EQ(first->Register("Shared", "Test", "Ctrl+F11"), 1);
    // Names ignore case, so "shared" takes over the entry that "Shared" made.
    ASSERT_EQ(second.Register("shared", "Test", "Ctrl+F12"), 1);
    EXPECT_EQ(FindCommand("shared"), &second);

    // Destroying the first command removes the shared name, even though the second now holds it.
    first.reset();
    EXPECT_EQ(FindCommand("shared"), nullptr);
    // The hot key of the first went with it; the second keeps the key recorded first.
    EXPECT_EQ(FindCommandFromHotKey("ctrl+f11"), &second);
}

TEST(XCommand, ReRegisteringANameKeepsItsFirstHotKey)
{
    CountingCommand command;
    ASSERT_EQ(command.Register("rekey", "Test", "Ctrl+R"), 1);
    // Registering the same name again still returns 1, but the first key stays in use and the
    // second key maps to nothing.
    ASSERT_EQ(command.Register("rekey", "Test", "Ctrl+T"), 1);

    EXPECT_STREQ(command.GetHotKey(), "Ctrl+R");
    EXPECT_EQ(FindCommandFromHotKey("Ctrl+R"), &command);
    EXPECT_EQ(FindCommandFromHotKey("Ctrl+T"), nullptr);
    XString recorded;
    // The key map finds "REKEY" regardless of case and holds the key in lower case.
    EXPECT_EQ(XKeyMap::Global().GetValue(XString("REKEY"), recorded), kXNoErr);
    EXPECT_STREQ(recorded.CStr(), "ctrl+r");
}

TEST(XCommand, UnRegisterLeavesAnotherCommandsHotKeyAlone)
{
    CountingCommand first;
    CountingCommand second;
    ASSERT_EQ(first.Register("keyowner1", "Test", "Ctrl+K"), 1);
    ASSERT_EQ(second.Register("keyowner2", "Test", "Ctrl+K"), 1);
    EXPECT_EQ(FindCommandFromHotKey("ctrl+k"), &second);

    // UnRegister clears the command's name and leaves Ctrl+K with the second command, which took
    // it over.
    first.UnRegister();
    EXPECT_EQ(FindCommand("keyowner1"), nullptr);
    EXPECT_EQ(FindCommandFromHotKey("ctrl+k"), &second);
    EXPECT_EQ(first.GetCommandName().Length(), 0);
}

TEST(XKeyMap, EntriesAreKeptInNameOrder)
{
    XKeyMap map;
    // Keys are lower-cased, so "ABOUT" overwrites the "about" entry's value: two entries, ordered
    // "about" then "zoom".
    EXPECT_EQ(map.SetValue(XString("Zoom"), XString("ctrl+=")), kXNoErr);
    EXPECT_EQ(map.SetValue(XString("about"), XString("f1")), kXNoErr);
    EXPECT_EQ(map.SetValue(XString("ABOUT"), XString("f2")), kXNoErr);
    EXPECT_EQ(map.Count(), 2);

    XString text;
    EXPECT_EQ(map.GetKey(0u, text), kXNoErr);
    EXPECT_STREQ(text.CStr(), "about");
    EXPECT_EQ(map.GetValue(0u, text), kXNoErr);
    EXPECT_STREQ(text.CStr(), "f2");
    EXPECT_EQ(map.GetKey(1u, text), kXNoErr);
    EXPECT_STREQ(text.CStr(), "zoom");
    // An index past the end fails and leaves the output text empty.
    EXPECT_EQ(map.GetKey(2u, text), kXErrFailed);
    EXPECT_EQ(text.Length(), 0);
    EXPECT_EQ(map.GetValue(2u, text), kXErrFailed);
    EXPECT_EQ(map.GetValue(XString("missing"), text), kXErrFailed);
}

TEST(ToggleParamCmd, StepsUpAndWrapsFromMaximumToMinimum)
{
    struct Case
    {
        double min;
        double max;
        std::vector<double> sequence; // values after each run, starting at min
    } const cases[] = {
        {0.0, 1.0, {1.0, 0.0, 1.0}},
        {0.0, 3.0, {1.0, 2.0, 3.0, 0.0}},
        {2.0, 4.0, {3.0, 4.0, 2.0}},
    };
    for (auto const& c : cases)
    {
        XParamInfo info = Record("Cycle", kUnitsWhole, c.min, c.max);
        info.defaultValue = c.min;
        FloatParam param(&info);
        ToggleParamCmd command(&param, "");
        for (double expected : c.sequence)
        {
            // Each run steps up by one, and at the maximum wraps to the minimum: for 2..4 that is
            // 3, 4, 2.
            command.Execute(nullptr);
            EXPECT_EQ(param.GetValue(), expected) << c.min << ".." << c.max;
        }
    }
}

TEST(ToggleParamCmd, ParamIsFoundByLiteralPathOnFirstUse)
{
    // The name holds "%s", and registering through the "%s" format keeps the path literal; the
    // command resolves that path only when first used.
    XParamInfo info = Record("Mute 100%s", kUnitsOnOff, 0.0, 1.0);
    ToggleParamCmd command("cmdtest\\Mute 100%s", nullptr);
    // Before the parameter exists, CanDo is false, the title is empty and Execute does nothing.
    EXPECT_FALSE(command.CanDo(nullptr));
    EXPECT_STREQ(command.GetTitle().CStr(), "");
    command.Execute(nullptr); // nothing to run

    FloatParam param(&info);
    ASSERT_TRUE(param.Register("%s", "cmdtest\\Mute 100%s"));
    EXPECT_TRUE(command.HasValidParam());
    // Without a given title, the title is "Toggle " plus the parameter's name.
    EXPECT_STREQ(command.GetTitle().CStr(), "Toggle Mute 100%s");
    command.Execute(nullptr);
    EXPECT_EQ(param.GetValue(), 1.0);
}

TEST(ToggleParamCmd, DestroyedParamIsNotReachedAgain)
{
    XParamInfo info = Record("Solo", kUnitsOnOff, 0.0, 1.0);
    ToggleParamCmd command("cmdtest\\Solo", nullptr);
    {
        FloatParam param(&info);
        ASSERT_TRUE(param.Register("%s", "cmdtest\\Solo"));
        ASSERT_TRUE(command.CanDo(nullptr));
        command.Execute(nullptr);
        EXPECT_EQ(param.GetValue(), 1.0);
    }
    // After the parameter is destroyed, CanDo is false again.
    EXPECT_FALSE(command.CanDo(nullptr));
    command.Execute(nullptr); // ASan reports a use of the destroyed parameter here
    EXPECT_STREQ(command.GetTitle().CStr(), "");
}

TEST(ToggleParamCmd, GivenTitleWins)
{
    XParamInfo info = Record("Loop", kUnitsOnOff, 0.0, 1.0);
    FloatParam param(&info);
    // A given title wins; otherwise ToggleParamCmd uses "Toggle <name>" and ValToggleParamCmd uses
    // "Set <name>".
    EXPECT_STREQ(ToggleParamCmd(&param, "Loop Playback").GetTitle().CStr(), "Loop Playback");
    EXPECT_STREQ(ToggleParamCmd(&param, nullptr).GetTitle().CStr(), "Toggle Loop");
    EXPECT_STREQ(ValToggleParamCmd(&param, 1.0, nullptr).GetTitle().CStr(), "Set Loop");
}

TEST(ValToggleParamCmd, RunningTwiceRestoresThePreviousValue)
{
    XParamInfo info = Record("Zoom", kUnitsWhole, 0.0, 10.0);
    FloatParam param(&info);
    param.SetValue(2.0, false);
    // The first run saves 2 and sets 5; each later run switches back to the other value.
    ValToggleParamCmd command(&param, 5.0, nullptr);

    command.Execute(nullptr);
    EXPECT_EQ(param.GetValue(), 5.0);
    command.Execute(nullptr);
    EXPECT_EQ(param.GetValue(), 2.0);
    command.Execute(nullptr);
    EXPECT_EQ(param.GetValue(), 5.0);
}

TEST(LaunchExternalProgramCommand, RunsOnlyWithAProgramAndLaunchesNothing)
{
    LaunchExternalProgramCommand none;
    // Without a program CanDo is false; the title is the program name unless a title is given.
    EXPECT_FALSE(none.CanDo(nullptr));
    LaunchExternalProgramCommand editor("editor", nullptr);
    EXPECT_TRUE(editor.CanDo(nullptr));
    EXPECT_STREQ(editor.GetTitle().CStr(), "editor");
    EXPECT_STREQ(LaunchExternalProgramCommand("editor", "Edit Text").GetTitle().CStr(), "Edit Text");
    editor.Execute(nullptr);
}

// Destroying the application raises the process's exiting flag for good, after which
// parameters no longer notify: the case runs in a child, so the others run in any order.
TEST(QuitCommand, PostsTheQuitRequestToTheApplication)
{
    // The case passes only if the child reports 0.
    EXPECT_EQ(0, RunCaseInChild([] {
        XManualClock clock; // the application's destructor waits a second
        XScopedClock useClock(&clock);
        gQuitCommand.Execute(nullptr); // no application: nothing happens
        {
            RecordingApp app;
            EXPECT_TRUE(gQuitCommand.CanDo(nullptr));
            gQuitCommand.Execute(nullptr);
            // One loop iteration delivers the posted quit request to the application's
            // ReceiveMessage.
            app.LoopIteration(false);
            EXPECT_EQ(app.codes, std::vector<unsigned int>{kXMsgQuitRequest});
            EXPECT_STREQ(gQuitCommand.GetTranslatedTitle().CStr(), "Quit");
        }
    }));
    // The child's exiting flag does not reach this process.
    EXPECT_FALSE(IsExiting());
}
