"""End-to-end harness: a real X server (Xvfb), a window manager, a session bus, test sites served on
127.0.0.1, and the real shell binary. Pages of the test site report what they saw to the site's
server; the tests drive pages by queueing scripts that the page fetches and runs.

Everything a test starts is ended by the test, by the PID it started.
"""

import collections
import json
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import unittest
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

HERE = Path(__file__).resolve().parent
SITE_DIR = HERE / "site"
WAIT = 30.0  # generous upper bound for anything to happen; tests never assert on time

# Lines a shell must never write: GLib/GTK/WebKit assertion failures and sanitizer reports. A
# test whose shell wrote one fails, whatever else it saw.
SHELL_FAULTS = re.compile(r"\b(?:Gtk|Gdk|GLib|GLib-GObject|GLib-GIO|WebKit)-CRITICAL\b|\bGLib-GObject-WARNING\b"
                          r"|AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|runtime error:")


def binary(name):
    """Path of a shell binary built for the tests (the build passes KESTRIN_E2E_BIN_DIR)."""
    bin_dir = os.environ.get("KESTRIN_E2E_BIN_DIR")
    if not bin_dir:
        raise unittest.SkipTest("KESTRIN_E2E_BIN_DIR is not set (run through ctest)")
    path = Path(bin_dir) / name
    if not path.exists():
        # Under ctest this skip fails the module (its FAIL_REGULAR_EXPRESSION): a part is missing.
        raise unittest.SkipTest(f"{path} is not built")
    return str(path)


def web_processes(shell_pid):
    """PIDs of the shell's WebKitWebProcess processes: its children, or, confined, its
    descendants through the sandbox's launcher."""
    children = {}
    names = {}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except OSError:
            continue
        names[int(entry.name)] = stat[stat.index("(") + 1:stat.rindex(")")]
        children.setdefault(int(stat[stat.rindex(")") + 2:].split()[1]), []).append(int(entry.name))
    found, todo = [], list(children.get(shell_pid, []))
    while todo:
        pid = todo.pop()
        if names[pid].startswith("WebKitWebProces"):
            found.append(pid)
        elif names[pid] == "bwrap":
            todo.extend(children.get(pid, []))
    return sorted(found)


def json_records(lines, kind):
    """The JSON records of one type among a helper process's output lines, in order; other
    lines are passed over."""
    found = []
    for line in lines:
        try:
            record = json.loads(line)
        except ValueError:
            continue
        if isinstance(record, dict) and record.get("type") == kind:
            found.append(record)
    return found


