#pragma once
// The records the panel exchanges with the card's driver, and the codes of its control
// requests. This is a wire format: every record is packed, little-endian, and exactly as
// large as the driver expects. Text fields are read only through the bounded accessors,
// because the driver does not promise a terminator inside a field.

#include "foundation/XUtf8.h"
#include "platform/win32/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "driver records are little-endian and used in place");

// Every request is buffered, any access, of the driver's device type.
constexpr DWORD kDriverDeviceType = 0x8088;
constexpr DWORD DriverRequestCode(DWORD function)
{
    return CTL_CODE(kDriverDeviceType, function, METHOD_BUFFERED, FILE_ANY_ACCESS);
}

constexpr DWORD IOCTL_GET_VERSION = DriverRequestCode(0xA01);
constexpr DWORD IOCTL_SET_EVENT = DriverRequestCode(0xA08);
constexpr DWORD IOCTL_GET_EVENT = DriverRequestCode(0xA0A);
constexpr DWORD IOCTL_GET_DEVICE_IDS = DriverRequestCode(0xA18);
constexpr DWORD IOCTL_GET_CHANNEL_IDS = DriverRequestCode(0xA19);
constexpr DWORD IOCTL_SET_SYNC = DriverRequestCode(0xA21);
constexpr DWORD IOCTL_GET_SYNC_PARAM = DriverRequestCode(0xA22);
constexpr DWORD IOCTL_SET_SYNC_PARAM = DriverRequestCode(0xA23);
constexpr DWORD IOCTL_GET_RATES = DriverRequestCode(0xA30);
constexpr DWORD IOCTL_SET_RATE = DriverRequestCode(0xA31);
constexpr DWORD IOCTL_GET_CONFIG = DriverRequestCode(0xA40);
constexpr DWORD IOCTL_SET_CONFIG = DriverRequestCode(0xA41);
constexpr DWORD IOCTL_GET_DEVICE = DriverRequestCode(0xA48);
constexpr DWORD IOCTL_SET_DEVICE = DriverRequestCode(0xA49);
constexpr DWORD IOCTL_GET_CHANNEL = DriverRequestCode(0xA60);
constexpr DWORD IOCTL_END_CHANGE = DriverRequestCode(0xA80);
constexpr DWORD IOCTL_BEGIN_CHANGE = DriverRequestCode(0xA81);
constexpr DWORD IOCTL_GET_ASIO_BUFFER = DriverRequestCode(0xAA2);
constexpr DWORD IOCTL_SET_ASIO_BUFFER = DriverRequestCode(0xAA3);
constexpr DWORD IOCTL_GET_WDM_BUFFER = DriverRequestCode(0xAA4);
constexpr DWORD IOCTL_SET_WDM_BUFFER = DriverRequestCode(0xAA5);
constexpr DWORD IOCTL_GET_STATUS = DriverRequestCode(0xAB1);
constexpr DWORD IOCTL_GET_COUNTERS = DriverRequestCode(0xAB2);

// The panel's own result codes beside the Windows error codes.
constexpr DWORD kDriverErrThread = 0xE0000001;      // event thread not started or not stopped
constexpr DWORD kDriverErrNotOpen = 0xE0000013;     // the connection is not open
constexpr DWORD kDriverErrBadVersion = 0xE0000014;  // interface version not supported

// The driver's interface and the version the panel needs (2.11 or a later 2.x).
constexpr const char* kDriverInterfaceId = "{45078460-bb3d-11d9-9669-0800200c9a66}";
constexpr BYTE kDriverVersionMajor = 2;
constexpr BYTE kDriverMinVersionMinor = 11;

// Driver event types that mean the cards' set-up changed.
constexpr uint32_t kDriverEventSetupChanged = 2;
constexpr uint32_t kDriverEventDevicesChanged = 3;

// Room of the lists and text fields.
constexpr size_t kMaxDeviceIds = 64;
constexpr size_t kMaxChannelIds = 256;
constexpr size_t kMaxRates = 8;
constexpr size_t kMaxSyncEntries = 16;
constexpr size_t kDriverNameRoom = 40;
constexpr size_t kDriverSerialRoom = 432 - 48;

// Text of a zero-terminated field that may lack its terminator.
inline std::string DriverFieldText(const char* field, size_t room)
{
    size_t n = 0;
    while (n < room && field[n] != '\0')
        ++n;
    return std::string(field, n);
}

#pragma pack(push, 1)

struct DriverVersion {
    BYTE major;
    BYTE minor;
    BYTE unused[10];
};

struct DriverEvent {
    uint32_t type;
    uint32_t unused[2];
};

struct DeviceIdList {
    uint32_t count;
    uint32_t ids[kMaxDeviceIds];

    // The count as far as the list has room for it.
    size_t Count() const { return count < kMaxDeviceIds ? count : kMaxDeviceIds; }
};

struct ChannelIdHalf {
    uint32_t count;
    uint32_t ids[kMaxChannelIds];

    size_t Count() const { return count < kMaxChannelIds ? count : kMaxChannelIds; }
};

struct ChannelIdList {
    ChannelIdHalf inputs;
    ChannelIdHalf outputs;
};

