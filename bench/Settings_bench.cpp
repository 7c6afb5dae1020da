// Reading the settings file at start: 1,000, 10,000 and 100,000 entries of the kind the
// programs keep (window places), read by our settings store and, as the anchor, by the
// toolkit's properties file reading the same file. Ours is one pass over the entries; the
// toolkit looks every name up in its list while it reads, so its cost grows as the square:
// its 100,000 entries took over eight minutes for one read, so the anchor stops at 30,000.

#include "runtime/XSettingsFile.h"

#include <benchmark/benchmark.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace
{
// A settings file of that many entries in a private folder, written once per size.
std::string const& fileOf(int entries)
{
    static std::map<int, std::string> files;
    auto found = files.find(entries);
    if (found != files.end())
        return found->second;
    // Removed with its files when the program ends.
    static struct Folder
    {
        std::string path;
        Folder()
        {
            char name[] = "/tmp/orv-bench-settings-XXXXXX";
            if (mkdtemp(name) != nullptr)
                path = name;
        }
        ~Folder()
        {
            for (auto const& made : files)
                std::remove(made.second.c_str());
            rmdir(path.c_str());
        }
    } const folder;
    std::vector<XSettingsFile::Entry> list;
    char const* const sides[] = {"left", "top", "right", "bottom"};
    for (int i = 0; i < entries; ++i)
        list.push_back({juce::String("/windows/Window ") + juce::String(i / 4) + "/" + sides[i % 4],
                        juce::String(100 + i % 700)});
    std::string const path = folder.path + "/Bench" + std::to_string(entries) + ".prf";
    std::string const text = XSettingsFile::Format(list);
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    return files.emplace(entries, path).first->second;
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
    juce::PropertiesFile::Options options;
    options.ignoreCaseOfKeyNames = true;
    options.millisecondsBeforeSaving = -1;
    for (auto _ : state) {
        juce::PropertiesFile file(juce::File(path), options);
        if (file.getAllProperties().size() != state.range(0))
            state.SkipWithError("entries lost");
    }
    state.SetComplexityN(state.range(0));
}
} // namespace

BENCHMARK(BM_ReadSettings_Ours)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ReadSettings_Juce)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity();
