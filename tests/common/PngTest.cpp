// PNG pictures: files of every colour type and bit depth written by zlib and
// another program's filters (tests/common/png), our own files read back, and
// damaged or hostile files refused with a reason.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/Deflate.h"
#include "common/FileIo.h"
#include "common/Png.h"
#include "helpers/TempFolder.h"

namespace tapwell::test {
namespace {

// Checks DecodePng, EncodePng, ReadPngFile and the checksum and zlib functions. The expected
// pixels of the stored fixtures are worked out again from Sample, so no decoded picture has to be
// kept beside them. Many of the bad files are put together in memory: Chunk frames data with its
// length and CRC, Header uses it for the first chunk, and ZlibDeflate packs the rows, so a case
// can choose what is wrong. A round trip ties the writer to the reader.
const std::filesystem::path kFixtures = std::filesystem::path(TAPWELL_SOURCE_DIR) / "tests/common/png";

// The pixel formula of MakePngFixtures.py.
int Sample(int c, int x, int y, int top) { return (x * 37 + y * 91 + c * 53 + x * y * 7) % (top + 1); }

std::string Bytes(const std::string& name) {
    const ReadResult read = ReadWholeFile(kFixtures / name);
    EXPECT_EQ(read.status, ReadResult::Status::Ok) << name;
    return read.bytes;
}

// Big-endian, as PNG stores its numbers: 300 becomes 00 00 01 2C. The four bytes must exist
// already, as operator[] neither grows the string nor checks the range.
void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

// A chunk as it is stored: length, type, data, CRC.
std::string Chunk(const std::string& type, const std::string& data) {
    // Zeros hold the places of the length and the CRC until both can be filled in. The length
    // counts the data alone while the CRC covers type and data, so an empty chunk still takes 12
    // bytes.
    std::string out(4, '\0');
    Put32(out, 0, static_cast<std::uint32_t>(data.size()));
    out += type + data + std::string(4, '\0');
    Put32(out, out.size() - 4, Crc32(type + data));
    return out;
}

// Bytes 10 and 11, the compression and filter methods, stay 0, the one value the PNG standard
// defines for each.
std::string Header(std::uint32_t w, std::uint32_t h, int depth, int colour, int interlace = 0) {
    std::string data(13, '\0');
    Put32(data, 0, w);
    Put32(data, 4, h);
    data[8] = static_cast<char>(depth);
    data[9] = static_cast<char>(colour);
    data[12] = static_cast<char>(interlace);
    return Chunk("IHDR", data);
}

const std::string kSignature = "\x89PNG\r\n\x1a\n";

TEST(PngTest, ReadsEveryColourTypeAndBitDepth) {
    struct Case {
        std::string file;
        int colour, depth;
    };
    const std::vector<Case> cases = {
        {"grey-1.png", 0, 1},    {"grey-2.png", 0, 2},       {"grey-4.png", 0, 4},         {"grey-8.png", 0, 8},
        {"grey-16.png", 0, 16},  {"grey-alpha-8.png", 4, 8}, {"grey-alpha-16.png", 4, 16}, {"rgb-8.png", 2, 8},
        {"rgb-16.png", 2, 16},   {"rgba-8.png", 6, 8},       {"rgba-16.png", 6, 16},       {"palette-1.png", 3, 1},
        {"palette-2.png", 3, 2}, {"palette-4.png", 3, 4},    {"palette-8.png", 3, 8},      {"rgb-stored-8.png", 2, 8},
    };
    for (const Case& c : cases) {
        const PngRead read = DecodePng(Bytes(c.file));
        ASSERT_TRUE(read.image) << c.file << ": " << read.problem;
        ASSERT_EQ(read.image->width, 7) << c.file;
        ASSERT_EQ(read.image->height, 5) << c.file;
        const int top = (1 << c.depth) - 1;
        // Brings a sample to 8 bits: 16-bit ones keep their high byte, the rest are stretched so
        // that the largest becomes 255. With 2 bits top is 3, and a sample of 2 gives 2 * 255 / 3
        // = 170.
        auto eight = [&](int v) { return c.depth == 16 ? v >> 8 : v * 255 / top; };
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                Pixel want = 0;
                if (c.colour == 0) {
                    const int g = eight(Sample(0, x, y, top));
                    want = MakePixel(g, g, g);
                } else if (c.colour == 4) {
                    const int g = eight(Sample(0, x, y, top));
                    want = MakePixel(g, g, g, eight(Sample(1, x, y, top)));
                } else if (c.colour == 2) {
                    want = MakePixel(eight(Sample(0, x, y, top)), eight(Sample(1, x, y, top)),
                                     eight(Sample(2, x, y, top)));
                } else if (c.colour == 6) {
                    want = MakePixel(eight(Sample(0, x, y, top)), eight(Sample(1, x, y, top)),
                                     eight(Sample(2, x, y, top)), eight(Sample(3, x, y, top)));
                } else {
                    // Pixel (1, 0) at depth 8: Sample gives 37, and the colour is 481 % 256 = 225,
                    // 1073 % 256 = 49, 2627 % 256 = 67. The % 200 matters at depth 8 only, as
                    // smaller depths stay below 16.
                    const int i = Sample(0, x, y, top) % 200;
                    want = MakePixel(i * 13 % 256, i * 29 % 256, i * 71 % 256);
                }
                ASSERT_EQ(read.image->At(x, y), want) << c.file << " at " << x << "," << y;
            }
        }
    }
}

