"""Client certificates on a smart card: an HTTPS site of the test's own, on a name of its own,
requires a certificate signed by a CA made in the test; a SoftHSM 2 token holds the user's key
and certificate. The shell runs in a private mount namespace that binds the test's /etc/hosts,
a trust bundle holding the CA, and a p11-kit module folder holding the token's module (p11-kit
ignores the user's module folder as root). The prompts are driven with xdotool as a user would.

The site and the shell share a network namespace of the test's own, with nothing but a loopback
that also carries a documentation address (192.0.2.10; nothing leaves the namespace): GLib's
lookups of IPv4 addresses alone (GNetworkAddress asks for IPv4 and IPv6 apart) find no name,
/etc/hosts included, on a machine whose only IPv4 address is 127.0.0.1.
"""

import ctypes
import json
import os
import shutil
import ssl
import subprocess
import tempfile
import threading
import unittest
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

from harness import WAIT, Desktop, binary, wait_until

HOST = "clinic.kestrin.test"
PORT = 5260
PIN = "4711"
SOFTHSM_MODULE = Path("/usr/lib/x86_64-linux-gnu/softhsm/libsofthsm2.so")
TRUST_BUNDLE = Path("/etc/ssl/certs/ca-certificates.crt")
P11_MODULES = Path("/usr/share/p11-kit/modules")
CHOOSE_TITLE = "Choose a certificate \u2014 Kestrin"
PIN_TITLE = "Smart card PIN \u2014 Kestrin"
SIGN_IN_TITLE = "Kestrin: sign in"


def run(argv, **kw):
    return subprocess.run(argv, check=True, capture_output=True, text=True, **kw)


def openssl_ca(folder):
    """A CA, the site's certificate for HOST and the user's, all made here."""
    f = lambda name: str(folder / name)
    run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", f("ca.key"), "-out",
         f("ca.crt"), "-days", "30", "-subj", "/CN=Kestrin Test Hospital CA"])
    for name, subject, ext in (
            ("site", f"/CN={HOST}", f"basicConstraints=CA:FALSE\nsubjectAltName=DNS:{HOST}\n"
                                    "extendedKeyUsage=serverAuth\n"),
            ("user", "/CN=Dr Alice Example/O=Kestrin Test Hospital",
             "basicConstraints=CA:FALSE\nextendedKeyUsage=clientAuth\n")):
        (folder / f"{name}.ext").write_text(ext)
        run(["openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", f(f"{name}.key"), "-out",
             f(f"{name}.csr"), "-subj", subject])
        run(["openssl", "x509", "-req", "-in", f(f"{name}.csr"), "-CA", f("ca.crt"), "-CAkey", f("ca.key"),
             "-CAcreateserial", "-out", f(f"{name}.crt"), "-days", "20", "-extfile", f(f"{name}.ext")])


CLONE_NEWNET = 0x40000000
_libc = ctypes.CDLL(None, use_errno=True)


def in_network(namespace_path, make):
    """make() run on a thread that has entered the network namespace: a socket made there stays in
    it. The calling thread keeps its own namespace."""
    made, failed = [], []

    def enter_and_make():
        try:
            with open(namespace_path) as ns:
                if _libc.setns(ns.fileno(), CLONE_NEWNET) != 0:
                    raise OSError(ctypes.get_errno(), "setns")
            made.append(make())
        except BaseException as failure:  # handed to the caller
            failed.append(failure)

    thread = threading.Thread(target=enter_and_make)
    thread.start()
    thread.join()
    if failed:
        raise failed[0]
    return made[0]


