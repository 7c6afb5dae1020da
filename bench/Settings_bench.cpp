// The settings store beside the toolkit's properties file doing the same, on files of
// window places (the entries the programs keep) in a folder under $TMPDIR (else /tmp):
//
// - Reading the file at start, 1,000 to 100,000 entries. Ours is one pass over the entries;
//   the toolkit looks every name up in its list while it reads, so its cost grows as the
//   square: its 100,000 entries took over eight minutes for one read, so it stops at 30,000.
// - 1,000 writes in a row into a file of 1,000 and of 10,000 entries, names and values
//   drawn at random: a write only notes the change (the file is saved once the changes
//   have settled, and at the program's end, both outside the timing; so does the toolkit).
// - A read of a random entry in a file of 10,000 and 100,000 entries (the toolkit: 10,000),
//   just after a change, just after a save of the file (ours: the store's own save, made at
//   once here; the toolkit: its save), and long after both: each should cost the same.
//   A save goes through every entry and writes the whole file, which leaves the read after
//   it to processor caches and address tables that hold other things; the last moment,
//   long after both but just after a sweep of other memory of several times the store's
//   size, shows what that part costs by itself.
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true, so that
// both sides see the same machine load.

#include "runtime/XSettingsFile.h"

#include <benchmark/benchmark.h>
#include <juce_data_structures/juce_data_structures.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The private folder of this run's files, removed with them when the program ends.
struct Folder
{
    std::string path;
    std::vector<std::string> files;
    Folder()
    {
        char const* tmp = std::getenv("TMPDIR");
        std::string name = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/orv-bench-settings-XXXXXX";
        if (mkdtemp(name.data()) != nullptr)
            path = name;
    }
    ~Folder()
    {
        for (std::string const& made : files)
            std::remove(made.c_str());
        rmdir(path.c_str());
    }
    std::string file(std::string const& name)
    {
        files.push_back(path + "/" + name);
        return files.back();
    }
};

Folder& folder()
{
    static Folder made;
    return made;
}

char const* const kSides[] = {"left", "top", "right", "bottom"};

juce::String nameOf(int i)
{
    return juce::String("/windows/Window ") + juce::String(i / 4) + "/" + kSides[i % 4];
}

void writeFile(std::string const& path, std::string const& text)
{
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
}

// A settings file of that many entries, written once per size.
std::string const& fileOf(int entries)
{
    static std::map<int, std::string> files;
    auto found = files.find(entries);
    if (found != files.end())
        return found->second;
    std::vector<XSettingsFile::Entry> list;
    for (int i = 0; i < entries; ++i)
        list.push_back({nameOf(i), juce::String(100 + i % 700)});
    std::string const path = folder().file("Bench" + std::to_string(entries) + ".prf");
    writeFile(path, XSettingsFile::Format(list));
    return files.emplace(entries, path).first->second;
}

// A copy of that file, for runs that change it.
std::string copyOf(int entries)
{
    static int made = 0;
    std::string const path = folder().file("Copy" + std::to_string(made++) + ".prf");
    std::FILE* in = std::fopen(fileOf(entries).c_str(), "rb");
    std::string text;
    char buffer[65536];
    for (size_t n; in != nullptr && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        text.append(buffer, n);
    if (in != nullptr)
        std::fclose(in);
    writeFile(path, text);
    // Written long before, as a file found at start is: a file changed a moment ago is
    // looked at again until the file system's clock has moved on.
    struct timespec const times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    return path;
}

juce::PropertiesFile::Options toolkitOptions()
{
    juce::PropertiesFile::Options options;
    options.ignoreCaseOfKeyNames = true;
    options.millisecondsBeforeSaving = 2000;
    return options;
}

void BM_ReadSettings_Ours(benchmark::State& state)
{
    std::string const& path = fileOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        XSettingsFile file(path, "Bench");
        if (file.Size() != static_cast<size_t>(state.range(0)))
            state.SkipWithError("entries lost");
    }
    state.SetComplexityN(state.range(0));
}

void BM_ReadSettings_Juce(benchmark::State& state)
{
    std::string const& path = fileOf(static_cast<int>(state.range(0)));
    juce::PropertiesFile::Options options = toolkitOptions();
    options.millisecondsBeforeSaving = -1;
    for (auto _ : state) {
        juce::PropertiesFile file(juce::File(path), options);
        if (file.getAllProperties().size() != state.range(0))
            state.SkipWithError("entries lost");
    }
    state.SetComplexityN(state.range(0));
}

constexpr int kWrites = 1000;

// The writes of one timed run: a name among the file's (or, one time in eight, a new one)
// and a value, drawn at random.
std::vector<std::pair<juce::String, juce::String>> writesFor(int entries, std::mt19937& random)
{
    std::vector<std::pair<juce::String, juce::String>> writes;
    for (int i = 0; i < kWrites; ++i) {
        int const index = static_cast<int>(random() % static_cast<unsigned>(entries + entries / 8));
        writes.emplace_back(nameOf(index), juce::String(static_cast<int>(random() % 2000)));
    }
    return writes;
}

