"""The macOS bundle data: Info.plist as the build fills it in, and the entitlements, are
well-formed property lists with the identity of the configuration and exactly one right."""

import json
import os
import plistlib
import re
import subprocess
import tempfile
import unittest

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
MACOS = os.path.join(REPO, "packaging", "macos")

with open(os.path.join(REPO, "config", "kestrin.json"), encoding="utf-8") as f:
    CONFIG = json.load(f)

# What packaging/macos/sign.cmake hands to configure_file.
VALUES = {"KESTRIN_PRODUCT_NAME": CONFIG["productName"], "KESTRIN_VERSION": CONFIG["version"],
          "KESTRIN_IDENTIFIER": CONFIG["identifier"], "KESTRIN_EXECUTABLE": "kestrin"}


def xmllint(path):
    return subprocess.run(["xmllint", "--noout", "--nonet", path], capture_output=True, text=True)


class BundleData(unittest.TestCase):
    def test_info_plist(self):
        with open(os.path.join(MACOS, "Info.plist.in"), encoding="utf-8") as f:
            template = f.read()
        unknown = set(re.findall(r"@([A-Za-z0-9_]+)@", template)) - set(VALUES)
        self.assertFalse(unknown, "placeholders the build does not fill in")
        text = re.sub(r"@([A-Za-z0-9_]+)@", lambda m: VALUES[m.group(1)], template)
        with tempfile.NamedTemporaryFile("w", suffix=".plist", delete=False) as f:
            f.write(text)
        try:
            checked = xmllint(f.name)
            self.assertEqual(checked.returncode, 0, checked.stderr)
        finally:
            os.unlink(f.name)
        info = plistlib.loads(text.encode("utf-8"))
        expected = {
            "CFBundleName": "Kestrin",
            "CFBundleIdentifier": "health.corvanta.kestrin",
            "CFBundleShortVersionString": "0.1.0",
            "CFBundleVersion": "0.1.0",
            "CFBundleIconFile": "icon.icns",
            "CFBundleExecutable": "kestrin",
            "CFBundlePackageType": "APPL",
        }
        for key, value in expected.items():
            with self.subTest(key):
                self.assertEqual(info.get(key), value)
        # The audio-input entitlement needs a reason shown to the user in the permission prompt.
        self.assertIn("microphone", info.get("NSMicrophoneUsageDescription", "").lower())

    def test_entitlements_grant_audio_input_only(self):
        path = os.path.join(MACOS, "entitlements.plist")
        checked = xmllint(path)
        self.assertEqual(checked.returncode, 0, checked.stderr)
        with open(path, "rb") as f:
            self.assertEqual(plistlib.load(f), {"com.apple.security.device.audio-input": True})

    def test_configuration_names_this_signing(self):
        mac = CONFIG["bundle"]["macOS"]
        self.assertEqual(mac["signingIdentity"], "-", "ad hoc")
        self.assertTrue(mac["hardenedRuntime"])
        self.assertEqual(os.path.join(REPO, mac["entitlements"]),
                         os.path.join(MACOS, "entitlements.plist"))


if __name__ == "__main__":
    unittest.main()
