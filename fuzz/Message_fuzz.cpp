// The flattened message in its stored form, as files and other processes hand it over.
// Reading checks every total, chunk, name and element against the bytes given; whatever
// it keeps must read back through every finder and survive its own round trip.

#include "FuzzSupport.h"
#include "MessageReading.h"

#include "runtime/XMessage.h"

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    for (XMessage const& message : fuzz::SampleMessages())
    {
        std::vector<unsigned char> const bytes = fuzz::Flattened(message);
        seeds.emplace_back(bytes.begin(), bytes.end());
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    XMessage message;
    message.UnFlatten(data, static_cast<unsigned int>(size));
    fuzz::ReadEveryValue(message);
    fuzz::CheckStoredRoundTrip(message);
    return 0;
}
