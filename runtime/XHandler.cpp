#include "runtime/XHandler.h"

#include <mutex>
#include <unordered_map>

#include "foundation/XThread.h"
#include "runtime/XLooper.h"
#include "runtime/XMessage.h"

namespace {

// Tokens count from 1 for the whole process.
std::atomic<int32_t> g_NextHandlerToken{1};

// Every live handler by token. Holders of a handler pointer that may have gone (a looper's
// echo lists) check it here instead of reading the handler.
std::mutex& liveMutex()
{
    static std::mutex m;
    return m;
}

std::unordered_map<int32_t, XHandler*>& liveHandlers()
{
    static auto* map = new std::unordered_map<int32_t, XHandler*>; // outlives static destruction
    return *map;
}

} // namespace

XHandler::XHandler(char const* name)
    : m_Name(name ? name : ""),
      m_LiveMarker(kLiveMarker),
      m_NextHandler(nullptr),
      m_Looper(nullptr),
      m_Token(g_NextHandlerToken.fetch_add(1))
{
    std::lock_guard<std::mutex> hold(liveMutex());
    liveHandlers()[m_Token] = this;
}

XHandler::~XHandler()
{
    if (XLooper* looper = GetLooper()) {
        looper->RemoveAllTimers(this);
        looper->RemoveHandler(this);
    }
    {
        std::lock_guard<std::mutex> hold(liveMutex());
        liveHandlers().erase(m_Token);
    }
    m_Token = ~m_Token;
    m_LiveMarker = 0;
}

XHandler* XHandler::FindLiveHandler(int32_t token)
{
    std::lock_guard<std::mutex> hold(liveMutex());
    auto found = liveHandlers().find(token);
    return found == liveHandlers().end() ? nullptr : found->second;
}

void XHandler::TimerPulse(int)
{
}

void XHandler::ReceiveMessage(XMessage* message)
{
    if (!message || !IsAlive())
        return;
    if (message->GetCode() == kXParamNoticeCode) {
        // A notice posted from another thread may arrive after its parameter is gone.
        // Handler tokens are never reused, so a token no live handler carries means the
        // address in the notice must not be used. The going-away notice itself is still
        // delivered: watchers compare its address to let go of it, never read through it.
        unsigned int const code = static_cast<unsigned int>(message->GetInt32("code"));
        int token = 0;
        if (message->FindInt32(kXParamNoticeTokenField, &token) == kXNoErr && code != kXParamGoingAwayCode
            && !FindLiveHandler(token))
            return;
        int userData = 0;
        message->FindInt32("userData", &userData);
        ParamMessage(code, static_cast<XParam*>(message->GetPointerSlot()), userData);
        return;
    }
    XLooper* looper = GetLooper();
    if (looper && m_NextHandler) {
        // A copy goes on: posting stores routing values in what it posts, and the message
        // must keep its reply address so that a sender still waiting for it is released
        // when the looper is done with it.
        XMessage onward(*message);
        looper->PostMessage(&onward, m_NextHandler, nullptr);
    }
}

XStatus XHandler::PostMessage(unsigned int code)
{
    XMessage message(code);
    return PostMessage(&message);
}

XStatus XHandler::PostMessage(XMessage* message)
{
    if (!IsAlive())
        return kXErrFailed;
    XLooper* looper = GetLooper();
    if (!looper) {
        ReceiveMessage(message);
        return kXNoErr;
    }
    return looper->PostMessage(message, this, nullptr);
}

void XHandler::ParamMessage(unsigned int, XParam*, int32_t)
{
}

void XHandler::ParamAutomationMessage(unsigned int code, XParam* param, int32_t userData)
{
    DeliverParamMessage(code, param, userData);
}

char const* XHandler::GetName() const
{
    return m_Name.CStr();
}

void XHandler::SetName(char const* name)
{
    m_Name = name ? name : "";
}

void XHandler::SetNextHandler(XHandler* handler)
{
    if (handler == this)
        return;
    if (m_NextHandler && handler) {
        // Insert handler between this one and its old next one, unless it has a chain of
        // its own.
        if (handler->m_NextHandler)
            return;
        handler->m_NextHandler = m_NextHandler;
    }
    m_NextHandler = handler;
}

void XHandler::DeliverParamMessage(unsigned int code, XParam* param, int32_t userData)
{
    if (!IsAlive())
        return;
    XLooper* looper = GetLooper();
    if (looper && looper->GetThread() != XThreadSelf()) {
        XMessage notice(kXParamNoticeCode, param);
        notice.AddInt32("code", static_cast<int>(code));
        if (userData != 0)
            notice.AddInt32("userData", userData);
        // A failed post is not reported to the parameter.
        looper->PostMessage(&notice, this, nullptr);
        return;
    }
    ParamMessage(code, param, userData);
}
