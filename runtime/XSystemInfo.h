#pragma once
// XSystemStats answers questions about the machine and the user's folders (standard
// folders, operating system, memory, processors, network hardware addresses, host name)
// for the dialogs and the backup. It keeps no state: each answer is asked of the system
// when it is wanted. millisecondsSinceStartup sits beside it.

#include "foundation/XString.h"

#include <cstdint>

class XSystemStats
{
public:
    static XString GetTempPath();                       // "/tmp", whatever the environment says
    static XString GetUserHomeDirectory();
    static XString GetUserDocumentsDirectory();
    static XString GetUserApplicationDataDirectory();
    static XString GetCurrentExecutableFileName();
    static XString GetOSType();

    static int32_t GetMemorySizeInMegabytes();          // physical memory; 0 when unknown
    static void InitialiseStats();

    static bool HasMMX();
    static bool HasSSE();
    static bool HasSSE2();
    static bool Has3DNow();
    static XString GetCpuVendor();                      // "" when the system does not say
    static int32_t GetCpuSpeedInMegaherz();             // 0 when the system does not say
    static int32_t GetNumPhysicalCpus();
    static int32_t GetNumLogicalCpus();
    static uint64_t GetPhysicalAffinityMask();          // bit n: the process may run on cpu n
    static int32_t GetPageSize();
    static int32_t GetProcessID();
    static XString GetFullHostname();                   // "localhost", the loopback name

    // Stores up to max hardware addresses of the machine's network interfaces (loopback
    // and all-zero addresses left out) and answers how many were stored.
    static int GetMACAddresses(long long* out, int max);
    // A 6-byte hardware address as one value: byte k of the address is byte k of the
    // value counted from the lowest, so 00:11:22:33:44:55 is 0x554433221100.
    static long long PackMACAddress(unsigned char const bytes[6]);
};

// Milliseconds since the system started, on the framework's clock. 64 bits wide so that
// it never starts again from 0 while the machine runs.
uint64_t millisecondsSinceStartup();
