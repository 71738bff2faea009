"""The package as a distribution checks it: lintian, hardening-check on the packaged binary,
AppStream's validator on the listing, the manual page as man renders it, the copyright file as
machine-readable DEP-5 and the changelog in Debian's format, compressed as Debian's tools do.

Usage: debian_checks_test.py BUILD_DIR   (the folder release_build.py built in)
"""

import datetime
import email.utils
import fnmatch
import gzip
import os
import re
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

from package import CONFIG, IDENTIFIER, NAME, REPO, Unpacked, find_deb, run

BUILD_DIR = None  # set from the command line
LINUX = os.path.join(REPO, "packaging", "linux")
OVERRIDES = os.path.join(LINUX, "lintian-overrides")
METAINFO = f"usr/share/metainfo/{IDENTIFIER}.metainfo.xml"
MANPAGE = "usr/share/man/man1/kestrin.1.gz"
CHANGELOG = f"usr/share/doc/{NAME}/changelog.gz"
COPYRIGHT = f"usr/share/doc/{NAME}/copyright"

# AppStream's notes that the listing accepts. "health" is a top-level domain, which the validator
# does not know, so it wonders whether the identifier is reverse-DNS: it is.
ACCEPTED_APPSTREAM_NOTES = {"cid-maybe-not-rdns"}


