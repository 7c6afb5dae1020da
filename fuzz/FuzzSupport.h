#pragma once
// What every fuzz program shares. Each program reads one kind of outside input with the
// framework's own reader and checks, where the format has one form for one content, that
// writing what was read and reading it again gives the same bytes.
//
// A program defines FuzzSeeds (inputs made by the project's own writers, the starting
// corpus) and LLVMFuzzerTestOneInput. Started as `program -orv_seeds=DIR`, it writes its
// seeds into DIR and ends instead of fuzzing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

std::vector<std::string> FuzzSeeds();

namespace fuzz {

// A check that stays on in every build: prints what failed and aborts, which libFuzzer
// reports as a crash with the input that caused it.
[[noreturn]] void Fail(char const* what, char const* file, int line);
#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::fuzz::Fail(#condition, __FILE__, __LINE__))

// A file of this process's own, for readers that take a path; made once, removed at exit.
std::string const& ScratchFile(char const* name);
void WriteFile(std::string const& path, void const* data, size_t size);
std::string ReadFile(std::string const& path);

// Splits the input at its first NUL byte: a text and the rest (empty when there is none).
void SplitAtNul(uint8_t const* data, size_t size, std::string& first, std::string& rest);

// Reads small numbers off the front of an input, 0 once it is used up.
class Bytes
{
public:
    Bytes(uint8_t const* data, size_t size) : m_Data(data), m_Size(size) {}
    uint8_t Take();
    uint32_t Take32();
    std::string Rest();
    size_t Left() const { return m_Size; }

private:
    uint8_t const* m_Data;
    size_t m_Size;
};

} // namespace fuzz
