#pragma once
// An in-place quicksort over 1-based positions that never sees the data: the caller
// compares and swaps positions, so rows kept in several parallel structures can be
// sorted together. XSorter offers it as a class, _qsort as a function with callbacks.
// The sort is not stable; only the low 16 bits of a comparison count.
//
// IAutoDestroy records every object of a deriving class in one registry, so that all of
// them can be destroyed at once at the end of the program.

#include <cstdint>

class XSorter
{
public:
    virtual ~XSorter() = default;

    // Exchange the items at positions i and j.
    virtual void Swap(long i, long j) = 0;
    // Negative when the item at i sorts before the one at j, 0 when equal, else positive.
    virtual int16_t Compare(long i, long j) = 0;
    // Sorts positions 1 to count.
    virtual void Sort(long count);

    // Sorts positions lo to hi - 1.
    void QSort1(long lo, long hi);
};

using XSortCompareProc = int16_t (*)(unsigned long a, unsigned long b);
using XSortSwapProc = void (*)(unsigned long a, unsigned long b);

// The callbacks of the sort in progress: one _qsort runs at a time.
extern XSortCompareProc q1Compare;
extern XSortSwapProc q1Swap;

// Sorts positions 1 to count through the two callbacks.
void _qsort(unsigned long count, XSortCompareProc compare, XSortSwapProc swap);
// Sorts positions lo to hi - 1 through the stored callbacks.
void qsort1(unsigned long lo, unsigned long hi);

// Objects of a deriving class must live on the heap: DestroyAll deletes them.
class IAutoDestroy
{
public:
    IAutoDestroy();
    IAutoDestroy(IAutoDestroy const&);
    IAutoDestroy& operator=(IAutoDestroy const&) { return *this; }
    // Virtual so that DestroyAll destroys the whole object, not only this base.
    virtual ~IAutoDestroy();

    // Destroys every registered object, newest first; only the first call does anything.
    static void DestroyAll();
};
