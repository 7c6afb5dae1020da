// A framework program for the real popup menu test: under a virtual X display it opens
// menus through the toolkit's own popup menu, one after another. While each menu is up, a
// looper timer (which fires only if the menu runs through the framework's modal step)
// plays the user: after a few pulses it sends the menu window the keys of its scenario.
// In the last two, the timer first does what idle work may do while a popup control's
// menu shows (replace the control's parameter, delete the control), and sends its keys a
// few pulses later only if the menu is still up.
// One line per menu goes to standard output:
//   <scenario> <chosen item text or -> <parameter value> <timer pulses while it was up>
// Argument: the root folder (System/System.rsc inside).

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "gui/lists/XMenusModule.h"
#include "gui/lists/XPopupMenu.h"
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
        if (m_Action) {
            std::function<void()> const action = std::move(m_Action);
            m_Action = nullptr;
            m_KeysAt = m_Pulses + 3;
            action();
            return;
        }
        if (m_Pulses < m_KeysAt)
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
    void Expect(std::vector<juce::KeyPress> keys, std::function<void()> action = nullptr)
    {
        m_Keys = std::move(keys);
        m_Action = std::move(action);
        m_KeysAt = 0;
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
        RunGivenUpMenus();
        m_Window.removeFromDesktop();
        juce::JUCEApplicationBase::quit();
    }

    // A popup control's menu that its control gives up while it shows: the keys (a choice)
    // reach the menu only if it stayed up.
    void RunGivenUpMenus()
    {
        juce::KeyPress const down(juce::KeyPress::downKey);
        XParamInfo info{};
        info.Init();
        info.units = kUnitsWhole;
        info.max = 4.0;
        FloatParam param(&info);
        FloatParam other(&info);
        param.SetValue(1.0, false);
        XQView host(XRect(0, 0, 200, 100));
        host.Initialize();

        auto* popup = new XPopupMenu;
        popup->SetFrame(XRect(20, 10, 120, 30));
        host.AddChild(popup);
        popup->SetParam(&param);
        Chosen chosen;
        popup->ItemSelectedSignal().connect(&chosen, &Chosen::Selected);
        Expect({down, down, juce::KeyPress(juce::KeyPress::returnKey)}, [&] { popup->SetParam(&other); });
        popup->OpenMenu();
        Report("replaced", chosen, param.GetValue());
        host.RemoveChild(popup);
        delete popup;

        popup = new XPopupMenu;
        popup->SetFrame(XRect(20, 10, 120, 30));
        host.AddChild(popup);
        popup->SetParam(&param);
        popup->ItemSelectedSignal().connect(&chosen, &Chosen::Selected);
        Expect({down, down, juce::KeyPress(juce::KeyPress::returnKey)}, [&] {
            host.RemoveChild(popup);
            delete popup;
            popup = nullptr;
        });
        popup->OpenMenu();
        Report("deleted", chosen, param.GetValue());
    }

    juce::Component m_Window;
    std::vector<juce::KeyPress> m_Keys;
    std::function<void()> m_Action;
    int m_KeysAt = 0;
    int m_Pulses = 0;
    bool m_Acted = false;
};

} // namespace

int main(int argc, char* argv[])
{
    gRootFolder = XString(argc > 1 ? argv[1] : "/tmp");
    return XGuiMain(argc, argv, []() -> juce::JUCEApplicationBase* { return new MenuApp; });
}
