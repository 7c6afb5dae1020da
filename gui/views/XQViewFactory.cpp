#include "gui/views/XQViewFactory.h"

#include <map>
#include <set>
#include <string>

#include "foundation/XLog.h"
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

// A program that forgot a layer's registration gets empty boxes where its descriptions ask
// for that layer's views: the log names each such type, once, so that the cause is found.
void noteUnregistered(char const* name)
{
    static std::set<std::string> noted;
    std::string const key = keyOf(name);
    if (!key.empty() && noted.insert(key).second)
        WriteLog("no view type \"%s\" is registered: a plain view stands in for it", name);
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
    XQViewCreateProc const proc = FindCreateProc(name);
    if (proc == nullptr)
        noteUnregistered(name);
    else if (XQView* view = proc())
        return view;
    return new XQView;
}
