"""The site boundary in the real shell: navigations away from the site are cancelled, chosen link
clicks go to the opener, and only blob reports made by the site's pages land in Downloads.

The site is served on 127.0.0.1:5183; another origin on 127.0.0.1:5184 records every request it
receives, so a navigation that got out would show up there.
"""

import ctypes
import json
import os
import select
import signal
import struct
import subprocess
import threading
import urllib.parse
from pathlib import Path

from harness import WAIT, ShellTest, Site, _client_gone, binary, wait_until

SITE = "http://127.0.0.1:5183"
OTHER = "http://127.0.0.1:5184"


class DirectoryWatch:
    """Names created and deleted in one folder, in order (inotify), to see files that exist only
    for a moment, such as the file reserved for a download that then fails."""

    CREATE, DELETE, MOVED_FROM, MOVED_TO = 0x100, 0x200, 0x40, 0x80

    def __init__(self, folder):
        self._libc = ctypes.CDLL(None, use_errno=True)
        self._fd = self._libc.inotify_init1(os.O_CLOEXEC)
        if self._fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        mask = self.CREATE | self.DELETE | self.MOVED_FROM | self.MOVED_TO
        if self._libc.inotify_add_watch(self._fd, os.fsencode(folder), mask) < 0:
            raise OSError(ctypes.get_errno(), "inotify_add_watch")
        self._events = []
        self._lock = threading.Lock()
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self):
        while True:
            try:
                data = os.read(self._fd, 65536)
            except OSError:
                return
            if not data:
                return
            at = 0
            while at < len(data):
                _, mask, _, length = struct.unpack_from("iIII", data, at)
                name = os.fsdecode(data[at + 16:at + 16 + length].rstrip(b"\0"))
                kind = {self.CREATE: "created", self.DELETE: "deleted", self.MOVED_FROM: "moved away",
                        self.MOVED_TO: "moved in"}.get(mask & 0x3C0, hex(mask))
                with self._lock:
                    self._events.append((kind, name))
                at += 16 + length

    def events(self):
        with self._lock:
            return list(self._events)

    def close(self):
        os.close(self._fd)


class OpenStop:
    """Stops one process at its first opening of a file of a given name in one folder, inside
    that open (fanotify's permission events): the signal is pending before the open returns, so
    the process writes nothing to the file before it stops. Every open is let through."""

    CLASS_CONTENT, CLOEXEC, NONBLOCK = 0x4, 0x1, 0x2
    MARK_ADD, OPEN_PERM, EVENT_ON_CHILD, ALLOW = 0x1, 0x10000, 0x08000000, 0x1
    EVENT = struct.Struct("IBBHQii")  # struct fanotify_event_metadata
    RESPONSE = struct.Struct("iI")  # struct fanotify_response

    def __init__(self, folder, pid, name):
        self._pid, self._name = pid, name
        libc = ctypes.CDLL(None, use_errno=True)
        libc.fanotify_mark.argtypes = [ctypes.c_int, ctypes.c_uint, ctypes.c_uint64, ctypes.c_int, ctypes.c_char_p]
        self._fd = libc.fanotify_init(self.CLASS_CONTENT | self.CLOEXEC | self.NONBLOCK, os.O_RDONLY)
        if self._fd < 0:
            raise OSError(ctypes.get_errno(), "fanotify_init")
        if libc.fanotify_mark(self._fd, self.MARK_ADD, self.OPEN_PERM | self.EVENT_ON_CHILD, -100,
                              os.fsencode(folder)) < 0:
            error = ctypes.get_errno()
            os.close(self._fd)
            raise OSError(error, "fanotify_mark")
        self.stopped = threading.Event()
        self._closing = threading.Event()
        self._thread = threading.Thread(target=self._answer, daemon=True)
        self._thread.start()

    def _answer(self):
        # Every open in the folder waits for this thread's answer until the group is closed.
        while not self._closing.is_set():
            ready, _, _ = select.select([self._fd], [], [], 0.05)
            if not ready:
                continue
            try:
                data = os.read(self._fd, 4096)
            except BlockingIOError:
                continue
            at = 0
            while at + self.EVENT.size <= len(data):
                length, _, _, _, _, fd, pid = self.EVENT.unpack_from(data, at)
                at += length
                if fd < 0:
                    continue
                try:
                    if (pid == self._pid and not self.stopped.is_set()
                            and os.path.basename(os.readlink(f"/proc/self/fd/{fd}")) == self._name):
                        os.kill(pid, signal.SIGSTOP)
                        self.stopped.set()
                finally:
                    os.write(self._fd, self.RESPONSE.pack(fd, self.ALLOW))
                    os.close(fd)

    def close(self):
        self._closing.set()
        self._thread.join()
        os.close(self._fd)


