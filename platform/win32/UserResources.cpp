/*
 * Emulates Win32 menus, pop-up tracking, the cursor position, message boxes, string, menu, icon
 * and accelerator resources over the shared user state from UserState(), each call under that
 * state's lock. Menus are handle-keyed item lists whose pop-up items refer to other menu handles;
 * LoadMenuA builds such trees from registered templates, and DestroyMenu removes a whole tree.
 * Resources exist only once they are registered through the winuser functions at the end.
 * Interactive calls defer to handlers installed there, which are copied out under the lock and
 * called without it.
 */
#include "WinUser.h"

#include "Kernel32.h"
#include "WinUserState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace winuser_detail;

namespace {

State& S()
{
    return UserState();
}

// The caller holds the lock. Pop-up children are built first by recursion, and an item with no
// children, no text and id 0 becomes a separator.
HMENU BuildMenu(State& s, const std::vector<winuser::MenuTemplateItem>& items, bool popup)
{
    HMENU menu = NewHandle<HMENU>(s);
    auto& list = s.menus[menu];  // map nodes stay put while the pop-ups are added
    (void)popup;
    for (const auto& item : items) {
        MenuItem m;
        m.text = item.text;
        m.id = item.id;
        if (!item.popup.empty()) {
            m.flags = MF_POPUP;
            m.popup = BuildMenu(s, item.popup, true);
        } else if (item.text.empty() && item.id == 0) {
            m.flags = MF_SEPARATOR;
        }
        list.push_back(m);
    }
    return menu;
}

// The item list is moved out and the entry erased before recursing, so no iterator is used after
// the map changes. An unknown handle, such as a pop-up already destroyed, is ignored, and pop-ups
// attached by AppendMenuA go with their parent.
void DestroyMenuTree(State& s, HMENU menu)
{
    auto it = s.menus.find(menu);
    if (it == s.menus.end())
        return;
    std::vector<MenuItem> items = std::move(it->second);
    s.menus.erase(it);
    for (auto& item : items)
        if (item.popup)
            DestroyMenuTree(s, item.popup);
}

}  // namespace

// ---- Menus --------------------------------------------------------------------------

HMENU CreateMenu()
{
    std::lock_guard<std::mutex> guard(S().lock);
    HMENU menu = NewHandle<HMENU>(S());
    // Indexing creates the empty item list; CreatePopupMenu returns the same kind of handle.
    S().menus[menu];
    return menu;
}

HMENU CreatePopupMenu()
{
    return CreateMenu();
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    std::lock_guard<std::mutex> guard(S().lock);
    auto it = S().menus.find(menu);
    if (it == S().menus.end())
        return FALSE;
    MenuItem item;
    item.flags = flags;
    // Separators keep empty text, and a null text pointer also gives empty text.
    item.text = text && !(flags & MF_SEPARATOR) ? text : "";
    // With MF_POPUP the fourth argument is a menu handle, otherwise a command id; the handle is
    // stored without any lookup.
    if (flags & MF_POPUP)
        item.popup = reinterpret_cast<HMENU>(idOrPopup);
    else
        item.id = static_cast<UINT>(idOrPopup);
    it->second.push_back(item);
    return TRUE;
}

BOOL DestroyMenu(HMENU menu)
{
    std::lock_guard<std::mutex> guard(S().lock);
    if (!S().menus.count(menu))
        return FALSE;
    DestroyMenuTree(S(), menu);
    return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    std::lock_guard<std::mutex> guard(S().lock);
    auto it = S().menus.find(menu);
    // Null for a bad position and for an item that is not a pop-up.
    if (it == S().menus.end() || position < 0 ||
        position >= static_cast<int>(it->second.size()))
        return nullptr;
    return it->second[static_cast<size_t>(position)].popup;
}

int GetMenuItemCount(HMENU menu)
{
    std::lock_guard<std::mutex> guard(S().lock);
    auto it = S().menus.find(menu);
    return it == S().menus.end() ? -1 : static_cast<int>(it->second.size());
}

