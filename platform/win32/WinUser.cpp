/*
 * Keeps a per-process model of windows, message queues, timers and focus behind the Windows
 * user-interface calls the panel uses, all in one shared State guarded by a single mutex. Each
 * window belongs to the thread that created it. Posted messages, queued calls, timer ticks and
 * typed keys go into that thread's queue, and PeekMessageA, GetMessageA or winuser::PumpMessages
 * take them out and run the window procedure on that thread. Window procedures, observers and
 * hooks are called with the lock released, so they may call back into these functions. Titled
 * top-level windows are published as endpoints that other processes reach through FindWindowA,
 * whose handles are recorded as remotes; calls on such handles become requests, which ServeRemote
 * answers.
 */
#include "WinUser.h"

#include "DeviceNotify.h"
#include "Kernel32.h"
#include "Shell.h"
#include "platform/common/WindowEndpoint.h"
#include "WinUserState.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

// The state is allocated once and never destroyed, so calls made during static destruction still
// find it.
winuser_detail::State& winuser_detail::UserState()
{
    static State* state = new State;
    return *state;
}

namespace {

using namespace winuser_detail;

State& S()
{
    return UserState();
}

// Gives each thread a small number, starting at 1, the first time it asks. Window ownership and
// queues are keyed by this number, not by the system's thread id.
DWORD ThisThread()
{
    static std::atomic<DWORD> next{1};
    thread_local DWORD id = next++;
    return id;
}

// Milliseconds for timers. The clock set with winuser::SetClock is used when there is one, else
// the steady clock. The function is copied under the lock and called outside it, so a clock may
// call into this file without deadlocking on the non-recursive mutex.
uint64_t Now()
{
    std::function<uint64_t()> clock;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        clock = S().clock;
    }
    if (clock)
        return clock();
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// ShowWindow without the care for a window's way back (see there).
BOOL ShowWindowNow(HWND window, int command);

// The caller must hold S().lock. Unknown handles give null, and so do remote ones, because they
// live in s.remotes, not s.windows.
Window* Find(State& s, HWND handle)
{
    auto it = s.windows.find(handle);
    return it == s.windows.end() ? nullptr : it->second.get();
}

// The caller holds the lock. Passing an empty folder to SetEndpointFolder clears
// endpointFolderSet, which returns lookups to the runtime folder.
std::string EndpointFolder(State& s)
{
    // Looked up each time: the user's runtime folder may appear after start-up.
    return s.endpointFolderSet ? s.endpointFolder : OrvUserRuntimeFolder();
}

// Tells a waiting loop that the given thread has new work. Without a hook, a waiting
// MsgWaitForMultipleObjects still notices it, because it polls every millisecond.
void Wake(DWORD thread)
{
    std::function<void(DWORD)> hook;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        hook = S().wakeHook;
    }
    if (hook)
        hook(thread);
}

// The pointer is read under the lock but used after the lock is released. The observer must
// therefore stay alive until SetWindowObserver replaces it.
winuser::WindowObserver* Observer()
{
    std::lock_guard<std::mutex> guard(S().lock);
    return S().observer;
}

winuser::MenuBarKeys* MenuBarKeysOf()
{
    std::lock_guard<std::mutex> guard(S().lock);
    return S().menuBarKeys;
}

// Reports a visible change to a window (style, title, size, focus) to the observer so it can be
// drawn again.
void NotifyChanged(HWND window)
{
    if (auto* observer = Observer())
        observer->WindowChanged(window);
}

// Queues an entry for the window's thread; false when the window does not exist.
bool Enqueue(HWND window, Queued entry)
{
    DWORD thread = 0;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        Window* w = Find(S(), window);
        if (!w)
            return false;
        thread = w->thread;
        // The handle is stamped here, so callers need not set it. The entry goes to the owner
        // thread's queue, not the caller's, which is how a post from another thread reaches the
        // window.
        entry.msg.hwnd = window;
        S().queues[thread].messages.push_back(std::move(entry));
    }
    // The wake happens after the lock is released, because the hook runs without it.
    Wake(thread);
    return true;
}

// Sends one request to another process's window, through the door path FindWindowA recorded.
// Returns FALSE without setting an error when the handle is not remote, and sets
// ERROR_INVALID_WINDOW_HANDLE when sending fails. A reply, if any, is written to reply.
BOOL RemoteRequest(HWND window, uint32_t op, UINT message, WPARAM wParam, uint32_t* reply)
{
    std::string path;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        auto it = S().remotes.find(window);
        if (it == S().remotes.end())
            return FALSE;
        path = it->second;
    }
    // wParam is cut to 32 bits here, which is why PostMessageA refuses larger values for remote
    // windows.
    WindowEndpoint::Request request{op, message, static_cast<uint32_t>(wParam)};
    if (!WindowEndpoint::Send(path, request, reply)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

bool IsRemote(HWND window)
{
    std::lock_guard<std::mutex> guard(S().lock);
    return S().remotes.count(window) != 0;
}

// Answers other processes' requests for one of our windows. The window may be gone by
// the time a request arrives; everything is looked up again.
uint32_t ServeRemote(HWND window, const WindowEndpoint::Request& request)
{
    // May run on a thread other than the window's. Requests that must run the window procedure are
    // therefore queued to the window's thread with Enqueue, and everything else is read under the
    // lock.
    switch (request.op) {
    case WindowEndpoint::kPing: {
        // A window is there for other processes once its thread's message loop runs: until
        // then its program is still starting, and would undo what another process asked
        // (a start-up that hides or minimises its window after a request to show it).
        std::lock_guard<std::mutex> guard(S().lock);
        Window* w = Find(S(), window);
        return w && S().queues[w->thread].looping ? 1 : 0;
    }
    case WindowEndpoint::kPost: {
        // Only what the window said it takes from other processes; anything else could
        // make it act on values it trusts as its own.
        bool accepted = false;
        {
            std::lock_guard<std::mutex> guard(S().lock);
            if (Window* w = Find(S(), window))
                accepted = std::find(w->remotePosts.begin(), w->remotePosts.end(),
                                     std::make_pair(static_cast<UINT>(request.message),
                                                    static_cast<WPARAM>(request.wParam))) !=
                           w->remotePosts.end();
        }
        // The lParam is 0 and the window is local in this process, so PostMessageA simply queues
        // the message for the window's thread.
        return accepted && PostMessageA(window, request.message, request.wParam, 0) ? 1 : 0;
    }
    case WindowEndpoint::kShow: {
        // Another process may bring the window up, not hide or otherwise change it.
        const int command = static_cast<int>(request.wParam);
        // For example, SW_HIDE or SW_MINIMIZE from another process gets reply 0 and changes
        // nothing.
        if (command != SW_SHOW && command != SW_RESTORE && command != SW_SHOWNORMAL)
            return 0;
        Queued entry;
        // ShowWindow runs on the window's thread when the entry is taken, so WM_SHOWWINDOW reaches
        // the procedure there.
        entry.action = [window, command] { ShowWindow(window, command); };
        return Enqueue(window, std::move(entry)) ? 1 : 0;
    }
    case WindowEndpoint::kForeground: {
        Queued entry;
        entry.action = [window] { SetForegroundWindow(window); };
        return Enqueue(window, std::move(entry)) ? 1 : 0;
    }
    case WindowEndpoint::kIsIconic:
        // Answered directly, because IsIconic only reads the style under the lock.
        return IsIconic(window) ? 1 : 0;
    default:
        return 0;
    }
}

// Top-level windows with a title are reachable from other processes of the user.
void UpdateEndpoint(HWND handle)
{
    // Any existing endpoint is taken off first. A title change therefore republishes under the new
    // name, and a window whose title becomes empty loses its endpoint.
    std::unique_ptr<WindowEndpoint> old;
    std::string folder, title;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        Window* w = Find(S(), handle);
        if (!w)
            return;
        old = std::move(w->endpoint);
        w->endpointProblem.clear();
        if ((w->style & WS_CHILD) || w->title.empty())
            return;
        folder = EndpointFolder(S());
        title = w->title;
    }
    old.reset();  // joins its thread outside the lock
    std::string why;
    // Publishing happens without the lock. If the window is destroyed meanwhile, the new endpoint
    // is not stored and is dropped after the lock is released when this function returns.
    auto endpoint = WindowEndpoint::Publish(
        folder, title, [handle](const WindowEndpoint::Request& r) { return ServeRemote(handle, r); }, &why);
    std::lock_guard<std::mutex> guard(S().lock);
    if (Window* w = Find(S(), handle)) {
        w->endpoint = std::move(endpoint);
        // Holds the reason Publish gave when it failed; WindowDoorProblem reads it back.
        w->endpointProblem = w->endpoint ? std::string() : why;
    }
}

