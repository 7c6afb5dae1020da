#pragma once
// The window side of the Windows programming model that the card panel is written
// against: windows as handles with a window procedure, per-thread message queues,
// posting and sending, timers, window search by title (across processes, so that a
// second start of the panel reaches the first), popup menus, message boxes, string,
// menu, icon and accelerator resources, key messages, and device-interface
// notifications as WM_DEVICECHANGE.
//
// Nothing here draws. Window state (title, style, visibility, position, timers) is a
// model that tests drive headless; whoever presents it (the MFC layer on JUCE) installs
// the hooks at the end of this file.

#include "WinTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---- Records ------------------------------------------------------------------------
struct POINT {
    LONG x;
    LONG y;
};
typedef POINT* LPPOINT;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

// One entry of an accelerator table: a key with its modifiers and the command it gives.
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
typedef ACCEL* LPACCEL;
#define FVIRTKEY  0x01u
#define FSHIFT    0x04u
#define FCONTROL  0x08u
#define FALT      0x10u

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// Device-interface broadcast: a 28-byte header (size, type, reserved, class) followed by
// the device name. The filter passed to RegisterDeviceNotificationA has the same form.
struct DEV_BROADCAST_HDR {
    DWORD dbch_size;
    DWORD dbch_devicetype;
    DWORD dbch_reserved;
};
struct DEV_BROADCAST_DEVICEINTERFACE_A {
    DWORD dbcc_size;
    DWORD dbcc_devicetype;
    DWORD dbcc_reserved;
    GUID dbcc_classguid;
    char dbcc_name[1];
};
static_assert(sizeof(DEV_BROADCAST_DEVICEINTERFACE_A) == 32, "broadcast filter is 32 bytes");

// ---- Messages -----------------------------------------------------------------------
#define WM_NULL           0x0000u
#define WM_CREATE         0x0001u
#define WM_DESTROY        0x0002u
#define WM_MOVE           0x0003u
#define WM_SETFOCUS       0x0007u
#define WM_KILLFOCUS      0x0008u
#define WM_SIZE           0x0005u
#define WM_SETTEXT        0x000Cu
#define WM_PAINT          0x000Fu
#define WM_CLOSE          0x0010u
#define WM_QUIT           0x0012u
#define WM_SHOWWINDOW     0x0018u
#define WM_NCDESTROY      0x0082u
#define WM_GETDLGCODE     0x0087u
#define WM_NOTIFY         0x004Eu
#define WM_KEYFIRST       0x0100u
#define WM_KEYDOWN        0x0100u
#define WM_KEYUP          0x0101u
#define WM_CHAR           0x0102u
#define WM_SYSKEYDOWN     0x0104u
#define WM_SYSKEYUP       0x0105u
#define WM_KEYLAST        0x0109u
#define WM_INITDIALOG     0x0110u
#define WM_COMMAND        0x0111u
#define WM_SYSCOMMAND     0x0112u
#define WM_TIMER          0x0113u
#define WM_HSCROLL        0x0114u
#define WM_LBUTTONDOWN    0x0201u
#define WM_LBUTTONUP      0x0202u
#define WM_LBUTTONDBLCLK  0x0203u
#define WM_RBUTTONDOWN    0x0204u
#define WM_RBUTTONUP      0x0205u
#define WM_RBUTTONDBLCLK  0x0206u
#define WM_DEVICECHANGE   0x0219u
#define WM_USER           0x0400u
#define EM_SETSEL         0x00B1u  // wParam start, lParam end (-1: the end of the text)

// What a control asks of the dialog manager's keys (the answer to WM_GETDLGCODE).
#define DLGC_WANTARROWS      0x0001u
#define DLGC_WANTTAB         0x0002u
#define DLGC_WANTALLKEYS     0x0004u
#define DLGC_HASSETSEL       0x0008u
#define DLGC_DEFPUSHBUTTON   0x0010u
#define DLGC_UNDEFPUSHBUTTON 0x0020u
#define DLGC_RADIOBUTTON     0x0040u
#define DLGC_WANTCHARS       0x0080u
#define DLGC_STATIC          0x0100u
#define DLGC_BUTTON          0x2000u
#define WM_APP            0x8000u

