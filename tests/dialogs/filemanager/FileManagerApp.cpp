// A framework program for the file manager's screen test: a main window holding the file
// manager on two folders, on a real X display, used by the test as a person does (clicks on
// rows and buttons, keys through X). It says on standard output what the user would see:
//   ready                                  once the window is up
//   row <pane> <name> <x> <y>              the middle of a row on the screen (left, right)
//   button <label> <x> <y>                 the middle of a button of the manager's column
//   selected <pane> <names|...>            the rows selected in a pane
//   panes <left names|...> / <right ...>   what each pane lists, whenever that changes
//   dialog <title>|<text>                  a modal dialog as it comes up (line breaks as \n)
//   dialog gone                            once no dialog is up any more
// and ends when it is ended (SIGTERM). Arguments: the root folder, the left folder, the right
// folder, and "obey" to obey file permissions as any user does, root included.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "gui/controls/XButton.h"
#include "gui/dialogs/XQFileBrowser.h"
#include "gui/dialogs/XQFileBrowserListView.h"
#include "gui/dialogs/XQFileManager.h"
#include "gui/dialogs/XQStandardDialogs.h"
#include "gui/lists/XListContainer.h"
#include "gui/lists/XListRow.h"
#include "gui/views/XColorDictionary.h"
#include "gui/views/XGuiApp.h"
#include "gui/views/XGuiLoop.h"
#include "gui/views/XQPopupWindow.h"
#include "gui/views/XResourceMgr.h"
#include "tests/dialogs/ProgramSays.h"
#include "tests/runtime/FileCapabilities.h"

namespace {

constexpr int kWatchTimer = 1;
constexpr uint32_t kWatchEveryMs = 40;
XString gRootFolder;
XString gLeft;
XString gRight;

std::string names(XQFileBrowser& browser, bool selectedOnly)
{
    std::string text;
    XListView* list = browser.GetList();
    for (int32_t i = 0; i < list->GetRowCount(); ++i) {
        if (selectedOnly && !list->IsSelected(static_cast<unsigned long>(i)))
            continue;
        XString name;
        list->GetRow(i)->GetFieldText(1, name);
        text += (text.empty() ? "" : "|") + std::string(name.CStr());
    }
    return text;
}

class FileManagerApp : public XGuiApp
{
public:
    FileManagerApp() : XGuiApp("FileManagerApp") { RegisterViewModules(); }

    void GetRootFolder(XString& folder) override { folder = gRootFolder; }

    bool InitInstance() override
    {
        XGuiApp::InitInstance();
        XResourceMgr::Instance()->AddSkin("Skin1");
        m_Main = std::make_unique<XQMainWindow>(XRect(40, 40, 840, 520), "File Manager Test");
        m_Main->SetTemplateBackColor(XColorDictionary::s_GlobalColorDictionary.GetColor("windowBackground"));
        m_Main->Initialize();
        SetMainWindow(m_Main.get());
        m_Manager = std::make_unique<XQFileManager>(gLeft.CStr(), false, false, false, false);
        XMessage desc;
        desc.AddRect("frame", XRect(0, 0, 800, 480));
        m_Manager->ParseDesc(desc);
        m_Manager->GetDestBrowser()->SetPath(gRight.CStr(), true);
        m_Main->AddChild(m_Manager.get());
        m_Main->Show();
        AddTimer(this, kWatchTimer, kWatchEveryMs, false);
        return true;
    }

    void TimerPulse(int id) override
    {
        if (id != kWatchTimer)
            return;
        if (!m_Ready && m_Main->isShowing()) {
            m_Ready = true;
            sayPlaces();
            Say("ready");
        }
        XQFileBrowser& left = *m_Manager->GetSourceBrowser();
        XQFileBrowser& right = *m_Manager->GetDestBrowser();
        Report("panes " + names(left, false) + " / " + names(right, false), m_Panes);
        Report("selected left " + names(left, true), m_Selected[0]);
        Report("selected right " + names(right, true), m_Selected[1]);
        auto* box = dynamic_cast<XQOKDialog*>(juce::Component::getCurrentlyModalComponent(0));
        std::string dialog;
        if (box != nullptr) {
            dialog = "dialog " + std::string(box->GetWindowTitle().CStr()) + "|";
            for (char const* c = box->GetMessageText().CStr(); *c != '\0'; ++c)
                if (*c == '\n')
                    dialog += "\\n";
                else if (*c != '\r')
                    dialog += *c;
        }
        if (!dialog.empty())
            Report(dialog, m_Dialog);
        else if (!m_Dialog.empty())
            Report("dialog gone", m_Dialog);
    }

    void shutdown() override
    {
        m_Main->RemoveChild(m_Manager.get());
        m_Manager.reset();
        m_Main.reset();
        XGuiApp::shutdown();
    }

private:
    // Where the rows and buttons stand on the screen, for the test's clicks.
    void sayPlaces()
    {
        char const* const sides[] = {"left", "right"};
        XQFileBrowser* const browsers[] = {m_Manager->GetSourceBrowser(), m_Manager->GetDestBrowser()};
        for (int side = 0; side < 2; ++side) {
            XQFileBrowserListView* list = browsers[side]->GetList();
            juce::Point<int> const origin = list->GetContainer()->getScreenPosition();
            for (int32_t i = 0; i < list->GetRowCount(); ++i) {
                XListRow* row = list->GetRow(i);
                XRect const frame = list->GetRowFrame(row);
                XString name;
                row->GetFieldText(1, name);
                Say(Line("row %s %s %d %d", sides[side], name.CStr(), origin.x + list->GetColumnWidth(0) + 20,
                         origin.y + (frame.top + frame.bottom) / 2));
            }
        }
        for (XButton* button : {m_Manager->GetCopyToDestButton(), m_Manager->GetDeleteButton()}) {
            juce::Rectangle<int> const at = button->getScreenBounds();
            Say(Line("button %s %d %d", button->GetLabel().CStr(), at.getCentreX(), at.getCentreY()));
        }
    }

    std::unique_ptr<XQMainWindow> m_Main;
    std::unique_ptr<XQFileManager> m_Manager;
    bool m_Ready = false;
    std::string m_Panes;
    std::string m_Selected[2];
    std::string m_Dialog;
};

} // namespace

int main(int argc, char* argv[])
{
    gRootFolder = XString(argc > 1 ? argv[1] : "/tmp");
    gLeft = XString(argc > 2 ? argv[2] : "/tmp");
    gRight = XString(argc > 3 ? argv[3] : "/tmp");
    // Before any thread starts, so that every thread obeys them.
    if (argc > 4 && std::strcmp(argv[4], "obey") == 0 && geteuid() == 0 && !DropFileCapabilities(true)) {
        std::fprintf(stderr, "cannot give up the file capabilities\n");
        return 2;
    }
    return XGuiMain(argc, argv, []() -> juce::JUCEApplicationBase* { return new FileManagerApp; });
}
