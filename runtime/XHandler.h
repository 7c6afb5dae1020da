#pragma once
// XHandler: the base of everything that receives messages (loopers, the application,
// parameters and their groups, property objects and through them every view).
//
// A handler is addressed by its token, never by pointer: a posted message carries the
// token of its target and the looper that reads it looks the token up among its own
// handlers, so a message for a handler that has gone away finds no handler instead of a
// dangling pointer. A handler is attached to at most one looper; its messages, timers
// and parameter notices are handled on that looper's thread.

#include <atomic>
#include <cstdint>

#include "foundation/XString.h"
#include "foundation/XTypes.h"

class XLooper;
class XMessage;
class XParam;

// Code of the parameter notice message: int32 "code", the parameter in the pointer slot,
// int32 "userData" (only when not 0), and int32 "paramToken", the parameter's handler
// token, when the notice crosses threads.
constexpr unsigned int kXParamNoticeCode = 0x706D7367; // 'pmsg'
constexpr char const* kXParamNoticeTokenField = "paramToken";
// The notice that tells watchers a parameter is being destroyed.
constexpr unsigned int kXParamGoingAwayCode = 1000006;

class XHandler
{
public:
    static constexpr uint32_t kLiveMarker = 12345678;

    explicit XHandler(char const* name = nullptr);
    XHandler(XHandler const&) = delete;
    XHandler& operator=(XHandler const&) = delete;
    // Detaches from its looper (its timers go too), then complements the token and clears
    // the live marker, so that a late call through a stale pointer delivers nothing.
    virtual ~XHandler();

    // Called with the timer id when one of the handler's timers is due; does nothing.
    virtual void TimerPulse(int timerId);
    // Parameter notices go to ParamMessage; any other message is posted on to the next
    // handler (a later turn of the looper), or dropped when there is none.
    virtual void ReceiveMessage(XMessage* message);
    virtual XStatus PostMessage(unsigned int code);
    // Dead handler: 0x80000001. Without a looper: received at once on the calling thread,
    // 0. Otherwise posted through the looper to this handler.
    virtual XStatus PostMessage(XMessage* message);
    // (notice code, parameter, user data): the parameter notice callback; does nothing.
    virtual void ParamMessage(unsigned int code, XParam* param, int32_t userData);
    // Delivers exactly as DeliverParamMessage does.
    virtual void ParamAutomationMessage(unsigned int code, XParam* param, int32_t userData);
    virtual char const* GetName() const;

    void SetName(char const* name);
    XLooper* GetLooper() const { return m_Looper.load(std::memory_order_acquire); }
    XHandler* GetNextHandler() const { return m_NextHandler; }
    // Links a handler behind this one; see the source for the chain rules.
    void SetNextHandler(XHandler* handler);
    int32_t GetToken() const { return m_Token; }
    bool IsAlive() const { return m_LiveMarker == kLiveMarker; }

    // Called by a parameter for each watcher, on whatever thread changed it: a direct
    // ParamMessage when the handler has no looper or the caller is on the looper's
    // thread, else a posted 'pmsg' message handled in the looper's next turn (the
    // parameter must still exist then).
    void DeliverParamMessage(unsigned int code, XParam* param, int32_t userData);

    // The live handler with that token, or null. For holders of a handler pointer that
    // may have gone (echo lists): a dead handler's token is no longer found.
    static XHandler* FindLiveHandler(int32_t token);

private:
    friend class XLooper; // attaches and detaches handlers

    XString m_Name;
    uint32_t m_LiveMarker;
    XHandler* m_NextHandler;
    std::atomic<XLooper*> m_Looper;
    int32_t m_Token;
};