// Keeps the device-change record behind a taken message alive while its procedure runs.
// DispatchMessageA releases it afterwards.
thread_local std::shared_ptr<std::vector<uint8_t>> tCurrentPayload;
// The modifiers of the last key message the thread took, as GetKeyState reports them.
thread_local UINT tKeyModifiers = 0;

}  // namespace

// ---- Window classes and windows -----------------------------------------------------

WORD RegisterClassA(const WNDCLASSA* windowClass)
{
    // A class needs a name and a procedure; otherwise nothing is registered and 0 is returned.
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> guard(S().lock);
    // Registering a name again replaces the procedure only for windows created afterwards, because
    // each window copies its procedure at creation.
    S().classes[windowClass->lpszClassName] = windowClass->lpfnWndProc;
    // The result is the count of registered names. For example, registering A, then B, then A
    // again returns 1, 2, 2.
    return static_cast<WORD>(S().classes.size());
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param)
{
    HWND handle = nullptr;
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        auto cls = S().classes.find(className ? className : "");
        // Creation fails when the class name is unknown (a null name is looked up as empty) or
        // when the parent is not a local window, so a remote handle cannot be a parent.
        if (cls == S().classes.end() || (parent && !Find(S(), parent))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        proc = cls->second;
        auto w = std::make_unique<Window>();
        handle = NewHandle<HWND>(S());
        w->handle = handle;
        w->proc = proc;
        w->className = className;
        w->title = windowName ? windowName : "";
        w->style = style;
        w->exStyle = exStyle;
        // A child keeps its parent. A top-level window given a parent is owned instead, by the top
        // of that parent's child chain. For example, passing a button inside dialog D makes D the
        // owner.
        if (style & WS_CHILD) {
            w->parent = parent;
        } else if (parent) {
            HWND owner = parent;
            for (Window* p = Find(S(), parent); p && p->parent; p = Find(S(), p->parent))
                owner = p->parent;
            w->owner = owner;
        }
        // For a child, the menu argument carries its control id, which GetDlgItem and GetDlgCtrlID
        // read back. Top-level windows get id 0.
        w->id = (style & WS_CHILD) ? static_cast<int>(reinterpret_cast<intptr_t>(menu)) : 0;
        // Each coordinate is defaulted on its own: CW_USEDEFAULT gives a width of 400, a height of
        // 300, and 0 for x or y.
        int cx = width == CW_USEDEFAULT ? 400 : width;
        int cy = height == CW_USEDEFAULT ? 300 : height;
        int left = x == CW_USEDEFAULT ? 0 : x;
        int top = y == CW_USEDEFAULT ? 0 : y;
        w->rect = RECT{left, top, left + cx, top + cy};
        // The creating thread owns the window. Its messages queue there, and SendMessageA and
        // DestroyWindow accept calls only from that thread.
        w->thread = ThisThread();
        S().windows[handle] = std::move(w);
    }
    // The observer hears of the window before WM_CREATE, so changes made during creation reach it
    // too.
    if (auto* observer = Observer())
        observer->WindowCreated(handle);

    // The fields follow CREATESTRUCTA order, from lpCreateParams to dwExStyle.
    CREATESTRUCTA create{param, instance, menu, parent, height, width, y, x,
                         static_cast<LONG>(style), windowName, className, exStyle};
    // A procedure that answers -1 to WM_CREATE refuses the window. It is destroyed (WM_DESTROY and
    // WM_NCDESTROY are sent), null is returned, and no endpoint is published.
    if (proc(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    // Published only after WM_CREATE succeeded, so the endpoint exists only for windows that
    // accepted creation.
    UpdateEndpoint(handle);
    return handle;
}

BOOL DestroyWindow(HWND window)
{
    WNDPROC proc = nullptr;
    std::vector<HWND> children;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        Window* w = Find(S(), window);
        // Only the owning thread may destroy a window. Any other thread gets
        // ERROR_INVALID_WINDOW_HANDLE.
        if (!w || w->thread != ThisThread()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        proc = w->proc;
        // Only direct children are collected here. Each recursive DestroyWindow gathers its own
        // children, so the whole tree goes, and each child's destruction falls between its
        // parent's WM_DESTROY and WM_NCDESTROY.
        for (auto& entry : S().windows)
            if (entry.second->parent == window)
                children.push_back(entry.first);
    }
    // Hides without ShowWindow's minimise fallback, so a window with a tray icon really is hidden.
    // Its procedure gets WM_SHOWWINDOW FALSE if it was visible.
    ShowWindowNow(window, SW_HIDE);
    proc(window, WM_DESTROY, 0, 0);
    for (HWND child : children)
        DestroyWindow(child);
    proc(window, WM_NCDESTROY, 0, 0);

    std::unique_ptr<Window> dead;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        auto it = S().windows.find(window);
        if (it != S().windows.end()) {
            dead = std::move(it->second);
            S().windows.erase(it);
        }
        // Entries still queued for the window are dropped from every thread's queue. The window
        // also stops being the foreground window or any thread's focus, so no later lookup hands
        // out the dead handle.
        for (auto& queue : S().queues) {
            auto& m = queue.second.messages;
            m.erase(std::remove_if(m.begin(), m.end(),
                                   [window](const Queued& q) { return q.msg.hwnd == window; }),
                    m.end());
        }
        if (S().foreground == window)
            S().foreground = nullptr;
        for (auto& queue : S().queues)
            if (queue.second.focus == window)
                queue.second.focus = nullptr;
    }
    dead.reset();  // closes its endpoint outside the lock
    // Observers hear of the destruction last, after the handle no longer resolves.
    if (auto* observer = Observer())
        observer->WindowDestroyed(window);
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    std::lock_guard<std::mutex> guard(S().lock);
    // Remote handles from FindWindowA count as windows; nothing here checks that their process is
    // still there.
    return Find(S(), window) != nullptr || S().remotes.count(window) != 0;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // WM_CLOSE destroys the window, so a procedure that wants to stay open must handle WM_CLOSE
    // itself.
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are masked off before matching, because the SC_
        // values use only the upper bits.
        switch (wParam & 0xFFF0u) {
        // SC_CLOSE is posted as WM_CLOSE rather than handled at once, so the close happens from
        // the message loop after the current message returns.
        case SC_CLOSE:
            PostMessageA(window, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(window, SW_MINIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(window, SW_RESTORE);
            return 0;
        case SC_KEYMENU:
            // lParam carries the lowercase letter typed with Alt, or 0 for F10, as sent from the
            // WM_SYSKEYDOWN case below. A disabled window ignores it.
            if (auto* keys = MenuBarKeysOf(); keys && IsWindowEnabled(window))
                keys->Enter(window, static_cast<UINT>(lParam));
            return 0;
        default:
            return 0;
        }
    case WM_SYSKEYDOWN: {
        // Alt with a letter or digit, and F10 alone, go to the menu bar of the window the
        // focus lies in, when nothing before took them (accelerators, the control).
        const bool alt = GetKeyState(VK_MENU) < 0, shift = GetKeyState(VK_SHIFT) < 0,
                   control = GetKeyState(VK_CONTROL) < 0;
        const bool alnum = (wParam >= 'A' && wParam <= 'Z') || (wParam >= '0' && wParam <= '9');
        UINT letter = 0;
        // For example, Alt+F gives letter 'f', plain F10 gives letter 0, and Alt+Ctrl+F or
        // Shift+F10 end here with 0 and open nothing.
        if (alt && !control && alnum)
            letter = static_cast<UINT>(wParam >= 'A' && wParam <= 'Z' ? wParam - 'A' + 'a' : wParam);
        else if (wParam != VK_F10 || alt || shift || control)
            return 0;
        HWND top = window;
        // Follows child links only, up to the window at the top of the chain; owners are not
        // followed.
        while (HWND parent = GetParent(top))
            top = parent;
        SendMessageA(top, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(letter));
        return 0;
    }
    case WM_SETTEXT:
        // The title is stored through SetWindowTextA, which also republishes the endpoint; its
        // TRUE or FALSE is the result.
        return SetWindowTextA(window, reinterpret_cast<LPCSTR>(lParam));
    default:
        return 0;
    }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null procedure gives 0 without calling anything.
    return proc ? proc(window, message, wParam, lParam) : 0;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index)
{
    std::lock_guard<std::mutex> guard(S().lock);
    Window* w = Find(S(), window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Only four indices are known. Any other index sets ERROR_INVALID_PARAMETER and returns 0,
    // which looks like a stored 0 unless GetLastError is read.
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_USERDATA:
        return w->userData;
    case GWLP_ID:
        return w->id;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value)
{
    LONG_PTR old = 0;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        Window* w = Find(S(), window);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        switch (index) {
        case GWL_STYLE:
            old = static_cast<LONG_PTR>(w->style);
            // The style is stored directly; no WM_SHOWWINDOW or other message is sent. Only the
            // observer is told, and only when the value differs.
            w->style = static_cast<DWORD>(value);
            if (old == value)
                return old;
            break;
        case GWL_EXSTYLE:
            old = static_cast<LONG_PTR>(w->exStyle);
            w->exStyle = static_cast<DWORD>(value);
            if (old == value)
                return old;
            break;
        case GWLP_USERDATA:
            // User data and id changes return at once, without telling the observer.
            old = w->userData;
            w->userData = value;
            return old;
        case GWLP_ID:
            old = w->id;
            w->id = static_cast<int>(value);
            return old;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
    }
    NotifyChanged(window);
    return old;
}

LONG GetWindowLongA(HWND window, int index)
{
    return static_cast<LONG>(GetWindowLongPtrA(window, index));
}

LONG SetWindowLongA(HWND window, int index, LONG value)
{
    // Style words are widened without sign extension. A LONG style of 0x80000000 thus stays
    // 0x80000000 and can compare equal to the stored DWORD in SetWindowLongPtrA; other indices
    // keep their sign.
    LONG_PTR wide = (index == GWL_STYLE || index == GWL_EXSTYLE)
                        ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                        : static_cast<LONG_PTR>(value);
    return static_cast<LONG>(SetWindowLongPtrA(window, index, wide));
}

BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    {
        std::lock_guard<std::mutex> guard(S().lock);
        Window* w = Find(S(), window);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        std::string value = text ? text : "";
        // Setting the same title does nothing more: the endpoint is not republished and the
        // observer is not told.
        if (w->title == value)
            return TRUE;
        w->title = value;
    }
    // Republished under the new title, so FindWindowA in other processes finds the window by that
    // name.
    UpdateEndpoint(window);
    NotifyChanged(window);
    return TRUE;
}

int GetWindowTextA(HWND window, LPSTR buffer, int size)
{
    std::lock_guard<std::mutex> guard(S().lock);
    Window* w = Find(S(), window);
    // An unknown window is copied out as an empty title.
    return CopyTextOut(w ? w->title : std::string(), buffer, size);
}

int GetWindowTextLengthA(HWND window)
{
    std::lock_guard<std::mutex> guard(S().lock);
    Window* w = Find(S(), window);
    return w ? static_cast<int>(w->title.size()) : 0;
}

namespace {

// A window whose icon in the notification area is its way back: hidden where the desktop
// has no such area, it would leave a program nobody can reach.
bool ReachableOnlyThroughItsIcon(HWND window)
{
    // Child windows are hidden as asked; only top-level windows can get the fallback. For an
    // unknown window the style reads 0, so it does not count as a child.
    if (GetWindowLongA(window, GWL_STYLE) & WS_CHILD)
        return false;
    return shell::HasTrayIcon(window) && !shell::NotificationAreaPresent();
}

}  // namespace

BOOL ShowWindow(HWND window, int command)
{
    // On a remote handle the command goes to the other process, which accepts only showing
    // commands (see ServeRemote).
    if (IsRemote(window))
        return RemoteRequest(window, WindowEndpoint::kShow, 0, static_cast<WPARAM>(command),
                             nullptr);
    // For example, hiding a window that has a tray icon, on a desktop without a notification area,
    // minimises it instead.
    if (command == SW_HIDE && ReachableOnlyThroughItsIcon(window))
        command = SW_MINIMIZE;
    return ShowWindowNow(window, command);
}

namespace {

BOOL ShowWindowNow(HWND window, int command)
{
    WNDPROC proc = nullptr;
    bool wasVisible = false, changedVisible = false, changed = false;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        Window* w = Find(S(), window);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        proc = w->proc;
        wasVisible = (w->style & WS_VISIBLE) != 0;
        DWORD style = w->style;
        // SW_HIDE clears only WS_VISIBLE and keeps the minimised or maximised state. Minimising
        // also shows. SW_SHOWNORMAL and SW_RESTORE clear both size states. Any other command, such
        // as SW_SHOW or SW_SHOWNA, only sets WS_VISIBLE.
        switch (command) {
        case SW_HIDE:
            style &= ~WS_VISIBLE;
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            style |= WS_VISIBLE | WS_MINIMIZE;
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            style = (style | WS_VISIBLE) & ~(WS_MINIMIZE | WS_MAXIMIZE);
            break;
        default:
            style |= WS_VISIBLE;
            break;
        }
        changedVisible = ((style & WS_VISIBLE) != 0) != wasVisible;
        changed = style != w->style;
        w->style = style;
    }
    // WM_SHOWWINDOW is sent only when visibility flips, with wParam TRUE when the window became
    // visible. Minimising an already visible window changes the style but sends nothing.
    if (changedVisible)
        proc(window, WM_SHOWWINDOW, wasVisible ? FALSE : TRUE, 0);
    if (changed)
        NotifyChanged(window);
    // As with ShowWindow on Windows, the result is whether the window was visible before, not
    // whether the call worked.
    return wasVisible ? TRUE : FALSE;
}

}  // namespace

BOOL UpdateWindow(HWND window)
{
    // No painting happens here; the result only tells whether the handle is a window, local or
    // remote.
    return IsWindow(window);
}

BOOL IsWindowVisible(HWND window)
{
    std::lock_guard<std::mutex> guard(S().lock);
    // A child is visible only when it and every window up its parent chain have WS_VISIBLE; owners
    // are not checked. If a parent handle no longer resolves, the walk ends with FALSE.
    for (Window* w = Find(S(), window); w; w = Find(S(), w->parent)) {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        if (!w->parent)
            return TRUE;
    }
    return FALSE;
}

BOOL IsIconic(HWND window)
{
    if (IsRemote(window)) {
        uint32_t reply = 0;
        // The other process answers from its own style. A failed request counts as not minimised.
        return RemoteRequest(window, WindowEndpoint::kIsIconic, 0, 0, &reply) && reply;
    }
    std::lock_guard<std::mutex> guard(S().lock);
    Window* w = Find(S(), window);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    bool wasDisabled = false;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        Window* w = Find(S(), window);
        if (!w)
            return FALSE;
        // The result is whether the window was disabled before; an unknown window gives FALSE. No
        // WM_ENABLE is sent.
        wasDisabled = (w->style & WS_DISABLED) != 0;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    if (wasDisabled == !enable)
        return wasDisabled ? TRUE : FALSE;  // nothing changed: nothing to draw again
    NotifyChanged(window);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window)
{
    std::lock_guard<std::mutex> guard(S().lock);
    Window* w = Find(S(), window);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND window)
{
    // A remote window is asked to come forward in its own process, where the request is queued to
    // its thread.
    if (IsRemote(window))
        return RemoteRequest(window, WindowEndpoint::kForeground, 0, 0, nullptr);
    {
        std::lock_guard<std::mutex> guard(S().lock);
        if (!Find(S(), window))
            return FALSE;
        // broughtToFront takes the next value of a counter that only grows. GetLastActivePopup
        // uses it to pick the most recently activated popup.
        S().foreground = window;
        Find(S(), window)->broughtToFront = ++S().frontCount;
    }
    if (auto* observer = Observer())
        observer->WindowToFront(window);
    return TRUE;
}

HWND GetForegroundWindow()
{
    std::lock_guard<std::mutex> guard(S().lock);
    return S().foreground;
}

HWND GetLastActivePopup(HWND window)
{
    std::lock_guard<std::mutex> guard(S().lock);
    // A remote handle is its own answer, because its popups are not known here.
    if (S().remotes.count(window))
        return window;
    if (!Find(S(), window))
        return nullptr;
    // Walks the owner chain for up to 64 steps, so a loop in owner links cannot hang the call.
    // Ownership at any depth counts.
    auto ownedBy = [](Window* w, HWND owner) {
        for (int depth = 0; w && w->owner && depth < 64; ++depth, w = Find(S(), w->owner))
            if (w->owner == owner)
                return true;
        return false;
    };
    HWND last = window;
    uint64_t when = 0;
    for (auto& entry : S().windows) {
        Window* w = entry.second.get();
        // Picks the visible window owned by window that was brought to front most recently. With
        // >=, a window never brought to front (value 0) can still win, and ties go to the one
        // found later. If none qualifies, window itself is returned.
        if ((w->style & WS_VISIBLE) && w->broughtToFront >= when && ownedBy(w, window)) {
            last = entry.first;
            when = w->broughtToFront;
        }
    }
    return last;
}

HWND GetParent(HWND window)
{
    std::lock_guard<std::mutex> guard(S().lock);
    Window* w = Find(S(), window);
    return w ? w->parent : nullptr;
}

HWND GetWindow(HWND window, UINT command)
{
    std::lock_guard<std::mutex> guard(S().lock);
    Window* w = Find(S(), window);
    // Only GW_OWNER is answered; any other command gives null.
    return w && command == GW_OWNER ? w->owner : nullptr;
}

HWND GetDlgItem(HWND dialog, int id)
{
    std::lock_guard<std::mutex> guard(S().lock);
    // Only direct children match. When ids repeat, the first one found is returned.
    for (auto& entry : S().windows)
        if (entry.second->parent == dialog && entry.second->id == id)
            return entry.first;
    return nullptr;
}

int GetDlgCtrlID(HWND window)
{
    std::lock_guard<std::mutex> guard(S().lock);
    Window* w = Find(S(), window);
    return w ? w->id : 0;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, UINT flags)
{
    bool moved = false;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        Window* w = Find(S(), window);
        if (!w)
            return FALSE;
        const RECT before = w->rect;
        RECT& r = w->rect;
        // Size is kept across a move and position across a resize. For example, a window at
        // 0,0,400,300 moved with SWP_NOSIZE to 50,60 becomes 50,60,450,360.
        int width = r.right - r.left, height = r.bottom - r.top;
        if (!(flags & SWP_NOMOVE)) {
            r.left = x;
            r.top = y;
        }
        if (!(flags & SWP_NOSIZE)) {
            width = cx;
            height = cy;
        }
        r.right = r.left + width;
        r.bottom = r.top + height;
        // Comparing the four edges decides whether the observer must hear of a move.
        moved = std::memcmp(&before, &r, sizeof r) != 0;
    }
    // Both flags go through ShowWindow, so hiding gets the tray fallback. SWP_SHOWWINDOW wins when
    // both flags are given.
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(window, SW_SHOWNA);
    else if (flags & SWP_HIDEWINDOW)
        ShowWindow(window, SW_HIDE);
    if (moved)
        NotifyChanged(window);
    return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL)
{
    // Nothing is stored: the region and erase flag are ignored, and the observer is told the whole
    // window changed.
    if (!IsWindow(window) || IsRemote(window))
        return FALSE;
    NotifyChanged(window);
    return TRUE;
}

