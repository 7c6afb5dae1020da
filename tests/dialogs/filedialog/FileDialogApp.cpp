// A framework program for the file dialog screen tests: under a virtual X display it shows
// a main window, opens the open dialog over it, chooses a file in it as a user would (selects
// the row, presses Return) and then stays up for a while so that the test can look at the
// screen. Without a file to choose the dialog is left to the user at the display. Lines to
// standard output:
//   dialog <left> <top> <right> <bottom>   where the dialog stood on the screen
//   open <result> <chosen path>            once the dialog has ended
// Arguments: the root folder (System/System.rsc inside), the folder to browse, the name of
// the file to choose (empty: none), and how many milliseconds to stay up afterwards.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#include "gui/controls/XControlsModule.h"
#include "gui/dialogs/XDialogsModule.h"
#include "gui/dialogs/XFileDialog.h"
#include "gui/dialogs/XQFileBrowser.h"
#include "gui/dialogs/XQFileBrowserListView.h"
#include "gui/lists/XListsModule.h"
#include "gui/lists/XMenusModule.h"
#include "gui/lists/XTextFieldsModule.h"
#include "gui/views/XGuiApp.h"
#include "gui/views/XGuiLoop.h"
#include "gui/views/XQPopupWindow.h"
#include "gui/views/XResourceMgr.h"

namespace {

XString gRootFolder;
XString gBrowseFolder;
XString gChoose;
int gStayUp = 3000;

// Runs its action once, after the delay, unless stopped first: the program may be told to
// end at any moment, and what is still waiting then goes with it.
class Later : public juce::Timer
{
public:
    void Run(int ms, std::function<void()> what)
    {
        action = std::move(what);
        startTimer(ms);
    }
    void Stop()
    {
        stopTimer();
        action = nullptr;
    }
    void timerCallback() override
    {
        std::function<void()> const run = action;
        Stop();
        if (run)
            run();
    }

private:
    std::function<void()> action;
};

class FileDialogApp : public XGuiApp
{
public:
    FileDialogApp() : XGuiApp("FileDialogApp")
    {
        // Every layer a program's dialogs are drawn with, as a program registers them.
        VelControls_Register();
        VelLists_Register();
        VelMenus_Register();
        VelTextFields_Register();
        VelDialogs_Register();
    }

    void GetRootFolder(XString& folder) override { folder = gRootFolder; }

    bool InitInstance() override
    {
        XGuiApp::InitInstance();
        XResourceMgr::Instance()->AddSkin("Skin1");
        XQView::s_LastBackColor = XRGB{52, 73, 94, 255};
        m_Main = std::make_unique<XQMainWindow>(XRect(40, 40, 700, 620), "File Dialog Test");
        m_Main->Initialize();
        SetMainWindow(m_Main.get());
        m_Main->Show();
        // From a toolkit message, as a click on a button would open a dialog.
        m_Open.Run(300, [this] { RunDialog(); });
        return true;
    }

    void shutdown() override
    {
        for (Later* later : {&m_Open, &m_Shown, &m_StayUp})
            later->Stop();
        m_Main.reset();
        XGuiApp::shutdown();
    }

private:
    void RunDialog()
    {
        XOpenFileDialog open("Open", gBrowseFolder.CStr(), true, nullptr);
        open.AddFilter("Wave Files", "*.wav", false);
        // Once it is drawn: the row is selected and Return pressed.
        m_Shown.Run(500, [&open] {
            juce::Rectangle<int> const at = open.getScreenBounds();
            std::printf("dialog %d %d %d %d\n", at.getX(), at.getY(), at.getRight(), at.getBottom());
            std::fflush(stdout);
            if (gChoose.Length() == 0)
                return;
            XListView* list = open.GetBrowser()->GetList();
            for (int32_t i = 0; i < list->GetRowCount(); ++i) {
                XString text;
                list->GetRow(i)->GetFieldText(1, text);
                if (text == gChoose)
                    list->Select(i, true);
            }
            open.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        });
        int32_t const result = open.DoModal();
        m_Shown.Stop();
        std::printf("open %d %s\n", result, open.GetSelectedFile());
        std::fflush(stdout);
        m_StayUp.Run(gStayUp, [] { juce::JUCEApplicationBase::quit(); });
    }

    std::unique_ptr<XQMainWindow> m_Main;
    Later m_Open, m_Shown, m_StayUp;
};

} // namespace

int main(int argc, char* argv[])
{
    gRootFolder = XString(argc > 1 ? argv[1] : "/tmp");
    gBrowseFolder = XString(argc > 2 ? argv[2] : "/tmp");
    gChoose = XString(argc > 3 ? argv[3] : "");
    if (argc > 4)
        gStayUp = std::atoi(argv[4]);
    return XGuiMain(argc, argv, []() -> juce::JUCEApplicationBase* { return new FileDialogApp; });
}
