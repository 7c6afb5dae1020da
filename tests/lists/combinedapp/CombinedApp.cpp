// A framework program for the combined rendering test: it shows a main window built from
// the combined description (a list, a text field, a spinner and a time-code field) on a
// real X display, says where the window's content lies once it has been painted, and stays
// up until it is ended, so that the test can take a picture of the screen.
//   shown <left> <top> <right> <bottom>
// Argument: how many milliseconds to stay up at most.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "gui/controls/XControlsModule.h"
#include "gui/lists/XListsModule.h"
#include "gui/lists/XTextFieldsModule.h"
#include "gui/views/TemplateParser.h"
#include "gui/views/XColorDictionary.h"
#include "gui/views/XGuiApp.h"
#include "gui/views/XGuiLoop.h"
#include "gui/views/XQPopupWindow.h"
#include "gui/views/XResourceMgr.h"
#include "runtime/XMessage.h"
#include "tests/lists/CombinedView.h"

namespace {

constexpr int kShownTimer = 1;
constexpr int kQuitTimer = 2;
uint32_t gStayUp = 20000;

class CombinedApp : public XGuiApp
{
public:
    CombinedApp() : XGuiApp("CombinedApp")
    {
        VelControls_Register();
        VelLists_Register();
        VelTextFields_Register();
    }

    bool InitInstance() override
    {
        XGuiApp::InitInstance();
        XResourceMgr::Instance()->AddSkin("Skin1");
        m_Params = std::make_unique<CombinedViewParams>();
        m_Main = std::make_unique<XQMainWindow>(XRect(40, 40, 40 + kCombinedWidth, 40 + kCombinedHeight),
                                                "Combined Views");
        m_Main->SetTemplateBackColor(XColorDictionary::s_GlobalColorDictionary.GetColor("windowBackground"));
        m_Main->Initialize();
        SetMainWindow(m_Main.get());
        TemplateParser parser("combined");
        parser.BuildTextIntoView(XString(CombinedViewDescription()), m_Main.get(), m_Main.get());
        m_Main->Show();
        // Painting happens on the toolkit's own schedule: the report waits a moment.
        AddTimer(this, kShownTimer, 700, true);
        AddTimer(this, kQuitTimer, gStayUp, true);
        return true;
    }

    void TimerPulse(int id) override
    {
        if (id == kShownTimer) {
            juce::Point<int> const at = m_Main->getScreenPosition();
            std::printf("shown %d %d %d %d\n", at.x, at.y, at.x + m_Main->getWidth(), at.y + m_Main->getHeight());
            std::fflush(stdout);
        } else if (id == kQuitTimer) {
            XMessage quit(kXMsgQuitRequest);
            PostMessage(&quit);
        }
    }

    void shutdown() override
    {
        // Views do not delete their children: the built ones go before the window.
        if (m_Main != nullptr) {
            for (char const* name : kCombinedViewNames) {
                if (XQView* view = m_Main->FindChild(name, false)) {
                    m_Main->RemoveChild(view);
                    delete view;
                }
            }
        }
        m_Main.reset();
        m_Params.reset();
        XGuiApp::shutdown();
    }

private:
    std::unique_ptr<CombinedViewParams> m_Params;
    std::unique_ptr<XQMainWindow> m_Main;
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1)
        gStayUp = static_cast<uint32_t>(std::atoi(argv[1]));
    return XGuiMain(argc, argv, []() -> juce::JUCEApplicationBase* { return new CombinedApp; });
}
