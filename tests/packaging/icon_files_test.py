"""The committed icon files are real files of their formats, at the sizes the bundle and the
hicolor theme expect, as tools/make_icons.py writes them."""

import os
import shutil
import struct
import subprocess
import unittest

ICONS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                      "icons"))
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def read(name):
    with open(os.path.join(ICONS, name), "rb") as f:
        return f.read()


def png_size(data):
    assert data.startswith(PNG_SIGNATURE) and data[12:16] == b"IHDR", "not a PNG"
    return struct.unpack(">II", data[16:24])


class IconFiles(unittest.TestCase):
    def test_pngs_at_their_sizes(self):
        for name, side in (("32x32.png", 32), ("128x128.png", 128), ("128x128@2x.png", 256)):
            with self.subTest(name):
                data = read(name)
                self.assertEqual(png_size(data), (side, side))
                self.assertEqual(data[24:26], bytes([8, 6]), "8-bit RGBA")

    def test_icns_entries(self):
        data = read("icon.icns")
        self.assertEqual(data[:4], b"icns")
        self.assertEqual(struct.unpack(">I", data[4:8])[0], len(data))
        entries, pos = {}, 8
        while pos < len(data):
            kind, length = struct.unpack(">4sI", data[pos:pos + 8])
            self.assertGreater(length, 8)
            self.assertLessEqual(pos + length, len(data))
            entries[kind] = data[pos + 8:pos + length]
            pos += length
        self.assertEqual(pos, len(data), "entries fill the file exactly")
        for kind, side in ((b"icp4", 16), (b"icp5", 32), (b"ic07", 128), (b"ic08", 256)):
            with self.subTest(kind.decode()):
                self.assertEqual(png_size(entries[kind]), (side, side))

    def test_ico_entries(self):
        data = read("icon.ico")
        reserved, kind, count = struct.unpack("<HHH", data[:6])
        self.assertEqual((reserved, kind), (0, 1))
        sides = []
        for i in range(count):
            width, height, _colours, _reserved, planes, bits, size, offset = struct.unpack(
                "<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
            self.assertLessEqual(offset + size, len(data))
            side = width or 256  # 0 stands for 256
            self.assertEqual((height or 256), side)
            self.assertEqual((planes, bits), (1, 32))
            self.assertEqual(png_size(data[offset:offset + size]), (side, side))
            sides.append(side)
        self.assertEqual(sides, [16, 32, 48, 256])

    @unittest.skipUnless(shutil.which("file"), "file is not installed")
    def test_file_recognises_them(self):
        for name, words in (("icon.icns", "Mac OS X icon"), ("icon.ico", "MS Windows icon"),
                            ("32x32.png", "PNG image data, 32 x 32")):
            with self.subTest(name):
                described = subprocess.run(["file", "-b", os.path.join(ICONS, name)], check=True,
                                           capture_output=True, text=True).stdout
                self.assertIn(words, described)


if __name__ == "__main__":
    unittest.main()
