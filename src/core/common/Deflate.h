#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tapwell {

// The CRC-32 of PNG chunks and zip files (polynomial 0xEDB88320), carried on
// from `crc` (0 to start).
std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc = 0);
// The Adler-32 of a zlib stream.
std::uint32_t Adler32(std::string_view bytes);

// What came of unpacking a zlib stream: the bytes, or why they could not be had.
struct InflateResult {
    std::optional<std::string> bytes;
    std::string problem;  // "a Huffman code is incomplete", ... when bytes is empty
};

// Unpacks a zlib stream (RFC 1950 around RFC 1951: stored, fixed and
// dynamic Huffman blocks), checking its Adler-32. Refuses a stream that
// would unpack to more than `maxBytes`, without unpacking more than that.
// Bytes after the stream's end are allowed.
InflateResult ZlibInflate(std::string_view stream, std::size_t maxBytes);

// Packs bytes into a zlib stream of fixed-Huffman blocks, with repeats found
// by a small hash of three bytes.
std::string ZlibDeflate(std::string_view bytes);

}  // namespace tapwell