def content_of(path):
    """The file's bytes, or None while it is not there: between the test's look and its read the
    web view can have the file away for a moment as it finishes writing it (seen under load)."""
    try:
        return path.read_bytes()
    except (FileNotFoundError, IsADirectoryError):
        return None


def tree(root, skip=()):
    """Every file and folder under root (relative paths), with each file's bytes."""
    found = {}
    root = Path(root)
    for folder, dirs, files in os.walk(root):
        relative = Path(folder).relative_to(root)
        dirs[:] = [d for d in dirs if str(relative / d) not in skip]
        for d in dirs:
            found[str(relative / d) + "/"] = None
        for f in files:
            path = Path(folder) / f
            found[str(relative / f)] = path.read_bytes() if path.is_file() else "not a regular file"
    return found


class BoundaryTest(ShellTest):
    SITE_PORT = 5183
    BINARY = "kestrin-e2e-boundary"

    def setUp(self):
        super().setUp()
        self.other = Site(5184)
        self.addCleanup(self.other.close)
        self.site.routes["/boundary/away"] = self._redirect
        self.site.routes["/boundary/attachment"] = lambda h: h._send(
            200, b"%PDF-1.4\n% sent by the server\n%%EOF\n", "application/pdf",
            {"Content-Disposition": 'attachment; filename="served.pdf"'})
        self.site.routes["/boundary/hold"] = self._hold
        self.site.routes["/boundary/ping"] = lambda h: h._send(204)
        self.site.routes["/boundary/binary"] = lambda h: h._send(200, b"\x00\x01 not displayable",
                                                                  "application/octet-stream")
        self._loads = 0

    @staticmethod
    def _hold(handler):
        # Answered only once the page has dropped it (or much later, which the page then reports).
        try:
            wait_until(lambda: _client_gone(handler.connection), timeout=20, what="the page to drop the request")
        except AssertionError:
            pass
        handler._send(204)

    @staticmethod
    def _redirect(handler):
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(handler.path).query)
        handler._send(302, b"", headers={"Location": query["to"][0]})

    # --- pages -------------------------------------------------------------------------------

    def value(self, page, source):
        result = self.site.run_in(page, source)
        self.assertTrue(result["ok"], f"script failed in {page}: {result.get('error')}\n{source}")
        return result["value"]

    def open_page(self, from_page, path, kind="location"):
        """Navigates the main window's page to a page of the site (by a navigateBy kind, on
        pages that have it) and waits for it to load; answers the new page's name."""
        self._loads += 1
        separator = "&" if "?" in path else "?"
        address = f"{path}{separator}load={self._loads}"
        start = (f"location.href = {json.dumps(address)}" if kind == "location"
                 else f"navigateBy(window, {json.dumps(kind)}, {json.dumps(address)})")
        # Posted, not awaited: the page that runs it goes away.
        self.site.post(from_page, f"setTimeout(() => {{ {start}; }}, 0)")
        loaded = self.site.wait_report(lambda r: r.get("type") == "loaded" and r["href"] == SITE + address,
                                       what=f"{address} to load")
        return loaded["page"]

    def start(self, env=None, argv_prefix=None):
        if argv_prefix:
            shell = self.desktop.start(list(argv_prefix) + [binary(self.BINARY)], env=env)
            self.shells.append(shell)
            self.addCleanup(shell.stop)
        else:
            shell = self.start_shell(env=env)
        self.site.wait_loaded("main")
        return shell

    def no_request_reached_the_other_origin(self):
        self.assertEqual([r["method"] + " " + r["path"] for r in self.other.requests], [])


