#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/Image.h"

namespace tapwell {

// The largest picture read: a side of at most this many pixels, and the
// file at most kMaxPngFileBytes long.
inline constexpr std::int32_t kMaxPngSide = 16384;
inline constexpr std::int64_t kMaxPngPixels = 64LL * 1024 * 1024;
inline constexpr std::uintmax_t kMaxPngFileBytes = std::uintmax_t{64} * 1024 * 1024;

// A picture read, or the reason it could not be: a sentence that follows
// the file's name ("is not a PNG picture ...").
struct PngRead {
    std::optional<Image> image;
    std::string problem;
};

// Reads a PNG file's bytes: every colour type (grey, grey with alpha, RGB,
// RGBA, palette) at every bit depth PNG allows (1, 2, 4, 8 and 16 bits; 16
// is cut to 8), with a transparent colour (tRNS) as alpha, every chunk's
// CRC checked and the compressed data's checksum too. Refused with a reason:
// anything that is not a PNG, a damaged or cut-short file, interlaced
// pictures, unknown critical chunks, and pictures larger than the limits.
PngRead DecodePng(std::string_view bytes);

// The picture as a PNG: 8-bit RGB when every pixel is opaque, RGBA otherwise.
std::string EncodePng(const Image& image);

// DecodePng of a file, whose problems name it: "/path/a.png is damaged: ...".
// A missing file says so.
PngRead ReadPngFile(const std::filesystem::path& file);

}  // namespace tapwell
