// A framework program for the tooltip test: a main window with one view that has a tip,
// at a known place of the screen. It prints "ready" once its window is up, "quiet" once
// twice the tooltip delay has gone by since then with no tip shown, and "tip shown: <text>"
// when the tooltip window shows, then quits; it quits by itself after 20 seconds. The first argument is the folder it uses as its root folder.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <memory>

#include "gui/views/XGuiApp.h"
#include "gui/views/XGuiLoop.h"
#include "gui/views/XNativeWindow.h"
#include "gui/views/XQView.h"
#include "runtime/XMessage.h"

namespace {

constexpr int kWatchTimer = 1;
constexpr uint32_t kWatchEveryMs = 50;
constexpr int kGiveUpAfterWatches = 400;
constexpr juce::uint32 kQuietAfterMs = 2 * XGuiApp::kTooltipDelayMs;
XString gRootFolder;

void say(char const* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

class TooltipApp : public XGuiApp
{
public:
    TooltipApp() : XGuiApp("TooltipApp") {}

    void GetRootFolder(XString& folder) override { folder = gRootFolder; }

    bool InitInstance() override
    {
        XGuiApp::InitInstance();
        XQView::EnableTooltips();
        // The window's top left corner is at 40,40 of the screen, the view's at 140,120.
        m_Main = std::make_unique<XQView>(XRect{40, 40, 440, 340});
        m_Main->Initialize();
        m_Main->SetName("Tooltip window");
        XAddToDesktop(*m_Main, 0, nullptr);
        m_Main->Show();
        SetMainWindow(m_Main.get());
        m_Tipped = std::make_unique<XQView>(XRect{100, 80, 300, 200});
        m_Tipped->Initialize();
        m_Tipped->SetTooltip(XString("Clock source"));
        m_Main->AddChild(m_Tipped.get());
        AddTimer(this, kWatchTimer, kWatchEveryMs, false);
        m_ReadyAt = juce::Time::getMillisecondCounter();
        say("ready");
        return true;
    }

    void TimerPulse(int id) override
    {
        if (id != kWatchTimer)
            return;
        juce::TooltipWindow* tip = GetTooltipWindow();
        bool const shown = tip != nullptr && tip->isVisible();
        if (shown)
            say(("tip shown: " + m_Tipped->getTooltip().toStdString()).c_str());
        else if (!m_ToldQuiet && juce::Time::getMillisecondCounter() - m_ReadyAt >= kQuietAfterMs) {
            m_ToldQuiet = true;
            say("quiet");
        }
        if (shown || ++m_Watches > kGiveUpAfterWatches) {
            DeferredRemoveTimer(this, kWatchTimer);
            XMessage quit(kXMsgQuitRequest);
            PostMessage(&quit);
        }
    }

    void shutdown() override
    {
        m_Tipped.reset();
        m_Main.reset();
        XGuiApp::shutdown();
    }

private:
    std::unique_ptr<XQView> m_Main;
    std::unique_ptr<XQView> m_Tipped;
    int m_Watches = 0;
    juce::uint32 m_ReadyAt = 0;
    bool m_ToldQuiet = false;
};

} // namespace

int main(int argc, char* argv[])
{
    gRootFolder = XString(argc > 1 ? argv[1] : "/tmp");
    return XGuiMain(argc, argv, []() -> juce::JUCEApplicationBase* { return new TooltipApp; });
}