HWND SetFocus(HWND window)
{
    HWND old = nullptr;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        // Null clears the focus. Focus is kept per calling thread, in its own queue, not in the
        // queue of the window's owner thread.
        if (window && !Find(S(), window)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        Queue& q = S().queues[ThisThread()];
        old = q.focus;
        // Setting the focused window again sends no messages.
        if (old == window)
            return old;
        q.focus = window;
    }
    // WM_KILLFOCUS names the new window and WM_SETFOCUS the old one. SendMessageA reaches only
    // windows of the calling thread, so a window on another thread gets neither message.
    if (old && IsWindow(old)) {
        SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
        NotifyChanged(old);
    }
    // Checked again because the WM_KILLFOCUS handler may have moved the focus elsewhere; then
    // WM_SETFOCUS is not sent.
    if (window && GetFocus() == window) {
        SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
        NotifyChanged(window);
    }
    return old;
}

HWND GetFocus()
{
    std::lock_guard<std::mutex> guard(S().lock);
    return S().queues[ThisThread()].focus;
}

int GetSystemMetrics(int index)
{
    std::lock_guard<std::mutex> guard(S().lock);
    // Only the screen size set by winuser::SetScreenSize is known; every other metric reads 0.
    switch (index) {
    case SM_CXSCREEN:
        return S().screen.x;
    case SM_CYSCREEN:
        return S().screen.y;
    default:
        return 0;
    }
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL)
{
    // The repaint flag is ignored; the observer hears of any change through SetWindowPos.
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER);
}

