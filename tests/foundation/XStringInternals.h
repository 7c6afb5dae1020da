/*
 * Gives tests read access to an XString's block pointer, reference count and allocated size, and
 * lets them set and read the static empty block's count.
 */
#pragma once
// Test access to XString's block: which block a string refers to, its count and capacity.

#include "foundation/XString.h"

#include <ostream>

struct XStringInternals
{
    static int32_t Count(XString const& s) { return __atomic_load_n(&s.m_block->refCount, __ATOMIC_ACQUIRE); }
    static int32_t Allocated(XString const& s) { return s.m_block->allocated; }
    static bool OnEmptyBlock(XString const& s) { return s.m_block == &XString::emptyString; }
    static bool SameBlock(XString const& a, XString const& b) { return a.m_block == b.m_block; }
    static void SetEmptyCount(int32_t count) { __atomic_store_n(&XString::emptyString.refCount, count, __ATOMIC_RELAXED); }
    static int32_t EmptyCount() { return __atomic_load_n(&XString::emptyString.refCount, __ATOMIC_RELAXED); }
};

// googletest calls this overload to print an XString in failure messages, quoting its text.
inline void PrintTo(XString const& s, std::ostream* os) { *os << '"' << s.CStr() << '"'; }
