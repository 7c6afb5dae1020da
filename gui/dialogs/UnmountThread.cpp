/*
 * Unmounts volumes on the worker. Execute calls UnmountAll inside a try. UnmountAll walks the
 * copied list and passes this object as the user value to the volume manager, whose progress
 * returns through the static callback.
 */
#include "gui/dialogs/UnmountThread.h"

#include "foundation/XClock.h"
#include "foundation/XLog.h"
#include "model/XVolumeManager.h"

UnmountThread::UnmountThread(XList<XFileEntry> const& volumes) : XWorkerThread("UnmountThread")
{
    m_Volumes.Copy(volumes);
}

UnmountThread::~UnmountThread()
{
    WaitUntilFinished();
}

void UnmountThread::RefreshProgressCallback(float fraction, intptr_t thread)
{
    double const value = static_cast<double>(fraction) * 100.0;
    unsigned int percent = 0;
    // A fraction of 0.375 gives 37; zero, negative or NaN fractions give 0.
    if (value >= 4294967295.0)
        percent = 4294967295u;
    else if (value > 0.0)
        percent = static_cast<unsigned int>(value);
    // thread is the this that UnmountAll passed.
    reinterpret_cast<UnmountThread*>(thread)->ProgressSignal(percent, 100);
}

bool UnmountThread::UnmountAll()
{
    int const count = static_cast<int>(m_Volumes.GetCount());
    int i = 0;
    for (XFileEntry const* volume : m_Volumes)
    {
        ++i;
        ProgressTextSignal(XString::Formatted("Unmounting volume '%s'\t(%d of %d)", volume->GetDisplayName().CStr(),
                                              i, count).CStr());
        // The bar restarts for each volume.
        ResetProgressSignal();
        if (XVolumeManager::Instance()->Unmount(*volume, RefreshProgressCallback,
                                                reinterpret_cast<intptr_t>(this)) != kXNoErr)
            return false;
    }
    return true;
}

void UnmountThread::Execute()
{
    XSleep(200);
    bool unmounted = false;
    try
    {
        unmounted = UnmountAll();
    }
    catch (...)
    {
        WriteLog("UnmountThread Exception");
    }
    // An exception leaves unmounted false and counts as a failure.
    if (!unmounted)
    {
        FailedSignal();
        return;
    }
    CompleteProgressSignal();
    XSleep(250);
    SucceededSignal();
}

void UnmountThread::Cleanup()
{
}
