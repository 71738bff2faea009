"""The context generator: faults in the configuration are named by key, the merge patch and the
front-end location's kinds reach the generated context."""

import contextlib
import copy
import io
import json
import os
import re
import sys
import tempfile
import unittest

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tools"))

import gen_context  # noqa: E402
import merge_patch  # noqa: E402

CONFIG = os.path.join(REPO, "config", "kestrin.json")

with open(CONFIG, encoding="utf-8") as f:
    REAL = json.load(f)


def main_window(**changes):
    window = copy.deepcopy(REAL["app"]["windows"][0])
    window.update(changes)
    return window


class Run:
    """Runs the generator in this process; keeps its exit status, message and output."""

    def __init__(self, scratch, config_text, override=None, frontend_dist=None):
        self.config = os.path.join(scratch, "kestrin.json")
        os.makedirs(os.path.join(scratch, "capabilities"), exist_ok=True)
        # The capabilities beside the configuration are the real ones.
        for name in os.listdir(os.path.join(REPO, "config", "capabilities")):
            with open(os.path.join(REPO, "config", "capabilities", name), "rb") as src, \
                    open(os.path.join(scratch, "capabilities", name), "wb") as dst:
                dst.write(src.read())
        with open(self.config, "w", encoding="utf-8") as f:
            f.write(config_text)
        self.out = os.path.join(scratch, "context.cpp")
        argv = ["--config", self.config, "--root", REPO, "--out", self.out]
        if override is not None:
            patch = os.path.join(scratch, "patch.json")
            with open(patch, "w", encoding="utf-8") as f:
                json.dump(override, f)
            argv += ["--override", patch]
        if frontend_dist is not None:
            argv += ["--frontend-dist", frontend_dist]
        stderr = io.StringIO()
        with contextlib.redirect_stderr(stderr):
            self.status = gen_context.main(argv)
        self.message = stderr.getvalue()

    def source(self):
        with open(self.out, encoding="utf-8") as f:
            return f.read()


class GeneratorCase(unittest.TestCase):
    def setUp(self):
        self._scratch = tempfile.TemporaryDirectory()
        self.scratch = self._scratch.name

    def tearDown(self):
        self._scratch.cleanup()

    def run_on(self, document=None, text=None, folder=None, **kwargs):
        """A run in the given folder, or in a fresh one so that no earlier output is seen."""
        if text is None:
            text = json.dumps(REAL if document is None else document)
        return Run(folder or tempfile.mkdtemp(dir=self.scratch), text, **kwargs)


def changed(edit):
    document = copy.deepcopy(REAL)
    edit(document)
    return document


