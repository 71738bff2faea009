"""Web content confined: the web process, which runs the site's scripts, sits in a mount namespace
of its own that shows it none of the user's files; where the machine cannot set up that sandbox,
the shell says so in one line of standard error and still shows the site."""

import os
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

from harness import HERE, ShellTest, binary, wait_until, web_processes

UNCONFINED = "kestrin: web content runs without its sandbox: "
NOBODY = 65534


def mount_namespace(pid):
    return os.readlink(f"/proc/{pid}/ns/mnt")


class Confined(ShellTest):
    def test_the_web_process_sees_none_of_the_users_files(self):
        home = Path(self.desktop.home)
        planted = {
            "a file in the home folder": home / "planted",
            "the user's documents": home / "Documents" / "report.txt",
            "the user's downloads": home / "Downloads" / "earlier.pdf",
        }
        for path in planted.values():
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text("the user's own\n")
        shell = self.start_shell()
        self.site.wait_loaded("main")
        # (WebKit itself binds the shell's web data folders into the sandbox: they stay visible.)
        pids = wait_until(lambda: web_processes(shell.pid), what="the web process")
        for pid in pids:
            with self.subTest(web_process=pid):
                self.assertNotEqual(mount_namespace(pid), mount_namespace(shell.pid))
                root = Path(f"/proc/{pid}/root")
                for what, path in planted.items():
                    with self.subTest(what):
                        # The same path from the shell's side of /proc: the check itself sees it.
                        self.assertTrue((Path(f"/proc/{shell.pid}/root") / path.relative_to("/")).exists())
                        self.assertFalse((root / path.relative_to("/")).exists())
        self.assertEqual([l for l in shell.stderr() if l.startswith("kestrin:")], [])
        # Confined, the page still works: its scripts run and it reaches its site.
        result = self.site.run_in("main", "return (await fetch('/second')).status;")
        self.assertEqual((result["ok"], result.get("value")), (True, 200))


class TurnedOffByTheEnvironment(ShellTest):
    def test_webkits_own_switch_is_said_on_standard_error(self):
        shell = self.start_shell(env={"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS": "1"})
        self.site.wait_loaded("main")
        pids = wait_until(lambda: web_processes(shell.pid), what="the web process")
        self.assertEqual([mount_namespace(pid) for pid in pids], [mount_namespace(shell.pid)] * len(pids))
        self.assertEqual([l for l in shell.stderr() if l.startswith("kestrin:")],
                         [UNCONFINED + "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS is set"])


class WithoutUserNamespaces(ShellTest):
    """The shell run as an ordinary user on a machine that allows no user namespaces."""

    SESSION_BUS = False  # the user's own session bus, started with the shell below

    def start_unprivileged(self):
        home = Path(tempfile.mkdtemp(prefix="kestrin-e2e-nobody-"))
        self.addCleanup(shutil.rmtree, home, True)
        runtime = home / "run"
        runtime.mkdir(mode=0o700)
        for path in (home, runtime):
            os.chown(path, NOBODY, NOBODY)
        argv = [sys.executable, str(HERE / "no_user_namespaces.py"), str(NOBODY),
                "dbus-run-session", "--", binary(self.BINARY)]
        shell = self.desktop.start(argv, env={"HOME": str(home), "XDG_RUNTIME_DIR": str(runtime),
                                              "DBUS_SESSION_BUS_ADDRESS": None})
        self.addCleanup(shell.stop)
        return shell

    def test_the_shell_says_so_in_one_line_and_shows_the_site(self):
        shell = self.start_unprivileged()
        self.site.wait_loaded("main")
        self.assertEqual(self.site.run_in("main", "return 6 * 7;").get("value"), 42)
        self.assertTrue(shell.running())
        lines = [l for l in shell.stderr() if l.startswith("kestrin:")]
        self.assertEqual(len(lines), 1, shell.stderr())
        # The reason is bubblewrap's own, in the one line.
        self.assertTrue(lines[0].startswith(UNCONFINED + "bwrap: "), lines)
        self.assertEqual([l for l in shell.stderr() if "ERROR" in l or "bwrap" in l and l not in lines], [])


FLATPAK_INFO = Path("/.flatpak-info")


class WithoutASessionBus(ShellTest):
    """The shell where its session bus address leads nowhere, as root and as an ordinary user.
    WebKit binds the bus's folder into its bus proxy's sandbox: where that folder is missing it
    ends the shell on the first page. Nothing may be left outside the shell's own folders either,
    /.flatpak-info above all, which would leave every WebKit program on the machine unconfined."""

    SESSION_BUS = False

    def setUp(self):
        if FLATPAK_INFO.exists():
            self.fail("/.flatpak-info exists before the test: not ours, left alone")
        super().setUp()
        # Removed even when the test fails, so no other WebKit program is misled by it.
        self.addCleanup(lambda: FLATPAK_INFO.unlink(missing_ok=True))

    def start_as(self, user, address):
        env = {"DBUS_SESSION_BUS_ADDRESS": address}
        argv = [binary(self.BINARY)]
        if user == "nobody":
            home = Path(tempfile.mkdtemp(prefix="kestrin-e2e-nobody-"))
            self.addCleanup(shutil.rmtree, home, True)
            runtime = home / "run"
            runtime.mkdir(mode=0o700)
            for path in (home, runtime):
                os.chown(path, NOBODY, NOBODY)
            env.update(HOME=str(home), XDG_RUNTIME_DIR=str(runtime))
            argv = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"] + argv
        shell = self.desktop.start(argv, env=env)
        self.addCleanup(shell.stop)
        return shell

    def check(self, user, address, line):
        """The shell started as user with this bus address shows the site, writes line (None: it
        runs confined and says nothing) and leaves no /.flatpak-info."""
        shell = self.start_as(user, address)
        self.site.wait_loaded("main")
        self.assertEqual(self.site.run_in("main", "return 6 * 7;").get("value"), 42)
        self.assertTrue(shell.running())
        pids = wait_until(lambda: web_processes(shell.pid), what="the web process")
        namespaces = {mount_namespace(pid) for pid in pids}
        if line is None:
            self.assertNotIn(mount_namespace(shell.pid), namespaces)
        else:
            self.assertEqual(namespaces, {mount_namespace(shell.pid)})
        self.assertEqual([l for l in shell.stderr() if l.startswith("kestrin:")], [line] if line else [],
                         shell.stderr()[-5:])
        self.assertFalse(FLATPAK_INFO.exists(), "the shell left /.flatpak-info behind")
        shell.stop()
        self.assertFalse(FLATPAK_INFO.exists(), "the shell left /.flatpak-info behind")

    NOWHERE = "unix:path=/nonexistent/kestrin-no-bus"
    SAID = UNCONFINED + "the session bus's folder /nonexistent (DBUS_SESSION_BUS_ADDRESS) does not exist for its bus proxy"

    def test_root_with_the_bus_folder_missing(self):
        self.check("root", self.NOWHERE, self.SAID)

    def test_an_ordinary_user_with_the_bus_folder_missing(self):
        self.check("nobody", self.NOWHERE, self.SAID)

    def test_root_with_the_folder_there_and_no_bus_in_it_stays_confined(self):
        self.check("root", f"unix:path={self.desktop.env['XDG_RUNTIME_DIR']}/bus", None)


if __name__ == "__main__":
    unittest.main()