struct DeviceRecord {
    uint32_t deviceId;
    uint32_t unused4;
    char name[kDriverNameRoom];
    char serial[kDriverSerialRoom];  // zero-terminated text, then what the panel never reads

    std::string Name() const { return DriverFieldText(name, sizeof name); }
    std::string Serial() const { return DriverFieldText(serial, sizeof serial); }
    // At most 39 bytes of text, the rest of the field zero (so offset 47 is always zero). A
    // longer name loses whole characters, as they are shown: the driver would hand back
    // the first bytes of one cut at byte 39.
    void SetName(const std::string& text)
    {
        size_t n = 0;
        for (size_t start : XCharacterStarts(text.data(), text.size()))
            if (start <= kDriverNameRoom - 1)
                n = start;
        std::memset(name, 0, sizeof name);
        std::memcpy(name, text.data(), n);
    }
};

struct SyncEntry {
    uint32_t type;
    uint32_t word;  // copied, never interpreted
    char name[kDriverNameRoom];

    std::string Name() const { return DriverFieldText(name, sizeof name); }
};

struct ConfigRecord {
    uint32_t deviceId;
    SyncEntry current;
    uint32_t entryCount;
    SyncEntry entries[kMaxSyncEntries];

    size_t EntryCount() const { return entryCount < kMaxSyncEntries ? entryCount : kMaxSyncEntries; }
};

struct ConfigRequest {
    uint32_t deviceId;
    uint32_t type;
    uint32_t word;
};

struct SyncRequest {
    uint32_t zero;
    uint32_t one;  // 1 once a synchronisation change was made
    uint32_t masterDeviceId;
};

struct SyncParam {
    uint32_t zero;
    uint32_t value;
};

struct RateList {
    uint32_t unused;
    uint32_t currentRate;
    uint32_t count;
    uint32_t rates[kMaxRates];

    size_t Count() const { return count < kMaxRates ? count : kMaxRates; }
};

struct RateRequest {
    uint32_t zero;
    uint32_t rate;
};

struct ChannelRecord {
    uint32_t unused0;
    uint32_t deviceId;  // the device that owns the channel
    BYTE unused8[44];
    char name[kDriverNameRoom];

    std::string Name() const { return DriverFieldText(name, sizeof name); }
};

struct BufferSetting {
    uint32_t depth;    // microseconds
    uint32_t minimum;  // microseconds
    uint32_t step;     // microseconds
    uint32_t samples;  // the depth in samples
};

// The head of one stream block: the words the panel reads.
struct StreamBlockHead {
    uint32_t active;
    uint32_t unused4[3];
    uint32_t activity;
    uint32_t lock1;
    uint32_t lock2;
};

struct StreamStatus {
    StreamBlockHead first;
    BYTE unusedFirst[2116 - sizeof(StreamBlockHead)];
    StreamBlockHead second;
    BYTE unusedSecond[3464 - 2116 - sizeof(StreamBlockHead)];
};

struct StreamCounters {
    uint32_t unused0[13];
    uint32_t asioDropouts;
    uint32_t unused56;
};

#pragma pack(pop)

static_assert(sizeof(DriverVersion) == 12, "DriverVersion");
static_assert(sizeof(DriverEvent) == 12, "DriverEvent");
static_assert(sizeof(DeviceIdList) == 260, "DeviceIdList");
static_assert(sizeof(ChannelIdList) == 2056 && offsetof(ChannelIdList, outputs) == 1028,
              "ChannelIdList");
static_assert(sizeof(DeviceRecord) == 432 && offsetof(DeviceRecord, name) == 8 &&
                  offsetof(DeviceRecord, serial) == 48, "DeviceRecord");
static_assert(sizeof(SyncEntry) == 48 && offsetof(SyncEntry, name) == 8, "SyncEntry");
static_assert(sizeof(ConfigRecord) == 824 && offsetof(ConfigRecord, current) == 4 &&
                  offsetof(ConfigRecord, entryCount) == 52 && offsetof(ConfigRecord, entries) == 56,
              "ConfigRecord");
static_assert(sizeof(ConfigRequest) == 12, "ConfigRequest");
static_assert(sizeof(SyncRequest) == 12, "SyncRequest");
static_assert(sizeof(SyncParam) == 8, "SyncParam");
static_assert(sizeof(RateList) == 44 && offsetof(RateList, rates) == 12, "RateList");
static_assert(sizeof(RateRequest) == 8, "RateRequest");
static_assert(sizeof(ChannelRecord) == 92 && offsetof(ChannelRecord, deviceId) == 4 &&
                  offsetof(ChannelRecord, name) == 52, "ChannelRecord");
static_assert(sizeof(BufferSetting) == 16, "BufferSetting");
static_assert(sizeof(StreamStatus) == 3464 && offsetof(StreamStatus, second) == 2116 &&
                  offsetof(StreamBlockHead, activity) == 16 && offsetof(StreamBlockHead, lock1) == 20 &&
                  offsetof(StreamBlockHead, lock2) == 24, "StreamStatus");
static_assert(sizeof(StreamCounters) == 60 && offsetof(StreamCounters, asioDropouts) == 52,
              "StreamCounters");
