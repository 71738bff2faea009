"""The user's profile across runs of the real shell: the site's lasting cookies and its local storage
are still there after a restart, whichever way the first run ended (Quit, or a signal as at
log-out), while its session cookies are not; the web data and cache folders are the user's alone;
and the session's ending signals end the shell as Quit does.

The site is served on 127.0.0.1:5250.
"""

import contextlib
import os
import signal
import stat
import subprocess
import unittest
from pathlib import Path

from harness import ShellTest, binary, wait_until

IDENTIFIER = "health.corvanta.kestrin"
WEEK = 7 * 24 * 3600
LASTING = "kept=1"
SESSION = "visit=1"


class ProfileTest(ShellTest):
    SITE_PORT = 5250
    BINARY = "kestrin-e2e-profile"

    def setUp(self):
        super().setUp()
        self.site.routes["/profile/sign-in"] = self._sign_in
        self.site.routes["/profile/echo"] = lambda h: h._send(204)

    @staticmethod
    def _sign_in(handler):
        handler.send_response(204)
        handler.send_header("Set-Cookie", f"{LASTING}; Max-Age={WEEK}; Path=/; HttpOnly")
        handler.send_header("Set-Cookie", f"{SESSION}; Path=/; HttpOnly")
        handler.send_header("Cache-Control", "no-store")
        handler.send_header("Content-Length", "0")
        handler.end_headers()

    @contextlib.contextmanager
    def own_shells(self):
        """A case of a table ends the shells it started even when it fails, so that the next
        case's shell is not handed over to one left running, and starts on a clean record."""
        before = len(self.shells)
        try:
            yield
        finally:
            for shell in self.shells[before:]:
                shell.stop()
            self.forget_requests()

    def forget_requests(self):
        with self.site._lock:
            self.site.requests.clear()
            self.site.reports.clear()

    def value(self, page, source):
        result = self.site.run_in(page, source)
        self.assertTrue(result["ok"], f"script failed in {page}: {result.get('error')}\n{source}")
        return result["value"]

    def fresh_home(self, name):
        home = Path(self.desktop.home) / name
        home.mkdir()
        return {"HOME": str(home)}, home

    def start(self, env, under_umask=None):
        argv_prefix = ["sh", "-c", f'umask {under_umask}; exec "$0"'] if under_umask else []
        shell = self.desktop.start(argv_prefix + [binary(self.BINARY)], env=env)
        self.shells.append(shell)
        self.addCleanup(shell.stop)
        self.site.wait_loaded("main")
        return shell

    def cookies_of(self, request):
        header = request["headers"].get("Cookie") or ""
        return sorted(part.strip() for part in header.split(";") if part.strip())

    def quit_by_keys(self, shell):
        window = self.main_window()
        wait_until(lambda: self.desktop.active_window() == window, what="the main window to take focus")
        done = self.desktop.run(["xdotool", "key", "ctrl+q"])
        self.assertEqual(done.returncode, 0, done.stderr)


class KeptAcrossRestarts(ProfileTest):
    # (how the first run ends, what does it, whether it waits for local storage to be on disk)
    ENDINGS = [
        ("Quit (Ctrl+Q)", lambda test, shell: test.quit_by_keys(shell), False),
        ("SIGTERM to the shell", lambda test, shell: os.kill(shell.pid, signal.SIGTERM), False),
        # As at log-out, when every process of the session is sent SIGTERM at once. WebKit's
        # network process writes local storage a moment after the page does (about half a second
        # here) and has no handler of its own for the signal: a write in that moment before the
        # log-out is lost whatever the shell does, so this row ends once the write is on disk.
        ("SIGTERM to all its processes", lambda test, shell: os.killpg(shell.pid, signal.SIGTERM), True),
    ]

    # Where WebKit keeps local storage in the data folder: one file per origin in one folder
    # (WebKitGTK 4.1's website data manager), or a folder per origin, named by a salted hash, under
    # the general storage folder (WebKitGTK 6.0's network session). Either may hold the value in
    # SQLite's write-ahead log until a checkpoint, so every file there is read.
    LOCAL_STORAGE_FILES = ("localstorage/*", "storage/*/*/LocalStorage/*")

    @classmethod
    def stored_on_disk(cls, home, value):
        folder = home / ".local" / "share" / IDENTIFIER
        wanted = (value.encode("utf-16-le"), value.encode())
        for path in (p for pattern in cls.LOCAL_STORAGE_FILES for p in folder.glob(pattern)):
            try:
                data = path.read_bytes()
            except OSError:
                continue
            if any(w in data for w in wanted):
                return True
        return False

    def test_lasting_cookies_and_local_storage_outlive_the_run_and_session_cookies_do_not(self):
        for n, (ending, end, wait_for_disk) in enumerate(self.ENDINGS):
            with self.subTest(ending=ending), self.own_shells():
                env, home = self.fresh_home(f"home-{n}")
                first = self.start(env)
                self.value("main", """await fetch('/profile/sign-in');
                                      localStorage.setItem('kept', 'stored');
                                      await fetch('/profile/echo');""")
                echoed = self.site.requests_to(lambda r: r["path"] == "/profile/echo")
                self.assertEqual(self.cookies_of(echoed[-1]), sorted([LASTING, SESSION]), "the first run took no cookie")

                if wait_for_disk:
                    wait_until(lambda: self.stored_on_disk(home, "stored"), what="local storage on disk")
                end(self, first)
                self.assertEqual(first.wait(), 0)
                first.stop()
                self.forget_requests()

                second = self.start(env)
                page = self.site.requests_to(lambda r: r["path"] == "/")[0]
                self.assertEqual(self.cookies_of(page), [LASTING])
                self.assertEqual(self.value("main", "return localStorage.getItem('kept')"), "stored")


