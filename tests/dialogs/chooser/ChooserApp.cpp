// A framework program for the native file dialog test: under a virtual X display it runs an
// open, a cancelled open, a save and a folder dialog one after another. While each chooser
// is up, a looper timer (which fires only if the chooser runs through the framework's modal
// step) plays the user: it types a name and presses the action button, or presses Cancel.
// One line per dialog goes to standard output:
//   <dialog> <result> <selected path> <timer pulses while it was up> <title seen>
// Arguments: the root folder (System/System.rsc inside), then the folder to browse.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

#include "gui/dialogs/XNativeFileDialog.h"
#include "gui/views/XGuiApp.h"
#include "gui/views/XGuiLoop.h"

namespace {

constexpr int kPlayTimer = 1;
XString gRootFolder;
XString gBrowseFolder;

template <class T>
T* findChild(juce::Component& parent)
{
    for (juce::Component* child : parent.getChildren()) {
        if (auto* found = dynamic_cast<T*>(child))
            return found;
        if (T* found = findChild<T>(*child))
            return found;
    }
    return nullptr;
}

juce::TextButton* findButton(juce::Component& parent, juce::String const& text)
{
    for (juce::Component* child : parent.getChildren()) {
        if (auto* button = dynamic_cast<juce::TextButton*>(child); button != nullptr && button->getButtonText() == text)
            return button;
        if (juce::TextButton* found = findButton(*child, text))
            return found;
    }
    return nullptr;
}

class ChooserApp : public XGuiApp
{
public:
    ChooserApp() : XGuiApp("ChooserApp") {}

    void GetRootFolder(XString& folder) override { folder = gRootFolder; }

    bool InitInstance() override
    {
        XGuiApp::InitInstance();
        AddTimer(this, kPlayTimer, 30, false);
        // From a toolkit message, as a click on a button would open a dialog.
        juce::MessageManager::callAsync([this] { RunDialogs(); });
        return true;
    }

    void TimerPulse(int id) override
    {
        if (id != kPlayTimer)
            return;
        auto* box = dynamic_cast<juce::FileChooserDialogBox*>(juce::Component::getCurrentlyModalComponent());
        if (box == nullptr)
            return;
        ++m_Pulses;
        m_SeenTitle = box->getName();
        auto* browser = findChild<juce::FileBrowserComponent>(*box);
        if (m_Pulses < 3 || browser == nullptr || m_Acted)
            return;
        m_Acted = true;
        if (m_Name == nullptr) {
            if (juce::TextButton* cancel = findButton(*box, "Cancel"))
                cancel->triggerClick();
            return;
        }
        if (*m_Name != 0)
            browser->setFileName(m_Name);
        if (juce::TextButton* action = findButton(*box, browser->getActionVerb()))
            action->triggerClick();
    }

private:
    // What the timer does with the next chooser: type the name (may be empty) and press the
    // action button; a null name presses Cancel.
    void Expect(char const* name)
    {
        m_Name = name;
        m_Pulses = 0;
        m_Acted = false;
        m_SeenTitle.clear();
    }

    void Report(char const* dialog, int32_t result, XString const& selected)
    {
        std::printf("%s %d %s %d %s\n", dialog, result, selected.Length() ? selected.CStr() : "-", m_Pulses,
                    m_SeenTitle.isEmpty() ? "-" : m_SeenTitle.toRawUTF8());
        std::fflush(stdout);
    }

    void RunDialogs()
    {
        XNativeOpenFileDialog open("Open a take", gBrowseFolder.CStr());
        open.AddFilter("Wave Files", "*.wav");
        Expect("take.wav");
        int32_t result = open.DoModal();
        Report("open", result, open.GetSelectedFile());

        Expect(nullptr);
        result = open.DoModal();
        Report("open-cancelled", result, open.GetSelectedFile());

        XNativeSaveFileDialog save("Save the mix", gBrowseFolder.CStr());
        Expect("mix.wav");
        result = save.DoModal();
        Report("save", result, save.GetSelectedFile());

        XNativeOpenFolderDialog folder(gBrowseFolder.CStr());
        Expect("");
        result = folder.DoModal();
        Report("folder", result, folder.GetSelectedFolder());

        juce::JUCEApplicationBase::quit();
    }

    char const* m_Name = nullptr;
    int m_Pulses = 0;
    bool m_Acted = false;
    juce::String m_SeenTitle;
};

} // namespace

int main(int argc, char* argv[])
{
    gRootFolder = XString(argc > 1 ? argv[1] : "/tmp");
    gBrowseFolder = XString(argc > 2 ? argv[2] : "/tmp");
    return XGuiMain(argc, argv, []() -> juce::JUCEApplicationBase* { return new ChooserApp; });
}
