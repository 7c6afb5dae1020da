/*
 * Drives and inspects windows on an X display for tests, mostly by handing each call to an XUser
 * held for the finder's whole life, which finds windows by title, sends input and reads window
 * properties. Two helpers open connections of their own through Xlib loaded at run time by
 * X11Library: RootWatch listens on the root window for minimise requests, and CornerFrame takes a
 * window into a hidden frame as a window manager would. WaitForMinimiseRequest returns false
 * unless WatchMinimiseRequests has set up a watch first. WindowManagerOutput is empty until
 * StartWindowManager has made a manager.
 */
#include "ShownWindow.h"

#include "tests/tvl_cpl/WindowManager.h"
#include "tests/tvl_cpl/XUser.h"

#include <chrono>
#include <thread>

namespace {

// Xlib, loaded for a connection of the test's own beside the toolkit's.
class X11Library
{
public:
    // A failed load leaves m_Handle null; every get then returns false, so the helpers end up
    // unusable instead of calling through null pointers.
    X11Library() : m_Handle(dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL)) {}
    ~X11Library()
    {
        if (m_Handle)
            dlclose(m_Handle);
    }
    X11Library(X11Library const&) = delete;
    X11Library& operator=(X11Library const&) = delete;

    // Stores the symbol cast to the function-pointer type F, which must match the real Xlib
    // signature because reinterpret_cast checks nothing; on a missing library or symbol, function
    // is set to null and false is returned.
    template <class F>
    bool get(char const* name, F& function) const
    {
        function = m_Handle ? reinterpret_cast<F>(dlsym(m_Handle, name)) : nullptr;
        return function != nullptr;
    }

private:
    void* m_Handle;
};

}  // namespace

// A display connection of its own that hears what windows send the root window: a request
// to be minimised is a WM_CHANGE_STATE message to the root with IconicState.
class ShownWindowFinder::RootWatch
{
public:
    explicit RootWatch(std::string const& display)
    {
        // Any missing symbol or failed open returns early with m_Display still null, so Usable
        // reports false.
        if (!m_X11.get("XOpenDisplay", m_Open) || !m_X11.get("XCloseDisplay", m_Close) ||
            !m_X11.get("XDefaultRootWindow", m_Root) || !m_X11.get("XSelectInput", m_SelectInput) ||
            !m_X11.get("XSync", m_Sync) || !m_X11.get("XPending", m_Pending) || !m_X11.get("XNextEvent", m_NextEvent) ||
            !m_X11.get("XInternAtom", m_InternAtom))
            return;
        m_Display = m_Open(display.c_str());
        if (!m_Display)
            return;
        m_ChangeState = m_InternAtom(m_Display, "WM_CHANGE_STATE", False);
        // Selecting SubstructureNotifyMask on the root is what makes client messages sent to the
        // root with that mask reach this connection.
        m_SelectInput(m_Display, m_Root(m_Display), SubstructureNotifyMask);
        // The round trip puts the selection in place before the constructor returns, so a request
        // sent right afterwards is not missed.
        m_Sync(m_Display, False);
    }
    ~RootWatch()
    {
        if (m_Display)
            m_Close(m_Display);
    }
    bool Usable() const { return m_Display != nullptr; }

