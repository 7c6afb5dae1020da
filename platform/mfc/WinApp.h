#pragma once
// CWinApp: the program object. It keeps the command line and the show command, owns
// the document templates, answers the standard File New and App Exit commands, and is
// the last stop of command routing. AfxWinMain runs it on the toolkit's loop.

#include "DocTemplate.h"

#include <memory>
#include <vector>

class CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FileNothing = -1 };
    int m_nShellCommand = FileNew;
    CString m_strFileName;
};

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }

    void AddDocTemplate(CDocTemplate* docTemplate);  // owned from here on
    void ParseCommandLine(CCommandLineInfo& info);
    BOOL ProcessShellCommand(CCommandLineInfo& info);
    HICON LoadIcon(UINT id) const;

    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();

    // The text after the program name, words separated by single spaces.
    void SetCommandLine(int argc, const char* const* argv);

    LPCSTR m_pszAppName = nullptr;  // null: see AfxGetAppName
    LPCSTR m_pszExeName = nullptr;  // the program file's name, from the command line
    HINSTANCE m_hInstance = nullptr;
    LPSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    CWnd* m_pMainWnd = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    CWinApp* previous_ = nullptr;  // a program has one; tests may nest a second
    std::string commandLine_;
    std::string exeName_;
    mutable std::string title_;  // AFX_IDS_APP_TITLE, once loaded
    friend LPCSTR AfxGetAppName();
    std::vector<std::unique_ptr<CDocTemplate>> templates_;
};

// The resource id of the application's title.
#define AFX_IDS_APP_TITLE 0xE000u

CWinApp* AfxGetApp();
// The application's name for captions and messages: the name it was constructed with,
// else its title string (AFX_IDS_APP_TITLE), else the program file's name.
LPCSTR AfxGetAppName();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
// A message box owned by the main window and captioned with the application's name.
int AfxMessageBox(LPCSTR text, UINT type = MB_OK);

// Runs the application object on the toolkit's loop: InitInstance, then the loop until
// WM_QUIT (or the end of a failed start), then ExitInstance. Returns the exit code.
int AfxWinMain(CWinApp& app, int argc, char** argv);
// The class library's code page is UTF-8: makes the desktop hand over typed text in UTF-8
// whatever locale the environment names (AfxWinMain does, before the toolkit starts).
void AfxTypeTextInUtf8();
