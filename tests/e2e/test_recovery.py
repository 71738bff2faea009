"""Recovery: the shell's recovery page when the site cannot be reached, its certificate cannot be
trusted, or the web process dies; loading the site again by itself; Reload in the View menu.

The site on 127.0.0.1:5200 is stopped and started by the tests. What the shell's recovery page says is
read as the user would take it: the test selects the window's text and copies it (Ctrl+A,
Ctrl+C), then reads the clipboard. Web processes are found as WebKitWebProcess children of the
shell and killed by their PIDs.
"""

import json
import os
import signal
import socket
import ssl
import subprocess
import tempfile
import threading
import unittest

from harness import Desktop, Site, binary, wait_until, web_processes

PORT = 5200
TLS_PORT = 5201
SITE = f"http://127.0.0.1:{PORT}/"
BAD_LINES = ("Gtk-CRITICAL", "GLib-CRITICAL", "GLib-GObject-WARNING", "runtime error:", "AddressSanitizer")


class RecoveryTest(unittest.TestCase):
    BINARY = "kestrin-e2e-recovery"

    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        self.site = None
        self.shell = None

    def tearDown(self):
        if self.shell:
            bad = [line for line in self.shell.stderr() if any(b in line for b in BAD_LINES)]
            self.assertEqual(bad, [], "the shell wrote warnings")

    # --- the site ----------------------------------------------------------------------------

    def start_site(self, routes=None):
        self.site = Site(PORT, extra_routes=routes)
        self.addCleanup(self.close_site, self.site)
        return self.site

    def close_site(self, site):
        if site.thread.is_alive():
            site.close()

    def loads(self, page):
        return len([r for r in self.site.reports_of("loaded") if r.get("page") == page])

    def wait_loads(self, page, count, what=None):
        wait_until(lambda: self.loads(page) >= count, what=what or f"{page} to load {count} times")
        self.assertEqual(self.loads(page), count)
        return [r for r in self.site.reports_of("loaded") if r.get("page") == page][-1]

    # --- the shell ---------------------------------------------------------------------------

    def start_shell(self, name=None):
        self.shell = self.desktop.start([binary(name or self.BINARY)])
        self.addCleanup(self.shell.stop)
        self.window = wait_until(self.find_main, what="the main window")
        wait_until(lambda: self.desktop.map_state(self.window) == "IsViewable", what="the main window to map")
        return self.shell

    def find_main(self):
        for window in self.desktop.windows_named("Kestrin"):
            if self.desktop.geometry(window).get("height", 0) > 600:
                return window
        return None

    def keys(self, *keys):
        self.desktop.run(["xdotool", "windowactivate", "--sync", str(self.window)])
        done = self.desktop.run(["xdotool", "key", "--clearmodifiers", *keys])
        self.assertEqual(done.returncode, 0, done.stderr)

    def window_text(self):
        """The text the main window shows, selected and copied as a user would."""
        self.keys("ctrl+a", "ctrl+c")
        done = self.desktop.run(["xclip", "-o", "-selection", "clipboard"], timeout=10)
        return done.stdout if done.returncode == 0 else ""

    def wait_text(self, *parts):
        """Waits until the window's text holds every part; answers that text."""
        seen = []

        def holds():
            text = self.window_text()
            seen[:] = [text]
            return text if all(p in text for p in parts) else None

        try:
            return wait_until(holds, interval=0.5, what=f"the window to show {parts}")
        except AssertionError:
            raise AssertionError(f"the window never showed {parts}; it showed {seen[:1]}")

    def web_processes(self):
        return web_processes(self.shell.pid)

    def kill_web_process(self):
        pids = wait_until(self.web_processes, what="the shell's web process")
        for pid in pids:
            os.kill(pid, signal.SIGKILL)
        wait_until(lambda: not set(pids) & set(self.web_processes()), what="the web process to end")


