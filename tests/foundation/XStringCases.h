#pragma once
// A table of named ways to build an XString and the text each must give, checked in one go
// by the string tests.

#include "foundation/XString.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

struct TextCase
{
    char const* what;
    std::function<XString()> make;
    char const* expected;
};

inline void ExpectTexts(std::vector<TextCase> const& cases)
{
    for (auto const& c : cases)
        EXPECT_STREQ(c.make().CStr(), c.expected) << c.what;
}
