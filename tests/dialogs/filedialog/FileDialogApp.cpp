// A framework program for the file dialog screen test: under a virtual X display it shows a
// main window, opens the open dialog over it, chooses a file in it as a user would (selects
// the row, presses Return) and then stays up for a while so that the test can look at the
// screen. Lines to standard output:
//   dialog <left> <top> <right> <bottom>   where the dialog stood on the screen
//   open <result> <chosen path>            once the dialog has ended
// Arguments: the root folder (System/System.rsc inside), the folder to browse, the name of
// the file to choose, and how many milliseconds to stay up afterwards.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "gui/dialogs/XFileDialog.h"
#include "gui/dialogs/XQFileBrowser.h"
#include "gui/dialogs/XQFileBrowserListView.h"
#include "gui/views/XGuiApp.h"
#include "gui/views/XGuiLoop.h"
#include "gui/views/XQPopupWindow.h"

namespace {

XString gRootFolder;
XString gBrowseFolder;
XString gChoose;
int gStayUp = 3000;

class FileDialogApp : public XGuiApp
{
public:
    FileDialogApp() : XGuiApp("FileDialogApp") {}

    void GetRootFolder(XString& folder) override { folder = gRootFolder; }

    bool InitInstance() override
    {
        XGuiApp::InitInstance();
        XQView::s_LastBackColor = XRGB{52, 73, 94, 255};
        m_Main = std::make_unique<XQMainWindow>(XRect(40, 40, 700, 620), "File Dialog Test");
        m_Main->Initialize();
        SetMainWindow(m_Main.get());
        m_Main->Show();
        // From a toolkit message, as a click on a button would open a dialog.
        juce::Timer::callAfterDelay(300, [this] { RunDialog(); });
        return true;
    }

    void shutdown() override
    {
        m_Main.reset();
        XGuiApp::shutdown();
    }

private:
    void RunDialog()
    {
        XOpenFileDialog open("Open", gBrowseFolder.CStr(), true, nullptr);
        open.AddFilter("Wave Files", "*.wav", false);
        // Once it is drawn: the row is selected and Return pressed.
        juce::Timer::callAfterDelay(500, [&open] {
            juce::Rectangle<int> const at = open.getScreenBounds();
            std::printf("dialog %d %d %d %d\n", at.getX(), at.getY(), at.getRight(), at.getBottom());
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
        std::printf("open %d %s\n", result, open.GetSelectedFile());
        std::fflush(stdout);
        juce::Timer::callAfterDelay(gStayUp, [] { juce::JUCEApplicationBase::quit(); });
    }

    std::unique_ptr<XQMainWindow> m_Main;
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
