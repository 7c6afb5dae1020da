#pragma once
// UnmountThread: the worker behind the file manager's Unmount button. It unmounts the
// selected removable volumes one after the other through the volume manager (which runs
// the system's own programs, see XVolumeManager::Unmount) and reports to a progress dialog
// through its signals, all emitted on the worker. The first volume that cannot be
// unmounted ends the run with FailedSignal; the volumes after it are not tried.

#include "foundation/XList.h"
#include "gui/dialogs/XWorkerThread.h"
#include "runtime/XFileEntry.h"
#include "runtime/XSignal.h"

#include <cstdint>

class UnmountThread : public XWorkerThread
{
public:
    // Reads the volumes (the entries stay the caller's and must outlive the run).
    explicit UnmountThread(XList<XFileEntry> const& volumes);
    ~UnmountThread() override;   // waits for a run in progress

    sigslot::signal0<> SucceededSignal;
    sigslot::signal0<> FailedSignal;
    sigslot::signal1<char const*> ProgressTextSignal;
    sigslot::signal2<unsigned int, unsigned int> ProgressSignal;   // value, total
    sigslot::signal2<unsigned long, bool> IncProgressSignal;       // never emitted
    sigslot::signal0<> ResetProgressSignal;
    sigslot::signal0<> CompleteProgressSignal;

    void Execute() override;
    void Cleanup() override;   // nothing

    // The volume manager's progress callback: ProgressSignal(fraction x 100, 100) on the
    // thread passed as its user value.
    static void RefreshProgressCallback(float fraction, intptr_t thread);

    XList<XFileEntry> const& GetVolumes() const { return m_Volumes; }

private:
    bool UnmountAll();

    XList<XFileEntry> m_Volumes;   // not owned
};
