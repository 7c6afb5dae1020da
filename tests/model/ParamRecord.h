#pragma once
// Parameter records built in code, as a table would hold them, so each test names only the
// fields it cares about and every other field is what XParamInfo::Init leaves.

#include "model/XParamInfo.h"

#include <cstdio>

inline XParamInfo ParamRecord(int32_t pid, char const* name, int32_t units, double min, double max,
                              uint32_t numSteps, uint32_t flags = 0, double defaultValue = 0.0)
{
    XParamInfo info{};
    info.Init();
    info.pid = pid;
    std::snprintf(info.name, sizeof info.name, "%s", name);
    info.units = units;
    info.min = min;
    info.max = max;
    info.defaultValue = defaultValue;
    info.numSteps = numSteps;
    info.flags = flags;
    return info;
}
