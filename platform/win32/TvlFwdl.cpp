/*
 * Simulates the card's firmware-download library in-process, with one process-wide Library guarded
 * by one mutex that holds the boot-loader devices, per-serial configuration layouts, the last
 * enumeration, the open device and a single Download record. EnumerateDevices takes a snapshot of
 * the simulated driver's cards plus the test-made boot-loader devices, and later calls work by
 * index into it or on the open device. Every file call goes through ReadImage to parse and verify
 * the image. StartDownload starts a thread that runs Library::Run, which advances on timers or
 * test steps and, on success, writes the new firmware and layout back; callers poll
 * GetDownloadStatus. Tests steer it through Reset, Step and the other tvlfwdl controls.
 */
#include "TvlFwdl.h"

#include "SimDriver.h"

#include "platform/common/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// EnumerateDevices compares the caller's text with this ignoring case; any other text is a bad
// argument.
constexpr const char* kInterfaceId = "{45078460-bb3d-11d9-9669-0800200c9a66}";
// Both the required value at offset 4 and the payload's start; the checksum covers only bytes from
// here on.
constexpr uint32_t kHeaderSize = 32;
constexpr char kMagic[4] = {'T', 'V', 'D', '1'};

// Little-endian on any host: bytes 01 02 03 04 give 0x04030201. The caller must make sure four
// bytes exist.
uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Writes v little-endian into four bytes that already exist at b[at]; it never grows the vector.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// FNV-1a over bytes[from, end): start at the offset basis, XOR in each byte, then multiply by the
// prime, wrapping modulo 2^32. When from equals the size, the basis comes back unchanged.
uint32_t Checksum(const std::vector<uint8_t>& bytes, size_t from)
{
    uint32_t hash = 2166136261u;
    for (size_t i = from; i < bytes.size(); ++i) {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
    return hash;
}

// Only the header fields and the payload length are kept; downloads count bytes and never need the
// payload itself.
struct Image {
    tvlfwdl::ImageHeader header;
    uint32_t payloadSize = 0;
};

// Reads and checks a whole image file.
uint32_t ReadImage(const char* path, Image& image)
{
    // The checks run in a fixed order and the first failure is returned: open, read, magic, header
    // size, payload size, checksum. When a late check fails, image may already be partly filled.
    if (!path)
        return kTvlFwdlBadArgument;
    // The user picks the file: a pipe or a device is refused, never waited on; a folder
    // opens but cannot be read, as before.
    std::string refused;
    const int fd = OpenRegularFile(path, O_RDONLY, refused);
    // A failed open with errno EISDIR is reported as a read failure, and any other failed open as
    // an open failure.
    const bool folder = fd < 0 && errno == EISDIR;
    // On success fdopen takes the descriptor over, so fclose closes it; if fdopen fails, the
    // descriptor must be closed by hand.
    FILE* file = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (!file) {
        if (fd >= 0)
            close(fd);
        return folder ? kTvlFwdlFileRead : kTvlFwdlFileOpen;
    }
    std::vector<uint8_t> bytes;
    // 64 KiB chunks on the stack. A short read ends the loop, and ferror then tells a real error
    // apart from end of file.
    uint8_t buffer[65536];
    bool failed = false;
    for (;;) {
        size_t n = std::fread(buffer, 1, sizeof buffer, file);
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (n < sizeof buffer) {
            failed = std::ferror(file) != 0;
            break;
        }
        // Once bytes.size() exceeds 32 + kTvlFwdlMaxPayload, no allowed payloadSize can make the
        // exact-size test pass, so there is no need to read further.
        if (bytes.size() > kHeaderSize + kTvlFwdlMaxPayload)
            break;  // larger than any image: the size check below refuses it
    }
    std::fclose(file);
    if (failed)
        return kTvlFwdlFileRead;
    // A file shorter than four bytes, an empty one included, counts as bad magic rather than a bad
    // header.
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return kTvlFwdlBadMagic;
    // A file with good magic but fewer than 32 bytes fails here, before any field is read.
    if (bytes.size() < kHeaderSize || Get32(&bytes[4]) != kHeaderSize)
        return kTvlFwdlBadHeader;
    image.header.model = Get32(&bytes[8]);
    image.header.firmwareVersion = Get32(&bytes[12]);
    // Offset 20, the stored checksum, is not copied; it is compared against the computed value
    // below.
    image.payloadSize = Get32(&bytes[16]);
    image.header.imageFlags = Get32(&bytes[24]);
    image.header.cneLayout = Get32(&bytes[28]);
    // An empty payload is refused, and the file must be exactly header plus payload, so both
    // trailing bytes and truncation give BadSize.
    if (image.payloadSize == 0 || image.payloadSize > kTvlFwdlMaxPayload ||
        bytes.size() != kHeaderSize + image.payloadSize)
        return kTvlFwdlBadSize;
    if (Checksum(bytes, kHeaderSize) != Get32(&bytes[20]))
        return kTvlFwdlBadChecksum;
    return kTvlFwdlOk;
}

// One enumeration entry. Driver cards are found again by deviceId and keep their layout by serial;
// boot-loader devices are indexes into Library::bootLoaders with serials BOOT0, BOOT1 and so on.
struct Device {
    bool bootLoader = false;
    uint32_t deviceId = 0;  // the driver's id (0 for a boot-loader device)
    size_t bootIndex = 0;   // which boot-loader device
    std::string serial;
};

// The driver does not know these devices, so their firmware and layout live here; position is the
// wanted enumeration index and is clamped to the list's end.
struct BootLoaderDevice {
    size_t position;
    uint32_t firmware;
    uint32_t cneLayout;
};

// The state of the one download, shared between caller threads and the download thread under
// Library::lock. When running is false, status holds the outcome.
struct Download {
    std::thread thread;
    bool running = false;  // until the thread is done
    // Set by StopDownload. WaitBlock then returns false, and Run ends with WriteFailed.
    bool cancel = false;
    uint32_t status = kTvlFwdlIdle;
    uint32_t done = 0;
    uint32_t total = 0;
    uint32_t steps = 0;    // manual mode: blocks the test allowed
    bool waiting = false;  // manual mode: the thread waits for the next step
};

// wake carries cancels and manual steps to the download thread; idle tells Step that the thread is
// waiting or has finished.
struct Library {
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable idle;  // manual mode: a step has been carried out
    tvlfwdl::Behaviour behaviour;
    std::vector<BootLoaderDevice> bootLoaders;
    std::map<std::string, uint32_t> layouts;  // serial -> configuration layout
    // The indexes given to OpenDevice and GetDeviceInfo refer to this list until the next
    // EnumerateDevices or Reset.
    std::vector<Device> enumerated;
    bool open = false;
    Device openDevice;
    // The values SetTimeout stores and Timeout returns; Reset restores these defaults.
    uint32_t timeouts[3] = {25000, 5000, 2000};
    Download download;

    Library() { SimDriver::Instance(); }  // the driver outlives the download thread
    // A thread still running at exit is cancelled and joined before the Library goes away.
    ~Library() { StopDownload(); }

    // The thread is moved out under the lock, so only one caller joins it, and it is joined
    // without the lock because Run needs the lock to finish. cancel stays set until StartDownload
    // or Reset replaces the record.
    void StopDownload()
    {
        std::thread finished;
        {
            std::lock_guard<std::mutex> guard(lock);
            download.cancel = true;
            finished = std::move(download.thread);
        }
        wake.notify_all();
        if (finished.joinable())
            finished.join();
    }

    // The caller holds the lock. Driver cards with no entry in layouts get kTvlFwdlCneLayout.
    uint32_t LayoutOf(const Device& device)
    {
        if (device.bootLoader)
            return bootLoaders[device.bootIndex].cneLayout;
        auto it = layouts.find(device.serial);
        return it == layouts.end() ? kTvlFwdlCneLayout : it->second;
    }

    // The device's firmware as it stands now; false when it is gone.
    bool FirmwareOf(const Device& device, uint32_t& firmware)
    {
        // The boot-loader path reads library state and needs the lock. The driver path is called
        // by every caller with the lock released.
        if (device.bootLoader) {
            firmware = bootLoaders[device.bootIndex].firmware;
            return true;
        }
        for (const auto& card : SimDriver::Instance().Cards())
            if (card.deviceId == device.deviceId) {
                firmware = card.setup.firmware;
                return true;
            }
        return false;
    }

    void Run(Device device, Image image, bool rewriteCne);
};

Library& Lib()
{
    // A function-local static, so it is built on first use, and its initialisation is thread-safe.
    static Library library;
    return library;
}

// Waits for the next block: its time, or a step from a test. False when cancelled.
bool WaitBlock(Library& lib, std::unique_lock<std::mutex>& held, uint32_t ms)
{
    // held must own the lock, and both kinds of wait release it while sleeping.
    Download& d = lib.download;
    // Manual mode announces waiting on idle so that Step can return, then sleeps until a step
    // arrives or a cancel. Each wake-up uses one step, and a cancel wins even when steps remain.
    if (lib.behaviour.manual) {
        d.waiting = true;
        lib.idle.notify_all();
        lib.wake.wait(held, [&] { return d.cancel || d.steps > 0; });
        d.waiting = false;
        if (d.cancel)
            return false;
        --d.steps;
        return true;
    }
    // wait_for with a predicate returns true only when it saw cancel. A plain time-out lets the
    // block go ahead, and a cancel cuts a pending wait short.
    return !lib.wake.wait_for(held, std::chrono::milliseconds(ms), [&] { return d.cancel; });
}

void Library::Run(Device device, Image image, bool rewriteCne)
{
    // Runs on the download thread: an erase wait, blocks until total, a restart wait, and then, on
    // success, the image is applied. Every path sets status, clears running and notifies idle.
    std::unique_lock<std::mutex> held(lock);
    Download& d = download;
    uint32_t status = kTvlFwdlFinished;
    if (!WaitBlock(*this, held, behaviour.eraseMs)) {
        status = kTvlFwdlWriteFailed;
    } else {
        while (d.done < d.total) {
            if (!WaitBlock(*this, held, behaviour.blockMs)) {
                status = kTvlFwdlWriteFailed;
                break;
            }
            // Before each block a driver card must still be known to the driver. The lock is
            // dropped for that query, so other calls can run between blocks.
            bool present = true;
            if (!device.bootLoader) {
                held.unlock();
                uint32_t firmware = 0;
                present = FirmwareOf(device, firmware);
                held.lock();
            }
            if (!present) {
                status = kTvlFwdlDeviceGone;
                break;
            }
            // Advances by at least one byte, so a blockBytes of 0 still finishes, and never beyond
            // total. With total 5000 and 2048-byte blocks, done goes 2048, 4096, 5000.
            d.done = std::min(d.total, d.done + std::max<uint32_t>(1, behaviour.blockBytes));
            // Compared after each block: with failAtBytes 3000 and 2048-byte blocks, the second
            // block fails with done at 4096. The UINT32_MAX default is never reached, because
            // total is at most kTvlFwdlMaxPayload.
            if (d.done >= behaviour.failAtBytes) {
                status = behaviour.failStatus;
                break;
            }
        }
    }
    // The card restarts with its new firmware: every byte is written, not yet done.
    if (status == kTvlFwdlFinished && !WaitBlock(*this, held, behaviour.eraseMs))
        status = kTvlFwdlWriteFailed;
    // Only a full success changes the device: the layout first, if a rewrite was asked for, then
    // the firmware.
    if (status == kTvlFwdlFinished) {
        if (rewriteCne) {
            if (device.bootLoader)
                bootLoaders[device.bootIndex].cneLayout = image.header.cneLayout;
            else
                layouts[device.serial] = image.header.cneLayout;
        }
        if (device.bootLoader) {
            bootLoaders[device.bootIndex].firmware = image.header.firmwareVersion;
        } else {
            held.unlock();
            // A false result from the driver turns a finished write into DeviceGone.
            if (!SimDriver::Instance().SetFirmware(device.deviceId, image.header.firmwareVersion))
                status = kTvlFwdlDeviceGone;
            held.lock();
        }
    }
    // Both fields are set under the lock, so a poller sees either running or the final status. The
    // thread object is joined later by StartDownload, StopDownload or Reset.
    d.status = status;
    d.running = false;
    idle.notify_all();
}

// The caller holds the lock. Busy is checked first, so a running download with no open device
// reports Busy.
bool ReadyForDownload(Library& lib, uint32_t& status)
{
    if (lib.download.running)
        status = kTvlFwdlBusy;
    else if (!lib.open)
        status = kTvlFwdlNotOpen;
    else
        return true;
    return false;
}

}  // namespace

