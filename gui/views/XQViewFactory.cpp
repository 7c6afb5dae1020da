#include "gui/views/XQViewFactory.h"

#include <map>
#include <string>

#include "foundation/XString.h"
#include "gui/views/XQView.h"

namespace {

// Made on first use, so registrations from other start-up code find it. Keys are
// lower-cased type names.
std::map<std::string, XQViewCreateProc>& registry()
{
    static std::map<std::string, XQViewCreateProc> map;
    return map;
}

std::string keyOf(char const* name)
{
    XString key(name != nullptr ? name : "");
    key.MakeLowerCase();
    return std::string(key.CStr());
}

} // namespace

void XQViewFactory::RegisterView(char const* name, XQViewCreateProc proc)
{
    registry()[keyOf(name)] = proc;
}

XQViewCreateProc XQViewFactory::FindCreateProc(char const* name)
{
    auto const found = registry().find(keyOf(name));
    return found != registry().end() ? found->second : nullptr;
}

XQView* XQViewFactory::CreateView(char const* name)
{
    if (XQViewCreateProc proc = FindCreateProc(name))
        if (XQView* view = proc())
            return view;
    return new XQView;
}
