// Text as bytes of any kind: the text type's UTF-8 and raw-data readers and its version
// comparison, the one checked way from our texts to the toolkit's, and the toolkit's own
// UTF-8 readers, which meet such bytes in arguments, the environment and file names. The
// toolkit's text holds exactly the checked UTF-8, which brings every byte of a text that is
// not UTF-8 back; whatever bytes the toolkit reads itself, its text holds well-formed UTF-8
// of the size it says; versions compare as an order does.

#include "FuzzSupport.h"

#include "foundation/XString.h"
#include "foundation/XUtf8.h"
#include "runtime/XToolkitText.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

int sign(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    return {
        std::string("Caf\xC3\xA9\0version 1.10", 18),
        std::string("\xF0\x80\x80\x81\xF0\x80\x80\x81\0item9", 14),
        std::string("\xFF\xFE\x41\x00\x42\x00", 6),
        std::string("\xFE\xFF\x00\x41\0" "1.01\n1.1", 13),
        std::string("\xE2\x82\xAC\xED\xA0\x80\xF4\x90\x80\x80\xC0\xAF", 12),
    };
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string first, rest;
    fuzz::SplitAtNul(data, size, first, rest);
    // The readers that stop at a NUL get one after the input.
    std::string const input(reinterpret_cast<char const*>(data), size);
    char const* bytes = input.c_str();

    // The checked way to the toolkit: its text is exactly the checked UTF-8 (up to a NUL,
    // where the toolkit's text ends).
    std::string const trusted = XToTrustedUtf8(bytes, size);
    FUZZ_CHECK(XIsStrictUtf8(trusted.data(), trusted.size()));
    if (!XIsStrictUtf8(bytes, size))
        FUZZ_CHECK(XUtf8ToEightBit(trusted.data(), trusted.size()) == input);
    juce::String const toolkit = ToJuceString(first.data(), first.size());
    FUZZ_CHECK(std::string(toolkit.toRawUTF8(), toolkit.getNumBytesAsUTF8()) == XToTrustedUtf8(first.c_str()));
    juce::String const eightBit = EightBitToJuceString(first.c_str());
    FUZZ_CHECK(XUtf8ToEightBit(eightBit.toRawUTF8(), eightBit.getNumBytesAsUTF8()) == first);

    // The toolkit's own readers, on the bytes as they come.
    juce::String const joined = juce::String("x") + first.c_str();
    for (juce::String const& read : {juce::String(juce::CharPointer_UTF8(first.c_str())),
                                     juce::String::fromUTF8(input.data(), static_cast<int>(size)), joined}) {
        size_t const bytes = read.getNumBytesAsUTF8();
        FUZZ_CHECK(std::strlen(read.toRawUTF8()) == bytes);
        FUZZ_CHECK(juce::CharPointer_UTF8::isValidString(read.toRawUTF8(), static_cast<int>(bytes)));
    }
    FUZZ_CHECK(juce::CharPointer_UTF8(first.c_str()).length() + 1 == static_cast<size_t>(joined.length()));

    // Stepping back lands where stepping forward started each character (over the text with
    // a lead byte before it, as a step back to a text's first character needs); what steps
    // back over the raw bytes (a token's end, a text's end) reads nothing outside their block.
    std::unique_ptr<char[]> const led(new char[first.size() + 2]);
    led[0] = '.';
    std::memcpy(led.get() + 1, first.c_str(), first.size() + 1);
    std::unique_ptr<char[]> const raw(new char[first.size() + 1]);
    std::memcpy(raw.get(), first.c_str(), first.size() + 1);
    std::vector<char const*> starts;
    juce::CharPointer_UTF8 step(led.get() + 1);
    for (; !step.isEmpty(); ++step)
        starts.push_back(step.getAddress());
    for (auto start = starts.rbegin(); start != starts.rend(); ++start)
        FUZZ_CHECK((--step).getAddress() == *start);
    juce::StringArray tokens;
    tokens.addTokens(juce::StringRef(raw.get()), juce::String::charToString(0xFFFD), "\"");
    FUZZ_CHECK(joined.endsWith(juce::StringRef(raw.get())));
    FUZZ_CHECK(juce::String("x").endsWith(juce::StringRef(raw.get())) == (first.empty() || first == "x"));

    // The text type's readers, with every limit.
    int const limits[] = {-1, 0, 1, static_cast<int>(size / 2), static_cast<int>(size)};
    for (int limit : limits) {
        XString const fromUtf8 = XString::FromUTF8(reinterpret_cast<unsigned char const*>(bytes), limit);
        FUZZ_CHECK(fromUtf8.Length() <= static_cast<int>(size));
        XString const fromData = XString::CreateStringFromData(bytes, limit);
        FUZZ_CHECK(fromData.Length() >= 0);
    }
    // Strict UTF-8 of characters up to U+00FF reads as their bytes.
    XString const latin = XString::FromUTF8(reinterpret_cast<unsigned char const*>(first.data()),
                                            static_cast<int>(first.size()));
    if (XIsStrictUtf8(first.data(), first.size())) {
        std::string const back = XEightBitToUtf8(latin.CStr(), static_cast<size_t>(latin.Length()));
        bool narrow = true;
        for (unsigned char c : first)
            narrow = narrow && c < 0xC4; // ASCII, continuations and the leads of U+0080..U+00FF
        if (narrow)
            FUZZ_CHECK(back == first);
    }

    // Versions: a text equals itself, and two texts compare in opposite directions.
    XString const a(first.c_str());
    XString const b(rest.c_str());
    FUZZ_CHECK(a.VersionCmp(a.CStr()) == 0);
    FUZZ_CHECK(a.VersionCmp(XString(a).CStr()) == 0);
    FUZZ_CHECK(sign(a.VersionCmp(b.CStr())) == -sign(b.VersionCmp(a.CStr())));
    return 0;
}
