/*
 * Exercises XThread, which runs Execute and then Cleanup (or an IThreadCallback with its value) on
 * a new task, together with the process-wide registry of XThreadInfo records that the thread
 * functions fill in. A record is added when an XThread is constructed or when XCreateThread starts
 * a proc, and the first start also puts a Main record for the caller at index 0, so the cases
 * compare CountThreads before and after. Worker threads publish what they saw through atomics.
 * Each case polls IsFinished or a published value with Eventually before reading them. The first
 * case relies on running before any other thread start in the process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "foundation/XThread.h"
#include "platform/carbon/Multiprocessing.h"
#include "tests/platform/Eventually.h"

namespace {

// A worker that records what ran, on which task, and can wait for a stop request.
class Worker : public XThread
{
public:
    // untilStopped makes Execute spin until a stop request arrives, so a case can observe the
    // thread while it runs.
    explicit Worker(bool autoDelete = false, char const* name = "Worker", bool untilStopped = false)
        : XThread(autoDelete, name), m_UntilStopped(untilStopped)
    {
    }

    void Execute() override
    {
        // Captures the task id and the main flag as seen from inside the new task.
        taskInside = XThreadSelf();
        wasMain = XThreadIsMain();
        order += "E";
        if (m_UntilStopped)
            while (!StopRequested())
                std::this_thread::yield();
        // runs counts completed Execute calls, so a second Start shows up as 2.
        ++runs;
    }
    void Cleanup() override { order += "C"; }

    std::atomic<OpaqueMPTaskID*> taskInside{nullptr};
    std::atomic<bool> wasMain{true};
    std::atomic<int> runs{0};
    std::string order; // written by the thread before finished is raised

private:
    bool m_UntilStopped;
};

// Counts destructor runs of self-deleting threads; the case that uses it resets it first.
std::atomic<int> g_SelfDeleted{0};

class SelfDeleting : public XThread
{
public:
    // The true passed to XThread makes the object delete itself when its run ends, which the
    // lifetime case counts through the destructor.
    SelfDeleting() : XThread(true, "SelfDeleting") {}
    ~SelfDeleting() override { ++g_SelfDeleted; }
};

class Callback : public IThreadCallback
{
public:
    // Stores the thread and the value handed to each hook, so a case can check that both came from
    // the XThread it started.
    void ThreadExecute(XThread* thread, int32_t value) override
    {
        executed = thread;
        executeValue = value;
    }
    void ThreadCleanup(XThread* thread, int32_t value) override
    {
        cleaned = thread;
        cleanupValue = value;
    }
    std::atomic<XThread*> executed{nullptr}, cleaned{nullptr};
    std::atomic<int32_t> executeValue{0}, cleanupValue{0};
};

std::atomic<intptr_t> g_ProcArg{0};
std::atomic<OpaqueMPTaskID*> g_ProcTask{nullptr};

// The task is published last: tests wait for it and then read the argument.
int32_t RecordingProc(void* arg)
{
    g_ProcArg = reinterpret_cast<intptr_t>(arg);
    // The argument is stored before the task is published, so a reader that sees the task also
    // sees the argument.
    g_ProcTask = XThreadSelf();
    return 0;
}

std::atomic<bool> g_SawTerminate{false};

int32_t RunUntilAskedToEnd(void*)
{
    // Spins until XDeleteThread raises this task's terminate request.
    while (!MPTaskTerminateRequested())
        std::this_thread::yield();
    g_SawTerminate = true;
    return 0;
}

int32_t EndItself(void*)
{
    // Asking for its own end raises the request on this task; the proc keeps running past the call
    // and reads the request back.
    XDeleteThread(XThreadSelf());
    g_SawTerminate = MPTaskTerminateRequested();
    return 0;
}

} // namespace

// Kept first: it must see the registry before anything else starts a thread.
TEST(XThreadRegistry, FirstStartRecordsTheCallerAsMainAtTheFront)
{
    Worker worker;
    // Read before Start: if no thread has started yet, the caller is not yet recorded as main.
    bool firstStartInProcess = !XThreadIsMain();
    // Counted after worker is constructed, so its own record is already included and the only
    // record Start may add is Main.
    int32_t countBefore = XThread::CountThreads();
    worker.Start(3);
    ASSERT_TRUE(Eventually([&] { return worker.IsFinished(); }));
    if (firstStartInProcess) {
        EXPECT_EQ(countBefore + 1, XThread::CountThreads());
    }
    // The Main record goes to the front, with the name Main and the weight of the start that
    // created it.
    XThreadInfo* main = XThread::GetThreadInfo(0);
    ASSERT_NE(nullptr, main);
    EXPECT_STREQ("Main", main->name);
    EXPECT_EQ(3, main->weight);
    EXPECT_EQ(XThreadSelf(), main->task);
    EXPECT_TRUE(XThreadIsMain());
    // Execute ran on the new task, which is not the main one.
    EXPECT_FALSE(worker.wasMain.load());
}

TEST(XThreadRegistry, RecordsTheNameCutToOneHundredTwentySevenCharacters)
{
    // A 200-character name is cut to its first 127 characters, a name of exactly 127 is kept
    // whole, and an empty name stays empty.
    std::string const longName(200, 'n');
    std::string const longest = longName.substr(0, 127);
    struct Case { char const* name; std::string stored; };
    for (Case c : {Case{"Copier", "Copier"}, Case{"", ""}, Case{longName.c_str(), longest},
                   Case{longest.c_str(), longest}}) {
        int32_t count = XThread::CountThreads();
        // Construction alone registers the record at index count, with no task until Start.
        Worker worker(false, c.name);
        EXPECT_EQ(count + 1, XThread::CountThreads());
        ASSERT_EQ(worker.GetInfo(), XThread::GetThreadInfo(static_cast<unsigned>(count)));
        EXPECT_EQ(c.stored, worker.GetInfo()->name);
        EXPECT_EQ(nullptr, worker.GetInfo()->task) << "not started";
    }
}

TEST(XThreadRegistry, CallbackThreadIsNamedUnknown)
{
    Callback callback;
    // A thread built on a callback takes no name and is recorded as Unknown.
    XThread thread(&callback, 7, false);
    EXPECT_STREQ("Unknown", thread.GetInfo()->name);
}

TEST(XThreadRegistry, IndexOutsideTheRegistryGivesNull)
{
    Worker keepsOneRecord;
    auto count = static_cast<unsigned>(XThread::CountThreads());
    // count is one past the last index; larger indices, up to 0xFFFFFFFF and including ones with
    // the top bit set, must also give null.
    for (unsigned index : {count, count + 1, 0x80000000u, 0xFFFFFFFFu})
        EXPECT_EQ(nullptr, XThread::GetThreadInfo(index)) << index;
    // keepsOneRecord guarantees that at least the last index holds a record.
    EXPECT_NE(nullptr, XThread::GetThreadInfo(count - 1));
}

TEST(XThreadRun, ExecuteThenCleanupRunOnceOnTheNewTask)
{
    Worker worker;
    worker.Start(3);
    ASSERT_TRUE(Eventually([&] { return worker.IsFinished(); }));
    // order is read only after IsFinished, because the thread writes it before finished is raised;
    // EC shows that Execute ran first, and that each hook ran once.
    EXPECT_EQ("EC", worker.order);
    EXPECT_EQ(1, worker.runs.load());
    EXPECT_NE(nullptr, worker.taskInside.load());
    // The task seen inside differs from the caller's and matches the one stored in the record.
    EXPECT_NE(XThreadSelf(), worker.taskInside.load());
    EXPECT_EQ(worker.taskInside.load(), worker.GetInfo()->task);
    EXPECT_EQ(3, worker.GetInfo()->weight);
}

TEST(XThreadRun, FinishedThreadIsIdleWithNoTaskAndNoStopRequest)
{
    Worker worker(false, "Stoppable", true);
    worker.Start(3);
    ASSERT_TRUE(Eventually([&] { return worker.IsRunning(); }));
    EXPECT_FALSE(worker.IsFinished());
    // Signal raises the stop request that the running Execute is spinning on.
    worker.Signal();
    EXPECT_TRUE(worker.StopRequested());
    ASSERT_TRUE(Eventually([&] { return worker.IsFinished(); }));
    EXPECT_FALSE(worker.IsRunning());
    // Once the run is over, the request is cleared and the task id reset, so a restart begins
    // clean.
    EXPECT_FALSE(worker.StopRequested());
    EXPECT_EQ(nullptr, worker.GetTaskID());
    // WaitFor on a finished thread returns rather than blocking.
    worker.WaitFor();
}

TEST(XThreadRun, CallbackGetsTheThreadAndItsValue)
{
    Callback callback;
    XThread thread(&callback, 42, false);
    thread.Start(3);
    ASSERT_TRUE(Eventually([&] { return thread.IsFinished(); }));
    EXPECT_EQ(&thread, callback.executed.load());
    EXPECT_EQ(&thread, callback.cleaned.load());
    EXPECT_EQ(42, callback.executeValue.load());
    EXPECT_EQ(42, callback.cleanupValue.load());
}

TEST(XThreadRun, FinishedThreadStartsAgainWithTheSameRecord)
{
    Worker worker(false, "Again", true);
    worker.Start(3);
    worker.Signal();
    ASSERT_TRUE(Eventually([&] { return worker.IsFinished(); }));
    int32_t count = XThread::CountThreads();
    XThreadInfo* record = worker.GetInfo();
    worker.Start(3);
    EXPECT_FALSE(worker.IsFinished()) << "a new run is not finished before it ends";
    worker.Signal();
    ASSERT_TRUE(Eventually([&] { return worker.IsFinished(); }));
    EXPECT_EQ(2, worker.runs.load());
    // The restart reuses the same record, so the registry does not grow.
    EXPECT_EQ(count, XThread::CountThreads());
    EXPECT_EQ(record, worker.GetInfo());
}

TEST(XThreadRun, RefusedWeightLeavesNullTaskIdWhileTheWorkStillRuns)
{
    Worker worker;
    // Weight 0 is refused: the run still goes ahead, but the record keeps a null task and the
    // weight 0.
    worker.Start(0);
    ASSERT_TRUE(Eventually([&] { return worker.IsFinished(); }));
    EXPECT_EQ(1, worker.runs.load());
    EXPECT_EQ(nullptr, worker.GetInfo()->task);
    EXPECT_EQ(0, worker.GetInfo()->weight);
}

TEST(XThreadLifetime, SelfDeletingThreadThatEndsAtOnceLeavesStartUntouched)
{
    // Start records the task in the object after creating it; a thread that ends and
    // deletes itself at once must not free the object under Start (ASan sees it).
    g_SelfDeleted = 0;
    // Each object frees itself when its run ends, possibly before Start returns; 200 destructor
    // runs show that every run ended.
    constexpr int kThreads = 200;
    for (int i = 0; i < kThreads; ++i)
        (new SelfDeleting)->Start(3);
    EXPECT_TRUE(Eventually([] { return g_SelfDeleted.load() == kThreads; }));
}

TEST(XThreadLifetime, OwnerMayDeleteTheObjectAsSoonAsItIsFinished)
{
    // After finished is raised the thread must not write to the object any more.
    for (int i = 0; i < 200; ++i) {
        auto* worker = new Worker;
        worker->Start(3);
        ASSERT_TRUE(Eventually([&] { return worker->IsFinished(); }));
        // Deleting right after IsFinished relies on the thread no longer touching the object.
        delete worker;
    }
}

TEST(XCreateThread, RunsTheProcWithItsArgumentAndRecordsIt)
{
    g_ProcTask = nullptr;
    CheckMain(); // so the count below is not disturbed by the main thread's record
    int32_t count = XThread::CountThreads();
    // 0x1234 reaches the proc as its argument, and the new record gets the name LooperThread and
    // weight 3.
    OpaqueMPTaskID* task = XCreateThread(RecordingProc, 3, 0x1234, "LooperThread", 1 << 20);
    ASSERT_NE(nullptr, task);
    ASSERT_TRUE(Eventually([] { return g_ProcTask.load() != nullptr; }));
    EXPECT_EQ(task, g_ProcTask.load());
    EXPECT_EQ(0x1234, g_ProcArg.load());
    ASSERT_EQ(count + 1, XThread::CountThreads());
    XThreadInfo* info = XThread::GetThreadInfo(static_cast<unsigned>(count));
    EXPECT_STREQ("LooperThread", info->name);
    EXPECT_EQ(3, info->weight);
    EXPECT_EQ(task, info->task);
}

TEST(XCreateThread, RefusedWeightGivesNullWhileTheProcStillRuns)
{
    g_ProcTask = nullptr;
    // Weight -5 is refused, so no task id comes back, yet the proc runs and the newest record
    // holds a null task.
    EXPECT_EQ(nullptr, XCreateThread(RecordingProc, -5, 1, "Weightless", 0));
    EXPECT_TRUE(Eventually([] { return g_ProcTask.load() != nullptr; }));
    XThreadInfo* info = XThread::GetThreadInfo(static_cast<unsigned>(XThread::CountThreads() - 1));
    EXPECT_EQ(nullptr, info->task);
}

TEST(XCreateThread, RawStartLeavesNoRecord)
{
    g_ProcTask = nullptr;
    int32_t count = XThread::CountThreads();
    // CreateThreadRAW starts the proc without adding a registry record.
    OpaqueMPTaskID* task = CreateThreadRAW(RecordingProc, 3, 9, 0);
    ASSERT_TRUE(Eventually([] { return g_ProcTask.load() != nullptr; }));
    EXPECT_EQ(task, g_ProcTask.load());
    EXPECT_EQ(count, XThread::CountThreads());
}

TEST(XDeleteThread, AsksAnotherTaskToEnd)
{
    g_SawTerminate = false;
    OpaqueMPTaskID* task = XCreateThread(RunUntilAskedToEnd, 3, 0, "Endless", 0);
    ASSERT_NE(nullptr, task);
    // Ending another task returns 0 and raises the request that the proc is polling.
    EXPECT_EQ(0, XDeleteThread(task));
    EXPECT_TRUE(Eventually([] { return g_SawTerminate.load(); }));
}

TEST(XDeleteThread, OnItselfRaisesItsOwnRequest)
{
    g_SawTerminate = false;
    XCreateThread(EndItself, 3, 0, "EndsItself", 0);
    EXPECT_TRUE(Eventually([] { return g_SawTerminate.load(); }));
}

TEST(XThreadIdentity, EqualAnswersOnlyForTheCallingTask)
{
    // XThreadEqual is true only for the caller's own task; another thread's task and null both
    // give false.
    EXPECT_TRUE(XThreadEqual(XThreadSelf()));
    OpaqueMPTaskID* other = nullptr;
    std::thread([&] { other = XThreadSelf(); }).join();
    EXPECT_FALSE(XThreadEqual(other));
    EXPECT_FALSE(XThreadEqual(nullptr));
}