// Virtual-key codes of the keys the panel's host delivers; letters and digits are their
// upper-case ASCII codes ('A'..'Z', '0'..'9').
#define VK_BACK     0x08u
#define VK_TAB      0x09u
#define VK_RETURN   0x0Du
#define VK_SHIFT    0x10u
#define VK_CONTROL  0x11u
#define VK_MENU     0x12u
#define VK_ESCAPE   0x1Bu
#define VK_SPACE    0x20u
#define VK_PRIOR    0x21u
#define VK_NEXT     0x22u
#define VK_END      0x23u
#define VK_HOME     0x24u
#define VK_LEFT     0x25u
#define VK_UP       0x26u
#define VK_RIGHT    0x27u
#define VK_DOWN     0x28u
#define VK_INSERT   0x2Du
#define VK_DELETE   0x2Eu
#define VK_F1       0x70u
#define VK_F2       0x71u
#define VK_F4       0x73u
#define VK_F6       0x75u
#define VK_F10      0x79u
#define VK_F12      0x7Bu

// System commands (low four bits are the system's own).
#define SC_MINIMIZE  0xF020u
#define SC_MAXIMIZE  0xF030u
#define SC_CLOSE     0xF060u
#define SC_KEYMENU   0xF100u  // lParam: the menu's letter, 0 for the bar itself (F10)
#define SC_RESTORE   0xF120u

// Show commands.
#define SW_HIDE            0
#define SW_SHOWNORMAL      1
#define SW_SHOWMINIMIZED   2
#define SW_SHOWMAXIMIZED   3
#define SW_SHOWNOACTIVATE  4
#define SW_SHOW            5
#define SW_MINIMIZE        6
#define SW_SHOWNA          8
#define SW_RESTORE         9

// Window styles.
#define WS_OVERLAPPED    0x00000000u
#define WS_POPUP         0x80000000u
#define WS_CHILD         0x40000000u
#define WS_MINIMIZE      0x20000000u
#define WS_VISIBLE       0x10000000u
#define WS_DISABLED      0x08000000u
#define WS_MAXIMIZE      0x01000000u
#define WS_CAPTION       0x00C00000u
#define WS_BORDER        0x00800000u
#define WS_SYSMENU       0x00080000u
#define WS_THICKFRAME    0x00040000u
#define WS_MINIMIZEBOX   0x00020000u
#define WS_MAXIMIZEBOX   0x00010000u
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | \
                             WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_EX_CLIENTEDGE 0x00000200u
#define CW_USEDEFAULT    (static_cast<int>(0x80000000u))

// Window words.
#define GWL_STYLE      (-16)
#define GWL_EXSTYLE    (-20)
#define GWLP_USERDATA  (-21)
#define GWLP_ID        (-12)

// SetWindowPos flags.
#define SWP_NOSIZE      0x0001u
#define SWP_NOMOVE      0x0002u
#define SWP_NOZORDER    0x0004u
#define SWP_NOACTIVATE  0x0010u
#define SWP_SHOWWINDOW  0x0040u
#define SWP_HIDEWINDOW  0x0080u

// PeekMessage.
#define PM_NOREMOVE 0x0000u
#define PM_REMOVE   0x0001u
#define QS_ALLINPUT 0x04FFu

// Menus.
#define MF_STRING     0x0000u
#define MF_GRAYED     0x0001u
#define MF_DISABLED   0x0002u
#define MF_POPUP      0x0010u
#define MF_SEPARATOR  0x0800u
#define MF_BYCOMMAND  0x0000u
#define MF_BYPOSITION 0x0400u
#define TPM_LEFTALIGN   0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_RETURNCMD   0x0100u

// Message boxes.
#define MB_OK              0x00000000u
#define MB_OKCANCEL        0x00000001u
#define MB_YESNOCANCEL     0x00000003u
#define MB_YESNO           0x00000004u
#define MB_ICONERROR       0x00000010u
#define MB_ICONQUESTION    0x00000020u
#define MB_ICONWARNING     0x00000030u
#define MB_ICONINFORMATION 0x00000040u
#define MB_DEFBUTTON1      0x00000000u
#define MB_DEFBUTTON2      0x00000100u
#define MB_DEFBUTTON3      0x00000200u
#define MB_TYPEMASK        0x0000000Fu
#define MB_ICONMASK        0x000000F0u
#define MB_DEFMASK         0x00000F00u
#define IDOK     1
#define IDCANCEL 2
#define IDYES    6
#define IDNO     7

