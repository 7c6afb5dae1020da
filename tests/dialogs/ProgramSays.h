#pragma once
// What the framework programs of the dialogs' screen tests share: the framework's view
// modules registered as a program's start-up does, and the lines they say on standard
// output, each at once (the test reads them as they come), some only when they change.

#include <cstdio>
#include <string>

#include "gui/controls/XControlsModule.h"
#include "gui/dialogs/XDialogsModule.h"
#include "gui/lists/XListsModule.h"
#include "gui/lists/XMenusModule.h"
#include "gui/lists/XTextFieldsModule.h"

inline void RegisterViewModules()
{
    VelControls_Register();
    VelLists_Register();
    VelMenus_Register();
    VelTextFields_Register();
    VelDialogs_Register();
}

inline void Say(std::string const& text)
{
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

// Says the line when it differs from the last one of its kind.
inline void Report(std::string const& text, std::string& last)
{
    if (text != last)
        Say(text);
    last = text;
}

template <class... Args>
std::string Line(char const* format, Args... args)
{
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}