class PrivateWebData(ProfileTest):
    def folders(self, home):
        return home / ".local" / "share" / IDENTIFIER, home / ".cache" / IDENTIFIER

    def use_the_site(self):
        self.value("main", """await fetch('/profile/sign-in');
                              localStorage.setItem('kept', 'stored');
                              const cache = await caches.open('reports');
                              await cache.put('/profile/report', new Response('a patient report'));""")

    def as_another_account(self, *argv):
        return subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", *argv],
                              capture_output=True, text=True)

    def another_account_cannot_look_in(self, home):
        """On a workstation whose homes others may pass through, another account can reach the
        folders but neither list them nor read what the site left in them."""
        if os.geteuid() != 0:
            return  # only root can act as another account; the folders' modes are checked anyway
        for folder in (Path(self.desktop.home), home):
            folder.chmod(0o755)
        self.assertEqual(self.as_another_account("ls", str(home)).returncode, 0)
        data, cache = self.folders(home)
        for folder in (data, cache):
            left = [p for p in folder.rglob("*") if p.is_file()]
            self.assertNotEqual(left, [], f"nothing left in {folder}")
            self.assertNotEqual(self.as_another_account("ls", str(folder)).returncode, 0, folder)
            for file in left:
                self.assertNotEqual(self.as_another_account("cat", str(file)).returncode, 0, file)

    def test_the_web_data_folders_are_the_users_alone_under_an_open_umask(self):
        # (what the home holds before the run)
        def nothing(home):
            pass

        def open_folders(home):
            for folder in self.folders(home):
                folder.mkdir(parents=True)
                folder.chmod(0o755)
                (folder / "left.sqlite").write_text("stored by an earlier version")
                (folder / "left.sqlite").chmod(0o644)
            (home / ".local" / "share").chmod(0o755)
            (home / ".cache").chmod(0o755)

        cases = [("a new home", nothing), ("folders open to all from an earlier run", open_folders)]
        for n, (name, arrange) in enumerate(cases):
            with self.subTest(home=name), self.own_shells():
                env, home = self.fresh_home(f"home-{n}")
                arrange(home)
                parents_before = {p: stat.S_IMODE(p.stat().st_mode)
                                  for p in (home, home / ".local", home / ".local" / "share", home / ".cache")
                                  if p.exists()}
                shell = self.start(env, under_umask="022")
                self.use_the_site()
                for folder in self.folders(home):
                    self.assertEqual(stat.S_IMODE(folder.lstat().st_mode), 0o700, folder)
                # The folders' own parents stay as they were.
                for parent, mode in parents_before.items():
                    self.assertEqual(stat.S_IMODE(parent.stat().st_mode), mode, parent)
                self.assertTrue((self.folders(home)[0] / "cookies.sqlite").is_file())
                self.another_account_cannot_look_in(home)
                # What WebKit writes lies only under the two folders (nothing beside them).
                webkit_elsewhere = [str(p) for p in home.rglob("*webkit*") if not any(
                    f in p.parents for f in self.folders(home))]
                self.assertEqual(webkit_elsewhere, [])
                self.assertEqual([l for l in shell.stderr() if l.startswith("kestrin:")], [])

    def test_a_folder_that_cannot_be_made_private_is_said_and_the_site_still_runs(self):
        env, home = self.fresh_home("home")
        (home / ".cache").mkdir()
        (home / ".cache" / IDENTIFIER).write_text("a file in the folder's place")
        shell = self.start(env)
        self.assertEqual(self.value("main", "return 1 + 1"), 2)
        said = [l for l in shell.stderr() if l.startswith("kestrin:")]
        self.assertEqual(said, [f'kestrin: the web cache folder is not made private: '
                                f'"{home / ".cache" / IDENTIFIER}" is not a folder'])
        self.assertEqual(stat.S_IMODE(self.folders(home)[0].stat().st_mode), 0o700)


class EndingSignals(ProfileTest):
    def test_each_ending_signal_at_rest_ends_the_shell_with_status_zero(self):
        for n, signal_number in enumerate((signal.SIGTERM, signal.SIGHUP, signal.SIGINT)):
            with self.subTest(signal=signal_number.name), self.own_shells():
                env, _ = self.fresh_home(f"home-{n}")
                shell = self.start(env)
                self.assertEqual(self.value("main", "return 'at rest'"), "at rest")
                os.kill(shell.pid, signal_number)
                # A generous wait, not a measure: the shell ends on its own well before it.
                self.assertEqual(shell.wait(timeout=10), 0)


if __name__ == "__main__":
    unittest.main()
