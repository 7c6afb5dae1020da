#pragma once
// The names of a message's arrays in the order the message keeps them, for tests that check
// what a message holds after it was built, copied or unflattened.

#include "foundation/XString.h"
#include "runtime/XMessage.h"

#include <string>
#include <vector>

inline std::vector<std::string> NamesInOrder(XMessage const& m)
{
    std::vector<std::string> names;
    for (int i = 0; i < m.CountNames(kXAnyType); ++i)
    {
        XString name;
        m.GetName(kXAnyType, static_cast<unsigned int>(i), name);
        names.emplace_back(name.CStr());
    }
    return names;
}
