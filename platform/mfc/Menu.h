#pragma once
// CMenu: a menu handle owned by an object, for loading a menu resource and tracking one
// of its pop-ups.

#include "Wnd.h"

#include <memory>
#include <vector>

class CMenu {
public:
    CMenu() = default;
    ~CMenu() { DestroyMenu(); }
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    BOOL LoadMenu(UINT id)
    {
        DestroyMenu();
        m_hMenu = ::LoadMenuA(nullptr, MAKEINTRESOURCEA(id));
        return m_hMenu ? TRUE : FALSE;
    }
    // The pop-up at `position`; it belongs to this menu.
    CMenu* GetSubMenu(int position)
    {
        HMENU sub = ::GetSubMenu(m_hMenu, position);
        if (!sub)
            return nullptr;
        subMenus_.push_back(std::unique_ptr<CMenu>(new CMenu(sub)));
        return subMenus_.back().get();
    }
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect = nullptr)
    {
        return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
    }
    BOOL DestroyMenu()
    {
        subMenus_.clear();
        if (!m_hMenu || !owned_)
            return FALSE;
        BOOL done = ::DestroyMenu(m_hMenu);
        m_hMenu = nullptr;
        return done;
    }

    HMENU m_hMenu = nullptr;

private:
    explicit CMenu(HMENU borrowed) : m_hMenu(borrowed), owned_(false) {}
    bool owned_ = true;
    std::vector<std::unique_ptr<CMenu>> subMenus_;
};
