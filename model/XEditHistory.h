#pragma once
// The undo and redo lists of a document. Operations done on the document go into the
// undo list (at most 1000 kept), undone ones into the redo list; the history undoes and
// redoes them on request, tells its watcher handlers what changed, and is written to and
// read from a byte stream. One history at a time is the process's active history, the one
// the edit commands ("undo", "redo", "clearhistory", "topundo") act on.
//
// Locks: s_HistoryChangeLock guards which history is active and serialises the edit
// commands; each history's lists are guarded by gMIDIDataLock (its compound lock), so
// history work and element work never overlap. s_HistoryChangeLock is taken first.
//
// Stream form (integers 32-bit in the stream's byte order, little-endian by default;
// names as the stream's text form: a length counting the NUL, the text and the NUL):
//   magic 0xED00AB00, version 3,
//   undo count N, N x { class name, data length L, L bytes of the operation's own data },
//   redo count M, M x { class name, the operation's own data with no length in front }.
// Reading takes the header and the undo entries only.

#include <cstdint>

#include "foundation/ObjectArray.h"
#include "foundation/XString.h"
#include "foundation/XThreadLock.h"
#include "foundation/XTypes.h"
#include "model/XElement.h"

class IDataIO;
class XHandler;
class XMessage;
class XOperation;
class FloatParam;

constexpr uint32_t kEditHistoryMagic = 0xED00AB00u;
constexpr int32_t kEditHistoryVersion = 3;
constexpr int32_t kEditHistoryDepth = 1000;
// The longest operation data a stored history may hold.
constexpr int32_t kEditHistoryMaxOpData = 0x1FFFFF;
// The full-update notice: views redraw everything.
constexpr unsigned int kXMsgFullUpdate = 0x6F667570; // 'ofup'

class XEditHistory : public XCompound
{
public:
    XEditHistory();
    // Copies the compound part only: no watchers, empty lists.
    XEditHistory(XEditHistory const& other);
    // Deletes the operations of both lists.
    ~XEditHistory() override;

    EClassType ElementType() const override { return eEditHistoryType; }
    bool Inherits(EClassType type) const override { return type == eEditHistoryType || type == eCompoundType; }
    XElement* Clone() const override { return nullptr; }
    void Print(int, std::ostream&) const override {}
    void Flush(char const* prefix) const override;

    using XElement::Read;
    using XElement::Write;
    // Replaces both lists with the stored undo list: 0. A refused stream changes nothing:
    // 0x8000000B without the magic number; 0x8000000A for a wrong version or damaged data.
    virtual XStatus Read(IDataIO& stream);
    // 0, or the stream's failure, or the first failure of an operation writing itself.
    virtual XStatus Write(IDataIO& stream);

    void AddWatcher(XHandler* watcher);
    void RemoveWatcher(XHandler* watcher);
    // Posted to watchers whose looper runs on another thread, handed at once to the
    // others. The caller keeps the notice.
    void NotifyWatchers(XMessage& notice);

    bool CanUndo();
    bool CanRedo();
    // The newest undo description, or " "; the next redo description, or "-".
    XString CurrentUndoText();
    XString CurrentRedoText();

    // Takes the operation: an undoable one goes into the undo list (clearing the redo
    // list), any other one is announced and deleted.
    void DoOp(XOperation* op);
    void Undo(int count);
    // Redo(-1) redoes nothing and sends the full-update notice.
    void Redo(int count);
    void Reset();

    int32_t GetCurrent() const { return m_Current; }
    XVector const& GetUndoList() const { return m_UndoList; }
    XVector const& GetRedoList() const { return m_RedoList; }

    // Only while the calling code holds s_HistoryChangeLock (any thread holding it counts).
    static XEditHistory* GetActiveHistory();
    static void SetActiveHistory(XEditHistory* history);
    // Tells "historychanged" watchers that some history changed.
    static void HistoryListChanged();

    static XMutex s_HistoryChangeLock;
    static XEditHistory* s_ActiveHistoryList;

private:
    ObjectArray<XHandler> m_Watchers;
    XVector m_UndoList;
    XVector m_RedoList;
    int32_t m_Current = -1;
    int32_t m_Limit = kEditHistoryDepth;
};

// The parameter "historychanged": its value notice tells views that some history changed.
// Made by RegisterBaseHistoryCommands; null before.
extern FloatParam* gHistoryListNotifier;

// Registers "clearhistory", "undo", "redo" and "topundo" (group "Edit"), then makes and
// registers the parameter "historychanged"; the result is that registration's.
XStatus RegisterBaseHistoryCommands();
