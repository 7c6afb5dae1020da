#pragma once
// The panel's second, private driver connection: it registers an event object with the
// driver and runs one worker thread that turns each signal of that event into a window
// message for the panel's view, which then reads the pending driver events itself.

#include "DriverConnection.h"

class CDriverNotifier : public CDriverConnection {
public:
    CDriverNotifier();
    ~CDriverNotifier() override;

    // Where each driver signal is posted; a null window posts nothing.
    void SetTarget(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Opens the connection, registers the event and starts the thread: 0, the error of
    // the open or the registration, or kDriverErrThread. With a thread already running it
    // does nothing and returns 0.
    DWORD Start();
    // Ends the thread (waiting up to kStopWaitMs) and closes the connection: 0, or
    // kDriverErrThread when the thread did not end in time (it is then left running).
    DWORD Stop();
    bool HasThread();

    static constexpr DWORD kStopWaitMs = 10000;
    static constexpr DWORD kWaitRetryMs = 20;

private:
    static unsigned ThreadMain(void* self);
    void Run();

    HWND m_target = nullptr;
    UINT m_message = 0;
    WPARAM m_wParam = 0;
    LPARAM m_lParam = 0;
    HANDLE m_thread = nullptr;
    HANDLE m_stopEvent = nullptr;
    HANDLE m_driverEvent = nullptr;
};