class Site:
    """HOST's site on 127.0.0.1:PORT: TLS that requires a certificate the test's CA signed. Each
    answer closes its connection and no session is resumed, so every load is a new handshake
    (unless keep_alive: then a page's own images come over its connection)."""

    def __init__(self, folder, namespace_path, port=PORT, keep_alive=False):
        self.requests = []  # (path, the client certificate's common name)
        self.lock = threading.Lock()
        self.handshake_errors = []
        self.next_page = None  # where the first page sends the window next, if anywhere
        self.images = []  # addresses of images the first page shows, if any
        self.sign_in_paths = set()  # paths answered with a request for a sign-in (HTTP 401)
        site = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1" if keep_alive else "HTTP/1.0"

            def log_message(self, *args):
                pass

            def do_GET(self):
                peer = self.connection.getpeercert() or {}
                name = dict(item[0] for item in peer.get("subject", ())).get("commonName", "")
                with site.lock:
                    site.requests.append((self.path, name))
                if self.path in site.sign_in_paths:
                    self.send_response(401)
                    self.send_header("WWW-Authenticate", 'Basic realm="Ward reports"')
                    self.send_header("Content-Length", "0")
                    if not keep_alive:
                        self.send_header("Connection", "close")
                    self.end_headers()
                    return
                script = (f"<script>location.href={site.next_page!r}</script>"
                          if site.next_page and self.path == "/" else "")
                images = "".join(f"<img src={image!r}>" for image in site.images) if self.path == "/" else ""
                body = (f"<html><head><title>Clinic</title>{script}</head><body>Signed in as {name}{images}"
                        "</body></html>")
                data = body.encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(data)))
                if not keep_alive:
                    self.send_header("Connection", "close")
                self.end_headers()
                self.wfile.write(data)

        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(folder / "site.crt", folder / "site.key")
        context.load_verify_locations(folder / "ca.crt")
        context.verify_mode = ssl.CERT_REQUIRED
        context.num_tickets = 0

        class Server(ThreadingHTTPServer):
            daemon_threads = True

            def get_request(self):
                raw, address = self.socket.accept()
                raw.settimeout(WAIT)
                return context.wrap_socket(raw, server_side=True, do_handshake_on_connect=False), address

            def finish_request(self, request, client_address):
                # Each handshake on its connection's own thread: one that waits for the user's
                # answer holds up no other.
                try:
                    request.do_handshake()
                except (ssl.SSLError, OSError) as failure:
                    with site.lock:
                        site.handshake_errors.append(str(failure))
                    return
                super().finish_request(request, client_address)

        self.server = in_network(namespace_path, lambda: Server(("127.0.0.1", port), Handler))
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()

    def seen(self):
        with self.lock:
            return list(self.requests)


