/*
 * Runs commands that go into the edit history, and the menu commands that act on that history.
 * UndoableCommand::Execute clones the command and lets the clone do its work in ExecuteHook. It
 * then hands the clone to the active history, which takes ownership of it. The undo, redo and
 * clear commands each take the history lock, look up the active history and do nothing when there
 * is none; titles are built the same way under the lock. RegisterBaseHistoryCommands registers the
 * four global commands under the Edit group and creates the history-change notifier parameter.
 */
#include "model/UndoableCommand.h"

#include <memory>

#include "model/XEditHistory.h"
#include "runtime/XApplication.h"
#include "model/FloatParam.h"

ClearHistoryCommand gClearHistoryCommand;
UndoLastCommand gUndoLastCommand;
RedoLastCommand gRedoLastCommand;
TopUndoCommand gTopUndoCommand;

// ---- UndoableCommand --------------------------------------------------------------------

UndoableCommand::UndoableCommand() = default;

// XCommand is default-constructed rather than copied, so the clone has no name or hot key; its
// destructor's UnRegister then finds nothing to remove and cannot take the original's registry
// entries away.
UndoableCommand::UndoableCommand(UndoableCommand const& other) : XOperation(other), XCommand(), m_Message(nullptr) {}

void UndoableCommand::Execute(XMessage* message)
{
    if (!CanDo(message))
        return;
    // The registered command itself never enters the history; each run works on its own copy, so
    // each run yields its own history entry.
    std::unique_ptr<XElement> clone(Clone());
    // A clone of another element type is dropped; the unique_ptr frees the clone on every early
    // return.
    if (!clone || clone->ElementType() != eUndoableCommandType)
        return;
    auto* copy = static_cast<UndoableCommand*>(clone.get());
    copy->m_Message = message;
    // ExecuteHook runs before the lock is taken; a nonzero answer drops the clone, so nothing
    // enters the history.
    if (copy->ExecuteHook() != 0)
        return;
    XSmartLock lock(&XEditHistory::s_HistoryChangeLock);
    if (XEditHistory* history = XEditHistory::GetActiveHistory())
    {
        // Ownership passes to the history only when one exists; without one the clone is freed
        // when the scope ends.
        clone.release();
        history->DoOp(copy);
    }
}

// ---- Undo, redo and clear ---------------------------------------------------------------

namespace
{
// "verb", then a space and the text when there is an active history.
XString historyTitle(char const* verb, XString (XEditHistory::*describe)())
{
    XSmartLock lock(&XEditHistory::s_HistoryChangeLock);
    // Example: verb "Undo" with text "Move" gives "Undo Move"; an empty text gives just "Undo",
    // with no trailing space.
    XString title(verb);
    if (XEditHistory* history = XEditHistory::GetActiveHistory())
    {
        XString text = (history->*describe)();
        if (text.Length() != 0)
            title << " " << text;
    }
    return title;
}

XString translated(XString const& text)
{
    XApplication* app = XApplication::GetInstance();
    // Without an application the text comes back untranslated.
    return app ? app->Translate("MainMenu", text.CStr()) : text;
}
} // namespace

void UndoLastCommand::Execute(XMessage*)
{
    XSmartLock lock(&XEditHistory::s_HistoryChangeLock);
    if (XEditHistory* history = XEditHistory::GetActiveHistory())
        history->Undo(1);
}

XString UndoLastCommand::GetTitle()
{
    // Rebuilt on every call because the title follows the history's current state; the result is
    // also kept in m_Title.
    m_Title = historyTitle("Undo", &XEditHistory::CurrentUndoText);
    return m_Title;
}

XString UndoLastCommand::GetTranslatedTitle()
{
    XSmartLock lock(&XEditHistory::s_HistoryChangeLock);
    XString title = translated("Undo");
    if (XEditHistory* history = XEditHistory::GetActiveHistory())
        title << " " << translated(history->CurrentUndoText());
    return title;
}

bool UndoLastCommand::CanDo(XMessage*)
{
    XSmartLock lock(&XEditHistory::s_HistoryChangeLock);
    XEditHistory* history = XEditHistory::GetActiveHistory();
    return history && history->CanUndo();
}

void RedoLastCommand::Execute(XMessage*)
{
    XSmartLock lock(&XEditHistory::s_HistoryChangeLock);
    if (XEditHistory* history = XEditHistory::GetActiveHistory())
        history->Redo(1);
}

XString RedoLastCommand::GetTitle()
{
    m_Title = historyTitle("Redo", &XEditHistory::CurrentRedoText);
    return m_Title;
}

bool RedoLastCommand::CanDo(XMessage*)
{
    XSmartLock lock(&XEditHistory::s_HistoryChangeLock);
    XEditHistory* history = XEditHistory::GetActiveHistory();
    return history && history->CanRedo();
}

void ClearHistoryCommand::Execute(XMessage*)
{
    XSmartLock lock(&XEditHistory::s_HistoryChangeLock);
    if (XEditHistory* history = XEditHistory::GetActiveHistory())
        history->Reset();
}

bool ClearHistoryCommand::CanDo(XMessage*)
{
    XSmartLock lock(&XEditHistory::s_HistoryChangeLock);
    XEditHistory* history = XEditHistory::GetActiveHistory();
    // Clearing is offered only when either list holds something.
    return history && (history->CanUndo() || history->CanRedo());
}

// ---- Start-up ---------------------------------------------------------------------------

XStatus RegisterBaseHistoryCommands()
{
    gClearHistoryCommand.Register("clearhistory", "Edit", "");
    gUndoLastCommand.Register("undo", "Edit", "Ctrl+Z");
    gRedoLastCommand.Register("redo", "Edit", "Ctrl+Shift+Z");
    gTopUndoCommand.Register("topundo", "Edit", "");
    // The notifier is created once; a later call reuses it and only registers it again.
    if (!gHistoryListNotifier)
        gHistoryListNotifier = new FloatParam();
    // A failed notifier registration gives kXErrFailed, while the four commands registered above
    // stay registered.
    return gHistoryListNotifier->Register("%s", "historychanged") ? kXNoErr : kXErrFailed;
}
