/*
 * Holds an unowned list of handlers and hands one message to each of them. Each delivery is
 * posted, called directly, or sent and waited for, depending on the post flag and on the thread
 * the client's looper runs on.
 */
#include "model/XServer.h"

#include "foundation/XThread.h"
#include "runtime/XHandler.h"
#include "runtime/XLooper.h"
#include "runtime/XMessage.h"
#include "runtime/XMessenger.h"

XServer::~XServer()
{
    XMessage goingAway(kXMsgServerGoingAway);
    // Posting means destroying a server never waits on a client.
    NotifyClients(goingAway, true);
    // The list only forgets the clients; they are not deleted.
    m_Clients.Clear();
}

void XServer::AddClient(XHandler* client)
{
    if (client && !m_Clients.IsInList(client))
        m_Clients.AddItem(client);
}

void XServer::RemoveClient(XHandler* client)
{
    if (client)
        m_Clients.RemoveItem(client);
}

void XServer::NotifyClients(XMessage& message, bool post)
{
    XMessage reply(0); // the replies are not looked at
    for (int32_t i = 0; i < m_Clients.GetCount(); ++i)
    {
        XHandler* client = m_Clients.GetItem(i);
        XLooper* looper = client ? client->GetLooper() : nullptr;
        if (!looper)
            continue; // no port to reach it by
        XMessenger messenger(client, nullptr);
        if (post)
            messenger.SendMessage(&message, static_cast<XHandler*>(nullptr));
        else if (looper->GetThread() == XThreadSelf())
            client->ReceiveMessage(&message);
        else
            messenger.SendMessage(&message, &reply);
    }
}
