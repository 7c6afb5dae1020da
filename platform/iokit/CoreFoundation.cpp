/*
 * Reference-counted objects, numbers, dictionaries and per-thread run loops built on poll and an
 * eventfd. Every object derives from CFObject, whose atomic count CFRetain and CFRelease move; at
 * zero the object is deleted through the virtual destructor, so a dictionary releases its values
 * and a run loop releases its sources and closes its wake descriptor. A run loop belongs to the
 * thread that first asked for it. Each turn of CFRunLoopRun copies the valid sources under the
 * loop's lock, then polls them and the wake descriptor outside it. CFRunLoopAddSource and
 * CFRunLoopStop change the loop under the lock and then write the eventfd, so a waiting loop looks
 * again.
 */
#include "platform/iokit/CoreFoundation.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct CFObject {
    std::atomic<CFIndex> refs{1};
    virtual ~CFObject() = default;
};

struct CFNumberObject : CFObject {
    int64_t value = 0;
};

struct CFDictionaryObject : CFObject {
    std::mutex lock;
    std::map<std::string, CFTypeRef> values;
    // Gives back the reference CFDictionarySetValue took on each value.
    ~CFDictionaryObject() override
    {
        for (auto& entry : values)
            CFRelease(entry.second);
    }
};

struct CFRunLoopSourceObject : CFObject {
    int fd = -1;
    void (*perform)(void* info) = nullptr;
    void* info = nullptr;
    // Atomic because CFRunLoopSourceInvalidate can clear it on one thread while a loop reads it on
    // another.
    std::atomic<bool> valid{true};
};

struct CFRunLoopObject : CFObject {
    std::mutex lock;
    std::vector<CFRunLoopSourceRef> sources;  // retained
    // Set by CFRunLoopStop and consumed by the next turn of CFRunLoopRun, even a turn that starts
    // later.
    bool stopPending = false;
    // Wake raises this counter and CFRunLoopRun drains it; it is nonblocking, so neither side
    // blocks on it.
    int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ~CFRunLoopObject() override
    {
        for (CFRunLoopSourceRef source : sources)
            CFRelease(source);
        if (wakeFd >= 0)
            close(wakeFd);
    }
};

const CFStringRef kCFRunLoopDefaultMode = "kCFRunLoopDefaultMode";

namespace {

// Each CFTypeRef passed here must come from one of this file's create functions. A CFStringRef
// such as kCFRunLoopDefaultMode is plain text and has no count.
CFObject* Object(CFTypeRef ref)
{
    return static_cast<CFObject*>(const_cast<void*>(ref));
}

// The thread's own reference to its run loop, given up when the thread ends.
struct CurrentLoop {
    CFRunLoopRef loop = nullptr;
    ~CurrentLoop()
    {
        if (loop)
            CFRelease(loop);
    }
};
// Its destructor runs at thread exit and gives up the thread's reference. A loop that another
// thread still retains stays alive.
thread_local CurrentLoop tCurrentLoop;

void Wake(CFRunLoopRef loop)
{
    const uint64_t one = 1;
    // Adds 1 to the eventfd counter, which makes wakeFd readable for the loop's poll.
    if (write(loop->wakeFd, &one, sizeof one) < 0) {
        // The counter can only be full if the loop never reads: it will wake all the same.
    }
}

}  // namespace

CFTypeRef CFRetain(CFTypeRef object)
{
    if (object)
        Object(object)->refs.fetch_add(1);
    return object;
}

void CFRelease(CFTypeRef object)
{
    // fetch_sub returns the count from before the decrement, so 1 means this was the last
    // reference. For example, refs 2 becomes 1 and the object is kept; refs 1 becomes 0 and the
    // object is deleted.
    if (object && Object(object)->refs.fetch_sub(1) == 1)
        delete Object(object);
}

CFIndex CFGetRetainCount(CFTypeRef object)
{
    return object ? Object(object)->refs.load() : 0;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* value)
{
    // Only the two integer types are stored; any other type, or a null value, gives null.
    if (!value || (type != kCFNumberSInt32Type && type != kCFNumberSInt64Type))
        return nullptr;
    auto* number = new CFNumberObject;
    number->value = type == kCFNumberSInt32Type ? *static_cast<const int32_t*>(value)
                                                : *static_cast<const int64_t*>(value);
    return number;
}

bool CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value)
{
    if (!number || !value)
        return false;
    // Reading a 64-bit value as 32-bit keeps only its low 32 bits through the static_cast.
    if (type == kCFNumberSInt32Type)
        *static_cast<int32_t*>(value) = static_cast<int32_t>(number->value);
    else if (type == kCFNumberSInt64Type)
        *static_cast<int64_t*>(value) = number->value;
    else
        return false;
    return true;
}

