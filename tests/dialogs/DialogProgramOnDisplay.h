#pragma once
// A framework program a dialog test drives on a display of its own (ProgramOnDisplay), and
// what the desktop must read of a modal dialog. Included last: the X headers define short
// macro names.

#include <algorithm>
#include <string>
#include <vector>

#include "tests/views/ProgramOnDisplay.h"

class DialogProgramOnDisplay : public ProgramOnDisplay
{
protected:
    // The window tells the desktop its title, that it is a modal dialog, and that it belongs
    // above the owner.
    void ExpectModalDialogOver(Window dialog, Window owner, std::string const& title)
    {
        EXPECT_EQ(title, user->TextProperty(dialog, "_NET_WM_NAME"));
        EXPECT_EQ(owner, user->TransientFor(dialog));
        EXPECT_EQ(std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DIALOG"},
                  user->AtomsProperty(dialog, "_NET_WM_WINDOW_TYPE"));
        std::vector<std::string> const states = user->AtomsProperty(dialog, "_NET_WM_STATE");
        EXPECT_NE(states.end(), std::find(states.begin(), states.end(), "_NET_WM_STATE_MODAL"));
    }
};
