/*
 * Keeps a document's undo and redo lists of operations, moves operations between them, tells
 * watcher handlers of each change and writes or reads the lists as a byte stream. DoOp, Undo, Redo
 * and Reset take the history's compound lock (gMIDIDataLock), change the lists, set m_Current to
 * the index of the newest undo entry and end with HistoryListChanged, which reaches views through
 * the "historychanged" parameter. Write and Read share one scratch buffer for operation data, used
 * under the same lock. The active history is a static pointer read and written only while
 * s_HistoryChangeLock is held.
 */
#include "model/XEditHistory.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/IDataIO.h"
#include "foundation/XMemory.h"
#include "foundation/XThread.h"
#include "model/FloatParam.h"
#include "model/XOperation.h"
#include "runtime/XHandler.h"
#include "runtime/XLooper.h"
#include "runtime/XMessage.h"

XMutex XEditHistory::s_HistoryChangeLock;
XEditHistory* XEditHistory::s_ActiveHistoryList = nullptr;
// Null until the history commands register it; HistoryListChanged does nothing while it is null.
FloatParam* gHistoryListNotifier = nullptr;

namespace
{
// Scratch space for one operation's data while a history is written or read; used only
// under gMIDIDataLock.
XMemory s_OpMem;

// Bare operations and commands carry no data of their own in a stored history.
bool carriesNoData(char const* name)
{
    // Entries of these classes are written with a data length of 0.
    return std::strcmp(name, "XOperation") == 0 || std::strcmp(name, "UndoableCommand") == 0;
}

XOperation* asOperation(XElement* e) { return static_cast<XOperation*>(e); }

// Lets the name text the stream reads be freed with delete[] on every return from Read.
struct DeleteArray
{
    void operator()(char* text) const { delete[] text; }
};
} // namespace

XEditHistory::XEditHistory() = default;

XEditHistory::XEditHistory(XEditHistory const& other) : XCompound(other) {}

XEditHistory::~XEditHistory()
{
    // Holds gMIDIDataLock while both lists delete their operations.
    XSmartLock lock(this);
    m_UndoList.Clear();
    m_RedoList.Clear();
}

void XEditHistory::Flush(char const* prefix) const { std::printf("%seEditHistory\n", prefix ? prefix : ""); }

// ---- Watchers ---------------------------------------------------------------------------

void XEditHistory::AddWatcher(XHandler* watcher)
{
    // Null and already listed watchers are ignored, so a handler is told at most once per notice.
    if (watcher && !m_Watchers.IsInList(watcher))
        m_Watchers.AddItem(watcher);
}

void XEditHistory::RemoveWatcher(XHandler* watcher)
{
    if (watcher)
        m_Watchers.RemoveItem(watcher);
}

void XEditHistory::NotifyWatchers(XMessage& notice)
{
    // A watcher with no looper, or whose looper runs on this thread, gets the notice before this
    // returns, and so while the caller still holds the history lock.
    for (int32_t i = 0; i < m_Watchers.GetCount(); ++i)
    {
        XHandler* watcher = m_Watchers.GetItem(i);
        if (!watcher)
            continue;
        XLooper* looper = watcher->GetLooper();
        if (looper && looper->GetThread() != XThreadSelf())
            looper->PostMessage(&notice, watcher, nullptr);
        else
            watcher->ReceiveMessage(&notice);
    }
}

// ---- Lists ------------------------------------------------------------------------------

bool XEditHistory::CanUndo()
{
    XSmartLock lock(this);
    return !m_UndoList.Empty();
}

bool XEditHistory::CanRedo()
{
    XSmartLock lock(this);
    return !m_RedoList.Empty();
}

XString XEditHistory::CurrentUndoText()
{
    XSmartLock lock(this);
    XElement* newest = m_UndoList.Last();
    // The undo list's last element is the newest operation.
    return newest ? asOperation(newest)->GetDescription() : XString(" ");
}

XString XEditHistory::CurrentRedoText()
{
    XSmartLock lock(this);
    // Undo pushes to the front of the redo list, so its first element is the most recently undone
    // operation.
    XElement* next = m_RedoList.First();
    return next ? asOperation(next)->GetDescription() : XString("-");
}

