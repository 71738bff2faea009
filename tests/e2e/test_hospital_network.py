"""A hospital's network: a proxy that asks for a sign-in, a site that asks for HTTP authentication,
an HTTPS site on a name of its own whose certificate a private CA issued, and the shell's own
sign-in prompt for them.

The proxy is the tests' own (a thread here, on 127.0.0.1): it forwards plain requests and tunnels
CONNECT, and only it knows the site's name (kestrin-ward.test), so a page that loads came through
it. The prompt is driven as a user would: xdotool types into the focused field and presses Return
or Escape. What the main window shows is read by selecting and copying its text.
"""

import base64
import json
import os
import select
import shutil
import socket
import ssl
import subprocess
import tempfile
import threading
import unittest
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

from harness import SITE_DIR, Desktop, Site, binary, wait_until

SITE_NAME = "kestrin-ward.test"
PROXY_SITE_PORT = 5271
AUTH_SITE_PORT = 5272
TLS_SITE_PORT = 5273
PROXY_PORT = 5274
TLS_BACK_PORT = 5275  # the plain site behind the TLS front on TLS_SITE_PORT
PAC_PORT = 5276  # serves the proxy auto-configuration file
PROMPT = "Kestrin: sign in"
USER = "nurse.ana"
PASSWORD = "Ward7-Secret!"


class Proxy:
    """An HTTP proxy on 127.0.0.1 that asks for Basic credentials while `asking` is set. Requests
    for names in `hosts` go to the address given there; every request is recorded with the
    credentials it carried."""

    def __init__(self, port, hosts, user=USER, password=PASSWORD, realm="Ward proxy"):
        self.hosts = dict(hosts)
        self.asking = True
        self.expected = "Basic " + base64.b64encode(f"{user}:{password}".encode()).decode()
        self.realm = realm
        self.requests = []  # (method, target, Proxy-Authorization or None)
        self._lock = threading.Lock()
        proxy = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def _allowed(self):
                given = self.headers.get("Proxy-Authorization")
                with proxy._lock:
                    proxy.requests.append((self.command, self.path, given))
                if not proxy.asking or given == proxy.expected:
                    return True
                body = b"<h1>Proxy sign-in required</h1>"
                self.send_response(407)
                self.send_header("Proxy-Authenticate", f'Basic realm="{proxy.realm}"')
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                return False

            def _upstream(self, host, port):
                address = proxy.hosts.get((host, port))
                if not address:
                    self.send_error(502)
                    return None
                return socket.create_connection(address, timeout=30)

            def do_CONNECT(self):
                if not self._allowed():
                    return
                host, _, port = self.path.rpartition(":")
                upstream = self._upstream(host, int(port))
                if not upstream:
                    return
                self.send_response(200, "Connection established")
                self.end_headers()
                self.wfile.flush()
                ends = [self.connection, upstream]
                try:
                    while True:
                        readable, _, _ = select.select(ends, [], [], 60)
                        if not readable:
                            break
                        for end in readable:
                            data = end.recv(65536)
                            if not data:
                                return
                            (upstream if end is self.connection else self.connection).sendall(data)
                except OSError:
                    pass
                finally:
                    upstream.close()
                    self.close_connection = True

            def _forward(self):
                if not self._allowed():
                    return
                parts = urllib.parse.urlsplit(self.path)
                upstream = self._upstream(parts.hostname, parts.port or 80)
                if not upstream:
                    return
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else b""
                path = parts.path + (f"?{parts.query}" if parts.query else "")
                lines = [f"{self.command} {path or '/'} HTTP/1.1"]
                for key, value in self.headers.items():
                    if key.lower() not in ("proxy-authorization", "proxy-connection", "connection"):
                        lines.append(f"{key}: {value}")
                lines.append("Connection: close")
                upstream.sendall(("\r\n".join(lines) + "\r\n\r\n").encode() + body)
                answer = b""
                try:
                    while True:
                        data = upstream.recv(65536)
                        if not data:
                            break
                        answer += data
                except OSError:
                    pass
                upstream.close()
                # The site's answers carry their length: pass them on as they are.
                self.wfile.write(answer)

            do_GET = do_POST = do_HEAD = _forward

        self.server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
        self.server.daemon_threads = True
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()

    def seen(self):
        with self._lock:
            return list(self.requests)

    def tried(self, credentials):
        """Requests that carried exactly these credentials ("user:password")."""
        header = "Basic " + base64.b64encode(credentials.encode()).decode()
        return [r for r in self.seen() if r[2] == header]


