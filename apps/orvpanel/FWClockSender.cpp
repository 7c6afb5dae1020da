/*
 * Send records the frame, a choice count and the borrowed card list under m_Lock, and wakes Run.
 * Run sends to the first card without the frame while unlocked, then marks it given unless a newer
 * choice or a new list came meanwhile. Busy reads the same state. m_Thread is declared last, so
 * every other member exists before Run starts.
 */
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
    }
    m_Wake.notify_all();
    m_Thread.join();
}

void FWClockSender::Send(const unsigned char (&frame)[3], const char* name, std::vector<FWARef> cards)
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        // The first Send always counts as a new choice, since m_Choice starts at 0.
        if (m_Choice == 0 || !std::equal(std::begin(frame), std::end(frame), m_Frame.begin())) {
            std::copy(std::begin(frame), std::end(frame), m_Frame.begin());
            m_Name = name;
            m_Given.clear();
            // Run compares this count after a send to notice a choice made while it was unlocked.
            ++m_Choice;
        }
        // Cards no longer kept are forgotten, so the set never grows past the cards kept.
        std::set<FWARef> given;
        // With cards {A, B} given and {B, C} handed over, only B stays given, so C is sent next.
        for (FWARef card : cards)
            if (m_Given.count(card) != 0)
                given.insert(card);
        m_Given.swap(given);
        m_Cards = std::move(cards);
    }
    m_Wake.notify_all();
}

bool FWClockSender::Busy() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    // m_Sending covers the send of the last card, when NextCard already returns null.
    return m_Sending || NextCard() != nullptr;
}

FWARef FWClockSender::NextCard() const
{
    for (FWARef card : m_Cards)
        if (m_Given.count(card) == 0)
            return card;
    return nullptr;
}

void FWClockSender::Run()
{
    std::unique_lock<std::mutex> hold(m_Lock);
    for (;;) {
        // The predicate also catches a Send made before the thread first waits.
        m_Wake.wait(hold, [this] { return m_Stop || NextCard() != nullptr; });
        if (m_Stop)
            return;
        const FWARef card = NextCard();
        // The choice and frame are copied before unlocking, so a Send during the command does not
        // change what goes out.
        const uint64_t choice = m_Choice;
        unsigned char frame[3];
        std::copy(m_Frame.begin(), m_Frame.end(), frame);
        m_Sending = true;
        hold.unlock();
        // The result is not looked at: a card that refuses is marked given like one that accepts.
        FWAudioDevice::SendCommand(card, frame, sizeof frame);
        hold.lock();
        m_Sending = false;
        // A newer choice, made meanwhile, starts again from the first card; a card no longer
        // kept is not remembered.
        if (choice != m_Choice || std::find(m_Cards.begin(), m_Cards.end(), card) == m_Cards.end())
            continue;
        m_Given.insert(card);
        // The log line is written once, when the last card of the current choice is given.
        if (NextCard() == nullptr)
            WriteLog("Clock source %s sent to %zu card%s", m_Name, m_Cards.size(), m_Cards.size() == 1 ? "" : "s");
    }
}