// Resources.
#define IMAGE_ICON       1u
// The system's icons (of message boxes among others).
#define IDI_HAND         32513
#define IDI_QUESTION     32514
#define IDI_EXCLAMATION  32515
#define IDI_ASTERISK     32516
#define IDI_ERROR        IDI_HAND
#define IDI_WARNING      IDI_EXCLAMATION
#define IDI_INFORMATION  IDI_ASTERISK
#define LR_DEFAULTCOLOR  0x0000u
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p)   ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)

// ---- Window classes and windows -----------------------------------------------------
WORD RegisterClassA(const WNDCLASSA* windowClass);

// The creation sends WM_CREATE (with a CREATESTRUCTA) before returning; a result of -1
// from it destroys the window and fails the creation. `menu` is the control id of a child.
// `parent` is a child's parent; for a top-level window it names the owner, whose own
// top-level window then owns it (a window is never owned by a child).
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                     int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

LONG GetWindowLongA(HWND window, int index);
LONG SetWindowLongA(HWND window, int index, LONG value);
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);

BOOL SetWindowTextA(HWND window, LPCSTR text);
int GetWindowTextA(HWND window, LPSTR buffer, int size);
int GetWindowTextLengthA(HWND window);

// Returns whether it was visible before. Hiding a top-level window that has an icon in
// the notification area minimises it instead while the desktop does not show that icon
// (shell::NotificationAreaPresent), so that the user keeps a way back to it.
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);  // returns whether it was disabled before
BOOL IsWindowEnabled(HWND window);
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
// The shown window owned by `window` (directly or through other owned windows) that was
// brought to the front last, else `window` itself: where a modal dialog's owner sends
// the activation it cannot take.
HWND GetLastActivePopup(HWND window);
// The window a child lies in; null for a top-level window (its owner is not its parent).
HWND GetParent(HWND window);
// GW_OWNER: the top-level window that owns a top-level window (null for none or a child).
#define GW_OWNER 4
HWND GetWindow(HWND window, UINT command);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL GetClientRect(HWND window, LPRECT rect);
// Asks for `window` to be drawn again (the rectangle and the erase flag are not looked
// at: the presenter draws the whole window).
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);

// The keyboard focus of the calling thread: the window its keys go to. Setting it sends
// WM_KILLFOCUS to the window that loses it and WM_SETFOCUS to the one that gains it;
// both return the window that had it. A destroyed window loses it without a word.
HWND SetFocus(HWND window);
HWND GetFocus();

// The screen's size (SM_CXSCREEN, SM_CYSCREEN), as the presenter reports it.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
int GetSystemMetrics(int index);

// Finds a top-level window by title (and class, when given). Windows of this process
// are searched first; then the windows that other processes of this user publish, each
// once its thread's message loop has begun (GetMessageA or winuser::PumpMessages), so a
// program still starting is not found yet. A window of another process supports
// PostMessageA (of what it accepts, see winuser::AcceptRemotePost), ShowWindow (to bring
// it up), IsIconic, SetForegroundWindow and GetLastActivePopup (which gives the window
// itself).
HWND FindWindowA(LPCSTR className, LPCSTR windowName);

int GetClassNameA(HWND window, LPSTR buffer, int size);
typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);
// Every descendant of `parent`, parents before their children, in creation order.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);

// ---- Messages -----------------------------------------------------------------------
// Posting is allowed from any thread (and to a window of another process); the message
// goes to the queue of the thread that created the window.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sending calls the window procedure at once; only the window's own thread may send.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
BOOL GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);  // FALSE on WM_QUIT
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
// Only the message-queue form is supported (count 0): WAIT_OBJECT_0 when the calling
// thread's queue holds a message or a timer is due, WAIT_TIMEOUT otherwise.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                DWORD milliseconds, DWORD wakeMask);

// ---- Timers -------------------------------------------------------------------------
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
// A due timer becomes one WM_TIMER in its window's queue (never more than one pending).
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);

