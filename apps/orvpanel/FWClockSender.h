#pragma once
// Sends the clock-source command to the cards on a thread of its own. A card may take its
// time with a command: one that answers INTERIM and then nothing holds it for a second,
// and the window must not wait for it. The main thread hands over the frame and the open
// references of every card kept; a newer hand-over replaces one not yet begun and stops
// the one under way between two cards, so the cards end on the clock source chosen last.
//
// The references are only borrowed: a rescan may close them while a command is under way,
// and the command then fails on the closed reference (references are never reused).

#include "platform/firewire/FWAUserLib.h"

#include <array>
#include <condition_variable>
#include <mutex>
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

    // Sends frame to every reference, in order; when done, logs "Clock source <name> sent
    // to <n> cards".
    void Send(const unsigned char (&frame)[3], const char* name, std::vector<FWARef> cards);
    // True while a hand-over waits or is being sent.
    bool Busy() const;

private:
    struct Job {
        std::array<unsigned char, 3> frame{};
        const char* name = "";
        std::vector<FWARef> cards;
    };

    void Run();

    mutable std::mutex m_Lock;
    std::condition_variable m_Wake;
    std::vector<Job> m_Waiting;  // at most one, under m_Lock
    bool m_Sending = false;      // under m_Lock
    bool m_Stop = false;         // under m_Lock
    std::thread m_Thread;
};
