// A framework program for the properties editor's screen tests: a main window built from
// the tracks description (a text field and a list) and a second window with one view and a
// colour swatch (whose click opens the colour dialog), on a real X display, driven by the
// test as a user does (Alt+F3, clicks, typing). It says on standard output what a user would
// see change:
//   ready                                       once both windows are up
//   main <visible>                              the main window shown (1) or hidden (0)
//   editor <visible> <left> <top>               the properties editor, where it stands
//   active <label> <name> <x> <y> <w> <h>       the view being edited and its frame
//   field <text>                                the editor's first field (X-Pos)
//   fields <text>|<text>|...                    every field of the editor, top to bottom
//   swatch <rrggbb>                             the colour swatch's colour
//   name <text>                                 the main window's text field
//   presses <n>                                 a mouse press handled, the nth
//   keys <part>                                 the part that has the keys: an editor field
//                                               by its label, else the view's name or label
//                                               ("-" for none)
// and ends when it is ended (SIGTERM). Arguments: the root folder; "popup" to make the main
// window a plain popup window rather than a main window.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "gui/controls/XColorPicker.h"
#include "gui/dialogs/XViewPropertiesDialog.h"
#include "gui/lists/XTextEditView.h"
#include "gui/lists/XTextEditor.h"
#include "gui/views/TemplateParser.h"
#include "gui/views/XColorDictionary.h"
#include "gui/views/XGuiApp.h"
#include "gui/views/XGuiLoop.h"
#include "gui/views/XQPopupWindow.h"
#include "gui/views/XResourceMgr.h"
#include "tests/dialogs/ProgramSays.h"
#include "tests/dialogs/TracksView.h"

namespace {

constexpr int kWatchTimer = 1;
constexpr uint32_t kWatchEveryMs = 40;
XString gRootFolder;
bool gPopupMain = false;

class EditorApp : public XGuiApp
{
public:
    EditorApp() : XGuiApp("EditorApp") { RegisterViewModules(); }

    void GetRootFolder(XString& folder) override { folder = gRootFolder; }

    bool InitInstance() override
    {
        XGuiApp::InitInstance();
        XResourceMgr::Instance()->AddSkin("Skin1");
        XRGB const back = XColorDictionary::s_GlobalColorDictionary.GetColor("windowBackground");
        XRect const mainFrame(40, 40, 440, 300);
        if (gPopupMain) {
            m_Main = std::make_unique<XQPopupWindow>(nullptr, mainFrame, "Tracks", 0);
            m_Main->SetDesktopWindowFlags(kXWindowDropShadow | kXWindowNativeTitle);
        } else {
            m_Main = std::make_unique<XQMainWindow>(mainFrame, "Tracks");
        }
        m_Main->SetName("Tracks");
        m_Main->SetTemplateBackColor(back);
        m_Main->Initialize();
        SetMainWindow(m_Main.get());
        TemplateParser("tracks").BuildTextIntoView(XString(TracksViewDescription()), m_Main.get(), m_Main.get());
        m_Main->Show();

        m_Other = std::make_unique<XQPopupWindow>(nullptr, XRect(600, 40, 900, 240), "Other Window", 0);
        m_Other->SetName("Other Window");
        m_Other->SetDesktopWindowFlags(kXWindowDropShadow | kXWindowNativeTitle);
        m_Other->SetTemplateBackColor(back);
        m_Other->Initialize();
        m_Knob = std::make_unique<XQView>(XRect(40, 30, 140, 90));
        m_Knob->SetName("knob");
        m_Knob->SetTemplateBackColor(XRGB(60, 110, 170, 255));
        m_Other->AddChild(m_Knob.get());
        m_Swatch = std::make_unique<XColorPicker>();
        m_Swatch->SetFrame(XRect(180, 30, 240, 70));
        m_Swatch->SetValue(0x996633u); // shown as 336699
        m_Other->AddChild(m_Swatch.get());
        m_Other->Show();

        juce::Desktop::getInstance().addGlobalMouseListener(&m_Presses);
        AddTimer(this, kWatchTimer, kWatchEveryMs, false);
        return true;
    }