TEST(PngTest, TransparencyChunksBecomeAlpha) {
    const PngRead palette = DecodePng(Bytes("palette-alpha-8.png"));
    ASSERT_TRUE(palette.image) << palette.problem;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            const int i = Sample(0, x, y, 255) % 200;
            // Entries below 100 carry an alpha, the others must come out opaque. Pixel (1, 0) has
            // index 37, so its alpha is 3589 % 256 = 5.
            EXPECT_EQ(PixelAlpha(palette.image->At(x, y)), i < 100 ? i * 97 % 256 : 255) << x << "," << y;
        }
    }
    for (const char* name : {"grey-key-8.png", "rgb-key-8.png"}) {
        const PngRead keyed = DecodePng(Bytes(name));
        ASSERT_TRUE(keyed.image) << name << ": " << keyed.problem;
        // A key makes one exact colour transparent: the first pixel has it, its neighbour does not
        // and stays opaque.
        EXPECT_EQ(PixelAlpha(keyed.image->At(0, 0)), 0) << name;
        EXPECT_EQ(PixelAlpha(keyed.image->At(1, 0)), 255) << name;
    }
}

TEST(PngTest, WhatIsWrittenReadsBackTheSame) {
    std::vector<Image> images;
    images.emplace_back(1, 1, MakePixel(1, 2, 3));
    // Must stay at index 1, where the size check at the end looks: 60000 pixels of one colour have
    // to pack into fewer than 3000 bytes.
    images.emplace_back(300, 200, MakePixel(240, 240, 240));
    Image noise(97, 61);
    std::mt19937 random(5);
    // Setting the top byte makes each pixel opaque. push_back stores a copy, so refilling noise
    // afterwards leaves this picture as it is.
    for (Pixel& p : noise.pixels) p = static_cast<Pixel>(random()) | 0xFF000000u;
    images.push_back(noise);
    for (Pixel& p : noise.pixels) p = static_cast<Pixel>(random());  // with alpha
    images.push_back(noise);
    for (const Image& image : images) {
        const std::string png = EncodePng(image);
        const PngRead read = DecodePng(png);
        ASSERT_TRUE(read.image) << read.problem;
        EXPECT_EQ(*read.image, image);
    }
    // Repeats are packed: a plain picture takes far less than its pixels.
    EXPECT_LT(EncodePng(images[1]).size(), 300u * 200u / 20u);
}

