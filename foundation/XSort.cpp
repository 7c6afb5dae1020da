#include "foundation/XSort.h"

#include "foundation/XList.h"
#include "foundation/XThreadLock.h"

namespace {

// The one home of the partitioning: the first position of a range is its pivot, and the
// smaller part is sorted by recursion so that the depth stays logarithmic.
template <class Pos, class Less, class Greater, class Exchange>
void QuickSortRange(Pos lo, Pos hi, Less const& lessThanPivot, Greater const& greaterThanPivot,
                    Exchange const& exchange)
{
    while (hi > lo && hi - lo >= 2) {
        Pos i = lo;
        Pos j = hi;
        for (;;) {
            do
                ++i;
            while (i < hi && lessThanPivot(i, lo));
            do
                --j;
            while (j > lo && greaterThanPivot(j, lo));
            if (i >= j)
                break;
            exchange(i, j);
        }
        if (j != lo)
            exchange(lo, j);
        Pos leftSize = j - lo;
        Pos rightSize = hi - (j + 1);
        if (leftSize >= rightSize) {
            if (rightSize >= 2)
                QuickSortRange(j + 1, hi, lessThanPivot, greaterThanPivot, exchange);
            hi = j;
        } else {
            if (leftSize >= 2)
                QuickSortRange(lo, j, lessThanPivot, greaterThanPivot, exchange);
            lo = j + 1;
        }
    }
}

} // namespace

// ---- XSorter ----

void XSorter::Sort(long count)
{
    QSort1(1, count + 1);
}

void XSorter::QSort1(long lo, long hi)
{
    QuickSortRange(
        lo, hi, [this](long a, long b) { return Compare(a, b) < 0; },
        [this](long a, long b) { return Compare(a, b) > 0; }, [this](long a, long b) { Swap(a, b); });
}

// ---- _qsort ----

XSortCompareProc q1Compare = nullptr;
XSortSwapProc q1Swap = nullptr;

void _qsort(unsigned long count, XSortCompareProc compare, XSortSwapProc swap)
{
    q1Compare = compare;
    q1Swap = swap;
    qsort1(1, count + 1);
}

void qsort1(unsigned long lo, unsigned long hi)
{
    if (!q1Compare || !q1Swap)
        return;
    QuickSortRange(
        lo, hi, [](unsigned long a, unsigned long b) { return q1Compare(a, b) < 0; },
        [](unsigned long a, unsigned long b) { return q1Compare(a, b) > 0; },
        [](unsigned long a, unsigned long b) { q1Swap(a, b); });
}

// ---- IAutoDestroy ----

namespace {

// Never destroyed, so objects still registered at exit can leave the registry safely.
XMutex& s_DeleteListLock()
{
    static auto* lock = new XMutex(true);
    return *lock;
}

XList<IAutoDestroy>& s_Instances()
{
    static auto* list = new XList<IAutoDestroy>;
    return *list;
}

} // namespace

IAutoDestroy::IAutoDestroy()
{
    XSmartLock hold(&s_DeleteListLock());
    s_Instances().AddFront(this);
}

IAutoDestroy::IAutoDestroy(IAutoDestroy const&) : IAutoDestroy()
{
}

IAutoDestroy::~IAutoDestroy()
{
    XSmartLock hold(&s_DeleteListLock());
    s_Instances().RemoveItem(this);
}

void IAutoDestroy::DestroyAll()
{
    static bool s_Done = false;
    XSmartLock hold(&s_DeleteListLock());
    if (s_Done)
        return;
    s_Done = true;
    // Each object leaves the registry in its own destructor, so the front is always the
    // next one to destroy, whatever the destructors themselves register or destroy.
    while (IAutoDestroy* object = s_Instances().GetItem(0))
        delete object;
}
