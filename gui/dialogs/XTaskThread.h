#pragma once
// XTaskThread: the worker that runs a task's stages for the task dialog, which knows it as
// XTaskDialog::TaskThread. It can be driven without a dialog: connect the two signals,
// Start(3), and exactly one of them is emitted on the worker when the run ends.
//
// The run waits 200 ms, prepares the task and runs its stages in order, one error text
// shared by all; the first stage that fails ends the run with FailedSignal and that text.
// A task that throws (from Prepare, CountStages or a stage) ends the run with
// FailedSignal too: work that did not finish is never reported as done. The task must
// outlive the thread object, whose destruction waits for the run.

#include "foundation/XString.h"
#include "gui/dialogs/XWorkerThread.h"
#include "runtime/XSignal.h"

class ITask;

class XTaskThread : public XWorkerThread
{
public:
    explicit XTaskThread(ITask* task);   // the task is not owned
    ~XTaskThread() override;             // waits for a run in progress

    sigslot::signal1<XString const&> FailedSignal;   // the run failed, with the reason
    sigslot::signal0<> SucceededSignal;              // every stage succeeded

    void Execute() override;
    void Cleanup() override;   // the task's Cleanup, after the signal

    ITask* GetTask() const { return m_Task; }

private:
    ITask* m_Task;
};
