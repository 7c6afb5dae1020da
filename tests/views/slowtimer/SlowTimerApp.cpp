// A framework program for the slow-timer test: a main window at 40,40 of the screen filled
// grey, which turns green at a click and blue at a key, and a looper timer due every 20 ms
// whose handler works for 150 ms each time, so that a timer is always due when the loop
// turns. It prints "ready" once its window is up and, as it ends, how many pulses ran. It
// quits by itself after 30 seconds. The first argument is the folder it uses as its root
// folder.

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "gui/views/XGuiApp.h"
#include "gui/views/XGuiLoop.h"
#include "gui/views/XNativeWindow.h"
#include "gui/views/XQView.h"
#include "runtime/XMessage.h"

namespace {

constexpr int kSlowTimer = 1;
constexpr uint32_t kSlowPeriodMs = 20;
constexpr auto kSlowWork = std::chrono::milliseconds(150);
constexpr int kGiveUpAfterPulses = 200;
XString gRootFolder;

void say(char const* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

// Grey until clicked, green once clicked, blue once a key reached it.
class Swatch : public juce::Component
{
public:
    Swatch() { setWantsKeyboardFocus(true); }
    void paint(juce::Graphics& g) override { g.fillAll(m_Colour); }
    void mouseDown(juce::MouseEvent const&) override { show(juce::Colour(0xFF00C000u)); }
    bool keyPressed(juce::KeyPress const&) override
    {
        show(juce::Colour(0xFF0000C0u));
        return true;
    }

private:
    void show(juce::Colour colour)
    {
        m_Colour = colour;
        repaint();
    }
    juce::Colour m_Colour{0xFF808080u};
};

class SlowTimerApp : public XGuiApp
{
public:
    SlowTimerApp() : XGuiApp("SlowTimerApp") {}

    void GetRootFolder(XString& folder) override { folder = gRootFolder; }

    bool InitInstance() override
    {
        XGuiApp::InitInstance();
        m_Main = std::make_unique<XQView>(XRect{40, 40, 240, 190});
        m_Main->Initialize();
        m_Main->SetName("Slow timer window");
        XAddToDesktop(*m_Main, 0, nullptr);
        m_Main->Show();
        SetMainWindow(m_Main.get());
        m_Swatch.setBounds(0, 0, 200, 150);
        m_Main->addAndMakeVisible(m_Swatch);
        AddTimer(this, kSlowTimer, kSlowPeriodMs, false);
        say("ready");
        return true;
    }

    void TimerPulse(int id) override
    {
        if (id != kSlowTimer)
            return;
        // The handler's own work, longer than the timer's period.
        std::this_thread::sleep_for(kSlowWork);
        if (++m_Pulses == kGiveUpAfterPulses) {
            XMessage quit(kXMsgQuitRequest);
            PostMessage(&quit);
        }
    }

    void shutdown() override
    {
        std::printf("pulses: %d\n", m_Pulses);
        std::fflush(stdout);
        m_Main->removeChildComponent(&m_Swatch);
        m_Main.reset();
        XGuiApp::shutdown();
    }

private:
    std::unique_ptr<XQView> m_Main;
    Swatch m_Swatch;
    int m_Pulses = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    gRootFolder = XString(argc > 1 ? argv[1] : "/tmp");
    return XGuiMain(argc, argv, []() -> juce::JUCEApplicationBase* { return new SlowTimerApp; });
}
