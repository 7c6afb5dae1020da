// Firmware image files ("*.tvd") the user picks for a card: header, payload and checksum.
// The reader must refuse every damaged file with its own status, and an accepted file has
// one form only: the library's own writer makes the same bytes from what was read.

#include "FuzzSupport.h"

#include "platform/win32/TvlFwdl.h"

#include <cstring>

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    tvlfwdl::ImageHeader header;
    header.firmwareVersion = tvlfwdl::VersionWord(2, 12, 0, 4);
    for (std::vector<uint8_t> const& payload : {std::vector<uint8_t>{1, 2, 3, 4, 5}, std::vector<uint8_t>(300, 0xA5)})
    {
        std::vector<uint8_t> const image = tvlfwdl::BuildImage(header, payload);
        seeds.emplace_back(image.begin(), image.end());
        header.imageFlags = 0;
        header.cneLayout = 2;
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string const& path = fuzz::ScratchFile("image.tvd");
    fuzz::WriteFile(path, data, size);
    TVLFWDL_FILE_INFO info;
    std::memset(&info, 0xEE, sizeof info);
    uint32_t const status = TVLFWDL_GetTvdFileInfo(path.c_str(), &info);
    if (status != kTvlFwdlOk)
    {
        FUZZ_CHECK(status == kTvlFwdlBadMagic || status == kTvlFwdlBadHeader || status == kTvlFwdlBadSize ||
                   status == kTvlFwdlBadChecksum);
        return 0;
    }
    FUZZ_CHECK(info.payloadSize > 0 && info.payloadSize <= kTvlFwdlMaxPayload);
    tvlfwdl::ImageHeader header;
    header.model = info.model;
    header.firmwareVersion = info.firmwareVersion;
    header.imageFlags = info.imageFlags;
    header.cneLayout = info.cneLayout;
    std::vector<uint8_t> const payload(data + size - info.payloadSize, data + size);
    std::vector<uint8_t> const rebuilt = tvlfwdl::BuildImage(header, payload);
    FUZZ_CHECK(rebuilt.size() == size && std::memcmp(rebuilt.data(), data, size) == 0);
    return 0;
}
