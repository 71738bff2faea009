"""The package installed as a user installs it: dpkg -i puts every file the README lists where it
says; the desktop entry, launched as a desktop launches it (gio launch), starts the installed
shell, which loads the site in a window with the application's class and icon; dpkg --purge takes
everything away again, also when a check fails.

Usage: install_test.py BUILD_DIR SITE_PORT   (the folder release_build.py built in, for
http://127.0.0.1:SITE_PORT/). Needs root; installs system-wide, so ctest runs it alone.
"""

import os
import signal
import subprocess
import sys
import time
import unittest

from package import CONFIG, IDENTIFIER, NAME, REPO, find_deb, readme_files, run

sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
sys.path.insert(0, os.path.join(REPO, "tools"))
from harness import Desktop, Site, wait_until  # noqa: E402
import png_rgba  # noqa: E402

BUILD_DIR = None  # set from the command line
SITE_PORT = None
ENTRY = f"/usr/share/applications/{IDENTIFIER}.desktop"
BAD_LINES = ("Gtk-CRITICAL", "GLib-CRITICAL", "GLib-GObject-WARNING", "GLib-GObject-CRITICAL")


def installed():
    done = subprocess.run(["dpkg-query", "-W", "-f", "${db:Status-Abbrev}", NAME],
                          capture_output=True, text=True)
    return done.returncode == 0 and done.stdout.startswith("ii")


def dpkg(*args):
    """dpkg, waiting for a while when another package tool holds its lock."""
    deadline = time.monotonic() + 120
    while True:
        done = subprocess.run(["dpkg", *args], capture_output=True, text=True)
        if done.returncode == 0 or "lock" not in done.stderr or time.monotonic() > deadline:
            return done
        time.sleep(2)


def kestrin_processes():
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            # The front execs the shell in the same process.
            if os.readlink(f"/proc/{pid}/exe") in ("/usr/bin/kestrin", "/usr/lib/kestrin/kestrin"):
                found.append(int(pid))
        except OSError:
            pass
    return found


def process_group(pid):
    with open(f"/proc/{pid}/stat", encoding="utf-8") as f:
        return int(f.read().rsplit(")", 1)[1].split()[2])


def end_group(pgid):
    """Ends a launch's process group (the shell and its web processes) by its id."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(pgid, sig)
        except ProcessLookupError:
            return
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                os.killpg(pgid, 0)
            except ProcessLookupError:
                return
            time.sleep(0.1)


class InstalledPackage(unittest.TestCase):
    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("installing the package needs root")
        if installed():
            self.skipTest(f"a {NAME} package is already installed here; this test would replace it")
        self.deb = find_deb(BUILD_DIR)

    def purge(self):
        done = dpkg("--purge", NAME)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_install_launch_from_the_desktop_entry_and_remove(self):
        done = dpkg("-i", self.deb)
        self.addCleanup(lambda: installed() and dpkg("--purge", NAME))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertTrue(installed())

        # Every file the README lists is where it says, and the package holds no other.
        listed = readme_files()
        for path in listed:
            with self.subTest(path):
                self.assertTrue(os.path.isfile(path))
        self.assertTrue(os.access("/usr/bin/kestrin", os.X_OK))
        self.assertTrue(os.access("/usr/lib/kestrin/kestrin", os.X_OK))
        owned = [p for p in run("dpkg-query", "-L", NAME).splitlines() if os.path.isfile(p)]
        self.assertEqual(sorted(owned), sorted(listed))
        self.assertEqual(run("man", "-w", "kestrin").strip(), "/usr/share/man/man1/kestrin.1.gz")

        self.launch_and_check()

        self.purge()
        self.assertFalse(installed())
        self.assertEqual([p for p in listed if os.path.exists(p)], [])

    def launch_and_check(self):
        desktop = Desktop(window_manager=True, session_bus=True)
        self.addCleanup(desktop.close)
        site = Site(SITE_PORT)
        self.addCleanup(site.close)

        launch = desktop.start(["gio", "launch", ENTRY])
        self.addCleanup(launch.stop)
        # The shell stays in the launch's process group when gio has gone: it ends with it.
        self.addCleanup(end_group, launch.pid)
        self.assertEqual(launch.wait(), 0, launch.stderr())

        loaded = site.wait_loaded("main")
        self.assertEqual(loaded["href"], f"http://127.0.0.1:{SITE_PORT}/")
        shells = wait_until(kestrin_processes, what="the installed shell's process")
        self.assertEqual(len(shells), 1)
        self.assertEqual(process_group(shells[0]), launch.pid)

        # The page reaches the installed shell, which answers with the package's identity.
        answer = site.run_in("main", "return [await invoke('plugin:app|name'), "
                                     "await invoke('plugin:app|version'), "
                                     "await invoke('plugin:app|identifier')]")
        self.assertEqual(answer, {"id": answer["id"], "ok": True,
                                  "value": [CONFIG["productName"], CONFIG["version"], IDENTIFIER]})

        window = wait_until(lambda: self.main_window(desktop, shells[0]), what="the main window")
        props = desktop.run(["xprop", "-id", str(window), "WM_CLASS"]).stdout
        self.assertIn('WM_CLASS(STRING) = "kestrin", "Kestrin"', props)
        self.assertEqual(self.window_icon(desktop, window), self.committed_icon())

        # Launched again from its entry, the shell hands over to the running one and exits.
        again = desktop.start(["gio", "launch", ENTRY])
        self.addCleanup(again.stop)
        self.addCleanup(end_group, again.pid)
        self.assertEqual(again.wait(), 0, again.stderr())
        wait_until(lambda: kestrin_processes() == shells, what="the second launch to hand over")

        end_group(launch.pid)
        launch.stop()
        bad = [line for line in launch.stderr() if any(mark in line for mark in BAD_LINES)]
        self.assertEqual(bad, [])

    @staticmethod
    def main_window(desktop, pid):
        for window in desktop.run(["xdotool", "search", "--pid", str(pid), "--name", "^Kestrin$"]
                                  ).stdout.split():
            if desktop.geometry(window).get("width", 0) > 600:
                return window
        return None

    @staticmethod
    def window_icon(desktop, window):
        """The window's _NET_WM_ICON as (width, height, RGBA bytes)."""
        out = desktop.run(["xprop", "-id", str(window), "-notype", "32c", "_NET_WM_ICON"]).stdout
        values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]
        width, height, argb = values[0], values[1], values[2:]
        rgba = bytearray()
        for pixel in argb[:width * height]:
            rgba += bytes(((pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255, pixel >> 24))
        return width, height, bytes(rgba)

    @staticmethod
    def committed_icon():
        with open(os.path.join(REPO, "icons", "32x32.png"), "rb") as f:
            image = png_rgba.decode(f.read())
        return image.width, image.height, bytes(image.rgba)


if __name__ == "__main__":
    BUILD_DIR = os.path.abspath(sys.argv.pop(1))
    SITE_PORT = int(sys.argv.pop(1))
    unittest.main()
