// The file reader of the byte streams and the readers of the text list: any file reads back
// as its bytes through XFile, whole and at any position; a stored text list read from any
// bytes is written and read again the same; a text split into lines or tokens and joined
// again never loses or invents a character.

#include "FuzzSupport.h"

#include "foundation/IDataIO.h"
#include "foundation/XFile.h"
#include "foundation/XMemory.h"
#include "foundation/XString.h"
#include "foundation/XStringArray.h"

#include <string>

namespace {

std::string stored(XStringArray const& array)
{
    XMemory block;
    XMemoryIO out(block, static_cast<AccessType>(kAccessRead | kAccessWrite));
    out << array;
    std::string bytes(static_cast<size_t>(out.GetSize()), '\0');
    out.Seek(0, kSeekFromStart);
    out.Read(bytes.data(), static_cast<unsigned int>(bytes.size()));
    return bytes;
}

XStringArray readArray(std::string const& bytes)
{
    MemoryDataIO in(bytes.data(), static_cast<unsigned long>(bytes.size()));
    XStringArray array;
    in >> array;
    return array;
}

size_t textLength(std::string const& text)
{
    size_t const nul = text.find('\0');
    return nul == std::string::npos ? text.size() : nul;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    XStringArray list;
    list.add("Skins/Skin1");
    list.add("");
    list.add("Caf\xC3\xA9 \xF0\x80\x80\x81");
    XStringArray lines;
    lines.addLines("one\r\ntwo\rthree\n\nfour\n");
    return {stored(list), stored(lines), "a \"b c\" d,e\tf\r\ng", std::string("\x05\x00\x00\x00", 4)};
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string const bytes(reinterpret_cast<char const*>(data), size);

    // The file reader: the whole file, then a part of it from a position the input names.
    std::string const& path = fuzz::ScratchFile("data");
    fuzz::WriteFile(path, bytes.data(), bytes.size());
    {
        XFile file(path.c_str());
        FUZZ_CHECK(file.Open(kXFileLoadMode) == kXNoErr);
        FUZZ_CHECK(file.GetSize() == static_cast<int64_t>(size));
        std::string read(size, '\0');
        FUZZ_CHECK(file.Read(read.data(), static_cast<unsigned int>(size)) == size);
        FUZZ_CHECK(read == bytes);
        unsigned long long const at = size == 0 ? 0 : data[0] % (size + 1);
        std::string part(size, '\0');
        unsigned int const got = file.ReadAt(at, part.data(), static_cast<unsigned int>(size));
        FUZZ_CHECK(got == size - at);
        FUZZ_CHECK(part.compare(0, got, bytes, at, got) == 0);
        FUZZ_CHECK(file.Seek(0, kSeekFromStart) == 0);
        XString const whole = file.ReadEntireStreamAsString();
        FUZZ_CHECK(static_cast<size_t>(whole.Length()) >= textLength(bytes) &&
                   static_cast<size_t>(whole.Length()) <= size);
        file.Close();
    }
    XString loaded;
    FUZZ_CHECK(loaded.LoadFile(path.c_str()) || size == 0);
    FUZZ_CHECK(static_cast<size_t>(loaded.Length()) >= textLength(bytes) &&
               static_cast<size_t>(loaded.Length()) <= size);

    // A stored text list: what was read is stored in one form and reads back the same.
    XStringArray const array = readArray(bytes);
    std::string const once = stored(array);
    XStringArray const again = readArray(once);
    FUZZ_CHECK(again == array);
    FUZZ_CHECK(stored(again) == once);

    // Lines and tokens of the text: joined again, nothing but the breaks went.
    std::string const text = bytes.substr(0, textLength(bytes));
    XStringArray lines;
    lines.addLines(text.c_str());
    size_t lineBytes = 0;
    for (int i = 0; i < lines.size(); ++i) {
        FUZZ_CHECK(lines[i].IndexOfChar('\n') < 0 && lines[i].IndexOfChar('\r') < 0);
        lineBytes += static_cast<size_t>(lines[i].Length());
    }
    size_t breaks = 0;
    for (char c : text)
        breaks += c == '\n' || c == '\r' ? 1 : 0;
    FUZZ_CHECK(lineBytes + breaks == text.size());
    XStringArray tokens;
    int const count = tokens.addTokens(text.c_str(), " ,\t", "\"");
    FUZZ_CHECK(count == tokens.size());
    size_t tokenBytes = 0;
    for (int i = 0; i < tokens.size(); ++i)
        tokenBytes += static_cast<size_t>(tokens[i].Length());
    FUZZ_CHECK(tokenBytes + static_cast<size_t>(count > 0 ? count - 1 : 0) <= text.size());
    XStringArray quoted;
    quoted.addTokens(text.c_str(), true);
    return 0;
}
