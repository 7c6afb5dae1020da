#pragma once
// CTVL_CPLApp: the panel's application object. It reads the command line ("-exit",
// "-asio", "-hide"), lets one panel run per user (a second start hands over to the first
// and ends), and creates the document with the main frame and the view.

#include "platform/mfc/Afx.h"

class CTVL_CPLApp : public CWinApp {
public:
    CTVL_CPLApp();
    ~CTVL_CPLApp() override;

    BOOL InitInstance() override;
    // Non-zero when the start failed (as opposed to a hand-over or "-exit").
    int ExitInstance() override;

    // True when one of the whitespace-separated words of `text` equals `token` (without
    // regard to ASCII case when `ignoreCase`); `next`, when given, is emptied and then
    // receives the word after it.
    static bool FindCmdLineToken(const char* text, const char* token, CString* next,
                                 bool ignoreCase);

    void OnAppAbout();
    void OnUpdateFirmware();
    void OnResetAllCards();

    HICON TrayIcon() const { return m_hTrayIcon; }
    const CString& FirmwarePath() const { return m_strFirmwarePath; }

    static constexpr const char* kInstanceMutexName = "734EB08A-7DFA-48ad-B254-2719FB6F8CE8";

protected:
    HANDLE m_hInstanceMutex = nullptr;
    CString m_strFirmwarePath;
    HICON m_hTrayIcon = nullptr;
    int m_nExitCode = 0;

    DECLARE_MESSAGE_MAP()
};
