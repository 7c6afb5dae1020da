/*
 * Exercises sigslot signals and their holders: the order and arguments of slot calls, connections
 * dropped when either side is destroyed or disconnects, duplicated and copied connections,
 * exceptions thrown by slots, and emissions racing holder destruction. Listener writes each call
 * into a shared journal of strings, so most tests compare that journal against the exact expected
 * sequence of calls. CountingLock counts lock acquisitions, so a test can see whether a call
 * locked at all. The threaded test builds holders in kept storage and marks each place gone, so a
 * late call is counted instead of touching destroyed members.
 */
#include "runtime/XSignal.h"

#include <gtest/gtest.h>

#include "tests/platform/Eventually.h"

#include <atomic>
#include <cstddef>
#include <new>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A holder that writes what it hears into a shared journal, tagged with its own name.
class Listener : public XTrackable
{
public:
    // Keeps a reference to the journal, so the journal must outlive the listener.
    Listener(std::vector<std::string>& journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}

    void OnPing() { m_journal.push_back(m_name); }
    void OnText(std::string const& text) { m_journal.push_back(m_name + ":" + text); }
    // OnPair(7, false) writes "a:7-" for listener a: the number, then + for true or - for false.
    void OnPair(int a, bool b) { m_journal.push_back(m_name + ":" + std::to_string(a) + (b ? "+" : "-")); }
    // Throws before writing, so the journal shows exactly which slots ran before the throw.
    void OnThrow() { throw std::runtime_error("slot failed"); }

private:
    std::vector<std::string>& m_journal;
    std::string m_name;
};

using Journal = std::vector<std::string>;

// The one lock policy, counting how often its owner takes the lock.
class CountingLock : public sigslot::multi_threaded_local
{
public:
    // Counts every acquisition before delegating, so comparing counts around a call shows whether
    // it locked.
    void lock() override
    {
        ++locks;
        multi_threaded_local::lock();
    }
    // Read as ping.locks in the tests, since each signal is its own lock policy.
    int locks = 0;
};

class CountedHolder : public sigslot::has_slots<CountingLock>
{
public:
    void OnPing() { ++calls; }
    void OnPair(int, bool) { ++calls; }
    int calls = 0;
};

TEST(SignalTest, SignalWithoutConnectionsCallsNothing)
{
    sigslot::signal0<CountingLock> ping;
    sigslot::signal2<int, bool, CountingLock> pair;
    ping();
    pair.emit(1, true);
    // An emission with nothing connected returns before it takes the lock.
    EXPECT_EQ(ping.locks, 0);
    EXPECT_EQ(pair.locks, 0);

    // The same once every connection has gone again: nobody hears it.
    CountedHolder holder;
    ping.connect(&holder, &CountedHolder::OnPing);
    pair.connect(&holder, &CountedHolder::OnPair);
    ping.disconnect(&holder);
    pair.disconnect_all();
    // The snapshot comes after connect and disconnect, which may lock; only the two emissions must
    // leave the counts unchanged.
    int const pingLocks = ping.locks, pairLocks = pair.locks;
    ping();
    pair(2, false);
    EXPECT_EQ(holder.calls, 0);
    EXPECT_EQ(ping.locks, pingLocks);
    EXPECT_EQ(pair.locks, pairLocks);
}

TEST(SignalTest, SlotsRunInConnectionOrderWithTheEmittedArguments)
{
    Journal journal;
    Listener a(journal, "a"), b(journal, "b");
    sigslot::signal0<> ping;
    sigslot::signal1<std::string const&> text;
    sigslot::signal2<int, bool> pair;

    // b is connected before a on ping and after it on text, so the journal reflects connection
    // order, not construction order.
    ping.connect(&b, &Listener::OnPing);
    ping.connect(&a, &Listener::OnPing);
    text.connect(&a, &Listener::OnText);
    text.connect(&b, &Listener::OnText);
    pair.connect(&a, &Listener::OnPair);

    ping.emit();
    text(std::string("hi"));
    pair(7, false);

    EXPECT_EQ(journal, (Journal{"b", "a", "a:hi", "b:hi", "a:7-"}));
}