void XEditHistory::DoOp(XOperation* op)
{
    if (!op)
        return;
    XSmartLock lock(this);
    // Fetched first, because an operation that is not undoable is deleted below.
    std::unique_ptr<XMessage> notice(op->GetNotifyMsg(false));
    if (op->IsUndoable())
    {
        // A new undoable operation makes the redo list stale, so it is dropped.
        m_UndoList.Add(op);
        if (!m_RedoList.Empty())
            m_RedoList.Clear();
        // Only one element is added per call, so cutting the oldest once keeps the list at
        // m_Limit: with 1000 entries, the 1001st add deletes the first.
        if (m_UndoList.Size() > m_Limit)
            delete m_UndoList.CutFirst();
        if (notice)
            NotifyWatchers(*notice);
    }
    else
    {
        if (notice)
            NotifyWatchers(*notice);
        delete op;
    }
    notice.reset();
    // Index of the newest undo entry: -1 for an empty list, 999 for a full one.
    m_Current = m_UndoList.Size() - 1;
    HistoryListChanged();
}

// Each step moves the newest undo entry to the front of the redo list. With undo A B C, Undo(2)
// leaves undo A and redo B C; steps past the end of the list find null and do nothing.
void XEditHistory::Undo(int count)
{
    XSmartLock lock(this);
    for (int i = 0; i < count; ++i)
    {
        XOperation* op = asOperation(m_UndoList.CutLast());
        if (!op)
            continue;
        op->Undo();
        m_RedoList.Push(op);
        std::unique_ptr<XMessage> notice(op->GetNotifyMsg(true));
        if (notice)
            NotifyWatchers(*notice);
    }
    m_Current = m_UndoList.Size() - 1;
    HistoryListChanged();
}

// The reverse of Undo: with redo B C, Redo(1) appends B to the undo list and leaves redo C. A
// count of 0 or less runs no step.
void XEditHistory::Redo(int count)
{
    XSmartLock lock(this);
    for (int i = 0; i < count; ++i)
    {
        XOperation* op = asOperation(m_RedoList.CutFirst());
        if (!op)
            continue;
        op->Redo();
        m_UndoList.Add(op);
        std::unique_ptr<XMessage> notice(op->GetNotifyMsg(false));
        if (notice)
            NotifyWatchers(*notice);
    }
    m_Current = m_UndoList.Size() - 1;
    HistoryListChanged();
    // Only a count of -1 sends the full-update notice; no operation is redone for it.
    if (count == -1)
    {
        XMessage fullUpdate(kXMsgFullUpdate);
        NotifyWatchers(fullUpdate);
    }
}

void XEditHistory::Reset()
{
    XSmartLock lock(this);
    m_UndoList.Clear();
    m_RedoList.Clear();
    m_Current = -1;
    HistoryListChanged();
}

// ---- Active history ---------------------------------------------------------------------

XEditHistory* XEditHistory::GetActiveHistory()
{
    // The check is only that the mutex is locked, by any thread.
    return s_HistoryChangeLock.IsLocked() ? s_ActiveHistoryList : nullptr;
}

void XEditHistory::SetActiveHistory(XEditHistory* history)
{
    // A call made without the lock held changes nothing and sends no change notice.
    if (!s_HistoryChangeLock.IsLocked())
        return;
    s_ActiveHistoryList = history;
    HistoryListChanged();
}

void XEditHistory::HistoryListChanged()
{
    if (gHistoryListNotifier)
        gHistoryListNotifier->Notify(kParamChanged);
}

// ---- Stream form ------------------------------------------------------------------------

