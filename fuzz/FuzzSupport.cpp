/*
 * Carries out the shared helpers: a start that writes seeds and ends the process, a scratch folder
 * made on the first ScratchFile call and removed by its static destructor at exit, file reading
 * and writing, and a byte reader that yields zeros once drained.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <unistd.h>

namespace {

// sizeof counts the closing NUL, so sizeof - 1 is the prefix length; for "-orv_seeds=corpus" the
// text after it, "corpus", is the folder.
constexpr char const kSeedsFlag[] = "-orv_seeds=";

void writeSeeds(std::string const& folder)
{
    std::filesystem::create_directories(folder);
    std::vector<std::string> const seeds = FuzzSeeds();
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        char name[32];
        // Zero-padded to three digits, so seed 7 is "seed-007"; the leading slash joins it to the
        // folder.
        std::snprintf(name, sizeof name, "/seed-%03zu", i);
        fuzz::WriteFile(folder + name, seeds[i].data(), seeds[i].size());
    }
    std::printf("%zu seeds written to %s\n", seeds.size(), folder.c_str());
}

// Memory-backed when the machine has such a folder: readers that take a path run at
// twice the speed there.
std::string scratchParent()
{
    char const* tmp = std::getenv("TMPDIR");
    if (tmp != nullptr && tmp[0] != '\0')
        return tmp;
    std::error_code error;
    // The error_code form turns a failing check into false instead of an exception.
    return std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : "/tmp";
}

// The scratch folder of this process, removed with its files when the process ends.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = scratchParent() + "/orv-fuzz-XXXXXX";
        // mkdtemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated copy of the
        // pattern.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) == nullptr)
            fuzz::Fail("no scratch folder", __FILE__, __LINE__);
        m_Path = name.data();
    }
    ~ScratchFolder()
    {
        // Errors are dropped so that the destructor, run at exit, cannot throw.
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    std::string const& Path() const { return m_Path; }

private:
    std::string m_Path;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Starts at 1 to skip the program name; exiting here means the fuzzing loop never starts.
    for (int i = 1; i < *argc; ++i)
    {
        if (std::strncmp((*argv)[i], kSeedsFlag, sizeof kSeedsFlag - 1) == 0)
        {
            writeSeeds((*argv)[i] + sizeof kSeedsFlag - 1);
            std::exit(0);
        }
    }
    return 0;
}

namespace fuzz {

void Fail(char const* what, char const* file, int line)
{
    std::fprintf(stderr, "FUZZ CHECK FAILED: %s (%s:%d)\n", what, file, line);
    std::abort();
}

std::string const& ScratchFile(char const* name)
{
    static ScratchFolder folder;
    // Caches each name's path, so the returned reference stays valid and the same name always maps
    // to the same file.
    static std::map<std::string, std::string> files;
    std::string& path = files[name];
    if (path.empty())
        path = folder.Path() + "/" + name;
    return path;
}

void WriteFile(std::string const& path, void const* data, size_t size)
{
    // trunc so a shorter input keeps none of the previous input's bytes; the one check after write
    // also catches a failed open, since the stream stays failed.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<char const*>(data), static_cast<std::streamsize>(size));
    if (!out)
        Fail("cannot write a scratch file", __FILE__, __LINE__);
}

std::string ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SplitAtNul(uint8_t const* data, size_t size, std::string& first, std::string& rest)
{
    auto const* text = reinterpret_cast<char const*>(data);
    auto const* nul = static_cast<char const*>(std::memchr(text, 0, size));
    // Without a NUL the whole input is first; a NUL as the last byte also gives an empty rest. The
    // bytes a b NUL c d split into "ab" and "cd", the NUL dropped.
    if (nul == nullptr)
    {
        first.assign(text, size);
        rest.clear();
        return;
    }
    first.assign(text, nul);
    rest.assign(nul + 1, text + size);
}

uint8_t Bytes::Take()
{
    if (m_Size == 0)
        return 0;
    --m_Size;
    return *m_Data++;
}

uint32_t Bytes::Take32()
{
    uint32_t value = 0;
    // Little-endian: bytes 01 02 03 04 give 0x04030201; Take yields 0 past the end, so a lone last
    // byte 05 gives 5.
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(Take()) << (8 * i);
    return value;
}

std::string Bytes::Rest()
{
    std::string rest(reinterpret_cast<char const*>(m_Data), m_Size);
    m_Data += m_Size;
    m_Size = 0;
    return rest;
}

} // namespace fuzz