BOOL GetWindowRect(HWND window, LPRECT rect)
{
    std::lock_guard<std::mutex> guard(S().lock);
    Window* w = Find(S(), window);
    if (!w || !rect)
        return FALSE;
    *rect = w->rect;
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect)
{
    std::lock_guard<std::mutex> guard(S().lock);
    Window* w = Find(S(), window);
    if (!w || !rect)
        return FALSE;
    *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName)
{
    std::string folder;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        // Local top-level windows are searched first. A null class or title matches anything, so
        // two nulls return the first top-level window found.
        for (auto& entry : S().windows) {
            const Window& w = *entry.second;
            if (w.style & WS_CHILD)
                continue;
            if (className && w.className != className)
                continue;
            if (windowName && w.title != windowName)
                continue;
            return entry.first;
        }
        // Other processes are asked only by title, so a search by class alone ends here.
        if (!windowName || !*windowName)
            return nullptr;
        folder = EndpointFolder(S());
    }
    if (folder.empty())
        return nullptr;
    // Another process's window: only a live door counts.
    std::string path = WindowEndpoint::PathFor(folder, windowName);
    uint32_t alive = 0;
    // A door whose window's loop has not begun answers 0 to the ping (see ServeRemote) and is
    // treated as absent.
    if (!WindowEndpoint::Send(path, WindowEndpoint::Request{WindowEndpoint::kPing, 0, 0},
                              &alive) ||
        !alive)
        return nullptr;
    std::lock_guard<std::mutex> guard(S().lock);
    // One handle per door path, so repeated lookups of the same title return the same HWND.
    for (auto& entry : S().remotes)
        if (entry.second == path)
            return entry.first;
    HWND handle = NewHandle<HWND>(S());
    S().remotes[handle] = path;
    return handle;
}

