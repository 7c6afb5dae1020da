#include "ShownWindow.h"

#include "tests/tvl_cpl/XUser.h"

#include <chrono>
#include <thread>

ShownWindowFinder::ShownWindowFinder(std::string const& display) : m_User(std::make_unique<XUser>(display)) {}

ShownWindowFinder::~ShownWindowFinder() = default;

bool ShownWindowFinder::Usable() const
{
    return m_User->Usable();
}

ShownWindowFinder::Place ShownWindowFinder::WaitFor(std::string const& title, int ms)
{
    XUser::Found const found = m_User->WaitForWindow(title, ms);
    Place place;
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

void ShownWindowFinder::PrepareCloseRequests()
{
    m_User->PrepareCloseRequests();
}

bool ShownWindowFinder::RequestClose(std::string const& title, int ms)
{
    XUser::Found const found = m_User->WaitForWindow(title, ms);
    if (found.window == 0)
        return false;
    m_User->RequestClose(found.window);
    return true;
}
