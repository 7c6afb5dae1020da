#include "gui/views/XGuiLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <exception>
#include <optional>

#include "foundation/XThreadLock.h"
#include "gui/views/XGuiApp.h"
#include "gui/views/XNativeWindow.h"
#include "platform/common/XWindowManagerAtoms.h"
#include "runtime/XApplication.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace juce {
// Both live in the toolkit's modules without a public declaration.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
extern const char* const* juce_argv;
extern int juce_argc;
} // namespace juce

namespace {

XGuiHost* sCurrentHost = nullptr;

// JUCE draws a window only on its "vertical blank" timer, which runs at the display's
// refresh rate (100 a second where none is known) for as long as the window exists. A
// program started by XGuiMain slows that timer to one beat a second and draws instead as
// soon as something changes: after every batch of toolkit messages, since every change of
// a window's contents happens inside one.
bool sCalmDrawing = false;
constexpr double kIdleFrameRate = 1.0;

// The rate is read from the display whenever a window is made or moved, so it is set
// before each window the framework puts on the desktop.
void calmDrawingTimers()
{
    auto& displays = const_cast<juce::Displays&>(juce::Desktop::getInstance().getDisplays());
    for (auto& display : displays.displays)
        display.verticalFrequencyHz = kIdleFrameRate;
}

// Draws what waits to be drawn in every window.
void drawPendingNow()
{
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (juce::ComponentPeer* peer = juce::ComponentPeer::getPeer(i))
            peer->performAnyPendingRepaintsNow();
}

// The toolkit's tooltip window looks for the component under the pointer eight times a
// second for as long as it exists, and as a global mouse listener it has the toolkit ask
// the display for the pointer ten times a second more. Under XGuiMain it hears the
// pointer through the program's own windows instead, and looks only while the pointer has
// moved over them lately or a tip is showing: its looks are made here, at its own pace.
class TooltipRest : public juce::MouseListener, private juce::Timer
{
public:
    // Never destroyed: windows may still hold it as a listener at the end.
    static TooltipRest& Instance()
    {
        static auto* rest = new TooltipRest;
        return *rest;
    }

    // Takes over from the tooltip window's global listening and its own timer, and listens
    // to every window already on the desktop. The pointer has not moved over them yet.
    void Begin()
    {
        if (juce::TooltipWindow* tip = XGuiApp::GetTooltipWindow()) {
            juce::Desktop::getInstance().removeGlobalMouseListener(tip);
            lookingOf(*tip).stopTimer();
            if (tip->isVisible())
                activity();
        }
        for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
            if (juce::ComponentPeer* peer = juce::ComponentPeer::getPeer(i))
                Watch(peer->getComponent());
        m_LastPointer = juce::Desktop::getMousePosition();
    }

    // The program's end: no more looks.
    void End() { stopTimer(); }

    void Watch(juce::Component& window)
    {
        window.removeMouseListener(this);
        window.addMouseListener(this, true);
    }

    // A window that opens or closes under a pointer at rest has the pointer enter or leave
    // it, and the toolkit tells of a move, without the pointer moving; tips follow the
    // pointer's movements and presses only.
    void mouseEnter(juce::MouseEvent const& e) override { movement(e); }
    void mouseExit(juce::MouseEvent const& e) override { movement(e); }
    void mouseMove(juce::MouseEvent const& e) override { movement(e); }
    void mouseDrag(juce::MouseEvent const& e) override { movement(e); }
    void mouseUp(juce::MouseEvent const& e) override { activity(e); }
    // A press or a wheel turn dismisses a showing tip, as the global listener did.
    void mouseDown(juce::MouseEvent const& e) override
    {
        if (juce::TooltipWindow* tip = activity(e))
            static_cast<juce::MouseListener*>(tip)->mouseDown(e);
    }
    void mouseWheelMove(juce::MouseEvent const& e, juce::MouseWheelDetails const& wheel) override
    {
        if (juce::TooltipWindow* tip = activity(e))
            static_cast<juce::MouseListener*>(tip)->mouseWheelMove(e, wheel);
    }

private:
    static constexpr int kLookEveryMs = 123; // the tooltip window's own pace
    // The tooltip window counts the delay before a tip from its first look after the
    // pointer moved. A look that comes later than that one by the delay and two looks more
    // has shown a tip that was due; when none shows, looking rests. Counted from the
    // movement instead, looking rested before the tip was due wherever the looks came late
    // (a busy machine, the program not run for a moment): the tip never showed.
    static constexpr juce::uint32 kRestAfterFirstLookMs = XGuiApp::kTooltipDelayMs + 2 * kLookEveryMs;