int GetClassNameA(HWND window, LPSTR buffer, int size)
{
    std::lock_guard<std::mutex> guard(S().lock);
    Window* w = Find(S(), window);
    return CopyTextOut(w ? w->className : std::string(), buffer, size);
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    std::vector<HWND> found;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        // Breadth first: all children of parent, then all of their children, and so on.
        std::vector<HWND> level{parent};
        while (!level.empty()) {
            std::vector<HWND> next;
            for (auto& entry : S().windows)  // handles grow with creation order
                if (std::find(level.begin(), level.end(), entry.second->parent) != level.end())
                    next.push_back(entry.first);
            found.insert(found.end(), next.begin(), next.end());
            level = std::move(next);
        }
    }
    // The callback runs without the lock. Windows destroyed by earlier callbacks are skipped, and
    // returning FALSE stops the walk; the result is TRUE either way.
    for (HWND child : found)
        if (IsWindow(child) && !proc(child, lParam))
            break;
    return TRUE;
}

// ---- Messages -----------------------------------------------------------------------

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsRemote(window)) {
        // An address means nothing in another process, so none is sent.
        if (lParam != 0 || wParam > 0xFFFFFFFFu) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        uint32_t queued = 0;
        if (!RemoteRequest(window, WindowEndpoint::kPost, message, wParam, &queued))
            return FALSE;
        // A reply of 0 means the other window did not accept this message and wParam through
        // AcceptRemotePost, or its local post failed; either way it becomes ERROR_ACCESS_DENIED.
        if (!queued) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        return TRUE;
    }
    // Local posts may come from any thread; Enqueue routes them to the queue of the window's owner
    // thread.
    Queued entry;
    entry.msg.message = message;
    entry.msg.wParam = wParam;
    entry.msg.lParam = lParam;
    if (!Enqueue(window, std::move(entry))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        Window* w = Find(S(), window);
        // Sent messages run at once on the caller's stack, and only on the owning thread. A send
        // from another thread fails with ERROR_INVALID_WINDOW_HANDLE and returns 0 instead of
        // waiting.
        if (!w || w->thread != ThisThread()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        proc = w->proc;
    }
    return proc(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    DWORD thread = ThisThread();
    {
        std::lock_guard<std::mutex> guard(S().lock);
        Queue& q = S().queues[thread];
        // The quit is a flag, not a queued entry, so it is delivered only once nothing else
        // matches (see PeekMessageA). A second call just replaces the exit code.
        q.quit = true;
        q.exitCode = exitCode;
    }
    Wake(thread);
}

namespace {

// Queues WM_TIMER for every due timer of the calling thread's windows.
void QueueDueTimers()
{
    // Taken before the lock, because Now takes the lock itself.
    uint64_t now = Now();
    DWORD thread = ThisThread();
    std::lock_guard<std::mutex> guard(S().lock);
    for (auto& entry : S().windows) {
        Window& w = *entry.second;
        if (w.thread != thread)
            continue;
        for (Timer& t : w.timers) {
            // A timer whose WM_TIMER is still queued is skipped, so at most one tick per timer
            // waits at a time. The next due time counts from now, so missed ticks are not caught
            // up: with elapse 100 and due 100, a check at 350 queues one tick and sets due to 450.
            if (t.pending || now < t.due)
                continue;
            t.pending = true;
            t.due = now + t.elapse;
            Queued q;
            q.msg.hwnd = w.handle;
            q.msg.message = WM_TIMER;
            q.msg.wParam = t.id;
            // lParam carries the TIMERPROC, so DispatchMessageA can call it instead of the window
            // procedure.
            q.msg.lParam = reinterpret_cast<LPARAM>(t.proc);
            S().queues[thread].messages.push_back(std::move(q));
        }
    }
}

// Marks the calling thread's message loop as begun.
void LoopBegins()
{
    std::lock_guard<std::mutex> guard(S().lock);
    // From here on, pings from other processes for this thread's windows answer 1.
    S().queues[ThisThread()].looping = true;
}

bool TakeMessage(Queued& out, HWND window, UINT filterMin, UINT filterMax, bool remove)
{
    // Due timers are queued first, so they line up behind messages already waiting.
    QueueDueTimers();
    std::lock_guard<std::mutex> guard(S().lock);
    Queue& q = S().queues[ThisThread()];
    for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
        if (window && it->msg.hwnd != window)
            continue;
        // A filter of 0,0 admits every message; otherwise the range is inclusive at both ends.
        if ((filterMin || filterMax) &&
            (it->msg.message < filterMin || it->msg.message > filterMax))
            continue;
        // A peek without removal copies the entry and leaves it, the timer's pending flag and the
        // key modifiers untouched.
        out = *it;
        if (remove) {
            // Taking a WM_TIMER clears its timer's pending flag, so QueueDueTimers may queue the
            // next tick.
            if (out.msg.message == WM_TIMER)
                if (Window* w = Find(S(), out.msg.hwnd))
                    for (Timer& t : w->timers)
                        if (t.id == out.msg.wParam)
                            t.pending = false;
            // Key entries carry the modifiers held when they were posted. A negative value leaves
            // the thread's modifiers as they were.
            if (out.keyModifiers >= 0)
                tKeyModifiers = static_cast<UINT>(out.keyModifiers);
            q.messages.erase(it);
        }
        return true;
    }
    return false;
}

// A typed key taken from the queue goes to a menu bar entered from the keyboard, else
// where the keys before it left the focus, and its character (still queued) to the same
// window, as if translated from it. False when no window takes it: the key and its
// character are gone.
bool AddressTypedKey(Queued& entry)
{
    // Entries not posted by PostTypedKey keep the window they were queued for.
    if (!entry.typedAt)
        return true;
    std::function<HWND(HWND)> hook;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        hook = S().keyTargetHook;
    }
    const bool isKey = entry.msg.message == WM_KEYDOWN || entry.msg.message == WM_SYSKEYDOWN;
    auto* bar = MenuBarKeysOf();
    // Only the key message is offered to the bar. Its character shares typedKey and meets the same
    // fate below.
    const bool barTook = isKey && bar &&
                         bar->TakeKey(entry.typedAt, static_cast<UINT>(entry.msg.wParam),
                                      static_cast<UINT>(std::max(0, entry.keyModifiers)));
    HWND target = nullptr;
    if (barTook) {
        // a menu of the bar has the keys
    } else if (hook) {
        // A key target hook chooses the window from the one typed at; it may return null, which
        // drops the key.
        target = hook(entry.typedAt);
    } else {
        // Without a hook, the thread's focus is used only if it lies at or below the window typed
        // at; otherwise that window gets the key. For example, with the focus on an edit inside
        // dialog D and the key typed at D, the edit gets it; with the focus in another dialog, D
        // gets it.
        target = GetFocus();
        HWND top = target;
        while (top && top != entry.typedAt)
            top = GetParent(top);
        if (!top)
            target = nullptr;
        if (!target)
            target = entry.typedAt;
    }
    entry.msg.hwnd = target;
    entry.typedAt = nullptr;
    std::lock_guard<std::mutex> guard(S().lock);
    auto& queued = S().queues[ThisThread()].messages;
    // When the bar took the key, or no window takes it, the still-queued character of the same
    // typed key is removed, so it is delivered nowhere.
    if (!target)
        queued.erase(std::remove_if(queued.begin(), queued.end(),
                                    [&entry](const Queued& q) { return q.typedAt && q.typedKey == entry.typedKey; }),
                     queued.end());
    // Otherwise the character goes to the same target, and it will not be addressed again when
    // taken.
    for (Queued& q : queued)
        if (q.typedAt && q.typedKey == entry.typedKey) {
            q.msg.hwnd = target;
            q.typedAt = nullptr;
        }
    return target != nullptr;
}

}  // namespace

BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove)
{
    for (;;) {
        Queued entry;
        // Loops so that consumed entries, such as queued calls and dropped typed keys, never
        // surface as messages.
        if (!TakeMessage(entry, window, filterMin, filterMax, (remove & PM_REMOVE) != 0)) {
            std::lock_guard<std::mutex> guard(S().lock);
            Queue& q = S().queues[ThisThread()];
            // WM_QUIT is produced only when no other matching entry is queued, and only if the
            // filter admits it.
            bool wanted = (!filterMin && !filterMax) || (filterMin <= WM_QUIT && WM_QUIT <= filterMax);
            if (!q.quit || !wanted)
                return FALSE;
            *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.exitCode), 0, 0, {0, 0}};
            if (remove & PM_REMOVE)
                q.quit = false;  // a quit is taken once
            return TRUE;
        }
        // Keys are addressed only on removal, so a peek without PM_REMOVE shows a typed key still
        // aimed at the window it was typed at.
        if ((remove & PM_REMOVE) && !AddressTypedKey(entry))
            continue;
        // Queued calls from PostCall or ServeRemote run here, on the taking thread, and are not
        // returned as messages.
        if (entry.action) {
            if (remove & PM_REMOVE)
                entry.action();
            continue;
        }
        // A device-change record is handed out as a pointer into the shared payload.
        // tCurrentPayload keeps it alive until DispatchMessageA finishes.
        if (entry.payload) {
            entry.msg.lParam = reinterpret_cast<LPARAM>(entry.payload->data());
            tCurrentPayload = entry.payload;
        }
        *msg = entry.msg;
        return TRUE;
    }
}

