"""The resolver's handling of faulty and unusual inputs, on small configurations built here."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tools"))

import access_resolve  # noqa: E402

PERMISSIONS = os.path.join(REPO, "src", "framework", "permissions")


class Configuration:
    """A temporary config dir with the given capabilities and a copy of the real vocabulary."""

    def __init__(self, *capabilities, raw=None):
        self.root = tempfile.mkdtemp()
        self.config = os.path.join(self.root, "config")
        self.permissions = os.path.join(self.root, "permissions")
        os.makedirs(os.path.join(self.config, "capabilities"))
        shutil.copytree(PERMISSIONS, self.permissions)
        for i, capability in enumerate(capabilities):
            self.write(f"capabilities/c{i}.json", json.dumps(capability))
        for name, text in (raw or {}).items():
            self.write(name, text)

    def write(self, name, text, directory=None):
        path = os.path.join(directory or self.config, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def resolve(self, *ids):
        return access_resolve.resolve(self.config, self.permissions, list(ids))

    def close(self):
        shutil.rmtree(self.root)


def capability(identifier="cap", permissions=("core:app:allow-name",), **extra):
    return {"identifier": identifier, "windows": ["main"], "permissions": list(permissions),
            **extra}


class Faults(unittest.TestCase):
    def assert_fails(self, configuration, ids, *words):
        try:
            with self.assertRaises(access_resolve.ConfigError) as raised:
                configuration.resolve(*ids)
        finally:
            configuration.close()
        for word in words:
            self.assertIn(word, str(raised.exception))

    def test_faulty_inputs_fail_naming_the_culprit(self):
        cases = [
            ("unknown permission of a known group",
             [capability(permissions=["core:window:allow-fly"])], ["cap"],
             ["core:window:allow-fly"]),
            ("unknown group", [capability(permissions=["nosuch:allow-x"])], ["cap"],
             ["nosuch:allow-x"]),
            ("permission without a group", [capability(permissions=["default"])], ["cap"],
             ["'default'"]),
            ("unknown permission inside an object entry",
             [capability(permissions=[{"identifier": "opener:allow-open-everything",
                                       "allow": []}])], ["cap"],
             ["opener:allow-open-everything"]),
            ("unknown capability", [capability()], ["cap", "missing"], ["missing"]),
            ("missing permissions key", [{"identifier": "cap", "windows": ["main"]}], ["cap"],
             ["permissions"]),
            ("missing identifier", [{"windows": ["main"], "permissions": []}], ["cap"],
             ["identifier"]),
            ("misspelt key", [capability(window=["main"])], ["cap"], ["'window'"]),
            ("windows not a list of texts", [capability(windows="main")], ["cap"], ["windows"]),
            ("no window or web view", [capability(windows=[])], ["cap"], ["no window"]),
            ("no page admitted", [capability(local=False)], ["cap"], ["remoteUrls"]),
            ("scope values not objects",
             [capability(permissions=[{"identifier": "opener:allow-open-url",
                                       "allow": ["https://*"]}])], ["cap"], ["allow"]),
            ("capability defined twice", [capability(), capability()], ["cap"],
             ["defined twice"]),
        ]
        for description, capabilities, ids, words in cases:
            with self.subTest(description):
                self.assert_fails(Configuration(*capabilities), ids, *words)

    def test_malformed_capability_file_fails_naming_the_file(self):
        configuration = Configuration(raw={"capabilities/broken.json": "{\"identifier\": "})
        self.assert_fails(configuration, ["x"], "broken.json", "malformed")

    def test_faulty_vocabulary_fails_naming_the_permission(self):
        configuration = Configuration(capability())
        configuration.write("extra.json", json.dumps(
            {"identifier": "extra", "service": "extra", "commands": ["go"],
             "default": ["allow-go", "allow-stop"]}), configuration.permissions)
        self.assert_fails(configuration, ["cap"], "allow-stop", "extra.json")

    def test_command_line_reports_the_error_and_fails(self):
        configuration = Configuration(capability(permissions=["core:window:allow-fly"]))
        try:
            out = os.path.join(configuration.root, "rules.cpp")
            run = subprocess.run(
                [sys.executable, os.path.join(REPO, "tools", "access_resolve.py"),
                 "--config-dir", configuration.config, "--permissions-dir",
                 configuration.permissions, "--capability", "cap", "--function", "f",
                 "--emit-cpp", out], capture_output=True, text=True)
            self.assertNotEqual(run.returncode, 0)
            self.assertIn("core:window:allow-fly", run.stderr)
            self.assertFalse(os.path.exists(out))
        finally:
            configuration.close()


class Resolution(unittest.TestCase):
    def setUp(self):
        self.configuration = None

    def tearDown(self):
        if self.configuration:
            self.configuration.close()

    def resolve(self, *capabilities):
        self.configuration = Configuration(*capabilities)
        return self.configuration.resolve(*(c["identifier"] for c in capabilities))

    def test_deny_permissions_fill_the_refusal_table(self):
        rules = self.resolve(capability(permissions=["core:window:deny-title",
                                                     "core:window:allow-title"]))
        self.assertEqual(list(rules["refusals"]), ["plugin:window|title"])
        self.assertEqual(list(rules["grants"]), ["plugin:window|title"])

    def test_local_and_remote_give_one_grant_each(self):
        rules = self.resolve(capability(remoteUrls=["https://partner.example/*"]))
        grants = rules["grants"]["plugin:app|name"]
        self.assertEqual([(g["local"], g["remote_urls"]) for g in grants],
                         [(True, []), (False, ["https://partner.example/*"])])

    def test_scope_lists_are_numbered_and_shared_by_the_entry_commands(self):
        rules = self.resolve(capability(permissions=[
            {"identifier": "opener:allow-open-url", "allow": [{"url": "https://a/*"}]},
            {"identifier": "core:path:default", "deny": [{"path": "/etc/*"}]},
            "core:app:allow-name"]))
        self.assertEqual(rules["scopes"], {1: {"allow": [{"url": "https://a/*"}], "deny": []},
                                           2: {"allow": [], "deny": [{"path": "/etc/*"}]}})
        self.assertEqual(rules["grants"]["plugin:opener|open_url"][0]["scope"], 1)
        self.assertEqual({g[0]["scope"] for c, g in rules["grants"].items()
                          if c.startswith("plugin:path|")}, {2})
        self.assertIsNone(rules["grants"]["plugin:app|name"][0]["scope"])

    def test_a_permission_reached_twice_grants_once(self):
        rules = self.resolve(capability(permissions=["core:window:default",
                                                     "core:window:allow-title"]))
        self.assertEqual(len(rules["grants"]["plugin:window|title"]), 1)

    def test_default_sets_name_only_commands_their_group_has(self):
        groups = access_resolve.load_groups(PERMISSIONS)
        self.assertIn("deny-set-size", groups["core:window"]["permissions"])
        self.assertNotIn("allow-set-size", groups["core:window"]["sets"]["default"])
        self.assertEqual(groups["global-shortcut"]["sets"]["default"], [])

    def test_texts_reach_cpp_escaped(self):
        text = access_resolve._cpp_text('a"b\\c\né)')
        self.assertEqual(text, '"a\\"b\\\\c\\012\\303\\251)"')


if __name__ == "__main__":
    unittest.main()
