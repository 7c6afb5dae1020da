// The smallest framework program of an outside project, as the README shows it: the view
// types of every layer, the framework's skin, one window built from a description, the
// toolkit's loop, and the views it built deleted at its end.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "gui/controls/XControlsModule.h"
#include "gui/dialogs/XDialogsModule.h"
#include "gui/lists/XListsModule.h"
#include "gui/lists/XMenusModule.h"
#include "gui/lists/XTextFieldsModule.h"
#include "gui/views/TemplateParser.h"
#include "gui/views/XGuiApp.h"
#include "gui/views/XGuiLoop.h"
#include "gui/views/XQPopupWindow.h"
#include "gui/views/XResourceMgr.h"

namespace {

// The first part describes the window itself, every other part one view in it.
char const* const kWindowDescription = R"(view:popupwindow
name:OutsideWindow
frame:120,120,520,350
label:Outside program
backcolor:windowBackground

view:text
name:Prompt
frame:20,16,380,36
font:medium
forecolor:label
label:Your name:

view:edittext
name:NameField
frame:20,40,380,64
font:edittext
forecolor:editTextFore
backcolor:editTextBack
hiliteforecolor:editTextHighlight
hilitebackcolor:editTextHighlightBack

view:checkbox
name:Remember
frame:20,80,380,100
font:checkbox
label:Remember it

view:popupmenu
name:Kind
frame:20,112,200,138
font:medium
forecolor:editTextFore
backcolor:editTextBack

view:button
name:OKButton
frame:292,164,380,190
font:button
label:OK
)";

class OutsideApp : public XGuiApp
{
public:
    OutsideApp() : XGuiApp("OutsideApp")
    {
        // Each layer's view types, before the GUI module starts: a description's part of a
        // type nobody registered becomes an empty box (and a line in the log).
        VelControls_Register();
        VelLists_Register();
        VelTextFields_Register();
        VelMenus_Register();
        VelDialogs_Register();
    }

    bool InitInstance() override
    {
        XGuiApp::InitInstance();
        // The framework's own skin in System/System.rsc: its pictures, colours and fonts.
        XResourceMgr::Instance()->AddSkin("Skin1");
        m_Window = new XQPopupWindow;
        TemplateParser("OutsideWindow").BuildTextIntoView(kWindowDescription, m_Window, m_Window);
        m_Window->Initialize();
        SetMainWindow(m_Window);
        m_Window->Show();
        return true;
    }

    void shutdown() override
    {
        SetMainWindow(nullptr);
        // A window deletes only what it made itself (its content view, its frame's buttons);
        // the views the description built are the program's. Parents go first: a view that
        // made children of its own (a text field its editor) deletes them itself.
        std::vector<juce::Component::SafePointer<XQView>> views;
        collect(*m_Window, views);
        delete m_Window;
        m_Window = nullptr;
        for (auto& view : views)
            delete view.getComponent();
        XGuiApp::shutdown();
    }

private:
    static void collect(juce::Component& parent, std::vector<juce::Component::SafePointer<XQView>>& views)
    {
        for (juce::Component* child : parent.getChildren()) {
            if (auto* view = dynamic_cast<XQView*>(child))
                views.emplace_back(view);
            collect(*child, views);
        }
    }

    XQPopupWindow* m_Window = nullptr;
};

} // namespace

int main(int argc, char* argv[])
{
    return XGuiMain(argc, argv, []() -> juce::JUCEApplicationBase* { return new OutsideApp; });
}