BOOL GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax)
{
    // Calling GetMessageA marks the thread's loop as running, which makes other processes' pings
    // for its windows answer 1.
    LoopBegins();
    for (;;) {
        if (PeekMessageA(msg, window, filterMin, filterMax, PM_REMOVE))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        // The wait returns as soon as work is queued; the 10 ms bound only makes the loop check
        // again.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

BOOL TranslateMessage(const MSG*)
{
    // Characters are posted explicitly with PostCharacter or PostTypedKey, so nothing is
    // translated here.
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg || !msg->hwnd)
        return 0;
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        Window* w = Find(S(), msg->hwnd);
        if (!w)
            return 0;
        proc = w->proc;
    }
    // A timer with its own procedure bypasses the window procedure. The time it receives is Now()
    // cut to 32 bits.
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam,
                                                 static_cast<DWORD>(Now()));
        return 0;
    }
    LRESULT result = proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // The payload of a device-change message is released once its procedure has returned.
    tCurrentPayload.reset();
    return result;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE*, BOOL, DWORD milliseconds, DWORD)
{
    // Only the message-only form is supported; waiting on handles fails with ERROR_NOT_SUPPORTED.
    if (count != 0) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return WAIT_FAILED;
    }
    using namespace std::chrono;
    auto until = steady_clock::now() + milliseconds * 1ms;
    for (;;) {
        QueueDueTimers();
        {
            std::lock_guard<std::mutex> guard(S().lock);
            Queue& q = S().queues[ThisThread()];
            if (!q.messages.empty() || q.quit)
                return WAIT_OBJECT_0;
        }
        // With INFINITE, the deadline computed above is never checked.
        if (milliseconds != INFINITE && steady_clock::now() >= until)
            return WAIT_TIMEOUT;
        // Polls every millisecond, queuing due timers on each pass, so a timer alone can end the
        // wait.
        Sleep(1);
    }
}

// ---- Keyboard -----------------------------------------------------------------------

SHORT GetKeyState(int virtualKey)
{
    UINT bit = 0;
    switch (virtualKey) {
    case VK_SHIFT:
        bit = winuser::kShiftKey;
        break;
    case VK_CONTROL:
        bit = winuser::kControlKey;
        break;
    case VK_MENU:
        bit = winuser::kAltKey;
        break;
    default:
        return 0;
    }
    // Only Shift, Control and Alt are known, as they were when this thread last took a key
    // message. A pressed key reads negative; every other key reads 0.
    return (tKeyModifiers & bit) ? static_cast<SHORT>(0x8000u) : 0;
}

// ---- Timers -------------------------------------------------------------------------

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    // Taken before the lock, because Now takes the lock itself.
    uint64_t now = Now();
    DWORD thread = 0;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        Window* w = Find(S(), window);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        thread = w->thread;
        // Intervals under 10 ms are raised to 10.
        elapse = std::max<UINT>(elapse, 10);
        auto it = std::find_if(w->timers.begin(), w->timers.end(),
                               [id](const Timer& t) { return t.id == id; });
        // Setting an existing id restarts it with the new interval and procedure; a tick already
        // queued stays queued.
        if (it != w->timers.end()) {
            it->elapse = elapse;
            it->due = now + elapse;
            it->proc = proc;
        } else {
            w->timers.push_back(Timer{id, elapse, now + elapse, proc, false});
        }
    }
    // Wakes the owner thread, so its loop sees the new or changed timer.
    Wake(thread);
    return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    std::lock_guard<std::mutex> guard(S().lock);
    Window* w = Find(S(), window);
    if (!w)
        return FALSE;
    auto it = std::find_if(w->timers.begin(), w->timers.end(),
                           [id](const Timer& t) { return t.id == id; });
    if (it == w->timers.end())
        return FALSE;
    w->timers.erase(it);
    // A tick already queued is also dropped, so no WM_TIMER for this id is taken after KillTimer
    // returns.
    auto& m = S().queues[w->thread].messages;
    m.erase(std::remove_if(m.begin(), m.end(),
                           [&](const Queued& q) {
                               return q.msg.hwnd == window && q.msg.message == WM_TIMER &&
                                      q.msg.wParam == id;
                           }),
            m.end());
    return TRUE;
}

// ---- Device notifications -----------------------------------------------------------

HDEVNOTIFY RegisterDeviceNotificationA(HANDLE recipient, LPVOID filter, DWORD flags)
{
    auto* header = static_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(filter);
    HWND window = reinterpret_cast<HWND>(recipient);
    // Only window recipients with a device-interface filter are accepted, and dbcc_size must cover
    // the whole record.
    if (!header || flags != DEVICE_NOTIFY_WINDOW_HANDLE ||
        header->dbcc_devicetype != DBT_DEVTYP_DEVICEINTERFACE ||
        header->dbcc_size < sizeof(DEV_BROADCAST_DEVICEINTERFACE_A) || !IsWindow(window)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The registration object itself is the returned handle; UnregisterDeviceNotification deletes
    // it.
    auto* registration = new DeviceRegistration;
    // Whatever thread runs the listener, Enqueue hands each event to the window's thread. If the
    // window is gone, the event is dropped.
    registration->listenerId = DeviceNotify::AddListener(
        header->dbcc_classguid, [window](const DeviceInterfaceEvent& event) {
            // The record lives with the queued message, so it stays valid while handled.
            size_t size = offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, dbcc_name) +
                          event.devicePath.size() + 1;
            // The buffer is never smaller than the struct, so the fixed fields stay inside it even
            // for a short path. For example, a 10-character path gives a dbcc_size of
            // offsetof(dbcc_name) plus 11.
            auto payload = std::make_shared<std::vector<uint8_t>>(
                std::max(size, sizeof(DEV_BROADCAST_DEVICEINTERFACE_A)), 0);
            DEV_BROADCAST_DEVICEINTERFACE_A record{};
            record.dbcc_size = static_cast<DWORD>(size);
            record.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
            record.dbcc_classguid = event.interfaceClass;
            std::memcpy(payload->data(), &record, offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, dbcc_name));
            std::memcpy(payload->data() + offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, dbcc_name),
                        event.devicePath.c_str(), event.devicePath.size() + 1);
            Queued entry;
            entry.msg.message = WM_DEVICECHANGE;
            entry.msg.wParam = event.BroadcastCode();
            entry.payload = std::move(payload);
            Enqueue(window, std::move(entry));
        });
    return registration;
}

BOOL UnregisterDeviceNotification(HDEVNOTIFY handle)
{
    auto* registration = static_cast<DeviceRegistration*>(handle);
    // A null handle gives FALSE.
    if (!registration)
        return FALSE;
    DeviceNotify::RemoveListener(registration->listenerId);
    delete registration;
    return TRUE;
}

// ---- Hooks --------------------------------------------------------------------------

