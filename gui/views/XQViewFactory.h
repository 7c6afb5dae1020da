#pragma once
// XQViewFactory: views made by type name. A description names a part's type ("button",
// "slider", "PanelContainer"); the factory makes a new, default-constructed view of the
// class registered under that name, in any letter case. Unknown names make a plain view,
// so a misspelt type still builds (a view that draws only its background); the log names
// each unknown type once.

#include "gui/views/XGuiHooks.h"

class XQView;

class XQViewFactory
{
public:
    XQViewFactory() = delete;

    // Stores the procedure under the lower-cased name; a later registration replaces it.
    static void RegisterView(char const* name, XQViewCreateProc proc);
    // A new view of the registered type, else a plain XQView; never null. The caller owns it.
    static XQView* CreateView(char const* name);
    // The procedure registered under the name (any case), or null.
    static XQViewCreateProc FindCreateProc(char const* name);
};