def guarded_page(realm, user=USER, password=PASSWORD):
    """Routes that answer the site's pages only with the right Authorization, else 401 with a
    page of the site's own."""
    expected = "Basic " + base64.b64encode(f"{user}:{password}".encode()).decode()

    def route(page):
        def answer(handler):
            if handler.headers.get("Authorization") == expected:
                return handler._send(200, (SITE_DIR / page).read_bytes(), "text/html; charset=utf-8")
            return handler._send(401, b"<h1>Ward reports: sign-in required</h1>", "text/html; charset=utf-8",
                                 {"WWW-Authenticate": f'Basic realm="{realm}"'})
        return answer

    return {"/": route("index.html"), "/quick": route("quick.html")}


class NetworkTest(unittest.TestCase):
    BINARY = "kestrin-e2e-hospital-proxy"

    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        self.shell = None
        self.window = None

    def start_shell(self, env=None, name=None, wrap=None):
        argv = [binary(name or self.BINARY)]
        if wrap:
            argv = wrap + argv
        self.shell = self.desktop.start(argv, env=env)
        self.addCleanup(self.shell.stop)
        self.window = wait_until(self.find_main, what="the main window")
        return self.shell

    def find_main(self):
        for window in self.desktop.windows_named("Kestrin", only_visible=True):
            if self.desktop.geometry(window).get("height", 0) > 600:
                return window
        return None

    def find_panel(self):
        for window in self.desktop.windows_named("Kestrin", only_visible=True):
            geometry = self.desktop.geometry(window)
            if (geometry.get("width"), geometry.get("height")) == (420, 76):
                return window
        return None

    def proxy_env(self):
        return {"http_proxy": f"http://127.0.0.1:{PROXY_PORT}/", "https_proxy": f"http://127.0.0.1:{PROXY_PORT}/"}

    # --- the prompt, as a user answers it ----------------------------------------------------------

    def prompts(self):
        return self.desktop.windows_named(PROMPT, only_visible=True)

    def wait_prompt(self):
        found = wait_until(lambda: self.prompts(), what="the sign-in prompt")
        self.assertEqual(len(found), 1, "one prompt at a time")
        prompt = found[0]
        # Modal to the main window, never to the quick panel.
        transient = self.desktop.run(["xprop", "-id", str(prompt), "WM_TRANSIENT_FOR"]).stdout
        self.assertIn(hex(self.window), transient.lower())
        return prompt

    def wait_closed(self, prompt):
        # The next prompt (asking again) may be up at once: this one's window must go.
        wait_until(lambda: prompt not in self.prompts(), what="the prompt to close")

    def answer(self, user, password, key="Return"):
        prompt = self.wait_prompt()
        self.desktop.run(["xdotool", "windowactivate", "--sync", str(prompt)])
        # The user name field has the focus; Tab leads to the password.
        for step in (["type", "--delay", "20", user], ["key", "Tab"], ["type", "--delay", "20", password],
                     ["key", key]):
            done = self.desktop.run(["xdotool", *step])
            self.assertEqual(done.returncode, 0, done.stderr)
        self.wait_closed(prompt)

    def cancel(self):
        prompt = self.wait_prompt()
        self.desktop.run(["xdotool", "windowactivate", "--sync", str(prompt)])
        self.desktop.run(["xdotool", "key", "Escape"])
        self.wait_closed(prompt)

    # --- what the main window shows ------------------------------------------------------------------

    def keys(self, *keys):
        self.desktop.run(["xdotool", "windowactivate", "--sync", str(self.window)])
        done = self.desktop.run(["xdotool", "key", "--clearmodifiers", *keys])
        self.assertEqual(done.returncode, 0, done.stderr)

    def window_text(self):
        self.keys("ctrl+a", "ctrl+c")
        done = self.desktop.run(["xclip", "-o", "-selection", "clipboard"], timeout=10)
        return done.stdout if done.returncode == 0 else ""

    def wait_text(self, *parts):
        seen = []

        def holds():
            text = self.window_text()
            seen[:] = [text]
            return text if all(p in text for p in parts) else None

        try:
            return wait_until(holds, interval=0.5, what=f"the window to show {parts}")
        except AssertionError:
            raise AssertionError(f"the window never showed {parts}; it showed {seen[:1]}")

    # --- the shell's folders --------------------------------------------------------------------------

    def assert_nothing_in_the_clear(self, user=USER, password=PASSWORD):
        """No file of the shell's (its web data, cache and configuration under HOME and the
        runtime folder) holds the password: plain, UTF-16 or as base64 of user:password."""
        needles = {
            "plain": password.encode(),
            "UTF-16": password.encode("utf-16-le"),
            "base64": base64.b64encode(f"{user}:{password}".encode()),
        }
        roots = [Path(self.desktop.home), Path(self.desktop.env["XDG_RUNTIME_DIR"])]
        checked = 0
        for root in roots:
            for path in root.rglob("*"):
                if not path.is_file() or path.is_symlink():
                    continue
                try:
                    data = path.read_bytes()
                except OSError:
                    continue
                checked += 1
                for how, needle in needles.items():
                    self.assertNotIn(needle, data, f"{path} holds the password ({how})")
        self.assertGreater(checked, 0, "the shell kept no files at all")


