/*
 * Keeps one process-wide list of notification-area icons, guarded by a single mutex.
 * Shell_NotifyIconA adds, changes or deletes entries keyed by window and id, and the shell::
 * functions read that list. The observer and the probe are copied under the lock and called only
 * after it is released, so either may call back into these functions without deadlocking on the
 * non-recursive mutex. ClickTrayIcon finds an icon's callback message and posts it to the icon's
 * window.
 */
#include "Shell.h"

#include "Kernel32.h"
#include "WinUser.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// Every field is read and written only while `lock` is held.
struct TrayState {
    std::mutex lock;
    std::vector<shell::TrayIcon> icons;
    std::function<void()> observer;
    std::function<bool()> probe;
};

TrayState& T()
{
    // The state is allocated once and never deleted, so calls made during static destruction still
    // find a live mutex and list.
    static TrayState* state = new TrayState;  // icons are removed from static destructors
    return *state;
}

void Notify()
{
    // The observer is copied under the lock and run outside it, because an observer that calls
    // TrayIcons would otherwise lock the mutex twice.
    std::function<void()> observer;
    {
        std::lock_guard<std::mutex> guard(T().lock);
        observer = T().observer;
    }
    if (observer)
        observer();
}

}  // namespace

BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data)
{
    if (!data || data->cbSize != sizeof(NOTIFYICONDATAA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> guard(T().lock);
        auto& icons = T().icons;
        auto it = std::find_if(icons.begin(), icons.end(), [data](const shell::TrayIcon& i) {
            return i.window == data->hWnd && i.id == data->uID;
        });
        switch (message) {
        case NIM_ADD:
        case NIM_MODIFY: {
            // NIM_ADD needs the icon to be absent and NIM_MODIFY needs it present. For example, an
            // add of an existing {hWnd, uID} gives true != false and fails, with no last error
            // set.
            if ((message == NIM_ADD) != (it == icons.end()))
                return FALSE;
            if (it == icons.end())
                it = icons.insert(icons.end(), shell::TrayIcon{data->hWnd, data->uID, 0, nullptr, {}});
            if (data->uFlags & NIF_MESSAGE)
                it->callbackMessage = data->uCallbackMessage;
            if (data->uFlags & NIF_ICON)
                it->icon = data->hIcon;
            if (data->uFlags & NIF_TIP)
                it->tip.assign(data->szTip, strnlen(data->szTip, sizeof data->szTip));
            break;
        }
        case NIM_DELETE:
            if (it == icons.end())
                return FALSE;
            icons.erase(it);
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    // This is reached only after a successful change, since every failing path returns inside the
    // locked block.
    Notify();
    return TRUE;
}

namespace shell {

std::vector<TrayIcon> TrayIcons()
{
    std::lock_guard<std::mutex> guard(T().lock);
    return T().icons;
}

void SetTrayObserver(std::function<void()> observer)
{
    std::lock_guard<std::mutex> guard(T().lock);
    T().observer = std::move(observer);
}

bool HasTrayIcon(HWND window)
{
    std::lock_guard<std::mutex> guard(T().lock);
    return std::any_of(T().icons.begin(), T().icons.end(),
                       [window](const TrayIcon& icon) { return icon.window == window; });
}

void SetNotificationAreaProbe(std::function<bool()> probe)
{
    std::lock_guard<std::mutex> guard(T().lock);
    T().probe = std::move(probe);
}

bool NotificationAreaPresent()
{
    std::function<bool()> probe;
    {
        std::lock_guard<std::mutex> guard(T().lock);
        probe = T().probe;
    }
    // With no probe installed, the area counts as present.
    return !probe || probe();
}

BOOL ClickTrayIcon(HWND window, UINT id, UINT mouseMessage)
{
    // A callback of 0 means the icon was not found or was added without NIF_MESSAGE, and in both
    // cases nothing is posted.
    UINT callback = 0;
    {
        std::lock_guard<std::mutex> guard(T().lock);
        for (const auto& icon : T().icons)
            if (icon.window == window && icon.id == id)
                callback = icon.callbackMessage;
    }
    if (!callback)
        return FALSE;
    // wParam carries the icon id and lParam the mouse message.
    return PostMessageA(window, callback, id, mouseMessage);
}

}  // namespace shell
