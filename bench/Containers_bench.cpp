// The tree maps against std::map, and pool allocation against new/delete.

#include <benchmark/benchmark.h>

#include "foundation/XMemPool.h"
#include "foundation/XTreeMap.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace
{
std::vector<int32_t> ShuffledLongKeys(int64_t n)
{
    std::vector<int32_t> keys;
    uint32_t s = 12345;
    for (int64_t i = 0; i < n; ++i)
    {
        s = s * 1664525u + 1013904223u;
        keys.push_back(static_cast<int32_t>(s >> 1));
    }
    return keys;
}

// Names of the kind the maps index: commands, parameters, styles (mostly under 32 characters).
std::vector<std::string> TextKeys(int64_t n)
{
    std::vector<std::string> keys;
    for (int32_t k : ShuffledLongKeys(n))
        keys.push_back("global\\param" + std::to_string(k % 1000003));
    return keys;
}

void* Value(int64_t i)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(i + 1));
}

// ---- long keys ----

void BM_LongMap_Insert(benchmark::State& state)
{
    const auto keys = ShuffledLongKeys(state.range(0));
    for (auto _ : state)
    {
        LongToPtrMapBase map;
        for (size_t i = 0; i < keys.size(); ++i)
            map.Set(keys[i], Value(static_cast<int64_t>(i)));
        benchmark::DoNotOptimize(map.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdMapLong_Insert(benchmark::State& state)
{
    const auto keys = ShuffledLongKeys(state.range(0));
    for (auto _ : state)
    {
        std::map<int32_t, void*> map;
        for (size_t i = 0; i < keys.size(); ++i)
            map[keys[i]] = Value(static_cast<int64_t>(i));
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LongMap_Find(benchmark::State& state)
{
    const auto keys = ShuffledLongKeys(state.range(0));
    LongToPtrMapBase map;
    for (size_t i = 0; i < keys.size(); ++i)
        map.Set(keys[i], Value(static_cast<int64_t>(i)));
    for (auto _ : state)
        for (int32_t k : keys)
            benchmark::DoNotOptimize(map.Get(k));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdMapLong_Find(benchmark::State& state)
{
    const auto keys = ShuffledLongKeys(state.range(0));
    std::map<int32_t, void*> map;
    for (size_t i = 0; i < keys.size(); ++i)
        map[keys[i]] = Value(static_cast<int64_t>(i));
    for (auto _ : state)
        for (int32_t k : keys)
            benchmark::DoNotOptimize(map.find(k));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LongMap_Erase(benchmark::State& state)
{
    const auto keys = ShuffledLongKeys(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        LongToPtrMapBase map;
        for (size_t i = 0; i < keys.size(); ++i)
            map.Set(keys[i], Value(static_cast<int64_t>(i)));
        state.ResumeTiming();
        for (int32_t k : keys)
            map.Remove(k);
        benchmark::DoNotOptimize(map.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdMapLong_Erase(benchmark::State& state)
{
    const auto keys = ShuffledLongKeys(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::map<int32_t, void*> map;
        for (size_t i = 0; i < keys.size(); ++i)
            map[keys[i]] = Value(static_cast<int64_t>(i));
        state.ResumeTiming();
        for (int32_t k : keys)
            map.erase(k);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---- text keys ----

void BM_TextMap_Insert(benchmark::State& state)
{
    const auto keys = TextKeys(state.range(0));
    for (auto _ : state)
    {
        StringToPtrMapBase map;
        for (size_t i = 0; i < keys.size(); ++i)
            map.Set(keys[i].c_str(), Value(static_cast<int64_t>(i)));
        benchmark::DoNotOptimize(map.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdMapText_Insert(benchmark::State& state)
{
    const auto keys = TextKeys(state.range(0));
    for (auto _ : state)
    {
        std::map<std::string, void*> map;
        for (size_t i = 0; i < keys.size(); ++i)
            map[keys[i]] = Value(static_cast<int64_t>(i));
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TextMap_Find(benchmark::State& state)
{
    const auto keys = TextKeys(state.range(0));
    StringToPtrMapBase map;
    for (size_t i = 0; i < keys.size(); ++i)
        map.Set(keys[i].c_str(), Value(static_cast<int64_t>(i)));
    for (auto _ : state)
        for (const auto& k : keys)
            benchmark::DoNotOptimize(map.Get(k.c_str()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdMapText_Find(benchmark::State& state)
{
    const auto keys = TextKeys(state.range(0));
    std::map<std::string, void*> map;
    for (size_t i = 0; i < keys.size(); ++i)
        map[keys[i]] = Value(static_cast<int64_t>(i));
    for (auto _ : state)
        for (const auto& k : keys)
            benchmark::DoNotOptimize(map.find(k));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TextMap_Erase(benchmark::State& state)
{
    const auto keys = TextKeys(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        StringToPtrMapBase map;
        for (size_t i = 0; i < keys.size(); ++i)
            map.Set(keys[i].c_str(), Value(static_cast<int64_t>(i)));
        state.ResumeTiming();
        for (const auto& k : keys)
            map.Remove(k.c_str());
        benchmark::DoNotOptimize(map.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdMapText_Erase(benchmark::State& state)
{
    const auto keys = TextKeys(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::map<std::string, void*> map;
        for (size_t i = 0; i < keys.size(); ++i)
            map[keys[i]] = Value(static_cast<int64_t>(i));
        state.ResumeTiming();
        for (const auto& k : keys)
            map.erase(k);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---- pool against the heap ----

struct Node48
{
    void* words[6];
};

void BM_Pool_AllocFree(benchmark::State& state)
{
    XMemPool pool(sizeof(Node48), 100, 0, "bench");
    std::vector<void*> held(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        for (auto& p : held)
            p = pool.Allocate(sizeof(Node48));
        for (auto* p : held)
            pool.Free(p, sizeof(Node48));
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
} // namespace

BENCHMARK(BM_LongMap_Insert)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdMapLong_Insert)->Arg(1000)->Arg(100000);
BENCHMARK(BM_LongMap_Find)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdMapLong_Find)->Arg(1000)->Arg(100000);
BENCHMARK(BM_LongMap_Erase)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdMapLong_Erase)->Arg(1000)->Arg(100000);
BENCHMARK(BM_TextMap_Insert)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdMapText_Insert)->Arg(1000)->Arg(100000);
BENCHMARK(BM_TextMap_Find)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdMapText_Find)->Arg(1000)->Arg(100000);
BENCHMARK(BM_TextMap_Erase)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdMapText_Erase)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Pool_AllocFree)->Arg(1000);
BENCHMARK(BM_NewDelete_AllocFree)->Arg(1000);
