/*
 * Holds a message address as either a port and token or as looper and handler names, which
 * resolve() turns into a port the first time a send or IsValid needs one. Copies own their own
 * name strings, and freeNames releases them. Asynchronous sends go through XMessage::Post, with
 * the reply address taken from XGetReplyAddress. A synchronous send takes one of three paths: it
 * dispatches in place on the target's own thread, posts and hands back the empty reply when no
 * thread runs the target, and otherwise waits in XPostAndWaitForReply.
 */
#include "runtime/XMessenger.h"

#include <cstring>

#include "foundation/XThread.h"
#include "runtime/XHandler.h"
#include "runtime/XLooper.h"
#include "runtime/XMessagePort.h"

namespace {

// A null or empty name both give null, so an empty looper name is treated as no name and
// NameLookup returns at once.
char* copyName(char const* name)
{
    if (!name || !*name)
        return nullptr;
    size_t const length = std::strlen(name);
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    return copy;
}

} // namespace

void XGetReplyAddress(XHandler const* replyTo, int32_t& port, int32_t& token)
{
    // Both are set before any check, so callers always get -1 and -1 as "no reply address" rather
    // than stale values.
    port = -1;
    token = -1;
    if (!replyTo)
        return;
    if (XLooper* looper = replyTo->GetLooper()) {
        port = looper->GetMsgPort();
        token = replyTo->GetToken();
    }
}

// ---- XMessenger -------------------------------------------------------------------------

XMessenger::XMessenger() = default;

XMessenger::XMessenger(char const* looperName, char const* handlerName)
    : m_LooperName(copyName(looperName)), m_HandlerName(copyName(handlerName))
{
}

XMessenger::XMessenger(XHandler const* handler, XLooper const* looper)
{
    XLooper const* owner = looper ? looper : (handler ? handler->GetLooper() : nullptr);
    if (!owner)
        return;
    m_Port = owner->GetMsgPort();
    if (handler) {
        m_Token = handler->GetToken();
        m_HasHandler = true;
    }
}

XMessenger::XMessenger(int32_t port) : m_Port(port)
{
}

// A token of -1 counts as no handler, so XMessenger(5, -1) compares equal to XMessenger(5).
XMessenger::XMessenger(int32_t port, int32_t token) : m_Port(port), m_Token(token), m_HasHandler(token != -1)
{
}

XMessenger::XMessenger(XMessenger const& other)
{
    copyFrom(other);
}

XMessenger& XMessenger::operator=(XMessenger const& other)
{
    // Without this check, freeNames would delete the very strings copyFrom then reads.
    if (this != &other) {
        freeNames();
        copyFrom(other);
    }
    return *this;
}

XMessenger::~XMessenger()
{
    freeNames();
}

void XMessenger::copyFrom(XMessenger const& other)
{
    // These are fresh copies, so each messenger deletes only its own names.
    m_LooperName = copyName(other.m_LooperName);
    m_HandlerName = copyName(other.m_HandlerName);
    m_Port = other.m_Port;
    m_Token = other.m_Token;
    m_HasHandler = other.m_HasHandler;
}

void XMessenger::freeNames()
{
    delete[] m_LooperName;
    delete[] m_HandlerName;
    // Nulling the pointers keeps a second freeNames, such as the destructor's, from deleting the
    // same arrays again.
    m_LooperName = nullptr;
    m_HandlerName = nullptr;
}

bool XMessenger::operator==(XMessenger const& other) const
{
    return m_Port == other.m_Port && m_Token == other.m_Token && m_HasHandler == other.m_HasHandler;
}

void XMessenger::NameLookup()
{
    if (!m_LooperName)
        return;
    XLooper* looper = XLooper::FindLooper(m_LooperName);
    if (!looper)
        return; // the names stay for a later try
    m_Port = looper->GetMsgPort();
    if (m_HandlerName && *m_HandlerName) {
        if (XHandler* handler = looper->FindHandler(m_HandlerName)) {
            m_Token = handler->GetToken();
            m_HasHandler = true;
        }
    }
    // From now on the address is fixed, whether or not the handler was found.
    freeNames();
}

bool XMessenger::resolve()
{
    // Names are consulted only while no port is known, so a messenger built with a port ignores
    // any names.
    if (m_Port == -1)
        NameLookup();
    return m_Port != -1;
}

bool XMessenger::IsValid()
{
    return resolve();
}

XHandler* XMessenger::GetTarget(XLooper** looper) const
{
    // The looper is looked up by port on every call, so once the looper has gone this gives null.
    XLooper* owner = m_Port == -1 ? nullptr : XLooper::GetLooperForPort(m_Port);
    if (looper)
        *looper = owner;
    return owner && m_HasHandler ? owner->FindHandler(m_Token) : nullptr;
}

XStatus XMessenger::LockTarget() const
{
    return m_Port != -1 && XLooper::GetLooperForPort(m_Port) ? kXNoErr : kXErrFailed;
}

XStatus XMessenger::SendMessage(XMessage* message, XHandler* replyTo, unsigned int)
{
    if (!message || !resolve())
        return kXErrFailed;
    int32_t replyPort;
    int32_t replyToken;
    XGetReplyAddress(replyTo, replyPort, replyToken);
    return message->Post(m_Port, m_Token, replyPort, replyToken);
}

XStatus XMessenger::SendMessage(unsigned int code, XHandler* replyTo)
{
    XMessage message(code);
    return SendMessage(&message, replyTo);
}

XStatus XMessenger::SendMessage(XMessage* message, XMessage* reply, unsigned int, unsigned int)
{
    if (!message || !resolve())
        return kXErrFailed;
    // Without a reply message the send is a plain post that carries no reply address.
    if (!reply)
        return message->Post(m_Port, m_Token, -1, -1);

    OpaqueMPTaskID* thread = XLooper::GetThreadForPort(m_Port);
    if (thread && thread == XThreadSelf()) {
        // On the target's own thread nothing can wait: the message is dispatched here and
        // a reply goes straight into the reply message. Only the looper's own thread may
        // hold on to it here; on any other it may be deleted at any moment.
        XLooper* looper = XLooper::GetLooperForPort(m_Port);
        message->SetTargetToken(m_Token);
        // The caller's reply slot is put back after dispatch, so the message leaves this call as
        // it came in.
        XMessage* const savedSlot = message->GetReplySlot();
        message->SetReplySlot(reply);
        looper->Lock();
        // With no token the looper gets a null handler to dispatch to.
        looper->DispatchMessage(message, m_Token != -1 ? looper->FindHandler(m_Token) : nullptr);
        looper->UnLock();
        message->SetReplySlot(savedSlot);
        return kXNoErr;
    }
    if (!thread) {
        // Nobody runs the target yet, so nobody could answer.
        reply->SetCode(kXMsgEmptyReply);
        return message->Post(m_Port, m_Token, -1, -1);
    }
    return XPostAndWaitForReply(*message, m_Port, m_Token, *reply);
}

XStatus XMessenger::SendMessage(unsigned int code, XMessage* reply)
{
    XMessage message(code);
    return SendMessage(&message, reply);
}
