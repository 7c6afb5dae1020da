// A framework program for the tooltip test: a main window with one view that has a tip,
// at a known place of the screen, opened under the pointer. It prints "ready" once its
// window is up; "heard" once the toolkit knows the pointer is over the view and the program
// is in front (tips are for the program in front, which the test makes it); "quiet" once
// twice the tooltip delay has gone by since then, in time and in looks of its watch, with no
// tip shown; and "tip shown: <text>" when the tooltip window shows, then quits. It runs
// until then, or until it is ended. The first argument is the folder it uses as its root
// folder.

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
constexpr juce::uint32 kQuietAfterMs = 2 * XGuiApp::kTooltipDelayMs;
// On a busy machine the watch's looks come late, and so do the tooltip window's: quiet
// also waits for as many looks as that time holds.
constexpr int kQuietAfterWatches = static_cast<int>(kQuietAfterMs / kWatchEveryMs);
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
        say("ready");
        return true;
    }

    void TimerPulse(int id) override
    {
        if (id != kWatchTimer)
            return;
        juce::TooltipWindow* tip = GetTooltipWindow();
        if (tip != nullptr && tip->isVisible()) {
            say(("tip shown: " + m_Tipped->getTooltip().toStdString()).c_str());
            DeferredRemoveTimer(this, kWatchTimer);
            XMessage quit(kXMsgQuitRequest);
            PostMessage(&quit);
            return;
        }
        juce::uint32 const now = juce::Time::getMillisecondCounter();
        if (!m_Heard) {
            // The window opened under the pointer, which the toolkit heard as the pointer
            // entering it; the program is in front once the test gives it the keyboard.
            if (!m_Tipped->isMouseOver() || !juce::Process::isForegroundProcess())
                return;
            m_Heard = true;
            m_HeardAt = now;
            say("heard");
            return;
        }
        if (!m_ToldQuiet && ++m_WatchesSinceHeard >= kQuietAfterWatches && now - m_HeardAt >= kQuietAfterMs) {
            m_ToldQuiet = true;
            say("quiet");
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
    bool m_Heard = false;
    juce::uint32 m_HeardAt = 0;
    int m_WatchesSinceHeard = 0;
    bool m_ToldQuiet = false;
};

} // namespace

int main(int argc, char* argv[])
{
    gRootFolder = XString(argc > 1 ? argv[1] : "/tmp");
    return XGuiMain(argc, argv, []() -> juce::JUCEApplicationBase* { return new TooltipApp; });
}
