#pragma once
// Basic types and status codes shared by every layer of the framework.
//
// Functions report success as 0 and failure as a 32-bit code with the top bit set.
// Codes are stored and logged as 32-bit values, so they are int32_t, never long.

#include <cstdint>
#include <cstddef>

using XStatus = int32_t;

constexpr XStatus kXNoErr           = 0;
constexpr XStatus kXErrFailed       = static_cast<XStatus>(0x80000001u); // general failure or not found
constexpr XStatus kXErrBadArg       = static_cast<XStatus>(0x80000002u); // bad or missing argument
constexpr XStatus kXErrFileMissing  = static_cast<XStatus>(0x80000005u);
constexpr XStatus kXErrShortRead    = static_cast<XStatus>(0x80000007u);
constexpr XStatus kXErrShortWrite   = static_cast<XStatus>(0x80000008u);
constexpr XStatus kXErrSeek         = static_cast<XStatus>(0x80000009u); // out of range, or file not open
constexpr XStatus kXErrVersion      = static_cast<XStatus>(0x8000000Au); // wrong version or damaged data
constexpr XStatus kXErrNoMagic      = static_cast<XStatus>(0x8000000Bu); // stream lacks its magic number
constexpr XStatus kXErrRefused      = -1;                                 // refused array/flatten/port operation

inline bool XFailed(XStatus s) { return s < 0; }
