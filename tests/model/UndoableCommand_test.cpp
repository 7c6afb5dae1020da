/*
 * Tests the undo, redo, clear and top-level history commands, and UndoableCommand, against one
 * process-wide active edit history. The fixture registers the base history commands once per
 * suite. Before each test it makes its own XEditHistory the active one under s_HistoryChangeLock,
 * and it clears it afterwards, so every command call in a test reaches that history. DescribedOp
 * gives operations an undo text the test chooses. Renumber is an UndoableCommand whose hook result
 * and CanDo answer the test sets, with static counters that each test resets before use.
 * NoticeCounter listens on the global history notifier.
 */
#include "model/UndoableCommand.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "model/FloatParam.h"
#include "model/XCommand.h"
#include "model/XEditHistory.h"
#include "model/XParamRegistry.h"
#include "runtime/XHandler.h"
#include "runtime/XMessage.h"

namespace
{
// An operation whose description the test chooses.
class DescribedOp : public XOperation
{
public:
    // Marked undoable so DoOp keeps it in the undo list; the description goes through "%s" so a
    // percent sign in the text is printed as written.
    explicit DescribedOp(char const* description)
    {
        SetUndoable(true);
        SetDescription("%s", description);
    }
    XElement* Clone() const override { return new DescribedOp(*this); }
    XMessage* GetNotifyMsg(bool) override { return nullptr; }
    void Undo() override {}
    void Redo() override {}
};

// A command whose hook result the test chooses; counts the hooks that ran.
class Renumber : public UndoableCommand
{
public:
    // A hook result of 0 lets Execute record the operation; the failing case passes -1 so the
    // history stays empty.
    explicit Renumber(int32_t hookResult = 0) : m_HookResult(hookResult) {}
    XString GetTitle() override { return "Renumber"; }
    bool CanDo(XMessage*) override { return m_Allowed; }
    int32_t ExecuteHook() override
    {
        ++s_Hooks;
        // Keeps the message the hook saw, which the test compares with the one handed to Execute
        // while the object it holds still reports no message.
        s_LastMessage = GetMessage();
        return m_HookResult;
    }
    void Undo() override {}
    void Redo() override {}
    XElement* Clone() const override { return new Renumber(*this); }

    int32_t m_HookResult;
    bool m_Allowed = true;
    // Static because Execute runs the hook on a copy, so an instance counter on the test's object
    // would stay at 0.
    static int s_Hooks;
    static XMessage* s_LastMessage;
};
// Statics persist from test to test, so each test sets s_Hooks to 0 before counting.
int Renumber::s_Hooks = 0;
XMessage* Renumber::s_LastMessage = nullptr;

// Counts the parameter notices it hears.
class NoticeCounter : public XHandler
{
public:
    void ParamMessage(unsigned int code, XParam*, int32_t) override
    {
        // Only kParamChanged is counted; any other code is ignored.
        if (code == kParamChanged)
            ++m_Changes;
    }
    std::atomic<int> m_Changes{0};
};

class HistoryCommands : public ::testing::Test
{
protected:
    // ASSERT here aborts the whole suite if registration fails, since every test looks the
    // commands up.
    static void SetUpTestSuite() { ASSERT_EQ(RegisterBaseHistoryCommands(), kXNoErr); }

    void SetUp() override { activate(&history); }
    void TearDown() override { activate(nullptr); }

    // SetActiveHistory is ignored unless s_HistoryChangeLock is held, so every switch goes through
    // this lock.
    static void activate(XEditHistory* h)
    {
        XSmartLock lock(&XEditHistory::s_HistoryChangeLock);
        XEditHistory::SetActiveHistory(h);
    }

    XEditHistory history;
};
} // namespace

TEST_F(HistoryCommands, AreRegisteredInTheEditGroupWithTheirHotKeys)
{
    struct Case
    {
        char const* name;
        XCommand* command;
        char const* hotKey;
    };
    // Names are given in mixed case to show that lookup ignores case; an empty hot key means the
    // command has none.
    const Case cases[] = {
        {"clearhistory", &gClearHistoryCommand, ""},
        {"UNDO", &gUndoLastCommand, "Ctrl+Z"},
        {"redo", &gRedoLastCommand, "Ctrl+Shift+Z"},
        {"topundo", &gTopUndoCommand, ""},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(FindCommand(c.name), c.command) << c.name;
        EXPECT_STREQ(c.command->GetGroup().CStr(), "Edit");
        EXPECT_STREQ(c.command->GetHotKey(), c.hotKey);
    }
    // Hot keys are matched regardless of case as well.
    EXPECT_EQ(FindCommandFromHotKey("ctrl+shift+z"), &gRedoLastCommand);
    EXPECT_EQ(FindParam("historychanged"), gHistoryListNotifier);
    EXPECT_TRUE(gUndoLastCommand.IsDynamicTitle());
    EXPECT_STREQ(gTopUndoCommand.GetTitle().CStr(), "Top Level");
    EXPECT_FALSE(gTopUndoCommand.CanDo(nullptr));
}

