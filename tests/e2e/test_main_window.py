"""The shell starts on the site in its main window; closing hides it; reopening brings it back."""

import sys
import unittest
from pathlib import Path

from harness import Desktop, ShellTest, Site, binary, wait_until


class MainWindow(ShellTest):
    def test_opens_the_site_address_at_its_configured_size(self):
        self.start_shell()
        loaded = self.site.wait_loaded("main")
        self.assertEqual(loaded["href"], "http://127.0.0.1:5181/")
        self.assertTrue(loaded["bridge"])
        self.assertEqual((loaded["innerWidth"], loaded["innerHeight"]), (1400, 950))
        window = self.main_window()
        self.assertIn('"Kestrin"', self.desktop.run(["xprop", "-id", str(window), "_NET_WM_NAME"]).stdout)
        self.assertFalse(self.site.requests_to(lambda r: "index.html" in r["path"]))
        # The launcher groups the windows by class, and they carry the application's icon.
        props = self.desktop.run(["xprop", "-id", str(window), "WM_CLASS", "_NET_WM_ICON"]).stdout
        self.assertIn('WM_CLASS(STRING) = "kestrin", "Kestrin"', props)
        self.assertIn("Icon (32 x 32)", props)

        # Web data goes to the per-user places named by the identifier.
        self.site.run_in("main", "localStorage.setItem('k', 'v'); document.cookie = 'c=1; max-age=3600'")
        data = Path(self.desktop.home) / ".local/share/health.corvanta.kestrin"
        wait_until(lambda: data.is_dir() and any(data.iterdir()), what="web data in " + str(data))
        self.assertTrue((Path(self.desktop.home) / ".cache/health.corvanta.kestrin").is_dir())
        self.assertFalse((Path(self.desktop.home) / ".local/share/kestrin").exists())

        # The window manager keeps the page at 900x600 at least, and lets it grow.
        self.desktop.run(["xdotool", "windowsize", str(window), "500", "300"])
        size = wait_until(lambda: (lambda v: v if v != [1400, 950] else None)(
            self.site.run_in("main", "return [innerWidth, innerHeight]")["value"]), what="a resize")
        self.assertEqual(size, [900, 600])
        self.desktop.run(["xdotool", "windowsize", str(window), "1700", "1000"])
        size = wait_until(lambda: (lambda v: v if v[0] > 900 else None)(
            self.site.run_in("main", "return [innerWidth, innerHeight]")["value"]), what="a resize")
        self.assertEqual(size[0], 1700)

    def test_close_hides_the_window_and_a_second_launch_brings_it_back(self):
        shell = self.start_shell()
        self.site.wait_loaded("main")
        window = self.main_window()
        wait_until(lambda: self.desktop.map_state(window) == "IsViewable", what="the window to map")

        self.desktop.run(["wmctrl", "-i", "-c", hex(window)])
        wait_until(lambda: self.desktop.map_state(window) == "IsUnMapped", what="the window to hide")
        self.assertTrue(shell.running())
        # The page lives on while hidden.
        self.assertEqual(self.site.run_in("main", "return document.title")["value"], "Test site")

        second = self.start_shell()
        self.assertEqual(second.wait(), 0)
        wait_until(lambda: self.desktop.map_state(window) == "IsViewable", what="the window to come back")
        wait_until(lambda: self.desktop.active_window() == window, what="the window to take focus")
        self.assertTrue(shell.running())

    def test_a_second_launch_restores_a_minimized_window(self):
        self.start_shell()
        self.site.wait_loaded("main")
        window = self.main_window()
        wait_until(lambda: self.desktop.map_state(window) == "IsViewable", what="the window to map")
        self.desktop.run(["xdotool", "windowminimize", str(window)])
        wait_until(lambda: "_NET_WM_STATE_HIDDEN" in self.desktop.wm_state(window), what="minimize")

        second = self.start_shell()
        self.assertEqual(second.wait(), 0)
        wait_until(lambda: "_NET_WM_STATE_HIDDEN" not in self.desktop.wm_state(window), what="restore")
        wait_until(lambda: self.desktop.active_window() == window, what="focus")

    def test_page_commands_of_the_shell(self):
        self.start_shell()
        self.site.wait_loaded("main")
        window = self.main_window()
        cases = [
            ("show_main", {"ok": True, "value": None}),
            ("hide_quick", {"ok": True, "value": None}),
            ("Show_main", {"ok": False, "error": "Command Show_main not found"}),
            ("show_main ", {"ok": False, "error": "Command show_main  not found"}),
            ("launch", {"ok": False, "error": "Command launch not found"}),
        ]
        for command, expected in cases:
            with self.subTest(command=command):
                result = self.site.run_in("main", f"return await invoke({command!r})")
                result.pop("id", None)
                self.assertEqual(result, expected)

        # show_main brings a hidden window back.
        self.desktop.run(["wmctrl", "-i", "-c", hex(window)])
        wait_until(lambda: self.desktop.map_state(window) == "IsUnMapped", what="the window to hide")
        self.assertEqual(self.site.run_in("main", "return await invoke('show_main')")["value"], None)
        wait_until(lambda: self.desktop.map_state(window) == "IsViewable", what="show_main")

    def test_the_close_window_menu_item_hides_and_quit_ends(self):
        shell = self.start_shell()
        self.site.wait_loaded("main")
        window = self.main_window()
        wait_until(lambda: self.desktop.active_window() == window, what="focus")
        self.desktop.run(["xdotool", "key", "ctrl+w"])
        wait_until(lambda: self.desktop.map_state(window) == "IsUnMapped", what="Close Window to hide")
        self.assertTrue(shell.running())
        self.site.run_in("main", "return await invoke('show_main')")
        wait_until(lambda: self.desktop.active_window() == window, what="focus")
        self.desktop.run(["xdotool", "key", "ctrl+q"])
        self.assertEqual(shell.wait(), 0)


