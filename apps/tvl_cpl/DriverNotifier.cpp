/*
 * Runs a worker thread that waits on a stop event and on the event registered with the driver, and
 * posts the target's message for each driver signal it wakes on. Start opens this object's own
 * connection, registers the driver event and creates the thread, all under the lock; Stop signals
 * the stop event, waits for the thread and closes the connection. SetTarget can change the target
 * while the thread runs, because posting reads it under the same lock.
 */
#include "DriverNotifier.h"

#include "platform/win32/WinUser.h"

CDriverNotifier::CDriverNotifier()
{
    // Both auto-reset and unsignalled: each wake-up consumes the signal, so several driver signals
    // before the thread wakes give one post.
    m_stopEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    m_driverEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

CDriverNotifier::~CDriverNotifier()
{
    // A thread still waiting would wake up on a destroyed object: end it first.
    Stop();
    CloseHandle(m_driverEvent);
    CloseHandle(m_stopEvent);
}

void CDriverNotifier::SetTarget(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    EnterCriticalSection(&m_lock);
    m_target = window;
    m_message = message;
    m_wParam = wParam;
    m_lParam = lParam;
    LeaveCriticalSection(&m_lock);
}

DWORD CDriverNotifier::Start()
{
    EnterCriticalSection(&m_lock);
    // A second thread would orphan the first: nothing would ever stop it, and it would
    // post every signal twice and outlive this object.
    if (m_thread) {
        LeaveCriticalSection(&m_lock);
        return 0;
    }
    // Reset so that a stop signal or driver signal left over from before does not end or wake the
    // new thread at once.
    ResetEvent(m_stopEvent);
    ResetEvent(m_driverEvent);
    DWORD result = Open();
    if (result == 0) {
        result = SetEventHandle(m_driverEvent);
        if (result != 0) {
            // Any failure closes the connection again, so a failed Start leaves nothing open.
            Close();
        } else {
            const uintptr_t thread = _beginthreadex(nullptr, 0, &CDriverNotifier::ThreadMain, this,
                                                    0, nullptr);
            if (thread == 0) {
                Close();
                result = kDriverErrThread;
            } else {
                m_thread = reinterpret_cast<HANDLE>(thread);
            }
        }
    }
    LeaveCriticalSection(&m_lock);
    return result;
}

DWORD CDriverNotifier::Stop()
{
    EnterCriticalSection(&m_lock);
    // Taken and cleared under the lock, so a second Stop finds no thread and only closes.
    HANDLE thread = m_thread;
    m_thread = nullptr;
    LeaveCriticalSection(&m_lock);

    if (!thread) {
        Close();
        return 0;
    }
    // The lock is not held while waiting: the thread takes it to post.
    SetEvent(m_stopEvent);
    const DWORD waited = WaitForSingleObject(thread, kStopWaitMs);
    CloseHandle(thread);
    Close();
    // 0 only when the thread ended within kStopWaitMs.
    return waited == WAIT_OBJECT_0 ? 0 : kDriverErrThread;
}

bool CDriverNotifier::HasThread()
{
    EnterCriticalSection(&m_lock);
    const bool running = m_thread != nullptr;
    LeaveCriticalSection(&m_lock);
    return running;
}

unsigned CDriverNotifier::ThreadMain(void* self)
{
    static_cast<CDriverNotifier*>(self)->Run();
    return 0;
}

void CDriverNotifier::Run()
{
    const HANDLE events[2] = {m_stopEvent, m_driverEvent};
    for (;;) {
        // The stop event is first: when both are signalled, the lowest index is reported, so
        // stopping wins.
        const DWORD result = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (result == WAIT_OBJECT_0)
            return;
        if (result == WAIT_OBJECT_0 + 1) {
            EnterCriticalSection(&m_lock);
            if (m_target)
                PostMessageA(m_target, m_message, m_wParam, m_lParam);
            LeaveCriticalSection(&m_lock);
        } else {
            // Any other result, such as a failed wait, retries after kWaitRetryMs instead of
            // looping at once.
            Sleep(kWaitRetryMs);
        }
    }
}
