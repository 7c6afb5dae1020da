// The tree maps against std::map, and pool allocation against new/delete.
//
// Map figures are per key: insert (building a map of n keys), destroy (the whole map, its
// texts with it), find (every key once) and erase (every key once, from a full map), for
// keys in random and in ascending order.
// Ascending keys are the hard case for a tree that keeps its balance by rebuilding.
// Two more: destroying a map right after other code freed many small blocks (the heap's
// state then decides what a large request costs), and inserting text keys of varied
// shapes; both take new keys for every pass. Run the two sides in one process with
// --benchmark_enable_random_interleaving, so that neither meets a heap the other left.
// Pools are measured on one, two and four threads sharing one pool, in batches of 100 and
// 1,000 objects; items per second is the throughput of all threads together.

#include <benchmark/benchmark.h>

#include "foundation/XMemPool.h"
#include "foundation/XTreeMap.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
enum KeyOrder : int64_t
{
    kRandom = 0,
    kAscending = 1,
};

std::vector<int32_t> LongKeys(int64_t n, int64_t order, uint32_t seed = 12345)
{
    std::vector<int32_t> keys;
    uint32_t s = seed;
    for (int64_t i = 0; i < n; ++i)
    {
        s = s * 1664525u + 1013904223u;
        keys.push_back(order == kAscending ? static_cast<int32_t>(i) : static_cast<int32_t>(s >> 1));
    }
    return keys;
}

// Names of the kind the maps index: commands, parameters, styles (mostly under 32
// characters). Ascending names are zero-padded so that their text order is their number.
std::vector<std::string> TextKeys(int64_t n, int64_t order, uint32_t seed = 12345)
{
    std::vector<std::string> keys;
    char buffer[40];
    for (int32_t k : LongKeys(n, order, seed))
    {
        std::snprintf(buffer, sizeof buffer, "global\\param%07d", k % 10000019);
        keys.emplace_back(buffer);
    }
    return keys;
}

// A program always has maps alive (commands, ports, handlers, parameters), so the node
// and text pools that the last map's destruction would release stay with it.
LongToPtrMapBase g_PoolKeeper;

void* Value(size_t i)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(i + 1));
}

// The same three operations through each container's own calls.
struct LongTree
{
    using Key = int32_t;
    LongToPtrMapBase map;
    void Insert(Key k, void* v) { map.Set(k, v); }
    void* Find(Key k) const { return map.Get(k); }
    void Erase(Key k) { map.Remove(k); }
    size_t Size() const { return static_cast<size_t>(map.GetCount()); }
    static std::vector<Key> Keys(int64_t n, int64_t order, uint32_t seed = 12345) { return LongKeys(n, order, seed); }
};

struct LongStd
{
    using Key = int32_t;
    std::map<int32_t, void*> map;
    void Insert(Key k, void* v) { map[k] = v; }
    void* Find(Key k) const { auto it = map.find(k); return it == map.end() ? nullptr : it->second; }
    void Erase(Key k) { map.erase(k); }
    size_t Size() const { return map.size(); }
    static std::vector<Key> Keys(int64_t n, int64_t order, uint32_t seed = 12345) { return LongKeys(n, order, seed); }
};

struct TextTree
{
    using Key = std::string;
    StringToPtrMapBase map;
    void Insert(Key const& k, void* v) { map.Set(k.c_str(), v); }
    void* Find(Key const& k) const { return map.Get(k.c_str()); }
    void Erase(Key const& k) { map.Remove(k.c_str()); }
    size_t Size() const { return static_cast<size_t>(map.GetCount()); }
    static std::vector<Key> Keys(int64_t n, int64_t order, uint32_t seed = 12345) { return TextKeys(n, order, seed); }
};

struct TextStd
{
    using Key = std::string;
    std::map<std::string, void*> map;
    void Insert(Key const& k, void* v) { map[k] = v; }
    void* Find(Key const& k) const { auto it = map.find(k); return it == map.end() ? nullptr : it->second; }
    void Erase(Key const& k) { map.erase(k); }
    size_t Size() const { return map.size(); }
    static std::vector<Key> Keys(int64_t n, int64_t order, uint32_t seed = 12345) { return TextKeys(n, order, seed); }
};

