// The smallest framework program of an outside project: the view types of every layer, one
// window from a description, the toolkit's loop.

#include "gui/controls/XControlsModule.h"
#include "gui/dialogs/XDialogsModule.h"
#include "gui/lists/XListsModule.h"
#include "gui/lists/XMenusModule.h"
#include "gui/lists/XTextFieldsModule.h"
#include "gui/views/XGuiApp.h"
#include "gui/views/XGuiLoop.h"

class OutsideApp : public XGuiApp
{
public:
    OutsideApp() : XGuiApp("OutsideApp")
    {
        VelControls_Register();
        VelLists_Register();
        VelTextFields_Register();
        VelMenus_Register();
        VelDialogs_Register();
    }
};

int main(int argc, char* argv[])
{
    return XGuiMain(argc, argv, []() -> juce::JUCEApplicationBase* { return new OutsideApp; });
}
