"""The Debian package as release_build.py makes it: exactly the files the README lists, with
Debian's modes and owner; the control fields; a desktop entry that validates once unpacked; the
committed icons.

Usage: deb_test.py BUILD_DIR   (the folder release_build.py built in)
"""

import os
import shutil
import struct
import subprocess
import sys
import unittest

from package import CONFIG, IDENTIFIER, NAME, REPO, Unpacked, find_deb, readme_files, run

BUILD_DIR = None  # set from the command line
DESKTOP = f"usr/share/applications/{IDENTIFIER}.desktop"
PROGRAMS = ("usr/bin/kestrin", "usr/lib/kestrin/kestrin")  # the front, and the shell it execs
ICONS = {"32x32": "32x32.png", "128x128": "128x128.png", "256x256": "128x128@2x.png"}


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def control_fields(deb):
    fields, key = {}, None
    for line in run("dpkg-deb", "-f", deb).splitlines():
        if line.startswith(" "):  # a continuation: the extended description
            fields[key] += "\n" + line
        else:
            key, _, value = line.partition(": ")
            fields[key] = value
    return fields


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = find_deb(BUILD_DIR)
        cls.unpacked = Unpacked(cls.deb)
        cls.root = cls.unpacked.root
        cls.arch = run("dpkg", "--print-architecture").strip()

    @classmethod
    def tearDownClass(cls):
        cls.unpacked.close()

    def test_file_name(self):
        self.assertEqual(os.path.basename(self.deb), f"{NAME}_{CONFIG['version']}_{self.arch}.deb")

    def test_contents_are_exactly_the_files_the_readme_lists(self):
        entries = {}
        for line in run("dpkg-deb", "-c", self.deb).splitlines():
            mode, owner, _size, _date, _time, name = line.split(None, 5)
            entries[name] = (mode, owner)
        files = {"." + path for path in readme_files()}
        folders = set()
        for path in files:
            parts = path.split("/")[1:-1]
            folders |= {"./" + "/".join(parts[:i]) + "/" for i in range(1, len(parts) + 1)}
        self.assertEqual(set(entries), files | folders)
        for name, (mode, owner) in entries.items():
            with self.subTest(name):
                self.assertEqual(owner, "root/root")
                want = ("drwxr-xr-x" if name in folders else
                        "-rwxr-xr-x" if name[2:] in PROGRAMS else "-rw-r--r--")
                self.assertEqual(mode, want)

    def test_control_fields(self):
        fields = control_fields(self.deb)
        self.assertEqual(fields["Package"], "kestrin")
        self.assertEqual(fields["Version"], "0.1.0")
        self.assertEqual(fields["Architecture"], self.arch)
        self.assertIn("<", fields["Maintainer"])
        self.assertEqual(fields["Section"], "science")
        self.assertEqual(fields["Homepage"], CONFIG["build"]["frontendDist"])
        # Computed from the binary's libraries: the web engine and the toolkit it links.
        depends = [d.split()[0] for d in fields["Depends"].split(", ")]
        for library in ("libwebkit2gtk-4.1-0", "libgtk-3-0", "libc6"):
            self.assertIn(library, depends)
        # Spell checking: enchant (linked) and the English dictionaries (named).
        for package in ("libenchant-2-2", "hunspell-en-gb", "hunspell-en-us"):
            self.assertIn(package, depends)
        # The web processes' sandbox: WebKit starts both by path, and ends the shell without them.
        for package in ("bubblewrap", "xdg-dbus-proxy"):
            self.assertIn(package, depends)
        self.assertFalse([d for d in depends if d.endswith("-dev")], depends)
        self.assertEqual(len(depends), len(set(depends)), "no package named twice")

    def test_description_says_what_the_shell_is_for(self):
        summary, *extended = control_fields(self.deb)["Description"].split("\n")
        self.assertEqual(summary, "Lung pathology reporting assistant (desktop shell)")
        text = "\n".join(extended)
        # Debian's format: every line indented by one space, paragraphs split by " .", and no
        # markup or escapes left over from the build tools.
        self.assertTrue(extended and all(line.startswith(" ") for line in extended), text)
        self.assertIn(" .", extended)
        self.assertNotRegex(text, r"&\w+;|<|@\w+@")
        words = " ".join(line.strip() for line in extended)
        for subject in ("pathologists", "web application", "desktop shell", "Downloads",
                        "sign", "quick panel"):
            self.assertIn(subject, words)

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
        hicolor = os.path.join(self.root, "usr", "share", "icons", "hicolor")
        for size, source in ICONS.items():
            with self.subTest(size):
                path = os.path.join(hicolor, size, "apps", f"{IDENTIFIER}.png")
                side = int(size.split("x")[0])
                self.assertEqual(png_size(path), (side, side))
                with open(path, "rb") as a, open(os.path.join(REPO, "icons", source), "rb") as b:
                    self.assertEqual(a.read(), b.read())
        with self.subTest("scalable"):
            path = os.path.join(hicolor, "scalable", "apps", f"{IDENTIFIER}.svg")
            with open(path, "rb") as a, open(os.path.join(REPO, "icons", "kestrin.svg"), "rb") as b:
                self.assertEqual(a.read(), b.read())

    def test_programs_are_stripped(self):
        if not shutil.which("file"):
            self.skipTest("file is not installed")
        for program in PROGRAMS:
            with self.subTest(program):
                self.assertIn(", stripped", run("file", os.path.join(self.root, program)))

    def test_the_front_loads_no_toolkit_or_web_engine(self):
        # What makes a second launch quick: only GIO and the C library, no C++ runtime.
        needed = [line.split("[", 1)[1].rstrip("]") for line in
                  run("readelf", "-d", os.path.join(self.root, "usr", "bin", "kestrin")).splitlines()
                  if "(NEEDED)" in line]
        self.assertEqual(sorted(needed), ["libc.so.6", "libgio-2.0.so.0", "libglib-2.0.so.0",
                                          "libgobject-2.0.so.0"])


if __name__ == "__main__":
    BUILD_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main()