// ---- Menus --------------------------------------------------------------------------
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL DestroyMenu(HMENU menu);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);  // 0xFFFFFFFF for a pop-up or an error
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
// Shows the pop-up and, unless TPM_RETURNCMD, posts the chosen command to `owner` as
// WM_COMMAND. Returns the command (TPM_RETURNCMD) or whether one was chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* rect);
BOOL GetCursorPos(LPPOINT point);

// ---- Message boxes ------------------------------------------------------------------
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// ---- Resources ----------------------------------------------------------------------
// The program registers its resources at start-up (see the hooks below); these calls
// find them by id. The instance handle is ignored: one program, one resource table.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
BOOL DestroyIcon(HICON icon);
// A loaded table is shared by every load of its id and lives as long as the program.
HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name);
// For a WM_KEYDOWN or WM_SYSKEYDOWN whose key and modifier state (GetKeyState) match a
// virtual-key entry exactly, sends `window` WM_COMMAND (low word the entry's command,
// high word 1) and returns nonzero; any other message is left alone (0).
int TranslateAcceleratorA(HWND window, HACCEL table, LPMSG msg);

// ---- Keyboard -----------------------------------------------------------------------
// The state of a key when the calling thread took its last key message from its queue:
// negative (high bit set) while held. Only VK_SHIFT, VK_CONTROL and VK_MENU are known.
SHORT GetKeyState(int virtualKey);

// ---- Device notifications -----------------------------------------------------------
// Subscribes a window to the arrival and removal of device interfaces of the filter's
// class; each event reaches the window as WM_DEVICECHANGE (wParam the event code,
// lParam a DEV_BROADCAST_DEVICEINTERFACE_A valid during the handling).
HDEVNOTIFY RegisterDeviceNotificationA(HANDLE recipient, LPVOID filter, DWORD flags);
BOOL UnregisterDeviceNotification(HDEVNOTIFY handle);