class ProxySignIn(NetworkTest):
    """The proxy from the environment asks for Basic credentials; the site is reached only
    through it."""

    def setUp(self):
        super().setUp()
        self.site = Site(PROXY_SITE_PORT)
        self.addCleanup(self.site.close)
        self.proxy = Proxy(PROXY_PORT, {(SITE_NAME, PROXY_SITE_PORT): ("127.0.0.1", PROXY_SITE_PORT)})
        self.addCleanup(self.proxy.close)

    def test_the_right_answer_shows_the_site_and_the_quick_panel_its_page(self):
        self.start_shell(env=self.proxy_env())
        self.answer(USER, PASSWORD)
        main = self.site.wait_loaded("main")
        self.assertEqual(main["href"], f"http://{SITE_NAME}:{PROXY_SITE_PORT}/")
        # The quick panel's page came too, without a prompt of its own: its request waited for
        # the main window's answer, or was cancelled and loaded again after it.
        self.site.wait_loaded("quick")
        self.assertEqual(self.prompts(), [])
        # Every request went through the proxy (nothing else knows the site's name), and none
        # after the sign-in without the credentials.
        self.assertTrue(self.proxy.tried(f"{USER}:{PASSWORD}"))
        # The panel, shown now with the Fn-role key, shows its page and no prompt.
        wait_until(lambda: self.desktop.active_window() == self.window, what="the main window to take focus")
        self.desktop.run(["xdotool", "key", "Menu"])
        panel = wait_until(self.find_panel, what="the quick panel to show")
        self.assertEqual(self.desktop.map_state(panel), "IsViewable")
        self.assertEqual(len(self.site.reports_of("loaded")), 2)
        self.assertEqual(self.prompts(), [])
        self.assert_nothing_in_the_clear()

    def test_a_wrong_password_asks_again(self):
        self.start_shell(env=self.proxy_env())
        self.answer(USER, "not-the-password")
        self.answer(USER, PASSWORD)
        self.site.wait_loaded("main")
        self.assertTrue(self.proxy.tried(f"{USER}:not-the-password"))
        self.assertEqual(self.prompts(), [])
        self.assert_nothing_in_the_clear(password="not-the-password")

    def test_a_cancel_is_a_load_failure_and_reload_starts_a_fresh_load(self):
        self.start_shell(env=self.proxy_env())
        self.cancel()
        self.wait_text("Kestrin cannot reach its site right now", "proxy asked for a sign-in", "Try again")
        # Reload sends a fresh request (WebKit's own cancel left the window dead), and the
        # proxy's refusal shows the recovery page again. WebKit does not ask again for a proxy
        # refused once in the run, so no prompt comes back.
        main = f"http://{SITE_NAME}:{PROXY_SITE_PORT}/"
        before = len([r for r in self.proxy.seen() if r[1] == main])
        self.keys("ctrl+r")
        wait_until(lambda: len([r for r in self.proxy.seen() if r[1] == main]) > before,
                   what="Reload to send a request")
        self.wait_text("proxy asked for a sign-in", "Try again")
        self.assertEqual(self.prompts(), [])

    def test_after_a_cancel_the_site_comes_back_by_itself_once_the_proxy_stops_asking(self):
        self.start_shell(env=self.proxy_env())
        self.cancel()
        self.wait_text("proxy asked for a sign-in")
        self.proxy.asking = False
        main = self.site.wait_loaded("main")
        self.assertEqual(main["href"], f"http://{SITE_NAME}:{PROXY_SITE_PORT}/")
        self.assertEqual(self.prompts(), [])


