// A program of its own for the message-box tests: on the class library's presenter it
// shows one message box of the type its first word gives (a number) and ends with the
// answer as its exit code.

#include "platform/mfc/Afx.h"

#include <cstdlib>

namespace {

class BoxApp : public CWinApp {
public:
    BoxApp() : CWinApp("Message box test") {}
    BOOL InitInstance() override
    {
        const UINT type = static_cast<UINT>(std::strtoul(m_lpCmdLine, nullptr, 0));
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
