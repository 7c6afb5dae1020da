// Card names and other texts come from the driver, its state file or the user and are
// drawn by the toolkit, which decodes UTF-8 on trust: a name saved in 8-bit characters
// must show as those characters, and malformed UTF-8 must never be decoded as such.

#include "platform/mfc/ControlPaint.h"

#include <gtest/gtest.h>

namespace {

TEST(ToolkitText, DriverTextsReachTheToolkitAsStrictUtf8OrAsEightBitCharacters)
{
    const juce::juce_wchar cafe[] = {'C', 'a', 'f', 0xE9, 0};
    const juce::juce_wchar overlong[] = {0xC0, 0xAF, 0};
    struct Case {
        const char* what;
        std::string text;
        juce::String shown;
    } const cases[] = {
        {"ASCII", "ORV Card - Studio", "ORV Card - Studio"},
        {"UTF-8", "Caf\xC3\xA9", juce::String(juce::CharPointer_UTF32(cafe))},
        {"8-bit", "Caf\xE9", juce::String(juce::CharPointer_UTF32(cafe))},
        {"overlong slash", "\xC0\xAF", juce::String(juce::CharPointer_UTF32(overlong))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AfxToolkitText(c.text), c.shown) << c.what;
}

}  // namespace