class GnomeProxySettings(NetworkTest):
    """Inside a GNOME session, GNOME's proxy settings (org.gnome.system.proxy, read through dconf on
    the test's own session bus and HOME) in mode auto: the PAC file names the tests' proxy."""

    def setUp(self):
        super().setUp()
        pac = (b'function FindProxyForURL(url, host) {\n'
               b'  if (host == "' + SITE_NAME.encode() + b'") return "PROXY 127.0.0.1:' + str(PROXY_PORT).encode() + b'";\n'
               b'  return "DIRECT";\n}\n')
        self.pac_site = Site(PAC_PORT, extra_routes={
            "/proxy.pac": lambda h: h._send(200, pac, "application/x-ns-proxy-autoconfig")})
        self.addCleanup(self.pac_site.close)
        self.site = Site(PROXY_SITE_PORT)
        self.addCleanup(self.site.close)
        self.proxy = Proxy(PROXY_PORT, {(SITE_NAME, PROXY_SITE_PORT): ("127.0.0.1", PROXY_SITE_PORT)})
        self.addCleanup(self.proxy.close)
        for key, value in (("autoconfig-url", f"http://127.0.0.1:{PAC_PORT}/proxy.pac"), ("mode", "auto")):
            done = self.desktop.run(["gsettings", "set", "org.gnome.system.proxy", key, value])
            self.assertEqual(done.returncode, 0, done.stderr)
        # dconf's own process stops with the test's bus.

    def test_a_pac_file_from_gnomes_settings_leads_through_the_proxy_and_its_sign_in(self):
        self.start_shell(env={"XDG_CURRENT_DESKTOP": "GNOME"})
        self.answer(USER, PASSWORD)
        main = self.site.wait_loaded("main")
        self.assertEqual(main["href"], f"http://{SITE_NAME}:{PROXY_SITE_PORT}/")
        self.assertTrue(self.pac_site.requests_to(lambda r: r["path"] == "/proxy.pac"))
        self.assertTrue(self.proxy.tried(f"{USER}:{PASSWORD}"))


# What a screen reader finds in the sign-in prompt, over AT-SPI: the fields and buttons with the
# names it would read, and the names of the labels that label them.
ATSPI_CLIENT = r"""
import json, sys
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

def walk(node, found, depth=0):
    if node is None or depth > 30:
        return
    role = node.get_role_name()
    if role in ("text", "password text", "entry", "push button", "check box"):
        labels = []
        for relation in node.get_relation_set():
            if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
                labels += [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
        found.append({"role": role, "name": node.get_name(), "labelled_by": labels})
    for i in range(node.get_child_count()):
        walk(node.get_child_at_index(i), found, depth + 1)

desktop = Atspi.get_desktop(0)
found = []
for a in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(a)
    for w in range(app.get_child_count() if app else 0):
        window = app.get_child_at_index(w)
        if window is not None and window.get_name() == sys.argv[1]:
            walk(window, found)
print(json.dumps(found))
"""


