#pragma once
// The thread that hears of ORV cards (vendor 0x1292) arriving on the FireWire bus or
// leaving it, and tells the device manager to scan the bus again. It runs a run loop
// with the IOKit notification port until the manager stops it.
//
// The manager starts it when it is made, and stops and waits for it before it goes, so a
// card plugged in while the panel runs is found at the next scan. A first-match
// notification and a terminate notification both call DeviceRemoved; each keeps its own
// iterator, and both are emptied at the start so that both are armed (the first-match one
// would otherwise hold the cards already present and never call).

#include "foundation/XThread.h"
#include "platform/iokit/IOKitLib.h"

#include <atomic>
#include <mutex>

class FWDeviceManager;

constexpr int32_t kFWCardVendorId = 0x1292;

class FWRemoveThread : public XThread
{
public:
    FWRemoveThread(bool autoDelete, const char* name);
    ~FWRemoveThread() override;

    void Execute() override;
    void Cleanup() override;

    void SetManager(FWDeviceManager* manager) { m_Manager = manager; }
    FWDeviceManager* GetManager() const { return m_Manager; }

    // Starts the thread once.
    void Begin();
    // Stops its run loop (before or while it runs) and returns when the thread has ended.
    void StopAndWait();
    // True while both notifications are armed and the run loop is about to run or runs.
    bool IsListening() const { return m_Listening.load(); }

private:
    FWDeviceManager* m_Manager = nullptr;
    std::atomic<bool> m_Listening{false};
    bool m_Started = false;  // the owner's thread only

    // Guards the hand-over of the run loop between the thread and its owner, so a stop
    // can never fall between the thread's check and its entering the loop.
    std::mutex m_LoopLock;
    CFRunLoopRef m_RunLoop = nullptr;
    bool m_StopWanted = false;
};

// The notifications' callback: takes every device from the iterator and asks the
// manager (the reference value) for a rescan once for each; a null manager only empties it.
void DeviceRemoved(void* reference, io_iterator_t iterator);

// The notification port and the iterators of the running thread.
extern IONotificationPortRef gNotifyPort;
extern io_iterator_t gRemovedIter;
extern io_iterator_t gAddedIter;