TEST(SignalTest, SameSlotConnectedTwiceRunsTwiceAndBothGoWithTheHolder)
{
    Journal journal;
    Listener other(journal, "other");
    sigslot::signal0<> ping;
    {
        Listener twice(journal, "twice");
        ping.connect(&twice, &Listener::OnPing);
        ping.connect(&other, &Listener::OnPing);
        // twice is connected on both sides of other, so both of its connections run, each at its
        // own position.
        ping.connect(&twice, &Listener::OnPing);
        ping();
        EXPECT_EQ(journal, (Journal{"twice", "other", "twice"}));
    }
    // twice was destroyed at the brace, so both of its connections are gone and only other
    // answers.
    journal.clear();
    ping();
    EXPECT_EQ(journal, (Journal{"other"}));
}

TEST(SignalTest, DestroyedHolderLeavesEverySignalItWasOn)
{
    Journal journal;
    Listener first(journal, "first"), last(journal, "last");
    sigslot::signal0<> ping;
    sigslot::signal1<std::string const&> text;
    {
        Listener gone(journal, "gone");
        ping.connect(&first, &Listener::OnPing);
        ping.connect(&gone, &Listener::OnPing);
        ping.connect(&last, &Listener::OnPing);
        text.connect(&gone, &Listener::OnText);
        text.connect(&last, &Listener::OnText);
    }
    ping();
    text(std::string("x"));
    EXPECT_EQ(journal, (Journal{"first", "last", "last:x"}));
}

TEST(SignalTest, DestroyedSignalIsForgottenByItsHolders)
{
    // The holder outlives the signal; its destruction must not reach back into the freed
    // signal (the address sanitizer build catches a stale entry).
    Journal journal;
    auto holder = std::make_unique<Listener>(journal, "h");
    {
        auto ping = std::make_unique<sigslot::signal0<>>();
        ping->connect(holder.get(), &Listener::OnPing);
        // Two connections to one holder; both must be forgotten by the holder when the signal
        // goes.
        ping->connect(holder.get(), &Listener::OnPing);
    }
    sigslot::signal0<> survivor;
    survivor.connect(holder.get(), &Listener::OnPing);
    // Destroying the holder drops its connection on survivor, so the emission calls nothing.
    holder.reset();
    survivor();
    EXPECT_TRUE(journal.empty());
}

TEST(SignalTest, DisconnectOfAnUnconnectedHolderChangesNothing)
{
    Journal journal;
    Listener a(journal, "a"), stranger(journal, "s");
    sigslot::signal0<> ping;
    ping.connect(&a, &Listener::OnPing);
    ping.disconnect(&stranger);
    ping();
    EXPECT_EQ(journal, (Journal{"a"}));
}

TEST(SignalTest, DisconnectingOneOfTwoConnectionsKeepsTheHolderTracked)
{
    // The remaining connection must still be removed when the holder goes away; otherwise
    // the next emission calls a destroyed object.
    Journal journal;
    sigslot::signal0<> ping;
    {
        Listener twice(journal, "twice");
        ping.connect(&twice, &Listener::OnPing);
        ping.connect(&twice, &Listener::OnPing);
        // The journal below shows that this removes only one of the two connections.
        ping.disconnect(&twice);
        ping();
        EXPECT_EQ(journal, (Journal{"twice"}));
    }
    // twice is destroyed; its remaining connection went with it, so the journal is unchanged.
    ping();
    EXPECT_EQ(journal, (Journal{"twice"}));
}

TEST(SignalTest, DisconnectAllSilencesTheSignalUntilTheNextConnect)
{
    Journal journal;
    Listener a(journal, "a"), b(journal, "b");
    sigslot::signal0<> ping;
    ping.connect(&a, &Listener::OnPing);
    ping.connect(&b, &Listener::OnPing);
    ping.disconnect_all();
    ping();
    EXPECT_TRUE(journal.empty());

    ping.connect(&b, &Listener::OnPing);
    ping();
    EXPECT_EQ(journal, (Journal{"b"}));
}