class PromptAccessibility(NetworkTest):
    BINARY = "kestrin-e2e-hospital-401"

    def setUp(self):
        super().setUp()
        self.site = Site(AUTH_SITE_PORT, extra_routes=guarded_page("Ward reports"))
        self.addCleanup(self.site.close)

    def test_a_screen_reader_names_the_prompts_fields_and_buttons(self):
        # The accessibility bus is started on the test's own session bus.
        self.start_shell(env={"NO_AT_BRIDGE": None})
        prompt = self.wait_prompt()
        seen = []

        def named():
            done = self.desktop.run(["/usr/bin/python3", "-c", ATSPI_CLIENT, PROMPT], timeout=20)
            seen[:] = [done.stdout, done.stderr[-500:]]
            try:
                found = json.loads(done.stdout or "[]")
            except ValueError:
                return None
            names = {(f["role"], f["name"]) for f in found}
            if not found:
                return None
            fields = [f for f in found if f["role"] in ("text", "password text", "entry")]
            wanted = {"User name", "Password"}
            if {f["name"] for f in fields} >= wanted:
                return found
            return None

        try:
            found = wait_until(named, interval=0.5, what="the prompt's fields over AT-SPI")
        except AssertionError:
            raise AssertionError(f"AT-SPI showed {seen}")
        by_name = {f["name"]: f for f in found if f["role"] in ("text", "password text", "entry")}
        self.assertEqual(by_name["Password"]["role"], "password text")
        for field in ("User name", "Password"):
            self.assertIn(field, by_name[field]["labelled_by"])
        # Named once, as read: no mnemonic mark, no text twice.
        buttons = sorted(f["name"] for f in found if f["role"] == "push button")
        self.assertEqual(buttons, ["Cancel", "Sign In"])
        self.answer(USER, PASSWORD)
        self.site.wait_loaded("main")


class SiteSignIn(NetworkTest):
    """A site that answers 401 with Basic, without a proxy."""

    BINARY = "kestrin-e2e-hospital-401"

    def setUp(self):
        super().setUp()
        self.site = Site(AUTH_SITE_PORT, extra_routes=guarded_page("Ward reports"))
        self.addCleanup(self.site.close)

    def test_the_right_answer_shows_the_site_and_is_kept_nowhere_in_the_clear(self):
        self.start_shell()
        self.answer(USER, PASSWORD)
        self.site.wait_loaded("main")
        self.site.wait_loaded("quick")
        self.assertEqual(self.prompts(), [])
        self.assert_nothing_in_the_clear()

    def test_a_wrong_password_asks_again(self):
        self.start_shell()
        self.answer(USER, "not-the-password")
        self.answer(USER, PASSWORD)
        self.site.wait_loaded("main")

    def test_ntlm_asks_through_the_same_prompt(self):
        def ntlm(handler):
            return handler._send(401, b"<h1>Ward reports: NTLM sign-in required</h1>", "text/html",
                                 {"WWW-Authenticate": "NTLM"})
        self.site.routes.update({"/": ntlm, "/quick": ntlm})
        self.start_shell()
        self.cancel()
        self.wait_text("NTLM sign-in required")

    def test_a_cancel_shows_the_sites_own_answer(self):
        self.start_shell()
        self.cancel()
        self.wait_text("Ward reports: sign-in required")
        # Reload asks again.
        self.keys("ctrl+r")
        self.answer(USER, PASSWORD)
        self.site.wait_loaded("main")


class TlsFront:
    """TLS on 127.0.0.1:port with the given certificate, each connection relayed as it is to a
    plain site on 127.0.0.1:back."""

    def __init__(self, port, back, cert, key):
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(cert, key)
        self.handshakes = 0  # connections that reached the handshake, refused ones too
        self.listener = socket.create_server(("127.0.0.1", port))
        self.back = back
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self._relay, args=(conn,), daemon=True).start()

    def _relay(self, conn):
        self.handshakes += 1
        try:
            tls = self.context.wrap_socket(conn, server_side=True)
        except (OSError, ssl.SSLError):
            conn.close()
            return
        upstream = socket.create_connection(("127.0.0.1", self.back))
        try:
            while True:
                readable, _, _ = select.select([tls, upstream], [], [], 60)
                if not readable:
                    return
                for end in readable:
                    data = end.recv(65536)
                    if not data:
                        return
                    (upstream if end is tls else tls).sendall(data)
                # TLS may hold decrypted bytes that select does not see.
                while tls.pending():
                    upstream.sendall(tls.recv(65536))
        except (OSError, ssl.SSLError):
            pass
        finally:
            upstream.close()
            tls.close()

    def close(self):
        # Wakes the accept that waits in the serving thread, which would keep the port.
        try:
            self.listener.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.listener.close()
        self.thread.join(timeout=5)


SYSTEM_BUNDLE = Path("/etc/ssl/certs/ca-certificates.crt")
TLS_NAME = "reports." + SITE_NAME


