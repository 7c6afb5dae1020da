#pragma once
// Signals and slots: an object announces an event through a signal member, and any number
// of member functions of other objects (slots) hear it without either side knowing the
// other's class. Both sides remember each connection, so destroying either one removes it
// from the other: nobody unregisters by hand. Every signal and every slot holder carries
// its own plain mutex; connections may be made and signals emitted from any thread, and a
// slot runs synchronously on the emitting thread while the signal's mutex is held.
//
// Declare signals as sigslot::signal0<>, sigslot::signal1<A>, sigslot::signal2<A, B>; slot
// holders derive from XTrackable. The lock policy is a template argument with one value.
//
// Lock order: a signal's mutex is taken before a holder's, on every path. A holder that is
// going away first takes its sender set out under its own mutex, lets go of it, and only
// then tells each signal; so no path holds a holder's mutex while waiting for a signal's.
//
// Rules for callers:
//  1. A slot does not connect to, disconnect, clear or destroy the signal that calls it,
//     nor destroy a holder connected to that signal (the signal's mutex is not recursive).
//  2. A signal and a holder connected to it are not destroyed, or connected, at the same
//     time on two threads.
//  3. A holder's connections would otherwise only go when its XTrackable part is destroyed,
//     after the derived class's members are gone; a holder whose slots can be called from
//     another thread calls disconnect_all() first thing in its own destructor. It returns
//     once no emission is inside one of its slots, and none will reach it afterwards.

#include <pthread.h>

#include <atomic>
#include <list>
#include <set>
#include <utility>
#include <vector>

namespace sigslot {

// The one lock policy: a plain, non-recursive mutex per object.
class multi_threaded_local
{
public:
    multi_threaded_local() { pthread_mutex_init(&m_mutex, nullptr); }
    // A copy gets a lock of its own; a mutex is never shared by copying its owner.
    multi_threaded_local(multi_threaded_local const&) { pthread_mutex_init(&m_mutex, nullptr); }
    multi_threaded_local& operator=(multi_threaded_local const&) { return *this; }
    virtual ~multi_threaded_local() { pthread_mutex_destroy(&m_mutex); }

    virtual void lock() { pthread_mutex_lock(&m_mutex); }
    virtual void unlock() { pthread_mutex_unlock(&m_mutex); }

private:
    pthread_mutex_t m_mutex;
};

// Holds a policy object's lock for the life of a scope, so every exit releases it.
template<class mt_policy>
class lock_block
{
public:
    explicit lock_block(mt_policy* mtx) : m_mutex(mtx) { m_mutex->lock(); }
    lock_block(lock_block const&) = delete;
    lock_block& operator=(lock_block const&) = delete;
    ~lock_block() { m_mutex->unlock(); }

private:
    mt_policy* m_mutex;
};

template<class mt_policy> class has_slots;

// The signal as its slot holders see it.
template<class mt_policy>
class _signal_base : public mt_policy
{
public:
    virtual void slot_disconnect(has_slots<mt_policy>* pslot) = 0;
    virtual void slot_duplicate(has_slots<mt_policy> const* poldslot, has_slots<mt_policy>* pnewslot) = 0;
};

// The slot-holder base: remembers every signal that holds a connection to it.
template<class mt_policy = multi_threaded_local>
class has_slots : public mt_policy
{
public:
    has_slots() = default;

    // A copy is connected wherever the original is (the mechanism's copy support).
    has_slots(has_slots const& other) : mt_policy()
    {
        for (sender_type* sender : other.senders_snapshot())
            sender->slot_duplicate(&other, this);
    }
    has_slots& operator=(has_slots const&) = delete;

    virtual ~has_slots() { disconnect_all(); }

    void signal_connect(_signal_base<mt_policy>* sender)
    {
        lock_block<mt_policy> lock(this);
        m_senders.insert(sender);
    }

    void signal_disconnect(_signal_base<mt_policy>* sender)
    {
        lock_block<mt_policy> lock(this);
        m_senders.erase(sender);
    }

    // Drops every connection to this holder from every signal. The set is taken out under
    // the holder's lock and the signals are told after it is released, which keeps the
    // signal-before-holder lock order (see the top of this file).
    void disconnect_all()
    {
        sender_set senders;
        {
            lock_block<mt_policy> lock(this);
            senders.swap(m_senders);
        }
        for (sender_type* sender : senders)
            sender->slot_disconnect(this);
    }

private:
    using sender_type = _signal_base<mt_policy>;
    using sender_set = std::set<sender_type*>;