TEST(SignalTest, HolderDisconnectAllLeavesEverySignal)
{
    Journal journal;
    Listener a(journal, "a"), b(journal, "b");
    sigslot::signal0<> ping;
    sigslot::signal1<std::string const&> text;
    ping.connect(&a, &Listener::OnPing);
    ping.connect(&b, &Listener::OnPing);
    text.connect(&a, &Listener::OnText);
    // Disconnecting on the holder's side removes a from both signals and leaves b on ping.
    a.disconnect_all();
    ping();
    text(std::string("x"));
    EXPECT_EQ(journal, (Journal{"b"}));
}

TEST(SignalTest, SlotDuplicateAppendsCopiesInOrderAfterExistingConnections)
{
    Journal journal;
    Listener old(journal, "old"), other(journal, "other"), fresh(journal, "new");
    sigslot::signal1<std::string const&> text;
    text.connect(&old, &Listener::OnText);
    text.connect(&other, &Listener::OnText);
    text.connect(&old, &Listener::OnText);

    // other's single connection is copied for fresh and appended after the three existing ones.
    text.slot_duplicate(&other, &fresh);
    text.slot_duplicate(&fresh, &other); // other already has one; gains one more, fresh none
    journal.clear();
    text(std::string("1"));
    // The three original connections run first, then new:1 from the first copy, then other:1 from
    // the second.
    EXPECT_EQ(journal, (Journal{"old:1", "other:1", "old:1", "new:1", "other:1"}));

    Listener unconnected(journal, "u"), target(journal, "t");
    journal.clear();
    // A source holder with no connections adds nothing, so only the emitted value changes.
    text.slot_duplicate(&unconnected, &target);
    text(std::string("2"));
    EXPECT_EQ(journal, (Journal{"old:2", "other:2", "old:2", "new:2", "other:2"}));
}

TEST(SignalTest, DuplicatedConnectionsGoWithTheNewHolder)
{
    Journal journal;
    Listener old(journal, "old");
    sigslot::signal0<> ping;
    ping.connect(&old, &Listener::OnPing);
    {
        Listener fresh(journal, "new");
        // The copy belongs to fresh, so it disappears when fresh leaves the block.
        ping.slot_duplicate(&old, &fresh);
        ping();
        EXPECT_EQ(journal, (Journal{"old", "new"}));
    }
    journal.clear();
    ping();
    EXPECT_EQ(journal, (Journal{"old"}));
}

TEST(SignalTest, CopiesOfHoldersAndSignalsKeepTheirConnections)
{
    Journal journal;
    Listener original(journal, "h");
    sigslot::signal0<> ping;
    ping.connect(&original, &Listener::OnPing);

    sigslot::signal0<> copied(ping);
    {
        // The copy has the same name and journal and is connected to ping as original is, so one
        // emission writes h twice.
        Listener copy(original);
        ping();
        EXPECT_EQ(journal, (Journal{"h", "h"}));
    }
    journal.clear();
    // With copy destroyed, each signal calls only original: one h from copied and one from ping.
    copied();
    ping();
    EXPECT_EQ(journal, (Journal{"h", "h"}));
}

TEST(SignalTest, ThrowingSlotEndsOnlyThatEmission)
{
    Journal journal;
    Listener before(journal, "before"), thrower(journal, "thrower"), after(journal, "after");
    sigslot::signal0<> ping;
    ping.connect(&before, &Listener::OnPing);
    ping.connect(&thrower, &Listener::OnThrow);
    ping.connect(&after, &Listener::OnPing);

    // The exception leaves the emission after before has run and before after runs.
    EXPECT_THROW(ping(), std::runtime_error);
    EXPECT_EQ(journal, (Journal{"before"}));

    // The lock was released: connecting and emitting again work.
    ping.disconnect(&thrower);
    ping();
    EXPECT_EQ(journal, (Journal{"before", "before", "after"}));
}

