#pragma once
// The process's loop for programs with windows. The toolkit's message loop is the only
// loop; after every batch of toolkit messages (one dispatch call takes every queued message
// and window-system event) the application's idle hook runs one non-waiting turn of the
// application looper. Nothing polls: a message posted to the application's port from any
// thread wakes the toolkit's loop, and so does a toolkit timer armed for the looper's next
// due work (its earliest timer, or its idle step's next periodic work). An idle program
// wakes only for the toolkit's own timers.
//
// Every modal loop of the framework (dialogs, popup menus, file choosers) runs through
// XGuiModalStep, never through the toolkit's own modal loops, which would starve the
// application looper.

#include <cstdint>
#include <memory>

class XApplication;
class XGuiApp;
namespace juce { class Component; class JUCEApplicationBase; }

using XGuiAppFactory = juce::JUCEApplicationBase* (*)();
// A program's own word before its application is made (another copy already running, say):
// -1 to go on, else the exit code to end with at once.
using XGuiStartCheck = int (*)();

// The program's main: sets the toolkit's application entry to createApp (first, as the
// toolkit expects), starts the toolkit, makes the application, runs its start-up, the loop
// until the toolkit is asked to quit, and its shut-down. The application's exit code.
//
// A window nobody can see is no program: without a display it says so on standard error
// and ends with 1 before anything is made or written. Then the start check runs, when
// given. SIGTERM, and SIGHUP (its terminal closed), ask the application to quit as the
// session's end does, so that its shut-down runs (Ctrl-C does so through the toolkit).
//
// While it runs, the toolkit's drawing timer of every window beats once a second and
// windows are drawn after every batch of toolkit messages instead, and the tooltip window
// looks for the pointer only while it moves over the program's windows (see the source).
int XGuiMain(int argc, char* argv[], XGuiAppFactory createApp, XGuiStartCheck startCheck = nullptr);

// Called before a window goes on the desktop: under XGuiMain, slows the drawing timer the
// window will get (it follows the display's rate, which the toolkit may have read anew)
// and has the tooltip window hear the pointer over it.
void XReadyForDesktop(juce::Component& window);

// Joins the toolkit's loop to an application looper for as long as it exists: installs the
// looper's wake hook and runs the idle step after each toolkit dispatch. XGuiMain makes one;
// tests make their own. Main thread only; one at a time.
class XGuiHost
{
public:
    explicit XGuiHost(XApplication& app);
    XGuiHost(XGuiHost const&) = delete;
    XGuiHost& operator=(XGuiHost const&) = delete;
    ~XGuiHost();

    // The host of the running loop, or null.
    static XGuiHost* Current();

    // One toolkit dispatch (a whole batch; waiting for it when mayWait), then, when
    // something was dispatched, the idle step. True when something was dispatched.
    bool Step(bool mayWait);
    // Steps until the toolkit has been asked to quit.
    void Run();
    // The application's idle hook, then the toolkit wake-up for the looper's next work.
    void IdleStep();

    // For measurement: idle steps run and wake-ups requested so far.
    uint64_t CountIdleSteps() const { return m_IdleSteps; }
    uint64_t CountWakeRequests() const;

private:
    class NextWorkTimer;
    struct WakeState;

    void scheduleNextWork();

    XApplication& m_App;
    XGuiApp* m_GuiApp;
    std::shared_ptr<WakeState> m_Wake;
    std::unique_ptr<NextWorkTimer> m_Timer;
    XGuiHost* m_Previous;
    uint64_t m_IdleSteps = 0;
};

// The modal step: waits for and dispatches the next batch of toolkit messages, then runs
// the idle step. A modal loop is `while (!done && XGuiModalStep()) {}`. False once the
// toolkit has been asked to quit (the loop should end then).
bool XGuiModalStep();

// Makes the component modal (shown, in front, with focus) and runs modal steps until it
// leaves the modal state; the value it left with (0 when the program quits first).
int XRunModalLoop(juce::Component& component);

// Whether a modal window (a dialog, a message box, a chooser, a menu) holds the window: one
// is up and the window is neither it nor inside it. With a null window: whether one holds
// the program. When one does, the modal windows come to the front and take the keyboard, so
// that the user sees what waits for an answer. A window that is held neither closes nor
// ends the program: that would end the question's loop from under it.
bool XHeldByModalWindow(juce::Component const* window);