// ---- The library's calls ----------------------------------------------------------------

uint32_t TVLFWDL_EnumerateDevices(const char* interfaceId, uint32_t* count)
{
    // count is written only on success.
    if (!interfaceId || !count || strcasecmp(interfaceId, kInterfaceId) != 0)
        return kTvlFwdlBadArgument;
    std::vector<Device> devices;
    for (const auto& card : SimDriver::Instance().ListedCards()) {
        Device d;
        d.deviceId = card.deviceId;
        d.serial = card.setup.serial;
        devices.push_back(d);
    }
    Library& lib = Lib();
    std::lock_guard<std::mutex> guard(lib.lock);
    // Devices are inserted in the order they were added, each at min(position, current size). With
    // two cards and boot loaders at positions 0 and 5, the first lands at index 0 and the second
    // at the end, index 3.
    for (size_t i = 0; i < lib.bootLoaders.size(); ++i) {
        Device d;
        d.bootLoader = true;
        d.bootIndex = i;
        d.serial = "BOOT" + std::to_string(i);
        size_t at = std::min(lib.bootLoaders[i].position, devices.size());
        devices.insert(devices.begin() + static_cast<long>(at), d);
    }
    // Replaces the last enumeration; an open device is a copy and stays open.
    lib.enumerated = std::move(devices);
    *count = static_cast<uint32_t>(lib.enumerated.size());
    return kTvlFwdlOk;
}

