// The application's own loop: it waits on its port until the next message, timer or
// idle period, so a program with nothing to do does not turn at all.

#include "runtime/XApplication.h"

#include "foundation/XClock.h"
#include "foundation/XLog.h"
#include "runtime/XMessage.h"
#include "runtime/XSystemPrefs.h"
#include "tests/foundation/CountingClock.h"
#include "tests/platform/Eventually.h"
#include "tests/runtime/ChildRun.h"
#include "tests/runtime/FileTestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace
{
constexpr unsigned int kWritePref = 4711; // "value": written under "k" on the loop's thread
constexpr unsigned int kStop = 4712;

// Runs its loop until told to stop, counting its turns.
class LoopingApp : public XApplication
{
public:
    LoopingApp() : XApplication("LoopingApp") {}

    bool LoopIteration(bool wait) override
    {
        turns.fetch_add(1);
        XApplication::LoopIteration(wait);
        return !stopping;
    }
    void ReceiveMessage(XMessage* message) override
    {
        if (message->GetCode() == kWritePref)
            WritePrefString("k", message->GetString("value"));
        else if (message->GetCode() == kStop)
            stopping = true;
        else
            XApplication::ReceiveMessage(message);
        handled.fetch_add(1);
    }

    std::atomic<int> turns{0};
    std::atomic<int> handled{0};

private:
    bool stopping = false; // the loop's thread only
};

// One application per process, as a program has: destroying one raises the process's
// exit flag for good. So each case runs in a child process of its own, in a world whose
// application loops on a thread of its own, on a hand-moved clock, with its "System" folder
// in a private folder; the cases then run in any order, and again.
class ApplicationLoop : public ::testing::Test
{
protected:
    template <class Body>
    static void InAWorldOfItsOwn(Body body)
    {
        EXPECT_EQ(0, RunCaseInChild([&body] {
            World world;
            s_World = &world;
            body();
            s_World = nullptr;
        }));
    }

    // Posts from the test's thread and waits until the loop has handled it.
    static bool PostAndWait(XMessage& message)
    {
        int const before = App().handled.load();
        App().PostMessage(&message);
        return Eventually([&] { return App().handled.load() > before; });
    }
    static std::string StoredPref()
    {
        XSystemPrefs stored;
        return stored.Load(s_World->PrefsPath().c_str()) == kXNoErr ? stored.ReadString("k", "") : std::string();
    }
    static LoopingApp& App() { return s_World->app; }
    static CountingClock& Clock() { return s_World->clock; }
    static pid_t LoopThread() { return s_World->loopThread.load(); }

private:
    struct World
    {
        World() : scopedClock(&clock), previousFolder(GetSystemFolder())
        {
            SetSystemFolder((folder / "System").c_str());
            loop = std::thread([this] {
                loopThread = CurrentThreadId();
                app.Run();
            });
            Eventually([this] { return loopThread.load() != 0; });
        }
        ~World()
        {
            app.PostMessage(kStop);
            loop.join();
            SetSystemFolder(previousFolder.c_str());
        }
        std::string PrefsPath() const { return folder / "System/prefs.mac"; }

        CountingClock clock; // the application waits a second when it goes
        XScopedClock scopedClock;
        TempFolder folder;
        std::string previousFolder;
        LoopingApp app;
        std::thread loop;
        std::atomic<pid_t> loopThread{0};
    };
    static inline World* s_World = nullptr;
};
} // namespace

TEST_F(ApplicationLoop, WaitsWithoutTurningWhileThereIsNothingToDo)
{
    InAWorldOfItsOwn([] {
        XMessage probe(4713);
        ASSERT_TRUE(PostAndWait(probe));
        int const settled = App().turns.load();
        // The hand-moved clock does not move: a loop that waits sleeps and looks at it once a
        // real millisecond, where a loop that does not wait turns many times meanwhile.
        EXPECT_TRUE(WaitsOnTheClock(LoopThread(), Clock(), 50)) << "the loop never slept";
        EXPECT_LE(App().turns.load(), settled + 1) << "the turn that handled the probe may still end";
        ASSERT_TRUE(PostAndWait(probe)) << "a post from another thread wakes it";
    });
}

TEST_F(ApplicationLoop, ChangedPreferencesAreSavedWhenTheirPeriodComesRound)
{
    InAWorldOfItsOwn([] {
        // The loop's first idle step checked when it started, and the clock has not gone far
        // since; the next save may come 2000 ticks after that, and nothing but the save's own
        // schedule ends the loop's wait.
        XMessage write(kWritePref);
        write.AddString("value", "1");
        ASSERT_TRUE(PostAndWait(write));
        // The loop's wait runs from when it begins; the clock is moved only once it waits, or
        // a wait begun after the move would end a second later than the save is due.
        ASSERT_TRUE(WaitsOnTheClock(LoopThread(), Clock(), 3));
        Clock().AdvanceMilliseconds(1000); // about 1020 ticks
        // The loop has seen the moved clock and waits again: no save was due.
        EXPECT_TRUE(WaitsOnTheClock(LoopThread(), Clock(), 3));
        EXPECT_EQ(StoredPref(), "");
        Clock().AdvanceMilliseconds(1000); // about 2040
        EXPECT_TRUE(Eventually([&] { return StoredPref() == "1"; }));
    });
}

TEST_F(ApplicationLoop, TimerAddedFromAnotherThreadFiresWhenDue)
{
    InAWorldOfItsOwn([] {
        struct Ticker : XHandler
        {
            Ticker() : XHandler("ticker") {}
            void TimerPulse(int) override { pulses.fetch_add(1); }
            std::atomic<int> pulses{0};
        } ticker;
        App().AddHandler(&ticker);
        App().AddTimer(&ticker, 1, 200, true);
        // The loop has seen the timer and the clock, and waits for the timer's time.
        EXPECT_TRUE(WaitsOnTheClock(LoopThread(), Clock(), 3));
        EXPECT_EQ(ticker.pulses.load(), 0);
        Clock().AdvanceMilliseconds(250);
        EXPECT_TRUE(Eventually([&] { return ticker.pulses.load() == 1; }));
        App().RemoveHandler(&ticker);
    });
}
