/*
 * Prepare clears the flag Aborted raises, so each run starts unaborted.
 */
#include "gui/dialogs/ITask.h"

ITask::ITask() = default;

ITask::~ITask()
{
    TextSignal.disconnect_all();
    ProgressSignal.disconnect_all();
    disconnect_all();
}

void ITask::Prepare()
{
    ClearAborted();
}

void ITask::Cleanup()
{
}

void ITask::Aborted()
{
    m_Aborted = true;
}
