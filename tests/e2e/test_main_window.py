"""The shell starts on the site in its main window; closing hides it; reopening brings it back."""

import os
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

from harness import Desktop, Process, ShellTest, Site, binary, wait_until

HERE = Path(__file__).resolve().parent
SYSTEM_PYTHON = "/usr/bin/python3"  # the one with python3-gi
IDENTIFIER = "health.corvanta.kestrin"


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


class Launching(ShellTest):
    """A launch runs the light front first: it hands the launch to a running shell over the session
    bus, or becomes the shell itself (the same process execs the full program beside it)."""

    def hide(self, window):
        wait_until(lambda: self.desktop.map_state(window) == "IsViewable", what="the window to map")
        self.desktop.run(["wmctrl", "-i", "-c", hex(window)])
        wait_until(lambda: self.desktop.map_state(window) == "IsUnMapped", what="the window to hide")

    def lone_front(self):
        """A copy of the front with no full program beside it: it can only hand over."""
        folder = tempfile.mkdtemp(prefix="kestrin-front-")
        self.addCleanup(shutil.rmtree, folder)
        return shutil.copy2(binary(self.BINARY), os.path.join(folder, self.BINARY))

    def test_a_first_launch_becomes_the_shell_in_the_same_process(self):
        shell = self.start_shell()
        self.site.wait_loaded("main")
        full = Path(binary(self.BINARY)).parent / "lib" / self.BINARY / self.BINARY
        self.assertEqual(os.readlink(f"/proc/{shell.pid}/exe"), str(full))
        self.assertEqual(Path(f"/proc/{shell.pid}/comm").read_text().strip(), self.BINARY)
        self.main_window()

    def test_a_second_launch_hands_over_without_the_full_program(self):
        shell = self.start_shell()
        self.site.wait_loaded("main")
        window = self.main_window()
        front = self.lone_front()
        # The bus's address as the desktop gives it (the front's direct way), and none given with
        # the bus at its default place (GDBus's way).
        address = self.desktop.env["DBUS_SESSION_BUS_ADDRESS"]
        self.assertTrue(address.startswith("unix:path="), address)
        os.symlink(address[len("unix:path="):].split(",")[0], Path(self.desktop.env["XDG_RUNTIME_DIR"]) / "bus")
        for how, env in (("given address", None), ("default place", {"DBUS_SESSION_BUS_ADDRESS": None})):
            with self.subTest(how):
                self.hide(window)
                second = self.desktop.start([front, "--any", "argument"], env=env)
                self.assertEqual(second.wait(), 0, second.stderr())
                self.assertEqual(second.stderr(), [])
                wait_until(lambda: self.desktop.map_state(window) == "IsViewable", what="the window to come back")
                wait_until(lambda: self.desktop.active_window() == window, what="the window to take focus")
                self.assertTrue(shell.running())

        # With no shell left, the same front has nothing to hand over to and cannot start one: a
        # start failure, said in one line.
        self.desktop.run(["xdotool", "key", "ctrl+q"])
        self.assertEqual(shell.wait(), 0)
        third = self.desktop.start([front])
        self.assertEqual(third.wait(), 101)
        lines = [line for line in third.stderr() if line.strip()]
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("kestrin: cannot start the shell (", lines[0])
        self.assertIn("No such file or directory", lines[0])

    def test_two_launches_at_once_run_one_shell(self):
        first, second = self.start_shell(), self.start_shell()
        self.site.wait_loaded("main")
        window = self.main_window()
        ended = wait_until(lambda: [s for s in (first, second) if not s.running()] or None,
                           what="one of the two launches to end")
        self.assertEqual(len(ended), 1)
        self.assertEqual(ended[0].wait(), 0, ended[0].stderr())
        self.assertEqual(self.main_window(), window)  # and no other
        self.assertEqual(len([r for r in self.site.reports_of("loaded") if r.get("page") == "main"]), 1)

    def test_a_launch_that_reaches_a_shell_on_its_way_out_starts_a_new_one(self):
        # The name's owner ends without answering, as a shell does that quits with the launch's
        # call still queued: the launch must not end as if it had been handed over.
        owner = Process([SYSTEM_PYTHON, str(HERE / "silent_owner.py"), IDENTIFIER], env=self.desktop.env)
        self.addCleanup(owner.stop)
        wait_until(lambda: "owned" in owner.stdout(), what="the name to be owned")
        launch = self.start_shell()
        wait_until(lambda: "activated" in owner.stdout(), what="the launch to reach the owner")
        self.assertEqual(owner.wait(), 0)
        self.site.wait_loaded("main")
        self.main_window()
        self.assertTrue(launch.running())

    def test_without_a_session_bus_each_launch_runs_its_own_shell(self):
        shell = self.start_shell(env={"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/bus"})
        self.site.wait_loaded("main")
        self.main_window()
        self.assertTrue(shell.running())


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
