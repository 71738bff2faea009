"""The loopback sign-in relay inside the real shell: the main page starts a listener, a test
client plays the browser on 127.0.0.1, and the page receives the captured address as an event."""

import errno
import json
import os
import socket
import threading
import unittest
from pathlib import Path

from harness import WAIT, ShellTest, wait_until

CLIENT_LIBRARY = Path(__file__).resolve().parents[2] / "js" / "kestrin.js"
REFUSED = f"{os.strerror(errno.ECONNREFUSED)} (os error {errno.ECONNREFUSED})"


def exchange(port, request, timeout=WAIT):
    """Sends the request bytes and reads everything the listener answers until it closes."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as connection:
        connection.sendall(request)
        answer = b""
        while chunk := connection.recv(65536):
            answer += chunk
        return answer


def get(port, target, host=None, headers=()):
    lines = [f"GET {target} HTTP/1.1", f"Host: {host or f'127.0.0.1:{port}'}", *headers, "", ""]
    return exchange(port, "\r\n".join(lines).encode())


def accepts(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=5).close()
        return True
    except ConnectionRefusedError:
        return False


def page_answer(host, port):
    script = f'<script>fetch("http://{host}:{port}/cb",{{headers:{{"Full-Url":window.location.href}}}})</script>'
    body = f"<html><head>{script}</head><body>Please return to the app.</body></html>".encode()
    return b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body


class SignIn(ShellTest):
    SITE_PORT = 5189
    BINARY = "kestrin-e2e-sign-in"
    LISTENERS = ("main", "quick")

    def setUp(self):
        super().setUp()
        self.site.routes["/js/kestrin.js"] = lambda h: h._send(200, CLIENT_LIBRARY.read_bytes(), "text/javascript")
        self.shell = self.start_shell()
        self.site.wait_loaded("main")
        self.site.wait_loaded("quick")
        # Both pages listen: the relay's events go to every page that does (the quick page has
        # the event grant), not only to the page that started the sign-in.
        for page in self.LISTENERS:
            for event in ("oauth://url", "oauth://invalid-url"):
                self.assertTrue(self.site.run_in(page, f"return await listen({event!r})")["ok"])

    def call(self, page, command, args=None):
        source = f"return await invoke({json.dumps(command)}, {json.dumps(args if args is not None else {})})"
        result = self.site.run_in(page, source)
        result.pop("id", None)
        return result

    def start(self, args=None):
        result = self.call("main", "plugin:oauth|start", args)
        self.assertTrue(result["ok"], result)
        self.assertIsInstance(result["value"], int)
        return result["value"]

    def relay_events(self):
        """The relay's events the main page received, once the quick page is seen to have
        received exactly the same."""
        received = {page: [(r["event"], r["payload"]) for r in self.site.reports_of("event")
                           if r["page"] == page and r["event"].startswith("oauth://")]
                    for page in self.LISTENERS}
        self.assertEqual(received["quick"], received["main"], "every listening page gets the relay's events")
        return received["main"]

    def wait_event(self, event, payload):
        for page in self.LISTENERS:
            self.site.wait_report(lambda r: r.get("type") == "event" and r["page"] == page and r["event"] == event
                                  and r["payload"] == payload, what=f"{event} {payload} in {page}")

    def barrier(self, name):
        """An event the main page emits to every page: the relay's events sent before it have
        arrived in each listening page."""
        for page in self.LISTENERS:
            self.site.run_in(page, f"return await listen({name!r})")
        self.call("main", "plugin:event|emit", {"event": name, "payload": None})
        for page in self.LISTENERS:
            self.site.wait_report(lambda r: r.get("type") == "event" and r["page"] == page and r["event"] == name,
                                  what=f"{name} in {page}")

    def test_page_mode_captures_the_browsers_address(self):
        cases = [
            ("no arguments", None, "127.0.0.1"),
            ("an empty config", {"config": {}}, "127.0.0.1"),
            ("a null config", {"config": None}, "127.0.0.1"),
            ("the browser at localhost", None, "localhost"),
        ]
        captured = []
        for what, args, host in cases:
            with self.subTest(what):
                port = self.start(args)
                self.assertEqual(get(port, "/cb?code=1", host=f"{host}:{port}"), page_answer(host, port))
                # The page's script calls back with the browser's address; that call gets no answer.
                address = f"http://{host}:{port}/cb?code=1&state=s{port}"
                self.assertEqual(get(port, "/cb", host=f"{host}:{port}", headers=[f"Full-Url: {address}"]), b"")
                self.wait_event("oauth://url", address)
                captured.append(("oauth://url", address))
                wait_until(lambda: not accepts(port), what="the listener to close")
        self.barrier("sign-in:barrier")
        self.assertEqual(self.relay_events(), captured)

    def test_two_listeners_at_once_each_capture_their_own(self):
        first, second = self.start(), self.start()
        self.assertNotEqual(first, second)
        for port in (second, first):
            self.assertEqual(get(port, "/cb", headers=[f"Full-Url: http://127.0.0.1:{port}/cb?code={port}"]), b"")
            self.wait_event("oauth://url", f"http://127.0.0.1:{port}/cb?code={port}")

    def test_invalid_and_empty_addresses(self):
        port = self.start()
        self.assertEqual(get(port, "/cb", headers=["Full-Url: /cb?code=1"]), b"")
        self.wait_event("oauth://invalid-url", "relative URL without a base")
        wait_until(lambda: not accepts(port), what="the listener to close")

        # An empty address stops the listener without any event.
        port = self.start()
        self.assertEqual(get(port, "/cb", headers=["Full-Url: "]), b"")
        wait_until(lambda: not accepts(port), what="the listener to close")
        self.barrier("sign-in:barrier")
        self.assertEqual(self.relay_events(), [("oauth://invalid-url", "relative URL without a base")])

    def test_redirect_mode_sends_the_browser_to_the_site(self):
        site_address = f"{self.site.origin}/"
        port = self.start({"config": {"redirect_uri": site_address}})
        self.assertEqual(get(port, "/cb?code=1&state=2", host=f"localhost:{port}"),
                         f"HTTP/1.1 302 Found\r\nLocation: {site_address}\r\nContent-Length: 0\r\n\r\n".encode())
        self.wait_event("oauth://url", f"http://127.0.0.1:{port}/cb?code=1&state=2")
        wait_until(lambda: not accepts(port), what="the listener to close")

    def test_cancel_stops_a_listener_without_an_event(self):
        port = self.start()
        self.assertEqual(self.call("main", "plugin:oauth|cancel", {"port": port}), {"ok": True, "value": None})
        wait_until(lambda: not accepts(port), what="the listener to stop")
        self.assertEqual(self.call("main", "plugin:oauth|cancel", {"port": port}), {"ok": False, "error": REFUSED})
        self.barrier("sign-in:barrier")
        self.assertEqual(self.relay_events(), [])

    def test_the_quick_page_cannot_use_the_relay(self):
        for command, args in (("plugin:oauth|start", None), ("plugin:oauth|start", {"config": {}}),
                              ("plugin:oauth|cancel", {"port": 1})):
            with self.subTest(command=command, args=args):
                self.assertEqual(self.call("quick", command, args),
                                 {"ok": False, "error": f"Command {command} not allowed by ACL"})

    def test_an_idle_connection_does_not_hold_the_sign_in(self):
        port = self.start()
        idle = socket.create_connection(("127.0.0.1", port), timeout=WAIT)
        self.addCleanup(idle.close)
        # The browser's request arrives while the idle connection is open and sends nothing.
        answers = {}

        def browse():
            try:
                answers["page"] = get(port, "/cb?code=1")
            except OSError as error:
                answers["page"] = repr(error)

        browser = threading.Thread(target=browse)
        browser.start()
        browser.join(WAIT)
        self.assertEqual(answers.get("page"), page_answer("127.0.0.1", port))
        self.assertEqual(idle.recv(1024), b"")  # closed without an answer
        captured = f"http://127.0.0.1:{port}/cb?code=1"
        self.assertEqual(get(port, "/cb", headers=[f"Full-Url: {captured}"]), b"")
        self.wait_event("oauth://url", captured)

        # cancel's stop marker likewise gets through behind an idle connection.
        port = self.start()
        idle = socket.create_connection(("127.0.0.1", port), timeout=WAIT)
        self.addCleanup(idle.close)
        self.assertEqual(self.call("main", "plugin:oauth|cancel", {"port": port}), {"ok": True, "value": None})
        wait_until(lambda: not accepts(port), what="the listener to stop")
        self.barrier("sign-in:barrier")
        self.assertEqual(self.relay_events(), [("oauth://url", captured)])

    def test_a_sign_in_through_the_client_library(self):
        # Not awaited: a fetch in flight while a navigation starts never settles in WebKit.
        self.site.post("main", "setTimeout(() => { location.href = '/access/client'; }, 0)")
        self.site.wait_report(lambda r: r.get("type") == "client-ready")
        self.site.wait_loaded("client")
        port = self.site.run_in("client", """
            window.signIn = [];
            await kestrin.onSignInUrl((url) => { signIn.push(url); report({ type: "signed-in", url }); });
            await kestrin.onSignInInvalidUrl((error) => signIn.push("invalid: " + error));
            return await kestrin.startSignIn();""")["value"]
        self.assertIsInstance(port, int)
        self.assertEqual(get(port, "/cb?code=1"), page_answer("127.0.0.1", port))
        address = f"http://127.0.0.1:{port}/cb?code=1"
        self.assertEqual(get(port, "/cb", headers=[f"Full-Url: {address}"]), b"")
        self.site.wait_report(lambda r: r.get("type") == "signed-in")
        self.assertEqual(self.site.run_in("client", "return signIn")["value"], [address])

        port = self.site.run_in("client", "return await kestrin.startSignIn({ redirect_uri: location.origin + '/' })")["value"]
        self.assertTrue(get(port, "/cb?code=1&state=2").startswith(b"HTTP/1.1 302 Found\r\n"))
        self.site.wait_report(lambda r: r.get("type") == "signed-in" and r["url"].endswith("state=2"))
        cancelled = self.site.run_in("client", "const p = await kestrin.startSignIn(); await kestrin.cancelSignIn(p); return p")
        self.assertTrue(cancelled["ok"], cancelled)
        wait_until(lambda: not accepts(cancelled["value"]), what="the listener to stop")
        self.assertEqual(self.site.run_in("client", "return signIn")["value"],
                         [address, f"http://127.0.0.1:{port}/cb?code=1&state=2"])


if __name__ == "__main__":
    unittest.main()