class Navigations(BoundaryTest):
    KINDS = ["link", "location", "form", "refresh", "redirect"]

    def navigate_and_barrier(self, page, window_expression, kind, address):
        """Starts the navigation, then lets it reach the shell before the page answers: a timer
        turn (scheduled navigations start on one) and a round trip through the shell's bridge,
        which the page's navigation requests precede. A redirect is decided only once the site
        has answered: the page's own loads fail while the load of the page is under way, so
        the page waits until one goes through again."""
        seen = self.value(page, f"""
            const win = {window_expression};
            markDocument(win);
            navigateBy(win, {json.dumps(kind)}, {json.dumps(address)});
            await new Promise((r) => setTimeout(r, 0));
            await invoke('show_main');
            for (;;) {{
              try {{ await fetch('/boundary/ping'); break; }}
              catch (e) {{ await new Promise((r) => setTimeout(r, 50)); }}
            }}
            return documentOf(win);""")
        if kind == "redirect":
            wait_until(lambda: self.site.requests_to(
                lambda r: r["path"] == "/boundary/away?to=" + urllib.parse.quote(address, safe="")),
                what="the site to answer with the redirect")
        return seen

    def test_navigations_to_another_origin_are_cancelled_and_the_page_stays(self):
        self.start()
        page = self.open_page("main", "/boundary/nav.html")
        self.value(page, "await new Promise((r) => frame.contentDocument.readyState === 'complete' ? r() : frame.onload = r)")
        frame_home = SITE + "/boundary/frame.html"
        for kind in self.KINDS:
            with self.subTest(kind=kind, window="frame"):
                mark = self.value(page, "return markDocument(frame.contentWindow)")
                seen = self.navigate_and_barrier(page, "frame.contentWindow", kind, f"{OTHER}/boundary/{kind}-frame")
                self.assertEqual(seen, {"href": frame_home, "mark": mark})
                # The same navigation to the site goes ahead, and after it the earlier one has
                # certainly been decided.
                landed = self.value(page, f"""
                    const done = new Promise((r) => frame.onload = r);
                    navigateBy(frame.contentWindow, {json.dumps(kind)}, '/boundary/frame.html?landed={kind}');
                    await done;
                    return documentOf(frame.contentWindow);""")
                self.assertEqual(landed, {"href": f"{frame_home}?landed={kind}", "mark": None})
                self.value(page, """const done = new Promise((r) => frame.onload = r);
                                    frame.src = '/boundary/frame.html'; await done;""")

        for kind in self.KINDS:
            with self.subTest(kind=kind, window="top"):
                address = self.value(page, "return location.href")
                seen = self.navigate_and_barrier(page, "window", kind, f"{OTHER}/boundary/{kind}-top")
                self.assertEqual(seen["href"], address)
                # Still the same document, and it still answers.
                self.assertEqual(self.value(page, "return documentOf(window)"), seen)
                landed = self.open_page(page, f"/boundary/landed.html?via={kind}", kind=kind)
                page = self.open_page(landed, "/boundary/nav.html")

        with self.subTest("a meta refresh in a page as it loads"):
            refreshing = self.open_page(page, "/boundary/refresh-away.html")
            # The refresh is due once the page has loaded; a timer turn later it has started.
            self.value(refreshing, "await new Promise((r) => setTimeout(r, 0)); await invoke('show_main')")
            self.assertEqual(self.value(refreshing, "return location.pathname"), "/boundary/refresh-away.html")

        with self.subTest("the quick panel"):
            self.site.wait_loaded("quick")
            self.value("quick", f"""
                location.href = '{OTHER}/boundary/quick';
                await new Promise((r) => setTimeout(r, 0));
                await invoke('hide_quick');""")
            self.assertEqual(self.value("quick", "return location.href"), SITE + "/quick")

        self.no_request_reached_the_other_origin()

    def test_empty_and_inline_frames_load_and_other_frames_do_not(self):
        self.start()
        page = self.open_page("main", "/boundary/nav.html")
        # Each frame starts on a page of the site; where it ends up tells whether the shell let
        # the navigation go ahead.
        result = self.value(page, r"""
            const frames = {};
            async function frameAt(name, change) {
              const f = document.createElement('iframe');
              const first = new Promise((r) => f.onload = r);
              f.src = '/boundary/frame.html';
              document.body.append(f);
              await first;
              const next = new Promise((r) => f.onload = r);
              change(f);
              frames[name] = { frame: f, next };
            }
            await frameAt('about:blank', (f) => f.src = 'about:blank');
            await frameAt('srcdoc', (f) => f.srcdoc = '<p id="inline">inline content</p>');
            await frameAt('data:', (f) => f.src = 'data:text/html,<p id="inline">data</p>');
            await frameAt('other origin', (f) => f.src = 'http://127.0.0.1:5184/boundary/frame');
            await frameAt('blob of the site', (f) => f.src = URL.createObjectURL(new Blob(['<p id="inline">blob</p>'], { type: 'text/html' })));
            await Promise.all([frames['about:blank'].next, frames['srcdoc'].next, frames['blob of the site'].next]);
            await invoke('show_main');
            const out = {};
            for (const [name, { frame }] of Object.entries(frames)) {
              let doc = null;
              try { doc = frame.contentDocument; } catch (e) {}
              out[name] = doc ? { href: frame.contentWindow.location.href,
                                  inline: doc.getElementById('inline') ? doc.getElementById('inline').textContent : null }
                              : 'not readable';
            }
            return out;""")
        self.assertEqual(result["about:blank"], {"href": "about:blank", "inline": None})
        self.assertEqual(result["srcdoc"], {"href": "about:srcdoc", "inline": "inline content"})
        self.assertEqual(result["blob of the site"]["inline"], "blob")
        self.assertEqual(result["data:"], {"href": SITE + "/boundary/frame.html", "inline": None})
        self.assertEqual(result["other origin"], {"href": SITE + "/boundary/frame.html", "inline": None})
        self.no_request_reached_the_other_origin()


