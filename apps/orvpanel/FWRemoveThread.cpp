/*
 * Watches IOKit for FireWire devices whose Vendor_ID is kFWCardVendorId, both as they first match
 * and as they terminate, and passes each event through DeviceRemoved to the manager's
 * RemoveDevice. The owner calls Begin, then StopAndWait; Execute, on the thread, builds the port,
 * registers both notifications, drains their iterators and runs the loop. m_LoopLock guards
 * m_StopWanted and m_RunLoop, the state both sides write.
 */
#include "apps/orvpanel/FWRemoveThread.h"

#include "apps/orvpanel/FWDeviceManager.h"

#include <chrono>
#include <cstdio>
#include <thread>

IONotificationPortRef gNotifyPort = nullptr;
io_iterator_t gRemovedIter = 0;
io_iterator_t gAddedIter = 0;

namespace {

constexpr int32_t kThreadWeight = 3;

}  // namespace

void DeviceRemoved(void* reference, io_iterator_t iterator)
{
    auto* manager = static_cast<FWDeviceManager*>(reference);
    // Each device object taken from the iterator is released at once; only the iterator's emptying
    // matters, not the objects.
    while (io_object_t device = IOIteratorNext(iterator)) {
        if (manager)
            manager->RemoveDevice();
        IOObjectRelease(device);
    }
}

FWRemoveThread::FWRemoveThread(bool autoDelete, const char* name) : XThread(autoDelete, name) {}

FWRemoveThread::~FWRemoveThread() = default;

void FWRemoveThread::Cleanup() {}

void FWRemoveThread::Begin()
{
    // A second Begin while started is a no-op, so the thread is never started twice.
    if (m_Started)
        return;
    Start(kThreadWeight);
    // A thread that could not be made never runs; one that already ended has finished.
    m_Started = GetTaskID() != nullptr || IsFinished();
}

void FWRemoveThread::StopAndWait()
{
    {
        // The flag is set under the lock before the loop is checked: a thread that has not yet
        // reached the loop sees it and never runs.
        std::lock_guard<std::mutex> hold(m_LoopLock);
        m_StopWanted = true;
        if (m_RunLoop)
            CFRunLoopStop(m_RunLoop);
    }
    if (!m_Started)
        return;
    // Finished is the thread object's last write: after it the object may go.
    while (!IsFinished())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_Started = false;
}

void FWRemoveThread::Execute()
{
    mach_port_t masterPort = MACH_PORT_NULL;
    const kern_return_t status = IOMasterPort(MACH_PORT_NULL, &masterPort);
    if (status != KERN_SUCCESS || masterPort == MACH_PORT_NULL) {
        std::printf("ERR: Couldn't create a master IOKit Port(%08x)\n", static_cast<unsigned>(status));
        return;
    }
    CFMutableDictionaryRef matching = IOServiceMatching("IOFireWireDevice");
    if (!matching) {
        std::printf("Can't create a FW matching dictionary\n");
        mach_port_deallocate(mach_task_self(), masterPort);
        return;
    }
    const int32_t vendor = kFWCardVendorId;
    // The dictionary keeps its own reference to the number, so the local one is released right
    // away.
    CFNumberRef vendorNumber = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &vendor);
    CFDictionarySetValue(matching, "Vendor_ID", vendorNumber);
    CFRelease(vendorNumber);

    gNotifyPort = IONotificationPortCreate(masterPort);
    if (!gNotifyPort) {
        std::printf("ERR: Couldn't watch the FireWire bus\n");
        CFRelease(matching);
        mach_port_deallocate(mach_task_self(), masterPort);
        return;
    }
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    // The source joins this thread's loop, so every callback runs on this thread.
    CFRunLoopAddSource(loop, IONotificationPortGetRunLoopSource(gNotifyPort), kCFRunLoopDefaultMode);

    // Each registration consumes one reference to the dictionary.
    CFRetain(matching);
    IOServiceAddMatchingNotification(gNotifyPort, kIOFirstMatchNotification, matching, DeviceRemoved, m_Manager,
                                     &gAddedIter);
    IOServiceAddMatchingNotification(gNotifyPort, kIOTerminatedNotification, matching, DeviceRemoved, m_Manager,
                                     &gRemovedIter);
    // Emptying arms them. Cards already present ask for one more scan, which covers a
    // card that arrived after the manager's last scan but before this registration.
    DeviceRemoved(m_Manager, gAddedIter);
    DeviceRemoved(m_Manager, gRemovedIter);
    // The master port is needed only to create the notification port, so it can go once both
    // registrations are made.
    mach_port_deallocate(mach_task_self(), masterPort);

    bool run = false;
    {
        std::lock_guard<std::mutex> hold(m_LoopLock);
        run = !m_StopWanted;
        if (run)
            m_RunLoop = loop;
    }
    if (run) {
        m_Listening = true;
        CFRunLoopRun();
        m_Listening = false;
    }
    {
        std::lock_guard<std::mutex> hold(m_LoopLock);
        // Cleared before teardown, so a later StopAndWait never stops a loop that is no longer
        // running.
        m_RunLoop = nullptr;
    }
    // Teardown runs whether or not the loop ran, and leaves the globals at zero and null.
    IOObjectRelease(gAddedIter);
    IOObjectRelease(gRemovedIter);
    gAddedIter = gRemovedIter = 0;
    IONotificationPortDestroy(gNotifyPort);
    gNotifyPort = nullptr;
}
