#pragma once
// XInvoker: a stored message, a target and a reply handler. Every control and list view
// sends its message through one when the user acts, so a view can be told in its
// description which handler (by looper and handler name, or directly) receives it.

#include "foundation/XTypes.h"
#include "runtime/XMessenger.h"

class XHandler;
class XLooper;
class XMessage;

class XInvoker
{
public:
    // Aimed at the handler (on its own looper); no message, no reply handler.
    explicit XInvoker(XHandler* target = nullptr);
    // Takes the message.
    XInvoker(XMessage* message, XHandler const* handler, XLooper const* looper);
    XInvoker(XMessage* message, XMessenger const& target);
    XInvoker(XInvoker const&) = delete;
    XInvoker& operator=(XInvoker const&) = delete;
    virtual ~XInvoker(); // deletes the message

    // Deletes the old message and takes the new one (null allowed); 0.
    virtual XStatus SetMessage(XMessage* message);
    // Replace the address; 0 when it has (or after resolving gets) a port, else 0x80000001.
    virtual XStatus SetTarget(XHandler const* handler, XLooper const* looper);
    virtual XStatus SetTarget(XMessenger const& target);
    virtual XStatus SetHandlerForReply(XHandler* handler); // 0
    // Posts a copy of message (or of the stored one) carrying the pointer "source" = this
    // invoker. 0x80000001 without a message or without a resolvable target.
    virtual XStatus Invoke(XMessage* message = nullptr);

    XMessage* GetMessage() const { return m_Message; }
    unsigned int GetCode() const;
    XMessenger GetMessenger() const { return m_Target; }
    XHandler* GetTarget(XLooper** looper) const { return m_Target.GetTarget(looper); }
    bool IsTargetLocal() const { return true; }
    XHandler* GetHandlerForReply() const { return m_ReplyHandler; }

private:
    XMessage* m_Message = nullptr;
    XMessenger m_Target;
    XHandler* m_ReplyHandler = nullptr;
};
