#include "common/Png.h"

#include <cstdlib>
#include <vector>

#include "common/Deflate.h"
#include "common/FileIo.h"

namespace tapwell {
namespace {

constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

void AppendBigEndian32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

PngRead Refused(std::string problem) { return {std::nullopt, std::move(problem)}; }

int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Undoes the filters of each row in place; false for an unknown filter type.
bool Unfilter(std::string& data, std::size_t rowBytes, std::int32_t rows, std::size_t pixelBytes) {
    auto* bytes = reinterpret_cast<unsigned char*>(data.data());
    const unsigned char* previous = nullptr;
    for (std::int32_t y = 0; y < rows; ++y) {
        unsigned char* row = bytes + static_cast<std::size_t>(y) * (rowBytes + 1);
        const int filter = row[0];
        unsigned char* line = row + 1;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const int left = i >= pixelBytes ? line[i - pixelBytes] : 0;
            const int up = previous ? previous[i] : 0;
            const int upLeft = previous && i >= pixelBytes ? previous[i - pixelBytes] : 0;
            int add = 0;
            switch (filter) {
                case 0: break;
                case 1: add = left; break;
                case 2: add = up; break;
                case 3: add = (left + up) / 2; break;
                case 4: add = Paeth(left, up, upLeft); break;
                default: return false;
            }
            line[i] = static_cast<unsigned char>(line[i] + add);
        }
        previous = line;
    }
    return true;
}

}  // namespace

