/*
 * Unpacks and packs zlib streams in memory and computes their checksums. Unpacking runs one
 * BitReader through the block loop of ZlibInflate and the Huffman decoders, and the growing output
 * is itself the history that repeats copy from. A Failure thrown at any depth ends up in
 * ZlibInflate, which turns it into the result's text. Packing is a single pass that sends literals
 * and repeats through BitWriter as one block of fixed codes. Both directions share the base and
 * extra-bit tables, so a change there affects reader and writer alike.
 */
#include "common/Deflate.h"

#include <array>
#include <vector>

namespace tapwell {
namespace {

// Each entry is what eight shifts make of one byte, low bit first. For n = 128 seven plain shifts
// leave 1, and the eighth gives 0xEDB88320.
std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// Indexed by symbol - 257; the extra bits are added to the base. Symbol 266 gives index 9: base 13
// and one extra bit, so a length of 13 or 14.
constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Works like the length tables: index 4 covers distances 5 and 6, and index 29 reaches 24577 +
// 8191 = 32768, the whole window.
constexpr std::uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                             33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

struct Failure {
    std::string problem;
};

// m_buffer holds m_count bits that are loaded but not yet consumed, the next one lowest, with
// zeros above them.
class BitReader {
public:
    explicit BitReader(std::string_view bytes) : m_bytes(bytes) {}
    // Loads bytes only when the request needs them, so fewer than 8 bits stay behind afterwards. A
    // count of 0 returns 0 and reads nothing, which the codes without extra bits rely on.
    std::uint32_t Bits(int count) {
        while (m_count < count) {
            if (m_at >= m_bytes.size()) throw Failure{"the compressed data ends early"};
            m_buffer |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_bytes[m_at++])) << m_count;
            m_count += 8;
        }
        const std::uint32_t value = static_cast<std::uint32_t>(m_buffer & ((std::uint64_t{1} << count) - 1));
        m_buffer >>= count;
        m_count -= count;
        return value;
    }
    void AlignToByte() {
        m_buffer >>= m_count % 8;
        m_count -= m_count % 8;
    }
    // The byte position after what has been read, once aligned.
    std::size_t BytePosition() const { return m_at - static_cast<std::size_t>(m_count / 8); }
    // Drops the buffered bits too, since they belong to the old position.
    void SkipTo(std::size_t at) {
        m_at = at;
        m_buffer = 0;
        m_count = 0;
    }
    std::size_t Size() const { return m_bytes.size(); }
    std::string_view Bytes() const { return m_bytes; }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
    std::uint64_t m_buffer = 0;
    int m_count = 0;
};

// A canonical Huffman code, decoded bit by bit over the counts per length.
class Huffman {
public:
    // Sorts the symbols by code length and then by value, which is all a canonical code needs.
    // Lengths {2, 1, 3, 3} give m_symbols {1, 0, 2, 3}, for the codes 10, 0, 110 and 111.
    Huffman(const std::uint8_t* lengths, int symbols) {
        m_counts.fill(0);
        for (int s = 0; s < symbols; ++s) ++m_counts[lengths[s]];
        // Length 0 marks an unused symbol, which has no code and must not count as one.
        m_counts[0] = 0;
        // Counts the codes still free at each length. Three codes of length 1 would leave 2 - 3 =
        // -1, so the set is refused before it can make decoding ambiguous.
        int left = 1;
        for (int len = 1; len <= 15; ++len) {
            left <<= 1;
            left -= m_counts[len];
            if (left < 0) throw Failure{"a Huffman code has too many codes"};
        }
        std::array<std::uint16_t, 16> offsets{};
        for (int len = 1; len < 15; ++len) offsets[len + 1] = static_cast<std::uint16_t>(offsets[len] + m_counts[len]);
        m_symbols.assign(static_cast<std::size_t>(symbols), 0);
        for (int s = 0; s < symbols; ++s) {
            if (lengths[s] != 0) m_symbols[offsets[lengths[s]]++] = static_cast<std::uint16_t>(s);
        }
        m_incomplete = left > 0;
        m_used = 0;
        for (int len = 1; len <= 15; ++len) m_used += m_counts[len];
    }
    // An incomplete code is allowed only with a single code in it (RFC 1951, 3.2.7).
    bool Acceptable() const { return !m_incomplete || m_used <= 1; }
    // `first` is the lowest code of the current length and `index` its place in m_symbols. With
    // the lengths {2, 1, 3, 3}, the bits 110 pass lengths 1 and 2, arrive at length 3 with code 6,
    // first 6 and index 2, and give symbol 2.
    int Decode(BitReader& in) const {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= 15; ++len) {
            code |= static_cast<int>(in.Bits(1));
            const int count = m_counts[len];
            if (code - count < first)
                return m_symbols[static_cast<std::size_t>(index) + static_cast<std::size_t>(code - first)];
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        throw Failure{"a code is not in its Huffman table"};
    }

private:
    std::array<std::uint16_t, 16> m_counts{};
    std::vector<std::uint16_t> m_symbols;
    bool m_incomplete = false;
    int m_used = 0;
};