XStatus XEditHistory::Write(IDataIO& stream)
{
    // An operation that cannot write itself spoils the stored history as surely as a
    // stream that takes no more bytes: either is reported, never passed off as saved.
    XStatus opFailure = kXNoErr;
    // Keeps the first operation failure only; later ones are not reported.
    auto note = [&opFailure](XStatus status) {
        if (opFailure == kXNoErr)
            opFailure = status;
    };
    stream << static_cast<int>(kEditHistoryMagic) << static_cast<int>(kEditHistoryVersion);
    // The header goes out before the lock; the lock also guards s_OpMem.
    XSmartLock lock(&m_UndoList);
    stream << static_cast<int>(m_UndoList.Size());
    for (XElement* e = m_UndoList.First(); e; e = XElement::Next(e))
    {
        XOperation* op = asOperation(e);
        char const* name = op->ClassTypeStr();
        stream << name;
        s_OpMem.Clear();
        if (!carriesNoData(name))
        {
            // The operation writes into the scratch memory in the stream's byte order, so the
            // copied bytes read back the same way.
            XMemoryIO opData(s_OpMem, kAccessWrite);
            opData.SetByteOrder(stream.GetByteOrder());
            note(op->Write(opData));
            note(opData.GetStatus());
        }
        // The length lets a reader skip an entry whose class it cannot make.
        stream << static_cast<int>(s_OpMem.GetSize());
        if (s_OpMem.GetSize() != 0)
            stream.Write(s_OpMem.GetData(), static_cast<unsigned int>(s_OpMem.GetSize()));
    }
    // Redo entries carry no length, and Read never reads them.
    stream << static_cast<int>(m_RedoList.Size());
    for (XElement* e = m_RedoList.First(); e; e = XElement::Next(e))
    {
        XOperation* op = asOperation(e);
        stream << op->ClassTypeStr();
        note(op->Write(stream));
    }
    // A stream failure wins over an operation's failure.
    return stream.GetStatus() != kXNoErr ? stream.GetStatus() : opFailure;
}

XStatus XEditHistory::Read(IDataIO& stream)
{
    // Everything is read and checked before anything changes: a stream that is refused,
    // wholly or part-way, leaves the history as it was.
    int magic = 0;
    stream >> magic;
    // The magic is compared as unsigned, so 0xED00AB00 matches although it was read into an int.
    if (static_cast<uint32_t>(magic) != kEditHistoryMagic)
        return kXErrNoMagic;
    int version = 0;
    stream >> version;
    if (version != kEditHistoryVersion || stream.GetStatus() != kXNoErr)
        return kXErrVersion;

    {
        XSmartLock lock(&m_UndoList); // also guards s_OpMem
        // Operations go here first, so a refusal part-way leaves both lists untouched and the
        // vector deletes what it gathered.
        XVector read;                 // owns what it holds until it is taken over
        int count = 0;
        stream >> count;
        if (stream.GetStatus() != kXNoErr)
            return kXErrVersion;
        for (uint32_t i = 0; i < static_cast<uint32_t>(count); ++i)
        {
            char* rawName = nullptr;
            stream >> rawName;
            std::unique_ptr<char, DeleteArray> name(rawName);
            int length = 0;
            stream >> length;
            // A length over kEditHistoryMaxOpData is refused before any memory is sized for it.
            if (stream.GetStatus() != kXNoErr || length > kEditHistoryMaxOpData)
                return kXErrVersion;
            if (s_OpMem.SetSize(length > 0 ? length : 0) != kXNoErr)
                return kXErrVersion;
            // Entries with no data add nothing to the history.
            if (length <= 0)
                continue;
            if (stream.Read(s_OpMem.GetData(), static_cast<unsigned int>(length)) != static_cast<unsigned int>(length)
                || stream.GetStatus() != kXNoErr)
                return kXErrVersion;
            std::unique_ptr<XOperation> op(XOperation::AllocateOperation(name.get()));
            if (!op)
                continue; // a class this program does not know
            MemoryDataIO opData(static_cast<unsigned char*>(s_OpMem.GetData()), static_cast<unsigned long>(length));
            opData.SetByteOrder(stream.GetByteOrder());
            if (op->Read(opData) != kXNoErr || opData.GetStatus() != kXNoErr)
                return kXErrVersion; // the operation's own data is damaged
            // Entries past m_Limit are still read and checked but deleted with their unique_ptr.
            if (read.Size() < m_Limit)
                read.Add(op.release());
        }
        // Both lists are cleared first, so after the swap the vector holds nothing and its
        // destruction deletes no operation.
        m_UndoList.Clear();
        m_RedoList.Clear();
        m_UndoList.SwapElements(&read);
        m_Current = m_UndoList.Size() - 1;
    }
    HistoryListChanged();
    return kXNoErr;
}
