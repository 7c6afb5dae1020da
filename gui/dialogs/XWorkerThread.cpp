#include "gui/dialogs/XWorkerThread.h"

#include <chrono>
#include <thread>

XWorkerThread::XWorkerThread(char const* name) : XThread(false, name)
{
}

XWorkerThread::~XWorkerThread()
{
    WaitUntilFinished();
}

void XWorkerThread::Start(int32_t weight)
{
    // The previous run's last writes to the thread's state must land before the new run.
    WaitUntilFinished();
    m_Started = true;
    XThread::Start(weight);
}

bool XWorkerThread::IsBusy() const
{
    return m_Started.load() && !IsFinished();
}

void XWorkerThread::WaitUntilFinished() const
{
    // Real time, not the framework's clock: a test's hand-moved clock must not spin here.
    while (IsBusy())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
