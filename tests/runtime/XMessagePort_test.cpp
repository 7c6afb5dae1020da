/*
 * Exercises XMsgPort's numbered process-wide ports, posting and reading whole XMessages through
 * them, and the looper's XMessageQue. Port tests create a port, write and read blocks made of a
 * code plus bytes, and delete the port at the end, so the global map is left as it was found.
 * Timing tests install an XManualClock through XScopedClock and wait until a reader thread
 * actually sleeps before writing or deleting, so a wake-up, and not a time-out, has to end the
 * wait. Queue tests delete every message they take out of the queue or remove from it.
 */
#include "runtime/XMessagePort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/XClock.h"
#include "foundation/XMemory.h"
#include "tests/platform/Eventually.h"
#include "tests/platform/ThreadState.h"
#include "tests/platform/WatchedThread.h"

namespace {

// Reads a 32-bit word at a byte offset of a received block, such as a header field of posted
// message bytes.
uint32_t Word(XMemory const& bytes, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, static_cast<unsigned char const*>(bytes.GetData()) + offset, 4);
    return value;
}

TEST(MessagePortTest, FirstPortOfARunIsNumberOne)
{
    // A fresh process: earlier tests of this one have used numbers already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe death-test style runs the child as a fresh process, so the port counter has
    // not yet been advanced by the other tests; exit code 0 means the numbers were 1 then 2.
    EXPECT_EXIT(std::exit(XMsgPort::CreatePort("first", 255) == 1 && XMsgPort::CreatePort("second", 255) == 2 ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}

TEST(MessagePortTest, PortNumbersCountUpByOne)
{
    int32_t const first = XMsgPort::CreatePort("a", 255);
    int32_t const second = XMsgPort::CreatePort("b", 255);
    EXPECT_GE(first, 1);
    EXPECT_EQ(second, first + 1);
    // Both ports are deleted before the third is made, so reuse of a freed number would show up as
    // a number below second + 1.
    XMsgPort::DeletePort(first);
    XMsgPort::DeletePort(second);
    // Numbers are never reused.
    EXPECT_EQ(XMsgPort::CreatePort("c", 255), second + 1);
    XMsgPort::DeletePort(second + 1);
}

TEST(MessagePortTest, LongNameIsCutTo31Characters)
{
    std::string const name(40, 'n');
    int32_t const port = XMsgPort::CreatePort(name.c_str(), 255);
    XMsgPort* object = XMsgPort::GetPortFromHandle(port);
    ASSERT_NE(object, nullptr);
    // A 40-character name keeps only its first 31 characters.
    EXPECT_EQ(std::string(object->GetName()), name.substr(0, 31));
    XMsgPort::DeletePort(port);
}

TEST(MessagePortTest, PayloadAndCodeComeBackAsWritten)
{
    struct Case
    {
        char const* what;
        char const* data;
        int size;
        int32_t expectedSize;
    };
    Case const cases[] = {
        {"bytes", "hello", 5, 5},
        {"empty payload", "", 0, 0},
        {"null data carries nothing", nullptr, 12, 0},
    };
    for (Case const& c : cases) {
        int32_t const port = XMsgPort::CreatePort("p", 255);
        ASSERT_EQ(XMsgPort::WritePort(port, 77, c.data, c.size, kXPortTimeout), kXNoErr) << c.what;
        XMemory out;
        unsigned int code = 0;
        // A timeout of 0 is enough here because the block was queued before the read.
        ASSERT_EQ(XMsgPort::ReadPort(port, &code, out, 0), kXNoErr) << c.what;
        EXPECT_EQ(code, 77u) << c.what;
        EXPECT_EQ(out.GetSize(), c.expectedSize) << c.what;
        if (c.expectedSize > 0) {
            EXPECT_EQ(std::memcmp(out.GetData(), c.data, static_cast<size_t>(c.expectedSize)), 0) << c.what;
        }
        XMsgPort::DeletePort(port);
    }
}

TEST(MessagePortTest, MessagesBeyondCapacityAreAllReadInOrder)
{
    int32_t const port = XMsgPort::CreatePort("p", 255);
    // 300 writes to a port created with 255 all succeed before any read, so the writer never waits
    // for room here.
    for (uint32_t i = 0; i < 300; ++i)
        ASSERT_EQ(XMsgPort::WritePort(port, i, &i, sizeof i, kXPortTimeout), kXNoErr);
    XMemory out;
    for (uint32_t i = 0; i < 300; ++i) {
        unsigned int code = 0;
        ASSERT_EQ(XMsgPort::ReadPort(port, &code, out, 0), kXNoErr) << i;
        EXPECT_EQ(code, i);
        EXPECT_EQ(Word(out, 0), i);
    }
    // Once all 300 are drained, an immediate read fails.
    EXPECT_EQ(XMsgPort::ReadPort(port, nullptr, out, 0), kXErrFailed);
    XMsgPort::DeletePort(port);
}

TEST(MessagePortTest, MissingPortIsRefusedByEveryOperation)
{
    int32_t const port = XMsgPort::CreatePort("p", 255);
    ASSERT_EQ(XMsgPort::DeletePort(port), kXNoErr);
    XMemory out;
    // After deletion, writes and deletes report refusal, while a read reports plain failure.
    EXPECT_EQ(XMsgPort::WritePort(port, 1, "x", 1, kXPortTimeout), kXErrRefused);
    EXPECT_EQ(XMsgPort::ReadPort(port, nullptr, out, 0), kXErrFailed);
    EXPECT_EQ(XMsgPort::DeletePort(port), kXErrRefused);
    EXPECT_EQ(XMsgPort::GetPortFromHandle(port), nullptr);
    // A number that was never handed out is refused the same way.
    EXPECT_EQ(XMsgPort::WritePort(port + 1000, 1, "x", 1, kXPortTimeout), kXErrRefused);
}

TEST(MessagePortTest, ReadWithZeroTimeoutOnEmptyPortFailsAtOnce)
{
    int32_t const port = XMsgPort::CreatePort("p", 255);
    XMemory out;
    EXPECT_EQ(XMsgPort::ReadPort(port, nullptr, out, 0), kXErrFailed);
    XMsgPort::DeletePort(port);
}

TEST(MessagePortTest, ReadTimesOutWhenTheClockPassesItsTimeout)
{
    // The clock starts at one second, counted in nanoseconds, and moves only when the test
    // advances it.
    XManualClock clock(1000000000);
    XScopedClock scoped(&clock);
    int32_t const port = XMsgPort::CreatePort("p", 255);
    std::atomic<bool> done{false};
    XStatus status = kXNoErr;
    uint64_t waitedNs = 0;
    WatchedThread reader([&] {
        XMemory out;
        uint64_t const start = clock.Now();
        status = XMsgPort::ReadPort(port, nullptr, out, 1000);
        waitedNs = clock.Now() - start;
        done = true;
    });
    // The clock moves in small steps until the reader gives up.
    StepUntil([&] { return done.load(); }, [&] { clock.AdvanceMilliseconds(10); });
    reader.Join("the reader");
    EXPECT_EQ(status, kXErrFailed);
    // The reader must have waited at least the full 1000 ms, that is 1000 × 1000000 ns, of manual
    // clock time.
    EXPECT_GE(waitedNs, 1000u * 1000000u);
    XMsgPort::DeletePort(port);
}

TEST(MessagePortTest, BlockedReaderWakesWhenAMessageArrives)
{
    XManualClock clock(1000000000);
    XScopedClock scoped(&clock);
    int32_t const port = XMsgPort::CreatePort("p", 255);
    unsigned int code = 0;
    XStatus status = kXErrFailed;
    // The reader publishes its thread id so that EventuallyAsleep can watch for it to sleep.
    std::atomic<pid_t> readerId{0};
    WatchedThread reader([&] {
        XMemory out;
        readerId = CurrentThreadId();
        status = XMsgPort::ReadPort(port, &code, out, kXPortTimeout);
    });
    // The block is written only once the reader sleeps on the empty port.
    ASSERT_TRUE(Eventually([&] { return readerId.load() != 0; }));
    EXPECT_TRUE(EventuallyAsleep(readerId)) << "the reader never slept";
    // The clock never advances in this test, so only this write can end the reader's wait.
    ASSERT_EQ(XMsgPort::WritePort(port, 42, "x", 1, kXPortTimeout), kXNoErr);
    reader.Join("the reader");
    EXPECT_EQ(status, kXNoErr);
    EXPECT_EQ(code, 42u);
    XMsgPort::DeletePort(port);
}

TEST(MessagePortTest, ConversationBetweenTwoThreadsLosesNoWakeUp)
{
    // Each answer comes after a pause of its own: at once, while the reader still watches
    // the port, around the moment it stops watching, or once it sleeps. A block that
    // arrived unseen would leave a reader asleep until its time-out.
    int32_t const question = XMsgPort::CreatePort("question", 255);
    int32_t const answer = XMsgPort::CreatePort("answer", 255);
    constexpr int kRounds = 2000;
    constexpr unsigned int kPatienceMs = 5000;
    std::atomic<int> answered{0};
    std::thread other([&] {
        XMemory in;
        for (int i = 0; i < kRounds; ++i) {
            unsigned int code = 0;
            if (XMsgPort::ReadPort(question, &code, in, kPatienceMs) != kXNoErr)
                return;
            // The pause cycles through 0, 5, 30, 60 and 400 microseconds, one per round.
            int const pauses[] = {0, 5, 30, 60, 400};
            std::this_thread::sleep_for(std::chrono::microseconds(pauses[i % 5]));
            // The answer code is the question code plus one, which the main loop checks each
            // round.
            XMsgPort::WritePort(answer, code + 1, nullptr, 0, kXPortTimeout);
            answered = i + 1;
        }
    });
    XMemory in;
    int round = 0;
    for (; round < kRounds; ++round) {
        ASSERT_EQ(XMsgPort::WritePort(question, static_cast<unsigned int>(round), nullptr, 0, kXPortTimeout), kXNoErr);
        unsigned int code = 0;
        // A lost wake-up shows up here as a 5000 ms time-out, which breaks the loop early.
        if (XMsgPort::ReadPort(answer, &code, in, kPatienceMs) != kXNoErr)
            break;
        ASSERT_EQ(code, static_cast<unsigned int>(round + 1));
    }
    EXPECT_EQ(round, kRounds) << "an answer was not seen; the other side answered " << answered.load();
    XMsgPort::DeletePort(question); // ends the other side's wait if it is still waiting
    other.join();
    XMsgPort::DeletePort(answer);
}

TEST(MessagePortTest, DeletingPortWakesBlockedReader)
{
    // The clock never moves, so only the deletion can end the wait.
    XManualClock clock(1000000000);
    XScopedClock scoped(&clock);
    int32_t const port = XMsgPort::CreatePort("p", 255);
    std::atomic<bool> done{false};
    std::atomic<pid_t> readerId{0};
    XStatus status = kXNoErr;
    WatchedThread reader([&] {
        XMemory out;
        readerId = CurrentThreadId();
        status = XMsgPort::ReadPort(port, nullptr, out, kXPortTimeout);
        done = true;
    });
    // Deleted only once the reader sleeps: a port deleted before the read starts would
    // fail it just the same, without any wake-up.
    ASSERT_TRUE(Eventually([&] { return readerId.load() != 0; }));
    EXPECT_TRUE(EventuallyAsleep(readerId)) << "the reader never slept";
    // The reader must still be blocked before the deletion, or a finished read could not have been
    // caused by it.
    EXPECT_FALSE(done.load());
    EXPECT_EQ(XMsgPort::DeletePort(port), kXNoErr);
    EXPECT_TRUE(SleepUntil([&] { return done.load(); }));
    reader.Join("the reader");
    EXPECT_EQ(status, kXErrFailed);
    // The deletion already happened, so a second one is refused.
    EXPECT_EQ(XMsgPort::DeletePort(port), kXErrRefused);
}

TEST(MessagePortTest, ExitDeleteAllPortsStartsAFreshMap)
{
    int32_t const a = XMsgPort::CreatePort("a", 255);
    int32_t const b = XMsgPort::CreatePort("b", 255);
    // The block is left unread so the teardown has to free it along with its port.
    XMsgPort::WritePort(a, 1, "x", 1, kXPortTimeout); // queued blocks go with their port
    XMsgPort::ExitDeleteAllPorts();
    // The global port map itself is gone, not just emptied.
    EXPECT_EQ(gMsgPorts, nullptr);
    EXPECT_EQ(XMsgPort::GetPortFromHandle(a), nullptr);
    EXPECT_EQ(XMsgPort::GetPortFromHandle(b), nullptr);
    int32_t const c = XMsgPort::CreatePort("c", 255);
    // Numbering continues past b after the teardown rather than starting again at 1.
    EXPECT_EQ(c, b + 1);
    EXPECT_NE(XMsgPort::GetPortFromHandle(c), nullptr);
    XMsgPort::DeletePort(c);
}

// ---- Posting whole messages --------------------------------------------------------------

TEST(MessagePortTest, PostedBytesCarryRoutingAndFlagsWhileTheMessageKeepsItsOwn)
{
    // flagsSent is what the posted header's flags word must hold; the message object keeps
    // flagsBefore.
    struct Case
    {
        char const* what;
        uint32_t flagsBefore;
        int32_t replyPort;
        uint32_t flagsSent;
    };
    Case const cases[] = {
        {"no reply address", 0, -1, kXMsgDelivered},
        {"waiting sender", 0, 5, kXMsgDelivered | kXMsgSourceWaiting},
        {"answered flag never sent", kXMsgReplySent | kXMsgIsReply, 5,
         kXMsgDelivered | kXMsgSourceWaiting | kXMsgIsReply},
        {"no reply port means nobody waits", kXMsgSourceWaiting, -1, kXMsgDelivered},
    };
    for (Case const& c : cases) {
        int32_t const port = XMsgPort::CreatePort("p", 255);
        XMessage message(0x1234);
        message.SetFlags(c.flagsBefore);
        // Arguments after the port are the target token, reply port and reply token; the message
        // keeps all three afterwards.
        ASSERT_EQ(message.Post(port, 7, c.replyPort, 9), kXNoErr) << c.what;
        EXPECT_EQ(message.GetFlags(), c.flagsBefore) << c.what;
        EXPECT_EQ(message.GetTargetToken(), 7) << c.what;
        EXPECT_EQ(message.GetReplyPort(), c.replyPort) << c.what;
        EXPECT_EQ(message.GetReplyToken(), 9) << c.what;

        XMemory bytes;
        unsigned int code = 0;
        ASSERT_EQ(XMsgPort::ReadPort(port, &code, bytes, 0), kXNoErr) << c.what;
        EXPECT_EQ(code, 0x1234u) << c.what;
        // A message with no arrays posts only its 28-byte header; the target token is at offset
        // 12, the reply port at 20 and the flags at 24.
        ASSERT_EQ(bytes.GetSize(), 28) << c.what;
        EXPECT_EQ(Word(bytes, 12), 7u) << c.what;
        EXPECT_EQ(Word(bytes, 20), static_cast<uint32_t>(c.replyPort)) << c.what;
        EXPECT_EQ(Word(bytes, 24), c.flagsSent) << c.what;
        XMsgPort::DeletePort(port);
    }
}

TEST(MessagePortTest, PostedMessageArrivesWholeWithFullPointers)
{
    // Addresses of a 64-bit process do not fit the 4-byte pointer fields of the bytes;
    // they travel beside them.
    int local = 0;
    // Static storage, so the address is valid wherever the nested message is read.
    static int global = 0;
    XMessage nested(2);
    nested.AddPointer("inner", &global);
    struct Case
    {
        char const* what;
        std::string text;
    };
    Case const cases[] = {
        {"small message, stack buffer", ""},
        {"large message, heap buffer", std::string(200, 't')},
    };
    for (Case const& c : cases) {
        int32_t const port = XMsgPort::CreatePort("p", 255);
        XMessage message(1);
        message.SetPointerSlot(&local);
        message.AddPointer("p", &global);
        if (!c.text.empty()) {
            message.AddString("text", c.text.c_str());
            message.AddMessage("nested", nested);
        }
        // All routing values are -1, so the test looks only at the content and the pointers.
        ASSERT_EQ(message.Post(port, -1, -1, -1), kXNoErr) << c.what;

        XMessage received;
        ASSERT_EQ(received.ReadPort(port, 0), kXNoErr) << c.what;
        EXPECT_EQ(received.GetCode(), 1u) << c.what;
        // The slot and the pointer field come back as full addresses because the reading side
        // receives them through the port together with the bytes.
        EXPECT_EQ(received.GetPointerSlot(), &local) << c.what;
        EXPECT_EQ(received.GetPointer("p"), &global) << c.what;
        EXPECT_TRUE(received.WasDelivered()) << c.what;
        if (!c.text.empty()) {
            EXPECT_EQ(std::string(received.GetString("text")), c.text) << c.what;
            XMessage inner;
            ASSERT_EQ(received.FindMessage("nested", inner), kXNoErr) << c.what;
            EXPECT_EQ(inner.GetPointer("inner"), &global) << c.what;
        }
        XMsgPort::DeletePort(port);
    }
}

TEST(MessagePortTest, ReadingAMessageFailsOnTimeoutAndOnAMissingPort)
{
    int32_t const port = XMsgPort::CreatePort("p", 255);
    XMessage message;
    // An empty port read with a timeout of 0 fails at once.
    EXPECT_EQ(message.ReadPort(port, 0), kXErrFailed);
    XMsgPort::DeletePort(port);
    EXPECT_EQ(message.ReadPort(port, 0), kXErrFailed);
    // Posting to a deleted port reports plain failure, not refusal.
    EXPECT_EQ(message.Post(port, -1, -1, -1), kXErrFailed);
}

// ---- The looper's message queue ----------------------------------------------------------

class MessageQueueTest : public ::testing::Test
{
protected:
    // Queues one message per code, in order, and returns them.
    std::vector<XMessage*> Fill(std::vector<unsigned int> const& codes)
    {
        // The queue takes the raw pointers; the test keeps copies so that it can compare them and
        // delete the messages it removes.
        std::vector<XMessage*> messages;
        for (unsigned int code : codes) {
            messages.push_back(new XMessage(code));
            queue.AddMessage(messages.back());
        }
        return messages;
    }

    XMessageQue queue;
};

TEST_F(MessageQueueTest, MessagesLeaveInTheOrderTheyCame)
{
    auto const messages = Fill({1, 2, 3});
    EXPECT_EQ(queue.GetMessageCount(), 3);
    // Peeking returns the head without taking it off the queue.
    EXPECT_EQ(queue.PeekMessage(), messages[0]);
    for (XMessage* expected : messages) {
        XMessage* next = queue.NextMessage();
        EXPECT_EQ(next, expected);
        // NextMessage unlinks the message, so the test deletes each one it takes.
        delete next;
    }
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.NextMessage(), nullptr);
}

TEST_F(MessageQueueTest, FindingByPositionAndByCode)
{
    auto const messages = Fill({5, 7, 5});
    struct Case
    {
        unsigned int code;
        unsigned int index;
        XMessage* expected;
    };
    // Each case gives a code and which match of that code to find; index 2 of code 5 and any index
    // of code 9 have no match.
    Case const byCode[] = {
        {5, 0, messages[0]}, {5, 1, messages[2]}, {7, 0, messages[1]}, {5, 2, nullptr}, {9, 0, nullptr},
    };
    for (Case const& c : byCode)
        EXPECT_EQ(queue.FindMessage(c.code, c.index), c.expected) << c.code << "#" << c.index;
    // With a single argument the lookup is by queue position: position 2 holds the second message
    // with code 5.
    EXPECT_EQ(queue.FindMessage(0u), messages[0]);
    EXPECT_EQ(queue.FindMessage(2u), messages[2]);
    EXPECT_EQ(queue.FindMessage(3u), nullptr);
}

TEST_F(MessageQueueTest, RemovingUnlinksOnlyQueuedMessages)
{
    auto const messages = Fill({1, 2, 3});
    XMessage stranger(9);
    // A message that was never queued, and a null pointer, are both left alone and return 0.
    EXPECT_EQ(queue.RemoveMessage(&stranger), 0);
    EXPECT_EQ(queue.RemoveMessage(nullptr), 0);
    // Removal only unlinks, so the test frees each removed message itself; the one still queued
    // and the added one stay with the queue.
    EXPECT_EQ(queue.RemoveMessage(messages[2]), 1); // the tail
    delete messages[2];
    EXPECT_EQ(queue.RemoveMessage(messages[0]), 1); // the head
    delete messages[0];
    EXPECT_EQ(queue.GetMessageCount(), 1);
    auto* added = new XMessage(4);
    queue.AddMessage(added);
    // After the head and the tail are removed, the middle message is at position 0 and the new one
    // is appended after it.
    EXPECT_EQ(queue.FindMessage(0u), messages[1]);
    EXPECT_EQ(queue.FindMessage(1u), added);
}

} // namespace
