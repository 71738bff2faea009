"""The PNG decoder behind the window icon, against images of known pixels: ones written here
sample by sample in every colour type, bit depth, row filter and interlacing, and the committed
icons as ImageMagick reads them."""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tools"))

import png_rgba  # noqa: E402

CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]


# ------------------------------------------------------------------------ a plain PNG writer

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def pack(samples, depth):
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(s.to_bytes(2, "big") for s in samples)
    bits = "".join(format(s, f"0{depth}b") for s in samples)
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def predictor(kind, left, up, upper_left):
    if kind == 0:
        return 0
    if kind == 1:
        return left
    if kind == 2:
        return up
    if kind == 3:
        return (left + up) // 2
    # Paeth, as the PNG standard gives it
    p = left + up - upper_left
    pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
    if pa <= pb and pa <= pc:
        return left
    return up if pb <= pc else upper_left


def filtered(lines, bpp):
    """Rows with their filter byte; row r uses filter r % 5, so every image uses all five."""
    out, prior = b"", bytes(len(lines[0])) if lines else b""
    for r, line in enumerate(lines):
        kind = r % 5
        row = bytearray([kind])
        for i, byte in enumerate(line):
            left = line[i - bpp] if i >= bpp else 0
            upper_left = prior[i - bpp] if i >= bpp else 0
            row.append((byte - predictor(kind, left, prior[i], upper_left)) & 0xFF)
        out += bytes(row)
        prior = line
    return out


def sample(x, y, c, depth):
    return (x * 37 + y * 91 + c * 53 + 11) % (1 << depth)


