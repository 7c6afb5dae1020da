// Worker threads, thread ids and time.
#include "Kernel32.h"
#include "Kernel32Objects.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <system_error>
#include <thread>

using namespace orv_kernel;

namespace {

// Shared by started threads and by GetCurrentThreadId, so ids stay unique across both; the first
// id handed out is 1.
std::atomic<DWORD> s_nextThreadId{1};
// Zero means no id has been given to this thread yet.
thread_local DWORD t_threadId = 0;

// A thread is signalled once its start routine has returned. The thread itself is
// detached: a thread that outlives its handle (a stop that timed out) simply runs on.
class ThreadObject : public KernelObject {
public:
    bool Waitable() const override { return true; }
    bool IsSignalled() const override { return m_done; }

    // Sets the exit code and done flag together under WaitLock, then wakes every waiter, so a
    // waiter that sees the thread signalled also sees its exit code.
    void Finish(DWORD exitCode)
    {
        {
            std::lock_guard<std::mutex> guard(WaitLock());
            m_exitCode = exitCode;
            m_done = true;
        }
        WaitChanged().notify_all();
    }

    DWORD ExitCode() const
    {
        std::lock_guard<std::mutex> guard(WaitLock());
        return m_done ? m_exitCode : STILL_ACTIVE;
    }

private:
    bool m_done = false;  // guarded by WaitLock()
    DWORD m_exitCode = 0;
};

// Shared by CreateThread and _beginthreadex: registers the thread object first, then starts a
// detached thread that stores its id and reports its routine's result through Finish.
HANDLE StartThread(std::function<DWORD()> body, DWORD creationFlags, DWORD* threadId)
{
    if (creationFlags & CREATE_SUSPENDED) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto object = std::make_shared<ThreadObject>();
    // The handle exists before the thread runs, so the routine may finish before the caller even
    // receives it.
    HANDLE handle = AddHandle(object);
    if (!handle) {
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return nullptr;
    }
    const DWORD id = s_nextThreadId++;
    try {
        // The lambda holds its own reference to the object, so Finish is safe even after
        // CloseHandle has dropped the table's.
        std::thread([object, id, body = std::move(body)] {
            t_threadId = id;
            object->Finish(body());
        }).detach();
    } catch (const std::system_error&) {
        // Thread creation failed, so the handle added above is withdrawn before reporting failure.
        RemoveHandle(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId)
        *threadId = id;
    SetLastError(ERROR_SUCCESS);
    return handle;
}

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId)
{
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return StartThread([start, parameter] { return start(parameter); }, creationFlags, threadId);
}

uintptr_t _beginthreadex(void*, unsigned, unsigned (*start)(void*), void* argument,
                         unsigned initFlag, unsigned* threadId)
{
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD id = 0;
    // The routine's unsigned result becomes the exit code read by GetExitCodeThread.
    HANDLE handle = StartThread([start, argument] { return static_cast<DWORD>(start(argument)); },
                                initFlag, &id);
    if (handle && threadId)
        *threadId = id;
    // A failed start gives a null handle, which becomes the 0 the C run-time reports on failure.
    return reinterpret_cast<uintptr_t>(handle);
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    // The lookup sets no error itself; a non-thread handle fails with ERROR_INVALID_HANDLE, a
    // missing out-pointer with ERROR_INVALID_PARAMETER.
    auto object = FromHandleAs<ThreadObject>(thread);
    if (!object || !exitCode) {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = object->ExitCode();
    return TRUE;
}

DWORD GetCurrentThreadId()
{
    // Threads not started here, such as the main thread, get an id on first request from the same
    // counter.
    if (t_threadId == 0)
        t_threadId = s_nextThreadId++;
    return t_threadId;
}

void Sleep(DWORD milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetTickCount()
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Truncating to 32 bits wraps the count: 4294967396 ms since the clock's start reads as 100.
    return static_cast<DWORD>(static_cast<uint64_t>(ms));
}