class UnreachableSite(RecoveryTest):
    def test_the_site_loads_by_itself_once_it_is_up(self):
        self.start_shell()
        self.wait_text("Kestrin cannot reach its site right now", "Try again", SITE, "Connection refused")

        self.start_site()
        main = self.wait_loads("main", 1)
        quick = self.wait_loads("quick", 1)
        # The window shows exactly the site address again, with the bridge in place.
        self.assertEqual(main["href"], SITE)
        self.assertTrue(main["bridge"])
        self.assertEqual(quick["href"], SITE + "quick")
        self.assertEqual(self.site.run_in("main", "return await invoke('plugin:app|name')")["value"], "Kestrin")
        self.assertTrue(self.shell.running())

    def test_a_failing_address_with_markup_is_shown_as_text(self):
        def cut_off(handler):
            # The connection ends before any answer: the page cannot be shown.
            handler.close_connection = True
            handler.connection.shutdown(socket.SHUT_RDWR)

        self.start_site({"/gone": cut_off})
        self.start_shell()
        self.wait_loads("main", 1)
        hostile = "gone?q=&lt;b&gt;bold&lt;/b&gt;&amp;x='&quot;{{title}}"
        self.site.post("main", f"location.href = {json.dumps('/' + hostile)}")
        text = self.wait_text("Kestrin cannot reach its site right now", "/gone",
                              "The connection to the site was cut off before it answered.")
        # Character references in the address are shown as they are written, never decoded, and
        # the template's placeholders in it are not filled.
        self.assertIn("gone?q=&lt;b&gt;bold&lt;/b&gt;&amp;x=%27&quot;{{title}}", text)

    def test_a_site_page_cannot_use_the_retry_handler(self):
        self.start_site()
        self.start_shell()
        self.wait_loads("main", 1)
        # The handler is there in every page of the view; from a site page it does nothing. The
        # bridge call after the posts is answered only once the shell has taken them.
        answer = self.site.run_in("main", """
            for (let i = 0; i < 20; i++) window.webkit.messageHandlers.kestrinRetry.postMessage("retry");
            return await invoke('plugin:app|name')""")
        self.assertEqual(answer["value"], "Kestrin")
        self.assertEqual(self.site.run_in("main", "return location.href")["value"], SITE)
        self.assertEqual((self.loads("main"), self.loads("quick")), (1, 1))

    def test_an_http_error_of_the_site_is_shown_as_it_is(self):
        def unavailable(handler):
            body = (b"<!doctype html><html data-page='main'><head><script src='/harness.js'></script></head>"
                    b"<body>Down for maintenance</body></html>")
            handler._send(503, body, "text/html; charset=utf-8")

        self.start_site({"/": unavailable})
        self.start_shell()
        main = self.wait_loads("main", 1)
        self.assertEqual(main["href"], SITE)
        text = self.wait_text("Down for maintenance")
        self.assertNotIn("cannot reach", text)


class WebProcessCrash(RecoveryTest):
    def setUp(self):
        super().setUp()
        self.start_site()
        self.start_shell()
        self.wait_loads("main", 1)
        self.wait_loads("quick", 1)

    def test_both_pages_load_again_and_the_shell_lives(self):
        self.kill_web_process()
        main = self.wait_loads("main", 2)
        self.wait_loads("quick", 2)
        self.assertEqual(main["href"], SITE)
        self.assertTrue(self.shell.running())
        # The page lost is the page loaded again, not the start page.
        self.site.post("main", "location.href = '/reports'")
        self.wait_loads("/reports", 1)
        self.kill_web_process()
        self.assertEqual(self.wait_loads("/reports", 2)["href"], SITE + "reports")

    def test_three_quick_crashes_stop_the_reloading_and_reload_brings_both_back(self):
        self.kill_web_process()
        self.wait_loads("main", 2)
        self.wait_loads("quick", 2)
        self.kill_web_process()
        self.wait_loads("main", 3)
        self.wait_loads("quick", 3)
        self.kill_web_process()
        self.wait_text("The page stopped working", "Reload", SITE)
        self.assertEqual((self.loads("main"), self.loads("quick")), (3, 3))
        self.assertTrue(self.shell.running())

        # The button has the focus: Return presses it.
        self.keys("Return")
        main = self.wait_loads("main", 4)
        self.wait_loads("quick", 4)
        self.assertEqual(main["href"], SITE)


