/*
 * Tests the named, process-wide clipboard. Handles that share a name share one message, and a
 * handle lends that message out only while it holds the name's lock. Contender runs a second
 * thread that opens a handle, locks it, sets m_Acquired and then spins until its destructor sets
 * m_Release, so a test can see whether a lock blocks. The tests cover several cases: an empty or
 * null name standing for the global clipboard, case-sensitive names, recursive locking by one
 * thread, unlocking a handle that holds nothing, destroying a locked handle, and four threads
 * taking turns on one counter.
 */
#include "runtime/XClipboard.h"

#include "runtime/XMessage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Another thread that takes a clipboard and keeps it until the test is done with it.
class Contender
{
public:
    // The thread starts from the member initializer list. This works only because m_Acquired and
    // m_Release are declared before m_Thread and so are built first; otherwise the lambda could
    // touch unconstructed atomics.
    explicit Contender(char const* name)
        : m_Thread([this, name] {
              XClipboard handle(name);
              handle.Lock();
              m_Acquired = true;
              // Keeps the lock for as long as the Contender lives, so other handles on the same
              // name stay shut out until the destructor runs.
              while (!m_Release)
                  std::this_thread::yield();
              handle.UnLock();
          })
    {
    }
    Contender(Contender const&) = delete;
    Contender& operator=(Contender const&) = delete;
    // Sets m_Release before joining, or the join would wait forever on the spinning thread. If the
    // thread is still blocked in Lock, the join waits for the holder, so each test unlocks before
    // its Contender leaves scope.
    ~Contender()
    {
        m_Release = true;
        if (m_Thread.joinable())
            m_Thread.join();
    }