uint32_t TVLFWDL_OpenDevice(uint32_t index)
{
    Library& lib = Lib();
    std::lock_guard<std::mutex> guard(lib.lock);
    // Refused while a download runs, so the open device cannot change under it; otherwise any open
    // device is replaced.
    if (lib.download.running)
        return kTvlFwdlBusy;
    if (index >= lib.enumerated.size())
        return kTvlFwdlNoDevice;
    lib.open = true;
    lib.openDevice = lib.enumerated[index];
    return kTvlFwdlOk;
}

uint32_t TVLFWDL_GetDeviceInfo(uint32_t index, TVLFWDL_DEVICE_INFO* info)
{
    if (!info)
        return kTvlFwdlBadArgument;
    Library& lib = Lib();
    // The entry is copied under the lock and the driver is asked without it; a driver card that is
    // no longer known gives NoDevice.
    Device device;
    {
        std::lock_guard<std::mutex> guard(lib.lock);
        if (index >= lib.enumerated.size())
            return kTvlFwdlNoDevice;
        device = lib.enumerated[index];
    }
    uint32_t firmware = 0;
    std::unique_lock<std::mutex> held(lib.lock, std::defer_lock);
    if (!device.bootLoader && !lib.FirmwareOf(device, firmware))
        return kTvlFwdlNoDevice;
    held.lock();
    if (device.bootLoader)
        lib.FirmwareOf(device, firmware);
    // Opens the device like OpenDevice, but while a download runs it quietly skips that step and
    // still fills the record.
    if (!lib.download.running) {
        lib.open = true;
        lib.openDevice = device;
    }
    std::memset(info, 0, sizeof *info);
    // The record was zeroed and at most size-1 bytes are copied, so the serial stays
    // nul-terminated, cut after 63 characters.
    std::strncpy(info->serial, device.serial.c_str(), sizeof info->serial - 1);
    info->model = kTvlFwdlModel;
    info->cneLayout = lib.LayoutOf(device);
    info->bootLoader = device.bootLoader ? 1 : 0;
    info->firmwareVersion = firmware;
    return kTvlFwdlOk;
}

