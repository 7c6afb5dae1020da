#pragma once
// Zip archives written byte by byte for tests, so that an entry may state any inflated
// size: an honest one, or one that lies about what its compressed bytes inflate to; and
// runs of zeros deflated to a thousandth of their size, to inflate far past a bound.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

// One entry; its name is its path in the archive.
struct RawArchiveEntry
{
    std::string name;
    std::string deflated; // raw deflate data
    uint32_t statedSize;  // the inflated size the archive's headers give
};

// Raw deflate data of the bytes. Z_FINISH ends the data; Z_FULL_FLUSH leaves a block that
// ends on a byte and never looks back past its start, so that copies of it may follow.
inline std::string DeflateRaw(char const* bytes, size_t size, int flush = Z_FINISH)
{
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::string();
    std::string out(deflateBound(&z, static_cast<uLong>(size)) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
    z.avail_in = static_cast<uInt>(size);
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// Raw deflate data of a run of count zero bytes, made in a moment whatever the count: one
// MiB of zeros deflated into a block that stands alone, repeated, then an empty last block.
inline std::string DeflateZeros(uint64_t count)
{
    constexpr uint64_t kPiece = 1 << 20;
    std::string const zeros(kPiece, '\0');
    std::string const piece = DeflateRaw(zeros.data(), kPiece, Z_FULL_FLUSH);
    std::string run;
    run.reserve(static_cast<size_t>(count / kPiece + 1) * piece.size() + 64);
    for (uint64_t i = 0; i < count / kPiece; ++i)
        run += piece;
    if (count % kPiece != 0)
        run += DeflateRaw(zeros.data(), static_cast<size_t>(count % kPiece), Z_FULL_FLUSH);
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

