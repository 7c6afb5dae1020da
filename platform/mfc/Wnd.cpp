/*
 * Binds window handles to CWnd objects and dispatches each window's messages to them. A
 * process-wide map, guarded by a mutex, links each handle to its object. CreateEx marks its object
 * in thread-local state, and AfxWndProc binds that object to the first handle it does not know.
 * Messages then run AfxWndProc, WindowProc, OnWndMsg, and then the message map or command routing,
 * else DefWindowProc. The message being handled is kept per thread so that Default can pass it on.
 * After WM_NCDESTROY the object is unbound and PostNcDestroy runs.
 */
#include "Wnd.h"

#include "FrameWnd.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

// Guards only the handle map; the thread-local state below belongs to one thread and takes no
// lock.
std::mutex& MapLock()
{
    static std::mutex lock;
    return lock;
}

std::map<HWND, CWnd*>& Permanent()
{
    // The map is never freed, so Detach still finds it when window objects are destroyed during
    // static destruction.
    static std::map<HWND, CWnd*>* map = new std::map<HWND, CWnd*>;
    return *map;
}

// Saved and restored around each dispatch, so a nested sent message leaves the outer message in
// place for Default.
struct CurrentMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
thread_local CurrentMessage tCurrent{};
// The object whose CreateEx is running on this thread, waiting to be bound; AfxWndProc takes it
// and clears it.
thread_local CWnd* tCreating = nullptr;
thread_local bool tReachedWindow = false;

}  // namespace

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

const AfxMessageMap* CWnd::GetThisMessageMap()
{
    static const AfxMessageEntry entries[] = {{0, 0, 0, nullptr}};
    static const AfxMessageMap map = {&CCmdTarget::GetThisMessageMap, entries};
    return &map;
}

const AfxMessageMap* CWnd::GetMessageMap() const
{
    return GetThisMessageMap();
}

CWnd::~CWnd()
{
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        HWND window = m_hWnd;
        // Unbound before the window is destroyed, so its WM_NCDESTROY finds no object and
        // PostNcDestroy is not called on an object being destructed.
        Detach();
        ::DestroyWindow(window);
    } else if (m_hWnd) {
        Detach();
    }
}

CWnd* CWnd::FromHandle(HWND window)
{
    std::lock_guard<std::mutex> guard(MapLock());
    auto it = Permanent().find(window);
    return it == Permanent().end() ? nullptr : it->second;
}

BOOL CWnd::Attach(HWND window)
{
    if (!window)
        return FALSE;
    std::lock_guard<std::mutex> guard(MapLock());
    // A handle already bound elsewhere is rebound to this object; the other object keeps its
    // m_hWnd.
    Permanent()[window] = this;
    m_hWnd = window;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND window = m_hWnd;
    if (window) {
        std::lock_guard<std::mutex> guard(MapLock());
        auto it = Permanent().find(window);
        // The entry is erased only while it still names this object, so detaching after a rebind
        // leaves the newer binding alone.
        if (it != Permanent().end() && it->second == this)
            Permanent().erase(it);
    }
    m_hWnd = nullptr;
    return window;
}

LPCSTR AfxRegisterWindowClasses()
{
    static const char* const kClasses[] = {"AfxWnd", "#32770", "Static", "Button",
                                           "msctls_statusbar32", "SysTreeView32"};
    static std::once_flag once;
    // Every listed class uses AfxWndProc, so these controls' messages also pass through the class
    // library; the message filter is installed once along with them.
    std::call_once(once, [] {
        for (const char* name : kClasses) {
            WNDCLASSA cls{};
            cls.lpfnWndProc = &AfxWndProc;
            cls.lpszClassName = name;
            RegisterClassA(&cls);
        }
        winuser::SetMessageFilter([](MSG* msg) { return AfxPreTranslateMessage(msg) != FALSE; });
    });
    return kClasses[0];
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, LPVOID param)
{
    LPCSTR defaultClass = AfxRegisterWindowClasses();
    CREATESTRUCT cs{};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className ? className : defaultClass;
    cs.lpszName = windowName;
    cs.style = static_cast<LONG>(style);
    cs.x = rect.left;
    cs.y = rect.top;
    // CW_USEDEFAULT in left lets the window layer choose the place and size, so width and height
    // are passed as CW_USEDEFAULT rather than computed.
    const bool defaultPlace = rect.left == CW_USEDEFAULT;
    cs.cx = defaultPlace ? CW_USEDEFAULT : rect.right - rect.left;
    cs.cy = defaultPlace ? CW_USEDEFAULT : rect.bottom - rect.top;
    cs.hwndParent = parent ? parent->m_hWnd : nullptr;
    cs.hMenu = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id));
    cs.lpCreateParams = param;
    if (!PreCreateWindow(cs))
        return FALSE;

    // The first message of the new window binds it to this object.
    CWnd* previous = tCreating;
    // Keeping the outer value lets a CreateEx run inside another window's creation messages hand
    // the outer pending object back afterwards.
    tCreating = this;
    HWND window = CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName,
                                  static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                                  cs.hwndParent, cs.hMenu, nullptr, cs.lpCreateParams);
    // tCreating being null here means AfxWndProc took the object, so a message reached it even if
    // creation then failed.
    tReachedWindow = tCreating == nullptr;
    tCreating = previous;
    return window ? TRUE : FALSE;
}

