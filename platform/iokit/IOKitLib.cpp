/*
 * Provides I/O Kit matching notifications for FireWire devices, fed by an FWAMonitor and delivered
 * through a Core Foundation run loop. Each iterator and each service it hands out is a Record in
 * one table guarded by gObjectLock, keyed by a number counting up from 1, so a released or unknown
 * number finds nothing. A notification port owns a monitor and a run-loop source on the monitor's
 * descriptor. Once the caller adds that source to a run loop, Dispatch turns each bus event into a
 * new service queued on every matching iterator. Callers drain an iterator with IOIteratorNext,
 * which arms its callback when the queue is empty, and give numbers back with IOObjectRelease.
 */
#include "platform/iokit/IOKitLib.h"

#include "platform/firewire/FWAMonitor.h"

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

const char* const kIOFirstMatchNotification = "IOServiceFirstMatch";
const char* const kIOTerminatedNotification = "IOServiceTerminate";
const char* const kIOProviderClassKey = "IOProviderClass";

namespace {

constexpr mach_port_t kMasterPort = 1;
constexpr mach_port_t kTaskPort = 2;
const char* const kFireWireClass = "IOFireWireDevice";
const char* const kVendorKey = "Vendor_ID";

// What a registration waits for, copied out of its dictionary.
struct Match {
    bool arrivals = true;     // first-match, else terminate
    bool anyVendor = true;
    // Compared with the event's vendor only when anyVendor is false.
    uint32_t vendorId = 0;
};

struct Record {
    // An iterator:
    bool isIterator = false;
    IONotificationPortRef port = nullptr;  // null once the port is gone
    Match match;
    IOServiceMatchingCallback callback = nullptr;
    void* refCon = nullptr;
    std::deque<io_object_t> pending;
    // IOIteratorNext sets this when it finds the queue empty. The next matching event clears it
    // and calls the callback once, so the callback fires again only after the caller has drained
    // the queue again.
    bool armed = false;
};

// Every object lives in this table, so a stale number is refused, never followed.
std::mutex gObjectLock;
std::map<io_object_t, Record>& Objects()
{
    // Allocated once and never freed, so the table remains usable during static destruction.
    static auto* objects = new std::map<io_object_t, Record>;
    return *objects;
}
io_object_t gLastObject = 0;  // under gObjectLock

io_object_t NewObject(Record record)
{
    // The pre-increment makes the first number 1, which leaves 0 meaning no object; IOIteratorNext
    // returns 0 when it has nothing to hand out.
    Objects()[++gLastObject] = std::move(record);
    return gLastObject;
}

bool Matches(const Match& match, const FWABusEvent& event)
{
    // For example, an Arrived event with vendor 0x1292 matches a first-match iterator whose
    // anyVendor is false and vendorId is 0x1292. It matches no terminate iterator.
    const bool kindOk = (event.kind == FWABusEvent::Kind::Arrived) == match.arrivals;
    return kindOk && (match.anyVendor || event.vendorId == match.vendorId);
}

void Dispatch(void* info);

}  // namespace

struct IONotificationPortObject {
    std::unique_ptr<FWAMonitor> monitor;
    CFRunLoopSourceRef source = nullptr;
    std::vector<io_iterator_t> iterators;  // under gObjectLock
};

namespace {

// Runs on the run loop's thread when the bus has news: each event goes into every
// matching iterator, and an armed iterator calls its callback (outside the lock, as the
// callback takes objects from the iterator).
void Dispatch(void* info)
{
    auto* port = static_cast<IONotificationPortRef>(info);
    for (const FWABusEvent& event : port->monitor->TakeEvents()) {
        std::vector<std::pair<IOServiceMatchingCallback, std::pair<void*, io_iterator_t>>> callouts;
        {
            std::lock_guard<std::mutex> hold(gObjectLock);
            for (io_iterator_t id : port->iterators) {
                auto it = Objects().find(id);
                if (it == Objects().end() || !Matches(it->second.match, event))
                    continue;
                Record& iterator = it->second;
                // Each matching iterator gets its own service number for the same event, and each
                // number must be released separately.
                const io_object_t service = NewObject(Record{});
                iterator.pending.push_back(service);
                if (iterator.armed && iterator.callback) {
                    iterator.armed = false;
                    callouts.push_back({iterator.callback, {iterator.refCon, id}});
                }
            }
        }
        // The lock is released first because the callback calls IOIteratorNext, which takes
        // gObjectLock, and std::mutex is not recursive.
        for (auto& callout : callouts)
            callout.first(callout.second.first, callout.second.second);
    }
}

}  // namespace

kern_return_t IOMasterPort(mach_port_t, mach_port_t* masterPort)
{
    if (!masterPort)
        return kIOReturnBadArgument;
    *masterPort = kMasterPort;
    return KERN_SUCCESS;
}

mach_port_t mach_task_self()
{
    return kTaskPort;
}

kern_return_t mach_port_deallocate(mach_port_t, mach_port_t)
{
    return KERN_SUCCESS;
}

CFMutableDictionaryRef IOServiceMatching(const char* className)
{
    if (!className)
        return nullptr;
    CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable();
    // Dictionaries hold no texts here, so the class is kept as whether it is the one
    // class that this bus has.
    const int32_t isFireWire = std::strcmp(className, kFireWireClass) == 0 ? 1 : 0;
    CFNumberRef marker = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &isFireWire);
    CFDictionarySetValue(dictionary, kIOProviderClassKey, marker);
    // The dictionary now holds its own reference to the number. The caller receives the dictionary
    // with its single creation reference.
    CFRelease(marker);
    return dictionary;
}

