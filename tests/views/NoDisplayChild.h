#pragma once
// For the cases of a program without a display. A test program runs on a display (CI gives
// every run one), so such a case runs its statement in a child process of the test program
// (a death test in the style that starts the program afresh) whose environment has no
// display to find: DISPLAY unset, and no credentials for any X server. Such a program of
// the framework has no display even where the first local display (":0", which the
// toolkit would fall back to) lets every local program in, as CI's does.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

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
