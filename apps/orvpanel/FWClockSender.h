#pragma once
// Sends the clock-source command to the cards on a thread of its own. A card may take its
// time with a command: one that answers INTERIM and then nothing holds it for a second,
// and the window must not wait for it. The main thread hands over the frame and the open
// references of every card kept. A new frame is a new choice: it is sent to every card,
// and it stops the one under way between two cards, so the cards end on the clock source
// chosen last. The same frame again only reaches the cards that have not had it yet, such
// as cards found since: a scan that finds its cards one by one gives each the choice once.
//
// The references are only borrowed: a rescan may close them while a command is under way,
// and the command then fails on the closed reference (references are never reused).

#include "platform/firewire/FWAUserLib.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

class FWClockSender
{
public:
    FWClockSender();
    // Stops between two cards and waits for the command under way.
    ~FWClockSender();
    FWClockSender(const FWClockSender&) = delete;
    FWClockSender& operator=(const FWClockSender&) = delete;

    // Sends frame to every reference that has not had it, in order; once every one has,
    // logs "Clock source <name> sent to <n> cards".
    void Send(const unsigned char (&frame)[3], const char* name, std::vector<FWARef> cards);
    // True while a card waits for the command or is being sent it.
    bool Busy() const;

private:
    void Run();
    // Under m_Lock: the first card that has not had the frame, or null.
    FWARef NextCard() const;

    mutable std::mutex m_Lock;
    std::condition_variable m_Wake;
    // The choice, under m_Lock: its frame, the cards of the latest hand-over in order,
    // those that have had the frame, and a count of new frames.
    std::array<unsigned char, 3> m_Frame{};
    const char* m_Name = "";
    std::vector<FWARef> m_Cards;
    std::set<FWARef> m_Given;
    uint64_t m_Choice = 0;
    bool m_Sending = false;  // under m_Lock
    bool m_Stop = false;     // under m_Lock
    std::thread m_Thread;
};
