#pragma once
// The kernel services the card panel calls: last error, handles, device files routed to
// the simulated driver, critical sections, events and waits, worker threads, time, and
// the named mutex that keeps one panel per user. One process-wide handle table holds
// every kernel object; handle values are small multiples of 4 so that they survive the
// 32-bit slots of the driver's requests.

#include "WinTypes.h"
#include "platform/common/UserFolders.h"  // the per-user folders this layer keeps files in

#include <string>

// ---- Last error (per thread) --------------------------------------------------------
DWORD GetLastError();
void SetLastError(DWORD error);

// ---- Handles ------------------------------------------------------------------------
// Closes any kernel handle (device file, event, thread, mutex). The object lives on while
// something else (a waiting thread, the driver) still refers to it.
BOOL CloseHandle(HANDLE handle);

// ---- Device files -------------------------------------------------------------------
// Opens a device by its path ("\\.\{interface id}"). Only the simulated driver's path
// exists; any other path fails with ERROR_FILE_NOT_FOUND, and the driver's path fails so
// too while no card is plugged in.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES security, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);

// Sends a control request synchronously (an overlapped record is not supported and
// fails with ERROR_INVALID_PARAMETER). The returned count is written when given.
BOOL DeviceIoControl(HANDLE device, DWORD ioControlCode, LPVOID inBuffer, DWORD inBufferSize,
                     LPVOID outBuffer, DWORD outBufferSize, LPDWORD bytesReturned,
                     LPOVERLAPPED overlapped);

// ---- Critical sections (recursive locks) --------------------------------------------
struct CRITICAL_SECTION {
    void* impl;  // owned lock, made by InitializeCriticalSection
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);

// ---- Events and waits ---------------------------------------------------------------
// Named events are not supported (the name must be null); ERROR_INVALID_NAME otherwise.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState,
                    LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Waitable objects are events and threads (a thread is signalled once it has ended).
// Returns WAIT_OBJECT_0 + index, WAIT_TIMEOUT or WAIT_FAILED (with the last error set).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                             DWORD milliseconds);

// ---- Threads ------------------------------------------------------------------------
typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID parameter);

HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize,
                    LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD creationFlags,
                    LPDWORD threadId);

// The C run-time's thread start: the handle comes back as an integer, 0 on failure.
uintptr_t _beginthreadex(void* security, unsigned stackSize,
                         unsigned (*start)(void* argument), void* argument,
                         unsigned initFlag, unsigned* threadId);

// STILL_ACTIVE while the thread runs, then the value its start routine returned.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD GetCurrentThreadId();

// ---- Time ---------------------------------------------------------------------------
void Sleep(DWORD milliseconds);
DWORD GetTickCount();  // milliseconds since an arbitrary start; wraps at 2^32

// ---- Named mutex (one per user session) ---------------------------------------------
// A named mutex is a lock file in the user's runtime folder, held with flock: it "exists"
// while some process holds it, and a crashed holder releases it with its last breath.
// When another holder exists the call still returns a handle, with the last error
// ERROR_ALREADY_EXISTS. Waiting on a named mutex is not supported.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);

// Why the calling thread's last failed CreateMutexA failed, in words for the user (the
// last error only says ERROR_ACCESS_DENIED). Not a Windows call.
std::string OrvLastFailure();

