#include "runtime/XToolkitText.h"

#include "foundation/XUtf8.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <string>

namespace {

// Only bytes that XUtf8 made or checked come here: strict UTF-8, which the toolkit reads
// exactly as long as it says.
juce::String fromCheckedUtf8(char const* utf8, size_t length)
{
    return juce::String::fromUTF8(utf8, static_cast<int>(length));
}

juce::String fromCheckedUtf8(std::string const& utf8)
{
    return fromCheckedUtf8(utf8.data(), utf8.size());
}

} // namespace

juce::String ToJuceString(char const* text)
{
    return text != nullptr ? ToJuceString(text, std::strlen(text)) : juce::String();
}

juce::String ToJuceString(char const* text, size_t length)
{
    if (text == nullptr || length == 0)
        return {};
    // Only strict UTF-8 goes to the toolkit as UTF-8; the rest is our 8-bit text, whose
    // bytes each stand for one character. Most texts are, and go without a copy.
    if (XIsStrictUtf8(text, length))
        return fromCheckedUtf8(text, length);
    return fromCheckedUtf8(XEightBitToUtf8(text, length));
}

juce::String EightBitToJuceString(char const* text)
{
    return fromCheckedUtf8(XEightBitToUtf8(text));
}