class Links(BoundaryTest):
    def setUp(self):
        super().setUp()
        self.shell = self.start()
        self.window = self.main_window()
        wait_until(lambda: self.desktop.map_state(self.window) == "IsViewable", what="the main window to map")

    def calibrate(self, page):
        """Screen position of the page's top-left corner, from a real click at a known point."""
        geometry = self.desktop.geometry(self.window)
        x, y = geometry["x"] + geometry["width"] // 2, geometry["y"] + geometry["height"] - 60
        before = len(self.site.reports_of("click"))
        self.desktop.run(["xdotool", "mousemove", str(x), str(y), "click", "1"])
        click = wait_until(lambda: self.site.reports_of("click")[before:] or None, what="the calibration click")[0]
        self.assertEqual((click["page"], click["id"], click["trusted"]), (page, None, True))
        return x - click["clientX"], y - click["clientY"]

    def click(self, origin, page, element, how):
        rect = self.value(page, f"""const r = document.getElementById({json.dumps(element)}).getBoundingClientRect();
                                    return [r.left + r.width / 2, r.top + r.height / 2];""")
        x, y = int(origin[0] + rect[0]), int(origin[1] + rect[1])
        if how.startswith("synthetic"):
            modifiers = how.split()[1:]
            self.value(page, f"""document.getElementById({json.dumps(element)}).dispatchEvent(new MouseEvent('click', {{
                bubbles: true, cancelable: true, composed: true, button: 0,
                shiftKey: {json.dumps('shift' in modifiers)}, ctrlKey: {json.dumps('ctrl' in modifiers)},
                altKey: {json.dumps('alt' in modifiers)}, metaKey: {json.dumps('meta' in modifiers)} }}));""")
            return
        argv = ["xdotool", "mousemove", str(x), str(y)]
        key = {"shift": "shift", "ctrl": "ctrl"}.get(how)
        if key:
            argv += ["keydown", key]
        argv += ["click", "2" if how == "middle" else "1"]
        if key:
            argv += ["keyup", key]
        self.desktop.run(argv)

    def click_table(self, page, cases, barrier):
        origin = self.calibrate(page)
        expected = []
        for element, how, opened, handed_off in cases:
            with self.subTest(element=element, how=how):
                kind = "auxclick" if how == "middle" else "click"
                before = len(self.site.reports_of(kind))
                self.click(origin, page, element, how)
                seen = wait_until(lambda: [r for r in self.site.reports_of(kind)[before:]] or None,
                                  what=f"the page to see the {how} click on {element}")[0]
                self.assertEqual((seen["id"], seen["prevented"]), (element, handed_off))
                if opened:
                    expected.append(opened)
                    wait_until(lambda: opened in self.opened(self.shell), what=f"{opened} to be opened")
        # A last allowed hand-off: once it is opened, every earlier click has been answered.
        self.click(origin, page, "barrier", "click")
        wait_until(lambda: barrier in self.opened(self.shell), what="the last hand-off")
        self.assertEqual(self.opened(self.shell), expected + [barrier])

    def test_link_clicks(self):
        page = self.open_page("main", "/boundary/links.html")
        mark = self.value(page, "return window.__mark = 'links page'")
        windows = set(self.desktop.window_of_pid_class())
        cases = [
            # element, how, address opened (None: nothing), handed to the opener
            ("plain-foreign", "click", None, False),
            ("plain-allowed", "click", None, False),
            ("stripe", "shift", "https://checkout.stripe.com/c/pay/x", True),
            ("doi", "ctrl", "https://doi.org/10.1/x", True),
            ("blank-stripe", "click", "https://checkout.stripe.com/c/pay/blank", True),
            ("blank-doi-spelled", "click", "https://doi.org/10.1/a%20b", True),
            ("inner-span", "shift", "https://doi.org/10.1/span", True),
            ("blank-example", "click", None, True),
            ("mailto", "shift", None, True),
            ("tel", "ctrl", None, True),
            ("blank-site", "click", None, True),
            ("blank-foreign", "click", None, True),
            ("named-site", "click", None, False),
            ("prevented", "click", None, True),  # prevented by the page itself, not handed off
            ("blank-stripe", "middle", None, False),
            ("stripe", "synthetic shift", "https://checkout.stripe.com/c/pay/x", True),
            ("blank-stripe", "synthetic alt", None, False),
            ("blank-stripe", "synthetic meta", None, False),
            ("open-site", "click", None, False),
            ("open-foreign", "click", None, False),
            ("form-blank", "click", None, False),
        ]
        self.click_table(page, cases, "https://doi.org/10.1/barrier")

        # No click navigated the page, opened a window, or reached a server.
        self.assertEqual(self.value(page, "return [location.pathname, window.__mark]"), ["/boundary/links.html", mark])
        self.assertEqual([(r["address"], r["opened"]) for r in self.site.reports_of("window.open")],
                         [("/boundary/landed.html?via=open", None), ("http://127.0.0.1:5184/boundary/open", None)])
        self.assertEqual(set(self.desktop.window_of_pid_class()), windows)
        self.assertEqual(self.site.requests_to(lambda r: "landed" in r["path"]), [])
        self.no_request_reached_the_other_origin()

    def test_the_base_element_target_counts_when_a_link_has_none(self):
        page = self.open_page("main", "/boundary/links-base.html")
        self.click_table(page, [("base", "click", "https://doi.org/10.1/base", True),
                                ("self", "click", None, False)], "https://doi.org/10.1/base-barrier")
        self.assertEqual(self.value(page, "return location.pathname"), "/boundary/links-base.html")


