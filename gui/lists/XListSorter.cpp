/*
 * Connects a list's row area to the generic sorter. Comparisons go to the row area's CompareRowsAt
 * along with the current Shift state, and swaps turn the sorter's 1-based positions into 0-based
 * ones. The free functions do the same through gSortedContainer, and do nothing while it is null.
 */
#include "gui/lists/XListSorter.h"

#include "gui/lists/XListContainer.h"
#include "gui/views/XInputQueries.h"

XListContainer* gSortedContainer = nullptr;

void XListSorter::Swap(long a, long b)
{
    if (m_Container != nullptr)
        m_Container->SwapListRow(static_cast<int32_t>(a - 1), static_cast<int32_t>(b - 1));
}

int16_t XListSorter::Compare(long a, long b)
{
    return m_Container != nullptr ? m_Container->CompareRowsAt(a, b, HasShiftAsync()) : 0;
}

int16_t StdRowCompare(unsigned long a, unsigned long b)
{
    return gSortedContainer != nullptr
               ? gSortedContainer->CompareRowsAt(static_cast<long>(a), static_cast<long>(b), HasShiftAsync())
               : 0;
}

void SortIndexSwap(unsigned long a, unsigned long b)
{
    if (gSortedContainer != nullptr)
        gSortedContainer->SwapListRow(static_cast<int32_t>(a) - 1, static_cast<int32_t>(b) - 1);
}