bool AfxCreateReachedWindow()
{
    return tReachedWindow;
}

std::string AfxWindowText(HWND window)
{
    const int length = GetWindowTextLengthA(window);
    // One extra byte holds the terminating null and is trimmed afterwards; a window with no text
    // gives length 0 and an empty string.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(window, &text[0], length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string AfxWindowClassName(HWND window)
{
    // Class names longer than 63 characters come back cut to 63.
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::vector<HWND> AfxChildWindows(HWND parent, bool all)
{
    std::vector<HWND> found;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    // EnumChildWindows visits every descendant, so the window's own children are kept by checking
    // each child's parent.
    if (!all)
        found.erase(std::remove_if(found.begin(), found.end(), [parent](HWND w) { return GetParent(w) != parent; }),
                    found.end());
    return found;
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, CCreateContext* context)
{
    // Create always adds WS_CHILD and passes the context on as the creation parameter.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, context);
}

BOOL CWnd::DestroyWindow()
{
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Commands and notifications skip the message map and are routed through OnCmdMsg instead.
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *result = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY)
        return OnNotify(wParam, lParam, result);
    const AfxMessageEntry* entry = FindMessageEntry(message);
    if (!entry)
        return FALSE;
    CurrentMessage saved = tCurrent;
    tCurrent = CurrentMessage{m_hWnd, message, wParam, lParam};
    *result = entry->call(this, wParam, lParam);
    tCurrent = saved;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Menus and accelerators (no control window) give plain commands; the high word
    // only tells which of the two it was.
    UINT code = lParam ? HIWORD(wParam) : 0;
    return OnCmdMsg(LOWORD(wParam), WM_COMMAND, code, lParam, nullptr);
}

BOOL AfxPreTranslateMessage(MSG* msg)
{
    // From the message's window up to its top-level window, never on to an owner: a
    // dialog's keys are not its frame's.
    for (HWND window = msg ? msg->hwnd : nullptr; window; window = ::GetParent(window)) {
        CWnd* object = CWnd::FromHandle(window);
        if (object && object->PreTranslateMessage(msg))
            return TRUE;
        // The check comes after the window was offered the message, so the top-level window gets
        // the message before the walk stops.
        if (!(::GetWindowLongA(window, GWL_STYLE) & WS_CHILD))
            break;
    }
    return FALSE;
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header)
        return FALSE;
    // The sender's id and the header's code route like a command, and the handler writes its reply
    // through result.
    return OnCmdMsg(static_cast<UINT>(header->idFrom), WM_NOTIFY, header->code, lParam, result);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Uses this object's handle with the stored message, so it is meaningful only inside a handler
    // running for this window.
    return DefWindowProc(tCurrent.message, tCurrent.wParam, tCurrent.lParam);
}

void CWnd::GetWindowText(CString& text) const
{
    text = CString(AfxWindowText(m_hWnd));
}

CFrameWnd* CWnd::GetParentFrame() const
{
    // Only bound parents are walked: a parent handle with no object gives null from FromHandle and
    // ends the search.
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* frame = dynamic_cast<CFrameWnd*>(w))
            return frame;
    return nullptr;
}

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    // Always reports success, since DDX_Text does no validation.
    return TRUE;
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    // When the control is missing, neither the control nor the member changes.
    HWND control = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
    if (!control)
        return;
    if (dx->m_bSaveAndValidate)
        value = CString(AfxWindowText(control));
    else
        SetWindowTextA(control, value);
}

LRESULT AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = CWnd::FromHandle(window);
    // A handle unknown to the map, met while a CreateEx is pending on this thread, is taken to be
    // that new window.
    if (!wnd && tCreating) {
        wnd = tCreating;
        tCreating = nullptr;
        wnd->Attach(window);
    }
    if (!wnd)
        return DefWindowProcA(window, message, wParam, lParam);

    CurrentMessage saved = tCurrent;
    tCurrent = CurrentMessage{window, message, wParam, lParam};
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    tCurrent = saved;
    // The object is unbound before PostNcDestroy, which may delete it, and wnd is not touched
    // afterwards.
    if (message == WM_NCDESTROY) {
        wnd->Detach();
        wnd->PostNcDestroy();
    }
    return result;
}