    // Whether the thread got the clipboard within a short while. A false answer means it
    // waited at least that long.
    bool AcquiredSoon()
    {
        // m_Acquired is read once more after the deadline, so a lock taken just as the window
        // closes still counts.
        auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        while (!m_Acquired && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        return m_Acquired;
    }
    // Has no deadline: it returns true or never returns, so a lock that is never released hangs
    // the test rather than failing it.
    bool AcquiredEventually()
    {
        while (!m_Acquired)
            std::this_thread::yield();
        return true;
    }

private:
    std::atomic<bool> m_Acquired{false};
    std::atomic<bool> m_Release{false};
    std::thread m_Thread;
};

// The writer is destroyed before the reader opens. This checks that the data outlives the handle,
// and that a default handle and one named GLOBAL reach the same clipboard.
TEST(ClipboardTest, DataPutInByOneHandleIsReadByALaterHandle)
{
    {
        XClipboard writer;
        writer.Lock();
        ASSERT_NE(writer.GetData(), nullptr);
        writer.Clear();
        writer.GetData()->AddString("text/plain", "copied words");
        writer.Commit();
        writer.UnLock();
    }
    XClipboard reader("GLOBAL");
    reader.Lock();
    EXPECT_STREQ(reader.GetData()->GetString("text/plain"), "copied words");
    reader.UnLock();
}

// Clears first, so a marker left by earlier tests in this process cannot match by accident.
TEST(ClipboardTest, EmptyOrNullNameMeansGlobal)
{
    XClipboard global;
    global.Lock();
    global.Clear();
    global.GetData()->AddInt32("marker", 41);
    global.UnLock();

    for (char const* name : {"", static_cast<char const*>(nullptr)})
    {
        XClipboard handle(name);
        handle.Lock();
        EXPECT_EQ(handle.GetData()->GetInt32("marker"), 41);
        handle.UnLock();
    }
}

// GetString on a field that is not there is expected to give an empty string; a null result would
// fail EXPECT_STREQ.
TEST(ClipboardTest, NamesAreComparedWithExactCase)
{
    XClipboard lower("notes-case");
    XClipboard upper("NOTES-CASE");
    lower.Lock();
    upper.Lock();
    EXPECT_NE(lower.GetData(), upper.GetData());
    lower.GetData()->AddString("who", "lower");
    EXPECT_STREQ(upper.GetData()->GetString("who"), "");
    upper.UnLock();
    lower.UnLock();
}

// After UnLock, GetData is null and Clear does nothing. After locking again the same pointer
// returns, showing that the message belongs to the name, not to the handle.
TEST(ClipboardTest, DataIsOnlyLentWhileLocked)
{
    XClipboard handle("lent");
    EXPECT_EQ(handle.GetData(), nullptr);
    handle.Clear();   // nothing to clear: does nothing
    handle.Lock();
    XMessage* data = handle.GetData();
    ASSERT_NE(data, nullptr);
    data->AddBool("kept", true);
    handle.UnLock();
    EXPECT_EQ(handle.GetData(), nullptr);
    handle.Clear();

    handle.Lock();
    EXPECT_EQ(handle.GetData(), data);   // the name's one message, for the whole process
    EXPECT_TRUE(handle.GetData()->GetBool("kept"));
    handle.Clear();
    EXPECT_FALSE(handle.GetData()->GetBool("kept"));
    EXPECT_FALSE(handle.IsLocked());     // the handle's own mutex is never taken
    handle.UnLock();
}

// The Contender is built after holder has locked, so its thread must stay in Lock until
// holder.UnLock().
TEST(ClipboardTest, AnotherThreadWaitsUntilTheHolderUnlocks)
{
    XClipboard holder("contended");
    holder.Lock();
    Contender other("contended");
    EXPECT_FALSE(other.AcquiredSoon());
    holder.UnLock();
    EXPECT_TRUE(other.AcquiredEventually());
}

TEST(ClipboardTest, LockOnAnotherNameDoesNotWait)
{
    XClipboard holder("held-name");
    holder.Lock();
    {
        Contender other("free-name");
        EXPECT_TRUE(other.AcquiredEventually());
    }
    holder.UnLock();
}

// One thread takes three locks, two through first and one through second, and needs three unlocks.
// After two unlocks, first still sees the data, and the Contender gets in only after the third.
TEST(ClipboardTest, OneThreadMayLockTwiceAndMustUnlockAsOften)
{
    XClipboard first("twice");
    XClipboard second("twice");
    first.Lock();
    first.Lock();
    second.Lock();
    EXPECT_EQ(first.GetData(), second.GetData());
    second.UnLock();
    first.UnLock();
    EXPECT_NE(first.GetData(), nullptr);
    {
        Contender other("twice");
        EXPECT_FALSE(other.AcquiredSoon());
        first.UnLock();
        EXPECT_EQ(first.GetData(), nullptr);
        EXPECT_TRUE(other.AcquiredEventually());
    }
}

TEST(ClipboardTest, DestroyingALockedHandleGivesTheClipboardBack)
{
    // In a process of its own: a clipboard that stays locked would leave the waiting
    // thread stuck for good.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // dropped leaves scope still locked twice. The child process exits with 0 only if another
    // thread can then take the clipboard within about ten seconds, and with 2 otherwise. _Exit
    // skips destructors, so a Contender that is still blocked cannot hang the child in its join.
    EXPECT_EXIT(
        {
            {
                XClipboard dropped("dropped");
                dropped.Lock();
                dropped.Lock();
            }
            Contender other("dropped");
            auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!other.AcquiredSoon() && std::chrono::steady_clock::now() < until) {
            }
            std::_Exit(other.AcquiredSoon() ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

// idle never locked, so its two UnLock calls must not release holder's lock. The Contender still
// waiting afterwards shows that they did not.
TEST(ClipboardTest, UnlockingAHandleThatHoldsNothingReleasesNothing)
{
    XClipboard holder("guarded");
    XClipboard idle("guarded");
    holder.Lock();
    idle.UnLock();
    idle.UnLock();
    Contender other("guarded");
    EXPECT_FALSE(other.AcquiredSoon());
    EXPECT_NE(holder.GetData(), nullptr);
    holder.UnLock();
    EXPECT_TRUE(other.AcquiredEventually());
}

TEST(ClipboardTest, ThreadsTakeTurnsOnOneClipboard)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    {
        XClipboard setup("counter");
        setup.Lock();
        setup.Clear();
        setup.GetData()->AddInt32("n", 0);
        setup.UnLock();
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // Each of the 4 threads runs 200 read-then-replace rounds under the lock. A lost update
        // would leave n below 4 × 200 = 800.
        threads.emplace_back([] {
            for (int i = 0; i < kRounds; ++i)
            {
                XClipboard handle("counter");
                handle.Lock();
                int n = handle.GetData()->GetInt32("n");
                handle.GetData()->ReplaceInt32("n", n + 1);
                handle.UnLock();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    XClipboard check("counter");
    check.Lock();
    EXPECT_EQ(check.GetData()->GetInt32("n"), kThreads * kRounds);
    check.UnLock();
}

} // namespace