class ClientCertificates(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        for tool in ("softhsm2-util", "p11tool", "openssl", "unshare", "xdotool"):
            if not shutil.which(tool):
                raise unittest.SkipTest(f"{tool} is not installed")
        if not SOFTHSM_MODULE.exists():
            raise unittest.SkipTest("SoftHSM 2 is not installed")
        cls.pki = Path(tempfile.mkdtemp(prefix="kestrin-e2e-pki-"))
        openssl_ca(cls.pki)
        # What the shell's namespace sees in place of the machine's own files.
        (cls.pki / "hosts").write_text(f"127.0.0.1 localhost\n127.0.0.1 {HOST}\n")
        (cls.pki / "bundle.crt").write_text(TRUST_BUNDLE.read_text() + (cls.pki / "ca.crt").read_text())
        modules = cls.pki / "modules"
        shutil.copytree(P11_MODULES, modules)
        (modules / "softhsm2.module").write_text(f"module: {SOFTHSM_MODULE}\n")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.pki, ignore_errors=True)

    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        self.network = self.desktop.start(["unshare", "-n", "sh", "-c",
                                           "ip link set lo up && ip addr add 192.0.2.10/32 dev lo && "
                                           "exec sleep infinity"])
        self.network_path = f"/proc/{self.network.pid}/ns/net"
        wait_until(lambda: "192.0.2.10" in subprocess.run(
            ["nsenter", f"--net={self.network_path}", "ip", "-brief", "addr"], capture_output=True, text=True).stdout,
            what="the test's network")
        self.site = Site(self.pki, self.network_path)
        self.addCleanup(self.site.close)
        self.tokens = Path(tempfile.mkdtemp(prefix="kestrin-e2e-token-"))
        self.addCleanup(shutil.rmtree, self.tokens, True)
        self.conf = self.tokens / "softhsm2.conf"
        (self.tokens / "store").mkdir()
        self.conf.write_text(f"directories.tokendir = {self.tokens / 'store'}\nobjectstore.backend = file\n"
                             "log.level = ERROR\n")
        self.token_env = {"SOFTHSM2_CONF": str(self.conf)}

    def in_namespace(self, argv, env=None):
        """argv inside a private mount namespace that sees the test's hosts, trust and modules."""
        binds = " && ".join(f"mount --bind {src} {dst}" for src, dst in (
            (self.pki / "hosts", "/etc/hosts"), (self.pki / "bundle.crt", TRUST_BUNDLE),
            (self.pki / "modules", P11_MODULES)))
        return ["nsenter", f"--net={self.network_path}", "unshare", "-m", "--propagation", "private", "sh", "-c",
                f'{binds} && exec "$@"', "sh", *argv]

    def put_on_token(self):
        env = dict(os.environ, **self.token_env, GNUTLS_PIN=PIN)
        run(["softhsm2-util", "--init-token", "--free", "--label", "Kestrin Card", "--pin", PIN,
             "--so-pin", "12345678"], env=env)
        token = "pkcs11:token=Kestrin%20Card"
        for kind, path in (("--load-privkey", "user.key"), ("--load-certificate", "user.crt")):
            run(self.in_namespace(["p11tool", "--login", "--write", "--label", "alice", "--id", "01", kind,
                                   str(self.pki / path), token]), env=env)

    def start_shell(self, accessible=False):
        env = dict(self.token_env)
        if accessible:
            env["NO_AT_BRIDGE"] = None  # the toolkit's accessibility bridge on, as for a screen reader
        shell = self.desktop.start(self.in_namespace([binary("kestrin-e2e-client-certificates")]), env=env)
        self.addCleanup(shell.stop)
        self.shell = shell
        return shell

    def prompt(self, title):
        return self.wait_for(lambda: (self.desktop.windows_named(title, only_visible=True) or [None])[0],
                             what=f"the prompt {title!r}")

    def wait_for(self, predicate, what):
        """wait_until, saying what the site and the shell saw when it times out."""
        try:
            return wait_until(predicate, what=what)
        except AssertionError as failure:
            if os.environ.get("KESTRIN_E2E_SHOTS"):
                self.desktop.screenshot(Path(os.environ["KESTRIN_E2E_SHOTS"]) / f"{self.id()}.png")
                (Path(os.environ["KESTRIN_E2E_SHOTS"]) / f"{self.id()}.log").write_text("\n".join(self.shell.stderr() + self.shell.stdout()))
            raise AssertionError(f"{failure}; the site saw {self.site.seen()}, refused "
                                 f"{self.site.handshake_errors[-3:]}; the shell wrote {self.shell.stderr()[-10:]}")

    def no_prompt(self, title):
        return not self.desktop.windows_named(title, only_visible=True)

    def answer(self, title, *keys, text=None):
        window = self.prompt(title)
        self.desktop.run(["xdotool", "windowactivate", "--sync", str(window)])
        wait_until(lambda: self.desktop.active_window() == window, what=f"{title!r} focused")
        if text is not None:
            self.desktop.run(["xdotool", "type", "--delay", "20", text])
        for key in keys:
            self.desktop.run(["xdotool", "key", "--clearmodifiers", key])
        wait_until(lambda: self.desktop.map_state(window) != "IsViewable" or window not in
                   self.desktop.windows_named(title, only_visible=True), what=f"{title!r} gone")

    def transient_for(self, window):
        return self.desktop.run(["xprop", "-id", str(window), "WM_TRANSIENT_FOR"]).stdout

    def main_window(self):
        def find():
            for window in self.desktop.windows_named("Kestrin", only_visible=True):
                if self.desktop.geometry(window).get("height", 0) > 600:
                    return window
            return None
        return wait_until(find, what="the main window")

    def window_text(self):
        """The text the main window shows, selected and copied as a user would."""
        window = self.main_window()
        self.desktop.run(["xdotool", "windowactivate", "--sync", str(window)])
        self.desktop.run(["xdotool", "key", "--clearmodifiers", "ctrl+a", "ctrl+c"])
        done = self.desktop.run(["xclip", "-o", "-selection", "clipboard"], timeout=10)
        return done.stdout if done.returncode == 0 else ""

    def wait_text(self, *parts):
        seen = []

        def holds():
            seen[:] = [self.window_text()]
            return all(p in seen[0] for p in parts)
        try:
            wait_until(holds, interval=0.5, what=f"the window to show {parts}")
        except AssertionError:
            if os.environ.get("KESTRIN_E2E_SHOTS"):
                self.desktop.screenshot(Path(os.environ["KESTRIN_E2E_SHOTS"]) / f"{self.id()}.png")
            raise AssertionError(f"the window never showed {parts}; it showed {seen[:1]}")
        return seen[0]

    def assert_asked_for_certificate(self):
        text = self.wait_text("The site asked for your certificate", "Try again")
        self.assertNotIn("not private", text)
        self.assertNotIn("could not be verified", text)
        self.assertNotIn("Server required TLS certificate", text)

    def signed_in(self, path="/"):
        return (path, "Dr Alice Example") in self.site.seen()

    # -- cases ------------------------------------------------------------------------------

    def test_a_certificate_prompt_and_a_sign_in_prompt_take_turns(self):
        # The signed-in page shows two images: one from a site of another port that asks for a
        # certificate (the choice holds per host and port), one of its own that asks for a
        # sign-in (WebKit asks for none for another site's image). Their prompts come one after
        # the other, never both at once.
        self.put_on_token()
        self.site.close()
        self.site = Site(self.pki, self.network_path, keep_alive=True)
        self.addCleanup(self.site.close)
        other = Site(self.pki, self.network_path, port=PORT + 1)
        self.addCleanup(other.close)
        self.site.sign_in_paths = {"/chart.png"}
        self.site.images = [f"https://{HOST}:{PORT + 1}/badge.png", "/chart.png"]
        self.start_shell()
        self.answer(CHOOSE_TITLE, "Return")
        self.answer(PIN_TITLE, "Return", text=PIN)
        self.wait_for(self.signed_in, what="the site's page with the user's certificate")
        # Should the image of its own come over a new connection, the token may ask for its PIN
        # again (see the README), in its turn too, and is answered.
        titles = (CHOOSE_TITLE, PIN_TITLE, SIGN_IN_TITLE)
        answers = {CHOOSE_TITLE: ("Escape",), PIN_TITLE: ("Return",), SIGN_IN_TITLE: ("Escape",)}
        shown_together, answered = [], []

        def a_prompt():
            visible = [t for t in titles if not self.no_prompt(t)]
            if len(visible) > 1:
                shown_together.append(visible)
            return visible[0] if visible else None
        while not {CHOOSE_TITLE, SIGN_IN_TITLE} <= set(answered):
            try:
                title = self.wait_for(a_prompt, what="the next prompt")
            except AssertionError as failure:
                raise AssertionError(f"{failure}; answered {answered}; the other site saw {other.seen()}, "
                                     f"refused {other.handshake_errors[-3:]}")
            self.assertEqual(shown_together, [], f"answered {answered}")
            self.answer(title, *answers[title], text=PIN if title == PIN_TITLE else None)
            answered.append(title)
        self.assertEqual(shown_together, [])
        self.assertTrue(all(self.no_prompt(t) for t in titles))

    def test_certificate_chosen_and_pin_right_signs_in_and_the_choice_holds_for_the_run(self):
        self.put_on_token()
        self.site.next_page = "/again"
        self.start_shell()
        window = self.prompt(CHOOSE_TITLE)
        self.assertIn("window id #", self.transient_for(window))  # owned by the main window
        self.answer(CHOOSE_TITLE, "Return")
        self.answer(PIN_TITLE, "Return", text=PIN)
        self.wait_for(self.signed_in, what="the site's page with the user's certificate")
        # The page sends the window on to a second page over a connection of its own: the
        # certificate goes with it unasked. The token may ask for its PIN again once its last
        # session has closed (see the README), and is answered.
        chooser_again = []

        def second_page():
            chooser_again.extend(self.desktop.windows_named(CHOOSE_TITLE, only_visible=True))
            if self.desktop.windows_named(PIN_TITLE, only_visible=True):
                self.answer(PIN_TITLE, "Return", text=PIN)
            return self.signed_in("/again")
        self.wait_for(second_page, what="the second load with the same certificate")
        self.assertEqual(chooser_again, [])
        self.assertTrue(self.no_prompt(CHOOSE_TITLE))

    def accessible(self, title):
        """What a screen reader finds in the window titled title: (role, name) pairs."""
        done = self.desktop.run(["/usr/bin/python3", str(Path(__file__).with_name("accessible_names.py")), title],
                                timeout=WAIT)
        self.assertEqual(done.returncode, 0, done.stderr)
        windows = json.loads(done.stdout)
        return [tuple(item) for item in windows[0]] if windows else []

    @staticmethod
    def pin_field_named(items):
        """A text field named "PIN", once (GTK 4.8 reads a label property beside the label)."""
        return any(role in ("password text", "text") and name == "PIN" for role, name in items)

    @staticmethod
    def buttons(items):
        """The buttons' names, as read: no mnemonic mark, no text twice."""
        return sorted(name for role, name in items if role == "push button")

    # A screen reader walks each prompt once in a run: on GTK 3 the accessibility bridge writes
    # GLib-GObject-CRITICALs when a reader walks a window after one it had walked was destroyed
    # (its cache keeps the dead dialog's objects), and a shell's critical fails its test.

    def test_the_certificate_prompt_names_each_certificate_to_a_screen_reader(self):
        self.put_on_token()
        self.start_shell(accessible=True)
        self.prompt(CHOOSE_TITLE)
        chooser = self.wait_for(lambda: self.accessible(CHOOSE_TITLE), what="the certificate prompt over AT-SPI")
        names = [name for _, name in chooser]
        self.assertTrue(any(n.startswith("Dr Alice Example \u2014 issued by Kestrin Test Hospital CA \u2014 expires ")
                            for n in names), chooser)
        # The authorities of the system's trust store, a p11-kit token too, are nobody's own.
        self.assertFalse(any(n.startswith("Kestrin Test Hospital CA \u2014") or "ISRG" in n for n in names), chooser)
        self.assertEqual(self.buttons(chooser), ["No certificate", "Use certificate"])
        self.assertTrue(any(role in ("list", "list box") and name == "Certificates" for role, name in chooser), chooser)
        self.answer(CHOOSE_TITLE, "Escape")
        self.wait_for(lambda: self.site.handshake_errors, what="the site's refusal")

    def test_a_wrong_pin_asks_again_saying_so_in_a_field_a_screen_reader_names(self):
        self.put_on_token()
        self.start_shell(accessible=True)
        self.answer(CHOOSE_TITLE, "Return")
        self.answer(PIN_TITLE, "Return", text="0000")
        self.prompt(PIN_TITLE)
        again = self.wait_for(lambda: self.accessible(PIN_TITLE), what="the PIN prompt again over AT-SPI")
        self.assertIn("The PIN was not accepted. Please try again.", [n for _, n in again])
        self.assertTrue(self.pin_field_named(again), again)
        self.assertEqual(self.buttons(again), ["Cancel", "Sign in"])
        self.answer(PIN_TITLE, "Return", text=PIN)
        self.wait_for(self.signed_in, what="the site's page after the right PIN")

    def test_a_cancelled_pin_sends_nothing_and_leaves_no_prompt(self):
        self.put_on_token()
        shell = self.start_shell()
        self.answer(CHOOSE_TITLE, "Return")
        self.answer(PIN_TITLE, "Escape")
        # The handshake goes on without the key: the window says why, never blank.
        self.assert_asked_for_certificate()
        self.assertFalse(self.signed_in())
        self.assertTrue(self.no_prompt(PIN_TITLE))
        self.assertTrue(shell.running())
        # Trying again asks for the PIN again.
        self.desktop.run(["xdotool", "key", "--clearmodifiers", "ctrl+r"])
        self.answer(PIN_TITLE, "Return", text=PIN)
        self.wait_for(self.signed_in, what="the site's page after trying again")

    def test_no_certificate_goes_on_without_one_and_the_site_refuses(self):
        self.put_on_token()
        self.start_shell()
        self.answer(CHOOSE_TITLE, "Escape")
        self.wait_for(lambda: self.site.handshake_errors, what="the site's refusal")
        self.assert_asked_for_certificate()
        self.assertEqual(self.site.seen(), [])
        # Trying again asks again: the card may be in by now.
        self.desktop.run(["xdotool", "key", "--clearmodifiers", "ctrl+r"])
        self.answer(CHOOSE_TITLE, "Return")
        self.answer(PIN_TITLE, "Return", text=PIN)
        self.wait_for(self.signed_in, what="the site's page after trying again")

    def test_an_empty_token_offers_none_and_the_site_refuses(self):
        env = dict(os.environ, **self.token_env)
        run(["softhsm2-util", "--init-token", "--free", "--label", "Empty Card", "--pin", PIN,
             "--so-pin", "12345678"], env=env)
        self.start_shell()
        self.answer(CHOOSE_TITLE, "Return")
        self.wait_for(lambda: self.site.handshake_errors, what="the site's refusal")
        self.assert_asked_for_certificate()
        self.assertEqual(self.site.seen(), [])