def wait_until(predicate, timeout=WAIT, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(interval)


class Process:
    """A child process with its output collected; ended by PID.

    A shell process (watch_faults) fails the test at its stop when it wrote a SHELL_FAULTS line.
    """

    def __init__(self, argv, env=None, stdin=subprocess.DEVNULL, watch_faults=False):
        self.argv = argv
        self.watch_faults = watch_faults
        self._faults_checked = False
        self.stdout_lines = []
        self.stderr_lines = []
        self._lock = threading.Lock()
        self.proc = subprocess.Popen(argv, env=env, stdin=stdin, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, start_new_session=True)
        self._threads = [
            threading.Thread(target=self._pump, args=(self.proc.stdout, self.stdout_lines), daemon=True),
            threading.Thread(target=self._pump, args=(self.proc.stderr, self.stderr_lines), daemon=True),
        ]
        for t in self._threads:
            t.start()

    def _pump(self, stream, sink):
        for raw in iter(stream.readline, b""):
            with self._lock:
                sink.append(raw.decode("utf-8", "replace").rstrip("\n"))

    @property
    def pid(self):
        return self.proc.pid

    def stdout(self):
        with self._lock:
            return list(self.stdout_lines)

    def stderr(self):
        with self._lock:
            return list(self.stderr_lines)

    def running(self):
        return self.proc.poll() is None

    def wait(self, timeout=WAIT):
        status = self.proc.wait(timeout=timeout)
        for t in self._threads:
            t.join(timeout=5)
        return status

    def stop(self):
        if self.proc.poll() is None:
            # The whole process group: the shell's web and network processes go with it.
            try:
                os.killpg(self.proc.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait(timeout=10)
        for t in self._threads:
            t.join(timeout=5)
        # A descendant in a session of its own may still hold the output open: closing a stream
        # that its pump still reads would wait for that descendant.
        if not any(t.is_alive() for t in self._threads):
            for stream in (self.proc.stdout, self.proc.stderr):
                stream.close()
        self.check_faults()

    def faults(self):
        return [line for line in self.stderr() if SHELL_FAULTS.search(line)]

    def check_faults(self):
        """Raises once, after the process has ended, if it wrote a fault line."""
        if not self.watch_faults or self._faults_checked:
            return
        self._faults_checked = True
        faults = self.faults()
        if faults:
            raise AssertionError(f"{self.argv[0]} wrote {len(faults)} fault line(s) to stderr:\n" +
                                 "\n".join(faults[:20]))


def _client_gone(connection):
    """Whether the client closed its end of the connection (nothing to read but the end)."""
    try:
        readable, _, _ = select.select([connection], [], [], 0)
        return bool(readable) and connection.recv(1, socket.MSG_PEEK) == b""
    except OSError:
        return True


def free_display():
    for n in range(80, 100):
        if not Path(f"/tmp/.X11-unix/X{n}").exists() and not Path(f"/tmp/.X{n}-lock").exists():
            return n
    raise RuntimeError("no free X display number in :80-:99")


# The window managers a desktop can run, by name: the command, and what its environment needs.
# openbox is the default; mutter behaves unlike it where the shell's windows are concerned: it
# denies the focus to a request without a timestamp, marks a window mapped without the focus
# (_NET_WM_STATE_DEMANDS_ATTENTION) and re-stacks windows on its own. icewm and fluxbox apply a
# pager's _NET_MOVERESIZE_WINDOW past a window's fixed size hints.
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "mutter": ["mutter", "--x11", "--replace", "--sm-disable"],
    "icewm": ["icewm", "--replace"],
    "fluxbox": ["fluxbox"],
}


class Desktop:
    """Xvfb, optionally a window manager and a session bus, and an environment to run clients in.

    `window_manager` is True (openbox), False (none) or a name in WINDOW_MANAGERS; mutter needs
    the session bus.
    """

    def __init__(self, window_manager=True, session_bus=True, width=1920, height=1080):
        if window_manager is True:
            window_manager = "openbox"
        if window_manager and window_manager not in WINDOW_MANAGERS:
            raise ValueError(f"unknown window manager {window_manager!r}")
        self.window_manager = window_manager or None
        if window_manager and shutil.which(WINDOW_MANAGERS[window_manager][0]) is None:
            # Under ctest this skip fails the module: tools/setup.sh installs every one.
            raise unittest.SkipTest(f"{window_manager} is not installed")
        # A server or window manager that does not come up is retried on a fresh display.
        for attempt in range(3):
            try:
                self._start_all(window_manager, session_bus, width, height)
                return
            except AssertionError as failure:
                details = [f"{p.argv[0]}: running={p.running()} {p.stderr()[-3:]}" for p in self._processes]
                self.close()
                if attempt == 2:
                    raise AssertionError(f"{failure}: {details}")

    def _start_all(self, window_manager, session_bus, width, height):
        self.bus_pid = None
        self.env = {}
        self.number = free_display()
        self.display = f":{self.number}"
        self.home = tempfile.mkdtemp(prefix="kestrin-e2e-home-")
        self._processes = []
        self.xvfb = self._start(["Xvfb", self.display, "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
                                env=dict(os.environ))
        # /tmp is shared with other test runs on this machine: the display is ours only once
        # its lock names our server, which must still be running (it stops when another won it).
        wait_until(lambda: self._display_is_ours(), timeout=10, what="Xvfb")
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "DISPLAY": self.display,
            "XDG_RUNTIME_DIR": tempfile.mkdtemp(prefix="kestrin-e2e-run-"),
            "LANG": "C.UTF-8",
            "NO_AT_BRIDGE": "1",
        }
        wait_until(lambda: subprocess.run(["xdpyinfo"], env=self.env, capture_output=True).returncode == 0,
                   what="the X server")
        if session_bus:
            bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                                 env=self.env, capture_output=True, text=True, check=True)
            address, pid = bus.stdout.split("\n")[:2]
            self.bus_pid = int(pid)
            self.env["DBUS_SESSION_BUS_ADDRESS"] = address.strip()
        else:
            self.bus_pid = None
            self.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/nonexistent/kestrin-no-bus"
        if window_manager == "fluxbox":
            # Left to its defaults fluxbox sets a wallpaper on its first start, and a failure to
            # (no image viewer here) leaves a dialog process of its own session behind.
            settings = Path(self.home) / ".fluxbox"
            settings.mkdir()
            (settings / "overlay").write_text("background: none\n")
            (settings / "init").write_text(f"session.styleOverlay: {settings / 'overlay'}\n")
        if window_manager:
            self.wm = self._start(WINDOW_MANAGERS[window_manager], env=self.env)
            # The window manager announces itself once it manages the screen.
            wait_until(lambda: self.root_property("_NET_SUPPORTING_WM_CHECK"), timeout=20,
                       what=f"the window manager ({window_manager})")

    def _display_is_ours(self):
        if not self.xvfb.running():
            raise AssertionError(f"Xvfb on {self.display} ended: {self.xvfb.stderr()[-3:]}")
        try:
            holder = int(Path(f"/tmp/.X{self.number}-lock").read_text().strip())
        except (OSError, ValueError):
            return False
        return holder == self.xvfb.pid and Path(f"/tmp/.X11-unix/X{self.number}").exists()

    def _start(self, argv, env):
        bin_dir = os.environ.get("KESTRIN_E2E_BIN_DIR")
        is_shell = bool(bin_dir) and any(str(a).startswith(bin_dir + os.sep) for a in argv)
        p = Process(argv, env=env, watch_faults=is_shell)
        self._processes.append(p)
        return p

    def run(self, argv, env=None, **kw):
        full_env = dict(self.env)
        if env:
            full_env.update(env)
        return subprocess.run(argv, env=full_env, capture_output=True, text=True, **kw)

    def start(self, argv, env=None):
        full_env = dict(self.env)
        if env:
            full_env.update(env)
        return self._start(argv, env={k: v for k, v in full_env.items() if v is not None})

    def root_property(self, name):
        out = self.run(["xprop", "-root", name]).stdout
        return "" if "not found" in out or "no such atom" in out else out.strip()

    def close(self):
        faults = []
        for p in reversed(self._processes):
            try:
                p.stop()
            except AssertionError as failure:
                faults.append(failure)  # everything else is still ended first
        if self.bus_pid:
            try:
                os.kill(self.bus_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            self.bus_pid = None
        self._processes = []
        shutil.rmtree(self.home, ignore_errors=True)
        if self.env.get("XDG_RUNTIME_DIR"):
            shutil.rmtree(self.env["XDG_RUNTIME_DIR"], ignore_errors=True)
        if faults:
            raise faults[0]

    # --- windows -----------------------------------------------------------------------------

    def windows_named(self, name, only_visible=False):
        argv = ["xdotool", "search"]
        if only_visible:
            argv.append("--onlyvisible")
        argv += ["--name", f"^{name}$"]
        out = self.run(argv).stdout.split()
        return [int(w) for w in out]

    def window_of_pid_class(self, cls="Kestrin"):
        return [int(w) for w in self.run(["xdotool", "search", "--class", cls]).stdout.split()]

    def wm_state(self, window):
        return self.run(["xprop", "-id", str(window), "_NET_WM_STATE", "WM_STATE", "_NET_WM_DESKTOP",
                         "WM_HINTS", "WM_NORMAL_HINTS", "WM_CLASS", "_NET_WM_WINDOW_TYPE"]).stdout

    def map_state(self, window):
        out = self.run(["xwininfo", "-id", str(window)]).stdout
        for line in out.splitlines():
            if "Map State:" in line:
                return line.split(":", 1)[1].strip()
        return ""

    def geometry(self, window):
        out = self.run(["xwininfo", "-id", str(window)]).stdout
        info = {}
        for line in out.splitlines():
            line = line.strip()
            for key, name in (("Absolute upper-left X:", "x"), ("Absolute upper-left Y:", "y"),
                              ("Width:", "width"), ("Height:", "height")):
                if line.startswith(key):
                    info[name] = int(line.split(":", 1)[1])
        return info

    def active_window(self):
        out = self.run(["xdotool", "getactivewindow"]).stdout.strip()
        return int(out) if out.isdigit() else None

    def screenshot(self, path):
        self.run(["import", "-window", "root", str(path)])


class Site:
    """A test site on 127.0.0.1: static files, page reports, and scripts queued for pages.

    A page that includes /harness.js reports {"type": "loaded", ...} on load and then asks
    /poll for scripts to run; each result comes back to /result. Every request is recorded.
    """

    def __init__(self, port, root=SITE_DIR, extra_routes=None):
        self.port = port
        self.root = Path(root)
        self.origin = f"http://127.0.0.1:{port}"
        self.reports = []
        self.requests = []
        self.results = {}
        self.scripts = {}  # page name -> deque of (id, source), under the lock
        self._waiting = {}  # page name -> wake-up pipes of the polls waiting for its scripts
        self.routes = dict(extra_routes or {})
        self._lock = threading.Condition()
        self._next_id = 1
        site = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def _send(self, status, body=b"", content_type="text/plain", headers=None):
                self.send_response(status)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                for k, v in (headers or {}).items():
                    self.send_header(k, v)
                self.end_headers()
                if self.command != "HEAD":
                    try:
                        self.wfile.write(body)
                    except (BrokenPipeError, ConnectionResetError):
                        pass

            def _record(self, body=b""):
                with site._lock:
                    site.requests.append({"method": self.command, "path": self.path,
                                          "headers": dict(self.headers), "body": body})
                    site._lock.notify_all()

            def do_GET(self):
                self._record()
                site._route(self)

            def do_HEAD(self):
                self._record()
                site._route(self)

            def do_POST(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else b""
                self._record(body)
                path = urllib.parse.urlsplit(self.path).path
                if path == "/report":
                    with site._lock:
                        site.reports.append(json.loads(body or b"null"))
                        site._lock.notify_all()
                    return self._send(204)
                if path == "/result":
                    data = json.loads(body)
                    with site._lock:
                        site.results[data["id"]] = data
                        site._lock.notify_all()
                    return self._send(204)
                site._route(self)

        self.server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
        self.server.daemon_threads = True
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def _route(self, handler):
        parts = urllib.parse.urlsplit(handler.path)
        path = parts.path
        if path in self.routes:
            return self.routes[path](handler)
        if path == "/poll":
            page = urllib.parse.parse_qs(parts.query).get("page", ["?"])[0]
            script = self._next_script(page, handler.connection)
            if script is None:
                return handler._send(204)
            body = json.dumps({"id": script[0], "source": script[1]}).encode()
            return handler._send(200, body, "application/json")
        target = (self.root / path.lstrip("/")).resolve()
        if path.endswith("/"):
            target = target / "index.html"
        elif not target.suffix and (self.root / (path.lstrip("/") + ".html")).exists():
            target = (self.root / (path.lstrip("/") + ".html")).resolve()
        if self.root.resolve() not in target.parents and target != self.root.resolve():
            return handler._send(404)
        if not target.is_file():
            # Unknown pages get the generic page, named after their path.
            target = self.root / "page.html"
        types = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
                 ".pdf": "application/pdf", ".json": "application/json"}
        handler._send(200, target.read_bytes(), types.get(target.suffix, "application/octet-stream"))

    def _next_script(self, page, connection):
        """The next script queued for `page`, taken for the poll on `connection`; None after 20 s,
        or once the page has dropped that poll.

        A page that navigates drops its waiting poll (WebKit stops the page's loads when a
        navigation starts), and its next document polls anew, soon enough that both polls can
        be waiting when the test queues a script. The dropped one must not take it: the poll
        waits on its connection and on the page's queue together, and takes a script only while
        its client's end is still open, which the kernel knows as soon as the client closed it.
        """
        deadline = time.monotonic() + 20
        wake_read, wake_write = os.pipe()
        os.set_blocking(wake_write, False)
        with self._lock:
            self._waiting.setdefault(page, set()).add(wake_write)
        watched = [connection, wake_read]
        try:
            while True:
                with self._lock:
                    if _client_gone(connection):
                        return None
                    pending = self.scripts.setdefault(page, collections.deque())
                    if pending:
                        return pending.popleft()
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                readable, _, _ = select.select(watched, [], [], left)
                if wake_read in readable:
                    os.read(wake_read, 4096)
                if connection in readable and not _client_gone(connection):
                    watched = [wake_read]  # bytes from the client, not its end: watch the queue only
        finally:
            with self._lock:
                self._waiting[page].discard(wake_write)
            os.close(wake_read)
            os.close(wake_write)

    def _queue_script(self, page, source):
        with self._lock:
            script_id = self._next_id
            self._next_id += 1
            self.scripts.setdefault(page, collections.deque()).append((script_id, source))
            for wake in self._waiting.get(page, ()):
                try:
                    os.write(wake, b"!")
                except BlockingIOError:
                    pass  # already woken, not yet read
        return script_id

    def close(self):
        self.server.shutdown()
        self.server.server_close()

    # --- reports and scripts ---------------------------------------------------------------------

    def wait_report(self, predicate, timeout=WAIT, what="a page report"):
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                for r in self.reports:
                    if predicate(r):
                        return r
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"timed out waiting for {what}; reports: {self.reports[-10:]}")
                self._lock.wait(left)

    def wait_loaded(self, page, timeout=WAIT):
        return self.wait_report(lambda r: r.get("type") == "loaded" and r.get("page") == page, timeout,
                                what=f"page {page} to load")

    def reports_of(self, kind):
        with self._lock:
            return [r for r in self.reports if r.get("type") == kind]

    def run_in(self, page, source, timeout=WAIT):
        """Runs an async function body in the named page; returns {"ok":..., "value"/"error":...}."""
        script_id = self._queue_script(page, source)
        deadline = time.monotonic() + timeout
        with self._lock:
            while script_id not in self.results:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"page {page} did not run script {script_id}: {source[:80]}")
                self._lock.wait(left)
            return self.results.pop(script_id)

    def post(self, page, source):
        """Queues a script without waiting for its result."""
        return self._queue_script(page, source)

    def requests_to(self, predicate):
        with self._lock:
            return [r for r in self.requests if predicate(r)]