def make_authority(folder):
    """A CA of the test's own and a certificate it issued for TLS_NAME; answers (CA, cert, key)."""
    ca_key, ca_cert = folder / "ca.key", folder / "ca.pem"
    key, request, cert, ext = folder / "site.key", folder / "site.csr", folder / "site.pem", folder / "site.ext"
    run = lambda *argv: subprocess.run(argv, check=True, capture_output=True)
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca_cert, "-days", "2",
        "-subj", "/CN=Kestrin Ward Test CA")
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", request, "-subj", f"/CN={TLS_NAME}")
    ext.write_text(f"subjectAltName=DNS:{TLS_NAME}\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    run("openssl", "x509", "-req", "-in", request, "-CA", ca_cert, "-CAkey", ca_key, "-CAcreateserial", "-out", cert,
        "-days", "2", "-extfile", ext)
    return ca_cert, cert, key


class PrivateAuthority(NetworkTest):
    """An HTTPS site on a name of its own whose certificate the test's CA issued. The shell runs in
    a private mount namespace (unshare -m) in which a trust bundle and a hosts file of the test's
    own lie over the machine's; the machine's own files are never changed."""

    BINARY = "kestrin-e2e-hospital-tls"

    def setUp(self):
        super().setUp()
        self.folder = Path(tempfile.mkdtemp(prefix="kestrin-e2e-ca-"))
        self.addCleanup(shutil.rmtree, self.folder, True)
        ca, cert, key = make_authority(self.folder)
        self.trusting = self.folder / "trusting.crt"
        self.trusting.write_bytes(SYSTEM_BUNDLE.read_bytes() + b"\n" + ca.read_bytes())
        self.site = Site(TLS_BACK_PORT)
        self.addCleanup(self.site.close)
        self.front = TlsFront(TLS_SITE_PORT, TLS_BACK_PORT, cert, key)
        self.addCleanup(self.front.close)
        # Only the proxy knows the site's name (the tests' network has no name service): a page
        # that loads came through it, never around it.
        self.proxy = Proxy(PROXY_PORT, {(TLS_NAME, TLS_SITE_PORT): ("127.0.0.1", TLS_SITE_PORT)})
        self.addCleanup(self.proxy.close)

    def private_trust(self, bundle):
        """The wrapper that lays the test's trust bundle over the machine's, for the shell alone."""
        return ["unshare", "-m", "--propagation", "private", "sh", "-c",
                f'mount --bind "{bundle}" "{SYSTEM_BUNDLE}" && exec "$0"']

    def test_a_private_authority_in_the_trust_store_is_trusted(self):
        self.proxy.asking = False
        self.start_shell(env=self.proxy_env(), wrap=self.private_trust(self.trusting))
        main = self.site.wait_loaded("main")
        self.assertEqual(main["href"], f"https://{TLS_NAME}:{TLS_SITE_PORT}/")

    def test_an_authority_not_in_the_store_is_refused_and_tried_again(self):
        self.proxy.asking = False
        self.start_shell(env=self.proxy_env(), wrap=self.private_trust(SYSTEM_BUNDLE))
        self.wait_text("This connection is not private", "not issued by an authority this computer trusts")
        tried = self.front.handshakes
        wait_until(lambda: self.front.handshakes > tried, what="the shell to try again by itself")
        self.assertEqual(self.site.reports_of("loaded"), [])

    def test_through_the_proxy_with_a_sign_in_the_sites_cookie_outlives_a_restart(self):
        wrap = self.private_trust(self.trusting)
        self.start_shell(env=self.proxy_env(), wrap=wrap)
        self.answer(USER, PASSWORD)
        self.site.wait_loaded("main")
        connect = [r for r in self.proxy.seen() if r[0] == "CONNECT"]
        self.assertTrue(connect and all(r[1] == f"{TLS_NAME}:{TLS_SITE_PORT}" for r in connect), connect)
        done = self.site.run_in("main", "document.cookie = 'ward=signed-in; max-age=3600; secure'; return 1")
        self.assertTrue(done["ok"], done)
        self.shell.stop()

        self.start_shell(env=self.proxy_env(), wrap=wrap)
        self.answer(USER, PASSWORD)  # the proxy's sign-in is not kept: asked again, once
        wait_until(lambda: len(self.site.reports_of("loaded")) >= 3, what="the site after the restart")
        cookie = self.site.run_in("main", "return document.cookie")
        self.assertIn("ward=signed-in", cookie.get("value", ""), cookie)
        self.assert_nothing_in_the_clear()


if __name__ == "__main__":
    unittest.main()
