/*
 * Keeps one shared blink phase for all blinking views. GetSynchBlinker creates the blinker on
 * first use, adds it to the application's handlers and arranges its deletion at toolkit shut-down.
 * AddBlinker starts the timer with the first view unless the phase is hardware-driven, and
 * RemoveBlinker stops it with the last. Each timer pulse flips the atomic phase and invalidates
 * every listed view. SetBlinkValueFromHardware may run on any thread, so it only stores the phase
 * and posts a message; the repaint happens in ReceiveMessage.
 */
#include "gui/controls/XSynchBlinker.h"

#include "gui/views/ToolkitAdapters.h"
#include "runtime/XApplication.h"
#include "runtime/XMessage.h"

XSynchBlinker* gSynchBlinker = nullptr;

namespace {

// The blinker is a toolkit component: it must be gone before the toolkit checks for
// leaks at its shut-down.
void releaseBlinker()
{
    delete gSynchBlinker;
    // Clearing the global means a later HardwareBlinkMsg finds no blinker and does nothing, and a
    // later GetSynchBlinker makes a new one.
    gSynchBlinker = nullptr;
}

} // namespace

XSynchBlinker* GetSynchBlinker()
{
    if (gSynchBlinker == nullptr) {
        gSynchBlinker = new XSynchBlinker;
        gSynchBlinker->SetLabel("SynchTimer", 0);
        if (XApplication* app = XApplication::GetInstance())
            app->AddHandler(gSynchBlinker);
        ReleaseAtToolkitShutdown(releaseBlinker);
    }
    return gSynchBlinker;
}

void HardwareBlinkMsg(bool phase)
{
    if (gSynchBlinker != nullptr)
        gSynchBlinker->SetBlinkValueFromHardware(phase);
}

XSynchBlinker::XSynchBlinker() = default;

XSynchBlinker::~XSynchBlinker()
{
    m_Blinkers.Clear();
}

void XSynchBlinker::AddBlinker(XQView* view)
{
    if (view == nullptr)
        return;
    if (m_Blinkers.GetCount() == 0) {
        if (GetLooper() == nullptr)
            if (XApplication* app = XApplication::GetInstance())
                app->AddHandler(this);
        if (!m_HardwareDriven)
            AddTimer(kXBlinkTimer, kXBlinkPeriod, false);
    }
    m_Blinkers.AddItem(view, true);
}

void XSynchBlinker::RemoveBlinker(XQView* view)
{
    if (view == nullptr)
        return;
    // Removes every occurrence, so no entry is left pointing at the view.
    while (m_Blinkers.IsInList(view))
        m_Blinkers.RemoveItem(view);
    if (m_Blinkers.GetCount() == 0 && !m_HardwareDriven)
        RemoveTimer(kXBlinkTimer);
}

void XSynchBlinker::SetBlinkValueFromHardware(bool phase)
{
    // Only a change of phase posts a message, so repeated equal reports cause no repaint.
    if (phase == m_BlinkPhase.load())
        return;
    m_BlinkPhase.store(phase);
    PostMessage(kXMsgBlink);
}

void XSynchBlinker::TimerPulse(int timerId)
{
    if (timerId != kXBlinkTimer)
        return;
    m_BlinkPhase.store(!m_BlinkPhase.load());
    repaintAll();
}

void XSynchBlinker::ReceiveMessage(XMessage* message)
{
    if (message == nullptr || message->GetCode() != kXMsgBlink) {
        XQView::ReceiveMessage(message);
        return;
    }
    // The first blink message that arrives while views are listed stops the timer for good. With
    // no views listed the timer is not running and the mode stays as it is, so a later AddBlinker
    // still starts the timer.
    if (!m_HardwareDriven && m_Blinkers.GetCount() != 0) {
        RemoveTimer(kXBlinkTimer);
        m_HardwareDriven = true;
    }
    repaintAll();
}

void XSynchBlinker::repaintAll()
{
    for (int32_t i = 0; i < m_Blinkers.GetCount(); ++i)
        if (XQView* view = m_Blinkers.GetItem(i))
            view->Invalidate(view->GetBounds(true));
}
