"""Decodes a PNG file into 8-bit RGBA pixels, rows top to bottom: the form of the window icon.

Covers what the PNG standard allows: every colour type (grey, RGB, palette, grey + alpha,
RGBA), every bit depth (16-bit samples keep their high byte), the five row filters, Adam7
interlacing, and tRNS transparency. Colour-space chunks are ignored, as the window icon
carries raw sample values.
"""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"

# colour type -> (samples per pixel, allowed bit depths)
COLOUR_TYPES = {0: (1, (1, 2, 4, 8, 16)), 2: (3, (8, 16)), 3: (1, (1, 2, 4, 8)),
                4: (2, (8, 16)), 6: (4, (8, 16))}

# Adam7 passes: first column, first row, column step, row step
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]


class PngError(Exception):
    pass


class Image:
    def __init__(self, width, height, rgba):
        self.width, self.height, self.rgba = width, height, rgba


def _chunks(data):
    if not data.startswith(SIGNATURE):
        raise PngError("not a PNG file")
    pos = len(SIGNATURE)
    while pos + 12 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length or pos + 12 + length > len(data):
            raise PngError(f"chunk {kind!r} is cut short")
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise PngError(f"chunk {kind!r} fails its CRC")
        yield kind, body
        if kind == b"IEND":
            return
        pos += 12 + length
    raise PngError("no IEND chunk")


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _unfilter(raw, pos, rows, stride, bpp):
    """Undoes the row filters of one (sub-)image; returns its rows and the position after it."""
    out, prior = [], bytearray(stride)
    for _ in range(rows):
        if pos + 1 + stride > len(raw):
            raise PngError("image data is cut short")
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prior[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prior[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                upper_left = prior[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + _paeth(left, prior[i], upper_left)) & 0xFF
        elif kind != 0:
            raise PngError(f"unknown row filter {kind}")
        out.append(line)
        prior = line
    return out, pos


def _samples(line, count, depth):
    """The first count samples of a row: 16-bit ones as their high byte, others as they are."""
    if depth == 8:
        return list(line[:count])
    if depth == 16:
        return list(line[0:2 * count:2])
    per_byte, mask = 8 // depth, (1 << depth) - 1
    return [(line[i // per_byte] >> (8 - depth * (i % per_byte + 1))) & mask for i in range(count)]


def decode(data):
    header = palette = transparent = None
    idat = []
    for kind, body in _chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body) if len(body) == 13 else None
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) + (255,) for i in range(0, len(body) - 2, 3)]
        elif kind == b"tRNS":
            transparent = body
        elif kind == b"IDAT":
            idat.append(body)
    if header is None:
        raise PngError("no valid IHDR chunk")
    width, height, depth, colour, compression, filtering, interlace = header
    if colour not in COLOUR_TYPES or depth not in COLOUR_TYPES[colour][1]:
        raise PngError(f"colour type {colour} with bit depth {depth} is not valid")
    if compression != 0 or filtering != 0 or interlace not in (0, 1):
        raise PngError("unknown compression, filter or interlace method")
    if width == 0 or height == 0:
        raise PngError("empty image")
    if colour == 3:
        if not palette:
            raise PngError("palette image without a PLTE chunk")
        for i, alpha in enumerate(transparent or b""):
            if i < len(palette):
                palette[i] = palette[i][:3] + (alpha,)
    try:
        raw = zlib.decompress(b"".join(idat))
    except zlib.error as e:
        raise PngError(f"image data does not inflate: {e}") from None

    channels = COLOUR_TYPES[colour][0]
    bpp = max(1, channels * depth // 8)
    # tRNS of grey and RGB images names one fully transparent colour, in raw sample values.
    key = None
    if transparent and colour in (0, 2):
        key = struct.unpack(f">{channels}H", transparent[:2 * channels])

    def pixel(samples, raw_samples):
        if colour == 3:
            if samples[0] >= len(palette):
                raise PngError("palette index out of range")
            return palette[samples[0]]
        if colour in (0, 4):
            grey = samples[0] if depth >= 8 else samples[0] * 255 // ((1 << depth) - 1)
            alpha = samples[1] if colour == 4 else 255
            rgb = (grey, grey, grey)
        else:
            rgb, alpha = tuple(samples[:3]), samples[3] if colour == 6 else 255
        if key is not None and tuple(raw_samples) == key:
            alpha = 0
        return rgb + (alpha,)

    rgba = bytearray(width * height * 4)
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    pos = 0
    for x0, y0, dx, dy in passes:
        cols, rows = (width - x0 + dx - 1) // dx, (height - y0 + dy - 1) // dy
        if cols <= 0 or rows <= 0:
            continue
        lines, pos = _unfilter(raw, pos, rows, (cols * channels * depth + 7) // 8, bpp)
        for r, line in enumerate(lines):
            values = _samples(line, cols * channels, depth)
            raw_values = values
            if depth == 16:
                raw_values = list(struct.unpack(f">{cols * channels}H", line[:2 * cols * channels]))
            for c in range(cols):
                s = slice(c * channels, (c + 1) * channels)
                at = ((y0 + r * dy) * width + x0 + c * dx) * 4
                rgba[at:at + 4] = bytes(pixel(values[s], raw_values[s]))
    return Image(width, height, bytes(rgba))
