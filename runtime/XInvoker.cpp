#include "runtime/XInvoker.h"

#include "runtime/XHandler.h"
#include "runtime/XMessagePort.h"

XInvoker::XInvoker(XHandler* target) : m_Target(target, nullptr)
{
}

XInvoker::XInvoker(XMessage* message, XHandler const* handler, XLooper const* looper)
    : m_Message(message), m_Target(handler, looper)
{
}

XInvoker::XInvoker(XMessage* message, XMessenger const& target) : m_Message(message), m_Target(target)
{
}

XInvoker::~XInvoker()
{
    delete m_Message;
}

XStatus XInvoker::SetMessage(XMessage* message)
{
    if (message != m_Message)
        delete m_Message;
    m_Message = message;
    return kXNoErr;
}

XStatus XInvoker::SetTarget(XHandler const* handler, XLooper const* looper)
{
    return SetTarget(XMessenger(handler, looper));
}

XStatus XInvoker::SetTarget(XMessenger const& target)
{
    m_Target = target;
    return m_Target.IsValid() ? kXNoErr : kXErrFailed;
}

XStatus XInvoker::SetHandlerForReply(XHandler* handler)
{
    m_ReplyHandler = handler;
    return kXNoErr;
}

unsigned int XInvoker::GetCode() const
{
    return m_Message ? m_Message->GetCode() : 0;
}

XStatus XInvoker::Invoke(XMessage* message)
{
    XMessage const* source = message ? message : m_Message;
    if (!source)
        return kXErrFailed;
    XMessage copy(*source);
    // The copy is a new message of this invoker's: answering the given one stays with its
    // receiver, so the copy must not release that message's sender when it goes.
    copy.SetFlags(copy.GetFlags() & ~kXMsgSourceWaiting);
    // The receiver learns which control sent it.
    copy.AddPointer("source", this);
    if (!m_Target.IsValid())
        return kXErrFailed;
    int32_t replyPort;
    int32_t replyToken;
    XGetReplyAddress(m_ReplyHandler, replyPort, replyToken);
    return copy.Post(m_Target.GetPort(), m_Target.GetToken(), replyPort, replyToken);
}