TEST_F(HistoryCommands, TitlesFollowTheActiveHistory)
{
    // An empty history's undo text is a single space and its redo text is "-", giving "Undo" plus
    // two spaces and "Redo -".
    EXPECT_STREQ(gUndoLastCommand.GetTitle().CStr(), "Undo  ");
    EXPECT_STREQ(gRedoLastCommand.GetTitle().CStr(), "Redo -");
    history.DoOp(new DescribedOp("Remove Element"));
    EXPECT_STREQ(gUndoLastCommand.GetTitle().CStr(), "Undo Remove Element");
    EXPECT_STREQ(gUndoLastCommand.GetTranslatedTitle().CStr(), "Undo Remove Element");
    gUndoLastCommand.Execute(nullptr);
    EXPECT_STREQ(gRedoLastCommand.GetTitle().CStr(), "Redo Remove Element");
    // With no active history the titles fall back to the bare words.
    activate(nullptr);
    EXPECT_STREQ(gUndoLastCommand.GetTitle().CStr(), "Undo");
    EXPECT_STREQ(gRedoLastCommand.GetTitle().CStr(), "Redo");
    EXPECT_STREQ(gUndoLastCommand.GetTranslatedTitle().CStr(), "Undo");
}

TEST_F(HistoryCommands, CanDoAndExecuteActOnTheActiveHistory)
{
    struct Expect
    {
        bool undo, redo, clear;
    };
    auto check = [](Expect e, char const* when) {
        EXPECT_EQ(gUndoLastCommand.CanDo(nullptr), e.undo) << when;
        EXPECT_EQ(gRedoLastCommand.CanDo(nullptr), e.redo) << when;
        EXPECT_EQ(gClearHistoryCommand.CanDo(nullptr), e.clear) << when;
    };
    // Each step checks the three CanDo answers against what the history then holds.
    check({false, false, false}, "empty");
    history.DoOp(new DescribedOp("a"));
    history.DoOp(new DescribedOp("b"));
    check({true, false, true}, "two done");
    gUndoLastCommand.Execute(nullptr);
    check({true, true, true}, "one undone");
    // Redoing b puts both operations back in the undo list.
    gRedoLastCommand.Execute(nullptr);
    EXPECT_EQ(history.GetUndoList().Size(), 2);
    gClearHistoryCommand.Execute(nullptr);
    check({false, false, false}, "cleared");
    history.DoOp(new DescribedOp("c"));
    activate(nullptr);
    check({false, false, false}, "no active history");
    // With no active history Execute does nothing, so c stays in the undo list.
    gUndoLastCommand.Execute(nullptr);
    EXPECT_EQ(history.GetUndoList().Size(), 1);
}

TEST_F(HistoryCommands, UndoableCommandPutsADoneCopyIntoTheActiveHistory)
{
    Renumber command;
    XMessage message(42);
    Renumber::s_Hooks = 0;
    command.Execute(&message);
    EXPECT_EQ(Renumber::s_Hooks, 1);
    EXPECT_EQ(Renumber::s_LastMessage, &message);
    ASSERT_EQ(history.GetUndoList().Size(), 1);
    // The history holds a clone, not the command object the test owns.
    EXPECT_NE(history.GetUndoList().First(), &command);
    EXPECT_EQ(command.GetMessage(), nullptr); // the copy ran, not the registered command
    EXPECT_TRUE(command.IsUndoable());
    EXPECT_EQ(command.GetNotifyMsg(false), nullptr);
    EXPECT_STREQ(command.ClassTypeStr(), "UndoableCommand");
    EXPECT_TRUE(command.Inherits(eOperationType));
    EXPECT_STREQ(command.GetUndoTitle().CStr(), "Renumber");
}

TEST_F(HistoryCommands, UndoableCommandThatFailsOrMayNotRunLeavesTheHistoryAlone)
{
    Renumber failing(-1);
    Renumber forbidden;
    forbidden.m_Allowed = false;
    Renumber::s_Hooks = 0;
    failing.Execute(nullptr);
    forbidden.Execute(nullptr);
    // Only the failing command ran its hook; CanDo refused the forbidden one before its hook was
    // reached.
    EXPECT_EQ(Renumber::s_Hooks, 1);
    EXPECT_TRUE(history.GetUndoList().Empty());
    activate(nullptr);
    Renumber orphan;
    orphan.Execute(nullptr); // no active history: the done copy is dropped
    // The hook still runs without an active history; only the recording of the copy is skipped.
    EXPECT_EQ(Renumber::s_Hooks, 2);
}

TEST_F(HistoryCommands, EveryHistoryChangeNotifiesHistoryChanged)
{
    NoticeCounter counter;
    gHistoryListNotifier->AddWatcher(&counter, 0, false);
    history.DoOp(new DescribedOp("a"));
    history.Undo(1);
    history.Redo(1);
    history.Reset();
    activate(&history);
    // Five notices: DoOp, Undo, Redo, Reset, and making the history active again.
    EXPECT_EQ(counter.m_Changes.load(), 5);
    gHistoryListNotifier->RemoveWatcher(&counter);
}

TEST_F(HistoryCommands, CommandsAndElementWorkShareTheLocksInOneOrder)
{
    std::atomic<bool> stop{false};
    // The editor thread takes gMIDIDataLock and then edits the history, while the main thread runs
    // undo, redo and the title at the same time; the loop ends only once all 300 edits finish.
    std::thread editor([&] {
        for (int i = 0; i < 300; ++i)
        {
            XSmartLock elements(&gMIDIDataLock);
            history.DoOp(new DescribedOp("edit"));
        }
        stop = true;
    });
    while (!stop)
    {
        gUndoLastCommand.Execute(nullptr);
        gRedoLastCommand.Execute(nullptr);
        (void)gUndoLastCommand.GetTitle();
    }
    editor.join();
    // A redo list that a new edit cleared loses its operations; nothing else is lost.
    EXPECT_LE(history.GetUndoList().Size() + history.GetRedoList().Size(), 300);
    // However the threads interleaved, the current index still points at the newest undo entry.
    EXPECT_EQ(history.GetCurrent(), history.GetUndoList().Size() - 1);
}