// ==== Hooks for the presenter and for tests (not Windows calls) =======================
namespace winuser {

// Called (from any thread) after a message was queued for `threadId`, so that the
// thread's own loop wakes up and pumps. One hook for the process.
void SetWakeHook(std::function<void(DWORD threadId)> hook);
// The calling thread's queue id, as the wake hook receives it.
DWORD CurrentQueueThread();

// Dispatches every message queued for the calling thread and every due timer of its
// windows; returns the number dispatched. A WM_QUIT is left for `QuitRequested`. Once
// `hold` says so (asked before each message), it stops and leaves the rest queued.
int PumpMessages(const std::function<bool()>& hold = {});
// Runs `call` on the thread of `window`, in turn with the messages queued before it, as
// PumpMessages takes them; dropped, unrun, should the window go first.
BOOL PostCall(HWND window, std::function<void()> call);
// True (with the code) once PostQuitMessage ran on the calling thread.
bool QuitRequested(int* exitCode = nullptr);
// Offered each message that PumpMessages takes, before it is dispatched; true keeps the
// message from its window (the class library's pre-translation). One filter a process.
void SetMessageFilter(std::function<bool(MSG*)> filter);

// A key press for `window`, as the presenter reports it: queued as WM_SYSKEYDOWN when Alt
// is held or the key is F10, else as WM_KEYDOWN. The modifier state travels with the
// message and becomes the thread's key state (GetKeyState) when the message is taken.
enum KeyModifier : UINT { kShiftKey = 1, kControlKey = 2, kAltKey = 4 };
BOOL PostKeyDown(HWND window, UINT virtualKey, UINT modifiers);
// The character a key press typed, queued for `window` as WM_CHAR after its key message.
BOOL PostCharacter(HWND window, UINT character);
// A key typed at the top-level `window`, as the presenter reports it: queued like the two
// above (a virtual key of 0 or a character of 0 queues none), but given a window only when
// it is taken from the queue, from the key-target hook, and its character goes to that
// same window. A key typed ahead thus goes where the keys before it left the focus.
BOOL PostTypedKey(HWND window, UINT virtualKey, UINT modifiers, UINT character);
// Names the window a typed key goes to, from the top-level window it was typed at; called
// on the queue's thread as the key is taken. One hook a process; without one, the focus
// when it lies inside that window, else the window itself. A hook that names no window
// drops the key and its character (a window that takes no input, as one a modal dialog
// holds, with nothing to hand them to).
void SetKeyTargetHook(std::function<HWND(HWND window)> hook);

// The keyboard side of the top-level windows' menu bars, as a presenter shows them. One
// a process; without one, the keys that enter a menu bar do nothing.
struct MenuBarKeys {
    virtual ~MenuBarKeys() = default;
    // WM_SYSCOMMAND with SC_KEYMENU reached the default handling of `window`: its bar is
    // entered at the menu whose letter is `letter` (lower case), or lit at its first menu
    // for 0.
    virtual void Enter(HWND window, UINT letter) = 0;
    // A key typed at top-level `window`, as it is taken from the queue: true when the
    // window's bar, entered from the keyboard, takes it (the key and its character are
    // then gone), as a menu takes the keys while it runs, typed ahead or not.
    virtual bool TakeKey(HWND window, UINT virtualKey, UINT modifiers) = 0;
};
void SetMenuBarKeys(MenuBarKeys* keys);

// The screen's size in pixels, for GetSystemMetrics.
void SetScreenSize(int width, int height);

// Milliseconds until the calling thread's next timer is due (-1: none).
int64_t MillisecondsToNextTimer();

// The clock behind timers, in milliseconds; tests install a fake one. Null restores the
// steady clock.
void SetClock(std::function<uint64_t()> nowMilliseconds);

// Told about every change of a window's visible state, so a presenter can follow it.
struct WindowObserver {
    virtual ~WindowObserver() = default;
    virtual void WindowCreated(HWND) {}
    virtual void WindowDestroyed(HWND) {}
    virtual void WindowChanged(HWND) {}  // title, style, visibility, bounds, enabled
    virtual void WindowToFront(HWND) {}
};
void SetWindowObserver(WindowObserver* observer);

// How a pop-up menu is shown: returns the chosen command, 0 for none. Tests choose.
void SetPopupMenuHandler(std::function<UINT(HMENU, POINT, HWND owner)> handler);
// How a message box is shown: returns IDOK, IDYES, ...
void SetMessageBoxHandler(std::function<int(HWND, const std::string& text,
                                            const std::string& caption, UINT type)> handler);
// Where the pointer is; null gives (0, 0).
void SetCursorPosSource(std::function<bool(POINT&)> source);

// Resources of the program.
struct MenuTemplateItem {
    std::string text;                     // empty with id 0: a separator
    UINT id = 0;
    std::vector<MenuTemplateItem> popup;  // non-empty: a pop-up
};
void RegisterStringResource(UINT id, const std::string& text);
void RegisterMenuResource(UINT id, const std::vector<MenuTemplateItem>& items);
// Icon pixels are 0xAARRGGBB, row by row.
void RegisterIconResource(UINT id, int width, int height, const std::vector<uint32_t>& argb);
void RegisterAcceleratorResource(UINT id, const std::vector<ACCEL>& entries);
std::string LoadString(UINT id);

// The pixels of an icon handle (false for an unknown handle).
bool IconPixels(HICON icon, int& width, int& height, std::vector<uint32_t>& argb);

// Menu contents for presenters and tests.
struct MenuItemInfo {
    std::string text;
    UINT id = 0;
    UINT flags = 0;
    HMENU popup = nullptr;
};
std::vector<MenuItemInfo> MenuItems(HMENU menu);

// Lets other processes of the user post `message` with this `wParam` (and a zero lParam)
// to `window`. Other processes may only bring a window up (show, restore, foreground) and
// post what its owner accepted here; everything else they send is refused.
void AcceptRemotePost(HWND window, UINT message, WPARAM wParam);

// The folder where top-level windows with a title publish their endpoints for other
// processes (default: the user's runtime folder). Tests point it at a temporary one; an
// empty folder restores the default.
void SetEndpointFolder(const std::string& folder);
// True when `window` stands for a window of another process.
bool IsRemoteWindow(HWND window);
// Where a top-level window titled `title` has its door for other processes of the user
// (FindWindowA looks there); empty when there is no runtime folder.
std::string WindowDoorPath(const std::string& title);
// Why the titled top-level window has no door for other processes, in words; empty when it
// has one, or needs none (a child, or a window without a title).
std::string WindowDoorProblem(HWND window);

}  // namespace winuser