void BM_ThousandWrites_Ours(benchmark::State& state)
{
    int const entries = static_cast<int>(state.range(0));
    std::mt19937 random(static_cast<unsigned>(entries));
    for (auto _ : state) {
        state.PauseTiming();
        auto const writes = writesFor(entries, random);
        auto file = std::make_unique<XSettingsFile>(copyOf(entries), "Bench");
        state.ResumeTiming();
        for (auto const& [name, value] : writes)
            if (!file->Set(name, value))
                state.SkipWithError("not stored");
        state.PauseTiming();
        file->Save();
        file.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kWrites);
}

void BM_ThousandWrites_Juce(benchmark::State& state)
{
    int const entries = static_cast<int>(state.range(0));
    std::mt19937 random(static_cast<unsigned>(entries));
    for (auto _ : state) {
        state.PauseTiming();
        auto const writes = writesFor(entries, random);
        auto file = std::make_unique<juce::PropertiesFile>(juce::File(copyOf(entries)), toolkitOptions());
        state.ResumeTiming();
        for (auto const& [name, value] : writes)
            file->setValue(name, value);
        state.PauseTiming();
        file->save();
        file.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kWrites);
}

// When the read comes: just after a change, just after a save, long after both, or long
// after both and just after a sweep of other memory.
enum class ReadMoment { AfterChange, AfterSave, Later, LaterSwept };

// Writes one byte in every cache line of 64 MiB, several times a store of 100,000 entries
// with its file, so that the read after it finds none of the store in the caches.
void sweepOtherMemory()
{
    static std::vector<char> other(64 << 20);
    for (size_t at = 0; at < other.size(); at += 64)
        ++other[at];
    benchmark::DoNotOptimize(other.data());
}

// Each timed read is of a random entry; between reads, the change or save the moment asks
// for, untimed. Times by hand, so that only the read counts.
template <class Read, class Change, class Save>
void timeReads(benchmark::State& state, int entries, Read read, Change change, Save save)
{
    auto const moment = static_cast<ReadMoment>(state.range(1));
    std::mt19937 random(static_cast<unsigned>(entries) + static_cast<unsigned>(state.range(1)));
    for (auto _ : state) {
        juce::String const name = nameOf(static_cast<int>(random() % static_cast<unsigned>(entries)));
        if (moment == ReadMoment::AfterChange || moment == ReadMoment::AfterSave)
            change(nameOf(static_cast<int>(random() % static_cast<unsigned>(entries))),
                   juce::String(static_cast<int>(random() % 2000)));
        if (moment == ReadMoment::AfterSave)
            save();
        if (moment == ReadMoment::LaterSwept)
            sweepOtherMemory();
        auto const start = std::chrono::steady_clock::now();
        bool const found = read(name);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!found)
            state.SkipWithError("entry lost");
    }
}

void BM_ReadAfter_Ours(benchmark::State& state)
{
    int const entries = static_cast<int>(state.range(0));
    // Just after a save: the store's own, made as soon as the change is noted.
    bool const saves = static_cast<ReadMoment>(state.range(1)) == ReadMoment::AfterSave;
    XSettingsFile file(copyOf(entries), "Bench", saves ? 0 : XSettingsFile::kSaveDelayMs);
    juce::String value;
    timeReads(
        state, entries, [&](juce::String const& name) { return file.Get(name, value); },
        [&](juce::String const& name, juce::String const& text) { file.Set(name, text); },
        [&] {
            while (file.HasUnsaved())
                std::this_thread::yield();
        });
}

void BM_ReadAfter_Juce(benchmark::State& state)
{
    int const entries = static_cast<int>(state.range(0));
    juce::PropertiesFile file(juce::File(copyOf(entries)), toolkitOptions());
    timeReads(
        state, entries, [&](juce::String const& name) { return file.getValue(name).isNotEmpty(); },
        [&](juce::String const& name, juce::String const& text) { file.setValue(name, text); }, [&] { file.save(); });
}

// The toolkit reads a file of 100,000 entries for minutes: its side stops at 10,000.
template <int kLargest>
void readMoments(benchmark::internal::Benchmark* bench)
{
    for (int entries : {10000, 100000})
        for (ReadMoment moment :
             {ReadMoment::AfterChange, ReadMoment::AfterSave, ReadMoment::Later, ReadMoment::LaterSwept})
            if (entries <= kLargest)
                bench->Args({entries, static_cast<int>(moment)});
    bench->ArgNames({"entries", "moment"});
    // A save between reads costs far more than the read timed: a fixed count keeps the run
    // short.
    bench->Iterations(300);
}
} // namespace

BENCHMARK(BM_ReadSettings_Ours)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ReadSettings_Juce)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ThousandWrites_Ours)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThousandWrites_Juce)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
// moment: 0 just after a change, 1 just after a save, 2 long after both, 3 long after both
// and just after a sweep of other memory.
BENCHMARK(BM_ReadAfter_Ours)->Apply(readMoments<100000>)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAfter_Juce)->Apply(readMoments<10000>)->UseManualTime()->Unit(benchmark::kMicrosecond);
