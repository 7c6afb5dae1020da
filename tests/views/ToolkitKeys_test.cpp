// The toolkit's own handling of the keyboard on the test program's display, with keys
// typed through X as a person types them: a part clicked while its window waits for the
// keyboard keeps the keys once the window has it, and typed characters come as themselves,
// also those whose codes look like keys of their own. Skipped without a display.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/XUtf8.h"
#include "gui/views/XNativeWindow.h"

#include "tests/tvl_cpl/XUser.h" // last: its X headers define short macro names
#undef KeyPress                   // the X event type, not the toolkit's class

namespace {

// A part of a window that takes the keys and writes down each key given to it: the
// toolkit's key code and the character it typed.
class Part : public juce::Component
{
public:
    Part() { setWantsKeyboardFocus(true); }
    bool keyPressed(juce::KeyPress const& key) override
    {
        keys.emplace_back(key.getKeyCode(), static_cast<int>(key.getTextCharacter()));
        return true;
    }
    std::vector<std::pair<int, int>> keys;
};

// A window of two parts on the display.
class TwoParts : public juce::Component
{
public:
    explicit TwoParts(int left)
    {
        setBounds(left, 40, 200, 60);
        addAndMakeVisible(first);
        addAndMakeVisible(second);
        first.setBounds(10, 10, 80, 40);
        second.setBounds(110, 10, 80, 40);
        XAddToDesktop(*this, 0, nullptr);
        setVisible(true);
    }
    ~TwoParts() override { removeFromDesktop(); }
    ::Window Native() const { return reinterpret_cast<::Window>(getPeer()->getNativeHandle()); }

    Part first;
    Part second;
};

// Takes the display's events and the toolkit's messages until the condition holds; false
// when it does not within ten seconds.
bool handleEventsUntil(std::function<bool()> const& done)
{
    auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        XDispatchQueuedEvents();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    return true;
}

// Gives the part the keys once its window is on the screen, and lets the window take the
// display's notice that it has the keyboard (the toolkit read it while asking the display
// where the keyboard is).
bool giveKeys(Part& part)
{
    bool const given = handleEventsUntil([&part] {
        part.grabKeyboardFocus();
        return part.hasKeyboardFocus(false);
    });
    XDispatchQueuedEvents();
    return given;
}

class ToolkitKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!XDesktopAvailable())
            GTEST_SKIP() << "no display";
        char const* name = std::getenv("DISPLAY");
        user = std::make_unique<XUser>(name != nullptr ? name : "");
        ASSERT_TRUE(user->Usable()) << "libX11 or libXtst is missing";
    }

    std::unique_ptr<XUser> user;
};

} // namespace

// Another program takes the keyboard while the first part of a window has the keys; a click
// on the second part gives it the keys and asks the display for the keyboard. The window
// is told it has the keyboard after that: the keys stay in the part clicked, and what is
// typed next goes there, not to the part that had the keys before.
TEST_F(ToolkitKeys, APartClickedWhileItsWindowWaitsForTheKeyboardKeepsTheKeys)
{
    TwoParts window(40);
    TwoParts other(300);
    ASSERT_TRUE(giveKeys(window.first));
    ASSERT_TRUE(user->Focus(other.Native()));
    ASSERT_TRUE(handleEventsUntil([&] { return !window.hasKeyboardFocus(true); })) << "the window kept the keys";

    window.second.grabKeyboardFocus(); // what a click on it does
    ASSERT_TRUE(window.second.hasKeyboardFocus(false));
    user->Type("k");
    ASSERT_TRUE(handleEventsUntil([&] { return !window.first.keys.empty() || !window.second.keys.empty(); }));
    std::vector<std::pair<int, int>> const typed = {{'k', 'k'}};
    EXPECT_EQ(typed, window.second.keys);
    EXPECT_TRUE(window.first.keys.empty());
    EXPECT_TRUE(window.second.hasKeyboardFocus(false));
}

// A character is given as itself, with its own code: U+FF51 (a fullwidth "q") was the Left
// key and U+FE20 was Tab. Letters beyond Latin-1 come whatever the program's locale, also
// when each is put on a spare key just before it is typed, as input tools do: the program's
// copy of the keyboard map missed some of those changes, and their letters were lost.
TEST_F(ToolkitKeys, TypedCharactersComeAsThemselves)
{
    TwoParts window(40);
    ASSERT_TRUE(giveKeys(window.first));
    std::vector<int> const typed = {0xFF51, 0xFE20, 0x11B, 0x109, 0x17E, 0x10D, 0x151, 0x3B1,
                                    0x3B2, 0x434, 0x5D0, 0x1F600, 'x'};
    std::string text;
    for (int c : typed)
        XAppendUtf8(text, static_cast<uint32_t>(c));
    user->Type(text);
    ASSERT_TRUE(handleEventsUntil([&] { return window.first.keys.size() >= typed.size(); }))
        << window.first.keys.size() << " keys";
    std::vector<std::pair<int, int>> expected;
    for (int c : typed)
        expected.emplace_back(c, c);
    EXPECT_EQ(expected, window.first.keys);
}
