/*
 * Tests XEditHistory: its undo and redo lists of operations, the current index, the notices to its
 * watchers, the active-history pointer, and the stream format. CountedOp holds one int, counts its
 * undos and redos, and tracks live instances in s_Live. After the history is destroyed and the
 * registry cleared, TearDown checks that none is left. Each test registers a CountedOp prototype,
 * and reading rebuilds only those entries whose class name is registered. written() and readBack()
 * pass a history through byte buffers. putWord and putText build the expected little-endian layout
 * by hand for comparison.
 */
#include "model/XEditHistory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/IDataIO.h"
#include "foundation/XMemory.h"
#include "foundation/XThread.h"
#include "model/XOperation.h"
#include "runtime/XHandler.h"
#include "runtime/XLooper.h"
#include "runtime/XMessage.h"
#include "tests/model/LooperMessageRecorder.h"

namespace
{
// An operation with one int of data that counts its undos and redos and its instances.
class CountedOp : public XOperation
{
public:
    // A notice code of 0 means GetNotifyMsg returns no message.
    explicit CountedOp(int value = 0, bool undoable = true, unsigned int noticeCode = 0)
        : m_Value(value), m_NoticeCode(noticeCode)
    {
        SetUndoable(undoable);
        SetDescription("Op %d", value);
        // The constructor, the copy constructor and the destructor all adjust s_Live, so clones
        // and the registered prototype are counted too.
        ++s_Live;
    }
    CountedOp(CountedOp const& other) : XOperation(other), m_Value(other.m_Value), m_NoticeCode(other.m_NoticeCode)
    {
        ++s_Live;
    }
    ~CountedOp() override { --s_Live; }

    // The class name written into the stream, which reading uses to find the prototype.
    char const* ClassTypeStr() const override { return "CountedOp"; }
    XElement* Clone() const override { return new CountedOp(*this); }
    XMessage* GetNotifyMsg(bool undo) override
    {
        if (m_NoticeCode == 0)
            return nullptr;
        auto* notice = new XMessage(m_NoticeCode);
        // The notice carries the value and whether it came from an undo.
        notice->AddInt32("value", m_Value);
        notice->AddBool("undo", undo);
        return notice;
    }
    void Undo() override { ++m_Undone; }
    void Redo() override { ++m_Redone; }
    // Returns the stream's status, so a data block shorter than 4 bytes makes the read fail.
    XStatus Read(IDataIO& stream) override
    {
        stream >> m_Value;
        return stream.GetStatus();
    }
    XStatus Write(IDataIO& stream) override
    {
        // Writes 4 bytes, the data length that appears in the layout tests.
        stream << m_Value;
        return kXNoErr;
    }

    int m_Value;
    unsigned int m_NoticeCode;
    int m_Undone = 0;
    int m_Redone = 0;
    static int s_Live;
};
int CountedOp::s_Live = 0;

// A bare operation: its class name is "XOperation", so it carries no data when stored.
class BareOp : public XOperation
{
public:
    // Without its own ClassTypeStr it is stored as "XOperation" with a data length of 0.
    BareOp() { SetUndoable(true); }
    XElement* Clone() const override { return new BareOp(*this); }
    XMessage* GetNotifyMsg(bool) override { return nullptr; }
    void Undo() override {}
    void Redo() override {}
};

std::vector<int> values(XVector const& list)
{
    std::vector<int> result;
    // Casts every element to CountedOp, so only lists of CountedOp may be passed.
    for (XElement* e = list.First(); e; e = XElement::Next(e))
        result.push_back(static_cast<CountedOp*>(e)->m_Value);
    return result;
}

class EditHistoryTest : public ::testing::Test
{
protected:
    // The prototype itself adds one to s_Live for the whole test.
    void SetUp() override { XOperation::RegisterOperation(new CountedOp()); }
    void TearDown() override
    {
        // The history goes first so its operations are deleted before the registry is cleared and
        // the count is checked.
        history.reset();
        XOperation::ClearRegistry();
        EXPECT_EQ(CountedOp::s_Live, 0) << "operations leaked or deleted twice";
    }

