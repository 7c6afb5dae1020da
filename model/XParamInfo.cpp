/*
 * Defines the two default records, the reset, copy and comparison of the procedures record, and
 * the initialisation, copy, identity and compatibility tests of the info record. Its stream form
 * writes the fields in a fixed order. Reading fills temporaries first and then copies them into
 * the record, cutting the name to 50 characters and leaving procs untouched.
 */
#include "model/XParamInfo.h"

#include <algorithm>
#include <cstring>

#include "foundation/IDataIO.h"
#include "foundation/XString.h"

// Each default has pid -1 and an empty name, so either one placed in a table would end it.
XParamInfo const XParamInfo::s_DefaultConfig = {-1, "", kUnitsPlain, 0.0, 1.0, 0.0, 1, 0, nullptr};
XParamInfo const XParamInfo::s_DefaultStrConfig = {-1, "", kUnitsString, 0.0, 1.0, 0.0, 1, 0, nullptr};

int32_t XParamProcs::Init()
{
    *this = XParamProcs{};
    return 0;
}

void XParamProcs::Copy(XParamProcs const& other)
{
    *this = other;
}

bool XParamProcs::IsIdentical(XParamProcs const& other) const
{
    return strProc == other.strProc && strProcData == other.strProcData && inputProc == other.inputProc
        && inputProcData == other.inputProcData && stepProc == other.stepProc
        && getValueProc == other.getValueProc && getValueProcData == other.getValueProcData
        && inputEventProc == other.inputEventProc && inputEventProcData == other.inputEventProcData;
}

void XParamInfo::Init()
{
    name[0] = 0;
    units = kUnitsPlain;
    min = 0.0;
    max = 1.0;
    defaultValue = 0.0;
    numSteps = 1;
    flags = 0;
    procs = nullptr;
}

void XParamInfo::Copy(XParamInfo const& other)
{
    if (&other != this)
        *this = other;
}

bool XParamInfo::IsIdentical(XParamInfo const* other) const
{
    if (!other)
        return false;
    // The name comparison stops at kNameSize, so a name without a terminator is never read past
    // its field.
    bool const fieldsEqual = defaultValue == other->defaultValue && flags == other->flags && max == other->max
        && min == other->min && std::strncmp(name, other->name, kNameSize) == 0 && numSteps == other->numSteps
        && pid == other->pid && units == other->units;
    if (!fieldsEqual)
        return false;
    // A record with procedures and one without are never identical; two records without any are.
    if (!procs || !other->procs)
        return !procs && !other->procs;
    return procs->IsIdentical(*other->procs);
}

bool XParamInfo::IsCompatible(XParamInfo const* other) const
{
    return other && min == other->min && max == other->max && numSteps == other->numSteps;
}

IDataIO& operator<<(IDataIO& io, XParamInfo& info)
{
    // A record filled in code may lack its terminator; never read past the field.
    char name[XParamInfo::kNameSize];
    std::memcpy(name, info.name, sizeof name);
    name[XParamInfo::kNameSize - 1] = 0;

    io << static_cast<int>(info.pid);
    io << static_cast<char const*>(name);
    io << static_cast<int>(info.units);
    io << info.min << info.max << info.defaultValue;
    io << static_cast<int>(info.numSteps) << static_cast<int>(info.flags);
    return io;
}

IDataIO& operator>>(IDataIO& io, XParamInfo& info)
{
    int pid = 0;
    int units = 0;
    int numSteps = 0;
    int flags = 0;
    XString name;

    io >> pid;
    io >> name;
    io >> units;
    io >> info.min >> info.max >> info.defaultValue;
    io >> numSteps >> flags;

    info.pid = pid;
    // A 60-character name keeps its first 50 characters, with the terminator at index 50, inside
    // the 52-byte field.
    int const kept = std::min(name.Length(), XParamInfo::kStreamNameChars);
    std::memcpy(info.name, name.CStr(), static_cast<size_t>(kept));
    info.name[kept] = 0;
    info.units = units;
    info.numSteps = static_cast<uint32_t>(numSteps);
    info.flags = static_cast<uint32_t>(flags);
    return io;
}
