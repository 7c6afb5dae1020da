// The task dialog's worker, driven without a dialog: stages run in order, the first failure
// ends the run with its reason, and a run ends in exactly one outcome, also when the task
// throws.

#include "gui/dialogs/ITask.h"
#include "gui/dialogs/XTaskThread.h"

#include "foundation/XClock.h"
#include "tests/dialogs/JobRecorder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

enum class Step { Ok, Fail, Throw };

// A task whose stages do what the test says. Its records are written on the worker and
// read by the test once the run has finished.
class ScriptedTask : public ITask
{
public:
    std::vector<Step> steps;
    bool throwInPrepare = false;
    bool throwInCount = false;
    std::vector<unsigned int> ran;
    int cleanups = 0;

    void Prepare() override
    {
        ITask::Prepare();
        if (throwInPrepare)
            throw std::runtime_error("prepare");
    }
    unsigned int CountStages() override
    {
        if (throwInCount)
            throw std::runtime_error("count");
        return static_cast<unsigned int>(steps.size());
    }
    XStatus ExecuteStage(unsigned int stage, XString& error) override
    {
        ran.push_back(stage);
        switch (steps[stage])
        {
        case Step::Ok: return kXNoErr;
        case Step::Fail: error = "the disk is on fire"; return kXErrFailed;
        case Step::Throw: throw std::runtime_error("stage");
        }
        return kXNoErr;
    }
    void Cleanup() override { ++cleanups; }
};

class TaskThreadTest : public ::testing::Test
{
protected:
    // Runs the task on a fresh worker; the outcomes it reported.
    std::string Run(ITask* task)
    {
        XTaskThread thread(task);
        EXPECT_STREQ(thread.GetInfo()->name, "XTaskDialog::TaskThread");
        thread.SucceededSignal.connect(&heard, &JobRecorder::Succeeded);
        thread.FailedSignal.connect(&heard, &JobRecorder::FailedWith);
        thread.Start(3);
        return heard.Outcome(thread);
    }

    XManualClock clock;
    XScopedClock useClock{&clock};   // the 200 ms wait passes at once
    JobRecorder heard;
};

TEST_F(TaskThreadTest, StagesRunInOrderUntilTheFirstFailureAndTheRunEndsOnce)
{
    struct Case
    {
        char const* what;
        std::vector<Step> steps;
        bool throwInPrepare, throwInCount;
        std::vector<unsigned int> ran;
        char const* outcome;
    };
    Case const cases[] = {
        {"no stages", {}, false, false, {}, "succeeded"},
        {"all succeed", {Step::Ok, Step::Ok, Step::Ok}, false, false, {0, 1, 2}, "succeeded"},
        {"stage 1 of 3 fails", {Step::Ok, Step::Fail, Step::Ok}, false, false, {0, 1},
         "failed: the disk is on fire"},
        {"stage 1 of 3 throws", {Step::Ok, Step::Throw, Step::Ok}, false, false, {0, 1},
         "failed: An exception was encountered."},
        {"counting throws", {Step::Ok}, false, true, {}, "failed: An exception was encountered."},
        {"preparing throws", {Step::Ok}, true, false, {}, "failed: An exception was encountered."},
    };
    for (Case const& c : cases)
    {
        ScriptedTask task;
        task.steps = c.steps;
        task.throwInPrepare = c.throwInPrepare;
        task.throwInCount = c.throwInCount;
        EXPECT_EQ(Run(&task), c.outcome) << c.what;
        EXPECT_EQ(task.ran, c.ran) << c.what;
        EXPECT_EQ(task.cleanups, 1) << c.what;
    }
}

TEST_F(TaskThreadTest, WithoutATaskTheRunFailsAtOnce)
{
    EXPECT_EQ(Run(nullptr), "failed: There are no tasks to execute.");
}

TEST_F(TaskThreadTest, AnAbortBeforeTheRunStartsIsClearedByPrepare)
{
    ScriptedTask task;
    task.steps = {Step::Ok};
    task.Aborted();
    EXPECT_EQ(Run(&task), "succeeded");
    EXPECT_FALSE(task.IsAborted());
}

} // namespace
