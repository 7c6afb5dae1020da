#pragma once
// The card's kernel driver, simulated in-process. CreateFileA on the driver's device path
// opens a session with it and DeviceIoControl sends it the panel's control requests; it
// answers every request with the record sizes and error codes a real driver would, keeps
// per-session event queues that signal the registered event object, announces cards
// arriving and leaving through DeviceNotify, and keeps what the panel sets in a per-user
// state file so that it survives restarts of the panel.
//
// The first use starts it from $TVL_SIM_CONFIG (or the built-in two-card default, see
// SimDriverSetup.h) and the state file "$XDG_STATE_HOME/tvl_cpl/simdriver.state" (else
// under ~/.local/state). Tests start it explicitly with Reset.

#include "SimDriverSetup.h"
#include "WinTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv_kernel {
class DeviceFileObject;
}

// Errors the driver answers with, for the requests' callers and tests.
constexpr DWORD kSimErrorNoEvent = ERROR_NO_MORE_ITEMS;      // GET_EVENT with nothing pending
constexpr DWORD kSimErrorUnknownId = ERROR_NOT_FOUND;        // no device or channel of that id
constexpr DWORD kSimErrorBadInput = ERROR_INVALID_PARAMETER; // wrong input size or value
constexpr DWORD kSimErrorSmallOutput = ERROR_INSUFFICIENT_BUFFER;
constexpr DWORD kSimErrorUnknownRequest = ERROR_INVALID_FUNCTION;
constexpr DWORD kSimErrorGone = ERROR_DEVICE_NOT_CONNECTED;  // session of a vanished device

// Driver event types the simulated driver raises by itself.
constexpr uint32_t kSimEventSetupChanged = 2;  // after an end-of-change request
constexpr uint32_t kSimEventCardsChanged = 3;  // a card came or went while others stayed
constexpr size_t kSimMaxPendingEvents = 64;    // older events are dropped beyond this
constexpr size_t kSimMaxRequestLog = 65536;    // request log entries kept (see RequestLog)

struct SimCardState {
    uint32_t deviceId = 0;
    SimCardSetup setup;  // name, serial, firmware, channels, current sync entry
};

class SimDriver {
public:
    static SimDriver& Instance();

    static const char* DevicePath();            // "\\.\{45078460-bb3d-11d9-9669-0800200c9a66}"
    static const GUID& CardInterfaceClass();    // {006902CB-E626-45B4-8A62-2EAAD63F8D12}
    static const char* ConfigVariable();        // "TVL_SIM_CONFIG"

    // Restarts with the given set-up; open sessions become stale. The state is kept in
    // statePath (read from it first when it exists); an empty path keeps nothing.
    void Reset(const SimDriverSetup& setup, const std::string& statePath = std::string());
    // Restarts from a configuration file (empty path: the default) and a state file. A
    // damaged file is reported on stderr and replaced by the default; returns false then.
    bool StartFromFiles(const std::string& configPath, const std::string& statePath);

    // Cards. PlugCard returns the new device id (0 when the driver is full); both announce
    // the card's interface through DeviceNotify, outside the driver's lock.
    uint32_t PlugCard(const SimCardSetup& card);
    bool UnplugCard(uint32_t deviceId);
    std::vector<SimCardState> Cards() const;
    // The cards an enumeration of the driver's interface finds (the firmware library's
    // count): all of them, or none while withdrawn.
    std::vector<SimCardState> ListedCards() const;
    // Test hook: withdraws the cards' interfaces from enumeration while the cards stay
    // plugged in and every session, open or new, is answered as before; Reset lists them
    // again. No device change is announced.
    void SetCardsListed(bool listed);

    // Queues an event of the given type for every session that registered an event object
    // and signals those objects.
    void RaiseEvent(uint32_t type);

    // The driver-wide values as they stand (cards included).
    SimDriverSetup Current() const;
    void SetVersion(BYTE major, BYTE minor);
    void SetStream(SimStream stream);
    void SetDropouts(uint32_t count);
    // The card's firmware version word, as the firmware-download library leaves it after
    // writing an image: kept in the state file and announced to every registered session
    // as a set-up change (event type 2); false for an unknown device id.
    bool SetFirmware(uint32_t deviceId, uint32_t firmware);

    // Test hook: sees every answer before the caller does and may change its bytes or its
    // error. Runs outside the driver's lock; pass an empty function to remove it.
    using ReplyFilter = std::function<void(DWORD code, const void* in, DWORD inSize, void* out,
                                           DWORD outSize, DWORD& error)>;
    void SetReplyFilter(ReplyFilter filter);

    // The codes of the requests received since the last ClearRequestLog, in order; of a
    // longer run, at least the latest kSimMaxRequestLog / 2.
    std::vector<DWORD> RequestLog() const;
    void ClearRequestLog();
    size_t OpenSessionCount() const;

    // Used by CreateFileA: a session for the driver's path, or null with the error set.
    std::shared_ptr<orv_kernel::DeviceFileObject> OpenFile(const std::string& path, DWORD& error);

    // Used by the sessions.
    DWORD Control(uint64_t session, DWORD code, const void* in, DWORD inSize, void* out,
                  DWORD outSize, DWORD& returned);
    void CloseSession(uint64_t session);

    ~SimDriver();
    SimDriver(const SimDriver&) = delete;
    SimDriver& operator=(const SimDriver&) = delete;

private:
    SimDriver();
    struct State;
    std::unique_ptr<State> m;
};
