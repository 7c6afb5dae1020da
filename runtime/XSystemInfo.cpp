#include "runtime/XSystemInfo.h"

#include "foundation/XLog.h"
#include "platform/carbon/TimeServices.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// The value of the first "key : value" line of /proc/cpuinfo whose key is key.
std::string cpuInfoValue(char const* key)
{
    FILE* file = std::fopen("/proc/cpuinfo", "re");
    if (file == nullptr)
        return std::string();
    std::string result;
    char line[512];
    size_t const keyLength = std::strlen(key);
    while (std::fgets(line, sizeof line, file) != nullptr)
    {
        if (std::strncmp(line, key, keyLength) != 0)
            continue;
        char const* colon = std::strchr(line + keyLength, ':');
        if (colon == nullptr)
            continue;
        // The key may be padded with tabs or blanks before its colon.
        if (std::strspn(line + keyLength, " \t") != static_cast<size_t>(colon - line - keyLength))
            continue;
        result = colon + 1;
        while (!result.empty() && (result.front() == ' ' || result.front() == '\t'))
            result.erase(result.begin());
        while (!result.empty() && (result.back() == '\n' || result.back() == ' '))
            result.pop_back();
        break;
    }
    std::fclose(file);
    return result;
}

} // namespace

// ---- Folders: the XDG base-directory equivalents of the user's standard folders ----------

XString XSystemStats::GetTempPath()
{
    return "/tmp";
}

// $HOME when it is an absolute path, else the password database's home folder; root's own
// for a program running as root in another user's session.
XString XSystemStats::GetUserHomeDirectory()
{
    return GetUserHomeFolder();
}

// ~/Documents, the XDG default of the documents folder.
XString XSystemStats::GetUserDocumentsDirectory()
{
    XString folder = GetUserHomeDirectory();
    folder.EnsureDelimited();
    folder += "Documents";
    return folder;
}

// $XDG_DATA_HOME or ~/.local/share: where the log and the program's own files live too.
XString XSystemStats::GetUserApplicationDataDirectory()
{
    return GetUserDataFolder();
}

XString XSystemStats::GetCurrentExecutableFileName()
{
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return XString();
    path[length] = '\0';
    return path;
}

XString XSystemStats::GetOSType()
{
    struct utsname names;
    return uname(&names) == 0 ? XString(names.sysname) : XString("Linux");
}

// ---- Memory and processors ---------------------------------------------------------------

int32_t XSystemStats::GetMemorySizeInMegabytes()
{
    long const pages = sysconf(_SC_PHYS_PAGES);
    long const pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<int32_t>((static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize)) >> 20);
}

void XSystemStats::InitialiseStats()
{
}

#if defined(__x86_64__) || defined(__i386__)
bool XSystemStats::HasMMX() { return __builtin_cpu_supports("mmx"); }
bool XSystemStats::HasSSE() { return __builtin_cpu_supports("sse"); }
bool XSystemStats::HasSSE2() { return __builtin_cpu_supports("sse2"); }
#else
bool XSystemStats::HasMMX() { return false; }
bool XSystemStats::HasSSE() { return false; }
bool XSystemStats::HasSSE2() { return false; }
#endif

// No processor this program runs on today has it.
bool XSystemStats::Has3DNow()
{
    return false;
}

XString XSystemStats::GetCpuVendor()
{
    return cpuInfoValue("vendor_id").c_str();
}

// The fastest the first processor may run where the kernel says so, else what
// /proc/cpuinfo reports for it now.
int32_t XSystemStats::GetCpuSpeedInMegaherz()
{
    if (FILE* file = std::fopen("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "re"))
    {
        long long kiloherz = 0;
        bool const read = std::fscanf(file, "%lld", &kiloherz) == 1;
        std::fclose(file);
        if (read && kiloherz > 0)
            return static_cast<int32_t>(kiloherz / 1000);
    }
    std::string const megaherz = cpuInfoValue("cpu MHz");
    return megaherz.empty() ? 0 : static_cast<int32_t>(std::strtod(megaherz.c_str(), nullptr) + 0.5);
}

// Distinct (package, core) pairs of /proc/cpuinfo; the logical count when it has none.
int32_t XSystemStats::GetNumPhysicalCpus()
{
    std::set<std::pair<std::string, std::string>> cores;
    if (FILE* file = std::fopen("/proc/cpuinfo", "re"))
    {
        std::string package;
        char line[512];
        while (std::fgets(line, sizeof line, file) != nullptr)
        {
            char const* colon = std::strchr(line, ':');
            std::string value = colon != nullptr ? std::string(colon + 1) : std::string();
            while (!value.empty() && (value.back() == '\n' || value.back() == ' '))
                value.pop_back();
            if (std::strncmp(line, "physical id", 11) == 0)
                package = value;
            else if (std::strncmp(line, "core id", 7) == 0)
                cores.emplace(package, value);
        }
        std::fclose(file);
    }
    return cores.empty() ? GetNumLogicalCpus() : static_cast<int32_t>(cores.size());
}

int32_t XSystemStats::GetNumLogicalCpus()
{
    long const count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int32_t>(count) : 1;
}

uint64_t XSystemStats::GetPhysicalAffinityMask()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    uint64_t mask = 0;
    for (int cpu = 0; cpu < 64; ++cpu)
    {
        if (CPU_ISSET(cpu, &set))
            mask |= uint64_t(1) << cpu;
    }
    return mask != 0 ? mask : 1;
}

int32_t XSystemStats::GetPageSize()
{
    long const size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<int32_t>(size) : 4096;
}

int32_t XSystemStats::GetProcessID()
{
    return static_cast<int32_t>(getpid());
}

// ---- Network -----------------------------------------------------------------------------

// The name reserved for the local machine, never the machine's own name: what callers put
// into their records must not reveal which machine made them.
XString XSystemStats::GetFullHostname()
{
    return "localhost";
}

long long XSystemStats::PackMACAddress(unsigned char const bytes[6])
{
    long long value = 0;
    for (int k = 0; k < 6; ++k)
        value |= static_cast<long long>(bytes[k]) << (8 * k);
    return value;
}

int XSystemStats::GetMACAddresses(long long* out, int max)
{
    struct ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return 0;
    int stored = 0;
    for (struct ifaddrs* item = interfaces; item != nullptr; item = item->ifa_next)
    {
        if (item->ifa_addr == nullptr || item->ifa_addr->sa_family != AF_PACKET ||
            (item->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        struct sockaddr_ll link;
        std::memcpy(&link, item->ifa_addr, sizeof link);
        if (link.sll_halen != 6)
            continue;
        long long const value = PackMACAddress(link.sll_addr);
        if (value != 0 && out != nullptr && stored < max)
            out[stored++] = value;
    }
    freeifaddrs(interfaces);
    return stored;
}

// ---- Time --------------------------------------------------------------------------------

uint64_t millisecondsSinceStartup()
{
    UnsignedWide micros;
    Microseconds(&micros);
    return ((static_cast<uint64_t>(micros.hi) << 32) | micros.lo) / 1000u;
}
