// The framework's side of the start-up benchmark: a framework application with one window,
// started through our own main and loop.

#include "BenchReport.h"
#include "gui/views/XGuiApp.h"
#include "gui/views/XGuiLoop.h"
#include "gui/views/XNativeWindow.h"
#include "gui/views/XQView.h"

#include <memory>
#include <string>

namespace {

// A view that calls the benchmark's FramePainted each time it draws.
class BenchWindow : public XQView
{
public:
    // The frame starts at 100,100 and spans the benchmark's width and height, so right is 100 +
    // kWindowWidth.
    BenchWindow() : XQView(XRect{100, 100, 100 + gui_bench::kWindowWidth, 100 + gui_bench::kWindowHeight}) {}
    void Draw(XCanvas& canvas) override
    {
        // The base drawing runs first, so the report follows the window's own painting.
        XQView::Draw(canvas);
        gui_bench::FramePainted();
    }
};

class BenchApp : public XGuiApp
{
public:
    BenchApp() : XGuiApp("FrameworkWindowApp") {}

    bool InitInstance() override
    {
        XGuiApp::InitInstance();
        // The shared background colour is set before the window is created.
        XQView::s_LastBackColor = XRGB{40, 44, 52, 255};
        m_Window = std::make_unique<BenchWindow>();
        m_Window->Initialize();
        // The window is placed on the desktop with a title bar before it is shown, and it becomes
        // the main window only after that.
        XAddToDesktop(*m_Window, juce::ComponentPeer::windowHasTitleBar, nullptr);
        m_Window->Show();
        SetMainWindow(m_Window.get());
        return true;
    }

    void shutdown() override
    {
        // The main-window pointer is cleared before the window it points to is destroyed.
        SetMainWindow(nullptr);
        m_Window.reset();
        XGuiApp::shutdown();
    }

private:
    std::unique_ptr<BenchWindow> m_Window;
};

} // namespace

int main(int argc, char* argv[])
{
    gui_bench::ReadArguments(argc, argv);
    // Reports the current host's idle steps and wake requests as two numbers, or "0 0" when there
    // is no host.
    gui_bench::loopCounts() = [] {
        XGuiHost* host = XGuiHost::Current();
        return host == nullptr ? std::string("0 0")
                               : std::to_string(host->CountIdleSteps()) + " " + std::to_string(host->CountWakeRequests());
    };
    // The framework's main creates the application through this factory.
    return XGuiMain(argc, argv, []() -> juce::JUCEApplicationBase* { return new BenchApp; });
}