PngRead DecodePng(std::string_view bytes) {
    if (!bytes.starts_with(kSignature)) return Refused("is not a PNG picture (it does not begin as one)");
    std::size_t at = kSignature.size();
    bool header = false, ended = false;
    std::int32_t width = 0, height = 0;
    int depth = 0, colourType = 0;
    std::vector<Pixel> palette;
    std::optional<std::uint16_t> transparentGrey;
    std::optional<std::uint16_t> transparentRgb[3];
    std::vector<unsigned char> paletteAlpha;
    std::string compressed;
    while (!ended) {
        if (at + 12 > bytes.size()) return Refused("is cut short (it ends before its last chunk)");
        const std::uint32_t length = BigEndian32(bytes, at);
        if (length > 0x7FFFFFFFu || length > bytes.size() - at - 12) {
            return Refused("is cut short or damaged (a chunk is longer than the file)");
        }
        const std::string_view type = bytes.substr(at + 4, 4);
        const std::string_view data = bytes.substr(at + 8, length);
        if (Crc32(bytes.substr(at + 4, 4 + length)) != BigEndian32(bytes, at + 8 + length)) {
            return Refused("is damaged (the checksum of its chunk \"" + std::string(type) + "\" does not match)");
        }
        at += 12 + length;
        for (char ch : type) {
            if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))) {
                return Refused("is damaged (a chunk's name is not four letters)");
            }
        }
        if (!header && type != "IHDR") return Refused("is damaged (it does not begin with its header chunk)");
        if (type == "IHDR") {
            if (header) return Refused("is damaged (it has two header chunks)");
            if (length != 13) return Refused("is damaged (its header chunk has the wrong length)");
            header = true;
            const std::uint32_t w = BigEndian32(data, 0), h = BigEndian32(data, 4);
            depth = static_cast<unsigned char>(data[8]);
            colourType = static_cast<unsigned char>(data[9]);
            const int compression = static_cast<unsigned char>(data[10]);
            const int filterMethod = static_cast<unsigned char>(data[11]);
            const int interlace = static_cast<unsigned char>(data[12]);
            if (w == 0 || h == 0) return Refused("is damaged (it has no pixels)");
            if (w > static_cast<std::uint32_t>(kMaxPngSide) || h > static_cast<std::uint32_t>(kMaxPngSide) ||
                static_cast<std::int64_t>(w) * h > kMaxPngPixels) {
                return Refused("is " + std::to_string(w) + " x " + std::to_string(h) +
                               " pixels, larger than Tapwell reads (a side of at most " + std::to_string(kMaxPngSide) +
                               " pixels)");
            }
            width = static_cast<std::int32_t>(w);
            height = static_cast<std::int32_t>(h);
            const bool depthFits =
                (colourType == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)) ||
                (colourType == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
                ((colourType == 2 || colourType == 4 || colourType == 6) && (depth == 8 || depth == 16));
            if (!depthFits) {
                return Refused("is damaged (colour type " + std::to_string(colourType) + " with " +
                               std::to_string(depth) + " bits is no PNG format)");
            }
            if (compression != 0 || filterMethod != 0) return Refused("is damaged (unknown compression or filtering)");
            if (interlace == 1) {
                return Refused("is interlaced, which Tapwell does not read; save it again without interlacing");
            }
            if (interlace != 0) return Refused("is damaged (unknown interlace method)");
        } else if (type == "PLTE") {
            if (length % 3 != 0 || length == 0 || length / 3 > 256) {
                return Refused("is damaged (its palette has the wrong length)");
            }
            palette.clear();
            for (std::size_t i = 0; i < length; i += 3) {
                palette.push_back(MakePixel(static_cast<unsigned char>(data[i]),
                                            static_cast<unsigned char>(data[i + 1]),
                                            static_cast<unsigned char>(data[i + 2])));
            }
        } else if (type == "tRNS") {
            if (colourType == 3) {
                paletteAlpha.assign(data.begin(), data.end());
            } else if (colourType == 0 && length == 2) {
                transparentGrey = static_cast<std::uint16_t>(static_cast<unsigned char>(data[0]) << 8 |
                                                             static_cast<unsigned char>(data[1]));
            } else if (colourType == 2 && length == 6) {
                for (int c = 0; c < 3; ++c) {
                    transparentRgb[c] = static_cast<std::uint16_t>(
                        static_cast<unsigned char>(data[2 * static_cast<std::size_t>(c)]) << 8 |
                        static_cast<unsigned char>(data[2 * static_cast<std::size_t>(c) + 1]));
                }
            }
        } else if (type == "IDAT") {
            if (compressed.size() + length > kMaxPngFileBytes) return Refused("is larger than Tapwell reads");
            compressed.append(data);
        } else if (type == "IEND") {
            ended = true;
        } else if (type[0] >= 'A' && type[0] <= 'Z') {
            return Refused("has a part Tapwell does not know (chunk \"" + std::string(type) + "\")");
        }
    }
    if (colourType == 3 && palette.empty()) return Refused("is damaged (its colours need a palette it lacks)");
    if (compressed.empty()) return Refused("is damaged (it has no picture data)");

    const int channels = colourType == 0 ? 1 : colourType == 2 ? 3 : colourType == 3 ? 1 : colourType == 4 ? 2 : 4;
    const std::size_t bitsPerPixel = static_cast<std::size_t>(channels) * static_cast<std::size_t>(depth);
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bitsPerPixel + 7) / 8;
    const std::size_t expected = (rowBytes + 1) * static_cast<std::size_t>(height);
    InflateResult inflated = ZlibInflate(compressed, expected);
    if (!inflated.bytes) return Refused("is damaged (" + inflated.problem + ")");
    std::string& raw = *inflated.bytes;
    if (raw.size() < expected) return Refused("is damaged (its picture data is cut short)");
    if (!Unfilter(raw, rowBytes, height, std::max<std::size_t>(1, bitsPerPixel / 8))) {
        return Refused("is damaged (a row has an unknown filter)");
    }

    Image image(width, height);
    const int maxLevel = (1 << depth) - 1;
    for (std::int32_t y = 0; y < height; ++y) {
        const auto* line =
            reinterpret_cast<const unsigned char*>(raw.data()) + static_cast<std::size_t>(y) * (rowBytes + 1) + 1;
        // Sample number i of the row, as stored (before scaling to 8 bits).
        auto sample = [&](std::size_t i) -> int {
            if (depth == 8) return line[i];
            if (depth == 16) return line[2 * i] << 8 | line[2 * i + 1];
            const std::size_t bit = i * static_cast<std::size_t>(depth);
            return (line[bit / 8] >> (8 - depth - static_cast<int>(bit % 8))) & maxLevel;
        };
        auto eight = [&](int value) { return depth == 16 ? value >> 8 : depth == 8 ? value : value * 255 / maxLevel; };
        for (std::int32_t x = 0; x < width; ++x) {
            const std::size_t first = static_cast<std::size_t>(x) * static_cast<std::size_t>(channels);
            Pixel p = 0;
            if (colourType == 0) {
                const int g = sample(first);
                p = MakePixel(eight(g), eight(g), eight(g), transparentGrey && *transparentGrey == g ? 0 : 255);
            } else if (colourType == 2) {
                const int r = sample(first), g = sample(first + 1), b = sample(first + 2);
                const bool clear =
                    transparentRgb[0] && *transparentRgb[0] == r && *transparentRgb[1] == g && *transparentRgb[2] == b;
                p = MakePixel(eight(r), eight(g), eight(b), clear ? 0 : 255);
            } else if (colourType == 3) {
                const int index = sample(first);
                if (static_cast<std::size_t>(index) >= palette.size()) {
                    return Refused("is damaged (a pixel names a colour its palette lacks)");
                }
                const int alpha = static_cast<std::size_t>(index) < paletteAlpha.size() ? paletteAlpha[index] : 255;
                p = (palette[static_cast<std::size_t>(index)] & 0x00FFFFFFu) | static_cast<Pixel>(alpha) << 24;
            } else if (colourType == 4) {
                const int g = eight(sample(first));
                p = MakePixel(g, g, g, eight(sample(first + 1)));
            } else {
                p = MakePixel(eight(sample(first)), eight(sample(first + 1)), eight(sample(first + 2)),
                              eight(sample(first + 3)));
            }
            image.At(x, y) = p;
        }
    }
    return {std::move(image), {}};
}