    void doOps(std::vector<int> const& opValues)
    {
        for (int v : opValues)
            history->DoOp(new CountedOp(v));
    }

    // The stored bytes of the history.
    std::vector<unsigned char> written()
    {
        XMemory block;
        XMemoryIO out(block, kAccessWrite);
        EXPECT_EQ(history->Write(out), kXNoErr);
        auto* bytes = static_cast<unsigned char*>(block.GetData());
        return std::vector<unsigned char>(bytes, bytes + block.GetSize());
    }

    XStatus readBack(XEditHistory& into, std::vector<unsigned char> bytes)
    {
        bytes.push_back(0); // a window of size 0 is not a stream
        // The stream sees the original length; the extra byte only keeps the buffer from having
        // size 0.
        MemoryDataIO in(bytes.data(), static_cast<unsigned long>(bytes.size() - 1));
        return into.Read(in);
    }

    std::unique_ptr<XEditHistory> history = std::make_unique<XEditHistory>();
};

// Little-endian 32-bit words and texts, as the byte streams write them.
void putWord(std::vector<unsigned char>& out, uint32_t value)
{
    // Lowest byte first.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void putText(std::vector<unsigned char>& out, char const* text)
{
    // The length counts the terminating null: "CountedOp" is written as 10 and then 10 bytes.
    putWord(out, static_cast<uint32_t>(std::strlen(text) + 1));
    out.insert(out.end(), text, text + std::strlen(text) + 1);
}
} // namespace

TEST_F(EditHistoryTest, ClassCodeAndFlush)
{
    EXPECT_EQ(history->ElementType(), eEditHistoryType);
    EXPECT_TRUE(history->Inherits(eCompoundType));
    EXPECT_FALSE(history->Inherits(eVectorType));
    EXPECT_STREQ(history->ClassTypeStr(), "TABLE");
    // Clone gives null, and Flush prints the prefix followed by "eEditHistory".
    EXPECT_EQ(history->Clone(), nullptr);
    testing::internal::CaptureStdout();
    history->Flush("- ");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "- eEditHistory\n");
}

