// The simulated FireWire bus's set-up file (ORV_FW_SIM_CONFIG). A refused file is reported
// and changes nothing; an accepted one describes a bus the simulator can run, and written
// back in the file's own form it reads back as the same devices. The file is read through
// the same reader the bus uses, from a real file.

#include "FuzzSupport.h"

#include "platform/common/ConfigText.h"
#include "platform/firewire/FWASimBus.h"

#include <cstdio>

namespace {

std::string format(std::vector<FWASimDevice> const& devices)
{
    std::string text = "# written back\n";
    for (FWASimDevice const& device : devices)
    {
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, "vendor = 0x%06X\nresponse = 0x%02X\n", device.vendorId,
                      device.responseCode);
        text += "[device]\nname = " + EscapeConfigValue(device.name) + "\n" + numbers;
    }
    return text;
}

bool same(std::vector<FWASimDevice> const& a, std::vector<FWASimDevice> const& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].vendorId != b[i].vendorId || a[i].responseCode != b[i].responseCode)
            return false;
    return true;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    return {
        format(FWASimBus::DefaultDevices()),
        "# a chain\n[device]\nname = V905 A\n\n[device]\r\nname = Camera\nvendor = 0x00ABCD\nresponse = 0x0A\n",
        "[device]\nname = V905\\x20Padded \\\\ \\x01\nvendor = 4754\nresponse = 8\n",
        "# nothing plugged in\n",
    };
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string const& path = fuzz::ScratchFile("bus.conf");
    fuzz::WriteFile(path, data, size);
    std::string text, error;
    FUZZ_CHECK(ReadConfigFile(path, text, error));
    FUZZ_CHECK(text == std::string(reinterpret_cast<char const*>(data), size));

    std::vector<FWASimDevice> devices;
    if (!FWASimBus::ParseConfig(text, devices, error))
    {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(devices.size() <= kFWAMaxDevices);
    for (FWASimDevice const& device : devices)
    {
        FUZZ_CHECK(!device.name.empty() && device.name.size() < kFWANameSize);
        FUZZ_CHECK(device.name.find('\0') == std::string::npos);
        FUZZ_CHECK(device.vendorId <= 0xFFFFFF && device.responseCode <= 0x0F);
    }
    std::vector<FWASimDevice> again;
    FUZZ_CHECK(FWASimBus::ParseConfig(format(devices), again, error));
    FUZZ_CHECK(same(devices, again));
    return 0;
}
