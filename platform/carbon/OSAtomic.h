#pragma once
// The Mac original's atomic add, on std::atomic_ref semantics via the GCC builtins
// (the counted fields are plain int32_t members of shared blocks).
#include <cstdint>

// Adds amount to *value atomically and returns the new value.
inline int32_t OSAtomicAdd32(int32_t amount, volatile int32_t* value)
{
    return __atomic_add_fetch(value, amount, __ATOMIC_ACQ_REL);
}
