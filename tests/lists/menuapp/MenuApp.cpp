// A framework program for the real popup menu test: under a virtual X display it opens
// menus through the toolkit's own popup menu, one after another. While each menu is up, a
// looper timer (which fires only if the menu runs through the framework's modal step)
// plays the user: after a few pulses it sends the menu window the keys of its scenario.
// One line per menu goes to standard output:
//   <scenario> <chosen item text or -> <parameter value> <timer pulses while it was up>
// Argument: the root folder (System/System.rsc inside).

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <vector>

#include "gui/lists/XMenusModule.h"
#include "gui/lists/XQMenu.h"
#include "gui/views/XGuiApp.h"
#include "gui/views/XGuiLoop.h"
#include "model/FloatParam.h"

namespace {

constexpr int kPlayTimer = 1;
XString gRootFolder;

class MenuApp : public XGuiApp
{
public:
    MenuApp() : XGuiApp("MenuApp") { VelMenus_Register(); }

    void GetRootFolder(XString& folder) override { folder = gRootFolder; }

    bool InitInstance() override
    {
        XGuiApp::InitInstance();
        AddTimer(this, kPlayTimer, 30, false);
        // From a toolkit message, as a click on a control would open a menu.
        juce::MessageManager::callAsync([this] { RunMenus(); });
        return true;
    }

    void TimerPulse(int id) override
    {
        if (id != kPlayTimer)
            return;
        juce::Component* menu = juce::Component::getCurrentlyModalComponent();
        if (menu == nullptr)
            return;
        ++m_Pulses;
        if (m_Pulses < 3 || m_Acted)
            return;
        m_Acted = true;
        for (juce::KeyPress const& key : m_Keys) {
            // As the window system hands a key to the window, else straight to the menu.
            if (juce::ComponentPeer* peer = menu->getPeer())
                peer->handleKeyPress(key);
            else
                menu->keyPressed(key);
        }
    }

private:
    void Expect(std::vector<juce::KeyPress> keys)
    {
        m_Keys = std::move(keys);
        m_Pulses = 0;
        m_Acted = false;
    }

    struct Chosen : XTrackable
    {
        XString text = "-";
        void Selected(XMenuItem* item)
        {
            text = item != nullptr ? XString(item->GetItemText()) : XString("-");
        }
    };

    void Report(char const* scenario, Chosen const& chosen, double value)
    {
        std::printf("%s %s %g %d\n", scenario, chosen.text.CStr(), value, m_Pulses);
        std::fflush(stdout);
    }

    // The program's window, with the keyboard focus: the toolkit takes a menu down at once
    // while no window of the program is active, as when the user switched away.
    void ShowWindow()
    {
        m_Window.setSize(400, 300);
        m_Window.setWantsKeyboardFocus(true);
        m_Window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        m_Window.setTopLeftPosition(50, 50);
        m_Window.setVisible(true);
        m_Window.toFront(true);
        m_Window.grabKeyboardFocus();
        for (int i = 0; i < 200 && !juce::Process::isForegroundProcess() && XGuiModalStep(); ++i) {
        }
    }

    void RunMenus()
    {
        ShowWindow();
        juce::KeyPress const down(juce::KeyPress::downKey);
        XParamInfo info{};
        info.Init();
        info.units = kUnitsWhole;
        info.max = 4.0;
        FloatParam param(&info);

        {
            XQMenu menu("words", false);
            menu.AddTextItem("Alpha", false);
            menu.AddSpacer();
            menu.AddTextItem("Beta", false);
            menu.AddTextItem("Gamma", false);
            Chosen chosen;
            menu.ItemSelectedSignal().connect(&chosen, &Chosen::Selected);
            Expect({down, down, juce::KeyPress(juce::KeyPress::returnKey)});
            menu.Open(XPoint(100, 100), nullptr, nullptr);
            Report("keys", chosen, param.GetValue());
        }
        {
            XQMenu menu("values", false);
            menu.AddParamItem(&param, false, false, "");
            Chosen chosen;
            menu.ItemSelectedSignal().connect(&chosen, &Chosen::Selected);
            Expect({down, down, down, down, juce::KeyPress(juce::KeyPress::returnKey)});
            menu.Open(XPoint(200, 150), nullptr, nullptr);
            Report("param", chosen, param.GetValue());
        }
        {
            XQMenu menu("dismissed", false);
            menu.AddTextItem("Alpha", false);
            Chosen chosen;
            menu.ItemSelectedSignal().connect(&chosen, &Chosen::Selected);
            Expect({down, juce::KeyPress(juce::KeyPress::escapeKey)});
            menu.Open(XPoint(100, 100), nullptr, nullptr);
            Report("escape", chosen, param.GetValue());
        }
        m_Window.removeFromDesktop();
        juce::JUCEApplicationBase::quit();
    }

    juce::Component m_Window;
    std::vector<juce::KeyPress> m_Keys;
    int m_Pulses = 0;
    bool m_Acted = false;
};

} // namespace

int main(int argc, char* argv[])
{
    gRootFolder = XString(argc > 1 ? argv[1] : "/tmp");
    return XGuiMain(argc, argv, []() -> juce::JUCEApplicationBase* { return new MenuApp; });
}