    void TimerPulse(int id) override
    {
        if (id != kWatchTimer)
            return;
        if (!m_Ready && m_Main->isShowing() && m_Other->isShowing()) {
            m_Ready = true;
            Say("ready");
        }
        Report(m_Main->isVisible() ? "main 1" : "main 0", m_Shown[0]);
        XViewPropertiesDialog* editor = XViewPropertiesDialog::GetInstance();
        if (editor != nullptr) {
            juce::Point<int> const at = editor->getScreenPosition();
            Report(Line("editor %d %d %d", editor->isVisible() ? 1 : 0, at.x, at.y), m_Shown[1]);
            if (!editor->GetAttributeEditors().IsEmpty()) {
                Report("field " + editor->GetAttributeEditors().GetItem(0)->editor->getText().toStdString(),
                       m_Shown[2]);
                std::string texts;
                for (XViewPropertiesDialog::AttributeEditorPair const* pair : editor->GetAttributeEditors())
                    texts += (texts.empty() ? "" : "|") + pair->editor->getText().toStdString();
                Report("fields " + texts, m_Shown[4]);
            }
        }
        if (auto* name = dynamic_cast<XTextEditView*>(m_Main->FindChild("name", true))) {
            XString text;
            name->GetText(text);
            Report(std::string("name ") + text.CStr(), m_Shown[6]);
        }
        Report("keys " + keysPart(), m_Shown[7]);
        XRGB const swatch = m_Swatch->GetTemplateForeColor();
        Report(Line("swatch %02x%02x%02x", swatch.r, swatch.g, swatch.b), m_Shown[5]);
        if (XQView* view = XViewPropertiesDialog::getActiveView()) {
            juce::Rectangle<int> const b = view->getBounds();
            Report(Line("active %s %s %d %d %d %d", label(view->GetLabel().CStr()).c_str(),
                        label(view->GetName()).c_str(), b.getX(), b.getY(), b.getWidth(), b.getHeight()),
                   m_Shown[3]);
        }
    }

    void shutdown() override
    {
        juce::Desktop::getInstance().removeGlobalMouseListener(&m_Presses);
        // Views do not delete their children: the built ones go before their window.
        while (m_Main->getNumChildComponents() > 0) {
            auto* view = dynamic_cast<XQView*>(m_Main->getChildComponent(0));
            if (view == nullptr)
                break;
            m_Main->RemoveChild(view);
            delete view;
        }
        m_Other->RemoveChild(m_Knob.get());
        m_Knob.reset();
        m_Other->RemoveChild(m_Swatch.get());
        m_Swatch.reset();
        m_Other.reset();
        m_Main.reset();
        XGuiApp::shutdown();
    }

private:
    static std::string keysPart()
    {
        juce::Component* const focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused == nullptr)
            return "-";
        if (XViewPropertiesDialog* editor = XViewPropertiesDialog::GetInstance())
            for (XViewPropertiesDialog::AttributeEditorPair const* pair : editor->GetAttributeEditors())
                if (pair->editor == focused)
                    return label(pair->label.CStr());
        for (juce::Component* part = focused; part != nullptr; part = part->getParentComponent())
            if (auto* view = dynamic_cast<XQView*>(part)) {
                char const* name = view->GetName();
                if (name != nullptr && *name != '\0')
                    return label(name);
                if (view->GetLabel().Length() > 0)
                    return label(view->GetLabel().CStr());
            }
        return label(focused->getName().toRawUTF8());
    }
    // One word for a label or name that may be empty or hold blanks.
    static std::string label(char const* text)
    {
        std::string word = text != nullptr && *text != '\0' ? text : "-";
        for (char& c : word)
            if (c == ' ')
                c = '_';
        return word;
    }

    std::unique_ptr<XQPopupWindow> m_Main;
    std::unique_ptr<XQPopupWindow> m_Other;
    std::unique_ptr<XQView> m_Knob;
    std::unique_ptr<XColorPicker> m_Swatch;
    bool m_Ready = false;
    // Says each press once the window pressed has handled it.
    struct Presses : juce::MouseListener
    {
        void mouseDown(juce::MouseEvent const&) override { Say(Line("presses %d", ++count)); }
        int count = 0;
    } m_Presses;
    std::string m_Shown[8];
};

} // namespace

int main(int argc, char* argv[])
{
    gRootFolder = XString(argc > 1 ? argv[1] : "/tmp");
    gPopupMain = argc > 2 && std::strcmp(argv[2], "popup") == 0;
    return XGuiMain(argc, argv, []() -> juce::JUCEApplicationBase* { return new EditorApp; });
}