    // Whether `window` asked to be minimised, within ms.
    bool WaitForIconify(Window window, int ms)
    {
        // Drains every queued event, discarding the ones that do not match, then sleeps 20 ms and
        // tries again until the deadline; with ms 0 the queue is still checked once. Events read
        // here are consumed, so a later call will not see them.
        auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            while (m_Pending(m_Display) > 0) {
                XEvent event;
                m_NextEvent(m_Display, &event);
                if (event.type == ClientMessage && event.xclient.message_type == m_ChangeState &&
                    event.xclient.window == window && event.xclient.data.l[0] == IconicState)
                    return true;
            }
            // The deadline is checked only after the queue is empty, so a matching event already
            // queued is found even when time is up.
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    X11Library m_X11;
    Display* m_Display = nullptr;
    Atom m_ChangeState = 0;
    Display* (*m_Open)(char const*) = nullptr;
    int (*m_Close)(Display*) = nullptr;
    Window (*m_Root)(Display*) = nullptr;
    int (*m_SelectInput)(Display*, Window, long) = nullptr;
    int (*m_Sync)(Display*, Bool) = nullptr;
    int (*m_Pending)(Display*) = nullptr;
    int (*m_NextEvent)(Display*, XEvent*) = nullptr;
    Atom (*m_InternAtom)(Display*, char const*, Bool) = nullptr;
};

// A display connection of its own that does what a window manager does first when it takes
// a window that shows: it makes a frame in the corner of the screen, not shown, and puts the
// window into it, then moves it down by `titleBar` within the frame (a real ConfigureNotify,
// as the frame's title bar comes above the window); the window waits there, off the screen,
// until the frame goes with the connection.
class ShownWindowFinder::CornerFrame
{
public:
    // The frame is created at the root's corner, 1 by 1 with no border, and never mapped, so the
    // window inside it stays off the screen.
    CornerFrame(std::string const& display, Window window, int titleBar)
    {
        Display* (*open)(char const*) = nullptr;
        Window (*root)(Display*) = nullptr;
        Window (*create)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long, unsigned long) =
            nullptr;
        int (*reparent)(Display*, Window, Window, int, int) = nullptr;
        int (*move)(Display*, Window, int, int) = nullptr;
        int (*sync)(Display*, Bool) = nullptr;
        if (!m_X11.get("XOpenDisplay", open) || !m_X11.get("XCloseDisplay", m_Close) ||
            !m_X11.get("XDefaultRootWindow", root) || !m_X11.get("XCreateSimpleWindow", create) ||
            !m_X11.get("XReparentWindow", reparent) || !m_X11.get("XMoveWindow", move) || !m_X11.get("XSync", sync))
            return;
        m_Display = open(display.c_str());
        if (!m_Display)
            return;
        // Done stays false if a symbol or the display is missing; once the display is open, the
        // steps below run without checks.
        Window const frame = create(m_Display, root(m_Display), 0, 0, 1, 1, 0, 0, 0);
        reparent(m_Display, window, frame, 0, 0);
        // A titleBar of 0 skips the move, so the window only gets the reparent and no extra
        // ConfigureNotify.
        if (titleBar != 0)
            move(m_Display, window, 0, titleBar);
        // Flushes the reparent and move to the server before Done is set, so the window's own
        // client can see them once the constructor returns.
        sync(m_Display, False);
        m_Done = true;
    }
    ~CornerFrame()
    {
        if (m_Display)
            m_Close(m_Display);
    }
    bool Done() const { return m_Done; }

private:
    X11Library m_X11;
    Display* m_Display = nullptr;
    int (*m_Close)(Display*) = nullptr;
    bool m_Done = false;
};

// The display name is kept so RootWatch, CornerFrame and WindowManager can open their own
// connections to the same display later.
ShownWindowFinder::ShownWindowFinder(std::string const& display)
    : m_User(std::make_unique<XUser>(display)), m_Display(display)
{
}

ShownWindowFinder::~ShownWindowFinder() = default;

bool ShownWindowFinder::Usable() const
{
    return m_User->Usable();
}

ShownWindowFinder::Place ShownWindowFinder::WaitFor(std::string const& title, int ms)
{
    XUser::Found const found = m_User->WaitForWindow(title, ms);
    Place place;
    // found is false when no window matched; the size and place fields are copied whatever they
    // hold.
    place.found = found.window != 0;
    place.x = found.x;
    place.y = found.y;
    place.width = found.width;
    place.height = found.height;
    return place;
}

bool ShownWindowFinder::WaitUntilGone(std::string const& title, int ms)
{
    return m_User->WaitUntilGone(title, ms);
}

void ShownWindowFinder::Cover(int x, int y, int width, int height)
{
    m_Cover = m_User->Cover(x, y, width, height);
}

