#include "WinApp.h"

#include <atomic>

namespace {
std::atomic<CWinApp*> gApp{nullptr};
}

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
    ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR appName) : m_pszAppName(appName)
{
    previous_ = gApp.exchange(this);
    m_lpCmdLine = &commandLine_[0];
}

CWinApp::~CWinApp()
{
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->DestroyWindow();
    templates_.clear();
    CWinApp* self = this;
    gApp.compare_exchange_strong(self, previous_);
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate)
{
    templates_.emplace_back(docTemplate);
}

void CWinApp::SetCommandLine(int argc, const char* const* argv)
{
    commandLine_.clear();
    if (argc > 0 && argv[0]) {
        exeName_ = argv[0];
        exeName_.erase(0, exeName_.rfind('/') + 1);
        m_pszExeName = exeName_.c_str();
    }
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine_ += ' ';
        commandLine_ += argv[i];
    }
    m_lpCmdLine = &commandLine_[0];
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    // Options are the program's own business; a lone file name would open it.
    info.m_nShellCommand = CCommandLineInfo::FileNew;
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        if (!OnCmdMsg(ID_FILE_NEW, WM_COMMAND, 0, 0, nullptr))
            OnFileNew();
        return m_pMainWnd ? TRUE : FALSE;
    case CCommandLineInfo::FileNothing:
        return TRUE;
    default:
        return FALSE;
    }
}

HICON CWinApp::LoadIcon(UINT id) const
{
    return reinterpret_cast<HICON>(
        ::LoadImageA(m_hInstance, MAKEINTRESOURCEA(id), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
}

void CWinApp::OnFileNew()
{
    if (!templates_.empty())
        templates_.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    // The documents hold nothing that a file could give them.
}

void CWinApp::OnAppExit()
{
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
    else
        PostQuitMessage(0);
}

CWinApp* AfxGetApp()
{
    return gApp;
}

CWnd* AfxGetMainWnd()
{
    CWinApp* app = gApp;
    return app ? app->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
    return nullptr;
}

HINSTANCE AfxGetResourceHandle()
{
    return nullptr;
}

LPCSTR AfxGetAppName()
{
    CWinApp* app = gApp;
    if (!app)
        return "";
    if (app->m_pszAppName)
        return app->m_pszAppName;
    if (app->title_.empty())
        app->title_ = winuser::LoadString(AFX_IDS_APP_TITLE);
    if (!app->title_.empty())
        return app->title_.c_str();
    return app->m_pszExeName ? app->m_pszExeName : "";
}

int AfxMessageBox(LPCSTR text, UINT type)
{
    // Over the main window, or over the dialog that holds it.
    CWnd* main = AfxGetMainWnd();
    return ::MessageBoxA(main ? ::GetLastActivePopup(main->m_hWnd) : nullptr, text, AfxGetAppName(), type);
}