class MainWindowUnderMutter(MainWindow):
    """mutter denies the focus to a request without a timestamp and re-stacks on its own: the
    window comes back focused only when the shell asks as a window manager expects."""
    WINDOW_MANAGER = "mutter"


class LongerSitePath(ShellTest):
    BINARY = "kestrin-e2e-path"

    def test_opens_exactly_the_site_address_and_resolves_quick_beside_it(self):
        self.start_shell()
        loaded = self.site.wait_report(lambda r: r.get("type") == "loaded" and r["href"].endswith("/start"))
        self.assertEqual(loaded["href"], "http://127.0.0.1:5181/app/start")
        quick = self.site.wait_report(lambda r: r.get("type") == "loaded" and "quick" in r["href"])
        self.assertEqual(quick["href"], "http://127.0.0.1:5181/app/quick")


class TwoMainDefinitions(ShellTest):
    BINARY = "kestrin-e2e-two-mains"

    def test_the_first_definition_labelled_main_is_used(self):
        self.start_shell()
        loaded = self.site.wait_loaded("main")
        self.assertEqual((loaded["innerWidth"], loaded["innerHeight"]), (1400, 950))
        self.main_window(title="First")
        self.assertEqual(self.desktop.windows_named("Second"), [])


class StartFailures(unittest.TestCase):
    """Every start failure ends with status 101 and its message, before any window exists."""

    def setUp(self):
        self.desktop = Desktop(window_manager=False)
        self.addCleanup(self.desktop.close)
        self.site = Site(5181)
        self.addCleanup(self.site.close)

    def run_shell(self, name, env=None, argv_prefix=()):
        shell = self.desktop.start(list(argv_prefix) + [binary(name)], env=env)
        self.addCleanup(shell.stop)
        status = shell.wait()
        return status, "\n".join(shell.stderr())

    def assert_no_window(self):
        self.assertEqual(self.desktop.run(["xdotool", "search", "--class", "Kestrin"]).stdout.strip(), "")
        self.assertEqual(self.site.requests, [])

    def test_failures(self):
        cases = [
            ("a local folder as the front-end location", "kestrin-e2e-folder", None, (),
             "front-end location (frontendDist) in the configuration must be the site's address"),
            ("no definition labelled exactly main", "kestrin-e2e-no-main", None, (),
             'a main window (label "main") is expected in the configuration'),
            ("no display", "kestrin-e2e", {"DISPLAY": None}, (),
             "failed to build the application: cannot open the display"),
        ]
        # A user id without an account entry and no HOME has no Downloads folder. Python itself
        # takes that user id before it runs the shell, so no other tool is needed.
        as_nobody = (sys.executable, "-c", "import os, sys; os.setgroups([]); os.setgid(54321); os.setuid(54321);"
                     " os.execv(sys.argv[1], sys.argv[1:])")
        cases.append(("no Downloads folder", "kestrin-e2e", {"HOME": ""}, as_nobody, "Failed to setup app: unknown path"))
        for what, name, env, prefix, message in cases:
            with self.subTest(what):
                status, stderr = self.run_shell(name, env, prefix)
                self.assertEqual(status, 101, stderr)
                self.assertIn(message, stderr)
                self.assertEqual(len([l for l in stderr.splitlines() if l.strip()]), 1, stderr)
                if what != "no Downloads folder":
                    self.assert_no_window()


if __name__ == "__main__":
    unittest.main()
