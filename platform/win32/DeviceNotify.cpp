/*
 * Keeps a process-wide list of listeners, each tied to one interface class, and delivers each
 * announced device event to the listeners whose class matches, plus a text form of GUIDs and its
 * parser. Announce copies the matching entries under the registry lock and then calls each one
 * outside it, recording the calling thread in the entry for the length of the call. RemoveListener
 * unlinks the entry, marks it removed and waits on the idle condition until no other thread is
 * still inside that listener. The removed flag and caller list are the state Announce and
 * RemoveListener share, both read and written only under the registry lock.
 */
#include "DeviceNotify.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Entry {
    int id = 0;
    GUID interfaceClass{};
    DeviceNotify::Listener listener;
    // Set under the lock by RemoveListener; Announce checks it before each call, so an entry
    // already copied into an announcement's list is skipped once removed.
    bool removed = false;
    // A thread appears once per nested call, so a listener that announces again on its own thread
    // adds a second copy; each call erases one copy when it ends.
    std::vector<std::thread::id> callers;  // one per call in progress
};

struct Registry {
    std::mutex lock;
    std::condition_variable idle;    // a call of some listener has finished
    std::vector<std::shared_ptr<Entry>> entries;
    // Ids start at 1, so an id of 0 never names a listener.
    int nextId = 1;
};

// Never destroyed: a listener may be removed from a static destructor at exit.
Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

// Value of one hex digit in either case, or -1 for any other character, which makes GuidFromString
// reject the text.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

int DeviceNotify::AddListener(const GUID& interfaceClass, Listener listener)
{
    Registry& r = TheRegistry();
    // Built before the lock is taken so that copying the listener does not happen while other
    // threads wait on the registry.
    auto entry = std::make_shared<Entry>();
    entry->interfaceClass = interfaceClass;
    entry->listener = std::move(listener);
    std::lock_guard<std::mutex> guard(r.lock);
    entry->id = r.nextId++;
    r.entries.push_back(entry);
    return entry->id;
}

void DeviceNotify::RemoveListener(int id)
{
    Registry& r = TheRegistry();
    std::unique_lock<std::mutex> guard(r.lock);
    std::shared_ptr<Entry> entry;
    for (auto it = r.entries.begin(); it != r.entries.end(); ++it) {
        if ((*it)->id == id) {
            entry = *it;
            r.entries.erase(it);
            break;
        }
    }
    if (!entry)
        return;
    // Checked by Announce under the same lock, so once this point is passed no new call of this
    // listener can begin.
    entry->removed = true;
    // Wait for calls on other threads; a call on this thread is our own caller.
    const auto self = std::this_thread::get_id();
    // Calls by this thread are ignored: a listener removing itself finds only its own id in
    // callers and returns at once instead of waiting for itself.
    r.idle.wait(guard, [&] {
        return std::all_of(entry->callers.begin(), entry->callers.end(),
                           [self](std::thread::id caller) { return caller == self; });
    });
}

void DeviceNotify::Announce(const DeviceInterfaceEvent& event)
{
    Registry& r = TheRegistry();
    // Holds shared pointers, so an entry removed meanwhile stays alive until this loop is done
    // with it.
    std::vector<std::shared_ptr<Entry>> targets;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        for (const auto& entry : r.entries)
            if (IsEqualGUID(entry->interfaceClass, event.interfaceClass))
                targets.push_back(entry);
    }
    const auto self = std::this_thread::get_id();
    for (const auto& entry : targets) {
        {
            std::lock_guard<std::mutex> guard(r.lock);
            if (entry->removed)
                continue;
            entry->callers.push_back(self);
        }
        // Called without the lock, so the listener may add or remove listeners or announce without
        // deadlocking.
        entry->listener(event);
        {
            std::lock_guard<std::mutex> guard(r.lock);
            auto& callers = entry->callers;
            callers.erase(std::find(callers.begin(), callers.end(), self));
        }
        // Wakes any RemoveListener waiting for this entry's calls to drain.
        r.idle.notify_all();
    }
}

std::string DeviceNotify::GuidToString(const GUID& g)
{
    // The text is 38 characters, so 40 leaves room for the terminator.
    char text[40];
    std::snprintf(text, sizeof text, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                  static_cast<unsigned>(g.Data1), static_cast<unsigned>(g.Data2),
                  static_cast<unsigned>(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                  g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

bool DeviceNotify::GuidFromString(const std::string& text, GUID& guid)
{
    // {8-4-4-4-12}: 38 characters with the braces.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return false;
    uint8_t bytes[16];
    size_t pos = 1;
    int n = 0;
    // Byte counts of the five dash-separated groups, 16 in all; a dash is required after every
    // group but the last. For a well-formed string, pos goes 1, 10, 15, 20, 25 and ends at 37, the
    // closing brace.
    for (int group : {4, 2, 2, 2, 6}) {
        for (int i = 0; i < group; ++i) {
            const int hi = HexValue(text[pos]);
            const int lo = HexValue(text[pos + 1]);
            if (hi < 0 || lo < 0)
                return false;
            bytes[n++] = static_cast<uint8_t>(hi * 16 + lo);
            pos += 2;
        }
        if (n < 16) {
            if (text[pos] != '-')
                return false;
            ++pos;
        }
    }
    if (pos != 37)
        return false;
    GUID g{};
    // Data1 is read most significant byte first, as the text shows it: "{01234567-…" gives
    // 0x01234567.
    g.Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) |
              bytes[3];
    g.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = bytes[8 + i];
    guid = g;
    return true;
}
