#pragma once
// XWorkerThread: the base of the long-operation workers of the dialogs (the task dialog's
// thread, the backup job, the unmount thread). A plain XThread neither waits for its work
// nor lets its owner do so; these workers run under a dialog that can be closed while the
// work goes on, and some run more than once. So a worker can be waited for, a new run waits
// for the previous one to be wholly over, and destroying a worker waits for its run: nothing
// the work uses is released under it.
//
// A class derived from it calls WaitUntilFinished() first thing in its own destructor, since
// the run calls that class's Execute and Cleanup.

#include "foundation/XThread.h"

#include <atomic>

class XWorkerThread : public XThread
{
public:
    explicit XWorkerThread(char const* name);   // never deletes itself
    ~XWorkerThread() override;

    // XThread::Start, once the previous run (if any) has finished.
    void Start(int32_t weight);
    // Started and not yet finished.
    bool IsBusy() const;
    // Returns once the current run, if any, has finished; at once when never started.
    void WaitUntilFinished() const;

private:
    std::atomic<bool> m_Started{false};
};
