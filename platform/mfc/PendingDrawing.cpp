#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "PendingDrawing.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

// The toolkit holds a window's drawing back while the X server has not yet said that it
// took the window's last picture, and then leaves it to the window's next beat, which is a
// second apart here: typed text showed a second or more late. What the server has said by
// now is collected first (one round trip, and only when a picture is unanswered), so a
// picture it has taken no longer holds the next one back.
void AfxDrawPendingNow()
{
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    bool asked = false;
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;) {
        juce::ComponentPeer* peer = juce::ComponentPeer::getPeer(i);
        if (peer == nullptr)
            continue;
        const auto window = reinterpret_cast<::Window>(peer->getNativeHandle());
        if (windowing != nullptr && windowing->getNumPaintsPendingForWindow(window) > 0) {
            if (!asked) {
                juce::XWindowSystemUtilities::ScopedXLock lock;
                juce::X11Symbols::getInstance()->xSync(windowing->getDisplay(), False);
                asked = true;
            }
            windowing->processPendingPaintsForWindow(window);
        }
        peer->performAnyPendingRepaintsNow();
    }
    // The toolkit leaves the pictures it puts in the library's output buffer, which goes to
    // the server only when something else is sent or read: after a key nothing is, and the
    // typed text waited there for the next beat.
    if (windowing != nullptr) {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xFlush(windowing->getDisplay());
    }
    AfxDispatchQueuedEventsSoon();
}

// The toolkit reads its connection only when the descriptor says there is something to
// read. A question asked on it outside the toolkit's own reading (a sync above, the
// tray icon's docking request, a window shown from the program's queue) takes in every
// event that came with the answer, and those then wait unseen in the library's queue
// until something else arrives: a window manager's close request sat there for good.
void AfxDispatchQueuedEventsSoon()
{
    static bool posted = false;  // the message thread's own
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    if (posted || windowing == nullptr || windowing->getDisplay() == nullptr)
        return;
    int queued = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        queued = XEventsQueued(windowing->getDisplay(), QueuedAlready);
    }
    if (queued == 0)
        return;
    posted = true;
    juce::MessageManager::callAsync([] {
        posted = false;
        if (auto* windows = juce::XWindowSystem::getInstanceWithoutCreating())
            if (::Display* display = windows->getDisplay())
                juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(XConnectionNumber(display));
    });
}