# (what is wrong, the edit, the key the message must name, words the message must contain)
MALFORMED = [
    ("number as text", lambda d: d["app"]["windows"][0].update(minWidth="900"),
     "app.windows[0].minWidth", "expected a number"),
    ("true is not a size", lambda d: d["app"]["windows"][0].update(width=True),
     "app.windows[0].width", "expected a number"),
    ("flag as text", lambda d: d["app"]["windows"][0].update(resizable="yes"),
     "app.windows[0].resizable", "expected true or false"),
    ("devtools may be unset, not a text", lambda d: d["app"]["windows"][0].update(devtools="on"),
     "app.windows[0].devtools", "expected true or false"),
    ("missing window key", lambda d: d["app"]["windows"][0].pop("title"),
     "app.windows[0].title", "missing"),
    ("second window is checked too",
     lambda d: d["app"]["windows"].append(main_window(label="", height=None)),
     "app.windows[1].label", "expected a non-empty text"),
    ("misspelt window key", lambda d: d["app"]["windows"][0].update(minwidth=900),
     "app.windows[0].minwidth", "unknown key"),
    ("unknown top-level key", lambda d: d.update(productname="Kestrin"),
     "productname", "unknown key"),
    ("windows not a list", lambda d: d["app"].update(windows={"label": "main"}),
     "app.windows", "expected a list"),
    ("missing section", lambda d: d.pop("package"), "package", "missing"),
    ("empty product name", lambda d: d.update(productName=""), "productName",
     "expected a non-empty text"),
    ("version not semantic", lambda d: d.update(version="0.1"), "version",
     "semantic version"),
    ("version with leading zero", lambda d: d.update(version="0.01.0"), "version",
     "semantic version"),
    ("identifier with a slash", lambda d: d.update(identifier="health/corvanta"), "identifier",
     "reverse-DNS"),
    ("site address of another scheme",
     lambda d: d["build"].update(frontendDist="ftp://app.kestrin.corvanta.health/"),
     "build.frontendDist", "absolute http or https URL"),
    ("site address without host", lambda d: d["build"].update(frontendDist="https:app"),
     "build.frontendDist", "absolute http or https URL"),
    ("site address as a number", lambda d: d["build"].update(frontendDist=5180),
     "build.frontendDist", "an address, a folder or a list of files"),
    ("empty list of files", lambda d: d["build"].update(frontendDist=[]),
     "build.frontendDist", "expected a non-empty list"),
    ("development address missing", lambda d: d["build"].pop("devUrl"), "build.devUrl",
     "missing"),
    ("development address relative", lambda d: d["build"].update(devUrl="/dev"),
     "build.devUrl", "absolute http or https URL"),
    ("header value not a text",
     lambda d: d["app"]["security"].update(headers={"X-Frame-Options": 1}),
     "app.security.headers.X-Frame-Options", "expected a text"),
    ("asset scope entry not a text",
     lambda d: d["app"]["security"]["assetProtocol"].update(scope=[1]),
     "app.security.assetProtocol.scope[0]", "expected a non-empty text"),
    ("isolation pattern", lambda d: d["app"]["security"]["pattern"].update(use="isolation"),
     "app.security.pattern.use", '"brownfield"'),
    ("no capability", lambda d: d["app"]["security"].update(capabilities=[]),
     "app.security.capabilities", "expected a non-empty list"),
    ("unknown capability", lambda d: d["app"]["security"].update(capabilities=["everything"]),
     "app.security.capabilities", "unknown capability 'everything'"),
    ("no icons", lambda d: d["bundle"].update(icon=[]), "bundle.icon",
     "expected a non-empty list"),
    ("window icon of the wrong size",
     lambda d: d["bundle"]["icon"].__setitem__(0, "icons/128x128.png"),
     "bundle.icon[0]", "128 x 128; the window icon must be 32 x 32"),
    ("window icon not a PNG", lambda d: d["bundle"]["icon"].__setitem__(0, "icons/kestrin.svg"),
     "bundle.icon[0]", "not a PNG file"),
    ("icon file missing", lambda d: d["bundle"]["icon"].__setitem__(3, "icons/icon.icn"),
     "bundle.icon[3]", "no such file icons/icon.icn"),
    ("entitlements file missing",
     lambda d: d["bundle"]["macOS"].update(entitlements="entitlements.plist"),
     "bundle.macOS.entitlements", "no such file"),
    ("hardened runtime as text", lambda d: d["bundle"]["macOS"].update(hardenedRuntime="true"),
     "bundle.macOS.hardenedRuntime", "expected true or false"),
]


class MalformedConfigurationNamesTheKey(GeneratorCase):
    def test_each_fault(self):
        for what, edit, key, words in MALFORMED:
            with self.subTest(what):
                run = self.run_on(changed(edit))
                self.assertEqual(run.status, 1, run.message)
                self.assertTrue(run.message.startswith(f"{run.config}: {key}: "), run.message)
                self.assertIn(words, run.message)
                self.assertEqual(run.message.count("\n"), 1, "one line")
                self.assertFalse(os.path.exists(run.out))

    def test_faults_of_the_document_itself(self):
        cases = [
            ("not JSON", '{"productName": "Kestrin",}', "malformed JSON at line 1"),
            ("duplicate key", '{"version": "0.1.0", "version": "0.2.0"}',
             "duplicate key 'version'"),
            ("NaN", '{"version": NaN}', "NaN is not JSON"),
            ("not an object", '["Kestrin"]', "expected an object"),
        ]
        for what, text, words in cases:
            with self.subTest(what):
                run = self.run_on(text=text)
                self.assertEqual(run.status, 1)
                self.assertTrue(run.message.startswith(f"{run.config}: "), run.message)
                self.assertIn(words, run.message)

    def test_a_fault_brought_by_the_patch_names_both_files(self):
        run = self.run_on(override={"app": {"withGlobalPageApi": "no"}})
        self.assertEqual(run.status, 1)
        self.assertIn("patched by", run.message)
        self.assertIn("app.withGlobalPageApi: expected true or false", run.message)