    std::vector<sender_type*> senders_snapshot() const
    {
        lock_block<mt_policy> lock(const_cast<has_slots*>(this));
        return std::vector<sender_type*>(m_senders.begin(), m_senders.end());
    }

    sender_set m_senders;
};

// One connection: a destination object and one of its member functions.
template<class mt_policy, class... Args>
class _connection_base_n
{
public:
    virtual ~_connection_base_n() = default;
    virtual has_slots<mt_policy>* getdest() const = 0;
    virtual void emit(Args... args) = 0;
    virtual _connection_base_n* clone() = 0;
    virtual _connection_base_n* duplicate(has_slots<mt_policy>* pnewdest) = 0;
};

template<class dest_type, class mt_policy, class... Args>
class _connection_n : public _connection_base_n<mt_policy, Args...>
{
public:
    using member_function = void (dest_type::*)(Args...);

    _connection_n(dest_type* pobject, member_function pmemfun) : m_pobject(pobject), m_pmemfun(pmemfun) {}

    has_slots<mt_policy>* getdest() const override { return m_pobject; }

    // The holder is kept as its slot-holder part and seen as the destination class only
    // when called: a copied holder gets its connections while its derived part is still
    // being built, so it cannot be named by its derived type yet.
    void emit(Args... args) override
    {
        (static_cast<dest_type*>(m_pobject)->*m_pmemfun)(std::forward<Args>(args)...);
    }

    _connection_base_n<mt_policy, Args...>* clone() override { return new _connection_n(*this); }

    _connection_base_n<mt_policy, Args...>* duplicate(has_slots<mt_policy>* pnewdest) override
    {
        return new _connection_n(pnewdest, m_pmemfun);
    }

private:
    _connection_n(has_slots<mt_policy>* pholder, member_function pmemfun) : m_pobject(pholder), m_pmemfun(pmemfun) {}

    has_slots<mt_policy>* m_pobject;
    member_function m_pmemfun;
};

// The connection list of a signal with a given argument list. It owns its connections.
template<class mt_policy, class... Args>
class _signal_base_n : public _signal_base<mt_policy>
{
public:
    using connection_type = _connection_base_n<mt_policy, Args...>;
    using connections_list = std::list<connection_type*>;

    _signal_base_n() = default;

    // A copy calls the same slots (the mechanism's copy support).
    _signal_base_n(_signal_base_n const& other) : _signal_base<mt_policy>()
    {
        lock_block<mt_policy> lock(const_cast<_signal_base_n*>(&other));
        for (connection_type* conn : other.m_connected_slots)
        {
            m_connected_slots.push_back(conn->clone());
            conn->getdest()->signal_connect(this);
        }
        counted();
    }
    _signal_base_n& operator=(_signal_base_n const&) = delete;

    ~_signal_base_n() override { disconnect_all(); }

    // Removes every connection and tells each destination holder.
    void disconnect_all()
    {
        lock_block<mt_policy> lock(this);
        for (connection_type* conn : m_connected_slots)
        {
            conn->getdest()->signal_disconnect(this);
            delete conn;
        }
        m_connected_slots.clear();
        counted();
    }

    // Removes the first connection to the holder and tells the holder, unless another
    // connection to it remains: the holder's sender set must keep naming this signal for as
    // long as any connection points at it.
    void disconnect(has_slots<mt_policy>* pclass)
    {
        lock_block<mt_policy> lock(this);
        for (auto it = m_connected_slots.begin(); it != m_connected_slots.end(); ++it)
        {
            if ((*it)->getdest() != pclass)
                continue;
            delete *it;
            m_connected_slots.erase(it);
            counted();
            if (!connects_to(pclass))
                pclass->signal_disconnect(this);
            return;
        }
    }

    // Called by a holder that is going away; its sender set is its own business.
    void slot_disconnect(has_slots<mt_policy>* pslot) override
    {
        lock_block<mt_policy> lock(this);
        for (auto it = m_connected_slots.begin(); it != m_connected_slots.end();)
        {
            auto next = std::next(it);
            if ((*it)->getdest() == pslot)
            {
                delete *it;
                m_connected_slots.erase(it);
            }
            it = next;
        }
        counted();
    }

