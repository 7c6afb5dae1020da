#include "TVL_CPLApp.h"

#include "AboutDlg.h"
#include "DeviceManager.h"
#include "MainFrame.h"
#include "Resource.h"
#include "TVL_CPLDoc.h"
#include "TVL_CPLView.h"

#include "platform/common/WindowEndpoint.h"
#include "platform/win32/Kernel32.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

BEGIN_MESSAGE_MAP(CTVL_CPLApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, &CTVL_CPLApp::OnAppAbout)
    ON_COMMAND(ID_UPDATE_FIRMWARE, &CTVL_CPLApp::OnUpdateFirmware)
    ON_COMMAND(ID_RESET_ALL_CARDS, &CTVL_CPLApp::OnResetAllCards)
    ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
END_MESSAGE_MAP()

namespace {
// A panel that holds the lock opens its window's door as soon as its window exists; a
// later start waits that long for it, as a panel may take seconds to start on a loaded
// machine.
constexpr int kDoorWaitMs = 15000;
}  // namespace

CTVL_CPLApp::CTVL_CPLApp()
{
    RegisterPanelResources();
}

CTVL_CPLApp::~CTVL_CPLApp()
{
    // The frame takes its notification-area entry down as it goes: before that entry's
    // icon is destroyed.
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->DestroyWindow();
    if (m_hTrayIcon)
        DestroyIcon(m_hTrayIcon);
    if (m_hInstanceMutex)
        CloseHandle(m_hInstanceMutex);
}

bool CTVL_CPLApp::FindCmdLineToken(const char* text, const char* token, CString* next,
                                   bool ignoreCase)
{
    if (next)
        next->Empty();
    if (!text || !token)
        return false;
    const char* p = text;
    auto skipSpace = [&p] {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
    };
    auto word = [&p]() {
        const char* start = p;
        while (*p && !std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        return std::string(start, static_cast<size_t>(p - start));
    };
    for (skipSpace(); *p; skipSpace()) {
        std::string current = word();
        bool same = ignoreCase ? strcasecmp(current.c_str(), token) == 0 : current == token;
        if (!same)
            continue;
        if (next) {
            skipSpace();
            *next = CString(word());
        }
        return true;
    }
    return false;
}

BOOL CTVL_CPLApp::InitInstance()
{
    CString title;
    title.LoadString(IDS_PANEL_TITLE);
    const bool exit = FindCmdLineToken(m_lpCmdLine, "-exit", nullptr, true);
    const Request request = exit ? Request::Exit
                            : FindCmdLineToken(m_lpCmdLine, "-asio", nullptr, true) ? Request::SelectPage
                                                                                    : Request::BringUp;

    m_hInstanceMutex = CreateMutexA(nullptr, TRUE, kInstanceMutexName);
    if (!m_hInstanceMutex) {
        // Without the lock no panel can run, so "-exit" has nothing to end.
        if (exit)
            return FALSE;
        // Not another panel: without the lock this start cannot tell whether one runs, and
        // ending quietly would look like a hand-over that never happened.
        std::fprintf(stderr, "tvl_cpl: cannot start: the one-panel-per-user lock is not available: %s\n",
                     OrvLastFailure().c_str());
        m_nExitCode = 1;
        return FALSE;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS)
        return exit ? FALSE : StartPanel();
    return HandOver(title, request);
}

BOOL CTVL_CPLApp::StartPanel()
{
    m_hTrayIcon = LoadIcon(IDR_MAINFRAME);
    const int show = FindCmdLineToken(m_lpCmdLine, "-hide", nullptr, true) ? SW_HIDE : SW_SHOW;
    m_nCmdShow = show;
    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CTVL_CPLDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CTVL_CPLView)));
    CCommandLineInfo info;
    if (!ProcessShellCommand(info) || !m_pMainWnd)
        return FALSE;
    const std::string problem = winuser::WindowDoorProblem(m_pMainWnd->m_hWnd);
    if (!problem.empty())
        std::fprintf(stderr,
                     "tvl_cpl: a later start cannot reach this panel (to bring it up, -asio or -exit): %s; such a "
                     "start will say so and end\n",
                     problem.c_str());
    m_pMainWnd->ShowWindow(show);
    m_pMainWnd->UpdateWindow();
    return TRUE;
}

BOOL CTVL_CPLApp::HandOver(const CString& title, Request request)
{
    static const char* const kRequests[] = {"the request to bring its window up",
                                            "the request to show its settings page (-asio)",
                                            "the request to end (-exit)"};
    const char* const what = kRequests[static_cast<int>(request)];
    // Another panel holds the lock: it runs, or is still starting (its window, and with it
    // its door, comes a moment later), or is ending (then the lock comes free).
    HWND running = nullptr;
    std::string obstacle;
    const WindowEndpoint::Wait outcome = WindowEndpoint::WaitForDoor(
        winuser::WindowDoorPath(title.GetString()), kDoorWaitMs,
        [&] { return (running = FindWindowA(nullptr, title)) != nullptr; },
        [this] {
            CloseHandle(m_hInstanceMutex);
            m_hInstanceMutex = CreateMutexA(nullptr, TRUE, kInstanceMutexName);
            return m_hInstanceMutex && GetLastError() != ERROR_ALREADY_EXISTS;
        },
        &obstacle);
    m_nExitCode = 1;
    switch (outcome) {
    case WindowEndpoint::Wait::LockFree:
        // The panel that held it has ended: there is nothing to end, or this one is the panel.
        m_nExitCode = 0;
        return request == Request::Exit ? FALSE : StartPanel();
    case WindowEndpoint::Wait::Blocked:
        std::fprintf(stderr, "tvl_cpl: a panel is already running, but %s could not be handed to it: %s\n", what,
                     obstacle.c_str());
        return FALSE;
    case WindowEndpoint::Wait::NoAnswer:
        std::fprintf(stderr,
                     "tvl_cpl: a panel is already running (it holds the one-panel lock), but its window did not "
                     "answer within %d s; %s was not handed to it\n",
                     kDoorWaitMs / 1000, what);
        return FALSE;
    case WindowEndpoint::Wait::Taken:
        break;
    }
    bool taken = true;
    if (request == Request::Exit) {
        taken = PostMessageA(running, WM_COMMAND, ID_TRAY_QUIT, 0);
    } else {
        HWND popup = GetLastActivePopup(running);
        if (IsIconic(running))
            ShowWindow(running, SW_RESTORE);
        if (request == Request::SelectPage)
            taken = PostMessageA(running, WM_APP_SELECTPAGE, 0, 0);
        ShowWindow(popup, SW_SHOW);
        taken = SetForegroundWindow(popup) && taken;
    }
    if (!taken) {
        std::fprintf(stderr, "tvl_cpl: the running panel did not take %s\n", what);
        return FALSE;
    }
    m_nExitCode = 0;
    return FALSE;
}

int CTVL_CPLApp::ExitInstance()
{
    return m_nExitCode;
}

void CTVL_CPLApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}

void CTVL_CPLApp::OnResetAllCards()
{
    g_DeviceManager.BeginChange();
    g_DeviceManager.EndChange();
}
