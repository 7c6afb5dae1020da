#pragma once
// Commands that take part in the edit history. An UndoableCommand is a command that is
// also an operation: running it puts a copy of it, once its work is done, into the active
// history, so it can be undone like any other change. The edit commands "undo", "redo",
// "clearhistory" and "topundo" act on the active history and are registered at start-up
// by RegisterBaseHistoryCommands (model/XEditHistory.h).

#include <cstdint>

#include "foundation/XString.h"
#include "model/XCommand.h"
#include "model/XOperation.h"

class XMessage;

class UndoableCommand : public XOperation, public XCommand
{
public:
    // A new operation and an unregistered command.
    UndoableCommand();
    // Copies the operation part; the copy is an unregistered command.
    UndoableCommand(UndoableCommand const& other);

    EClassType ElementType() const override { return eUndoableCommandType; }
    bool Inherits(EClassType type) const override
    {
        return type == eUndoableCommandType || type == eOperationType || type == eAtomType;
    }
    char const* ClassTypeStr() const override { return "UndoableCommand"; }
    void Print(int, std::ostream&) const override {}
    void Flush(char const*) const override {}
    XMessage* GetNotifyMsg(bool) override { return nullptr; }
    bool IsUndoable() override { return true; }
    using XOperation::Read;
    using XOperation::Write;
    XStatus Read(IDataIO&) override { return kXNoErr; }
    XStatus Write(IDataIO&) override { return kXNoErr; }

    // When CanDo allows: a clone is given the message and runs ExecuteHook; when that
    // answers 0 the clone goes into the active history (or is dropped without one).
    void Execute(XMessage* message) override;
    // 0: the work is done and the command goes into the history.
    virtual int32_t ExecuteHook() = 0;
    virtual XString GetUndoTitle() { return GetTitle(); }

    // The message the running command was called with; not owned.
    XMessage* GetMessage() const { return m_Message; }

private:
    XMessage* m_Message = nullptr;
};

// The history's "top level" mark: never runs, undoes nothing.
class TopUndoCommand : public UndoableCommand
{
public:
    XString GetTitle() override { return "Top Level"; }
    bool CanDo(XMessage*) override { return false; }
    int32_t ExecuteHook() override { return 0; }
    void Undo() override {}
    void Redo() override {}
    XElement* Clone() const override { return new TopUndoCommand(*this); }
};

// "undo": undoes the newest operation of the active history.
class UndoLastCommand : public XCommand
{
public:
    void Execute(XMessage* message) override;
    // "Undo", then a space and the newest undo description when there is an active
    // history.
    XString GetTitle() override;
    XString GetTranslatedTitle() override;
    bool IsDynamicTitle() override { return true; }
    bool CanDo(XMessage* message) override;

private:
    XString m_Title;
};

// "redo": redoes the next operation of the active history.
class RedoLastCommand : public XCommand
{
public:
    void Execute(XMessage* message) override;
    // "Redo", then a space and the next redo description when there is an active history.
    XString GetTitle() override;
    bool IsDynamicTitle() override { return true; }
    bool CanDo(XMessage* message) override;

private:
    XString m_Title;
};

// "clearhistory": empties both lists of the active history.
class ClearHistoryCommand : public XCommand
{
public:
    void Execute(XMessage* message) override;
    XString GetTitle() override { return "Clear History"; }
    bool CanDo(XMessage* message) override;
};

extern ClearHistoryCommand gClearHistoryCommand;
extern UndoLastCommand gUndoLastCommand;
extern RedoLastCommand gRedoLastCommand;
extern TopUndoCommand gTopUndoCommand;
