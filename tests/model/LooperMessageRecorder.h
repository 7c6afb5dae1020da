#pragma once
// A handler that keeps the codes of the messages it receives and whether each came on its
// looper's thread, and signals every arrival, for tests that watch notices cross threads.

#include <mutex>
#include <vector>

#include "foundation/XThread.h"
#include "runtime/XHandler.h"
#include "runtime/XLooper.h"
#include "runtime/XMessage.h"

class LooperMessageRecorder : public XHandler
{
public:
    explicit LooperMessageRecorder(char const* name) : XHandler(name) {}

    void ReceiveMessage(XMessage* message) override
    {
        {
            std::lock_guard<std::mutex> hold(m_Mutex);
            m_Codes.push_back(message->GetCode());
            m_OnLooperThread.push_back(GetLooper() && GetLooper()->GetThread() == XThreadSelf());
        }
        m_Arrived.signal();
    }
    std::vector<unsigned int> codes()
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        return m_Codes;
    }

    std::mutex m_Mutex;
    std::vector<unsigned int> m_Codes;
    std::vector<bool> m_OnLooperThread;
    XWaitEvent m_Arrived;
};
