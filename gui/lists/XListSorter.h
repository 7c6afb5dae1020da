#pragma once
// Sorting the rows of a list. The row area sorts by one column at a time, ascending or
// descending, the rows comparing themselves. A program that wants another order derives
// from XListSorter and installs it on the list view; without one the row area sorts with
// StdRowCompare and SortIndexSwap over gSortedContainer. Sorting runs on the GUI thread,
// one sort at a time.

#include <cstdint>

#include "foundation/XSort.h"

class XListContainer;

class XListSorter : public XSorter
{
public:
    XListSorter() = default;

    // Exchange the rows at 1-based positions a and b of the row area.
    void Swap(long a, long b) override;
    // The rows' own comparison by the sort field, reversed when descending or while Shift
    // is held.
    int16_t Compare(long a, long b) override;

    void SetContainer(XListContainer* container) { m_Container = container; }
    XListContainer* GetContainer() const { return m_Container; }
    void SetColumn(int32_t displayPosition) { m_Column = displayPosition; }
    int32_t GetColumn() const { return m_Column; }

private:
    XListContainer* m_Container = nullptr;
    int32_t m_Column = 0;
};

// The row area being sorted, null between sorts.
extern XListContainer* gSortedContainer;

// The comparison and the swap of gSortedContainer's rows at 1-based positions.
int16_t StdRowCompare(unsigned long a, unsigned long b);
void SortIndexSwap(unsigned long a, unsigned long b);
