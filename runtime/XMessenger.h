#pragma once
// XMessenger: a message address (a looper's port and a handler's token, or the names of a
// looper and a handler resolved on first use) that posts to that address, or sends and
// waits for the reply. Also here: the message's reply operations, which need an address.
//
// Messengers are not locked; each belongs to the thread that uses it. A synchronous send
// from the target looper's own thread never waits: it dispatches in place.

#include <cstdint>

#include "foundation/XTypes.h"
#include "runtime/XMessage.h"

class XHandler;
class XLooper;

// The empty reply: what a sender receives for a message destroyed unanswered.
constexpr unsigned int kXMsgEmptyReply = 20000017;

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

// ---- Replies and return addresses --------------------------------------------------------
// These are the message's own reply operations (XMessage::ReturnAddress, SetReplyHandler,
// SendReply), and what its destruction does for a sender that still waits.

// The reply address of a handler: its looper's port and its token; -1 and -1 when the
// handler is null or has no looper.
void XGetReplyAddress(XHandler const* replyTo, int32_t& port, int32_t& token);
// An address aimed at the message's reply port and reply token.
XMessenger XMessageReturnAddress(XMessage const& message);
// Reply port and token from the handler's looper and token; both -1 without one.
void XMessageSetReplyHandler(XMessage& message, XHandler* handler);
// Answers message once. A same-thread synchronous send gets the reply copied into its
// reply slot (null empties it). Otherwise the message must have been posted by a waiting
// sender and not answered yet (else -1); the reply, marked as a reply, is posted to the
// message's reply address with replyTo's looper port and token as its own.
XStatus XMessageSendReply(XMessage& message, XMessage* reply, XHandler* replyTo, unsigned int timeout = 0);
// Answers message once and, when answer is given, waits for the answer to the reply.
XStatus XMessageSendReply(XMessage& message, XMessage* reply, XMessage* answer, unsigned int sendTimeout,
                          unsigned int replyTimeout);
XStatus XMessageSendReply(XMessage& message, unsigned int code, XHandler* replyTo);
XStatus XMessageSendReply(XMessage& message, unsigned int code, XMessage* answer);

// A message destroyed while its sender still waits for it (posted, sender waiting, not yet
// answered) first answers it with the empty reply, so that the sender is released.
// Everything that deletes a received message calls this first.
void XMessageReleaseSender(XMessage& message);
void XDeleteReceivedMessage(XMessage* message); // releases the sender, then deletes
