// A framework program for the window test: it puts a main window and a child window on a
// real desktop, logs where they are and whether the child is kept above the main window,
// and quits by the quit command's route, which saves every window's position. Started
// with "move" it first moves the main window and sends the child off every screen; a
// fresh start afterwards logs where the saved positions brought them back.
// Arguments: the root folder, then "move" or "restore", then optionally how many
// milliseconds the windows stay up (to take a picture of them).

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/XLog.h"
#include "gui/views/XDesktop.h"
#include "gui/views/XGuiApp.h"
#include "gui/views/XGuiLoop.h"
#include "gui/views/XNativeWindow.h"
#include "gui/views/XQPopupWindow.h"
#include "runtime/XMessage.h"

namespace {

constexpr int kQuitTimer = 1;
XString gRootFolder;
bool gMove = false;
uint32_t gStayUp = 300;

void logFrame(char const* what, XQView& window)
{
    XRect const f = window.GetFrame();
    WriteLog("%s frame: %d,%d,%d,%d", what, f.left, f.top, f.right, f.bottom);
}

class WindowApp : public XGuiApp
{
public:
    WindowApp() : XGuiApp("WindowApp") {}

    void GetRootFolder(XString& folder) override { folder = gRootFolder; }

    bool InitInstance() override
    {
        XGuiApp::InitInstance();
        XDesktop* desktop = XDesktop::Instance();
        XRect const screen = desktop->GetScreenRect(0u);
        WriteLog("Screens: %d, first: %d,%d,%d,%d", desktop->CountScreens(), screen.left, screen.top, screen.right,
                 screen.bottom);

        XQView::s_LastBackColor = XRGB{52, 73, 94, 255};
        m_Main = std::make_unique<XQMainWindow>(XRect(60, 60, 460, 360), "Window Test");
        m_Main->SetName("Test main window");
        m_Main->Initialize();
        SetMainWindow(m_Main.get());
        m_Main->Show();

        // A window that draws its own frame and title, kept above the main window.
        m_Child = std::make_unique<XQPopupWindow>(nullptr, XRect(480, 100, 800, 300), "Child Window", 0);
        m_Child->SetName("Test child window");
        m_Child->Initialize();
        m_Child->Show();

        WriteLog("On the desktop: main %d, child %d", int(m_Main->isOnDesktop() && m_Main->isShowing()),
                 int(m_Child->isOnDesktop() && m_Child->isShowing()));
        juce::ComponentPeer* mainPeer = m_Main->getPeer();
        uintptr_t const owner = mainPeer != nullptr ? reinterpret_cast<uintptr_t>(mainPeer->getNativeHandle()) : 0;
        WriteLog("Child kept above the main window: %d", int(owner != 0 && XGetTransientFor(*m_Child) == owner));
        WriteLog("Main window kept above another: %d", int(XGetTransientFor(*m_Main) != 0));
        logFrame("Main", *m_Main);
        logFrame("Child", *m_Child);

        if (gMove) {
            m_Main->SetFrame(XRect(150, 120, 550, 420));
            m_Child->SetFrame(XRect(5000, 5000, 5320, 5200));
        }
        AddTimer(this, kQuitTimer, gStayUp, true);
        return true;
    }

    void TimerPulse(int id) override
    {
        if (id != kQuitTimer)
            return;
        XMessage quit(kXMsgQuitRequest);
        PostMessage(&quit);
    }

    void shutdown() override
    {
        m_Child.reset();
        m_Main.reset();
        XGuiApp::shutdown();
    }

private:
    std::unique_ptr<XQMainWindow> m_Main;
    std::unique_ptr<XQPopupWindow> m_Child;
};

} // namespace

int main(int argc, char* argv[])
{
    gRootFolder = XString(argc > 1 ? argv[1] : "/tmp");
    gMove = argc > 2 && std::strcmp(argv[2], "move") == 0;
    if (argc > 3)
        gStayUp = static_cast<uint32_t>(std::atoi(argv[3]));
    return XGuiMain(argc, argv, []() -> juce::JUCEApplicationBase* { return new WindowApp; });
}