    // The tooltip window's timer is a private base of it; a C-style cast is the one way
    // to reach it, and reaches exactly that base.
    static juce::Timer& lookingOf(juce::TooltipWindow& tip) { return *(juce::Timer*)(&tip); }

    // One look of the tooltip window's.
    void timerCallback() override
    {
        juce::TooltipWindow* tip = XGuiApp::GetTooltipWindow();
        if (tip == nullptr) {
            stopTimer();
            return;
        }
        // Also the time the look reads: the toolkit's cheap clock is the last one read.
        juce::uint32 const now = juce::Time::getMillisecondCounter();
        lookingOf(*tip).timerCallback();
        if (tip->isVisible()) {
            m_Looked = false;
            return;
        }
        if (!m_Looked) {
            m_Looked = true;
            m_FirstLookAt = now;
        } else if (now - m_FirstLookAt > kRestAfterFirstLookMs) {
            stopTimer();
        }
    }

    bool movedTo(juce::MouseEvent const& e)
    {
        juce::Point<int> const at = e.getScreenPosition();
        bool const moved = at != m_LastPointer;
        m_LastPointer = at;
        return moved;
    }

    void movement(juce::MouseEvent const& e)
    {
        if (movedTo(e))
            activity();
    }

    juce::TooltipWindow* activity(juce::MouseEvent const& e)
    {
        movedTo(e);
        return activity();
    }

    juce::TooltipWindow* activity()
    {
        m_Looked = false;
        juce::TooltipWindow* tip = XGuiApp::GetTooltipWindow();
        if (tip != nullptr && !isTimerRunning())
            startTimer(kLookEveryMs);
        return tip;
    }

    bool m_Looked = false; // since the last movement or press, or since a tip went
    juce::uint32 m_FirstLookAt = 0;
    juce::Point<int> m_LastPointer;
};

// Looper ticks are a 60 Hz count times 17: work due in n ticks is due after at most
// ceil(n / 17) sixtieths of a second.
int millisecondsForTicks(uint32_t ticks)
{
    uint64_t const steps = (static_cast<uint64_t>(ticks) + 16u) / 17u;
    uint64_t const ms = (steps * 1000u + 59u) / 60u + 1u;
    return static_cast<int>(std::min<uint64_t>(ms, INT_MAX));
}

// SIGTERM (a session ending, a service manager, kill) and SIGHUP (the terminal the program
// was started from closing) reach the application as the toolkit's quit request, on the
// message thread. The handler only writes a byte to a pipe
// that the toolkit's loop watches.
int sTerminationPipe[2] = {-1, -1};

void onTermination(int)
{
    int const saved = errno;
    char const byte = 1;
    (void)!write(sTerminationPipe[1], &byte, 1);
    errno = saved;
}

class TerminationRequests
{
public:
    explicit TerminationRequests(juce::JUCEApplicationBase& app)
    {
        if (pipe2(sTerminationPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        juce::LinuxEventLoop::registerFdCallback(sTerminationPipe[0], [&app](int fd) {
            char bytes[16];
            while (read(fd, bytes, sizeof bytes) > 0) {
            }
            app.systemRequestedQuit();
        });
        struct sigaction action {};
        action.sa_handler = onTermination;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (size_t i = 0; i < kSignals.size(); ++i)
            m_Installed[i] = sigaction(kSignals[i], &action, &m_Previous[i]) == 0;
    }
    ~TerminationRequests()
    {
        for (size_t i = 0; i < kSignals.size(); ++i)
            if (m_Installed[i])
                sigaction(kSignals[i], &m_Previous[i], nullptr);
        if (sTerminationPipe[0] < 0)
            return;
        juce::LinuxEventLoop::unregisterFdCallback(sTerminationPipe[0]);
        for (int& fd : sTerminationPipe) {
            close(fd);
            fd = -1;
        }
    }
    TerminationRequests(TerminationRequests const&) = delete;
    TerminationRequests& operator=(TerminationRequests const&) = delete;

private:
    static constexpr std::array<int, 2> kSignals{SIGTERM, SIGHUP};
    std::array<struct sigaction, 2> m_Previous{};
    std::array<bool, 2> m_Installed{};
};

} // namespace

// Shared with the wake-up messages in flight, which may outlive the host.
struct XGuiHost::WakeState
{
    std::atomic<bool> pending{false};
    std::atomic<uint64_t> requests{0};

