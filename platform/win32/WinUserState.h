#pragma once
// The window layer's process-wide state, shared by its source files: windows, queues,
// menus, icons, resources and the presenter's hooks, all under one lock.

#include "WinUser.h"
#include "platform/common/WindowEndpoint.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace winuser_detail {

struct Timer {
    UINT_PTR id;
    UINT elapse;
    uint64_t due;
    TIMERPROC proc;
    bool pending;
};

struct Window {
    HWND handle = nullptr;
    WNDPROC proc = nullptr;
    std::string className;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;
    HWND owner = nullptr;       // a top-level window's owner (top-level itself)
    uint64_t broughtToFront = 0;  // when it last came to the front (a count)
    int id = 0;
    LONG_PTR userData = 0;
    RECT rect{};
    DWORD thread = 0;
    std::vector<Timer> timers;
    std::unique_ptr<WindowEndpoint> endpoint;
    std::string endpointProblem;  // why a titled top-level window has no door
    std::vector<std::pair<UINT, WPARAM>> remotePosts;  // what other processes may post
};

struct Queued {
    MSG msg{};
    std::shared_ptr<std::vector<uint8_t>> payload;  // lParam points into it when set
    std::function<void()> action;                   // run on the owner thread instead
    int keyModifiers = -1;                          // a key message's winuser::KeyModifier bits
    HWND typedAt = nullptr;  // a typed key's top-level window: addressed when it is taken
    uint64_t typedKey = 0;   // one typed key's messages (its key and its character) share it
};

struct Queue {
    std::deque<Queued> messages;
    bool quit = false;
    int exitCode = 0;
    HWND focus = nullptr;  // the window that takes this thread's keys
    bool looping = false;  // the thread's message loop has begun: its start-up is done
};

struct MenuItem {
    std::string text;
    UINT id = 0;
    UINT flags = 0;
    HMENU popup = nullptr;
};

struct Icon {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};

struct DeviceRegistration {
    int listenerId = 0;
};

struct State {
    std::mutex lock;
    std::map<std::string, WNDPROC> classes;
    std::map<HWND, std::unique_ptr<Window>> windows;
    std::map<HWND, std::string> remotes;  // handle -> endpoint path
    std::map<DWORD, Queue> queues;
    std::map<HMENU, std::vector<MenuItem>> menus;
    std::map<HICON, Icon> icons;
    std::map<UINT, std::string> strings;
    std::map<UINT, std::vector<winuser::MenuTemplateItem>> menuResources;
    std::map<UINT, Icon> iconResources;
    std::map<UINT, std::vector<ACCEL>> accelResources;
    std::map<UINT, HACCEL> accelByResource;  // loaded tables, one handle per id
    std::map<HACCEL, UINT> accelHandles;
    uintptr_t nextHandle = 0x10000;
    HWND foreground = nullptr;
    POINT screen{1024, 768};
    std::string endpointFolder;
    bool endpointFolderSet = false;

    std::function<void(DWORD)> wakeHook;
    std::function<uint64_t()> clock;
    winuser::WindowObserver* observer = nullptr;
    std::function<UINT(HMENU, POINT, HWND)> menuHandler;
    std::function<int(HWND, const std::string&, const std::string&, UINT)> boxHandler;
    std::function<bool(POINT&)> cursorSource;
    std::function<bool(MSG*)> messageFilter;
    std::function<HWND(HWND)> keyTargetHook;
    winuser::MenuBarKeys* menuBarKeys = nullptr;
    uint64_t frontCount = 0;
    uint64_t nextTypedKey = 1;
};

// The one state object; it lives to the very end, since windows die in static destructors.
State& UserState();

// Copies `text` into a caller's buffer of `size` bytes as the API calls that return a text
// do: cut to fit, always terminated; the number of characters copied.
inline int CopyTextOut(const std::string& text, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const size_t n = text.copy(buffer, static_cast<size_t>(size - 1));
    buffer[n] = 0;
    return static_cast<int>(n);
}

template <typename H>
H NewHandle(State& s)
{
    s.nextHandle += 4;
    return reinterpret_cast<H>(s.nextHandle);
}

}  // namespace winuser_detail
