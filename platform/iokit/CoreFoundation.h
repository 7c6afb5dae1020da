#pragma once
// The few Core Foundation services that the FireWire notification thread stands on:
// reference-counted numbers and dictionaries, and a per-thread run loop that waits on its
// sources until it is stopped.
//
// What differs from the original: dictionary keys are plain texts; a run loop's sources
// are file descriptors that it waits on with poll; and a stop that reaches a run loop
// before it runs is kept, so that CFRunLoopRun returns at once instead of missing it (an
// owner on another thread can stop a worker's loop without racing its start).

#include <cstdint>

struct CFObject;
struct CFNumberObject;
struct CFDictionaryObject;
struct CFRunLoopObject;
struct CFRunLoopSourceObject;
struct CFAllocatorObject;

using CFTypeRef = const void*;
using CFIndex = long;
using CFStringRef = const char*;
using CFAllocatorRef = const CFAllocatorObject*;
using CFNumberRef = const CFNumberObject*;
using CFDictionaryRef = const CFDictionaryObject*;
using CFMutableDictionaryRef = CFDictionaryObject*;
using CFRunLoopRef = CFRunLoopObject*;
using CFRunLoopSourceRef = CFRunLoopSourceObject*;

constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;
extern const CFStringRef kCFRunLoopDefaultMode;

enum CFNumberType : CFIndex { kCFNumberSInt32Type = 3, kCFNumberSInt64Type = 4 };

// Every object starts with one reference, owned by whoever created it.
CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);

CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, const void* value);
bool CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value);

CFMutableDictionaryRef CFDictionaryCreateMutable();
// Retains the value; a value already under the key is released.
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, CFStringRef key, CFTypeRef value);
// The value under the key, not retained; null when there is none.
CFTypeRef CFDictionaryGetValue(CFDictionaryRef dictionary, CFStringRef key);

// The calling thread's run loop, made at the first call and kept until the thread ends.
CFRunLoopRef CFRunLoopGetCurrent();
// Retains the source; all modes are one here.
void CFRunLoopAddSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFStringRef mode);
// Waits on the current thread's sources and performs each that is ready, until the loop
// is stopped.
void CFRunLoopRun();
// From any thread.
void CFRunLoopStop(CFRunLoopRef loop);

// The stand-in's own source: performed on the loop's thread whenever the descriptor is
// readable; the perform function must read what waits there.
CFRunLoopSourceRef CFRunLoopSourceCreateForDescriptor(int fd, void (*perform)(void* info), void* info);
// The source is never performed again; run loops drop it.
void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source);
