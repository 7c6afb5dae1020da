/*
 * Times copying a short juce::String, kept from being optimized away each iteration.
 */
#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>
static void BM_JuceStringCopy(benchmark::State& st) { juce::String s("hello world"); for (auto _ : st) { juce::String c(s); benchmark::DoNotOptimize(c); } }
BENCHMARK(BM_JuceStringCopy);