uint32_t TVLFWDL_GetTvdFileInfo(const char* path, TVLFWDL_FILE_INFO* info)
{
    // Needs no device and no lock; info is untouched on any failure.
    if (!path || !info)
        return kTvlFwdlBadArgument;
    Image image;
    uint32_t status = ReadImage(path, image);
    if (status != kTvlFwdlOk)
        return status;
    std::memset(info, 0, sizeof *info);
    info->model = image.header.model;
    info->firmwareVersion = image.header.firmwareVersion;
    info->payloadSize = image.payloadSize;
    info->imageFlags = image.header.imageFlags;
    info->cneLayout = image.header.cneLayout;
    return kTvlFwdlOk;
}

uint32_t TVLFWDL_CheckDownload(const char* path, uint32_t* flags)
{
    // File errors come before device checks, and flags is written only on success. A driver card
    // that has vanished gives DeviceGone here, not NoDevice.
    if (!path || !flags)
        return kTvlFwdlBadArgument;
    Image image;
    uint32_t status = ReadImage(path, image);
    if (status != kTvlFwdlOk)
        return status;
    Library& lib = Lib();
    Device device;
    {
        std::lock_guard<std::mutex> guard(lib.lock);
        if (!ReadyForDownload(lib, status))
            return status;
        device = lib.openDevice;
    }
    uint32_t firmware = 0;
    if (!device.bootLoader && !lib.FirmwareOf(device, firmware))
        return kTvlFwdlDeviceGone;
    std::lock_guard<std::mutex> guard(lib.lock);
    if (device.bootLoader)
        lib.FirmwareOf(device, firmware);
    uint32_t result = 0;
    if (image.header.model != kTvlFwdlModel)
        result |= kTvlFwdlCheckIncompatible;
    // A layout mismatch means the configuration data must be rewritten; image flag bit 0 tells
    // whether the image carries it, and without that bit LacksCne is added.
    if (image.header.cneLayout != lib.LayoutOf(device)) {
        result |= kTvlFwdlCheckNeedsCne;
        if (!(image.header.imageFlags & 1u))
            result |= kTvlFwdlCheckLacksCne;
    }
    // Bits 0-27 hold the whole version word, with major most significant, so it compares as one
    // number. 2.3 build 5 is 0x203005, which is below 2.4 build 0, 0x204000. Equal versions set
    // nothing.
    if ((image.header.firmwareVersion & 0x0FFFFFFFu) < (firmware & 0x0FFFFFFFu))
        result |= kTvlFwdlCheckDowngrade;
    *flags = result;
    return kTvlFwdlOk;
}

