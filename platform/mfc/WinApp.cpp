#include "WinApp.h"

#include <langinfo.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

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

void AfxTypeTextInUtf8()
{
    // The toolkit asks the desktop for a key's text in the character set of the locale
    // the environment names, and reads the answer as UTF-8: in the C locale "é" came as
    // Latin-1, which it cannot read, and "ж" as nothing at all.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string kept = current ? current : "C";
    const bool utf8 = std::setlocale(LC_CTYPE, "") && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_CTYPE, kept.c_str());
    if (utf8)
        return;
    if (const char* all = std::getenv("LC_ALL"); all && *all) {
        // LC_ALL would overrule the character type: the rest of it goes on as the language.
        setenv("LANG", all, 1);
        unsetenv("LC_ALL");
    }
    setenv("LC_CTYPE", "C.UTF-8", 1);
}