IONotificationPortRef IONotificationPortCreate(mach_port_t masterPort)
{
    // Only the number that IOMasterPort hands out is accepted.
    if (masterPort != kMasterPort)
        return nullptr;
    std::unique_ptr<FWAMonitor> monitor = FWAOpenMonitor();
    // If FWAOpenMonitor returns null, no port is made.
    if (!monitor)
        return nullptr;
    auto* port = new IONotificationPortObject;
    port->monitor = std::move(monitor);
    // The port itself is the info that Dispatch receives. Dispatch runs only after the caller adds
    // this source to a run loop.
    port->source = CFRunLoopSourceCreateForDescriptor(port->monitor->Fd(), Dispatch, port);
    if (!port->source) {
        delete port;
        return nullptr;
    }
    return port;
}

void IONotificationPortDestroy(IONotificationPortRef port)
{
    if (!port)
        return;
    // Invalidating the source first keeps a run loop that still holds it from calling Dispatch on
    // the deleted port.
    CFRunLoopSourceInvalidate(port->source);
    CFRelease(port->source);
    {
        std::lock_guard<std::mutex> hold(gObjectLock);
        // The port's iterators outlive it but lose their callback. Their null port keeps
        // IOObjectRelease from touching the freed iterator list.
        for (io_iterator_t id : port->iterators) {
            auto it = Objects().find(id);
            if (it != Objects().end())
                it->second.port = nullptr, it->second.callback = nullptr;
        }
    }
    // Deleting the port also destroys its monitor through the unique_ptr.
    delete port;
}

CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef port)
{
    return port ? port->source : nullptr;
}

kern_return_t IOServiceAddMatchingNotification(IONotificationPortRef port, const char* notificationType,
                                               CFDictionaryRef matching, IOServiceMatchingCallback callback,
                                               void* refCon, io_iterator_t* notification)
{
    if (notification)
        *notification = 0;
    Match match;
    int32_t isFireWire = 0;
    const bool known = notificationType && (std::strcmp(notificationType, kIOFirstMatchNotification) == 0 ||
                                            std::strcmp(notificationType, kIOTerminatedNotification) == 0);
    // If the class key is missing, CFNumberGetValue receives null and fails, and the registration
    // is refused.
    const bool classOk = matching &&
        CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(matching, kIOProviderClassKey)),
                         kCFNumberSInt32Type, &isFireWire);
    if (matching) {
        int32_t vendor = 0;
        // An optional vendor key narrows the match to a single vendor id.
        if (CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(matching, kVendorKey)),
                             kCFNumberSInt32Type, &vendor)) {
            match.anyVendor = false;
            match.vendorId = static_cast<uint32_t>(vendor);
        }
        // The matching dictionary is consumed: whenever it is non-null, its reference is released,
        // on failure as well.
        CFRelease(matching);
    }
    if (!port || !known || !classOk || !notification)
        return kIOReturnBadArgument;
    match.arrivals = std::strcmp(notificationType, kIOFirstMatchNotification) == 0;

    Record iterator;
    iterator.isIterator = true;
    iterator.port = port;
    iterator.match = match;
    // A class other than FireWire devices is never on this bus: its iterator stays empty.
    iterator.callback = isFireWire ? callback : nullptr;
    iterator.refCon = refCon;
    std::vector<FWABusEvent> present;
    // A first-match iterator starts with one service for each matching device already present; a
    // terminate iterator starts empty. The callback is not called for these services, so the
    // caller drains them with IOIteratorNext, which then arms it.
    if (match.arrivals && isFireWire)
        present = port->monitor->PresentDevices();
    std::lock_guard<std::mutex> hold(gObjectLock);
    for (const FWABusEvent& event : present) {
        if (Matches(match, event))
            iterator.pending.push_back(NewObject(Record{}));
    }
    *notification = NewObject(std::move(iterator));
    // Only FireWire iterators join the port's list that Dispatch walks.
    if (isFireWire)
        port->iterators.push_back(*notification);
    return KERN_SUCCESS;
}

io_object_t IOIteratorNext(io_iterator_t iterator)
{
    std::lock_guard<std::mutex> hold(gObjectLock);
    auto it = Objects().find(iterator);
    // Also returns 0 for an unknown number or for a service number.
    if (it == Objects().end() || !it->second.isIterator)
        return 0;
    Record& record = it->second;
    // When the queue is empty, the callback is armed and 0 is returned.
    if (record.pending.empty()) {
        record.armed = true;
        return 0;
    }
    const io_object_t next = record.pending.front();
    record.pending.pop_front();
    return next;
}

kern_return_t IOObjectRelease(io_object_t object)
{
    std::lock_guard<std::mutex> hold(gObjectLock);
    auto it = Objects().find(object);
    if (it == Objects().end())
        return kIOReturnBadArgument;
    Record& record = it->second;
    if (record.isIterator) {
        // Services not yet handed out are removed with their iterator; services already returned
        // stay until they are released themselves.
        for (io_object_t pending : record.pending)
            Objects().erase(pending);
        // A destroyed port left this null. Otherwise the iterator leaves the port's list, so
        // Dispatch no longer queues services into it.
        if (record.port) {
            auto& ids = record.port->iterators;
            for (auto id = ids.begin(); id != ids.end(); ++id) {
                if (*id == object) {
                    ids.erase(id);
                    break;
                }
            }
        }
    }
    Objects().erase(it);
    return KERN_SUCCESS;
}

int IOObjectCount()
{
    std::lock_guard<std::mutex> hold(gObjectLock);
    // Counts iterators and services alike: every number not yet released.
    return static_cast<int>(Objects().size());
}
