#include "apps/orvpanel/FWClockSender.h"

#include "apps/orvpanel/FWAudioDevice.h"
#include "foundation/XLog.h"

#include <algorithm>
#include <iterator>

FWClockSender::FWClockSender() : m_Thread([this] { Run(); }) {}

FWClockSender::~FWClockSender()
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Stop = true;
        m_Waiting.clear();
    }
    m_Wake.notify_all();
    m_Thread.join();
}

void FWClockSender::Send(const unsigned char (&frame)[3], const char* name, std::vector<FWARef> cards)
{
    Job job;
    std::copy(std::begin(frame), std::end(frame), job.frame.begin());
    job.name = name;
    job.cards = std::move(cards);
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Waiting.clear();
        m_Waiting.push_back(std::move(job));
    }
    m_Wake.notify_all();
}

bool FWClockSender::Busy() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Sending || !m_Waiting.empty();
}

void FWClockSender::Run()
{
    std::unique_lock<std::mutex> hold(m_Lock);
    for (;;) {
        m_Wake.wait(hold, [this] { return m_Stop || !m_Waiting.empty(); });
        if (m_Stop)
            return;
        const Job job = std::move(m_Waiting.front());
        m_Waiting.clear();
        m_Sending = true;
        size_t sent = 0;
        for (FWARef card : job.cards) {
            // A newer choice, or the end, makes the rest of this one pointless.
            if (m_Stop || !m_Waiting.empty())
                break;
            hold.unlock();
            unsigned char frame[3];
            std::copy(job.frame.begin(), job.frame.end(), frame);
            FWAudioDevice::SendCommand(card, frame, sizeof frame);
            hold.lock();
            ++sent;
        }
        if (sent == job.cards.size() && sent > 0)
            WriteLog("Clock source %s sent to %zu card%s", job.name, sent, sent == 1 ? "" : "s");
        m_Sending = false;
    }
}