class ReloadCommand(RecoveryTest):
    def setUp(self):
        super().setUp()
        self.start_site()
        self.start_shell()
        self.wait_loads("main", 1)

    def test_menu_item_ctrl_r_and_f5_reload_the_main_page(self):
        steps = [("ctrl+r",), ("F5",), ("alt+v", "r")]
        for count, step in enumerate(steps, start=2):
            with self.subTest(step=step):
                self.keys(*step)
                main = self.wait_loads("main", count)
                self.assertEqual(main["href"], SITE)
        # Only the main window's page.
        self.assertEqual(self.loads("quick"), 1)

    def test_the_sites_beforeunload_handler_gets_its_say(self):
        self.site.run_in("main", """
            addEventListener('beforeunload', (e) => {
              navigator.sendBeacon('/report', JSON.stringify({page: 'main', type: 'beforeunload'}));
              e.preventDefault();
              e.returnValue = '';
            });
            return true""")
        # A page may hold the user only after the user has interacted with it.
        geometry = self.desktop.geometry(self.window)
        self.desktop.run(["xdotool", "mousemove", "--sync", str(geometry["x"] + geometry["width"] // 2),
                          str(geometry["y"] + geometry["height"] // 2), "click", "1"])
        self.keys("ctrl+r")
        self.site.wait_report(lambda r: r.get("type") == "beforeunload", what="the beforeunload handler")
        self.assertEqual(self.loads("main"), 1)
        # The confirmation is WebKit's own: leaving reloads.
        self.keys("Return")
        self.wait_loads("main", 2)


class TlsServer:
    """An HTTPS server with a self-signed certificate that counts handshakes and requests."""

    def __init__(self, port):
        self.dir = tempfile.mkdtemp(prefix="kestrin-tls-")
        cert, key = f"{self.dir}/cert.pem", f"{self.dir}/key.pem"
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
                       check=True, capture_output=True)
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(cert, key)
        self.connections = 0
        self.requests = 0
        self.lock = threading.Lock()
        self.sock = socket.create_server(("127.0.0.1", port))
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            with self.lock:
                self.connections += 1
            threading.Thread(target=self._handle, args=(conn,), daemon=True).start()

    def _handle(self, conn):
        conn.settimeout(10)
        try:
            with self.context.wrap_socket(conn, server_side=True) as tls:
                if tls.recv(4096):
                    with self.lock:
                        self.requests += 1
                    body = b"<!doctype html><body>secret site page</body>"
                    tls.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: %d\r\n"
                                b"Connection: close\r\n\r\n%s" % (len(body), body))
        except (OSError, ssl.SSLError):
            pass

    def counts(self):
        with self.lock:
            return self.connections, self.requests

    def close(self):
        self.sock.close()
        subprocess.run(["rm", "-rf", self.dir])


class UntrustedCertificate(RecoveryTest):
    BINARY = "kestrin-e2e-recovery-tls"

    def test_the_page_says_not_private_and_offers_no_way_through(self):
        server = TlsServer(TLS_PORT)
        self.addCleanup(server.close)
        self.start_shell()
        text = self.wait_text("This connection is not private", "Try again",
                              "not issued by an authority this computer trusts", f"https://127.0.0.1:{TLS_PORT}/")
        for way_through in ("Proceed", "Continue", "Accept", "anyway"):
            self.assertNotIn(way_through, text)
        self.assertEqual(server.counts()[1], 0, "a request went through on the untrusted connection")

        # The shell keeps trying by itself (both windows: 1, 2, 5 s apart), each time with the same
        # rules: nothing gets through.
        wait_until(lambda: server.counts()[0] >= 8, what="four rounds of attempts")
        self.wait_text("This connection is not private")
        self.assertEqual(server.counts()[1], 0, "a request went through on the untrusted connection")
        self.assertNotIn("secret site page", self.window_text())


if __name__ == "__main__":
    unittest.main()
