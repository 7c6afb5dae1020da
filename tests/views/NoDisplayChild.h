#pragma once
// For the cases of a program without a display. A test program runs on a display (CI gives
// every run one), so such a case runs its statement in a child process of the test program
// (a death test in the style that starts the program afresh) whose environment has no
// display to find: DISPLAY unset, and no credentials for any X server, so that the
// toolkit's own fallback to the first local display (":0.0") finds nothing either.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

// Xlib's connection calls, declared here: the library's header's names clash with the
// framework's.
extern "C" {
void* XOpenDisplay(char const* name);
int XCloseDisplay(void* display);
}

class NoDisplayForChildren
{
public:
    NoDisplayForChildren() : m_Style(GTEST_FLAG_GET(death_test_style))
    {
        Keep("DISPLAY", m_Display);
        Keep("XAUTHORITY", m_Authority);
        unsetenv("DISPLAY");
        setenv("XAUTHORITY", "/dev/null", 1);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    ~NoDisplayForChildren()
    {
        Restore("DISPLAY", m_Display);
        Restore("XAUTHORITY", m_Authority);
        GTEST_FLAG_SET(death_test_style, m_Style);
    }
    NoDisplayForChildren(NoDisplayForChildren const&) = delete;
    NoDisplayForChildren& operator=(NoDisplayForChildren const&) = delete;

    // Whether the toolkit's fallback display takes a connection even so (a desktop session
    // whose server lets every local program in): then no child here is without a display.
    static bool FallbackAnswers()
    {
        void* display = XOpenDisplay(":0.0");
        if (display == nullptr)
            return false;
        XCloseDisplay(display);
        return true;
    }

private:
    static void Keep(char const* name, std::optional<std::string>& value)
    {
        if (char const* now = std::getenv(name))
            value = now;
    }
    static void Restore(char const* name, std::optional<std::string> const& value)
    {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    std::string m_Style;
    std::optional<std::string> m_Display;
    std::optional<std::string> m_Authority;
};
