#pragma once
// XMessenger: a message address (a looper's port and a handler's token, or the names of a
// looper and a handler resolved on first use) that posts to that address, or sends and
// waits for the reply.
//
// Messengers are not locked; each belongs to the thread that uses it. A synchronous send
// from the target looper's own thread never waits: it dispatches in place.

#include <cstdint>

#include "foundation/XTypes.h"
#include "runtime/XMessage.h"

class XHandler;
class XLooper;

class XMessenger
{
public:
    XMessenger();
    // Names are kept until a send resolves them; null or empty names are not kept.
    XMessenger(char const* looperName, char const* handlerName);
    // The given looper's port, or the handler's own looper's; the handler's token.
    XMessenger(XHandler const* handler, XLooper const* looper);
    explicit XMessenger(int32_t port);
    XMessenger(int32_t port, int32_t token);
    XMessenger(XMessenger const& other);
    XMessenger& operator=(XMessenger const& other);
    ~XMessenger();
    // Equal port, token and handler flag; names are not compared.
    bool operator==(XMessenger const& other) const;

    // Resolves held names: the port of the looper of that exact name and the token of its
    // handler of that name (ignoring case); the names are then dropped. Without such a
    // looper nothing changes and the names stay for a later try.
    void NameLookup();
    bool IsValid(); // resolves first; true when a port is known
    // The looper that owns the port (through looper when not null) and, when a handler is
    // named, that looper's handler with the token.
    XHandler* GetTarget(XLooper** looper) const;
    bool IsTargetLocal() const { return true; }
    XStatus LockTarget() const; // 0 when a looper owns the port; locks nothing

    // Posts, with replyTo's looper port and token as the reply address. The time-out is
    // not used.
    XStatus SendMessage(XMessage* message, XHandler* replyTo = nullptr, unsigned int timeout = kXForever);
    XStatus SendMessage(unsigned int code, XHandler* replyTo = nullptr);
    // Synchronous send: waits for the reply (up to 1,247,000 ms). The two time-outs are
    // not used.
    XStatus SendMessage(XMessage* message, XMessage* reply, unsigned int deliveryTimeout = kXForever,
                        unsigned int replyTimeout = kXForever);
    XStatus SendMessage(unsigned int code, XMessage* reply);

    int32_t GetPort() const { return m_Port; }
    int32_t GetToken() const { return m_Token; }
    bool HasHandler() const { return m_HasHandler; }

    static constexpr unsigned int kXForever = 0xFFFFFFFFu;

private:
    bool resolve(); // names looked up when the port is still -1; true when a port is known
    void copyFrom(XMessenger const& other);
    void freeNames();

    char* m_LooperName = nullptr;
    char* m_HandlerName = nullptr;
    int32_t m_Port = -1;
    int32_t m_Token = -1;
    bool m_HasHandler = false;
};

// The reply address of a handler: its looper's port and its token; -1 and -1 when the
// handler is null or has no looper.
void XGetReplyAddress(XHandler const* replyTo, int32_t& port, int32_t& token);
