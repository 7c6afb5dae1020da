// Wildcard matching of XString against juce::String::matchesWildcard: a folder filter on
// an ordinary name, and patterns of several stars against long names of the kind a disk
// may hold. Ours takes time proportional to name length times pattern length; the toolkit
// tries every split at every star, so its hostile cases are measured only at short names.

#include "foundation/XString.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <string>

namespace
{
struct Case
{
    char const* pattern;
    bool matches;
};

// "****x" never matches a name of a's; "*a*a*a*a*b" neither, with more work per star.
Case const kHostile[] = {{"****x", false}, {"*a*a*a*a*a*a*b", false}};

void BM_FilterOrdinaryName_XString(benchmark::State& state)
{
    XString const name("Session Notes 2024-03.TXT");
    for (auto _ : state)
        benchmark::DoNotOptimize(name.MatchesWildcard("*.txt", true));
}

void BM_FilterOrdinaryName_Juce(benchmark::State& state)
{
    juce::String const name("Session Notes 2024-03.TXT");
    for (auto _ : state)
        benchmark::DoNotOptimize(name.matchesWildcard("*.txt", true));
}

// Arguments: the case, the name length.
void BM_HostilePattern_XString(benchmark::State& state)
{
    Case const& c = kHostile[state.range(0)];
    XString const name(std::string(static_cast<size_t>(state.range(1)), 'a').c_str());
    for (auto _ : state)
        if (name.MatchesWildcard(c.pattern, true) != c.matches)
            state.SkipWithError("wrong match");
    state.SetLabel(c.pattern);
}

void BM_HostilePattern_Juce(benchmark::State& state)
{
    Case const& c = kHostile[state.range(0)];
    juce::String const name(std::string(static_cast<size_t>(state.range(1)), 'a'));
    for (auto _ : state)
        if (name.matchesWildcard(c.pattern, true) != c.matches)
            state.SkipWithError("wrong match");
    state.SetLabel(c.pattern);
}
} // namespace

BENCHMARK(BM_FilterOrdinaryName_XString);
BENCHMARK(BM_FilterOrdinaryName_Juce);
BENCHMARK(BM_HostilePattern_XString)->ArgsProduct({{0, 1}, {16, 32, 64, 255}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostilePattern_Juce)->ArgsProduct({{0, 1}, {16, 32, 64}})->Unit(benchmark::kMicrosecond);
