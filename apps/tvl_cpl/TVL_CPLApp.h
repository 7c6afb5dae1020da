#pragma once
// CTVL_CPLApp: the panel's application object. It reads the command line ("-exit",
// "-asio", "-hide"), lets one panel run per user (a second start hands over to the first
// and ends), and creates the document with the main frame and the view.
//
// A later start (and "-exit") made while the running panel is still starting waits for its
// window, up to 15 s, and then hands its request over; one made while the panel is ending
// waits for it to end and then starts (or, for "-exit", has nothing to end). A request that
// could not be handed over is said on standard error, and the start ends with 1.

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
    // What a later start asks of the running panel.
    enum class Request { BringUp, SelectPage, Exit };

    // The first panel's start-up: the document, the main frame and the view.
    BOOL StartPanel();
    // Hands the request to the panel that holds the lock, waiting for its window.
    BOOL HandOver(const CString& title, Request request);

    HANDLE m_hInstanceMutex = nullptr;
    CString m_strFirmwarePath;
    HICON m_hTrayIcon = nullptr;
    int m_nExitCode = 0;

    DECLARE_MESSAGE_MAP()
};
