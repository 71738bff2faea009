"""The Debian package as built from the build directory: exactly the binary, the desktop entry and
the hicolor icons; the control fields; a desktop entry that validates once unpacked.

Usage: deb_test.py BUILD_DIR   (the configured and built tree holding CPackConfig.cmake)
"""

import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
BUILD_DIR = None  # set from the command line

with open(os.path.join(REPO, "config", "kestrin.json"), encoding="utf-8") as f:
    CONFIG = json.load(f)
IDENTIFIER = CONFIG["identifier"]
DESKTOP = f"./usr/share/applications/{IDENTIFIER}.desktop"
ICONS = {"32x32": "32x32.png", "128x128": "128x128.png", "256x256": "128x128@2x.png"}


def run(*command, **kwargs):
    done = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(command)} exited {done.returncode}:\n"
                             f"{done.stdout}{done.stderr}")
    return done.stdout


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._scratch = tempfile.TemporaryDirectory()
        scratch = cls._scratch.name
        out = os.path.join(scratch, "out")
        # Its own output folder, so that neither an earlier package nor CPack's staging area in
        # the build tree can be mistaken for this one.
        run("cpack", "-G", "DEB", "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"),
            "-B", out, cwd=BUILD_DIR)
        debs = [n for n in os.listdir(out) if n.endswith(".deb")]
        assert len(debs) == 1, f"expected one package, CPack made {debs}"
        cls.deb = os.path.join(out, debs[0])
        cls.root = os.path.join(scratch, "root")
        run("dpkg", "-x", cls.deb, cls.root)
        cls.arch = run("dpkg", "--print-architecture").strip()

    @classmethod
    def tearDownClass(cls):
        cls._scratch.cleanup()

    def test_file_name(self):
        self.assertEqual(os.path.basename(self.deb),
                         f"{CONFIG['package']['name']}_{CONFIG['version']}_{self.arch}.deb")

    def test_contents_are_exactly_the_binary_the_entry_and_the_icons(self):
        entries = {}
        for line in run("dpkg-deb", "-c", self.deb).splitlines():
            mode, owner, _size, _date, _time, name = line.split(None, 5)
            entries[name] = (mode, owner)
        files = {"./usr/bin/kestrin", DESKTOP} | {
            f"./usr/share/icons/hicolor/{size}/apps/{IDENTIFIER}.png" for size in ICONS}
        folders = set()
        for path in files:
            parts = path.split("/")[1:-1]
            folders |= {"./" + "/".join(parts[:i]) + "/" for i in range(1, len(parts) + 1)}
        self.assertEqual(set(entries), files | folders)
        for name, (mode, owner) in entries.items():
            with self.subTest(name):
                self.assertEqual(owner, "root/root")
                want = ("drwxr-xr-x" if name in folders else
                        "-rwxr-xr-x" if name == "./usr/bin/kestrin" else "-rw-r--r--")
                self.assertEqual(mode, want)

    def test_control_fields(self):
        fields, key = {}, None
        for line in run("dpkg-deb", "-f", self.deb).splitlines():
            if line.startswith(" "):  # a continuation: an extended description
                fields[key] += "\n" + line
            else:
                key, _, value = line.partition(": ")
                fields[key] = value
        self.assertEqual(fields["Package"], "kestrin")
        self.assertEqual(fields["Version"], "0.1.0")
        self.assertEqual(fields["Description"], "Lung pathology reporting assistant (desktop shell)")
        self.assertEqual(fields["Architecture"], self.arch)
        self.assertIn("<", fields["Maintainer"])
        self.assertEqual(fields["Section"], "science")
        # Computed from the binary's libraries: the web engine and the toolkit it links.
        depends = [d.split()[0] for d in fields["Depends"].split(", ")]
        for library in ("libwebkit2gtk-4.1-0", "libgtk-3-0", "libc6"):
            self.assertIn(library, depends)
        # Spell checking: enchant (linked) and the English dictionaries (named).
        for package in ("libenchant-2-2", "hunspell-en-gb", "hunspell-en-us"):
            self.assertIn(package, depends)
        self.assertFalse([d for d in depends if d.endswith("-dev")], depends)

    def test_unpacked_desktop_entry_validates_and_points_at_installed_files(self):
        entry = os.path.join(self.root, DESKTOP)
        result = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout + result.stderr, "", "no warnings or hints either")
        keys = {}
        with open(entry, encoding="utf-8") as f:
            for line in f:
                key, sep, value = line.rstrip("\n").partition("=")
                if sep:
                    keys[key] = value
        self.assertEqual(keys["Name"], CONFIG["productName"])
        self.assertEqual(keys["Comment"], CONFIG["package"]["description"])
        self.assertTrue(os.access(os.path.join(self.root, "usr", "bin", keys["Exec"]), os.X_OK))
        self.assertEqual(keys["Icon"], IDENTIFIER)
        # The windows carry WM_CLASS "kestrin", "Kestrin"; the launcher groups them by the class.
        self.assertEqual(keys["StartupWMClass"], "Kestrin")
        self.assertEqual(keys["Terminal"], "false")
        self.assertIn("MedicalSoftware", keys["Categories"].split(";"))

    def test_icons_are_the_committed_ones_at_their_sizes(self):
        for size, source in ICONS.items():
            with self.subTest(size):
                path = os.path.join(self.root, "usr", "share", "icons", "hicolor", size, "apps",
                                    f"{IDENTIFIER}.png")
                side = int(size.split("x")[0])
                self.assertEqual(png_size(path), (side, side))
                with open(path, "rb") as a, open(os.path.join(REPO, "icons", source), "rb") as b:
                    self.assertEqual(a.read(), b.read())

    def test_binary_is_stripped(self):
        if not shutil.which("file"):
            self.skipTest("file is not installed")
        self.assertIn(", stripped", run("file", os.path.join(self.root, "usr", "bin", "kestrin")))


if __name__ == "__main__":
    BUILD_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main()