class ShellTest(unittest.TestCase):
    """Base for tests that run one shell on one desktop with the test site."""

    SITE_PORT = 5181
    BINARY = "kestrin-e2e"
    WINDOW_MANAGER = True  # openbox; False for none, or a name in WINDOW_MANAGERS
    SESSION_BUS = True
    SCREEN = (1920, 1080)  # Xvfb's screen size in pixels

    def setUp(self):
        self.desktop = Desktop(window_manager=self.WINDOW_MANAGER, session_bus=self.SESSION_BUS,
                               width=self.SCREEN[0], height=self.SCREEN[1])
        self.addCleanup(self.desktop.close)
        self.site = Site(self.SITE_PORT)
        self.addCleanup(self.site.close)
        self.shells = []

    def start_shell(self, name=None, env=None):
        shell = self.desktop.start([binary(name or self.BINARY)], env=env)
        self.shells.append(shell)
        self.addCleanup(shell.stop)
        return shell

    def main_window(self, title="Kestrin"):
        """The shell's main window: its class, an ordinary window (the quick panel is a utility
        window, dialogs are transient) and the window the shell's process put up with this title."""
        def find():
            found = []
            for w in self.desktop.windows_named(title):
                props = self.desktop.run(["xprop", "-id", str(w), "WM_CLASS", "_NET_WM_WINDOW_TYPE",
                                          "WM_TRANSIENT_FOR"]).stdout
                if ('"kestrin", "Kestrin"' in props and "_NET_WM_WINDOW_TYPE_NORMAL" in props
                        and "window id #" not in props):
                    found.append(w)
            if len(found) > 1:
                raise AssertionError(f"more than one main window titled {title!r}: {found}")
            return found[0] if found else None
        return wait_until(find, what="the main window")

    def opened(self, shell):
        return [line[len("opened "):] for line in shell.stdout() if line.startswith("opened ")]