TEST_F(EditHistoryTest, DoOpKeepsUndoableOperationsNewestLast)
{
    EXPECT_FALSE(history->CanUndo());
    // Current is the index of the newest undo entry, and -1 when that list is empty.
    EXPECT_EQ(history->GetCurrent(), -1);
    doOps({1, 2, 3});
    EXPECT_EQ(values(history->GetUndoList()), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(history->GetCurrent(), 2);
    EXPECT_TRUE(history->CanUndo());
    EXPECT_FALSE(history->CanRedo());
    EXPECT_STREQ(history->CurrentUndoText().CStr(), "Op 3");
    EXPECT_STREQ(history->CurrentRedoText().CStr(), "-");
}

TEST_F(EditHistoryTest, EmptyHistoryTexts)
{
    // An empty undo text is one space; a null operation is ignored.
    EXPECT_STREQ(history->CurrentUndoText().CStr(), " ");
    EXPECT_STREQ(history->CurrentRedoText().CStr(), "-");
    history->DoOp(nullptr);
    EXPECT_FALSE(history->CanUndo());
}

TEST_F(EditHistoryTest, UndoListKeepsTheNewest1000)
{
    std::vector<int> all;
    for (int i = 0; i < 1001; ++i)
        all.push_back(i);
    doOps(all);
    // Of 1001 operations the oldest is dropped and deleted: the list starts at 1, and s_Live is
    // 1000 plus the prototype.
    EXPECT_EQ(history->GetUndoList().Size(), 1000);
    EXPECT_EQ(static_cast<CountedOp*>(history->GetUndoList().First())->m_Value, 1);
    EXPECT_EQ(history->GetCurrent(), 999);
    EXPECT_EQ(CountedOp::s_Live, 1000 + 1); // + the registered prototype
}

TEST_F(EditHistoryTest, UndoAndRedoMoveOperationsBetweenTheLists)
{
    doOps({1, 2, 3});
    auto* newest = static_cast<CountedOp*>(history->GetUndoList().Last());
    // Undo(2) moves 3 and then 2 onto the redo list, so the next redo is "Op 2" and the newest
    // operation was undone once.
    history->Undo(2);
    EXPECT_EQ(values(history->GetUndoList()), (std::vector<int>{1}));
    EXPECT_EQ(values(history->GetRedoList()), (std::vector<int>{2, 3}));
    EXPECT_EQ(newest->m_Undone, 1);
    EXPECT_STREQ(history->CurrentRedoText().CStr(), "Op 2");
    EXPECT_EQ(history->GetCurrent(), 0);
    history->Redo(1);
    EXPECT_EQ(values(history->GetUndoList()), (std::vector<int>{1, 2}));
    EXPECT_EQ(values(history->GetRedoList()), (std::vector<int>{3}));
    EXPECT_EQ(history->GetCurrent(), 1);
}

TEST_F(EditHistoryTest, StepCountsBeyondTheListsAreSkipped)
{
    struct Case
    {
        int undo, redo;
        std::vector<int> undoList, redoList;
    };
    // Step counts are clamped to the list: undoing 3 moves the only entry, redoing 5 moves it
    // back, and zero or negative counts change nothing.
    const Case cases[] = {
        {3, 0, {}, {1}},
        {0, 0, {1}, {}},
        {-2, 0, {1}, {}},
        {1, 5, {1}, {}},
        {1, -1, {}, {1}},
    };
    for (Case const& c : cases)
    {
        // A fresh history for each case; the old one and its operations are deleted.
        history = std::make_unique<XEditHistory>();
        doOps({1});
        history->Undo(c.undo);
        history->Redo(c.redo);
        EXPECT_EQ(values(history->GetUndoList()), c.undoList) << c.undo << "/" << c.redo;
        EXPECT_EQ(values(history->GetRedoList()), c.redoList) << c.undo << "/" << c.redo;
    }
}

TEST_F(EditHistoryTest, NewOperationAfterUndoDeletesTheRedoList)
{
    doOps({1, 2, 3});
    history->Undo(2);
    // Three operations plus the prototype; the new edit deletes 2 and 3, leaving 1 and 4 plus the
    // prototype.
    EXPECT_EQ(CountedOp::s_Live, 4);
    doOps({4});
    EXPECT_EQ(values(history->GetUndoList()), (std::vector<int>{1, 4}));
    EXPECT_TRUE(history->GetRedoList().Empty());
    EXPECT_EQ(CountedOp::s_Live, 3);
}

TEST_F(EditHistoryTest, ResetDeletesBothLists)
{
    doOps({1, 2});
    history->Undo(1);
    history->Reset();
    EXPECT_FALSE(history->CanUndo());
    EXPECT_FALSE(history->CanRedo());
    EXPECT_EQ(history->GetCurrent(), -1);
    // Only the prototype is left alive.
    EXPECT_EQ(CountedOp::s_Live, 1);
}

TEST_F(EditHistoryTest, NonUndoableOperationIsAnnouncedAndDeleted)
{
    LooperMessageRecorder watcher("watcher");
    history->AddWatcher(&watcher);
    doOps({1});
    // A non-undoable operation still sends its notice, then is deleted instead of kept: s_Live is
    // op 1 plus the prototype.
    history->DoOp(new CountedOp(2, false, 0x74657374));
    EXPECT_EQ(values(history->GetUndoList()), (std::vector<int>{1}));
    EXPECT_EQ(CountedOp::s_Live, 2);
    EXPECT_EQ(watcher.codes(), (std::vector<unsigned int>{0x74657374}));
    history->RemoveWatcher(&watcher);
}

TEST_F(EditHistoryTest, WatchersOnTheCallingThreadHearEachChangeAtOnce)
{
    LooperMessageRecorder watcher("watcher");
    history->AddWatcher(&watcher);
    // Adding the same watcher twice keeps one entry, so each change is heard once.
    history->AddWatcher(&watcher); // listed once
    history->DoOp(new CountedOp(1, true, 100));
    history->Undo(1);
    history->Redo(1);
    history->Redo(-1);
    // DoOp, Undo and Redo each send the operation's notice; the Redo(-1) call is expected to send
    // kXMsgFullUpdate.
    EXPECT_EQ(watcher.codes(), (std::vector<unsigned int>{100, 100, 100, kXMsgFullUpdate}));
    history->RemoveWatcher(&watcher);
    // Once removed, the watcher hears nothing more.
    history->Undo(1);
    EXPECT_EQ(watcher.codes().size(), 4u);
}

TEST_F(EditHistoryTest, WatcherOnAnotherThreadGetsTheNoticePosted)
{
    LooperMessageRecorder watcher("watcher");
    {
        XLooper looper("history watcher");
        looper.AddHandler(&watcher);
        // The watcher belongs to a looper running its own thread, so the notice is posted to it
        // rather than handed over on the calling thread.
        looper.Run();
        history->AddWatcher(&watcher);
        history->DoOp(new CountedOp(1, true, 200));
        ASSERT_TRUE(watcher.m_Arrived.wait(10000));
        history->RemoveWatcher(&watcher);
        // The watcher is detached from both before the looper goes out of scope.
        looper.RemoveHandler(&watcher);
    }
    // The looper thread wrote the codes, so they are read under the watcher's mutex.
    std::lock_guard<std::mutex> hold(watcher.m_Mutex);
    ASSERT_EQ(watcher.m_Codes, (std::vector<unsigned int>{200}));
    EXPECT_TRUE(watcher.m_OnLooperThread[0]);
}

TEST_F(EditHistoryTest, ActiveHistoryIsOnlySeenUnderTheChangeLock)
{
    {
        XSmartLock lock(&XEditHistory::s_HistoryChangeLock);
        XEditHistory::SetActiveHistory(history.get());
        EXPECT_EQ(XEditHistory::GetActiveHistory(), history.get());
    }
    // Outside the lock the getter gives null, even though a history is set.
    EXPECT_EQ(XEditHistory::GetActiveHistory(), nullptr);
    XEditHistory other;
    XEditHistory::SetActiveHistory(&other); // without the lock: ignored
    {
        XSmartLock lock(&XEditHistory::s_HistoryChangeLock);
        EXPECT_EQ(XEditHistory::GetActiveHistory(), history.get());
        XEditHistory::SetActiveHistory(nullptr);
        EXPECT_EQ(XEditHistory::GetActiveHistory(), nullptr);
    }
}

TEST_F(EditHistoryTest, StreamRoundTripsTheUndoList)
{
    doOps({7, -3, 0x12345678});
    XEditHistory copy;
    // Reading restores the undo list and puts the current index on its newest entry.
    ASSERT_EQ(readBack(copy, written()), kXNoErr);
    EXPECT_EQ(values(copy.GetUndoList()), (std::vector<int>{7, -3, 0x12345678}));
    EXPECT_EQ(copy.GetCurrent(), 2);
    EXPECT_TRUE(copy.GetRedoList().Empty());
}

TEST_F(EditHistoryTest, StreamLayoutIsLittleEndianWithLengthPrefixedUndoEntries)
{
    doOps({0x01020304, 5});
    history->Undo(1);
    std::vector<unsigned char> expected;
    // Layout: magic, version 3, undo count, then each entry as name, data length and data; then
    // the redo count and redo entries with no length.
    putWord(expected, kEditHistoryMagic);
    putWord(expected, 3);
    putWord(expected, 1);
    putText(expected, "CountedOp");
    putWord(expected, 4);
    putWord(expected, 0x01020304);
    putWord(expected, 1);
    putText(expected, "CountedOp");
    putWord(expected, 5); // redo entries carry their data with no length
    EXPECT_EQ(written(), expected);
}

TEST_F(EditHistoryTest, BareOperationsAreStoredWithoutDataAndSkippedOnReading)
{
    history->DoOp(new BareOp());
    history->DoOp(new BareOp());
    std::vector<unsigned char> expected;
    putWord(expected, kEditHistoryMagic);
    putWord(expected, 3);
    putWord(expected, 2);
    for (int i = 0; i < 2; ++i)
    {
        putText(expected, "XOperation");
        putWord(expected, 0);
    }
    // No redo entries; on reading, both "XOperation" entries are skipped, so the list stays empty.
    putWord(expected, 0);
    std::vector<unsigned char> bytes = written();
    EXPECT_EQ(bytes, expected);
    XEditHistory copy;
    EXPECT_EQ(readBack(copy, bytes), kXNoErr);
    EXPECT_TRUE(copy.GetUndoList().Empty());
}

TEST_F(EditHistoryTest, UnknownClassesAreSkippedOnReading)
{
    std::vector<unsigned char> bytes;
    putWord(bytes, kEditHistoryMagic);
    putWord(bytes, 3);
    putWord(bytes, 2);
    // The unknown class's 4 data bytes are skipped by their length, and reading carries on with
    // the next entry.
    putText(bytes, "NoSuchOp");
    putWord(bytes, 4);
    putWord(bytes, 99);
    putText(bytes, "CountedOp");
    putWord(bytes, 4);
    putWord(bytes, 42);
    XEditHistory copy;
    EXPECT_EQ(readBack(copy, bytes), kXNoErr);
    EXPECT_EQ(values(copy.GetUndoList()), (std::vector<int>{42}));
}

TEST_F(EditHistoryTest, ReadingKeepsAtMost1000Operations)
{
    std::vector<unsigned char> bytes;
    putWord(bytes, kEditHistoryMagic);
    putWord(bytes, 3);
    // 1005 entries are read, but only 1000 are kept, and the current index is 999.
    putWord(bytes, 1005);
    for (int i = 0; i < 1005; ++i)
    {
        putText(bytes, "CountedOp");
        putWord(bytes, 4);
        putWord(bytes, static_cast<uint32_t>(i));
    }
    XEditHistory copy;
    EXPECT_EQ(readBack(copy, bytes), kXNoErr);
    EXPECT_EQ(copy.GetUndoList().Size(), 1000);
    EXPECT_EQ(copy.GetCurrent(), 999);
}

TEST_F(EditHistoryTest, DamagedStreamsAreRefused)
{
    doOps({11, 22});
    const std::vector<unsigned char> good = written();
    // Offsets into good: header 0..7, count 8..11, first name length 12..15, name 16..25,
    // data length 26..29, data 30..33, second entry from 34.
    struct Case
    {
        char const* what;
        std::vector<unsigned char> bytes;
        XStatus expected;
    };
    // Copies the good bytes and overwrites them at the given offset.
    auto patched = [&](size_t at, std::vector<unsigned char> with) {
        std::vector<unsigned char> b = good;
        std::copy(with.begin(), with.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    auto cut = [&](size_t length) { return std::vector<unsigned char>(good.begin(), good.begin() + static_cast<long>(length)); };
    std::vector<unsigned char> firstWordThree;
    putWord(firstWordThree, 3);
    const Case cases[] = {
        {"first word 3", firstWordThree, kXErrNoMagic},
        {"wrong magic", patched(0, {0x00, 0xAB, 0x00, 0xEE}), kXErrNoMagic},
        {"big-endian magic", patched(0, {0xED, 0x00, 0xAB, 0x00}), kXErrNoMagic},
        {"magic cut short", cut(3), kXErrNoMagic},
        {"version 2", patched(4, {2, 0, 0, 0}), kXErrVersion},
        {"version 4", patched(4, {4, 0, 0, 0}), kXErrVersion},
        {"version missing", cut(4), kXErrVersion},
        {"count missing", cut(8), kXErrVersion},
        {"count beyond the entries", patched(8, {0xFF, 0xFF, 0xFF, 0xFF}), kXErrVersion},
        {"name length beyond the stream", patched(12, {0xFF, 0xFF, 0xFF, 0x7F}), kXErrVersion},
        {"negative name length", patched(12, {0xFE, 0xFF, 0xFF, 0xFF}), kXErrVersion},
        {"name without its terminator", patched(25, {'x'}), kXErrVersion},
        {"data length over the limit", patched(26, {0x00, 0x00, 0x20, 0x00}), kXErrVersion},
        {"data length beyond the stream", patched(26, {0x00, 0x00, 0x10, 0x00}), kXErrVersion},
        {"data cut short", cut(32), kXErrVersion},
        {"operation data too short", patched(26, {2, 0, 0, 0}), kXErrVersion},
        {"second entry cut short", cut(40), kXErrVersion},
    };
    for (Case const& c : cases)
    {
        // A refused stream leaves the history it was read into as it was.
        XEditHistory copy;
        // The target starts with 98 undone-able and 99 redoable, so a refused read must leave both
        // lists and the current index as they were.
        copy.DoOp(new CountedOp(98));
        copy.DoOp(new CountedOp(99));
        copy.Undo(1);
        EXPECT_EQ(readBack(copy, c.bytes), c.expected) << c.what;
        EXPECT_EQ(values(copy.GetUndoList()), std::vector<int>{98}) << c.what;
        EXPECT_EQ(values(copy.GetRedoList()), std::vector<int>{99}) << c.what;
        EXPECT_EQ(copy.GetCurrent(), 0) << c.what;
    }
}

TEST_F(EditHistoryTest, GoodStreamReplacesBothLists)
{
    doOps({11, 22});
    const std::vector<unsigned char> good = written();
    XEditHistory copy;
    copy.DoOp(new CountedOp(98));
    copy.DoOp(new CountedOp(99));
    copy.Undo(1);
    // A good stream replaces both lists: the redo list is emptied and current points at 22.
    EXPECT_EQ(readBack(copy, good), kXNoErr);
    EXPECT_EQ(values(copy.GetUndoList()), (std::vector<int>{11, 22}));
    EXPECT_TRUE(copy.GetRedoList().Empty());
    EXPECT_EQ(copy.GetCurrent(), 1);
}

// An operation whose own data cannot be written.
class UnwritableOp : public CountedOp
{
public:
    char const* ClassTypeStr() const override { return "UnwritableOp"; }
    XElement* Clone() const override { return new UnwritableOp(*this); }
    // Writing fails, so the history's Write must report the failure wherever the operation sits.
    XStatus Write(IDataIO&) override { return kXErrFailed; }
};

TEST_F(EditHistoryTest, WriteReportsWhatCouldNotBeWritten)
{
    doOps({11, 22, 33});
    history->Undo(1);
    // Windows of 6 bytes cut the 8-byte header, 30 cut the first entry's data at offsets 30..33,
    // and full - 2 cuts the redo part.
    const size_t full = written().size();
    struct Case
    {
        char const* what;
        size_t room;
    } const cases[] = {
        {"no room for the header", 6},
        {"no room for the undo entries", 30},
        {"no room for the redo entries", full - 2},
    };
    for (Case const& c : cases)
    {
        // The buffer is one byte larger than the window handed to the stream.
        std::vector<unsigned char> window(c.room + 1);
        MemoryDataIO out(window.data(), static_cast<unsigned long>(c.room));
        EXPECT_NE(history->Write(out), kXNoErr) << c.what;
    }

    for (bool undone : {false, true})
    {
        XEditHistory withBadOp;
        withBadOp.DoOp(new UnwritableOp());
        if (undone)
            withBadOp.Undo(1);
        XMemory block;
        XMemoryIO out(block, kAccessWrite);
        // A failed operation write returns kXErrFailed from either list.
        EXPECT_EQ(withBadOp.Write(out), kXErrFailed) << (undone ? "in the redo list" : "in the undo list");
    }
}

TEST_F(EditHistoryTest, NegativeDataLengthSkipsTheEntry)
{
    std::vector<unsigned char> bytes;
    putWord(bytes, kEditHistoryMagic);
    putWord(bytes, 3);
    putWord(bytes, 2);
    putText(bytes, "CountedOp");
    // A data length of 0xFFFFFFFF reads as negative: that entry is skipped with no data consumed,
    // and the next one reads normally.
    putWord(bytes, 0xFFFFFFFF);
    putText(bytes, "CountedOp");
    putWord(bytes, 4);
    putWord(bytes, 8);
    XEditHistory copy;
    EXPECT_EQ(readBack(copy, bytes), kXNoErr);
    EXPECT_EQ(values(copy.GetUndoList()), (std::vector<int>{8}));
}