// Polls with a zero wait every 50 ms, comparing the window with the one made by the latest Cover
// call; the window may appear and rise within the same ms.
bool ShownWindowFinder::WaitUntilAboveCover(std::string const& title, int ms)
{
    auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        XUser::Found const found = m_User->WaitForWindow(title, 0);
        if (found.window != 0 && m_User->IsAbove(found.window, m_Cover))
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool ShownWindowFinder::Move(std::string const& title, int x, int y)
{
    // Looks only once (wait 0), so false means no window with that title exists at this moment.
    XUser::Found const found = m_User->WaitForWindow(title, 0);
    if (found.window == 0)
        return false;
    m_User->Move(found.window, x, y);
    return true;
}

bool ShownWindowFinder::Focus(std::string const& title)
{
    XUser::Found const found = m_User->WaitForWindow(title, 0);
    if (found.window == 0)
        return false;
    m_User->Focus(found.window);
    return true;
}

void ShownWindowFinder::PressAltF3()
{
    m_User->Chord(XK_Alt_L, XK_F3);
}

void ShownWindowFinder::PressEscape()
{
    m_User->Key(XK_Escape);
}

void ShownWindowFinder::PressKey(unsigned long keysym, bool shift)
{
    m_User->Key(keysym, shift);
}

void ShownWindowFinder::PressChord(unsigned long modifier, unsigned long keysym)
{
    m_User->Chord(modifier, keysym);
}

bool ShownWindowFinder::AwayAndBack(std::string const& title, std::vector<unsigned long> const& letGo,
                                    std::vector<unsigned long> const& pressed)
{
    XUser::Found const found = m_User->WaitForWindow(title, 0);
    // The keysym lists are converted element by element to KeySym for XUser.
    return found.window != 0 && m_User->AwayAndBack(found.window, std::vector<KeySym>(letGo.begin(), letGo.end()),
                                                    std::vector<KeySym>(pressed.begin(), pressed.end()));
}

void ShownWindowFinder::LetGoOf(unsigned long keysym)
{
    m_User->Hold(keysym, false);
}

void ShownWindowFinder::MovePointer(int x, int y)
{
    m_User->Point(x, y);
}

void ShownWindowFinder::PrepareCloseRequests()
{
    m_User->PrepareCloseRequests();
}

bool ShownWindowFinder::RequestClose(std::string const& title, int ms)
{
    // Unlike the overload taking a window id, this one waits up to ms for the title and returns
    // false if none appears.
    XUser::Found const found = m_User->WaitForWindow(title, ms);
    if (found.window == 0)
        return false;
    m_User->RequestClose(found.window);
    return true;
}

void ShownWindowFinder::Click(int x, int y)
{
    m_User->Click(x, y);
}

void ShownWindowFinder::PressUp()
{
    m_User->Key(XK_Up);
}

std::vector<uint32_t> ShownWindowFinder::Pixels(int x, int y, int width, int height)
{
    return m_User->Pixels(x, y, width, height);
}

bool ShownWindowFinder::WatchMinimiseRequests()
{
    // Each call replaces the previous watch and its connection; requests sent before the new
    // connection is open are not heard.
    m_RootWatch = std::make_unique<RootWatch>(m_Display);
    return m_RootWatch->Usable();
}

bool ShownWindowFinder::WaitForMinimiseRequest(std::string const& title, int ms)
{
    XUser::Found const found = m_User->WaitForWindow(title, ms);
    // The same ms bounds both the search for the window and the wait for the request, so the whole
    // call can take about twice ms.
    return found.window != 0 && m_RootWatch && m_RootWatch->WaitForIconify(found.window, ms);
}

void ShownWindowFinder::Drag(int x, int y, int toX, int toY)
{
    m_User->Drag(x, y, toX, toY);
}

bool ShownWindowFinder::WindowManagerAvailable()
{
    return WindowManager::Available();
}

bool ShownWindowFinder::StartWindowManager(std::string const& folder, int ms)
{
    m_Manager = std::make_unique<WindowManager>(m_Display, folder, *m_User, ms);
    return m_Manager->Ready();
}

std::string ShownWindowFinder::WindowManagerOutput() const
{
    return m_Manager ? m_Manager->Output() : std::string();
}

unsigned long ShownWindowFinder::WindowOf(std::string const& title, int ms)
{
    // Returns 0 when no window with the title appears within ms.
    return m_User->WaitForWindow(title, ms).window;
}

bool ShownWindowFinder::Shown(unsigned long window)
{
    return m_User->ManagerShows(window);
}

bool ShownWindowFinder::Minimised(unsigned long window)
{
    return m_User->ManagerMinimised(window);
}

std::vector<std::string> ShownWindowFinder::Atoms(unsigned long window, std::string const& property)
{
    return m_User->AtomsProperty(window, property);
}

std::vector<long> ShownWindowFinder::Numbers(unsigned long window, std::string const& property)
{
    return m_User->Numbers(window, property);
}

unsigned long ShownWindowFinder::TransientFor(unsigned long window)
{
    return m_User->TransientFor(window);
}

bool ShownWindowFinder::IsAbove(unsigned long upper, unsigned long lower)
{
    return m_User->IsAbove(upper, lower);
}

void ShownWindowFinder::AskWindowManager(unsigned long window, std::string const& message,
                                         std::vector<long> const& data)
{
    m_User->AskWindowManager(window, message, data);
}

void ShownWindowFinder::RequestClose(unsigned long window)
{
    m_User->RequestClose(window);
}

bool ShownWindowFinder::TakeIntoUnplacedFrame(unsigned long window, int titleBar)
{
    // Replacing an earlier frame destroys it, closing its connection; the new frame lasts until
    // the next call or the finder's end.
    m_CornerFrame = std::make_unique<CornerFrame>(m_Display, window, titleBar);
    return m_CornerFrame->Done();
}

bool ShownWindowFinder::WindowManagerCaughtUp(int ms)
{
    return m_User->WindowManagerCaughtUp(ms);
}
