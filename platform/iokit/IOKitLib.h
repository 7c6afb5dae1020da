#pragma once
// The IOKit services with which the panel hears of FireWire devices coming and going: a
// notification port fed by the bus in use (FWAOpenMonitor), first-match and terminate
// registrations with a matching dictionary, and iterators that hand out the devices.
//
// As in the original, a registration calls its callback only while armed: an iterator is
// armed once its holder has taken every entry from it (IOIteratorNext returned 0), and a
// callout disarms it until it is emptied again. A first-match iterator starts with the
// devices already present; a terminate iterator starts empty.
//
// Matching: the dictionary's class must be "IOFireWireDevice"; when it holds "Vendor_ID"
// only nodes of that vendor match. Objects are numbers, never pointers to live records.

#include "platform/iokit/CoreFoundation.h"

#include <cstdint>

struct IONotificationPortObject;

using kern_return_t = int32_t;
using mach_port_t = uint32_t;
using io_object_t = uint32_t;
using io_iterator_t = io_object_t;
using io_service_t = io_object_t;
using IONotificationPortRef = IONotificationPortObject*;
using IOServiceMatchingCallback = void (*)(void* refCon, io_iterator_t iterator);

constexpr kern_return_t KERN_SUCCESS = 0;
constexpr kern_return_t kIOReturnSuccess = 0;
constexpr kern_return_t kIOReturnBadArgument = static_cast<kern_return_t>(0xE00002C2);
constexpr kern_return_t kIOReturnNoResources = static_cast<kern_return_t>(0xE00002BE);
constexpr mach_port_t MACH_PORT_NULL = 0;

extern const char* const kIOFirstMatchNotification;  // "IOServiceFirstMatch"
extern const char* const kIOTerminatedNotification;  // "IOServiceTerminate"
extern const char* const kIOProviderClassKey;        // "IOProviderClass"

kern_return_t IOMasterPort(mach_port_t bootstrapPort, mach_port_t* masterPort);
mach_port_t mach_task_self();
kern_return_t mach_port_deallocate(mach_port_t task, mach_port_t name);

// A dictionary whose class is className, owned by the caller.
CFMutableDictionaryRef IOServiceMatching(const char* className);

// Null when the bus in use cannot be watched.
IONotificationPortRef IONotificationPortCreate(mach_port_t masterPort);
// Stops its run-loop source and forgets its registrations (their iterators stay valid,
// empty and silent until released).
void IONotificationPortDestroy(IONotificationPortRef port);
CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef port);

// Consumes one reference to matching. The callback runs on the thread of the run loop
// that holds the port's source.
kern_return_t IOServiceAddMatchingNotification(IONotificationPortRef port, const char* notificationType,
                                               CFDictionaryRef matching, IOServiceMatchingCallback callback,
                                               void* refCon, io_iterator_t* notification);
// The next object, owned by the caller; 0 when the iterator is empty, which arms it.
io_object_t IOIteratorNext(io_iterator_t iterator);
kern_return_t IOObjectRelease(io_object_t object);
// How many objects are alive: for tests that look for leaks.
int IOObjectCount();
