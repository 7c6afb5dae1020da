/*
 * Plain entry points for FireWire access: each checks its pointer arguments, clears its outputs
 * and passes the call to the one backend, real or simulated, chosen for the whole process. The
 * choice is made on the first call that needs a backend, from ORV_FW_BUS and from whether the
 * system shows any FireWire device, unless FWASelectBus set it earlier; FWASelectBus can also
 * replace it later. gBackend lets calls skip the lock once the choice is made, while gKind and the
 * choosing itself are guarded by gChoiceLock.
 */
#include "platform/firewire/FWAUserLib.h"

#include "platform/firewire/FWABackend.h"

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

std::mutex gChoiceLock;
std::atomic<FWABackend*> gBackend{nullptr};
FWABusKind gKind = FWABusKind::Simulated;  // under gChoiceLock; valid once gBackend is set

FWABackend& BackendFor(FWABusKind kind)
{
    return kind == FWABusKind::Real ? FWARealBackend() : FWASimulatedBackend();
}

// The fast path reads only the atomic; a first call goes through FWACurrentBusKind, which sets
// gBackend under the lock, so the second load is not null.
FWABackend& Backend()
{
    if (FWABackend* backend = gBackend.load())
        return *backend;
    FWACurrentBusKind();
    return *gBackend.load();
}

}  // namespace

// Only the exact texts "sim" and "real" choose. Any other non-empty text, such as "Sim", sets
// unknown and falls back to the system test; null or empty text also falls back, but without
// setting unknown.
FWABusKind FWAChooseBusKind(const char* requested, bool systemHasFireWire, bool* unknown)
{
    if (unknown)
        *unknown = false;
    if (requested && *requested) {
        if (std::strcmp(requested, "sim") == 0)
            return FWABusKind::Simulated;
        if (std::strcmp(requested, "real") == 0)
            return FWABusKind::Real;
        if (unknown)
            *unknown = true;
    }
    return systemHasFireWire ? FWABusKind::Real : FWABusKind::Simulated;
}

bool FWASystemHasFireWire(const char* devicesFolder)
{
    DIR* folder = devicesFolder ? opendir(devicesFolder) : nullptr;
    if (!folder)
        return false;
    bool any = false;
    while (dirent* entry = readdir(folder)) {
        // Any entry whose name does not start with '.' counts, which skips "." and ".."; a folder
        // that cannot be opened counts as having no FireWire.
        if (entry->d_name[0] != '.') {
            any = true;
            break;
        }
    }
    closedir(folder);
    return any;
}

FWABusKind FWACurrentBusKind()
{
    std::lock_guard<std::mutex> hold(gChoiceLock);
    if (!gBackend.load()) {
        const char* requested = std::getenv("ORV_FW_BUS");
        bool unknown = false;
        gKind = FWAChooseBusKind(requested, FWASystemHasFireWire(), &unknown);
        if (unknown)
            std::fprintf(stderr, "ORV_FW_BUS=%s is neither \"sim\" nor \"real\"; choosing by the system\n", requested);
        gBackend = &BackendFor(gKind);
    }
    return gKind;
}

// Replaces the choice even after one was made, and every later call goes to the new backend.
void FWASelectBus(FWABusKind kind)
{
    std::lock_guard<std::mutex> hold(gChoiceLock);
    gKind = kind;
    gBackend = &BackendFor(kind);
}

std::string FWABusDescription()
{
    return Backend().Describe();
}

FWAStatus FWACountDevices(uint16_t* indexes, uint16_t* count)
{
    if (!indexes || !count)
        return kFWAErrParam;
    *count = 0;
    return Backend().CountDevices(indexes, *count);
}

FWAStatus FWAOpen(uint16_t index, FWARef* ref)
{
    if (!ref)
        return kFWAErrParam;
    *ref = nullptr;
    return Backend().Open(index, *ref);
}

// The buffer is emptied first, so a failed call leaves an empty string; a longer name is cut to
// kFWANameSize - 1 bytes plus the terminator.
FWAStatus FWAGetDeviceName(FWARef ref, char* name)
{
    if (!name)
        return kFWAErrParam;
    name[0] = '\0';
    std::string text;
    const FWAStatus status = Backend().GetDeviceName(ref, text);
    if (status == kFWANoErr) {
        const size_t n = std::min(text.size(), kFWANameSize - 1);
        std::memcpy(name, text.data(), n);
        name[n] = '\0';
    }
    return status;
}

FWAStatus FWAExecuteAVC(FWARef ref, const uint8_t* command, uint32_t commandLength, uint8_t* response,
                        uint32_t* responseLength)
{
    if (!command || commandLength == 0 || !response || !responseLength)
        return kFWAErrParam;
    // responseLength is both in and out: it gives the buffer's capacity on entry and the number of
    // bytes written on return, and it stays zero unless the backend sets it.
    const uint32_t capacity = *responseLength;
    *responseLength = 0;
    const std::vector<uint8_t> frame(command, command + commandLength);
    return Backend().ExecuteAVC(ref, frame, response, capacity, *responseLength);
}

FWAStatus FWAClose(FWARef ref)
{
    // A null reference is refused here without reaching the backend, so in the simulation it never
    // counts as a bad close.
    if (!ref)
        return kFWAErrParam;
    return Backend().Close(ref);
}

std::unique_ptr<FWAMonitor> FWAOpenMonitor()
{
    return Backend().OpenMonitor();
}
