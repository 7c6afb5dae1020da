#pragma once
// A private system folder for resource tests. Files are described once; the folder then
// holds them either loose or packed into "System.rsc" (and nothing else), so one fixture
// checks that both ways find the same resources. Pictures are small solid PNGs whose
// colour tells which file was read.

#include "ViewCaches.h"
#include "tests/runtime/FileTestFolder.h"

#include "foundation/XLog.h"
#include "gui/views/resources/ResourcePack.h"

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum class ResourceForm { Loose, Archive };

// Names the cases of a test run once per form.
inline std::string ResourceFormName(::testing::TestParamInfo<ResourceForm> const& form)
{
    return form.param == ResourceForm::Loose ? "Loose" : "Archive";
}

class ResourceFolder
{
public:
    ResourceFolder() : m_System(m_Temp / "System")
    {
        juce::File(m_System).createDirectory();
        m_Previous = GetSystemFolder();
        SetSystemFolder(m_System.c_str());
    }
    ~ResourceFolder() { SetSystemFolder(m_Previous.c_str()); }

    std::string const& System() const { return m_System; }

    // A w x h picture of one colour at a path relative to the system folder.
    void AddPicture(std::string const& path, juce::Colour colour, int w = 4, int h = 4)
    {
        juce::Image image(juce::Image::ARGB, w, h, false);
        image.clear(image.getBounds(), colour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream(image, out);
        m_Files.emplace_back(path, std::string(static_cast<char const*>(out.getData()), out.getDataSize()));
    }
    void AddText(std::string const& path, std::string const& text) { m_Files.emplace_back(path, text); }

    // Writes the files below the system folder, or only their archive.
    void Write(ResourceForm form)
    {
        juce::File const root(m_System);
        juce::File const staging = form == ResourceForm::Loose ? root : juce::File(m_Temp / "staging");
        for (auto const& [path, bytes] : m_Files) {
            juce::File const file = staging.getChildFile(path);
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE(file.replaceWithData(bytes.data(), bytes.size())) << path;
        }
        if (form == ResourceForm::Archive) {
            ASSERT_TRUE(PackResourceFolder(staging, root.getChildFile("System.rsc")));
        }
    }

private:
    TempFolder m_Temp;
    std::string m_System;
    std::string m_Previous;
    std::vector<std::pair<std::string, std::string>> m_Files;
};

// Archives written byte by byte, so that an entry may state any inflated size: an honest
// one, or one that lies about what its compressed bytes inflate to.
struct RawArchiveEntry
{
    std::string name;
    std::string deflated; // raw deflate data
    uint32_t statedSize;  // the inflated size the archive's headers give
};

// Raw deflate data of a run of count zero bytes, made in a moment whatever the count: one
// MiB of zeros deflated into a block that stands alone, repeated, then an empty last block.
inline std::string DeflateZeros(uint64_t count)
{
    constexpr uint64_t kPiece = 1 << 20;
    std::string const zeros(kPiece, '\0');
    auto deflated = [&](size_t size) {
        z_stream z{};
        std::string out(size / 100 + 256, '\0');
        if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            return std::string();
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = static_cast<uInt>(size);
        z.next_out = reinterpret_cast<Bytef*>(&out[0]);
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FULL_FLUSH); // byte-aligned, and nothing after it looks back past it
        out.resize(out.size() - z.avail_out);
        deflateEnd(&z);
        return out;
    };
    std::string const piece = deflated(kPiece);
    std::string run;
    run.reserve(static_cast<size_t>(count / kPiece + 1) * piece.size() + 64);
    for (uint64_t i = 0; i < count / kPiece; ++i)
        run += piece;
    if (count % kPiece != 0)
        run += deflated(static_cast<size_t>(count % kPiece));
    return run + std::string("\x01\x00\x00\xff\xff", 5); // a last stored block of no bytes
}

// A zip archive of deflated entries (no checksums: the reader checks none).
inline std::string BuildRawArchive(std::vector<RawArchiveEntry> const& entries)
{
    std::string archive;
    std::string directory;
    auto put = [](std::string& to, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            to += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    for (RawArchiveEntry const& e : entries) {
        auto const offset = static_cast<uint32_t>(archive.size());
        auto const nameLength = static_cast<uint32_t>(e.name.size());
        auto const compressed = static_cast<uint32_t>(e.deflated.size());
        put(archive, 0x04034b50, 4);
        for (uint32_t v : {20u, 0u, 8u, 0u, 0u})
            put(archive, v, 2); // version, flags, deflated, time, date
        put(archive, 0, 4);     // checksum
        put(archive, compressed, 4);
        put(archive, e.statedSize, 4);
        put(archive, nameLength, 2);
        put(archive, 0, 2);
        archive += e.name + e.deflated;

        put(directory, 0x02014b50, 4);
        for (uint32_t v : {20u, 20u, 0u, 8u, 0u, 0u})
            put(directory, v, 2); // made by, needed, flags, deflated, time, date
        put(directory, 0, 4);
        put(directory, compressed, 4);
        put(directory, e.statedSize, 4);
        for (uint32_t v : {nameLength, 0u, 0u, 0u, 0u})
            put(directory, v, 2); // name, extra, comment, disk, internal attributes
        put(directory, 0, 4);     // external attributes
        put(directory, offset, 4);
        directory += e.name;
    }
    auto const directoryOffset = static_cast<uint32_t>(archive.size());
    archive += directory;
    put(archive, 0x06054b50, 4);
    for (uint32_t v : {0u, 0u, static_cast<uint32_t>(entries.size()), static_cast<uint32_t>(entries.size())})
        put(archive, v, 2);
    put(archive, static_cast<uint32_t>(directory.size()), 4);
    put(archive, directoryOffset, 4);
    put(archive, 0, 2);
    return archive;
}

// Lines the framework's log receives while one lives.
class CapturedLog
{
public:
    CapturedLog() : m_Path(m_Temp / "log.txt")
    {
        m_Log = OpenLog(kFileLog, m_Path.c_str(), true);
        m_Previous = gActiveLog.load();
        SetActiveLog(m_Log);
    }
    ~CapturedLog()
    {
        SetActiveLog(m_Previous);
        CloseLog(m_Log);
    }
    std::string Text() const { return TempFolder::Read(m_Path); }

private:
    TempFolder m_Temp;
    std::string m_Path;
    ILog* m_Log = nullptr;
    ILog* m_Previous = nullptr;
};
