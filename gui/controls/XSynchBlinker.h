#pragma once
// XSynchBlinker: the one shared blink phase of every button in its third state. One timer
// (300 ms) flips the phase and repaints them all, so they blink in step and no button
// needs a timer of its own. Once a 'blnk' message arrives while buttons blink, the phase
// comes from outside for good (hardware-driven) and the timer stops.
//
// The blinker is an invisible view on the application's looper, made with the first
// button and kept for the program's life (gSynchBlinker).

#include <atomic>

#include "foundation/ObjectArray.h"
#include "gui/views/XQView.h"

constexpr unsigned int kXMsgBlink = 0x626C6E6B; // 'blnk'
constexpr int32_t kXBlinkTimer = 10;
constexpr uint32_t kXBlinkPeriod = 300;

class XSynchBlinker : public XQView
{
public:
    XSynchBlinker();
    ~XSynchBlinker() override;

    // Joins the list (once); the first one starts the timer (and joins the blinker to the
    // application's looper when it is on none).
    void AddBlinker(XQView* view);
    // Leaves the list; the last one stops the timer.
    void RemoveBlinker(XQView* view);
    // Sets the phase from outside; the repaint follows on the main thread. Any thread.
    void SetBlinkValueFromHardware(bool phase);

    void TimerPulse(int timerId) override;
    void ReceiveMessage(XMessage* message) override;

    // A button in the third state is lit while the phase is false.
    bool GetBlinkPhase() const { return m_BlinkPhase.load(); }
    bool IsHardwareDriven() const { return m_HardwareDriven; }
    int32_t CountBlinkers() const { return m_Blinkers.GetCount(); }
    bool IsBlinking(XQView const* view) const { return m_Blinkers.IsInList(view); }

private:
    void repaintAll();

    bool m_HardwareDriven = false;
    std::atomic<bool> m_BlinkPhase{false}; // written by hardware-driven callers on any thread
    ObjectArray<XQView> m_Blinkers; // not owned
};

// Made by the first button; null before.
extern XSynchBlinker* gSynchBlinker;
// SetBlinkValueFromHardware on the blinker, when there is one.
void HardwareBlinkMsg(bool phase);
// The blinker, made (and joined to the application's looper) when there is none yet.
XSynchBlinker* GetSynchBlinker();
