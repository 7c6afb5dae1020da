// A program of its own for the message-box tests: on the class library's presenter it
// shows one message box of the type its first word gives (a number) and ends with the
// answer as its exit code. It says "keys taken" once a window of its own holds the
// toolkit's keyboard focus, from when on typed keys reach the box, and "focus N" each
// time the keys move to another control (N its id), so that a test can type the next key
// once the last one has moved them.

#include "platform/mfc/Afx.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class KeysWatch : public juce::Timer {
public:
    KeysWatch() { startTimer(10); }
    void timerCallback() override
    {
        if (!m_taken && juce::Component::getCurrentlyFocusedComponent() != nullptr) {
            m_taken = true;
            say("keys taken");
        }
        const int focus = GetDlgCtrlID(GetFocus());
        if (focus != m_focus) {
            m_focus = focus;
            say(("focus " + std::to_string(focus)).c_str());
        }
    }

private:
    static void say(const char* text)
    {
        std::printf("%s\n", text);
        std::fflush(stdout);
    }
    bool m_taken = false;
    int m_focus = -1;
};

class BoxApp : public CWinApp {
public:
    BoxApp() : CWinApp("Message box test") {}
    BOOL InitInstance() override
    {
        const UINT type = static_cast<UINT>(std::strtoul(m_lpCmdLine, nullptr, 0));
        KeysWatch keys;
        m_answer = AfxMessageBox("You are about to downgrade the device's firmware. Do you want to continue?", type);
        return FALSE;
    }
    int ExitInstance() override { return m_answer; }

private:
    int m_answer = 0;
};

BoxApp theApp;

}  // namespace

int main(int argc, char** argv)
{
    return AfxWinMain(theApp, argc, argv);
}
