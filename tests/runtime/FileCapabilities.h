#pragma once
// File permissions bind a test run as root only once the calling thread has given up the
// capabilities that override them (and the one that gives a file to any owner or group,
// which a user may give only to a group of their own); the threads it starts afterwards
// inherit its sets.
// Dropped from the permitted set too, they are gone for good; from the effective set alone,
// the permitted set lets them be taken back. Also for the framework programs a test
// starts, which give them up first thing when the test asks.

#include <cstring>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

inline bool DropFileCapabilities(bool forGood, __user_cap_data_struct (*before)[2] = nullptr)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    if (before != nullptr)
        std::memcpy(*before, data, sizeof data);
    for (int const cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_CHOWN}) {
        data[cap / 32].effective &= ~(1u << (cap % 32));
        if (forGood)
            data[cap / 32].permitted &= ~(1u << (cap % 32));
    }
    return syscall(SYS_capset, &header, data) == 0;
}