template <class Map>
void BM_Insert(benchmark::State& state)
{
    const auto keys = Map::Keys(state.range(0), state.range(1));
    for (auto _ : state)
    {
        auto map = std::make_unique<Map>();
        for (size_t i = 0; i < keys.size(); ++i)
            map->Insert(keys[i], Value(i));
        benchmark::DoNotOptimize(map->Size());
        state.PauseTiming(); // the map's destruction is not an insert
        map.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Destroying a full map, every node, key and text handed back. What a map does at its end
// to make the next map's inserts cheaper is paid here, where a program pays it.
template <class Map>
void BM_Destroy(benchmark::State& state)
{
    const auto keys = Map::Keys(state.range(0), state.range(1));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto map = std::make_unique<Map>();
        for (size_t i = 0; i < keys.size(); ++i)
            map->Insert(keys[i], Value(i));
        benchmark::DoNotOptimize(map->Size());
        state.ResumeTiming();
        map.reset();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class Map>
void BM_Find(benchmark::State& state)
{
    const auto keys = Map::Keys(state.range(0), state.range(1));
    Map map;
    for (size_t i = 0; i < keys.size(); ++i)
        map.Insert(keys[i], Value(i));
    for (auto _ : state)
        for (const auto& k : keys)
            benchmark::DoNotOptimize(map.Find(k));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class Map>
void BM_Erase(benchmark::State& state)
{
    const auto keys = Map::Keys(state.range(0), state.range(1));
    for (auto _ : state)
    {
        state.PauseTiming();
        Map map;
        for (size_t i = 0; i < keys.size(); ++i)
            map.Insert(keys[i], Value(i));
        state.ResumeTiming();
        for (const auto& k : keys)
            map.Erase(k);
        benchmark::DoNotOptimize(map.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Keys of the shapes a program's names take side by side: numbers, paths, short codes,
// dotted names, long names, each from its own range, so that neighbours in text order
// differ early or late. seed picks the set; the order is random or ascending.
std::vector<std::string> VariedTextKeys(int64_t n, int64_t order, uint32_t seed)
{
    static const char* const shapes[] = {"%u", "global\\param%07u", "Col%u", "view.%u.frame",
                                         "a_rather_longer_name_of_a_style_%u", "cmd/%x", "T%u_%u"};
    std::vector<std::string> keys;
    keys.reserve(static_cast<size_t>(n));
    char buffer[64];
    uint32_t s = seed;
    for (int64_t i = 0; i < n; ++i)
    {
        s = s * 1664525u + 1013904223u;
        const uint32_t v = s >> 4;
        std::snprintf(buffer, sizeof buffer, shapes[(s >> 28) % 7], v % 100000000u, v % 97u);
        keys.emplace_back(buffer);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    if (order == kRandom)
    {
        for (size_t i = keys.size(); i > 1; --i)
        {
            s = s * 1664525u + 1013904223u;
            std::swap(keys[i - 1], keys[(s >> 8) % i]);
        }
    }
    return keys;
}

// A new set of keys for every pass, so that no one set's shape decides the figure.
uint32_t NextSeed()
{
    static uint32_t seed = 777;
    seed = seed * 1664525u + 1013904223u;
    return seed;
}

template <class Map>
void BM_InsertVaried(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        const auto keys = VariedTextKeys(state.range(0), state.range(1), NextSeed());
        auto map = std::make_unique<Map>();
        state.ResumeTiming();
        for (size_t i = 0; i < keys.size(); ++i)
            map->Insert(keys[i], Value(i));
        benchmark::DoNotOptimize(map->Size());
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Destroying a full map right after other code freed many small blocks of its own (made
// while the map was filled, as a program's other objects are), which the heap then holds
// in its quick lists. Each pass has keys of its own.
template <class Map>
void BM_DestroyAfterFrees(benchmark::State& state)
{
    std::vector<char*> others;
    for (auto _ : state)
    {
        state.PauseTiming();
        const uint32_t seed = NextSeed();
        const auto keys = Map::Keys(state.range(0), state.range(1), seed);
        auto map = std::make_unique<Map>();
        others.clear();
        for (size_t i = 0; i < keys.size(); ++i)
        {
            map->Insert(keys[i], Value(i));
            for (int j = 0; j < 2; ++j)
            {
                others.push_back(new char[16 + (seed + i * 7 + j * 13) % 104]);
                benchmark::DoNotOptimize(others.back());
            }
        }
        benchmark::DoNotOptimize(map->Size());
        for (char* p : others)
            delete[] p;
        state.ResumeTiming();
        map.reset();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void MapSizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"keys", "ascending"});
    for (int64_t order : {kRandom, kAscending})
        for (int64_t n : {1000, 10000, 100000})
            b->Args({n, order});
}

// ---- pool against the heap ----

struct Node48
{
    void* words[6];
};

// Each thread allocates a batch of objects and then frees them all, over and over: the
// batch is the argument.
void BM_Pool_AllocFree(benchmark::State& state)
{
    // One pool shared by every thread of every run, as the framework's node pools are.
    static XMemPool* const pool = new XMemPool(sizeof(Node48), 100, 0, "bench");
    std::vector<void*> held(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        for (auto& p : held)
            p = pool->Allocate(sizeof(Node48));
        for (auto* p : held)
            pool->Free(p, sizeof(Node48));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_NewDelete_AllocFree(benchmark::State& state)
{
    std::vector<Node48*> held(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        for (auto& p : held)
        {
            p = new Node48;
            benchmark::DoNotOptimize(p);
        }
        for (auto* p : held)
            delete p;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void PoolBatches(benchmark::internal::Benchmark* b)
{
    b->ArgName("batch");
    for (int64_t batch : {100, 1000})
        b->Arg(batch);
    b->Threads(1)->Threads(2)->Threads(4)->UseRealTime();
}
} // namespace

BENCHMARK_TEMPLATE(BM_Insert, LongTree)->Apply(MapSizes);
BENCHMARK_TEMPLATE(BM_Insert, LongStd)->Apply(MapSizes);
BENCHMARK_TEMPLATE(BM_Destroy, LongTree)->Apply(MapSizes);
BENCHMARK_TEMPLATE(BM_Destroy, LongStd)->Apply(MapSizes);
BENCHMARK_TEMPLATE(BM_Find, LongTree)->Apply(MapSizes);
BENCHMARK_TEMPLATE(BM_Find, LongStd)->Apply(MapSizes);
BENCHMARK_TEMPLATE(BM_Erase, LongTree)->Apply(MapSizes);
BENCHMARK_TEMPLATE(BM_Erase, LongStd)->Apply(MapSizes);
BENCHMARK_TEMPLATE(BM_Insert, TextTree)->Apply(MapSizes);
BENCHMARK_TEMPLATE(BM_Insert, TextStd)->Apply(MapSizes);
BENCHMARK_TEMPLATE(BM_Destroy, TextTree)->Apply(MapSizes);
BENCHMARK_TEMPLATE(BM_Destroy, TextStd)->Apply(MapSizes);
BENCHMARK_TEMPLATE(BM_Find, TextTree)->Apply(MapSizes);
BENCHMARK_TEMPLATE(BM_Find, TextStd)->Apply(MapSizes);
BENCHMARK_TEMPLATE(BM_Erase, TextTree)->Apply(MapSizes);
BENCHMARK_TEMPLATE(BM_Erase, TextStd)->Apply(MapSizes);
BENCHMARK_TEMPLATE(BM_DestroyAfterFrees, LongTree)->Apply(MapSizes);
BENCHMARK_TEMPLATE(BM_DestroyAfterFrees, LongStd)->Apply(MapSizes);
BENCHMARK_TEMPLATE(BM_DestroyAfterFrees, TextTree)->Apply(MapSizes);
BENCHMARK_TEMPLATE(BM_DestroyAfterFrees, TextStd)->Apply(MapSizes);
BENCHMARK_TEMPLATE(BM_InsertVaried, TextTree)->Apply(MapSizes);
BENCHMARK_TEMPLATE(BM_InsertVaried, TextStd)->Apply(MapSizes);
BENCHMARK(BM_Pool_AllocFree)->Apply(PoolBatches);
BENCHMARK(BM_NewDelete_AllocFree)->Apply(PoolBatches);