class MergePatch(unittest.TestCase):
    def test_rfc_7386_examples(self):
        # The examples of RFC 7386, Appendix A.
        cases = [
            ({"a": "b"}, {"a": "c"}, {"a": "c"}),
            ({"a": "b"}, {"b": "c"}, {"a": "b", "b": "c"}),
            ({"a": "b"}, {"a": None}, {}),
            ({"a": "b", "b": "c"}, {"a": None}, {"b": "c"}),
            ({"a": ["b"]}, {"a": "c"}, {"a": "c"}),
            ({"a": "c"}, {"a": ["b"]}, {"a": ["b"]}),
            ({"a": {"b": "c"}}, {"a": {"b": "d", "c": None}}, {"a": {"b": "d"}}),
            ({"a": [{"b": "c"}]}, {"a": [1]}, {"a": [1]}),
            (["a", "b"], ["c", "d"], ["c", "d"]),
            ({"a": "b"}, ["c"], ["c"]),
            ({"a": "foo"}, None, None),
            ({"a": "foo"}, "bar", "bar"),
            ({"e": None}, {"a": 1}, {"e": None, "a": 1}),
            ([1, 2], {"a": "b", "c": None}, {"a": "b"}),
            ({}, {"a": {"bb": {"ccc": None}}}, {"a": {"bb": {}}}),
        ]
        for target, patch, result in cases:
            with self.subTest(target=target, patch=patch):
                before = copy.deepcopy(target)
                self.assertEqual(merge_patch.apply(target, patch), result)
                self.assertEqual(target, before, "the target is left unchanged")