namespace winuser {

void SetWakeHook(std::function<void(DWORD)> hook)
{
    std::lock_guard<std::mutex> guard(S().lock);
    // The hook receives the CurrentQueueThread number of the thread that has new work. It is
    // called with no lock held, on the thread that posted.
    S().wakeHook = std::move(hook);
}

DWORD CurrentQueueThread()
{
    // The same number the wake hook receives, so a loop can match wakes to itself.
    return ThisThread();
}

int PumpMessages(const std::function<bool()>& hold)
{
    // Takes everything queued for the calling thread without waiting and returns how many entries
    // it took. hold is checked before each entry and stops the pump early when it returns true.
    // Unlike PeekMessageA, it never produces WM_QUIT; QuitRequested reads that flag.
    LoopBegins();
    int count = 0;
    MSG msg;
    for (;;) {
        Queued entry;
        if ((hold && hold()) || !TakeMessage(entry, nullptr, 0, 0, true))
            return count;
        ++count;
        // An entry left with no window still goes on, and DispatchMessageA does nothing for a null
        // window.
        AddressTypedKey(entry);
        if (entry.action) {
            entry.action();
            continue;
        }
        if (entry.payload) {
            entry.msg.lParam = reinterpret_cast<LPARAM>(entry.payload->data());
            tCurrentPayload = entry.payload;
        }
        msg = entry.msg;
        std::function<bool(MSG*)> filter;
        {
            std::lock_guard<std::mutex> guard(S().lock);
            filter = S().messageFilter;
        }
        // A filter that returns true has consumed the message: it is not dispatched, and its
        // payload is released.
        if (filter && filter(&msg)) {
            tCurrentPayload.reset();
            continue;
        }
        DispatchMessageA(&msg);
    }
}

// The call runs on the window's thread when its queue reaches it, in order with posted messages.
// It is dropped if the window is destroyed first.
BOOL PostCall(HWND window, std::function<void()> call)
{
    Queued entry;
    entry.action = std::move(call);
    if (!Enqueue(window, std::move(entry))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

void SetMessageFilter(std::function<bool(MSG*)> filter)
{
    std::lock_guard<std::mutex> guard(S().lock);
    // The filter is consulted only by PumpMessages, not by GetMessageA or PeekMessageA.
    S().messageFilter = std::move(filter);
}

namespace {

Queued KeyDownEntry(UINT virtualKey, UINT modifiers)
{
    const bool alt = (modifiers & kAltKey) != 0;
    Queued entry;
    // Alt or F10 make a system key, which DefWindowProcA turns into menu-bar keys.
    entry.msg.message = alt || virtualKey == VK_F10 ? WM_SYSKEYDOWN : WM_KEYDOWN;
    entry.msg.wParam = virtualKey;
    // Repeat count 1; bit 29 says Alt was held.
    entry.msg.lParam = static_cast<LPARAM>(1u | (alt ? 1u << 29 : 0u));
    // Only the three modifier bits are kept, so the value is never negative and TakeMessage
    // records it for GetKeyState.
    entry.keyModifiers = static_cast<int>(modifiers & (kShiftKey | kControlKey | kAltKey));
    return entry;
}

Queued CharacterEntry(UINT character)
{
    Queued entry;
    entry.msg.message = WM_CHAR;
    entry.msg.wParam = character;
    entry.msg.lParam = 1;  // repeat count
    return entry;
}

BOOL Post(HWND window, Queued entry)
{
    if (!Enqueue(window, std::move(entry))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

BOOL PostKeyDown(HWND window, UINT virtualKey, UINT modifiers)
{
    return Post(window, KeyDownEntry(virtualKey, modifiers));
}

BOOL PostCharacter(HWND window, UINT character)
{
    return Post(window, CharacterEntry(character));
}

BOOL PostTypedKey(HWND window, UINT virtualKey, UINT modifiers, UINT character)
{
    // Each typed key gets a fresh number, shared by its key and character entries. AddressTypedKey
    // uses it to route or drop them together.
    uint64_t typedKey = 0;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        typedKey = S().nextTypedKey++;
    }
    auto post = [window, typedKey](Queued entry) {
        entry.typedAt = window;
        entry.typedKey = typedKey;
        return Post(window, std::move(entry));
    };
    // Either part may be 0 to post only the other. If the key posts but the character fails, the
    // key stays queued and FALSE is returned.
    if (virtualKey && !post(KeyDownEntry(virtualKey, modifiers)))
        return FALSE;
    if (character && !post(CharacterEntry(character)))
        return FALSE;
    return TRUE;
}

void SetMenuBarKeys(MenuBarKeys* keys)
{
    std::lock_guard<std::mutex> guard(S().lock);
    // The pointer is stored, not owned; it must stay valid while it is set.
    S().menuBarKeys = keys;
}

void SetKeyTargetHook(std::function<HWND(HWND)> hook)
{
    std::lock_guard<std::mutex> guard(S().lock);
    S().keyTargetHook = std::move(hook);
}

void SetScreenSize(int width, int height)
{
    std::lock_guard<std::mutex> guard(S().lock);
    S().screen = POINT{width, height};
}

bool QuitRequested(int* exitCode)
{
    std::lock_guard<std::mutex> guard(S().lock);
    Queue& q = S().queues[ThisThread()];
    // Reads the flag without clearing it, unlike PeekMessageA with PM_REMOVE. exitCode is written
    // only when a quit is pending.
    if (q.quit && exitCode)
        *exitCode = q.exitCode;
    return q.quit;
}

int64_t MillisecondsToNextTimer()
{
    uint64_t now = Now();
    DWORD thread = ThisThread();
    // -1 when the thread's windows have no timers, and 0 when one is already due. For example,
    // timers due in 30 and 120 ms give 30.
    int64_t best = -1;
    std::lock_guard<std::mutex> guard(S().lock);
    for (auto& entry : S().windows) {
        if (entry.second->thread != thread)
            continue;
        for (const Timer& t : entry.second->timers) {
            int64_t wait = t.due > now ? static_cast<int64_t>(t.due - now) : 0;
            if (best < 0 || wait < best)
                best = wait;
        }
    }
    return best;
}

void SetClock(std::function<uint64_t()> nowMilliseconds)
{
    std::lock_guard<std::mutex> guard(S().lock);
    // A null function returns to the steady clock. Due times already set were computed from the
    // old clock.
    S().clock = std::move(nowMilliseconds);
}

void SetWindowObserver(WindowObserver* observer)
{
    std::lock_guard<std::mutex> guard(S().lock);
    S().observer = observer;
}

void AcceptRemotePost(HWND window, UINT message, WPARAM wParam)
{
    std::lock_guard<std::mutex> guard(S().lock);
    // Adds one message and wParam pair that ServeRemote lets other processes post. Duplicates are
    // kept, and unknown windows are ignored.
    if (Window* w = Find(S(), window))
        w->remotePosts.emplace_back(message, wParam);
}

void SetEndpointFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(S().lock);
    S().endpointFolder = folder;
    // An empty folder returns to the user's runtime folder; only windows published later use the
    // new folder.
    S().endpointFolderSet = !folder.empty();
}

bool IsRemoteWindow(HWND window)
{
    return IsRemote(window);
}

std::string WindowDoorPath(const std::string& title)
{
    std::string folder;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        folder = EndpointFolder(S());
    }
    // Empty when no folder is known; otherwise it is the path FindWindowA pings for that title.
    return folder.empty() ? std::string() : WindowEndpoint::PathFor(folder, title);
}

std::string WindowDoorProblem(HWND window)
{
    std::lock_guard<std::mutex> guard(S().lock);
    Window* w = Find(S(), window);
    // Empty for unknown windows and for windows published without trouble.
    return w ? w->endpointProblem : std::string();
}

}  // namespace winuser
