#!/usr/bin/env python3
"""Writes the PNG files PngTest reads: every colour type and bit depth, made
with zlib's own compression and every row filter, so the reader is tested
against files it did not write. The pixels follow Sample(), which the test
computes too. Run it from this folder; the files are committed."""
import struct
import zlib

WIDTH, HEIGHT = 7, 5


def sample(c, x, y, top):
    return (x * 37 + y * 91 + c * 53 + x * y * 7) % (top + 1)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filtered(rows, bpp):
    out = b""
    previous = bytes(len(rows[0]))
    for y, row in enumerate(rows):
        kind = y % 5
        line = bytearray()
        for i, value in enumerate(row):
            left = row[i - bpp] if i >= bpp else 0
            up = previous[i]
            upleft = previous[i - bpp] if i >= bpp else 0
            guess = [0, left, up, (left + up) // 2, paeth(left, up, upleft)][kind]
            line.append((value - guess) & 0xFF)
        out += bytes([kind]) + bytes(line)
        previous = row
    return out


def pack(values, depth):
    if depth == 8:
        return bytes(values)
    if depth == 16:
        return b"".join(struct.pack(">H", v) for v in values)
    out, acc, bits = bytearray(), 0, 0
    for v in values:
        acc = (acc << depth) | v
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def write(name, colour, depth, extra=b"", level=9, interlace=0):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    top = (1 << depth) - 1
    rows = []
    for y in range(HEIGHT):
        values = []
        for x in range(WIDTH):
            for c in range(channels):
                if colour == 3:
                    values.append(sample(0, x, y, top) % 200)
                else:
                    values.append(sample(c, x, y, top))
        rows.append(pack(values, depth))
    bpp = max(1, channels * depth // 8)
    data = zlib.compress(filtered(rows, bpp), level)
    half = len(data) // 2
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, depth, colour, 0, 0, interlace)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"tEXt", b"Comment\0fixture")
    png += extra + chunk(b"IDAT", data[:half]) + chunk(b"IDAT", data[half:]) + chunk(b"IEND", b"")
    with open(name, "wb") as f:
        f.write(png)


def palette(count):
    return chunk(b"PLTE", b"".join(bytes([i * 13 % 256, i * 29 % 256, i * 71 % 256]) for i in range(count)))


for d in (1, 2, 4, 8, 16):
    write("grey-%d.png" % d, 0, d)
for d in (8, 16):
    write("grey-alpha-%d.png" % d, 4, d)
    write("rgb-%d.png" % d, 2, d)
    write("rgba-%d.png" % d, 6, d)
for d in (1, 2, 4, 8):
    write("palette-%d.png" % d, 3, d, palette(min(1 << d, 200)))
write("palette-alpha-8.png", 3, 8, palette(200) + chunk(b"tRNS", bytes(i * 97 % 256 for i in range(100))))
write("grey-key-8.png", 0, 8, chunk(b"tRNS", struct.pack(">H", sample(0, 0, 0, 255))))
write("rgb-key-8.png", 2, 8, chunk(b"tRNS", struct.pack(">HHH", *(sample(c, 0, 0, 255) for c in range(3)))))
write("rgb-stored-8.png", 2, 8, level=0)
write("interlaced.png", 2, 8, interlace=1)
