/*
 * Runs a task on the worker. Execute ends each run with exactly one of the two signals. Cleanup
 * runs the task's own cleanup, logging and swallowing any exception from it.
 */
#include "gui/dialogs/XTaskThread.h"

#include "foundation/XClock.h"
#include "foundation/XLog.h"
#include "gui/dialogs/ITask.h"

XTaskThread::XTaskThread(ITask* task) : XWorkerThread("XTaskDialog::TaskThread"), m_Task(task)
{
}

XTaskThread::~XTaskThread()
{
    WaitUntilFinished();
}

void XTaskThread::Execute()
{
    // Even without a task the run ends in failure, so a dialog waiting on the signals is still
    // completed.
    if (m_Task == nullptr)
    {
        FailedSignal(XString("There are no tasks to execute."));
        return;
    }
    XSleep(200);
    XString error;
    bool failed = false;
    try
    {
        m_Task->Prepare();
        unsigned int const stages = m_Task->CountStages();
        // The first failing stage stops the loop, and later stages never run.
        for (unsigned int stage = 0; stage < stages && !failed; ++stage)
            failed = m_Task->ExecuteStage(stage, error) != kXNoErr;
    }
    catch (...)
    {
        WriteLog("XTaskDialog::TaskThread Exception");
        error = "An exception was encountered.";
        failed = true;
    }
    // Emitted outside the guarded block, so a slot that throws cannot bring a second outcome.
    if (failed)
        FailedSignal(error);
    else
        SucceededSignal();
}

void XTaskThread::Cleanup()
{
    if (m_Task == nullptr)
        return;
    try
    {
        m_Task->Cleanup();
    }
    catch (...)
    {
        WriteLog("XTaskDialog::TaskThread Cleanup Exception");
    }
}