uint32_t TVLFWDL_SetTimeout(uint32_t index, uint32_t milliseconds)
{
    Library& lib = Lib();
    std::lock_guard<std::mutex> guard(lib.lock);
    // Accepts only indexes 0 to 2 and a non-zero time.
    if (index >= 3 || milliseconds == 0)
        return kTvlFwdlBadArgument;
    lib.timeouts[index] = milliseconds;
    return kTvlFwdlOk;
}

uint32_t TVLFWDL_StartDownload(const char* path, uint32_t flags)
{
    // Bit 0 is required. Bit 1, the same value as kTvlFwdlCheckNeedsCne, asks for the layout to be
    // rewritten.
    if (!path || !(flags & kTvlFwdlStartWrite))
        return kTvlFwdlBadArgument;
    Image image;
    uint32_t status = ReadImage(path, image);
    if (status != kTvlFwdlOk)
        return status;
    Library& lib = Lib();
    // A finished thread must be joined before a new std::thread is assigned over it, because
    // assigning to a joinable thread calls std::terminate. The join happens without the lock,
    // which Run may still need.
    std::thread ended;
    {
        std::lock_guard<std::mutex> guard(lib.lock);
        if (lib.download.running)
            return kTvlFwdlBusy;
        ended = std::move(lib.download.thread);
    }
    if (ended.joinable())
        ended.join();
    std::lock_guard<std::mutex> guard(lib.lock);
    // Checked again after relocking, because another call may have started a download or closed
    // the device while the lock was free.
    if (!ReadyForDownload(lib, status))
        return status;
    const Device device = lib.openDevice;
    const bool rewriteCne = (flags & kTvlFwdlCheckNeedsCne) != 0;
    const bool layoutDiffers = image.header.cneLayout != lib.LayoutOf(device);
    // Incompatible when the model differs, when the layout differs and no rewrite was asked for,
    // or when a rewrite is asked of an image without flag bit 0. A rewrite with a matching layout
    // is allowed.
    if (image.header.model != kTvlFwdlModel || (layoutDiffers && !rewriteCne) ||
        (rewriteCne && !(image.header.imageFlags & 1u)))
        return kTvlFwdlIncompatible;
    Download& d = lib.download;
    // A fresh record clears the cancel, steps and progress left by the last download.
    d = Download();
    d.running = true;
    d.status = kTvlFwdlRunning;
    d.total = image.payloadSize;
    // The thread gets its own copies of the device and the image, so closing or reopening devices
    // does not affect it.
    d.thread = std::thread([&lib, device, image, rewriteCne] { lib.Run(device, image, rewriteCne); });
    return kTvlFwdlOk;
}

uint32_t TVLFWDL_GetDownloadStatus(uint32_t* done, uint32_t* total)
{
    Library& lib = Lib();
    std::lock_guard<std::mutex> guard(lib.lock);
    // Either pointer may be null. done and total keep their last values until the next start or
    // Reset.
    if (done)
        *done = lib.download.done;
    if (total)
        *total = lib.download.total;
    return lib.download.running ? kTvlFwdlRunning : lib.download.status;
}

