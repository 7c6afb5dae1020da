// The message's own post, read and reply operations: the half of XMessage that needs ports
// and addresses.

#include "runtime/XMessage.h"

#include <new>

#include "foundation/XMemory.h"
#include "runtime/XMessagePort.h"
#include "runtime/XMessenger.h"

// ---- Posting and reading ----------------------------------------------------------------

XStatus XMessage::Post(int32_t port, int32_t targetToken, int32_t replyPort, int32_t replyToken)
{
    // Post stores the target and reply address in the message itself, because flattening writes
    // these fields into the bytes the reader receives.
    m_TargetToken = targetToken;
    m_ReplyPort = replyPort;
    m_ReplyToken = replyToken;

    // The flags are changed only for the flattened copy and put back before returning, so the
    // caller's message keeps its own flags whether or not the post succeeds.
    uint32_t const savedFlags = m_Flags;
    // Only a message with a reply port can have a sender waiting for it.
    m_Flags = (savedFlags | kXMsgDelivered) & ~(kXMsgReplySent | kXMsgSourceWaiting);
    if (replyPort != -1)
        m_Flags |= kXMsgSourceWaiting;

    // Messages of up to 64 flattened bytes use the stack buffer, and larger ones use a heap
    // buffer; if that allocation fails, status stays kXErrFailed.
    uint32_t const size = m_FlattenedSize;
    unsigned char small[64];
    unsigned char* buffer = small;
    if (size > sizeof small)
        buffer = new (std::nothrow) unsigned char[size];
    XStatus status = kXErrFailed;
    if (buffer) {
        // Flatten fills pointers with the addresses referred to by pointer fields, and WritePort
        // carries that table in the port block next to the bytes.
        XMessagePointers pointers;
        if (Flatten(buffer, size, pointers) == kXNoErr
            && XMsgPort::WritePort(port, m_Code, buffer, static_cast<int>(size), kXPortTimeout, &pointers) == kXNoErr)
            status = kXNoErr;
        if (buffer != small)
            delete[] buffer;
    }
    m_Flags = savedFlags;
    return status;
}

XStatus XMessage::ReadPort(int32_t port, unsigned int timeoutMs)
{
    XMemory bytes;
    XMessagePointers pointers;
    // A failed read and a failed unflatten both come back as kXErrFailed, so callers cannot tell
    // the two apart.
    if (XMsgPort::ReadPort(port, nullptr, bytes, timeoutMs, &pointers) != kXNoErr)
        return kXErrFailed;
    XStatus const status = UnFlatten(static_cast<unsigned char const*>(bytes.GetData()),
                                     static_cast<unsigned int>(bytes.GetSize()), pointers);
    return status == kXNoErr ? kXNoErr : kXErrFailed;
}

XStatus XPostAndWaitForReply(XMessage& message, int32_t port, int32_t token, XMessage& reply)
{
    // The temporary port is passed as the reply port, so the receiver sees the sender waiting. It
    // is deleted on every path, which drops any reply that arrives after the time-out.
    int32_t const replyPort = XMsgPort::CreatePort("tmp_reply_port", 255);
    XStatus status = message.Post(port, token, replyPort, -1);
    if (status == kXNoErr)
        status = reply.ReadPort(replyPort, kXPortTimeout);
    XMsgPort::DeletePort(replyPort);
    return status;
}

// ---- Replies ----------------------------------------------------------------------------

XMessenger XMessage::ReturnAddress() const
{
    return XMessenger(m_ReplyPort, m_ReplyToken);
}

void XMessage::SetReplyHandler(XHandler* handler)
{
    XGetReplyAddress(handler, m_ReplyPort, m_ReplyToken);
}

namespace {

bool mayReply(XMessage const& message)
{
    // A reply needs a sender marked as waiting and a reply port of zero or more; -1 means there is
    // none.
    return message.IsSourceWaiting() && message.GetReplyPort() >= 0;
}

} // namespace

XStatus XMessage::SendReply(XMessage* reply, XHandler* replyTo, unsigned int)
{
    // When the message has a reply slot, the reply is copied straight into it instead of being
    // posted. A null reply empties the slot.
    if (m_ReplySlot) {
        if (!reply)
            m_ReplySlot->MakeEmpty();
        else if (m_ReplySlot != reply)
            *m_ReplySlot = *reply;
        return kXNoErr;
    }
    if (!mayReply(*this) || !reply)
        return kXErrRefused;
    m_Flags |= kXMsgReplySent;
    int32_t replyPort;
    int32_t replyToken;
    XGetReplyAddress(replyTo, replyPort, replyToken);
    uint32_t const savedFlags = reply->GetFlags();
    // kXMsgIsReply is set only while the reply is being flattened and posted.
    reply->SetFlags(savedFlags | kXMsgIsReply);
    XStatus const status = reply->Post(m_ReplyPort, m_ReplyToken, replyPort, replyToken);
    reply->SetFlags(savedFlags);
    return status;
}

XStatus XMessage::SendReply(XMessage* reply, XMessage* answer, unsigned int, unsigned int)
{
    if (!mayReply(*this) || !reply)
        return kXErrRefused;
    m_Flags |= kXMsgReplySent;
    if (answer)
        return XPostAndWaitForReply(*reply, m_ReplyPort, m_ReplyToken, *answer);
    return reply->Post(m_ReplyPort, m_ReplyToken, -1, -1);
}

XStatus XMessage::SendReply(unsigned int code, XHandler* replyTo)
{
    XMessage reply(code);
    return SendReply(&reply, replyTo);
}

XStatus XMessage::SendReply(unsigned int code, XMessage* answer)
{
    XMessage reply(code);
    return SendReply(&reply, answer, 0, 0);
}

void XMessage::releaseSender()
{
    if (!IsSourceWaiting())
        return;
    // A reply slot belongs to a synchronous send that has returned by now; the waiting
    // sender is only reached through its reply port.
    m_ReplySlot = nullptr;
    // The empty reply ends the wait of a sender still blocked on its reply port.
    SendReply(kXMsgEmptyReply, static_cast<XHandler*>(nullptr));
}
