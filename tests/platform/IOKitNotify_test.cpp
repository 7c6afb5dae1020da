// Arrival and removal notifications of the IOKit stand-in, fed by the simulated bus.

#include "platform/firewire/FWASimBus.h"
#include "platform/iokit/IOKitLib.h"

#include "tests/platform/Eventually.h"
#include "tests/platform/WatchedThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// What the callbacks saw; written on the watcher's thread.
struct Seen {
    // callouts counts every arrival callback, whether or not it drains. With drain false the
    // arrival callback returns without emptying the iterator.
    std::atomic<int> arrivals{0};
    std::atomic<int> removals{0};
    std::atomic<int> callouts{0};
    std::atomic<bool> drain{true};
};

void CountArrivals(void* refCon, io_iterator_t iterator)
{
    auto* seen = static_cast<Seen*>(refCon);
    ++seen->callouts;
    if (!seen->drain)
        return;
    // IOIteratorNext returns 0 at the end, which ends the loop. Each object is released, so the
    // object count can come back to its baseline.
    while (io_object_t device = IOIteratorNext(iterator)) {
        ++seen->arrivals;
        IOObjectRelease(device);
    }
}

void CountRemovals(void* refCon, io_iterator_t iterator)
{
    auto* seen = static_cast<Seen*>(refCon);
    while (io_object_t device = IOIteratorNext(iterator)) {
        ++seen->removals;
        IOObjectRelease(device);
    }
}

// Returns a matching dictionary owned by the caller, with kFWACardVendorId stored under
// "Vendor_ID" as a signed 32-bit number.
CFMutableDictionaryRef CardMatching(const char* className = "IOFireWireDevice")
{
    CFMutableDictionaryRef matching = IOServiceMatching(className);
    const int32_t vendor = static_cast<int32_t>(kFWACardVendorId);
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &vendor);
    CFDictionarySetValue(matching, "Vendor_ID", number);
    CFRelease(number);
    return matching;
}

// A thread that watches the bus for cards as the panel's removal thread does.
class Watcher
{
public:
    // The thread starts in the initializer list. m_Thread is declared last, so every member Run
    // touches is already constructed.
    explicit Watcher(const char* className = "IOFireWireDevice")
        : m_Thread([this, className] { Run(className); })
    {
    }
    ~Watcher()
    {
        Stop();
        m_Thread.Join("the watcher");
    }
    // The lock pairs with Run's writes of m_Loop, so Stop either sees no loop or one that has not
    // yet been cleared after its run.
    void Stop()
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (m_Loop)
            CFRunLoopStop(m_Loop);
    }
    bool WaitReady() { return Eventually([this] { return m_Ready.load(); }); }

    Seen seen;
    std::atomic<int> presentAtStart{0};
    io_iterator_t arrivals = 0;

private:
    void Run(const char* className)
    {
        mach_port_t master = 0;
        IOMasterPort(MACH_PORT_NULL, &master);
        IONotificationPortRef port = IONotificationPortCreate(master);
        CFRunLoopRef loop = CFRunLoopGetCurrent();
        CFRunLoopAddSource(loop, IONotificationPortGetRunLoopSource(port), kCFRunLoopDefaultMode);
        io_iterator_t removals = 0;
        CFMutableDictionaryRef matching = CardMatching(className);
        // Each registration consumes one reference, as the
        // RegistrationsConsumeOneReferenceToTheDictionary test shows. The dictionary is passed
        // twice, so one extra reference is added to its first.
        CFRetain(matching);
        IOServiceAddMatchingNotification(port, kIOFirstMatchNotification, matching, CountArrivals, &seen, &arrivals);
        IOServiceAddMatchingNotification(port, kIOTerminatedNotification, matching, CountRemovals, &seen, &removals);
        // Draining both iterators by hand counts the cards already present and arms the
        // notifications, which only call again once their iterator has been emptied.
        CountArrivals(&seen, arrivals);
        CountRemovals(&seen, removals);
        // Stored before m_Ready is set, so a test that has seen WaitReady succeed reads the final
        // starting count.
        presentAtStart = seen.arrivals.load();
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            m_Loop = loop;
        }
        // Set only after m_Loop is published, so a Stop that follows WaitReady finds the loop to
        // stop.
        m_Ready = true;
        CFRunLoopRun();
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            m_Loop = nullptr;
        }
        // The arrivals iterator is public so tests can drain it. It is released only after the run
        // loop returns.
        IOObjectRelease(arrivals);
        IOObjectRelease(removals);
        IONotificationPortDestroy(port);
    }

    std::mutex m_Lock;
    CFRunLoopRef m_Loop = nullptr;
    std::atomic<bool> m_Ready{false};
    WatchedThread m_Thread;
};

class IOKitNotifyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FWASelectBus(FWABusKind::Simulated);
        bus.Reset(FWASimBus::DefaultDevices());
    }
    FWASimBus& bus = FWASimBus::Instance();
};

TEST_F(IOKitNotifyTest, CardsOfTheVendorArriveAndLeaveOthersAreNotSeen)
{
    Watcher watcher;
    ASSERT_TRUE(watcher.WaitReady());
    EXPECT_EQ(watcher.presentAtStart.load(), 2) << "the two cards already on the bus";

    bus.Plug({"Camera", 0x00ABCD, 0x09});
    const uint16_t late = bus.Plug({"V905 Late", kFWACardVendorId, 0x09});
    // Events are handled in order, so the camera's would have counted before the card's.
    ASSERT_TRUE(Eventually([&] { return watcher.seen.arrivals.load() == 3; }));
    // Only cards of the vendor count. Of the three unplugs, the disk's never counts as a removal,
    // so exactly two removals are expected.
    bus.Unplug(1);     // the disk
    bus.Unplug(late);  // the card
    ASSERT_TRUE(Eventually([&] { return watcher.seen.removals.load() >= 1; }));
    bus.Unplug(0);
    ASSERT_TRUE(Eventually([&] { return watcher.seen.removals.load() == 2; }));
    EXPECT_EQ(watcher.seen.arrivals.load(), 3);
}

