#pragma once
// The basic types and constants of the Windows programming model that the card panel's
// code is written against. Every file of this replacement layer, and the panel itself,
// shares these so that handles, error codes and request codes have one definition.
//
// Sizes follow 64-bit Linux: handles and pointer-carrying words are pointer-sized; the
// fixed-width types (BYTE, WORD, DWORD, LONG, ULONG) keep their 8/16/32-bit widths.

#include <cstddef>
#include <cstdint>

// ---- Plain integer types -------------------------------------------------------------
typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int INT;
typedef unsigned int UINT;
typedef char CHAR;
typedef short SHORT;
typedef unsigned short USHORT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;

typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef ULONG_PTR SIZE_T;

typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef DWORD* LPDWORD;
typedef BYTE* LPBYTE;
typedef LONG* LPLONG;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Calling-convention words: one convention on this platform, so they stand for nothing.
#define WINAPI
#define CALLBACK
#define APIENTRY

// ---- Handles ------------------------------------------------------------------------
// Kernel handles are small integer values (see Kernel32.h); they are never dereferenced,
// and the driver interface carries them as 32-bit values.
typedef void* HANDLE;
typedef HANDLE* LPHANDLE;

// Window-side handles are distinct opaque pointer types so they cannot be mixed up.
#define ORV_DECLARE_HANDLE(name) struct name##__; typedef struct name##__* name
ORV_DECLARE_HANDLE(HWND);
ORV_DECLARE_HANDLE(HINSTANCE);
ORV_DECLARE_HANDLE(HICON);
ORV_DECLARE_HANDLE(HMENU);
ORV_DECLARE_HANDLE(HBITMAP);
ORV_DECLARE_HANDLE(HCURSOR);
ORV_DECLARE_HANDLE(HBRUSH);
ORV_DECLARE_HANDLE(HFONT);
ORV_DECLARE_HANDLE(HDC);
ORV_DECLARE_HANDLE(HACCEL);
typedef HINSTANCE HMODULE;
typedef void* HDEVNOTIFY;

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

// ---- GUID ---------------------------------------------------------------------------
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16, "GUID is a 16-byte record");
typedef const GUID& REFGUID;

inline bool IsEqualGUID(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
inline bool operator==(const GUID& a, const GUID& b) { return IsEqualGUID(a, b); }
inline bool operator!=(const GUID& a, const GUID& b) { return !IsEqualGUID(a, b); }

// ---- Records passed to kernel calls -------------------------------------------------
struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

struct OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
typedef OVERLAPPED* LPOVERLAPPED;

// ---- Error codes (GetLastError) -----------------------------------------------------
#define ERROR_SUCCESS               0u
#define NO_ERROR                    0u
#define ERROR_INVALID_FUNCTION      1u
#define ERROR_FILE_NOT_FOUND        2u
#define ERROR_PATH_NOT_FOUND        3u
#define ERROR_TOO_MANY_OPEN_FILES   4u
#define ERROR_ACCESS_DENIED         5u
#define ERROR_INVALID_HANDLE        6u
#define ERROR_NOT_ENOUGH_MEMORY     8u
#define ERROR_OUTOFMEMORY           14u
#define ERROR_NOT_READY             21u
#define ERROR_BAD_LENGTH            24u
#define ERROR_GEN_FAILURE           31u
#define ERROR_SHARING_VIOLATION     32u
#define ERROR_NOT_SUPPORTED         50u
#define ERROR_DEV_NOT_EXIST         55u
#define ERROR_INVALID_PARAMETER     87u
#define ERROR_INSUFFICIENT_BUFFER   122u
#define ERROR_INVALID_NAME          123u
#define ERROR_ALREADY_EXISTS        183u
#define ERROR_NO_DATA               232u
#define ERROR_MORE_DATA             234u
#define ERROR_NO_MORE_ITEMS         259u
#define ERROR_NOT_OWNER             288u
#define ERROR_IO_PENDING            997u
#define ERROR_DEVICE_NOT_CONNECTED  1167u
#define ERROR_NOT_FOUND             1168u
#define ERROR_INVALID_WINDOW_HANDLE 1400u
#define ERROR_TIMEOUT               1460u

// ---- Waits and threads --------------------------------------------------------------
#define INFINITE              0xFFFFFFFFu
#define WAIT_OBJECT_0         0x00000000u
#define WAIT_ABANDONED        0x00000080u
#define WAIT_ABANDONED_0      0x00000080u
#define WAIT_TIMEOUT          0x00000102u
#define WAIT_FAILED           0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS  64u
#define STILL_ACTIVE          0x00000103u
#define CREATE_SUSPENDED      0x00000004u

// ---- Files and device I/O control ---------------------------------------------------
#define GENERIC_READ           0x80000000u
#define GENERIC_WRITE          0x40000000u
#define FILE_SHARE_READ        0x00000001u
#define FILE_SHARE_WRITE       0x00000002u
#define CREATE_NEW             1u
#define CREATE_ALWAYS          2u
#define OPEN_EXISTING          3u
#define OPEN_ALWAYS            4u
#define FILE_ATTRIBUTE_NORMAL  0x00000080u
#define FILE_FLAG_OVERLAPPED   0x40000000u

#define METHOD_BUFFERED    0u
#define METHOD_IN_DIRECT   1u
#define METHOD_OUT_DIRECT  2u
#define METHOD_NEITHER     3u
#define FILE_ANY_ACCESS    0u
#define FILE_READ_ACCESS   1u
#define FILE_WRITE_ACCESS  2u

#define CTL_CODE(DeviceType, Function, Method, Access) \
    ((static_cast<DWORD>(DeviceType) << 16) | (static_cast<DWORD>(Access) << 14) | \
     (static_cast<DWORD>(Function) << 2) | static_cast<DWORD>(Method))
#define DEVICE_TYPE_FROM_CTL_CODE(code) ((static_cast<DWORD>(code) & 0xFFFF0000u) >> 16)
#define FUNCTION_FROM_CTL_CODE(code)    ((static_cast<DWORD>(code) >> 2) & 0x0FFFu)
#define METHOD_FROM_CTL_CODE(code)      (static_cast<DWORD>(code) & 3u)

// ---- Device-interface change broadcasts ---------------------------------------------
#define DBT_DEVICEARRIVAL           0x8000u
#define DBT_DEVICEREMOVECOMPLETE    0x8004u
#define DBT_DEVTYP_DEVICEINTERFACE  0x00000005u
#define DEVICE_NOTIFY_WINDOW_HANDLE 0x00000000u

// ---- Word helpers -------------------------------------------------------------------
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xFFFFu))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xFFFFu))
#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xFFu))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xFFu))
#define MAKELONG(a, b) (static_cast<LONG>((static_cast<DWORD>(static_cast<WORD>(a))) | \
                                          (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
