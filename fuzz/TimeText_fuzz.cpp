// Time code texts at every frame rate: typed and stored times (samples, SMPTE, bars and
// beats) are read into times of every format, written as text again and read back; typed
// time code is repaired in place. A text a time wrote reads back as the same text, and a
// repaired time code is one a time reads.

#include "FuzzSupport.h"

#include "model/FloatParam.h"
#include "model/XParamInfo.h"
#include "model/XTime.h"

#include <cstdio>
#include <string>

namespace {

// The frame rate is a parameter of the system; a time reads it at every conversion.
FloatParam& frameRate()
{
    static FloatParam* param = [] {
        XParamInfo info{};
        info.Init();
        info.pid = 1;
        std::snprintf(info.name, sizeof info.name, "%s", "TimeCodeFrameRate");
        info.units = kUnitsWhole;
        info.min = 0.0;
        info.max = 1000.0;
        info.numSteps = 1;
        auto* made = new FloatParam(&info);
        FUZZ_CHECK(made->Register("sync\\TimeCodeFrameRate"));
        return made;
    }();
    return *param;
}

TimeFormatType const kFormats[] = {kTimeFormatSamples, kTimeFormatSMPTE, kTimeFormatBBT};

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    for (uint32_t rate = 0; rate <= 8; ++rate) {
        frameRate().SetValue(rate, false);
        XTime time(kTimeFormatSMPTE);
        time.Set(12, 34, 56, 23, 50);
        std::string const smpte = time.GetValueStr(kTimeFormatSMPTE).CStr();
        seeds.push_back(std::string(1, static_cast<char>(rate)) + smpte);
        seeds.push_back(std::string(1, static_cast<char>(rate | 0x10)) + time.GetValueStr(kTimeFormatBBT).CStr());
        seeds.push_back(std::string(1, static_cast<char>(rate | 0x20)) + time.GetValueStr(kTimeFormatSamples).CStr());
    }
    seeds.push_back(std::string("\x01") + "1.2,3;4");
    seeds.push_back(std::string("\x43") + "99:99:99:99.99");
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte: the frame-rate code (any code, the unknown ones included), the format
    // the text is read in, and whether a repair carries.
    uint8_t const control = data[0];
    frameRate().SetValue(control & 0x0F, false);
    TimeFormatType const format = kFormats[((control >> 4) & 0x03) % 3];
    bool const carry = (control & 0x40) != 0;
    std::string const text(reinterpret_cast<char const*>(data + 1), size - 1);

    for (TimeFormatType own : kFormats) {
        XTime time(own);
        if (!time.Set(text.c_str(), format))
            continue;
        // Every text form is written; the time's own form reads back as the same text (bars
        // and beats are written only, a sample count is read as an int, and time code of a
        // sample time is cut to the subframe).
        for (TimeFormatType written : kFormats) {
            XString const out = time.GetValueStr(written);
            if (written != own || own == kTimeFormatBBT ||
                (written == kTimeFormatSamples && time.GetSamples() > 2147483647.0))
                continue;
            // Time code whose subframe count went negative is written, and not read.
            if (written == kTimeFormatSMPTE && out.IndexOfChar('-') >= 0)
                continue;
            XTime again(own);
            bool const read = again.Set(out.CStr(), written);
            if (!read || again.GetValueStr(written) != out)
                std::fprintf(stderr, "format %d of a time of format %d: \"%s\" read back as \"%s\"\n",
                             static_cast<int>(written), static_cast<int>(own), out.CStr(),
                             read ? again.GetValueStr(written).CStr() : "nothing");
            FUZZ_CHECK(read);
            FUZZ_CHECK(again.GetValueStr(written) == out);
        }
    }
    XTime::IsValid(text.c_str(), format);

    XString repaired(text.c_str());
    if (XTime::MakeValidSMPTE(repaired, carry) == kXNoErr) {
        XTime time(kTimeFormatSMPTE);
        FUZZ_CHECK(time.Set(repaired.CStr(), kTimeFormatSMPTE));
    }
    return 0;
}
