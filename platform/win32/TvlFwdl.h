#pragma once
// The card's firmware-download library, simulated in-process: it enumerates the cards of
// the simulated driver (and any card a test puts into its boot loader), answers their
// information records, checks firmware image files and writes an image into a card on a
// thread of its own, reporting progress until it is done. A finished download changes
// the card's firmware version in the simulated driver.
//
// Image files ("*.tvd") are this library's own format, little-endian:
//   0  magic "TVD1"
//   4  header size (uint32, 32)
//   8  target model (uint32; the simulated cards are model 0x905)
//   12 firmware version word (uint32, the same layout as in the information record)
//   16 payload size in bytes (uint32, 1 to kTvlFwdlMaxPayload)
//   20 payload checksum (uint32, FNV-1a over the payload)
//   24 image flags (uint32; bit 0: the image carries configuration-and-engine data)
//   28 configuration layout (uint32; the layout that data is written for)
//   32 payload
//
// Every call returns a status: 0 for success, the codes below otherwise.

#include "WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- Status codes -----------------------------------------------------------------------
constexpr uint32_t kTvlFwdlOk = 0;
constexpr uint32_t kTvlFwdlFileOpen = 3;      // the image file cannot be opened
constexpr uint32_t kTvlFwdlFileRead = 4;      // the image file cannot be read whole
constexpr uint32_t kTvlFwdlBadMagic = 5;      // not an image file
constexpr uint32_t kTvlFwdlBadHeader = 6;     // an image header this library cannot use
constexpr uint32_t kTvlFwdlBadSize = 7;       // the payload size does not match the file
constexpr uint32_t kTvlFwdlBadChecksum = 8;   // the payload is damaged
constexpr uint32_t kTvlFwdlBadArgument = 16;  // a null pointer or an unknown interface
constexpr uint32_t kTvlFwdlNoDevice = 17;     // no device of that index (enumerate first)
constexpr uint32_t kTvlFwdlNotOpen = 18;      // no device is open
constexpr uint32_t kTvlFwdlBusy = 19;         // a download is running
constexpr uint32_t kTvlFwdlIncompatible = 20; // the image does not fit the open device
constexpr uint32_t kTvlFwdlDeviceGone = 21;   // the device left during the download
constexpr uint32_t kTvlFwdlWriteFailed = 22;  // the device refused a block
constexpr uint32_t kTvlFwdlRunning = 36;      // a download is running (GetDownloadStatus)
constexpr uint32_t kTvlFwdlIdle = 0;          // no download has run yet (GetDownloadStatus)
constexpr uint32_t kTvlFwdlFinished = 40;     // the last download finished (GetDownloadStatus)

// ---- CheckDownload's flags --------------------------------------------------------------
constexpr uint32_t kTvlFwdlCheckIncompatible = 0x1;  // image and device do not fit
constexpr uint32_t kTvlFwdlCheckNeedsCne = 0x2;      // the configuration data must be rewritten
constexpr uint32_t kTvlFwdlCheckLacksCne = 0x4;      // ... and the image does not carry it
constexpr uint32_t kTvlFwdlCheckDowngrade = 0x8;     // the image is older than the firmware
// StartDownload takes the flags back with bit 0 meaning "write the image"; with bit 1 the
// configuration data is rewritten too.
constexpr uint32_t kTvlFwdlStartWrite = 0x1;

// ---- Records ----------------------------------------------------------------------------
#pragma pack(push, 1)
struct TVLFWDL_DEVICE_INFO {
    char serial[64];         // the card's serial number text
    uint32_t model;          // 0x905
    uint32_t cneLayout;      // the configuration layout the card runs with
    BYTE reserved72[280];
    uint32_t bootLoader;     // 352: non-zero while the card runs its boot loader
    BYTE reserved356[44];
    uint32_t firmwareVersion;  // 400: bits 20-27 major, 12-19 minor, 8-11 kind, 0-7 build
    BYTE reserved404[64];
};