TEST(PngTest, DamagedFilesAreRefusedWithAReason) {
    const std::string good = Bytes("rgb-8.png");
    ASSERT_TRUE(DecodePng(good).image);
    struct Case {
        std::string name;
        std::string bytes;
        std::string problem;  // a part of the reason
    };
    std::string flipped = good;
    // find gives the start of the type, which is 4 bytes long, so + 6 is the third data byte. The
    // stored CRC is left alone and no longer matches.
    const std::size_t inData = good.find("IDAT") + 6;  // inside the first IDAT
    flipped[inData] = static_cast<char>(flipped[inData] ^ 0x10);
    // Six bytes after unpacking. A 5 x 5 RGB picture needs 5 * (1 + 15) = 80, which makes this too
    // little there.
    const std::string idat = Chunk("IDAT", ZlibDeflate(std::string(6, '\0')));
    const std::string end = Chunk("IEND", "");
    // A picture of 2 x 1 that unpacks to far more than its 2 rows hold.
    const std::string bomb =
        kSignature + Header(2, 1, 8, 0) + Chunk("IDAT", ZlibDeflate(std::string(1 << 20, '\0'))) + end;
    // Each row starts with a filter byte. The grey 2 x 1 bomb thus needs 3 bytes but unpacks to
    // 1048576. In "\0\5" the filter is 0 and the index 5, while PLTE "abc" has one entry; "\7\5"
    // asks for filter 7 where PNG defines 0 to 4. The length 2 is passed to std::string because
    // the zero would otherwise end the text.
    std::vector<Case> cases = {
        {"not a PNG", "GIF89a...", "is not a PNG picture"},
        {"empty", "", "is not a PNG picture"},
        {"a flipped bit", flipped, "checksum of its chunk \"IDAT\""},
        {"cut in the middle", good.substr(0, good.size() / 2), "cut short"},
        {"no end", good.substr(0, good.size() - 12), "cut short"},
        {"interlaced", Bytes("interlaced.png"), "is interlaced"},
        {"huge", kSignature + Header(100000, 100000, 8, 2) + idat + end, "larger than Tapwell reads"},
        {"no pixels", kSignature + Header(0, 5, 8, 2) + idat + end, "no pixels"},
        {"bad depth", kSignature + Header(1, 1, 3, 2) + idat + end, "is no PNG format"},
        {"header not first", kSignature + idat + Header(1, 1, 8, 2) + end, "header chunk"},
        {"unknown critical chunk", kSignature + Header(1, 1, 8, 0) + Chunk("ABCD", "") + idat + end, "\"ABCD\""},
        {"no data", kSignature + Header(1, 1, 8, 0) + end, "no picture data"},
        {"too much data", bomb, "unpacks to more"},
        {"too little data", kSignature + Header(5, 5, 8, 2) + idat + end, "cut short"},
        {"palette missing", kSignature + Header(1, 1, 8, 3) + idat + end, "palette"},
        {"index past the palette",
         kSignature + Header(1, 1, 8, 3) + Chunk("PLTE", "abc") + Chunk("IDAT", ZlibDeflate(std::string("\0\5", 2))) +
             end,
         "palette lacks"},
        {"unknown filter", kSignature + Header(1, 1, 8, 0) + Chunk("IDAT", ZlibDeflate(std::string("\7\5", 2))) + end,
         "unknown filter"},
        {"not zlib", kSignature + Header(1, 1, 8, 0) + Chunk("IDAT", "xyzw") + end, "damaged"},
    };
    for (const Case& c : cases) {
        const PngRead read = DecodePng(c.bytes);
        EXPECT_FALSE(read.image) << c.name;
        EXPECT_NE(read.problem.find(c.problem), std::string::npos) << c.name << ": " << read.problem;
    }
    // Every cut of a good file is refused, never read as something else.
    for (std::size_t length = 0; length < good.size(); ++length) {
        // The longest cut lacks just the last byte of the file.
        EXPECT_FALSE(DecodePng(good.substr(0, length)).image) << length;
    }
}

TEST(PngTest, AFileIsNamedInItsProblem) {
    TempFolder folder;
    const std::filesystem::path missing = folder.Path() / "gone.png";
    EXPECT_EQ(ReadPngFile(missing).problem, missing.string() + " is missing");
    const std::filesystem::path text = folder.Path() / "text.png";
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // it is read.
    std::ofstream(text) << "hello";
    EXPECT_EQ(ReadPngFile(text).problem, text.string() + " is not a PNG picture (it does not begin as one)");
    const std::filesystem::path picture = folder.Path() / "ok.png";
    // Binary, since text mode on some systems would rewrite the line feeds inside the PNG.
    std::ofstream(picture, std::ios::binary) << EncodePng(Image(3, 2, MakePixel(9, 8, 7)));
    const PngRead read = ReadPngFile(picture);
    ASSERT_TRUE(read.image) << read.problem;
    EXPECT_EQ(read.image->At(2, 1), MakePixel(9, 8, 7));
}

TEST(InflateTest, ChecksumsAndLimits) {
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Adler32("Wikipedia"), 0x11E60398u);
    const std::string text(100000, 'a');
    const std::string packed = ZlibDeflate(text);
    // The limit is inclusive: exactly the text's size passes, one byte less fails and gives no
    // bytes.
    EXPECT_EQ(ZlibInflate(packed, text.size()).bytes, text);
    const InflateResult cut = ZlibInflate(packed, text.size() - 1);
    EXPECT_FALSE(cut.bytes);
    EXPECT_NE(cut.problem.find("more than"), std::string::npos) << cut.problem;
    std::string wrongSum = packed;
    // A zlib stream ends with the Adler-32 of its data, so this damages the sum and leaves the
    // packed data whole.
    wrongSum.back() = static_cast<char>(wrongSum.back() ^ 1);
    EXPECT_EQ(ZlibInflate(wrongSum, text.size()).problem, "the compressed data's checksum does not match");
}

}  // namespace
}  // namespace tapwell::test
