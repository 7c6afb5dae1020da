#include "ShownWindow.h"

#include "tests/tvl_cpl/XUser.h"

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