TEST_F(IOKitNotifyTest, IteratorCallsAgainOnlyOnceItWasEmptied)
{
    Watcher watcher;
    ASSERT_TRUE(watcher.WaitReady());
    const int before = watcher.seen.callouts.load();
    // With draining off, the callout for One leaves it in the iterator. The plug of Two then
    // raises no callout until the test empties the iterator itself.
    watcher.seen.drain = false;
    bus.Plug({"V905 One", kFWACardVendorId, 0x09});
    ASSERT_TRUE(Eventually([&] { return watcher.seen.callouts.load() == before + 1; }));
    bus.Plug({"V905 Two", kFWACardVendorId, 0x09});
    bus.Unplug(0);
    ASSERT_TRUE(Eventually([&] { return watcher.seen.removals.load() == 1; }));
    EXPECT_EQ(watcher.seen.callouts.load(), before + 1) << "not emptied, so not armed";

    // Draining on the test thread takes both cards, One and Two, and re-arms the notification for
    // Three.
    int taken = 0;
    while (io_object_t device = IOIteratorNext(watcher.arrivals)) {
        ++taken;
        IOObjectRelease(device);
    }
    EXPECT_EQ(taken, 2);
    watcher.seen.drain = true;
    bus.Plug({"V905 Three", kFWACardVendorId, 0x09});
    ASSERT_TRUE(Eventually([&] { return watcher.seen.callouts.load() == before + 2; }));
}

TEST_F(IOKitNotifyTest, OtherClassesNeverMatchTheBus)
{
    Watcher watcher("IOUSBDevice");
    ASSERT_TRUE(watcher.WaitReady());
    bus.Plug({"V905 Late", kFWACardVendorId, 0x09});
    // A card watcher started after the plug proves the event went round.
    Watcher cards;
    ASSERT_TRUE(cards.WaitReady());
    // The two default cards plus the one just plugged make 3, while the watcher for the other
    // class stays at zero.
    EXPECT_EQ(cards.presentAtStart.load(), 3);
    bus.Unplug(0);
    ASSERT_TRUE(Eventually([&] { return cards.seen.removals.load() == 1; }));
    EXPECT_EQ(watcher.seen.arrivals.load() + watcher.seen.removals.load(), 0);
}

TEST_F(IOKitNotifyTest, StoppedWatcherLeavesNoObjectsBehind)
{
    // The watcher leaves a card undrained in its iterator. Stopping it must still release every
    // object it created.
    const int baseline = IOObjectCount();
    {
        Watcher watcher;
        ASSERT_TRUE(watcher.WaitReady());
        watcher.seen.drain = false;
        bus.Plug({"V905 Left In The Iterator", kFWACardVendorId, 0x09});
        // 2 callouts: one from Run's own call and one from the plug.
        ASSERT_TRUE(Eventually([&] { return watcher.seen.callouts.load() == 2; }));
    }
    EXPECT_EQ(IOObjectCount(), baseline);
}

// The worker stops its own loop before running it. Its run returns only if the stop was kept.
TEST(CFRunLoop, StopThatComesBeforeTheRunIsKept)
{
    std::atomic<CFRunLoopRef> loop{nullptr};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        CFRunLoopRef const own = CFRunLoopGetCurrent();
        loop = own;
        CFRunLoopStop(own);
        CFRunLoopRun();  // returns at once instead of waiting for ever
        returned = true;
    });
    const bool kept = Eventually([&] { return returned.load(); });
    EXPECT_TRUE(kept) << "the run waited although a stop had come before it";
    if (!kept)
        CFRunLoopStop(loop.load());  // a second stop, sent while it runs, lets the thread end
    worker.join();
}

TEST(CFRunLoop, RegistrationsConsumeOneReferenceToTheDictionary)
{
    FWASelectBus(FWABusKind::Simulated);
    mach_port_t master = 0;
    ASSERT_EQ(IOMasterPort(MACH_PORT_NULL, &master), KERN_SUCCESS);
    IONotificationPortRef port = IONotificationPortCreate(master);
    ASSERT_NE(port, nullptr);
    CFMutableDictionaryRef matching = CardMatching();
    // Creation plus two retains makes 3 references. The two registrations consume two, leaving the
    // 1 checked below and released after it.
    CFRetain(matching);
    CFRetain(matching);
    io_iterator_t a = 0, b = 0;
    EXPECT_EQ(IOServiceAddMatchingNotification(port, kIOFirstMatchNotification, matching, CountArrivals, nullptr, &a),
              KERN_SUCCESS);
    EXPECT_EQ(IOServiceAddMatchingNotification(port, kIOTerminatedNotification, matching, CountRemovals, nullptr, &b),
              KERN_SUCCESS);
    EXPECT_EQ(CFGetRetainCount(matching), 1);
    CFRelease(matching);
    io_iterator_t bad = 7;
    CFMutableDictionaryRef another = CardMatching();
    // An unsupported notification type is refused with kIOReturnBadArgument, and the iterator that
    // was seeded with 7 is set to 0.
    EXPECT_EQ(IOServiceAddMatchingNotification(port, "IOServicePublish", another, CountArrivals, nullptr, &bad),
              kIOReturnBadArgument);
    EXPECT_EQ(bad, 0u);
    IOObjectRelease(a);
    IOObjectRelease(b);
    IONotificationPortDestroy(port);
}

}  // namespace