std::string EncodePng(const Image& image) {
    bool opaque = true;
    for (Pixel p : image.pixels) opaque = opaque && PixelAlpha(p) == 255;
    const int channels = opaque ? 3 : 4;
    std::string raw;
    raw.reserve((static_cast<std::size_t>(image.width) * channels + 1) * static_cast<std::size_t>(image.height));
    for (std::int32_t y = 0; y < image.height; ++y) {
        raw.push_back('\0');  // no filter
        for (std::int32_t x = 0; x < image.width; ++x) {
            const Pixel p = image.At(x, y);
            raw.push_back(static_cast<char>(PixelRed(p)));
            raw.push_back(static_cast<char>(PixelGreen(p)));
            raw.push_back(static_cast<char>(PixelBlue(p)));
            if (!opaque) raw.push_back(static_cast<char>(PixelAlpha(p)));
        }
    }
    std::string out(kSignature);
    auto chunk = [&out](std::string_view type, std::string_view data) {
        AppendBigEndian32(out, static_cast<std::uint32_t>(data.size()));
        const std::size_t typeAt = out.size();
        out.append(type);
        out.append(data);
        AppendBigEndian32(out, Crc32(std::string_view(out).substr(typeAt)));
    };
    std::string header;
    AppendBigEndian32(header, static_cast<std::uint32_t>(image.width));
    AppendBigEndian32(header, static_cast<std::uint32_t>(image.height));
    header += {'\x08', opaque ? '\x02' : '\x06', '\0', '\0', '\0'};
    chunk("IHDR", header);
    chunk("IDAT", ZlibDeflate(raw));
    chunk("IEND", "");
    return out;
}

PngRead ReadPngFile(const std::filesystem::path& file) {
    const ReadResult read = ReadWholeFile(file, kMaxPngFileBytes);
    const std::string name = file.string();
    switch (read.status) {
        case ReadResult::Status::Missing: return Refused(name + " is missing");
        case ReadResult::Status::Failed: return Refused(name + " cannot be read: " + read.reason);
        case ReadResult::Status::TooLarge:
            return Refused(name + " is larger than Tapwell reads (" +
                           std::to_string(kMaxPngFileBytes / (std::uintmax_t{1024} * 1024)) + " MB at most)");
        case ReadResult::Status::Ok: break;
    }
    PngRead result = DecodePng(read.bytes);
    if (!result.image) result.problem = name + " " + result.problem;
    return result;
}

}  // namespace tapwell