CFMutableDictionaryRef CFDictionaryCreateMutable()
{
    return new CFDictionaryObject;
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, CFStringRef key, CFTypeRef value)
{
    if (!dictionary || !key)
        return;
    // The new value is retained before the old one is released, so setting an object again under
    // its own key keeps it alive: refs 1, retained to 2, the old (same) object released back to 1.
    CFRetain(value);
    CFTypeRef old = nullptr;
    {
        std::lock_guard<std::mutex> hold(dictionary->lock);
        // The key text is copied into a std::string, so lookups compare contents, not pointers. A
        // new key gets a null slot, and CFRelease of null does nothing.
        CFTypeRef& slot = dictionary->values[key];
        old = slot;
        slot = value;
    }
    CFRelease(old);
}

CFTypeRef CFDictionaryGetValue(CFDictionaryRef dictionary, CFStringRef key)
{
    if (!dictionary || !key)
        return nullptr;
    // The const_cast is needed because locking changes the mutex.
    auto* d = const_cast<CFDictionaryObject*>(dictionary);
    std::lock_guard<std::mutex> hold(d->lock);
    auto it = d->values.find(key);
    return it == d->values.end() ? nullptr : it->second;
}

CFRunLoopRef CFRunLoopGetCurrent()
{
    // Created on the first call with one reference, owned by the thread's CurrentLoop.
    if (!tCurrentLoop.loop)
        tCurrentLoop.loop = new CFRunLoopObject;
    return tCurrentLoop.loop;
}

void CFRunLoopAddSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFStringRef)
{
    if (!loop || !source)
        return;
    CFRetain(source);
    {
        std::lock_guard<std::mutex> hold(loop->lock);
        loop->sources.push_back(source);
    }
    // A loop already waiting looks at its sources again.
    Wake(loop);
}

void CFRunLoopRun()
{
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    for (;;) {
        std::vector<CFRunLoopSourceRef> ready;
        {
            std::lock_guard<std::mutex> hold(loop->lock);
            if (loop->stopPending) {
                loop->stopPending = false;
                return;
            }
            // Invalidated sources are dropped here and the loop's reference to them is released;
            // the others stay in the loop.
            std::vector<CFRunLoopSourceRef> kept;
            for (CFRunLoopSourceRef source : loop->sources) {
                if (source->valid)
                    kept.push_back(source);
                else
                    CFRelease(source);
            }
            loop->sources = kept;
            for (CFRunLoopSourceRef source : kept)
                ready.push_back(static_cast<CFRunLoopSourceRef>(const_cast<void*>(CFRetain(source))));
        }
        std::vector<pollfd> fds;
        fds.push_back(pollfd{loop->wakeFd, POLLIN, 0});
        for (CFRunLoopSourceRef source : ready)
            fds.push_back(pollfd{source->fd, POLLIN, 0});
        // Waits with no timeout: only the wake descriptor or a ready source ends the wait.
        int n = poll(fds.data(), fds.size(), -1);
        if (n < 0 && errno != EINTR)
            n = 0;  // a descriptor went bad: look again at the stop flag and the sources
        // Reading the eventfd resets its counter to 0, so the next poll blocks again until a new
        // Wake.
        if (fds[0].revents & POLLIN) {
            uint64_t counter = 0;
            if (read(loop->wakeFd, &counter, sizeof counter) < 0) {
                // Another turn already took the wake-up.
            }
        }
        for (size_t i = 0; i < ready.size(); ++i) {
            // valid is checked again because a perform earlier in this turn, or another thread,
            // may have invalidated the source. Hang-up and error also trigger the perform, so the
            // perform function meets the failure on its own read.
            if (n > 0 && (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) && ready[i]->valid)
                ready[i]->perform(ready[i]->info);
            CFRelease(ready[i]);
        }
    }
}

void CFRunLoopStop(CFRunLoopRef loop)
{
    if (!loop)
        return;
    {
        std::lock_guard<std::mutex> hold(loop->lock);
        // A stop that reaches a loop that is not running is kept, and the next CFRunLoopRun
        // returns on its first turn. One stop ends one run.
        loop->stopPending = true;
    }
    Wake(loop);
}

CFRunLoopSourceRef CFRunLoopSourceCreateForDescriptor(int fd, void (*perform)(void* info), void* info)
{
    if (fd < 0 || !perform)
        return nullptr;
    // The source does not own the descriptor; nothing here closes it.
    auto* source = new CFRunLoopSourceObject;
    source->fd = fd;
    source->perform = perform;
    source->info = info;
    return source;
}

void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source)
{
    // A loop drops the source on its next turn, and a turn that already holds it skips the
    // perform.
    if (source)
        source->valid = false;
}