// A holder whose slot writes its own member from the emitting thread; it leaves its signals
// before its members are destroyed, as a holder reached from other threads must. Each one
// lives in a place of storage that the test keeps and never reuses, and marks the place as
// gone once it has left its signals: the slot asks its place (never the holder) first, so
// a call that reaches a gone holder is counted instead of touching freed members.
struct HolderPlace
{
    // Room for one CountingHolder, checked by the static_assert in MakeIn.
    alignas(XTrackable) unsigned char bytes[256];
    // Set by the destructor once the holder has left its signals; read by OnValue on the emitting
    // thread, hence atomic.
    std::atomic<bool> gone{false};
};

struct HolderJournal
{
    std::atomic<int> calls{0};
    std::atomic<int> lateCalls{0};
};

class CountingHolder : public XTrackable
{
public:
    CountingHolder(HolderPlace& place, HolderJournal& journal) : m_place(place), m_journal(journal) {}
    ~CountingHolder() override
    {
        disconnect_all();
        m_place.gone = true;
    }
    static CountingHolder* MakeIn(HolderPlace& place, HolderJournal& journal)
    {
        static_assert(sizeof(CountingHolder) <= sizeof(HolderPlace::bytes));
        // Built in place; the test destroys it by an explicit destructor call and never frees or
        // reuses the storage.
        return new (place.bytes) CountingHolder(place, journal);
    }
    void OnValue(int v)
    {
        // Finds the enclosing HolderPlace from this, which holds only because MakeIn builds the
        // holder at the start of bytes.
        auto* place = reinterpret_cast<HolderPlace*>(reinterpret_cast<unsigned char*>(this) -
                                                      offsetof(HolderPlace, bytes));
        if (place->gone) {
            ++gJournal->lateCalls; // the holder's own members are gone
            return;
        }
        m_seen.push_back(v);
        ++m_journal.calls;
    }

    static HolderJournal* gJournal;

private:
    HolderPlace& m_place;
    HolderJournal& m_journal;
    std::vector<int> m_seen;
};

HolderJournal* CountingHolder::gJournal = nullptr;

TEST(SignalTest, HoldersDestroyedWhileAnotherThreadEmitsAreNeverCalledAfterwards)
{
    constexpr int kRounds = 2000, kPerRound = 4;
    // One place per holder over all rounds, plus the last one for the keeper.
    std::vector<HolderPlace> places(kRounds * kPerRound + 1);
    HolderJournal journal, keeperJournal;
    CountingHolder::gJournal = &journal;
    sigslot::signal1<int> value;
    // The keeper stays connected throughout, so the signal never empties while holders come and
    // go.
    CountingHolder* keeper = CountingHolder::MakeIn(places.back(), keeperJournal);
    value.connect(keeper, &CountingHolder::OnValue);

    std::atomic<bool> stop{false};
    std::thread emitter([&] {
        int n = 0;
        while (!stop.load(std::memory_order_relaxed))
            value.emit(n++);
    });

    size_t next = 0;
    bool emitting = true;
    for (int round = 0; round < kRounds && emitting; ++round)
    {
        std::vector<CountingHolder*> holders;
        for (int i = 0; i < kPerRound; ++i)
        {
            holders.push_back(CountingHolder::MakeIn(places[next++], journal));
            value.connect(holders.back(), &CountingHolder::OnValue);
        }
        // The holders go while emissions are reaching them.
        int const before = journal.calls.load();
        // Waits until an emission has reached a holder of this round, so the destruction below
        // races live emissions.
        emitting = Eventually([&] { return journal.calls.load() > before; });
        for (CountingHolder* holder : holders)
            holder->~CountingHolder();
    }
    stop = true;
    emitter.join();
    // The keeper goes only after the emitter has joined.
    keeper->~CountingHolder();
    CountingHolder::gJournal = nullptr;

    EXPECT_TRUE(emitting) << "the emitting thread stopped reaching the holders";
    EXPECT_EQ(journal.lateCalls.load(), 0) << "a slot ran after its holder had left its signals";
}

} // namespace
