#pragma once
// ITask: a unit of long work divided into numbered stages, run by the task dialog's worker
// (XTaskThread) one stage after another. The task reports what it is doing through its
// two signals, which the dialog shows; the dialog's Abort reaches the task through the
// Aborted slot, and the task looks at the flag between its steps.

#include "foundation/XString.h"
#include "foundation/XTypes.h"
#include "runtime/XSignal.h"

#include <atomic>

class ITask : public XTrackable
{
public:
    ITask();
    // Disconnects both signals and every slot of the task before its members go.
    ~ITask() override;

    sigslot::signal1<char const*> TextSignal;   // status text of the running task
    sigslot::signal1<float> ProgressSignal;     // progress, 0 to 1

    virtual void Prepare();   // clears the aborted flag
    virtual void Cleanup();   // nothing
    virtual unsigned int CountStages() = 0;
    // Runs one stage: 0 when it succeeded; otherwise a failure code, with a reason the
    // user can read left in error.
    virtual XStatus ExecuteStage(unsigned int stage, XString& error) = 0;

    // Slot for the dialog's Abort: raises the aborted flag.
    void Aborted();
    bool IsAborted() const { return m_Aborted.load(); }

protected:
    void ClearAborted() { m_Aborted = false; }

private:
    // Written by the main thread, read by the worker between steps.
    std::atomic<bool> m_Aborted{false};
};