    // Any thread. At most one wake-up waits in the toolkit's queue; it does nothing but end
    // the loop's wait, so that the idle step after it runs.
    static void post(std::shared_ptr<WakeState> const& state)
    {
        if (state->pending.exchange(true))
            return;
        state->requests.fetch_add(1, std::memory_order_relaxed);
        juce::MessageManager::callAsync([state] { state->pending.store(false); });
    }
};

// A toolkit timer whose only work is to make the loop dispatch when the looper's next
// timed work falls due.
class XGuiHost::NextWorkTimer : public juce::Timer
{
public:
    void timerCallback() override { stopTimer(); }
};

XGuiHost::XGuiHost(XApplication& app)
    : m_App(app),
      m_GuiApp(dynamic_cast<XGuiApp*>(&app)),
      m_Wake(std::make_shared<WakeState>()),
      m_Timer(std::make_unique<NextWorkTimer>()),
      m_Previous(sCurrentHost)
{
    std::weak_ptr<WakeState> wake = m_Wake;
    m_App.SetWakeHook([wake] {
        if (std::shared_ptr<WakeState> state = wake.lock())
            WakeState::post(state);
    });
    sCurrentHost = this;
}

XGuiHost::~XGuiHost()
{
    m_App.SetWakeHook({});
    m_Timer->stopTimer();
    sCurrentHost = m_Previous;
}

XGuiHost* XGuiHost::Current()
{
    return sCurrentHost;
}

uint64_t XGuiHost::CountWakeRequests() const
{
    return m_Wake->requests.load(std::memory_order_relaxed);
}

bool XGuiHost::Step(bool mayWait)
{
    // The display's events first, whatever else is due: a turn that took them waits for
    // nothing more.
    bool dispatched = XDispatchQueuedEvents();
    if (juce::dispatchNextMessageOnSystemQueue(dispatched || !mayWait))
        dispatched = true;
    if (!dispatched)
        return false;
    // What the events changed shows before the looper's timed work, which may be long.
    if (sCalmDrawing) {
        drawPendingNow();
        XFlushToServer();
    }
    IdleStep();
    return true;
}

void XGuiHost::Run()
{
    juce::MessageManager* toolkit = juce::MessageManager::getInstance();
    while (!toolkit->hasStopMessageBeenSent())
        Step(true);
}

void XGuiHost::IdleStep()
{
    ++m_IdleSteps;
    if (m_GuiApp != nullptr)
        m_GuiApp->idleMessageLoop();
    else
        m_App.IdleLoop();
    if (sCalmDrawing) {
        drawPendingNow();
        XFlushToServer();
    }
    scheduleNextWork();
}

void XReadyForDesktop(juce::Component& window)
{
    if (!sCalmDrawing)
        return;
    calmDrawingTimers();
    TooltipRest::Instance().Watch(window);
}

void XGuiHost::scheduleNextWork()
{
    // An exiting looper does no more turns: waking for its work would only spin.
    if (IsExiting()) {
        m_Timer->stopTimer();
        return;
    }
    uint32_t const ticks = m_App.TicksUntilNextWork();
    if (ticks == XLooper::kNoWorkScheduled) {
        m_Timer->stopTimer();
    } else if (ticks == 0) {
        m_Timer->stopTimer();
        WakeState::post(m_Wake);
    } else {
        m_Timer->startTimer(millisecondsForTicks(ticks));
    }
}

bool XGuiModalStep()
{
    juce::MessageManager* toolkit = juce::MessageManager::getInstanceWithoutCreating();
    if (toolkit == nullptr || toolkit->hasStopMessageBeenSent())
        return false;
    if (XGuiHost* host = XGuiHost::Current()) {
        host->Step(true);
    } else {
        bool const taken = XDispatchQueuedEvents();
        if (juce::dispatchNextMessageOnSystemQueue(taken) || taken)
            if (XGuiApp* app = XGuiApp::Instance())
                app->idleMessageLoop();
    }
    return !toolkit->hasStopMessageBeenSent();
}

int XRunModalLoop(juce::Component& component)
{
    struct Outcome
    {
        bool done = false;
        int result = 0;
    };
    auto outcome = std::make_shared<Outcome>();
    // Only a window on the screen can take the keyboard focus.
    bool const takeFocus = component.isOnDesktop();
    component.enterModalState(takeFocus, juce::ModalCallbackFunction::create([outcome](int result) {
                                  outcome->done = true;
                                  outcome->result = result;
                              }),
                              false);
    component.toFront(takeFocus);
    while (!outcome->done && XGuiModalStep()) {
    }
    return outcome->result;
}

bool XHeldByModalWindow(juce::Component const* window)
{
    juce::ModalComponentManager* modal = juce::ModalComponentManager::getInstanceWithoutCreating();
    if (modal == nullptr || modal->getNumModalComponents() == 0)
        return false;
    if (window != nullptr && !window->isCurrentlyBlockedByAnotherModalComponent())
        return false;
    modal->bringModalComponentsToFront(true);
    return true;
}

int XGuiMain(int argc, char* argv[], XGuiAppFactory createApp, XGuiStartCheck startCheck)
{
    // Set before the toolkit starts: it marks a stand-alone program, which gets the
    // toolkit's Ctrl-C handling.
    juce::JUCEApplicationBase::createInstance = createApp;
    juce::juce_argc = argc;
    juce::juce_argv = const_cast<char const* const*>(argv);
    // Without DISPLAY the toolkit would try the first local display on its own, which is
    // not the user's asking for one: an X program with no DISPLAY has no screen.
    char const* display = std::getenv("DISPLAY");
    bool screen = display != nullptr && *display != '\0';
    auto atoms = std::make_unique<XWindowManagerAtoms>();
    std::optional<juce::ScopedJuceInitialiser_GUI> toolkit;
    if (screen) {
        toolkit.emplace();
        screen = XScreenAvailable();
    }
    atoms.reset();
    if (!screen) {
        std::string const program = argc > 0 && argv[0] != nullptr ? argv[0] : "program";
        std::fprintf(stderr, "%s: cannot start: no display to show the window on (DISPLAY %s%s%s)\n",
                     program.substr(program.rfind('/') + 1).c_str(), display != nullptr ? "is \"" : "is not set",
                     display != nullptr ? display : "", display != nullptr ? "\"" : "");
        return 1;
    }
    if (startCheck != nullptr) {
        int const code = startCheck();
        if (code >= 0)
            return code;
    }
    sCalmDrawing = true;
    calmDrawingTimers();

    std::unique_ptr<juce::JUCEApplicationBase> app(createApp());
    if (app == nullptr)
        return 1;
    TerminationRequests terminations(*app);
    std::unique_ptr<XGuiHost> host;
    if (auto* framework = dynamic_cast<XApplication*>(app.get()))
        host = std::make_unique<XGuiHost>(*framework);
    if (!app->initialiseApp()) {
        int const code = app->shutdownApp();
        host.reset();
        sCalmDrawing = false;
        return code;
    }
    TooltipRest::Instance().Begin();
    try {
        if (host != nullptr) {
            host->Run();
        } else {
            while (!juce::MessageManager::getInstance()->hasStopMessageBeenSent())
                juce::dispatchNextMessageOnSystemQueue(false);
        }
    } catch (std::exception const& e) {
        juce::JUCEApplicationBase::sendUnhandledException(&e, __FILE__, __LINE__);
    } catch (...) {
        juce::JUCEApplicationBase::sendUnhandledException(nullptr, __FILE__, __LINE__);
    }
    int const code = app->shutdownApp();
    TooltipRest::Instance().End();
    host.reset();
    sCalmDrawing = false;
    return code;
}
