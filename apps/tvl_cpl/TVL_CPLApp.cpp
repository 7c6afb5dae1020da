#include "TVL_CPLApp.h"

#include "AboutDlg.h"
#include "DeviceManager.h"
#include "MainFrame.h"
#include "Resource.h"
#include "TVL_CPLDoc.h"
#include "TVL_CPLView.h"

#include "platform/win32/Kernel32.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

BEGIN_MESSAGE_MAP(CTVL_CPLApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, &CTVL_CPLApp::OnAppAbout)
    ON_COMMAND(ID_UPDATE_FIRMWARE, &CTVL_CPLApp::OnUpdateFirmware)
    ON_COMMAND(ID_RESET_ALL_CARDS, &CTVL_CPLApp::OnResetAllCards)
    ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
END_MESSAGE_MAP()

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

    if (FindCmdLineToken(m_lpCmdLine, "-exit", nullptr, true)) {
        if (HWND running = FindWindowA(nullptr, title))
            PostMessageA(running, WM_COMMAND, ID_TRAY_QUIT, 0);
        return FALSE;
    }
    const bool asio = FindCmdLineToken(m_lpCmdLine, "-asio", nullptr, true);

    m_hInstanceMutex = CreateMutexA(nullptr, TRUE, kInstanceMutexName);
    if (!m_hInstanceMutex) {
        // Not another panel: without the lock this start cannot tell whether one runs, and
        // ending quietly would look like a hand-over that never happened.
        std::fprintf(stderr, "tvl_cpl: cannot start: the one-panel-per-user lock is not available: %s\n",
                     OrvLastFailure().c_str());
        m_nExitCode = 1;
        return FALSE;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
        m_hTrayIcon = LoadIcon(IDR_MAINFRAME);
        const int show = FindCmdLineToken(m_lpCmdLine, "-hide", nullptr, true) ? SW_HIDE : SW_SHOW;
        m_nCmdShow = show;
        AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CTVL_CPLDoc),
                                              RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CTVL_CPLView)));
        CCommandLineInfo info;
        if (!ProcessShellCommand(info) || !m_pMainWnd)
            return FALSE;
        m_pMainWnd->ShowWindow(show);
        m_pMainWnd->UpdateWindow();
        return TRUE;
    }

    // Another panel runs: bring it up and leave.
    if (HWND running = FindWindowA(nullptr, title)) {
        HWND popup = GetLastActivePopup(running);
        if (IsIconic(running))
            ShowWindow(running, SW_RESTORE);
        if (asio)
            PostMessageA(running, WM_APP_SELECTPAGE, 0, 0);
        ShowWindow(popup, SW_SHOW);
        SetForegroundWindow(popup);
    }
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
