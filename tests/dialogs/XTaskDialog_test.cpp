// The task dialog: a task's stages run on the dialog's worker; success ends it with OK, a
// failed or throwing stage with the reason in a message box and then No; while the task
// runs, keys and close requests only abort it; and DoModal returns after the worker is
// wholly done, so the task can be destroyed at once.

#include "DialogTestSupport.h"

#include "foundation/XClock.h"
#include "gui/dialogs/ITask.h"
#include "gui/dialogs/XTaskDialog.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

enum class Step { Ok, Fail, Throw, UntilAborted };

class ScriptedTask : public ITask
{
public:
    explicit ScriptedTask(std::vector<Step> s) : steps(std::move(s)) {}

    unsigned int CountStages() override { return static_cast<unsigned int>(steps.size()); }
    XStatus ExecuteStage(unsigned int stage, XString& error) override
    {
        ran.push_back(stage);
        started = true;
        TextSignal("Stage: running");
        ProgressSignal(static_cast<float>(stage + 1) / static_cast<float>(steps.size()));
        switch (steps[stage]) {
        case Step::Ok: return kXNoErr;
        case Step::Fail: error = "the disk is on fire"; return kXErrFailed;
        case Step::Throw: throw std::runtime_error("stage");
        case Step::UntilAborted:
            while (!IsAborted())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            error = "The user aborted the task.";
            return kXErrFailed;
        }
        return kXNoErr;
    }
    void Cleanup() override
    {
        // Late work on the task's own memory, after the dialog has its outcome.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++cleanups;
    }

    std::vector<Step> steps;
    std::vector<unsigned int> ran; // written by the worker, read after DoModal
    std::atomic<int> cleanups{0};
    std::atomic<bool> started{false};
};

class TaskDialog : public DialogTest
{
protected:
    XManualClock m_Clock;
    XScopedClock m_UseClock{&m_Clock}; // the worker's first wait and the full bar pass at once
};

} // namespace

TEST_F(TaskDialog, StagesThatAllSucceedEndItWithOK)
{
    for (std::vector<Step> const& steps : {std::vector<Step>{}, std::vector<Step>{Step::Ok, Step::Ok, Step::Ok}}) {
        ScriptedTask task(steps);
        int32_t result = 0;
        {
            XTaskDialog dialog("Restore", "Restoring disc 1", &task, nullptr, true);
            result = RunModal(dialog);
            EXPECT_FALSE(dialog.GetThread()->IsBusy());
            if (!steps.empty()) {
                EXPECT_EQ(100.0, dialog.GetProgressParam().GetValue());
            }
        }
        EXPECT_EQ(kXDialogOK, result) << steps.size() << " stages";
        EXPECT_EQ(steps.size(), task.ran.size());
        EXPECT_EQ(1, task.cleanups.load());
    }
}

TEST_F(TaskDialog, AFailingOrThrowingStageIsReportedAndEndsItWithNo)
{
    struct Case
    {
        char const* what;
        std::vector<Step> steps;
        std::vector<unsigned int> ran;
        char const* reason;
        char const* picture;
    };
    Case const cases[] = {
        {"stage 1 of 3 fails", {Step::Ok, Step::Fail, Step::Ok}, {0, 1}, "the disk is on fire", "dialogs-task-error"},
        // A throwing stage was once reported as success.
        {"stage 1 of 3 throws", {Step::Ok, Step::Throw, Step::Ok}, {0, 1}, "An exception was encountered.", nullptr},
    };
    for (Case const& c : cases) {
        ScriptedTask task(c.steps);
        XTaskDialog dialog("Restore", "Restoring disc 1", &task, nullptr, true);
        MessageBoxAnswerer answerer(dialog, c.picture);
        EXPECT_EQ(kXDialogNo, RunModal(dialog)) << c.what;
        EXPECT_EQ(c.ran, task.ran) << c.what;
        EXPECT_EQ(1, answerer.boxes) << c.what;
        EXPECT_EQ("Error", answerer.title) << c.what;
        EXPECT_EQ(std::string("The task was unable to complete successfully.\r\nIt failed because:\r\n\t") + c.reason,
                  answerer.text)
            << c.what;
        EXPECT_EQ(1, task.cleanups.load()) << c.what;
    }
}

// Return, Escape, o or y used to end a running task dialog with success while the task still
// ran, and the caller then destroyed the task under its worker.
TEST_F(TaskDialog, WhileTheTaskRunsInputAbortsItAndTheResultIsTheTasks)
{
    for (UserInput const& c : EndingInputs()) {
        auto task = std::make_unique<ScriptedTask>(std::vector<Step>{Step::UntilAborted, Step::Ok});
        int32_t result = 0;
        bool openAfterInput = false;
        {
            XTaskDialog dialog("Backup", "Writing disc 2", task.get(), nullptr, true);
            MessageBoxAnswerer answerer(dialog);
            Later([&] {
                // Once the stage is under way, so that the worker's own start cannot clear
                // the abort again.
                while (!task->started.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                c.give(dialog);
                openAfterInput = dialog.isCurrentlyModal(false);
            });
            result = RunModal(dialog);
            // The worker is done before DoModal returns: the task's Cleanup has run.
            EXPECT_EQ(1, task->cleanups.load()) << c.what;
            EXPECT_EQ("Error", answerer.title) << c.what;
        }
        EXPECT_EQ(kXDialogNo, result) << c.what;
        EXPECT_TRUE(openAfterInput) << c.what;
        EXPECT_EQ(std::vector<unsigned int>{0}, task->ran) << c.what;
        task.reset();
    }
}

TEST_F(TaskDialog, WithoutATaskItStartsNothingAndWaitsForTheUser)
{
    XTaskDialog dialog("Restore", "Nothing to do", nullptr, nullptr, true);
    Later([&] { dialog.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); });
    EXPECT_EQ(kXDialogOK, RunModal(dialog));
    EXPECT_EQ(nullptr, dialog.GetThread());
}