class Downloads(BoundaryTest):
    # Web data of the web view, and the spelling checker's word lists (~/.config/enchant), live
    # here; downloads never do.
    WEB_DATA = (".cache", ".local", ".config")

    def make_home(self, with_downloads=True):
        # HOME two levels down inside the test's own folder, so "../../x" from Downloads would
        # still land in a folder the test watches.
        self.home = Path(self.desktop.home) / "outer" / "inner" / "home"
        self.home.mkdir(parents=True)
        self.downloads = self.home / "Downloads"
        if with_downloads:
            self.downloads.mkdir()
        return {"HOME": str(self.home)}

    def outside(self):
        skip = {f"outer/inner/home/{d}" for d in self.WEB_DATA} | {"outer/inner/home/Downloads"}
        skip |= set(self.WEB_DATA)
        return tree(self.desktop.home, skip=skip)

    def listing(self):
        return tree(self.downloads)

    def save_report(self, page, name, marker):
        return self.value(page, f"""const {{ saveReport }} = await import('/boundary/report.js');
                                    return saveReport({json.dumps(name)}, {json.dumps(marker)});""")

    def wait_file(self, name, text):
        path = self.downloads / name
        wait_until(lambda: content_of(path) == text.encode(), what=f"{name} to be written")

    def test_site_reports_land_in_downloads_under_free_names(self):
        self.start(env=self.make_home())
        outside = self.outside()
        written = {}
        for n, name in enumerate(["report.pdf", "report (1).pdf", "report (2).pdf"]):
            with self.subTest(name=name):
                report = self.save_report("main", "report.pdf", f"report number {n}")
                self.assertTrue(report["address"].startswith("blob:" + SITE + "/"))
                self.wait_file(name, report["text"])
                written[name] = report["text"].encode()
                self.assertEqual(self.listing(), written)
        self.assertEqual(self.outside(), outside)

    def test_downloads_other_than_site_blobs_write_nothing(self):
        self.start(env=self.make_home())
        self.site.wait_loaded("quick")
        outside = self.outside()
        served = lambda path: lambda: self.site.requests_to(lambda r: r["path"].startswith(path))
        settle = lambda address: f"""const {{ navigateAndSettle }} = await import('/boundary/report.js');
                                      if (await navigateAndSettle('{address}') !== 'stopped') throw new Error('no navigation');"""
        cases = [
            # what, page, script, a request the site must have received first (or None)
            ("an attachment sent by the site", "main", settle("/boundary/attachment?top"),
             served("/boundary/attachment?top")),
            ("an attachment sent by the site, in a frame", "main",
             "const f = document.createElement('iframe'); f.src = '/boundary/attachment?frame'; document.body.append(f);",
             served("/boundary/attachment?frame")),
            ("a response the view cannot show", "main", settle("/boundary/binary"), served("/boundary/binary")),
            ("a download link to a file of the site", "main",
             "const { downloadLink } = await import('/boundary/report.js'); downloadLink('/boundary/served.pdf', 'linked.pdf');",
             served("/boundary/served.pdf")),
            ("a download link to a data: address", "main",
             "const { downloadLink } = await import('/boundary/report.js'); downloadLink('data:application/pdf,%25PDF-1.4', 'data.pdf');",
             None),
            # A sandboxed inline frame has an opaque origin: its blobs are blob:null/..., whose
            # inner address does not parse. (No page of another origin ever loads in the shell,
            # so no blob of another origin exists; a link to one never becomes a download.)
            ("a blob made by a sandboxed frame", "main", r"""
                const made = new Promise((r) => window.addEventListener('message', (e) => r(e.data), { once: true }));
                const f = document.createElement('iframe');
                f.sandbox = 'allow-scripts allow-downloads';
                f.srcdoc = '<script>const u = URL.createObjectURL(new Blob(["%PDF-1.4 sandboxed"]));' +
                  'const a = document.createElement("a"); a.href = u; a.download = "sandboxed.pdf";' +
                  'document.documentElement.append(a); a.click(); parent.postMessage(u, "*");</' + 'script>';
                document.body.append(f);
                const address = await made;
                if (!address.startsWith('blob:null/')) throw new Error('unexpected blob address ' + address);""", None),
            ("a blob report made in the quick panel", "quick", "", None),
        ]
        # A refused download is refused before anything is reserved for it: no file of its name
        # ever appears, not even for a moment.
        watch = DirectoryWatch(self.downloads)
        self.addCleanup(watch.close)
        for n, (what, page, script, request) in enumerate(cases):
            with self.subTest(what):
                before = self.listing()
                if page == "quick":
                    report = self.save_report("quick", "quick.pdf", "quick panel")
                    self.assertTrue(report["address"].startswith("blob:" + SITE + "/"))
                else:
                    self.value(page, script)
                if request:
                    wait_until(request, what=f"the site to serve {what}")
                # A site report saved after it: once it is written, the case above had its turn.
                sentinel = self.save_report("main", f"after-{n}.pdf", f"after case {n}")
                self.wait_file(f"after-{n}.pdf", sentinel["text"])
                new_files = {k: v for k, v in self.listing().items() if before.get(k) != v}
                self.assertEqual(new_files, {f"after-{n}.pdf": sentinel["text"].encode()})
                self.assertEqual(self.outside(), outside)
        self.assertEqual({name for _, name in watch.events()}, {f"after-{n}.pdf" for n in range(len(cases))})
        self.no_request_reached_the_other_origin()

    def test_hostile_suggested_names_stay_in_downloads_and_replace_nothing(self):
        self.start(env=self.make_home())
        # Names without an extension get the report's (.pdf) from the web view.
        existing = {"x.pdf": b"the user's x\n", "passwd.pdf": b"the user's passwd\n",
                    "Kestrin report.pdf": b"the user's report\n"}
        for name, content in existing.items():
            (self.downloads / name).write_bytes(content)
        # What "../../x" and "../x" would reach if they were followed.
        for name in ("x", "x.pdf"):
            (self.home.parent.parent / name).write_bytes(b"outside x\n")
            (self.home / name).write_bytes(b"home x\n")
        etc = sorted(os.listdir("/etc"))
        etc_passwd = Path("/etc/passwd").read_bytes()
        outside = self.outside()
        expected = dict(existing)
        cases = [
            ("../../x", "x (1).pdf"),
            ("../x", "x (2).pdf"),
            ("/etc/passwd", "passwd (1).pdf"),
            ("..", "Kestrin report (2).pdf"),
            ("", "Kestrin report (3).pdf"),
            ("...", "Kestrin report (4).pdf"),
            ("report.pdf/", "Kestrin report (5).pdf"),
            ("\ud800 lone surrogate.pdf", "\ufffd lone surrogate.pdf"),
            ("%FF%FE.pdf", "%FF%FE.pdf"),
            ("r" * 251 + ".pdf", "r" * 251 + ".pdf"),  # 255 bytes, the longest name a folder takes
            # Longer names are shortened to fit, keeping the extension and whole characters; a
            # taken name whose number would not fit is shortened by as much instead.
            ("r" * 296 + ".pdf", "r" * 247 + ".pdf"),  # 300 characters
            ("é" * 150, "é" * 125 + ".pdf"),  # 300 bytes of UTF-8
        ]
        for n, (name, lands_as) in enumerate(cases):
            with self.subTest(name=name[:40], length=len(name)):
                report = self.save_report("main", name, f"hostile case {n}")
                sentinel = self.save_report("main", f"after-{n}.pdf", f"after case {n}")
                self.wait_file(f"after-{n}.pdf", sentinel["text"])
                self.wait_file(lands_as, report["text"])
                expected[lands_as] = report["text"].encode()
                expected[f"after-{n}.pdf"] = sentinel["text"].encode()
                self.assertEqual(self.listing(), expected)
                self.assertEqual(self.outside(), outside)
        self.assertEqual(sorted(os.listdir("/etc")), etc)
        self.assertEqual(Path("/etc/passwd").read_bytes(), etc_passwd)

    def missing_folder_case(self, what, folder, in_the_way=None):
        """Saves a report with HOME at `folder` (made unless it is missing too, with a file
        `in_the_way` in it); answers the shell, the report and the home tree from before."""
        home = Path(self.desktop.home) / "homes"
        if what != "no home folder either":
            folder.mkdir(parents=True)
        if in_the_way:
            (folder / in_the_way).write_bytes(b"the user's file\n")
        home.mkdir(exist_ok=True)
        before = tree(home)
        shell = self.start(env={"HOME": str(folder)})
        return shell, self.save_report("main", "report.pdf", what), before

    def assert_only_the_report(self, before, report, lands):
        home = Path(self.desktop.home) / "homes"
        after = {k: v for k, v in tree(home).items() if not any(f"/{d}" in "/" + k for d in self.WEB_DATA)}
        expected = dict(before)
        relative = lands.relative_to(home)
        for parent in list(relative.parents)[:-1]:
            expected.setdefault(str(parent) + "/", None)
        expected[str(relative)] = report["text"].encode()
        self.assertEqual(after, expected)

    def assert_created_for_the_report(self, what, folder):
        mask = os.umask(0)
        os.umask(mask)
        shell, report, before = self.missing_folder_case(what, folder)
        lands = folder / "Downloads" / "report.pdf"
        wait_until(lambda: content_of(lands) == report["text"].encode(),
                   what="the report to be written")
        self.assertEqual(os.stat(lands.parent).st_mode & 0o777, 0o755 & ~mask)
        self.assertEqual([l for l in shell.stderr() if l.startswith("kestrin:")], [])
        self.assert_only_the_report(before, report, lands)

    def test_a_missing_downloads_folder_is_created_for_the_report(self):
        self.assert_created_for_the_report("no Downloads folder", Path(self.desktop.home) / "homes" / "fresh")

    def test_a_missing_home_folder_is_no_obstacle_to_the_report(self):
        # (The web view makes the home for its own data at start; the modes of folders the shell
        # makes above a Downloads folder are checked by the reservation's unit tests.)
        self.assert_created_for_the_report("no home folder either", Path(self.desktop.home) / "homes" / "gone" / "home")

    def test_a_report_that_cannot_be_saved_is_said_on_standard_error(self):
        folder = Path(self.desktop.home) / "homes" / "blocked"
        shell, report, before = self.missing_folder_case("a file named Downloads", folder, "Downloads")
        target = folder / "Downloads" / "report.pdf"
        line = wait_until(lambda: [l for l in shell.stderr() if l.startswith("kestrin:")], what="the stderr line")
        self.assertEqual(line, [f'kestrin: could not save the report "{target}": Not a directory'])
        self.assertEqual((folder / "Downloads").read_bytes(), b"the user's file\n")
        self.assertEqual(tree(Path(self.desktop.home) / "homes", skip={f"blocked/{d}" for d in self.WEB_DATA}),
                         {k: v for k, v in before.items()})

    def test_a_download_that_fails_removes_only_its_own_file(self):
        env = self.make_home()
        (self.downloads / "big.pdf").write_bytes(b"the user's big.pdf\n")
        # The network process writes downloads; a file-size limit on it (with the signal for it
        # ignored, as every process of the shell inherits) makes the write fail part way.
        shell = self.start(env=env, argv_prefix=["sh", "-c", 'trap "" XFSZ; exec "$0"'])
        children = subprocess.run(["pgrep", "-P", str(shell.pid)], capture_output=True, text=True).stdout.split()
        network = [pid for pid in children if Path(f"/proc/{pid}/comm").read_text().startswith("WebKitNetwork")]
        self.assertEqual(len(network), 1, children)
        subprocess.run(["prlimit", "--pid", network[0], "--fsize=1000000"], check=True)
        outside = self.outside()
        watch = DirectoryWatch(self.downloads)
        self.addCleanup(watch.close)

        self.value("main", """
            const parts = Array.from({ length: 12 }, () => new Uint8Array(250000).fill(37));
            const link = document.createElement('a');
            link.href = URL.createObjectURL(new Blob(parts, { type: 'application/pdf' }));
            link.download = 'big.pdf';
            document.body.append(link);
            link.click();""")
        # The shell says so once it has handled the failure, after its clean-up: then the file it
        # reserved (and WebKit wrote into) is gone, and the user's file of the same name is kept.
        reserved = self.downloads / "big (1).pdf"
        lines = wait_until(lambda: [l for l in shell.stderr() if "could not save" in l], what="the failure's line")
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].startswith(f'kestrin: could not save the report "{reserved}": '), lines)
        self.assertIn(("created", "big (1).pdf"), watch.events())
        self.assertEqual(self.listing(), {"big.pdf": b"the user's big.pdf\n"})

        # The shell goes on accepting reports.
        report = self.save_report("main", "small.pdf", "after the failure")
        self.wait_file("small.pdf", report["text"])
        self.assertEqual(self.listing(), {"big.pdf": b"the user's big.pdf\n", "small.pdf": report["text"].encode()})
        self.assertEqual(self.outside(), outside)
        self.assertEqual({name for _, name in watch.events()}, {"big (1).pdf", "small.pdf"})

    def network_process(self, shell):
        children = subprocess.run(["pgrep", "-P", str(shell.pid)], capture_output=True, text=True).stdout.split()
        network = [int(pid) for pid in children if Path(f"/proc/{pid}/comm").read_text().startswith("WebKitNetwork")]
        self.assertEqual(len(network), 1, children)
        return network[0]

    def stop_at_first_write(self, pid, name):
        """Stops the process `pid` as it opens `name` in Downloads, before the open returns: it
        stops with nothing written there, however late this test's threads get to run (under
        load the whole report can be written before a look at the folder would see its name)."""
        stop = OpenStop(self.downloads, pid, name)
        self.addCleanup(lambda: os.kill(pid, signal.SIGCONT) if Path(f"/proc/{pid}").exists() else None)
        self.addCleanup(stop.close)
        return stop

    def save_big_report(self):
        """Has the main page save a 64 MB report as "report.pdf": big enough to be caught
        unfinished. Queued, not awaited: the page's answer goes out through the network process,
        which the tests stop as soon as the report's file is reserved, which can come first."""
        return self.site.post("main", """
            const parts = Array.from({ length: 64 }, () => new Uint8Array(1 << 20).fill(37));
            const link = document.createElement('a');
            link.href = URL.createObjectURL(new Blob(parts, { type: 'application/pdf' }));
            link.download = 'report.pdf';
            document.body.append(link);
            link.click();""")

    def test_a_download_cut_off_by_a_crash_leaves_no_file(self):
        # When the network process, which writes downloads, dies with a report unfinished, WebKit
        # lets go of the download without failing or finishing it, and nothing of WebKit removes
        # what was written: the partial file under the name the shell reserved is the shell's to go.
        env = self.make_home()
        (self.downloads / "report.pdf").write_bytes(b"the user's report\n")
        shell = self.start(env=env)
        network = self.network_process(shell)
        stop = self.stop_at_first_write(network, "report (1).pdf")
        script = self.save_big_report()
        self.assertTrue(stop.stopped.wait(timeout=WAIT), self.site.results.get(script))
        reserved = self.downloads / "report (1).pdf"
        self.assertEqual(os.stat(reserved).st_size, 0, "the report was written before the stop")
        os.kill(network, signal.SIGKILL)
        said = f'kestrin: the report "{reserved}" was cut off before it was finished; its partial file is removed'
        wait_until(lambda: said in shell.stderr(), what="the shell to say the report was cut off")
        self.assertEqual(self.listing(), {"report.pdf": b"the user's report\n"})

        # The shell goes on accepting reports, with a new network process.
        report = self.save_report("main", "small.pdf", "after the crash")
        self.wait_file("small.pdf", report["text"])
        self.assertEqual(self.listing(), {"report.pdf": b"the user's report\n", "small.pdf": report["text"].encode()})
        self.assertEqual([l for l in shell.stderr() if l.startswith("kestrin:")], [said])
        self.assertTrue(self.site.results[script]["ok"], self.site.results[script])

    def quit_while_a_report_is_written(self, quit):
        """Quits the shell (`quit(shell)`) while a report is half written; the shell must end with
        status 0, remove that report's file and nothing else, and say so."""
        env = self.make_home()
        (self.downloads / "report.pdf").write_bytes(b"the user's report\n")
        shell = self.start(env=env)
        network = self.network_process(shell)
        window = self.main_window()
        wait_until(lambda: self.desktop.active_window() == window, what="the main window to take focus")
        outside = self.outside()
        # The network process writes downloads: stopped as it opens the report's file, which the
        # shell has reserved, it leaves the report unfinished for as long as the test wants.
        stop = self.stop_at_first_write(network, "report (1).pdf")
        script = self.save_big_report()
        self.assertTrue(stop.stopped.wait(timeout=WAIT), self.site.results.get(script))
        self.assertEqual(os.stat(self.downloads / "report (1).pdf").st_size, 0, "the report was written before the stop")

        quit(shell)
        self.assertEqual(shell.wait(), 0)
        self.assertEqual(self.listing(), {"report.pdf": b"the user's report\n"})
        self.assertEqual(self.outside(), outside)
        reserved = self.downloads / "report (1).pdf"
        self.assertIn(f'kestrin: the report "{reserved}" was not finished when the shell quit; its partial file is removed',
                      shell.stderr())

    def test_quitting_while_a_report_is_written_removes_only_its_file(self):
        self.quit_while_a_report_is_written(lambda shell: self.desktop.run(["xdotool", "key", "ctrl+q"]))

    def test_the_log_out_signal_while_a_report_is_written_removes_only_its_file(self):
        self.quit_while_a_report_is_written(lambda shell: os.kill(shell.pid, signal.SIGTERM))
