#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "foundation/XSort.h"

namespace {

// Sorts a vector through positions 1..n and counts the calls the sort makes.
class VectorSorter : public XSorter
{
public:
    explicit VectorSorter(std::vector<int> v) : items(std::move(v)) {}

    void Swap(long i, long j) override
    {
        ++swaps;
        lastSwap = {i, j};
        std::swap(At(i), At(j));
    }
    int16_t Compare(long i, long j) override
    {
        ++compares;
        return static_cast<int16_t>(At(i) < At(j) ? -1 : At(i) > At(j) ? 1 : 0);
    }

    std::vector<int> items;
    int swaps = 0, compares = 0;
    std::pair<long, long> lastSwap{0, 0};

private:
    int& At(long position)
    {
        EXPECT_GE(position, 1);
        EXPECT_LE(position, static_cast<long>(items.size()));
        return items.at(static_cast<size_t>(position - 1));
    }
};

std::vector<int> Shuffled(int n, unsigned seed)
{
    std::vector<int> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = i % 37;
    std::shuffle(v.begin(), v.end(), std::mt19937(seed));
    return v;
}

std::vector<int> Descending(int n)
{
    std::vector<int> v;
    for (int i = n; i > 0; --i)
        v.push_back(i);
    return v;
}

std::vector<std::vector<int>> Inputs()
{
    return {{}, {1}, {2, 1}, {1, 2}, {3, 1, 2}, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {2, 1, 2, 1, 2, 1},
            Descending(100), Shuffled(500, 1), Shuffled(1001, 2)};
}

std::vector<int> g_Items;
int g_Swaps = 0;

int16_t CompareItems(unsigned long a, unsigned long b)
{
    int x = g_Items.at(a - 1), y = g_Items.at(b - 1);
    return static_cast<int16_t>(x < y ? -1 : x > y ? 1 : 0);
}

void SwapItems(unsigned long a, unsigned long b)
{
    ++g_Swaps;
    std::swap(g_Items.at(a - 1), g_Items.at(b - 1));
}

} // namespace

TEST(XSorter, SortsEveryInputIntoOrder)
{
    for (auto const& input : Inputs()) {
        VectorSorter sorter(input);
        sorter.Sort(static_cast<long>(input.size()));
        auto expected = input;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, sorter.items) << "size " << input.size();
    }
}

TEST(XSorter, NothingToSortCallsNeitherCompareNorSwap)
{
    for (long count : {0L, 1L}) {
        VectorSorter sorter({1});
        sorter.Sort(count);
        EXPECT_EQ(0, sorter.compares) << count;
        EXPECT_EQ(0, sorter.swaps) << count;
    }
}

TEST(XSorter, TwoItemsOutOfOrderAreSwappedOnce)
{
    VectorSorter sorter({2, 1});
    sorter.Sort(2);
    EXPECT_EQ(1, sorter.swaps);
    EXPECT_EQ(std::make_pair(1L, 2L), sorter.lastSwap);
    EXPECT_EQ((std::vector<int>{1, 2}), sorter.items);
}

TEST(XSorter, ItemsAlreadyInOrderAreNeverSwapped)
{
    std::vector<int> ordered(1000);
    for (int i = 0; i < 1000; ++i)
        ordered[static_cast<size_t>(i)] = i;
    VectorSorter sorter(ordered);
    sorter.Sort(1000);
    EXPECT_EQ(0, sorter.swaps);
    EXPECT_EQ(ordered, sorter.items);
}

TEST(XSorter, ItemsInOrderKeepTheRecursionFlat)
{
    // Each partition of ordered items splits off an empty left part; recursing into the
    // larger part instead would nest one call per item.
    struct DepthSorter : VectorSorter
    {
        using VectorSorter::VectorSorter;
        int16_t Compare(long i, long j) override
        {
            char here;
            auto at = reinterpret_cast<uintptr_t>(&here);
            lowest = std::min(lowest, at);
            highest = std::max(highest, at);
            return VectorSorter::Compare(i, j);
        }
        uintptr_t lowest = UINTPTR_MAX, highest = 0;
    };
    std::vector<int> ordered(2000);
    for (int i = 0; i < 2000; ++i)
        ordered[static_cast<size_t>(i)] = i;
    DepthSorter sorter(ordered);
    sorter.Sort(2000);
    EXPECT_LT(sorter.highest - sorter.lowest, 16u * 1024);
}

TEST(XSorter, SortsOnlyTheRangeItIsGiven)
{
    VectorSorter sorter({9, 4, 3, 2, 1, 0});
    sorter.QSort1(2, 5); // positions 2 to 4
    EXPECT_EQ((std::vector<int>{9, 2, 3, 4, 1, 0}), sorter.items);
}

TEST(QuickSortFunction, SortsThroughItsCallbacksLikeTheSorter)
{
    for (auto const& input : Inputs()) {
        g_Items = input;
        g_Swaps = 0;
        _qsort(input.size(), CompareItems, SwapItems);
        VectorSorter sorter(input);
        sorter.Sort(static_cast<long>(input.size()));
        EXPECT_EQ(sorter.items, g_Items) << "size " << input.size();
        EXPECT_EQ(sorter.swaps, g_Swaps) << "the same algorithm, step for step";
        EXPECT_EQ(q1Compare, &CompareItems);
    }
}

// ---- auto-destroy registry ----

namespace {

int g_Destroyed = 0;

class Registered : public IAutoDestroy
{
public:
    explicit Registered(int* owned = nullptr) : m_Owned(owned) {}
    ~Registered() override
    {
        ++g_Destroyed;
        delete m_Owned; // a derived part that only a complete destruction releases
    }

private:
    int* m_Owned;
};

// Deletes another registered object from its own destructor.
class Chained : public IAutoDestroy
{
public:
    explicit Chained(IAutoDestroy* other) : m_Other(other) {}
    ~Chained() override
    {
        ++g_Destroyed;
        delete m_Other;
    }

private:
    IAutoDestroy* m_Other;
};

} // namespace

// The registry can be emptied once per process, so the case runs in a child process:
// every run of the test program, and every pass of a repeated run, starts with a registry
// that has never been emptied. The child tells the destruction counts after the removal
// of one object and after each of two calls.
TEST(IAutoDestroy, DestroyAllDestroysEveryLiveObjectOnlyTheFirstTime)
{
    EXPECT_EXIT(
        {
            g_Destroyed = 0;
            auto* gone = new Registered;
            new Registered(new int(1));
            new Chained(new Registered);
            auto* copy = new Registered(*static_cast<Registered*>(new Registered));
            (void)copy;
            delete gone; // left the registry with its own destruction
            int const afterDelete = g_Destroyed;

            IAutoDestroy::DestroyAll();
            int const afterFirst = g_Destroyed;

            auto* later = new Registered;
            IAutoDestroy::DestroyAll(); // the second call does nothing
            int const afterSecond = g_Destroyed;
            delete later;
            std::fprintf(stderr, "destroyed %d, %d, %d\n", afterDelete, afterFirst, afterSecond);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "destroyed 1, 6, 6\n");
}