struct TVLFWDL_FILE_INFO {
    uint32_t model;
    uint32_t firmwareVersion;
    uint32_t payloadSize;
    uint32_t imageFlags;
    uint32_t cneLayout;
    BYTE reserved[44];
};
#pragma pack(pop)
static_assert(sizeof(TVLFWDL_DEVICE_INFO) == 468, "device information record");
static_assert(offsetof(TVLFWDL_DEVICE_INFO, bootLoader) == 352, "boot-loader flag");
static_assert(offsetof(TVLFWDL_DEVICE_INFO, firmwareVersion) == 400, "firmware version");
static_assert(sizeof(TVLFWDL_FILE_INFO) == 64, "file information record");

// ---- The library's calls ----------------------------------------------------------------
// Counts the devices of the interface ("{45078460-bb3d-11d9-9669-0800200c9a66}") and keeps
// that list for the calls that take an index.
uint32_t TVLFWDL_EnumerateDevices(const char* interfaceId, uint32_t* count);
// Opens device `index` (closing any open one) and fills its 468-byte record.
uint32_t TVLFWDL_GetDeviceInfo(uint32_t index, TVLFWDL_DEVICE_INFO* info);
uint32_t TVLFWDL_GetTvdFileInfo(const char* path, TVLFWDL_FILE_INFO* info);
uint32_t TVLFWDL_OpenDevice(uint32_t index);
// Compares the image with the open device; the flags are the kTvlFwdlCheck* bits.
uint32_t TVLFWDL_CheckDownload(const char* path, uint32_t* flags);
// Time-outs in milliseconds: 0 the erase, 1 a block, 2 the final restart.
uint32_t TVLFWDL_SetTimeout(uint32_t index, uint32_t milliseconds);
// Starts writing the image into the open device; the download goes on after the return.
uint32_t TVLFWDL_StartDownload(const char* path, uint32_t flags);
// kTvlFwdlRunning while a download runs, kTvlFwdlFinished after one finished, 0 before any,
// a failure code after a failed one; the bytes written and in total.
uint32_t TVLFWDL_GetDownloadStatus(uint32_t* done, uint32_t* total);
// Closes the open device; a running download goes on.
uint32_t TVLFWDL_CloseDevice();

// ---- The simulation's controls (not part of the library's calls) ------------------------
constexpr uint32_t kTvlFwdlModel = 0x905;
constexpr uint32_t kTvlFwdlMaxPayload = 8u << 20;  // the card's flash
constexpr uint32_t kTvlFwdlCneLayout = 1;          // the layout every card starts with

namespace tvlfwdl {

struct ImageHeader {
    uint32_t model = kTvlFwdlModel;
    uint32_t firmwareVersion = 0;
    uint32_t imageFlags = 1;  // carries the configuration data
    uint32_t cneLayout = kTvlFwdlCneLayout;
};
// An image file's bytes, header and payload.
std::vector<uint8_t> BuildImage(const ImageHeader& header, const std::vector<uint8_t>& payload);
// The version word of major.minor, kind (0 release, 1 alpha, 2 beta, 3 candidate), build.
uint32_t VersionWord(uint32_t major, uint32_t minor, uint32_t kind, uint32_t build);

struct Behaviour {
    uint32_t eraseMs = 300;       // the card erases before the first block
    uint32_t blockBytes = 2048;   // written per step
    uint32_t blockMs = 40;        // time per block
    // Tests: the download advances only by Step(), never by time.
    bool manual = false;
    // Tests: the download fails with `failStatus` once this many bytes are written.
    uint32_t failAtBytes = UINT32_MAX;
    uint32_t failStatus = kTvlFwdlWriteFailed;
};

// Back to no boot-loader devices and no download, with the given behaviour. Waits for a
// running download to stop.
void Reset(const Behaviour& behaviour = Behaviour());
// Puts a device that runs its boot loader (unknown to the driver) at `position` of the
// enumeration; it reports `firmware` as its version.
void AddBootLoaderDevice(size_t position, uint32_t firmware);
// The configuration layout of the card with this serial (for the configuration checks).
void SetCneLayout(const std::string& serial, uint32_t layout);
// Manual downloads: writes `blocks` more blocks (the erase and the final restart count as
// one each) and returns once they are written or the download ended; false when no
// download is running.
bool Step(uint32_t blocks = 1);
// True until the running download has ended (its thread is done).
bool DownloadRunning();
// The time-outs set last, by index.
uint32_t Timeout(uint32_t index);

}  // namespace tvlfwdl