def write_png(width, height, colour, depth, interlace, extra=b""):
    channels = CHANNELS[colour]
    bpp = max(1, channels * depth // 8)
    data = b""
    for x0, y0, dx, dy in ADAM7 if interlace else [(0, 0, 1, 1)]:
        xs, ys = range(x0, width, dx), range(y0, height, dy)
        if not xs or not ys:
            continue
        lines = [pack([sample(x, y, c, depth) for x in xs for c in range(channels)], depth)
                 for y in ys]
        data += filtered(lines, bpp)
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    return (png_rgba.SIGNATURE + chunk(b"IHDR", header) + extra +
            chunk(b"IDAT", zlib.compress(data)) + chunk(b"IEND", b""))


# ------------------------------------------------------------------ what the pixels must be

PALETTE = [((i * 29) % 256, (i * 71) % 256, (i * 113) % 256) for i in range(256)]
PALETTE_ALPHA = [(i * 17) % 256 for i in range(100)]  # tRNS may be shorter than the palette


def to8(value, depth):
    if depth == 16:
        return value >> 8
    return value * 255 // ((1 << depth) - 1)


def expected_pixel(x, y, colour, depth, key=None):
    s = [sample(x, y, c, depth) for c in range(CHANNELS[colour])]
    if colour == 3:
        index = s[0]
        alpha = PALETTE_ALPHA[index] if index < len(PALETTE_ALPHA) else 255
        return PALETTE[index] + (alpha,)
    if colour == 0:
        alpha = 0 if key == tuple(s) else 255
        return (to8(s[0], depth),) * 3 + (alpha,)
    if colour == 4:
        return (to8(s[0], depth),) * 3 + (to8(s[1], depth),)
    if colour == 2:
        alpha = 0 if key == tuple(s) else 255
        return tuple(to8(v, depth) for v in s) + (alpha,)
    return tuple(to8(v, depth) for v in s)


def transparency(colour, depth, width, height):
    """A tRNS chunk and the raw colour it makes transparent (that of pixel (1, 1))."""
    if colour == 3:
        return chunk(b"PLTE", b"".join(bytes(p) for p in PALETTE[:1 << depth])) + \
            chunk(b"tRNS", bytes(PALETTE_ALPHA)), None
    if colour in (0, 2) and width > 1 and height > 1:
        key = tuple(sample(1, 1, c, depth) for c in range(CHANNELS[colour]))
        return chunk(b"tRNS", b"".join(v.to_bytes(2, "big") for v in key)), key
    return b"", None


class KnownPixels(unittest.TestCase):
    def test_every_colour_type_bit_depth_and_interlacing(self):
        for colour, depths in png_rgba.COLOUR_TYPES.items():
            for depth in depths[1]:
                for interlace in (0, 1):
                    for width, height in ((13, 9), (1, 1), (3, 2)):
                        with self.subTest(colour=colour, depth=depth, interlace=interlace,
                                          size=(width, height)):
                            extra, key = transparency(colour, depth, width, height)
                            image = png_rgba.decode(write_png(width, height, colour, depth,
                                                              interlace, extra))
                            self.assertEqual((image.width, image.height), (width, height))
                            want = b"".join(bytes(expected_pixel(x, y, colour, depth, key))
                                            for y in range(height) for x in range(width))
                            self.assertEqual(image.rgba, want)

    def test_image_data_split_over_several_chunks(self):
        whole = write_png(8, 8, 6, 8, 0)
        start = whole.index(b"IDAT") - 4
        (length,) = struct.unpack(">I", whole[start:start + 4])
        data = whole[start + 8:start + 8 + length]
        split = whole[:start] + chunk(b"IDAT", data[:5]) + chunk(b"IDAT", data[5:]) + \
            whole[start + 12 + length:]
        self.assertEqual(png_rgba.decode(split).rgba, png_rgba.decode(whole).rgba)

    def test_broken_files_are_refused_with_a_reason(self):
        good = write_png(4, 4, 6, 8, 0)
        ihdr_crc = len(png_rgba.SIGNATURE) + 8 + 13
        idat = good.index(b"IDAT") + 4
        cases = [
            ("not a PNG", b"GIF89a" + good[6:], "not a PNG file"),
            ("CRC", good[:ihdr_crc] + bytes([good[ihdr_crc] ^ 1]) + good[ihdr_crc + 1:],
             "fails its CRC"),
            ("cut short", good[:idat + 5], "cut short"),
            ("no IEND", good[:-12], "no IEND"),
            ("colour type and depth", write_png(4, 4, 2, 8, 0).replace(
                chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 8, 2, 0, 0, 0)),
                chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 4, 2, 0, 0, 0))), "not valid"),
            ("palette missing", write_png(4, 4, 3, 8, 0), "without a PLTE"),
            ("palette index", write_png(4, 4, 3, 8, 0, chunk(b"PLTE", bytes(3 * 4))),
             "out of range"),
            ("unknown filter", self.with_raw(4, 4, bytes([5]) + bytes(16) + bytes(17) * 3),
             "unknown row filter 5"),
            ("too little data", self.with_raw(4, 4, bytes(17)), "cut short"),
        ]
        for what, data, words in cases:
            with self.subTest(what):
                with self.assertRaises(png_rgba.PngError) as raised:
                    png_rgba.decode(data)
                self.assertIn(words, str(raised.exception))

    @staticmethod
    def with_raw(width, height, raw):
        header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
        return (png_rgba.SIGNATURE + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


@unittest.skipUnless(shutil.which("convert"), "ImageMagick's convert is not installed")
class AsImageMagickReadsThem(unittest.TestCase):
    """The committed icons, and the icon rewritten in the other forms an editor may save."""

    @staticmethod
    def reference(path):
        return subprocess.run(["convert", path, "-depth", "8", "rgba:-"], check=True,
                              capture_output=True).stdout

    def test_committed_icons(self):
        for name in ("32x32.png", "128x128.png", "128x128@2x.png"):
            with self.subTest(name):
                path = os.path.join(REPO, "icons", name)
                with open(path, "rb") as f:
                    self.assertEqual(png_rgba.decode(f.read()).rgba, self.reference(path))

    def test_other_encodings_of_the_window_icon(self):
        source = os.path.join(REPO, "icons", "32x32.png")
        variants = {
            "interlaced": ["-interlace", "PNG", "PNG32:"],
            "palette": ["-type", "PaletteAlpha", "PNG8:"],
            "16-bit": ["-depth", "16", "PNG64:"],
            "grey and alpha": ["-colorspace", "Gray", "-type", "GrayscaleAlpha"],
            "RGB without alpha": ["-background", "white", "-alpha", "remove", "PNG24:"],
        }
        with tempfile.TemporaryDirectory() as scratch:
            for what, options in variants.items():
                with self.subTest(what):
                    prefix = options[-1] if options[-1].endswith(":") else ""
                    args = options[:-1] if prefix else options
                    out = os.path.join(scratch, what.replace(" ", "_") + ".png")
                    subprocess.run(["convert", source, *args, prefix + out], check=True)
                    with open(out, "rb") as f:
                        self.assertEqual(png_rgba.decode(f.read()).rgba, self.reference(out))


if __name__ == "__main__":
    unittest.main()