UINT GetMenuItemID(HMENU menu, int position)
{
    std::lock_guard<std::mutex> guard(S().lock);
    auto it = S().menus.find(menu);
    if (it == S().menus.end() || position < 0 ||
        position >= static_cast<int>(it->second.size()))
        return 0xFFFFFFFFu;
    const MenuItem& item = it->second[static_cast<size_t>(position)];
    return item.popup ? 0xFFFFFFFFu : item.id;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags)
{
    std::lock_guard<std::mutex> guard(S().lock);
    auto it = S().menus.find(menu);
    if (it == S().menus.end())
        return 0;
    const MenuItem* found = nullptr;
    // By position it uses an index; by command id the last matching non-pop-up item wins.
    if (flags & MF_BYPOSITION) {
        if (item < it->second.size())
            found = &it->second[item];
    } else {
        for (const auto& m : it->second)
            if (m.id == item && !m.popup)
                found = &m;
    }
    if (!found)
        return 0;
    // With no buffer or a size of 0 or less, it returns the text's length and copies nothing.
    if (!buffer || size <= 0)
        return static_cast<int>(found->text.size());
    return CopyTextOut(found->text, buffer, size);
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    // The handler is copied under the lock and called without it, so it may call other menu
    // functions. With no handler the command is 0.
    std::function<UINT(HMENU, POINT, HWND)> handler;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        if (!S().menus.count(menu))
            return FALSE;
        handler = S().menuHandler;
    }
    UINT command = handler ? handler(menu, POINT{x, y}, owner) : 0;
    // With TPM_RETURNCMD the command itself, or 0 for none, is returned; otherwise a non-zero
    // command is posted to owner as WM_COMMAND.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(command);
    if (command && owner)
        PostMessageA(owner, WM_COMMAND, command, 0);
    return command ? TRUE : FALSE;
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    std::function<bool(POINT&)> source;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        source = S().cursorSource;
    }
    *point = POINT{0, 0};
    // The point is preset to (0, 0). With no source the call succeeds with that point; otherwise
    // the source's result decides.
    return source ? (source(*point) ? TRUE : FALSE) : TRUE;
}

// ---- Message boxes ------------------------------------------------------------------

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    std::function<int(HWND, const std::string&, const std::string&, UINT)> handler;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        handler = S().boxHandler;
    }
    std::string body = text ? text : "", title = caption ? caption : "";
    if (handler)
        return handler(owner, body, title, type);
    // Nobody to ask: say it on stderr and take the answer that changes nothing.
    std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
    // The low four bits select the buttons: Yes/No answers No, OK/Cancel and Yes/No/Cancel answer
    // Cancel, and every other set answers OK.
    switch (type & 0xFu) {
    case MB_YESNO:
        return IDNO;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

// ---- Resources ----------------------------------------------------------------------

int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int size)
{
    std::lock_guard<std::mutex> guard(S().lock);
    auto it = S().strings.find(id);
    // An unregistered id copies an empty string.
    return CopyTextOut(it == S().strings.end() ? std::string() : it->second, buffer, size);
}

HMENU LoadMenuA(HINSTANCE, LPCSTR name)
{
    // Only integer resource ids are looked up; names given as strings return null.
    if (!IS_INTRESOURCE(name))
        return nullptr;
    UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
    std::lock_guard<std::mutex> guard(S().lock);
    auto it = S().menuResources.find(id);
    if (it == S().menuResources.end())
        return nullptr;
    auto items = it->second;
    // Each call builds a new tree with its own handles, which the caller destroys with
    // DestroyMenu.
    return BuildMenu(S(), items, false);
}

HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int, int, UINT)
{
    // Only icons with integer ids are supported. Each load creates a new HICON holding its own
    // copy of the pixels, which DestroyIcon removes.
    if (type != IMAGE_ICON || !IS_INTRESOURCE(name)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
    std::lock_guard<std::mutex> guard(S().lock);
    auto it = S().iconResources.find(id);
    if (it == S().iconResources.end()) {
        SetLastError(ERROR_NOT_FOUND);
        return nullptr;
    }
    HICON icon = NewHandle<HICON>(S());
    S().icons[icon] = it->second;
    return reinterpret_cast<HANDLE>(icon);
}

BOOL DestroyIcon(HICON icon)
{
    std::lock_guard<std::mutex> guard(S().lock);
    return S().icons.erase(icon) ? TRUE : FALSE;
}

HACCEL LoadAcceleratorsA(HINSTANCE, LPCSTR name)
{
    if (!IS_INTRESOURCE(name)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
    std::lock_guard<std::mutex> guard(S().lock);
    if (!S().accelResources.count(id)) {
        SetLastError(ERROR_NOT_FOUND);
        return nullptr;
    }
    // One handle per resource id is created on first load and returned by later loads.
    // TranslateAcceleratorA reads the entries anew on each call, so registering the id again
    // changes the table.
    HACCEL& table = S().accelByResource[id];
    if (!table) {
        table = NewHandle<HACCEL>(S());
        S().accelHandles[table] = id;
    }
    return table;
}

int TranslateAcceleratorA(HWND window, HACCEL table, LPMSG msg)
{
    // Only key-down messages are considered, and GetKeyState below zero means a modifier is held.
    if (!window || !msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return 0;
    auto held = [](int key) { return GetKeyState(key) < 0; };
    const bool shift = held(VK_SHIFT), control = held(VK_CONTROL), alt = held(VK_MENU);
    UINT command = 0;
    bool found = false;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        auto handle = S().accelHandles.find(table);
        if (handle == S().accelHandles.end())
            return 0;
        for (const ACCEL& entry : S().accelResources[handle->second]) {
            // Character entries would match typed characters, which nothing produces here.
            if (!(entry.fVirt & FVIRTKEY) || entry.key != msg->wParam)
                continue;
            // Shift, Control and Alt must equal the held modifiers exactly, so an entry for Ctrl+S
            // does not fire while Shift is also down; the first match wins.
            if (((entry.fVirt & FSHIFT) != 0) != shift || ((entry.fVirt & FCONTROL) != 0) != control ||
                ((entry.fVirt & FALT) != 0) != alt)
                continue;
            command = entry.cmd;
            found = true;
            break;
        }
    }
    if (!found)
        return 0;
    // Sent after the lock is released, with 1 in the high word to mark an accelerator command.
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(command, 1), 0);
    return 1;
}

// ---- Hooks --------------------------------------------------------------------------

namespace winuser {

void SetPopupMenuHandler(std::function<UINT(HMENU, POINT, HWND)> handler)
{
    std::lock_guard<std::mutex> guard(S().lock);
    // Replaces the previous handler; an empty function removes it, and TrackPopupMenu then selects
    // nothing.
    S().menuHandler = std::move(handler);
}

void SetMessageBoxHandler(
    std::function<int(HWND, const std::string&, const std::string&, UINT)> handler)
{
    std::lock_guard<std::mutex> guard(S().lock);
    // An empty function brings back the stderr fallback of MessageBoxA.
    S().boxHandler = std::move(handler);
}

void SetCursorPosSource(std::function<bool(POINT&)> source)
{
    std::lock_guard<std::mutex> guard(S().lock);
    // An empty function makes GetCursorPos report (0, 0).
    S().cursorSource = std::move(source);
}

void RegisterStringResource(UINT id, const std::string& text)
{
    std::lock_guard<std::mutex> guard(S().lock);
    S().strings[id] = text;
}

void RegisterMenuResource(UINT id, const std::vector<MenuTemplateItem>& items)
{
    std::lock_guard<std::mutex> guard(S().lock);
    // Stored as a template; menus are built from it only at LoadMenuA, so menus already loaded are
    // not changed.
    S().menuResources[id] = items;
}

void RegisterIconResource(UINT id, int width, int height, const std::vector<uint32_t>& argb)
{
    std::lock_guard<std::mutex> guard(S().lock);
    // Icons loaded earlier keep the pixels they copied.
    S().iconResources[id] = Icon{width, height, argb};
}

void RegisterAcceleratorResource(UINT id, const std::vector<ACCEL>& entries)
{
    std::lock_guard<std::mutex> guard(S().lock);
    S().accelResources[id] = entries;
}

std::string LoadString(UINT id)
{
    std::lock_guard<std::mutex> guard(S().lock);
    // The whole text, with no buffer limit; an unknown id gives an empty string.
    auto it = S().strings.find(id);
    return it == S().strings.end() ? std::string() : it->second;
}

bool IconPixels(HICON icon, int& width, int& height, std::vector<uint32_t>& argb)
{
    std::lock_guard<std::mutex> guard(S().lock);
    auto it = S().icons.find(icon);
    // False for an unknown or destroyed icon, with the outputs left untouched.
    if (it == S().icons.end())
        return false;
    width = it->second.width;
    height = it->second.height;
    argb = it->second.argb;
    return true;
}

std::vector<MenuItemInfo> MenuItems(HMENU menu)
{
    std::vector<MenuItemInfo> result;
    std::lock_guard<std::mutex> guard(S().lock);
    auto it = S().menus.find(menu);
    // A snapshot of the items; an unknown handle gives an empty list, just like an empty menu.
    if (it == S().menus.end())
        return result;
    for (const auto& item : it->second)
        result.push_back(MenuItemInfo{item.text, item.id, item.flags, item.popup});
    return result;
}

}  // namespace winuser