uint32_t TVLFWDL_CloseDevice()
{
    Library& lib = Lib();
    std::lock_guard<std::mutex> guard(lib.lock);
    // Only open is cleared; a running download goes on with its own copy of the device.
    lib.open = false;
    return kTvlFwdlOk;
}

// ---- The simulation's controls ----------------------------------------------------------

namespace tvlfwdl {

std::vector<uint8_t> BuildImage(const ImageHeader& header, const std::vector<uint8_t>& payload)
{
    // Builds the same header that ReadImage checks, and the checksum is stored last, after the
    // payload has been copied in. The size is not limited here, so an empty or oversized payload
    // gives a file that ReadImage refuses with BadSize.
    std::vector<uint8_t> bytes(kHeaderSize + payload.size(), 0);
    std::memcpy(bytes.data(), kMagic, sizeof kMagic);
    Put32(bytes, 4, kHeaderSize);
    Put32(bytes, 8, header.model);
    Put32(bytes, 12, header.firmwareVersion);
    Put32(bytes, 16, static_cast<uint32_t>(payload.size()));
    Put32(bytes, 24, header.imageFlags);
    Put32(bytes, 28, header.cneLayout);
    std::copy(payload.begin(), payload.end(), bytes.begin() + kHeaderSize);
    Put32(bytes, 20, Checksum(bytes, kHeaderSize));
    return bytes;
}

uint32_t VersionWord(uint32_t major, uint32_t minor, uint32_t kind, uint32_t build)
{
    // Each part is masked before shifting, so none spills into its neighbour: VersionWord(2, 3, 1,
    // 7) is 0x203107, and a major of 0x1FF keeps only 0xFF.
    return ((major & 0xFFu) << 20) | ((minor & 0xFFu) << 12) | ((kind & 0xFu) << 8) | (build & 0xFFu);
}

void Reset(const Behaviour& behaviour)
{
    Library& lib = Lib();
    // Stops and joins any download before taking the lock, then restores every field; the driver's
    // cards are left as they are.
    lib.StopDownload();
    std::lock_guard<std::mutex> guard(lib.lock);
    lib.behaviour = behaviour;
    lib.bootLoaders.clear();
    lib.layouts.clear();
    lib.enumerated.clear();
    lib.open = false;
    lib.openDevice = Device();
    lib.timeouts[0] = 25000;
    lib.timeouts[1] = 5000;
    lib.timeouts[2] = 2000;
    lib.download = Download();
}

void AddBootLoaderDevice(size_t position, uint32_t firmware)
{
    Library& lib = Lib();
    std::lock_guard<std::mutex> guard(lib.lock);
    // The device appears only from the next EnumerateDevices, and it starts with the default
    // layout.
    lib.bootLoaders.push_back(BootLoaderDevice{position, firmware, kTvlFwdlCneLayout});
}

void SetCneLayout(const std::string& serial, uint32_t layout)
{
    Library& lib = Lib();
    std::lock_guard<std::mutex> guard(lib.lock);
    // Keyed by serial, so it applies to a driver card in any enumeration; boot-loader devices keep
    // their own layout in bootLoaders.
    lib.layouts[serial] = layout;
}

bool Step(uint32_t blocks)
{
    Library& lib = Lib();
    {
        std::lock_guard<std::mutex> guard(lib.lock);
        if (!lib.download.running)
            return false;
        // After adding steps, Step waits on idle until the thread is waiting again with every step
        // used, or the download has ended. Step(0) only waits for the next wait, and in timed
        // mode, where waiting is never set, Step returns only when the download ends.
        lib.download.steps += blocks;
    }
    lib.wake.notify_all();
    std::unique_lock<std::mutex> held(lib.lock);
    lib.idle.wait(held, [&lib] {
        const Download& d = lib.download;
        return !d.running || (d.waiting && d.steps == 0);
    });
    return true;
}

bool DownloadRunning()
{
    Library& lib = Lib();
    std::lock_guard<std::mutex> guard(lib.lock);
    return lib.download.running;
}

uint32_t Timeout(uint32_t index)
{
    Library& lib = Lib();
    std::lock_guard<std::mutex> guard(lib.lock);
    // An index out of range gives 0.
    return index < 3 ? lib.timeouts[index] : 0;
}

}  // namespace tvlfwdl