def cache_value(name):
    with open(os.path.join(BUILD_DIR, "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition("=")
            if key.split(":")[0] == name:
                return value
    raise AssertionError(f"{name} is not in the build's cache")


def dep5_paragraphs(text):
    """Paragraphs of a Debian control-style file as dicts; continuation lines kept verbatim."""
    paragraphs = []
    for block in re.split(r"\n\s*\n", text.strip("\n")):
        fields, key = {}, None
        for line in block.split("\n"):
            if line.startswith((" ", "\t")):
                assert key, f"a continuation line opens a paragraph: {line!r}"
                fields[key] += "\n" + line
            else:
                key, sep, value = line.partition(":")
                assert sep and re.fullmatch(r"[A-Za-z][A-Za-z0-9-]*", key), f"not a field: {line!r}"
                assert key not in fields, f"{key} given twice"
                fields[key] = value.strip()
        paragraphs.append(fields)
    return paragraphs


def gzip_header(path):
    with open(path, "rb") as f:
        return f.read(10)


class DebianChecks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = find_deb(BUILD_DIR)
        cls.unpacked = Unpacked(cls.deb)

    @classmethod
    def tearDownClass(cls):
        cls.unpacked.close()

    def read(self, name):
        with open(self.unpacked.path(name), encoding="utf-8") as f:
            return f.read()

    # --- lintian ------------------------------------------------------------------------------

    def test_lintian_reports_no_error_or_warning(self):
        done = subprocess.run(["lintian", "--display-info", "--pedantic", "--show-overrides",
                               "--fail-on", "none", self.deb], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        tags = [line for line in done.stdout.splitlines() if re.match(r"^[A-Z]: ", line)]
        self.assertEqual([t for t in tags if t[0] in "EW"], [], "\n".join(tags))
        # Every other note is printed, so a new one is seen in the log.
        print("\n".join(tags) or "lintian: no tags", file=sys.stderr)

    def test_each_accepted_lintian_tag_says_why(self):
        if not os.path.exists(OVERRIDES):
            self.assertFalse(os.path.exists(self.unpacked.path("usr/share/lintian/overrides")))
            return
        with open(OVERRIDES, encoding="utf-8") as f:
            lines = f.read().splitlines()
        reason = False
        for line in lines:
            if line.startswith("#"):
                reason = bool(line.lstrip("# ").strip())
            elif line.strip():
                self.assertTrue(reason, f"no comment giving the reason above: {line}")
            else:
                reason = False
        installed = self.unpacked.path(f"usr/share/lintian/overrides/{NAME}")
        with open(installed, encoding="utf-8") as f:
            self.assertEqual(f.read().splitlines(), lines)

    # --- hardening ----------------------------------------------------------------------------

    def test_programs_have_the_distributions_hardening(self):
        for program in ("usr/bin/kestrin", "usr/lib/kestrin/kestrin"):
            with self.subTest(program):
                self.check_hardening(self.unpacked.path(program))

    def check_hardening(self, binary):
        # Control-flow protection is not asked for: Debian 12's C start files carry no IBT/SHSTK
        # property, so the linker drops it from every program (the distribution's own too),
        # although the shell's code is compiled with -fcf-protection.
        done = subprocess.run(["hardening-check", "--nocfprotection", binary],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        found = dict(line.strip().split(": ", 1) for line in done.stdout.splitlines()[1:]
                     if ": " in line)
        for feature in ("Position Independent Executable", "Stack protected",
                        "Fortify Source functions", "Read-only relocations", "Immediate binding"):
            with self.subTest(binary=binary, feature=feature):
                self.assertTrue(found.get(feature, "").startswith("yes"), done.stdout)

    # --- AppStream ----------------------------------------------------------------------------

    def test_appstream_listing_validates(self):
        done = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic",
                               self.unpacked.path(METAINFO)], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        notes = re.findall(r"^([EWIP]): [^ ]+ ([a-z0-9-]+)", done.stdout, re.M)
        self.assertEqual({tag for _, tag in notes} - ACCEPTED_APPSTREAM_NOTES, set(), done.stdout)

    def test_appstream_listing_describes_this_package(self):
        root = ET.parse(self.unpacked.path(METAINFO)).getroot()
        self.assertEqual(root.get("type"), "desktop-application")
        self.assertEqual(root.findtext("id"), IDENTIFIER)
        self.assertEqual(root.findtext("name"), CONFIG["productName"])
        self.assertTrue(root.findtext("summary"))
        self.assertTrue(root.findall("description/p"))
        launchable = root.find("launchable")
        self.assertEqual(launchable.get("type"), "desktop-id")
        self.assertTrue(os.path.exists(self.unpacked.path(
            f"usr/share/applications/{launchable.text}")), launchable.text)
        self.assertEqual([c.text for c in root.findall("categories/category")],
                         ["Science", "MedicalSoftware"])
        self.assertEqual(root.find("content_rating").get("type"), "oars-1.1")
        self.assertEqual(root.find("url[@type='homepage']").text, CONFIG["build"]["frontendDist"])
        screenshot = root.find("screenshots/screenshot")
        self.assertTrue(screenshot.findtext("caption"))
        self.assertTrue(screenshot.findtext("image").startswith("https://"))
        releases = root.findall("releases/release")
        self.assertEqual(releases[0].get("version"), CONFIG["version"])
        self.assertEqual(releases[0].get("date"), self.changelog_date().isoformat())
        self.assertEqual(root.findtext("provides/binary"), "kestrin")

    # --- manual page --------------------------------------------------------------------------

    def test_manual_page_renders_without_warnings(self):
        # As lintian runs it: every groff warning on.
        done = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z",
                               self.unpacked.path(MANPAGE)], capture_output=True, text=True,
                              env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80"))
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, "")
        whatis = run("lexgrog", self.unpacked.path(MANPAGE))
        self.assertIn('"kestrin - lung pathology reporting assistant (desktop shell)"', whatis)

    def test_manual_page_covers_options_files_instance_and_the_fn_key(self):
        text = run("man", "-l", "-Tascii", self.unpacked.path(MANPAGE),
                   env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="200", MAN_KEEP_FORMATTING="0"))
        text = re.sub(r".\x08", "", text)  # overstrike bold and underline
        flat = " ".join(text.split())
        sections = re.findall(r"^([A-Z][A-Z ]+)$", text, re.M)
        for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "THE FN KEY",
                        "SINGLE INSTANCE", "SIGNALS", "FILES", "EXIT STATUS"):
            self.assertIn(section, sections)
        self.assertIn("takes no options", flat)
        for written in (f"~/.local/share/{IDENTIFIER}/", f"~/.cache/{IDENTIFIER}/", "~/Downloads/"):
            self.assertIn(written, flat)
        self.assertIn("created with mode 0700", flat)
        # It describes this build: its site address and its Fn-role key.
        self.assertIn(cache_value("KESTRIN_SITE_URL"), flat)
        self.assertIn(f"the X11 key {cache_value('KESTRIN_FN_KEY')}.", flat)
        self.assertIn("brings the running shell's main window back", flat)
        self.assertNotRegex(flat, r"@[A-Z_]+@")
        self.assertIn(f"Kestrin {CONFIG['version']} {self.changelog_date().isoformat()}", flat)

    # --- compressed documents ------------------------------------------------------------------

    def test_documents_are_compressed_as_gzip_9n(self):
        for name in (MANPAGE, CHANGELOG):
            with self.subTest(name):
                header = gzip_header(self.unpacked.path(name))
                self.assertEqual(header[:3], b"\x1f\x8b\x08")
                self.assertFalse(header[3] & 0x08, "no file name inside (-n)")
                self.assertEqual(header[4:8], b"\0\0\0\0", "no time stamp inside (-n)")
                self.assertEqual(header[8], 2, "best compression (-9)")

    # --- changelog ----------------------------------------------------------------------------

    def changelog_text(self):
        with gzip.open(self.unpacked.path(CHANGELOG), "rt", encoding="utf-8") as f:
            return f.read()

    def changelog_fields(self):
        done = subprocess.run(["dpkg-parsechangelog", "-l", "-"], input=self.changelog_text(),
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, "")
        return dict(line.split(": ", 1) for line in done.stdout.splitlines()
                    if ": " in line and not line.startswith(" "))

    def changelog_date(self):
        return email.utils.parsedate_to_datetime(self.changelog_fields()["Date"]).date()

    def test_changelog_is_the_committed_one_and_names_this_version(self):
        with open(os.path.join(LINUX, "changelog"), encoding="utf-8") as f:
            self.assertEqual(self.changelog_text(), f.read())
        fields = self.changelog_fields()
        self.assertEqual(fields["Source"], NAME)
        # A native package: the version has no Debian revision.
        self.assertEqual(fields["Version"], CONFIG["version"])
        maintainer = run("dpkg-deb", "-f", self.deb, "Maintainer").strip()
        self.assertEqual(fields["Maintainer"], maintainer)
        self.assertLessEqual(self.changelog_date(), datetime.date.today())

    # --- copyright ----------------------------------------------------------------------------

    def test_copyright_is_machine_readable_and_covers_every_shipped_file(self):
        header, *paragraphs = dep5_paragraphs(self.read(COPYRIGHT))
        self.assertEqual(header["Format"],
                         "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
        self.assertEqual(header["Upstream-Name"], CONFIG["productName"])
        files = [p for p in paragraphs if "Files" in p]
        licenses = {p["License"].split("\n")[0]: p["License"] for p in paragraphs if "Files" not in p}
        self.assertEqual(files[0]["Files"], "*")
        for paragraph in files:
            with self.subTest(paragraph["Files"]):
                self.assertTrue(paragraph["Copyright"])
                name = paragraph["License"].split("\n")[0]
                # A license named without its text needs a paragraph of its own with the text.
                self.assertTrue("\n" in paragraph["License"] or "\n" in licenses.get(name, ""), name)
                for pattern in paragraph["Files"].split():
                    matches = [p for p in self.repository_files() if fnmatch.fnmatchcase(p, pattern)]
                    self.assertTrue(matches, f"{pattern} names no file of the repository")

        def license_of(path):  # the last paragraph that matches wins
            return [p["License"].split("\n")[0] for p in files
                    if any(fnmatch.fnmatchcase(path, pattern) for pattern in p["Files"].split())][-1]

        # nlohmann/json is header-only: its code is compiled into the binary, and its license
        # asks for its notice in every copy.
        self.assertIn("nlohmann/json", header["Comment"])
        self.assertIn("Niels Lohmann", header["Comment"])
        self.assertIn("The above copyright notice and this permission notice shall be included",
                      " ".join(licenses["Expat"].split()))

        metainfo = ET.parse(self.unpacked.path(METAINFO)).getroot()
        self.assertEqual(license_of("src/main.cpp"), metainfo.findtext("project_license"))
        self.assertIn("All rights reserved", licenses[license_of("src/main.cpp")])
        self.assertEqual(license_of("icons/kestrin.svg"), metainfo.findtext("project_license"))
        self.assertEqual(license_of(f"packaging/linux/{IDENTIFIER}.metainfo.xml"),
                         metainfo.findtext("metadata_license"))

    def repository_files(self):
        if not hasattr(self, "_repository_files"):
            self._repository_files = []
            for folder, subfolders, names in os.walk(REPO):
                if folder == REPO:
                    subfolders[:] = [d for d in subfolders if d not in ("build", ".git")]
                self._repository_files += [os.path.relpath(os.path.join(folder, n), REPO)
                                           for n in names]
        return self._repository_files

if __name__ == "__main__":
    BUILD_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main()