// Appends to the output of the earlier blocks, so a repeat may reach back into them. The size
// limit is tested before bytes are added, so `out` does not grow past maxBytes.
void InflateBlockData(BitReader& in, const Huffman& literals, const Huffman& distances, std::string& out,
                      std::size_t maxBytes) {
    for (;;) {
        const int symbol = literals.Decode(in);
        if (symbol < 256) {
            if (out.size() >= maxBytes) throw Failure{"it unpacks to more than the picture can hold"};
            out.push_back(static_cast<char>(symbol));
            continue;
        }
        if (symbol == 256) return;
        const int li = symbol - 257;
        if (li >= 29) throw Failure{"a length code is out of range"};
        // The extra length bits stand before the distance code in the stream, so they must be read
        // first.
        const std::size_t length = kLengthBase[li] + in.Bits(kLengthExtra[li]);
        const int di = distances.Decode(in);
        if (di >= 30) throw Failure{"a distance code is out of range"};
        const std::size_t distance = kDistanceBase[di] + in.Bits(kDistanceExtra[di]);
        if (distance > out.size()) throw Failure{"a repeat reaches back before the start"};
        if (out.size() + length > maxBytes) throw Failure{"it unpacks to more than the picture can hold"};
        const std::size_t from = out.size() - distance;
        // Copies byte by byte because a repeat may overlap its own output: distance 1 and length 4
        // after "a" append "aaaa", reading bytes this loop has just written.
        for (std::size_t i = 0; i < length; ++i) out.push_back(out[from + i]);
    }
}

