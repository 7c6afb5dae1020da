#pragma once
// A list of client handlers that one message can be posted or sent to in one call; the
// volume list tells its clients about mounted and removed volumes this way. Clients are
// not owned and remove themselves before they go. The list is not locked: add and remove
// clients on the main thread.

#include <cstdint>

#include "foundation/ObjectArray.h"

class XHandler;
class XMessage;

// Posted to every client when a server is destroyed.
constexpr unsigned int kXMsgServerGoingAway = 8200;

class XServer
{
public:
    XServer() = default;
    XServer(XServer const&) = delete;
    XServer& operator=(XServer const&) = delete;
    // Posts kXMsgServerGoingAway to every client, then forgets them.
    virtual ~XServer();

    // Appends unless already a client.
    virtual void AddClient(XHandler* client);
    virtual void RemoveClient(XHandler* client);
    // post: each client is posted a copy. Otherwise a client whose looper runs on the
    // calling thread receives it at once and every other client is sent it and waited
    // for. A client without a looper cannot be reached and is skipped.
    virtual void NotifyClients(XMessage& message, bool post);

    int32_t CountClients() const { return m_Clients.GetCount(); }
    XHandler* GetClient(int32_t index) const { return m_Clients.GetItem(index); }

private:
    ObjectArray<XHandler> m_Clients;
};
