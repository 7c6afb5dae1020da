// XString against juce::String and std::string on the operations the framework leans on:
// copies, assignment, appending, comparison, search and number formatting.

#include "foundation/XString.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <cstdio>
#include <string>

namespace
{
// The text copied, assigned and compared; BM_CompareDifferentTexts uses the same text with only
// its last letter in upper case.
char const* const kText = "a parameter path\\of medium length";

// Builds 64 repeats of an 18-character phrase and then "needle": 1,158 characters, whose only
// match starts at 1,152, so BM_Find scans nearly all of it.
std::string longText()
{
    std::string text;
    for (int i = 0; i < 64; ++i)
        text += "lorem ipsum dolor ";
    return text + "needle";
}

// Builds each string type from a C text through its constructor, so all three types start from the
// same call.
template <typename S>
S make(char const* text) { return S(text); }

template <typename S>
void BM_Copy(benchmark::State& state)
{
    S const source = make<S>(kText);
    for (auto _ : state) {
        S copy(source);
        benchmark::DoNotOptimize(copy);
    }
}

template <typename S>
void BM_CopyEmpty(benchmark::State& state)
{
    // Default-constructed, so this case times copying an empty string of each type.
    S const source;
    for (auto _ : state) {
        S copy(source);
        benchmark::DoNotOptimize(copy);
    }
}

template <typename S>
void BM_AssignString(benchmark::State& state)
{
    // Two sources taken in turn, so that no assignment is of a text the target already
    // holds; one assignment an iteration, so the time reported is that of one.
    S const sources[2] = {make<S>(kText), make<S>("another text of some length")};
    S target;
    unsigned turn = 0;
    for (auto _ : state) {
        target = sources[turn++ & 1];
        benchmark::DoNotOptimize(target);
    }
}

template <typename S>
void BM_AssignText(benchmark::State& state)
{
    // The two texts differ in length by one, so each assignment also changes the target's length.
    char const* const sources[2] = {"global\\SyncModeA", "global\\SyncModeBB"};
    S target;
    unsigned turn = 0;
    for (auto _ : state) {
        target = sources[turn++ & 1];
        benchmark::DoNotOptimize(target);
    }
}

// A text built piece by piece, as log lines and paths are: range(0) appends of range(1)
// characters each.
template <typename S>
void BM_Append(benchmark::State& state)
{
    std::string const piece(static_cast<size_t>(state.range(1)), 'a');
    auto const times = state.range(0);
    for (auto _ : state) {
        // Made fresh each iteration, so every run grows from empty: with Args({16, 4}) it ends at
        // 64 characters, with Args({64, 5}) at 320.
        S s;
        for (int64_t i = 0; i < times; ++i)
            s += piece.c_str();
        benchmark::DoNotOptimize(s);
    }
}

template <typename S>
void BM_CompareEqualTexts(benchmark::State& state)
{
    S const a = make<S>(kText);
    S const b = make<S>(kText);   // a separate block with the same text
    for (auto _ : state) {
        bool const same = a == b;
        benchmark::DoNotOptimize(same);
    }
}

template <typename S>
void BM_CompareCopies(benchmark::State& state)
{
    S const a = make<S>(kText);
    // Copied from a, unlike the case before, where both are built from kText separately.
    S const b(a);
    for (auto _ : state) {
        bool const same = a == b;
        benchmark::DoNotOptimize(same);
    }
}

template <typename S>
void BM_CompareDifferentTexts(benchmark::State& state)
{
    S const a = make<S>(kText);
    // Same length as kText and different only in its last character, so the comparison cannot
    // settle on length or an early character.
    S const b = make<S>("a parameter path\\of medium lengtH");
    for (auto _ : state) {
        bool const same = a == b;
        benchmark::DoNotOptimize(same);
    }
}

int find(XString const& s, char const* needle) { return s.IndexOf(needle); }
int find(juce::String const& s, char const* needle) { return s.indexOf(needle); }
int find(std::string const& s, char const* needle) { return static_cast<int>(s.find(needle)); }

template <typename S>
void BM_Find(benchmark::State& state)
{
    S const text = make<S>(longText().c_str());
    for (auto _ : state) {
        int const at = find(text, "needle");
        benchmark::DoNotOptimize(at);
    }
}

// The null pointer only picks the overload for S; its value is never read.
XString intText(int v, XString*) { return XString(v); }
juce::String intText(int v, juce::String*) { return juce::String(v); }
std::string intText(int v, std::string*) { return std::to_string(v); }

template <typename S>
void BM_FormatInt(benchmark::State& state)
{
    int v = 1234567;
    for (auto _ : state) {
        S s = intText(v++, static_cast<S*>(nullptr));
        benchmark::DoNotOptimize(s);
    }
}

XString placesText(double v, XString*) { return XString(v, 2); }
juce::String placesText(double v, juce::String*) { return juce::String(v, 2); }
// Two places after the point through snprintf, the std::string counterpart of the other two
// overloads.
std::string placesText(double v, std::string*)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

template <typename S>
void BM_FormatDouble(benchmark::State& state)
{
    double v = 1234.5678;
    for (auto _ : state) {
        S s = placesText(v, static_cast<S*>(nullptr));
        // Steps by 0.01 so the text changes each time: 1234.5678 formats as 1234.57, the next
        // value 1234.5778 as 1234.58.
        v += 0.01;
        benchmark::DoNotOptimize(s);
    }
}
} // namespace

// Registers one benchmark for each of XString, juce::String and std::string, so each operation it
// is given is timed on all three.
#define ORV_STRING_BENCH(name)                 \
    BENCHMARK_TEMPLATE(name, XString);         \
    BENCHMARK_TEMPLATE(name, juce::String);    \
    BENCHMARK_TEMPLATE(name, std::string)

ORV_STRING_BENCH(BM_Copy);
ORV_STRING_BENCH(BM_CopyEmpty);
ORV_STRING_BENCH(BM_AssignString);
ORV_STRING_BENCH(BM_AssignText);
// BM_Append needs arguments, which the macro gives no way to set, so each type is registered by
// hand with 16 appends of 4 characters and 64 of 5.
BENCHMARK_TEMPLATE(BM_Append, XString)->Args({16, 4})->Args({64, 5});
BENCHMARK_TEMPLATE(BM_Append, juce::String)->Args({16, 4})->Args({64, 5});
BENCHMARK_TEMPLATE(BM_Append, std::string)->Args({16, 4})->Args({64, 5});
ORV_STRING_BENCH(BM_CompareEqualTexts);
ORV_STRING_BENCH(BM_CompareCopies);
ORV_STRING_BENCH(BM_CompareDifferentTexts);
ORV_STRING_BENCH(BM_Find);
ORV_STRING_BENCH(BM_FormatInt);
ORV_STRING_BENCH(BM_FormatDouble);
