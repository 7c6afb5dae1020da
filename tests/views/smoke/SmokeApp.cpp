// A small framework program for the start-up test: it starts through our own main, shows a
// main window and a window kept above it, fires a looper timer through the idle hook, and
// when the timer fires another thread asks it to quit (message 10000005). Its log then
// tells what happened. The first argument is the folder it uses as its root folder.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <thread>

#include "foundation/XLog.h"
#include "gui/views/XGuiApp.h"
#include "gui/views/XGuiLoop.h"
#include "gui/views/XNativeWindow.h"
#include "gui/views/XQView.h"
#include "runtime/XMessage.h"

namespace {

constexpr int kQuitTimer = 1;
XString gRootFolder;

class SmokeApp : public XGuiApp
{
public:
    SmokeApp() : XGuiApp("SmokeApp") {}

    void GetRootFolder(XString& folder) override
    {
        folder = gRootFolder;
        WriteLog("Root Folder: %s", folder.CStr());
    }

    bool InitInstance() override
    {
        XGuiApp::InitInstance();
        XQView::s_LastBackColor = XRGB{40, 44, 52, 255};
        m_Main = std::make_unique<XQView>(XRect{40, 40, 360, 240});
        m_Main->Initialize();
        m_Main->SetName("Smoke main window");
        XAddToDesktop(*m_Main, juce::ComponentPeer::windowHasTitleBar, nullptr);
        m_Main->Show();
        SetMainWindow(m_Main.get());

        XQView::s_LastBackColor = XRGB{97, 175, 239, 255};
        m_Child = std::make_unique<XQView>(XRect{120, 120, 280, 200});
        m_Child->Initialize();
        XAddToDesktop(*m_Child, juce::ComponentPeer::windowHasTitleBar, m_Main.get());
        m_Child->Show();
        uintptr_t const owner = reinterpret_cast<uintptr_t>(m_Main->getPeer()->getNativeHandle());
        if (owner != 0 && XGetTransientFor(*m_Child) == owner)
            WriteLog("Child window kept above the main window");

        AddTimer(this, kQuitTimer, 20, true);
        return true;
    }

    void TimerPulse(int id) override
    {
        if (id != kQuitTimer)
            return;
        WriteLog("Looper timer fired");
        // From another thread, as a worker would: the post itself must wake the loop.
        std::thread([this] {
            XMessage quit(kXMsgQuitRequest);
            PostMessage(&quit);
        }).join();
    }

    void shutdown() override
    {
        m_Child.reset();
        m_Main.reset();
        XGuiApp::shutdown();
    }

private:
    std::unique_ptr<XQView> m_Main;
    std::unique_ptr<XQView> m_Child;
};

} // namespace

int main(int argc, char* argv[])
{
    gRootFolder = XString(argc > 1 ? argv[1] : "/tmp");
    return XGuiMain(argc, argv, []() -> juce::JUCEApplicationBase* { return new SmokeApp; });
}