void InflateDynamic(BitReader& in, std::string& out, std::size_t maxBytes) {
    const int literalCount = static_cast<int>(in.Bits(5)) + 257;
    const int distanceCount = static_cast<int>(in.Bits(5)) + 1;
    const int codeCount = static_cast<int>(in.Bits(4)) + 4;
    // The five-bit fields can reach 288 and 32, more than `lengths` below is sized for.
    if (literalCount > 286 || distanceCount > 30) throw Failure{"a block has too many codes"};
    static constexpr int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    std::uint8_t codeLengths[19] = {};
    // Lengths not sent stay 0, so those symbols have no code.
    for (int i = 0; i < codeCount; ++i) codeLengths[kOrder[i]] = static_cast<std::uint8_t>(in.Bits(3));
    const Huffman lengthCode(codeLengths, 19);
    if (!lengthCode.Acceptable()) throw Failure{"a Huffman code is incomplete"};
    // Both tables are read as one run, since a repeat may start in the literal lengths and end in
    // the distance lengths.
    std::uint8_t lengths[286 + 30] = {};
    int at = 0;
    while (at < literalCount + distanceCount) {
        const int symbol = lengthCode.Decode(in);
        if (symbol < 16) {
            lengths[at++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        // Stays 0 for symbols 17 and 18, which stand for runs of unused symbols; 18 covers 11 to
        // 138 of them.
        std::uint8_t value = 0;
        int repeat = 0;
        if (symbol == 16) {
            if (at == 0) throw Failure{"a length repeat has nothing before it"};
            value = lengths[at - 1];
            repeat = 3 + static_cast<int>(in.Bits(2));
        } else if (symbol == 17) {
            repeat = 3 + static_cast<int>(in.Bits(3));
        } else {
            repeat = 11 + static_cast<int>(in.Bits(7));
        }
        // Tested before the run is written, which keeps `at` inside the array.
        if (at + repeat > literalCount + distanceCount) throw Failure{"code lengths run past their table"};
        while (repeat-- > 0) lengths[at++] = value;
    }
    // Symbol 256 is the only regular way out of InflateBlockData.
    if (lengths[256] == 0) throw Failure{"a block has no end code"};
    const Huffman literals(lengths, literalCount);
    // All distance lengths may be 0 in a block of literals only. Acceptable lets that pass, and a
    // repeat in such a block then fails in Decode.
    const Huffman distances(lengths + literalCount, distanceCount);
    if (!literals.Acceptable() || !distances.Acceptable()) throw Failure{"a Huffman code is incomplete"};
    InflateBlockData(in, literals, distances, out, maxBytes);
}

// Built once, on first use. Symbols 286 and 287 are there only to complete the code;
// InflateBlockData refuses them as out of range.
const Huffman& FixedLiterals() {
    static const Huffman kCode = [] {
        std::uint8_t lengths[288];
        for (int i = 0; i < 144; ++i) lengths[i] = 8;
        for (int i = 144; i < 256; ++i) lengths[i] = 9;
        for (int i = 256; i < 280; ++i) lengths[i] = 7;
        for (int i = 280; i < 288; ++i) lengths[i] = 8;
        return Huffman(lengths, 288);
    }();
    return kCode;
}

// Thirty of the 32 five-bit codes are used, so this code is incomplete and Acceptable is not
// asked; the two spare codes fail in Decode.
const Huffman& FixedDistances() {
    static const Huffman kCode = [] {
        std::uint8_t lengths[30];
        for (std::uint8_t& l : lengths) l = 5;
        return Huffman(lengths, 30);
    }();
    return kCode;
}

// Writes bits least significant first, as deflate packs them.
class BitWriter {
public:
    // `value` must fit in `count` bits: nothing masks it, and higher bits would spill into what is
    // written next.
    void Bits(std::uint32_t value, int count) {
        m_buffer |= static_cast<std::uint64_t>(value) << m_count;
        m_count += count;
        while (m_count >= 8) {
            out.push_back(static_cast<char>(m_buffer & 0xFF));
            m_buffer >>= 8;
            m_count -= 8;
        }
    }
    // A Huffman code goes most significant bit first.
    void Code(std::uint32_t code, int length) {
        // Bits sends the lowest bit first, so the code is mirrored: 110 becomes 011.
        std::uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
        Bits(reversed, length);
    }
    // Pads the last byte with zeros, so that whole bytes can then be appended to `out` directly.
    void Flush() {
        if (m_count > 0) Bits(0, 8 - m_count);
    }
    std::string out;

private:
    std::uint64_t m_buffer = 0;
    int m_count = 0;
};

// Computes the same codes that FixedLiterals derives from its lengths, so the ranges of the two
// must agree. 'A' (65) becomes 0x71 in 8 bits.
void FixedLiteral(BitWriter& w, int symbol) {
    if (symbol < 144) {
        w.Code(static_cast<std::uint32_t>(0x30 + symbol), 8);
    } else if (symbol < 256) {
        w.Code(static_cast<std::uint32_t>(0x190 + symbol - 144), 9);
    } else if (symbol < 280) {
        w.Code(static_cast<std::uint32_t>(symbol - 256), 7);
    } else {
        w.Code(static_cast<std::uint32_t>(0xC0 + symbol - 280), 8);
    }
}

// Needs a length of 3 to 258 and a distance of 1 to 32768; smaller values would run the searches
// below index 0. Length 14 at distance 6 becomes symbol 266 with extra bit 1, then distance code 4
// with extra bit 1.
void FixedRepeat(BitWriter& w, std::size_t length, std::size_t distance) {
    int li = 28;
    while (kLengthBase[li] > length) --li;
    FixedLiteral(w, 257 + li);
    w.Bits(static_cast<std::uint32_t>(length - kLengthBase[li]), kLengthExtra[li]);
    int di = 29;
    while (kDistanceBase[di] > distance) --di;
    w.Code(static_cast<std::uint32_t>(di), 5);
    w.Bits(static_cast<std::uint32_t>(distance - kDistanceBase[di]), kDistanceExtra[di]);
}

}  // namespace

// The inversion on entry undoes the one on exit, so passing in the previous result continues the
// same checksum over data that comes in pieces.
std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc) {
    static const std::array<std::uint32_t, 256> kTable = MakeCrcTable();
    crc = ~crc;
    for (char ch : bytes) crc = kTable[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Empty input gives 1, and "a" gives 0x00620062, both sums being 98.
std::uint32_t Adler32(std::string_view bytes) {
    std::uint32_t a = 1, b = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // 5552 bytes at most before the sums could overflow 32 bits.
        const std::size_t end = std::min(bytes.size(), at + 5552);
        for (; at < end; ++at) {
            a += static_cast<unsigned char>(bytes[at]);
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return (b << 16) | a;
}

// Only Failure is caught, so running out of memory still reaches the caller as an exception. On
// failure the bytes unpacked so far are dropped.
InflateResult ZlibInflate(std::string_view stream, std::size_t maxBytes) {
    try {
        if (stream.size() < 2) throw Failure{"the compressed data ends early"};
        const auto cmf = static_cast<unsigned char>(stream[0]);
        const auto flg = static_cast<unsigned char>(stream[1]);
        if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7) throw Failure{"it is not compressed by deflate"};
        if (((cmf << 8) | flg) % 31 != 0) throw Failure{"the compressed data's header is damaged"};
        if (flg & 0x20) throw Failure{"the compressed data asks for a preset dictionary"};
        BitReader in(stream.substr(2));
        std::string out;
        bool last = false;
        while (!last) {
            last = in.Bits(1) != 0;
            const std::uint32_t type = in.Bits(2);
            if (type == 0) {
                // A stored block's length fields start on a byte boundary; the bits left in the
                // current byte are padding.
                in.AlignToByte();
                const std::uint32_t len = in.Bits(16);
                const std::uint32_t nlen = in.Bits(16);
                if ((len ^ 0xFFFFu) != nlen) throw Failure{"a stored block's length is damaged"};
                // The 32 bits just read began on a boundary, so this is the first data byte, and
                // the block can be copied without going through the bit buffer.
                const std::size_t at = in.BytePosition();
                if (at + len > in.Size()) throw Failure{"the compressed data ends early"};
                if (out.size() + len > maxBytes) throw Failure{"it unpacks to more than the picture can hold"};
                out.append(in.Bytes().substr(at, len));
                in.SkipTo(at + len);
            } else if (type == 1) {
                InflateBlockData(in, FixedLiterals(), FixedDistances(), out, maxBytes);
            } else if (type == 2) {
                InflateDynamic(in, out, maxBytes);
            } else {
                throw Failure{"a block has an unknown type"};
            }
        }
        // The checksum follows on the next byte boundary, highest byte first.
        in.AlignToByte();
        const std::size_t at = in.BytePosition();
        if (at + 4 > in.Size()) throw Failure{"the compressed data's checksum is missing"};
        std::uint32_t stored = 0;
        for (int i = 0; i < 4; ++i) stored = (stored << 8) | static_cast<unsigned char>(in.Bytes()[at + i]);
        if (stored != Adler32(out)) throw Failure{"the compressed data's checksum does not match"};
        return {std::move(out), {}};
    } catch (const Failure& failure) {
        return {std::nullopt, failure.problem};
    }
}

// Takes the first repeat the hash offers and looks no further. Empty input still gives a valid
// stream: header, end code and checksum.
std::string ZlibDeflate(std::string_view bytes) {
    BitWriter w;
    // The two header bytes must form a multiple of 31: 0x7801 is 31 * 991.
    w.out.push_back(static_cast<char>(0x78));
    w.out.push_back(static_cast<char>(0x01));
    w.Bits(1, 1);  // one block, the last
    w.Bits(1, 2);  // fixed Huffman codes
    constexpr int kHashBits = 15;
    constexpr std::size_t kWindow = 32768;
    // Holds the latest position for each hash value, or -1 for none; an older position with the
    // same hash is forgotten.
    std::vector<std::int64_t> head(std::size_t{1} << kHashBits, -1);
    auto hash = [&](std::size_t at) {
        const std::uint32_t v = static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8 |
                                static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16;
        return (v * 2654435761u) >> (32 - kHashBits);
    };
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t length = 0, distance = 0;
        if (at + 3 <= bytes.size()) {
            const std::uint32_t h = hash(at);
            // Read before the slot is overwritten, or the position would find itself at distance
            // 0.
            const std::int64_t candidate = head[h];
            head[h] = static_cast<std::int64_t>(at);
            if (candidate >= 0 && at - static_cast<std::size_t>(candidate) <= kWindow) {
                const auto from = static_cast<std::size_t>(candidate);
                // Different bytes can share a hash, so the bytes themselves are compared. The
                // match may run past `at`: "aaaaaa" becomes one literal and a repeat of length 5
                // at distance 1.
                while (length < 258 && at + length < bytes.size() && bytes[from + length] == bytes[at + length]) {
                    ++length;
                }
                distance = at - from;
            }
        }
        if (length >= 3) {
            FixedRepeat(w, length, distance);
            // Enters the positions the repeat skips, so that later matches can start inside it.
            // Position `at` is already in, and the last two bytes are too few to hash.
            for (std::size_t i = 1; i < length && at + i + 3 <= bytes.size(); ++i) {
                head[hash(at + i)] = static_cast<std::int64_t>(at + i);
            }
            at += length;
        } else {
            FixedLiteral(w, static_cast<unsigned char>(bytes[at]));
            ++at;
        }
    }
    // The end code, the padding and the checksum must come in this order, as ZlibInflate reads
    // them.
    FixedLiteral(w, 256);
    w.Flush();
    const std::uint32_t adler = Adler32(bytes);
    for (int shift = 24; shift >= 0; shift -= 8) w.out.push_back(static_cast<char>((adler >> shift) & 0xFF));
    return std::move(w.out);
}

}  // namespace tapwell