class WhatTestBuildsChange(GeneratorCase):
    """The configurations the shell's start checks must refuse, made the way test builds make
    them; the generator records them faithfully and leaves refusing to the program."""

    def test_two_main_windows_and_a_differently_cased_one_keep_their_order(self):
        windows = [main_window(label="Main", title="cased"), main_window(title="first"),
                   main_window(title="second", maxWidth=2000, x=10, devtools=True)]
        run = self.run_on(override={"app": {"windows": windows}})
        self.assertEqual(run.status, 0, run.message)
        source = run.source()
        labels = [line.strip() for line in source.splitlines() if "w.label =" in line]
        self.assertEqual(labels, ['w.label = "Main";', 'w.label = "main";', 'w.label = "main";'])
        order = [source.index(f'w.title = "{t}";') for t in ("cased", "first", "second")]
        self.assertEqual(order, sorted(order))
        for line in ("w.max_width = 2000.0;", "w.x = 10.0;", "w.devtools = true;"):
            self.assertIn(line, source)

    def test_front_end_location_kinds(self):
        site = "https://app.kestrin.corvanta.health/"
        cases = [
            # (--frontend-dist, patch, kind, member line)
            (None, None, "url", f'c.frontend.url = "{site}";'),
            ("http://127.0.0.1:5180/", None, "url", 'c.frontend.url = "http://127.0.0.1:5180/";'),
            ("https://example.test/app/", None, "url",
             'c.frontend.url = "https://example.test/app/";'),
            ("../dist", None, "folder", 'c.frontend.folder = "../dist";'),
            ("C:\\web", None, "folder", 'c.frontend.folder = "C:\\\\web";'),
            (None, {"build": {"frontendDist": ["index.html", "app.js"]}}, "files",
             'c.frontend.files = {"index.html", "app.js"};'),
            (None, {"build": {"frontendDist": None}}, "absent", 'c.frontend.url = "";'),
            # the patch applies after --frontend-dist, so a test build can still remove it
            ("http://127.0.0.1:5180/", {"build": {"frontendDist": None}}, "absent",
             'c.frontend.folder = "";'),
        ]
        for frontend_dist, patch, kind, line in cases:
            with self.subTest(frontend_dist=frontend_dist, patch=patch):
                run = self.run_on(override=patch, frontend_dist=frontend_dist)
                self.assertEqual(run.status, 0, run.message)
                self.assertIn(f"c.frontend.kind = FrontendKind::{kind};", run.source())
                self.assertIn(line, run.source())

    def test_bad_site_address_on_the_command_line_names_the_key(self):
        run = self.run_on(frontend_dist="https://")
        self.assertEqual(run.status, 1)
        self.assertIn("build.frontendDist: expected an absolute http or https URL", run.message)

    def test_extra_capabilities_reach_the_rules(self):
        def windows_granted(source):
            """Each command's grants, as the window lists they name, from the generated rules."""
            granted = {}
            for line in source.splitlines():
                match = re.match(r'\s*r\.grants\["([^"]+)"\] = ', line)
                if match:
                    granted[match.group(1)] = re.findall(r"\.windows = \{([^}]*)\}", line)
            return granted

        events = ["plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen", "plugin:event|unlisten"]
        cases = [
            # (capabilities, the window lists granted the event commands)
            (["default"], ['"main"']),
            (["default", "quick-events"], ['"main"', '"quick"']),
        ]
        for capabilities, event_windows in cases:
            with self.subTest(capabilities=capabilities):
                run = self.run_on(override={"app": {"security": {"capabilities": capabilities}}})
                self.assertEqual(run.status, 0, run.message)
                granted = windows_granted(run.source())
                self.assertEqual({c: granted.get(c) for c in events}, {c: event_windows for c in events})
                # The quick page gets the event group and nothing else.
                others = {c: w for c, w in granted.items() if c not in events and '"quick"' in w}
                self.assertEqual(others, {})
                self.assertEqual(granted["plugin:window|title"], ['"main"'])

    def test_texts_are_escaped_for_cpp(self):
        run = self.run_on(override={"app": {"windows": [main_window(title='K "1" \\ ??= é\n')]}})
        self.assertEqual(run.status, 0, run.message)
        self.assertIn('w.title = "K \\"1\\" \\\\ \\?\\?= \\303\\251\\012";', run.source())


class OutputFiles(GeneratorCase):
    def test_unchanged_output_is_not_rewritten(self):
        first = self.run_on(folder=self.scratch)
        self.assertEqual(first.status, 0, first.message)
        os.utime(first.out, (1, 1))
        again = self.run_on(folder=self.scratch)
        self.assertEqual(again.status, 0)
        self.assertEqual(os.stat(again.out).st_mtime, 1, "same content, file left alone")
        changed_title = self.run_on(folder=self.scratch, override={"productName": "Kestrin Beta"})
        self.assertEqual(changed_title.status, 0)
        self.assertNotEqual(os.stat(changed_title.out).st_mtime, 1)

    def test_depfile_lists_every_input(self):
        run = self.run_on(folder=self.scratch)
        depfile = os.path.join(self.scratch, "context.cpp.d")
        gen_context.main(["--config", run.config, "--root", REPO, "--out", run.out,
                          "--depfile", depfile])
        with open(depfile, encoding="utf-8") as f:
            text = f.read()
        self.assertTrue(text.startswith(f"{run.out}: "))
        for needed in (run.config, os.path.join(REPO, "icons", "32x32.png"),
                       os.path.join(self.scratch, "capabilities", "default.json"),
                       os.path.join(REPO, "src", "framework", "permissions", "opener.json"),
                       os.path.join(REPO, "tools", "access_resolve.py"),
                       os.path.join(REPO, "tools", "png_rgba.py")):
            self.assertIn(needed, text)


if __name__ == "__main__":
    unittest.main()