    // Gives pnewslot a copy of each of poldslot's connections, appended in their order. The
    // new holder learns of this signal, so that its destruction removes the copies too.
    void slot_duplicate(has_slots<mt_policy> const* poldslot, has_slots<mt_policy>* pnewslot) override
    {
        lock_block<mt_policy> lock(this);
        bool added = false;
        for (auto it = m_connected_slots.begin(); it != m_connected_slots.end(); ++it)
        {
            if ((*it)->getdest() == poldslot)
            {
                m_connected_slots.push_back((*it)->duplicate(pnewslot));
                added = true;
            }
        }
        counted();
        if (added)
            pnewslot->signal_connect(this);
    }

protected:
    // After every change of the list, under the lock: an emission with no slots returns
    // without taking the lock.
    void counted() { m_slot_count.store(m_connected_slots.size(), std::memory_order_relaxed); }
    bool has_no_slots() const { return m_slot_count.load(std::memory_order_relaxed) == 0; }

    bool connects_to(has_slots<mt_policy> const* pclass) const
    {
        for (connection_type const* conn : m_connected_slots)
            if (conn->getdest() == pclass)
                return true;
        return false;
    }

    connections_list m_connected_slots;
    std::atomic<size_t> m_slot_count{0};
};

// The signal type that classes declare as members.
template<class mt_policy, class... Args>
class signal_n : public _signal_base_n<mt_policy, Args...>
{
public:
    // Appends a connection; the same object and function connected twice are called twice.
    template<class desttype>
    void connect(desttype* pclass, void (desttype::*pmemfun)(Args...))
    {
        lock_block<mt_policy> lock(this);
        this->m_connected_slots.push_back(new _connection_n<desttype, mt_policy, Args...>(pclass, pmemfun));
        this->counted();
        pclass->signal_connect(this);
    }

    // Calls every slot in connection order, on this thread, under the signal's lock. A slot
    // that throws ends the emission; the exception reaches the caller with the lock released.
    void emit(Args... args)
    {
        if (this->has_no_slots())
            return;
        lock_block<mt_policy> lock(this);
        auto it = this->m_connected_slots.begin();
        auto const end = this->m_connected_slots.end();
        while (it != end)
        {
            auto next = std::next(it);
            (*it)->emit(args...);
            it = next;
        }
    }

    void operator()(Args... args) { emit(args...); }
};

template<class mt_policy = multi_threaded_local>
using _signal_base0 = _signal_base_n<mt_policy>;
template<class arg1_type, class mt_policy = multi_threaded_local>
using _signal_base1 = _signal_base_n<mt_policy, arg1_type>;
template<class arg1_type, class arg2_type, class mt_policy = multi_threaded_local>
using _signal_base2 = _signal_base_n<mt_policy, arg1_type, arg2_type>;

template<class mt_policy = multi_threaded_local>
using _connection_base0 = _connection_base_n<mt_policy>;
template<class arg1_type, class mt_policy = multi_threaded_local>
using _connection_base1 = _connection_base_n<mt_policy, arg1_type>;
template<class arg1_type, class arg2_type, class mt_policy = multi_threaded_local>
using _connection_base2 = _connection_base_n<mt_policy, arg1_type, arg2_type>;

template<class dest_type, class mt_policy = multi_threaded_local>
using _connection0 = _connection_n<dest_type, mt_policy>;
template<class dest_type, class arg1_type, class mt_policy = multi_threaded_local>
using _connection1 = _connection_n<dest_type, mt_policy, arg1_type>;
template<class dest_type, class arg1_type, class arg2_type, class mt_policy = multi_threaded_local>
using _connection2 = _connection_n<dest_type, mt_policy, arg1_type, arg2_type>;

template<class mt_policy = multi_threaded_local>
using signal0 = signal_n<mt_policy>;
template<class arg1_type, class mt_policy = multi_threaded_local>
using signal1 = signal_n<mt_policy, arg1_type>;
template<class arg1_type, class arg2_type, class mt_policy = multi_threaded_local>
using signal2 = signal_n<mt_policy, arg1_type, arg2_type>;

} // namespace sigslot

// The framework's slot-holder base: views, the panel application, tasks and the backup job
// derive from it to receive signals.
class XTrackable : public sigslot::has_slots<sigslot::multi_threaded_local>
{
public:
    XTrackable() = default;
    XTrackable(XTrackable const&) = default;
    ~XTrackable() override = default;
};
