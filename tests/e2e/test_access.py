"""Page access control in the real shell: what the site's pages in the main window and the quick
panel may call, what the built-in groups answer, how pages and frames of other origins are kept
from the bridge, the opener's destinations, and the site's client library inside the shell."""

import json
import re
import urllib.parse
import unittest
from pathlib import Path

from harness import ShellTest, Site, wait_until

OTHER_PORT = 5188
OTHER = f"http://127.0.0.1:{OTHER_PORT}"
CLIENT_LIBRARY = Path(__file__).resolve().parents[2] / "js" / "kestrin.js"
KEY_LIKE = re.compile(r"[0-9a-fA-F]{64}")


def acl(command):
    return {"ok": False, "error": f"Command {command} not allowed by ACL"}


class AccessTest(ShellTest):
    SITE_PORT = 5187
    BINARY = "kestrin-e2e-access"

    def setUp(self):
        super().setUp()
        self.other = Site(OTHER_PORT)
        self.addCleanup(self.other.close)
        self.site.routes["/js/kestrin.js"] = lambda h: h._send(200, CLIENT_LIBRARY.read_bytes(), "text/javascript")
        # A page of the site that sends the browser on to another origin (or to ?to=<address>).
        self.site.routes["/access/away"] = lambda h: h._send(302, headers={"Location": urllib.parse.parse_qs(
            urllib.parse.urlsplit(h.path).query).get("to", [f"{OTHER}/access/frame.html?name=away"])[0]})
        self.shell = self.start_shell()
        self.site.wait_loaded("main")
        self.site.wait_loaded("quick")

    def call(self, page, command, args=None):
        source = f"return await invoke({json.dumps(command)}, {json.dumps(args if args is not None else {})})"
        result = self.site.run_in(page, source)
        result.pop("id", None)
        return result

    def run_js(self, page, source):
        result = self.site.run_in(page, source)
        self.assertTrue(result["ok"], result)
        return result["value"]

    def add_frame(self, page, frame_id, src=None, srcdoc=None, sandbox=None):
        attributes = {"id": frame_id, "src": src, "srcdoc": srcdoc, "sandbox": sandbox}
        self.run_js(page, f"""
            const f = document.createElement("iframe");
            for (const [k, v] of Object.entries({json.dumps(attributes)})) if (v !== null) f.setAttribute(k, v);
            document.body.append(f);""")


class Rules(AccessTest):
    def test_the_main_page_uses_the_granted_groups(self):
        home = self.desktop.home
        cases = [
            ("plugin:window|title", None, "Kestrin"),
            ("plugin:app|name", None, "Kestrin"),
            ("plugin:app|version", None, "0.1.0"),
            ("plugin:app|identifier", None, "health.corvanta.kestrin"),
            ("plugin:window|inner_size", None, {"width": 1400, "height": 950}),
            ("plugin:window|scale_factor", None, 1),
            ("plugin:window|is_visible", None, True),
            ("plugin:window|is_visible", {"label": "quick"}, False),
            ("plugin:path|join", {"paths": ["reports", "2024", "case.pdf"]}, "reports/2024/case.pdf"),
            ("plugin:path|basename", {"path": "/a/b/case.pdf", "ext": ".pdf"}, "case"),
            ("plugin:path|resolve_directory", {"directory": "Download"}, f"{home}/Downloads"),
            ("plugin:path|resolve_directory", {"directory": "Home", "path": "x"}, f"{home}/x"),
        ]
        for command, args, expected in cases:
            with self.subTest(command=command, args=args):
                self.assertEqual(self.call("main", command, args), {"ok": True, "value": expected})

        version = self.call("main", "plugin:app|framework_version")
        self.assertRegex(version.get("value") or "", r"^\d+\.\d+\.\d+$", version)
        views = self.call("main", "plugin:webview|get_all_webviews")["value"]
        self.assertEqual(sorted(v["label"] for v in views), ["main", "quick"])

        # An image as a resource: made from RGBA bytes, asked for its size and pixels, closed.
        rid = self.call("main", "plugin:image|new", {"rgba": list(range(24)), "width": 3, "height": 2})
        self.assertTrue(rid["ok"], rid)
        rid = rid["value"]
        self.assertEqual(self.call("main", "plugin:image|size", {"rid": rid}),
                         {"ok": True, "value": {"width": 3, "height": 2}})
        self.assertEqual(self.call("main", "plugin:image|rgba", {"rid": rid}), {"ok": True, "value": list(range(24))})
        self.assertEqual(self.call("main", "plugin:resources|close", {"rid": rid}), {"ok": True, "value": None})
        self.assertFalse(self.call("main", "plugin:image|size", {"rid": rid})["ok"])

        # The menu and tray groups answer for real (their own module tests them in depth).
        menu = self.call("main", "plugin:menu|new")
        self.assertTrue(menu["ok"], menu)
        self.assertGreater(menu["value"]["rid"], rid)
        self.assertEqual(self.call("main", "plugin:menu|items", {"rid": menu["value"]["rid"]}), {"ok": True, "value": []})
        self.assertEqual(self.call("main", "plugin:tray|set_title"),
                         {"ok": False, "error": "invalid args: rid must be a non-negative integer"})

    def test_refused_calls_and_the_shell_commands(self):
        cases = [
            ("main", "plugin:window|hide", None),
            ("main", "plugin:window|set_size", {"value": {"Logical": {"width": 500, "height": 400}}}),
            ("main", "plugin:window|close", None),
            ("main", "plugin:window|create", {"options": {"label": "extra"}}),
            ("main", "plugin:global-shortcut|register", {"shortcuts": ["Control+Shift+Space"]}),
            ("main", "plugin:opener|open_path", {"path": "/etc/passwd"}),
            ("main", "plugin:opener|reveal_item_in_dir", {"paths": ["/etc"]}),
            ("main", "plugin:nosuch|thing", None),
            ("quick", "plugin:window|title", None),
            ("quick", "plugin:app|name", None),
            ("quick", "plugin:window|hide", None),
            ("quick", "plugin:global-shortcut|register", {"shortcuts": ["Control+Shift+Space"]}),
            ("quick", "plugin:opener|open_url", {"url": "https://checkout.stripe.com/c/pay"}),
            ("quick", "plugin:oauth|start", None),
        ]
        for page, command, args in cases:
            with self.subTest(page=page, command=command):
                self.assertEqual(self.call(page, command, args), acl(command))
        for page, command in (("quick", "hide_quick"), ("quick", "show_main"), ("main", "show_main"),
                              ("main", "hide_quick")):
            with self.subTest(page=page, command=command):
                self.assertEqual(self.call(page, command), {"ok": True, "value": None})

        # The refused window changes did not happen: the main window is still shown, at its size.
        window = self.main_window()
        self.assertEqual(self.desktop.map_state(window), "IsViewable")
        self.assertEqual(self.call("main", "plugin:window|inner_size"),
                         {"ok": True, "value": {"width": 1400, "height": 950}})
        self.assertTrue(self.shell.running())

    def test_the_quick_page_listens_for_events_sent_to_its_window(self):
        quick_listener = self.run_js("quick", "return await listen('access:ping')")
        self.assertIsInstance(quick_listener, int)
        self.run_js("main", "return await listen('access:ping')")

        def emit_to(label, payload):
            return self.call("main", "plugin:event|emit_to", {
                "target": {"kind": "WebviewWindow", "label": label}, "event": "access:ping", "payload": payload})

        self.assertEqual(emit_to("quick", {"to": "quick"}), {"ok": True, "value": None})
        self.site.wait_report(lambda r: r.get("type") == "event" and r["page"] == "quick", what="the quick event")
        # Sent to main afterwards; once it has arrived, each page has what was sent to it, once.
        self.assertEqual(emit_to("main", {"to": "main"}), {"ok": True, "value": None})
        self.site.wait_report(lambda r: r.get("type") == "event" and r["page"] == "main", what="the main event")
        self.assertEqual(self.run_js("quick", "return events.map(e => [e.event, e.payload])"),
                         [["access:ping", {"to": "quick"}]])
        self.assertEqual(self.run_js("main", "return events.map(e => [e.event, e.payload])"),
                         [["access:ping", {"to": "main"}]])

        # After unlisten the quick page gets nothing more; an event to main after it is the barrier.
        self.assertEqual(self.call("quick", "plugin:event|unlisten", {"event": "access:ping", "eventId": quick_listener}),
                         {"ok": True, "value": None})
        emit_to("quick", {"to": "quick", "n": 2})
        emit_to("main", {"to": "main", "n": 2})
        wait_until(lambda: len(self.run_js("main", "return events")) == 2, what="the second main event")
        self.assertEqual(len(self.run_js("quick", "return events")), 1)

    def test_open_url_destinations(self):
        cases = [
            ({"url": "https://checkout.stripe.com/c/pay/cs_test_a1#fid=2"}, None),
            ({"url": "https://platform.openai.com/settings/organization/billing/overview"}, None),
            ({"url": "https://www.linkedin.com/in/some-pathologist"}, None),
            ({"url": "https://platform.openai.com/settings/organization/billing/overview?x=1"},
             "Not allowed to open url https://platform.openai.com/settings/organization/billing/overview?x=1"),
            ({"url": "https://platform.openai.com/settings/organization/billing/overview/"},
             "Not allowed to open url https://platform.openai.com/settings/organization/billing/overview/"),
            ({"url": "https://www.linkedin.com/company/x"}, "Not allowed to open url https://www.linkedin.com/company/x"),
            ({"url": "http://checkout.stripe.com/c/pay"}, "Not allowed to open url http://checkout.stripe.com/c/pay"),
            ({"url": "https://CHECKOUT.stripe.com/c/pay"}, "Not allowed to open url https://CHECKOUT.stripe.com/c/pay"),
            ({"url": "mailto:support@corvanta.health"}, "Not allowed to open url mailto:support@corvanta.health"),
            ({"url": "tel:+441234567890"}, "Not allowed to open url tel:+441234567890"),
            ({"url": "https://checkout.stripe.com/c/pay", "with": "firefox"},
             "Not allowed to open url https://checkout.stripe.com/c/pay with firefox"),
        ]
        for args, error in cases:
            with self.subTest(args=args):
                expected = {"ok": True, "value": None} if error is None else {"ok": False, "error": error}
                self.assertEqual(self.call("main", "plugin:opener|open_url", args), expected)
        # The opener reports each opening in order; the last allowed address is the barrier.
        barrier = "https://doi.org/10.1000/barrier"
        self.call("main", "plugin:opener|open_url", {"url": barrier})
        wait_until(lambda: barrier in self.opened(self.shell), what="the barrier address to open")
        self.assertEqual(self.opened(self.shell), [args["url"] for args, error in cases if error is None] + [barrier])


class OtherOrigins(AccessTest):
    def test_frames_and_addresses_of_other_origins_never_load(self):
        cases = [
            ("other", f"{OTHER}/access/frame.html?name=other"),
            ("redirected", "/access/away"),
            ("own-scheme", "kestrin://localhost/index.html"),
            ("data", "data:text/html,<script>parent.postMessage('data frame ran','*')</script>"),
        ]
        for frame_id, src in cases:
            self.add_frame("main", frame_id, src=src)
        wait_until(lambda: self.site.requests_to(lambda r: r["path"] == "/access/away"), what="the redirecting page")
        # A frame of the site added afterwards loads: the earlier frames had their chance.
        self.add_frame("main", "own", src="/access/frame.html?name=own")
        own = self.site.wait_loaded("frame-own")
        self.assertFalse(own["bridge"])  # the bridge is for the top frame only

        where = self.run_js("main", f"""
            const out = {{}};
            for (const id of {json.dumps([c[0] for c in cases])}) {{
              try {{ out[id] = document.getElementById(id).contentWindow.location.href; }}
              catch (e) {{ out[id] = "not readable: " + e.name; }}
            }}
            return out;""")
        self.assertEqual(where, {frame_id: "about:blank" for frame_id, _ in cases})
        self.assertEqual(self.other.requests, [])

        # The shell's page scheme answers nothing, to any request.
        for path in ("index.html", "", "js/kestrin.js"):
            with self.subTest(path=path):
                self.assertEqual(self.run_js("main", f"""
                    const r = await fetch("kestrin://localhost/{path}");
                    return r.status;"""), 404)

        # Nor does a redirect take the main window to another origin or to the shell's scheme.
        # WebKit never settles a fetch that is in flight while a navigation starts or is cancelled,
        # so from here on the page reports by fresh requests of its own, not through the harness:
        # after each redirecting page it keeps asking /access/alive until the site has seen 20 such
        # requests after that page, long after the redirect was decided.
        targets = [f"{OTHER}/access/frame.html?name=top", "kestrin://localhost/index.html"]
        aways = ["/access/away?" + urllib.parse.urlencode({"to": to}) for to in targets]

        def alive(handler):
            n = int(urllib.parse.parse_qs(urllib.parse.urlsplit(handler.path).query)["n"][0])
            seen = [i for i, r in enumerate(self.site.requests_to(lambda r: True)) if r["path"] == aways[n]]
            later = self.site.requests_to(lambda r: r["path"].startswith(f"/access/alive?n={n}&"))
            after = [r for r in later if seen and self.site.requests.index(r) > seen[0]]
            handler._send(200 if len(after) >= 20 else 204)

        self.site.routes["/access/alive"] = alive
        self.site.post("main", """
            window.marker = "still here";
            for (const [n, away] of %s.entries()) {
              location.href = away;
              for (let i = 0; ; i++) {
                await new Promise((resolve) => setTimeout(resolve, 50));
                const answer = await fetch(`/access/alive?n=${n}&i=${i}`, { signal: AbortSignal.timeout(2000) })
                  .catch(() => null);
                if (answer && answer.status === 200) break;
              }
            }
            report({ type: "stayed", marker: window.marker, href: location.href });""" % json.dumps(aways))
        stayed = self.site.wait_report(lambda r: r.get("type") == "stayed", what="the page to stay")
        self.assertEqual((stayed["marker"], stayed["href"]), ("still here", f"{self.site.origin}/"))
        self.assertEqual(self.other.requests, [])

    def test_calls_posted_without_the_bridge_key_are_dropped(self):
        guessed = "a" * 64
        bodies = {
            "guessed": json.dumps({"cmd": "plugin:app|name", "args": {}, "key": guessed}),
            "missing": json.dumps({"cmd": "plugin:app|name", "args": {}}),
        }
        self.add_frame("main", "own", src="/access/frame.html?name=own")
        self.site.wait_loaded("frame-own")
        self.add_frame("main", "blank")
        self.add_frame("main", "inline", srcdoc="<p>inline</p>")
        # A sandboxed frame is of no origin: its parent cannot reach into it, so it posts by itself
        # and tells its parent what became of its calls.
        sandboxed = "<script>" + "".join(
            f"window.webkit.messageHandlers.kestrin.postMessage({json.dumps(body)})"
            f".then(v => parent.postMessage('sandboxed {name}: answered ' + v, '*'),"
            f" e => parent.postMessage('sandboxed {name}: rejected ' + e.message, '*'));"
            for name, body in bodies.items()) + "parent.postMessage('sandboxed: posted', '*')</script>"
        self.run_js("main", "window.messages = []; addEventListener('message', (e) => messages.push(e.data));")
        self.add_frame("main", "sandboxed", srcdoc=sandboxed, sandbox="allow-scripts")

        post = """
            window.calls = window.calls || {};
            const handler = window.webkit.messageHandlers.kestrin;
            for (const [name, body] of Object.entries(%s)) {
              calls[name] = "pending";
              handler.postMessage(body).then((v) => { calls[name] = "answered " + v; },
                                             (e) => { calls[name] = "rejected " + e.message; });
            }""" % json.dumps(bodies)
        self.run_js("frame-own", post)
        for frame_id in ("blank", "inline"):
            self.run_js("main", f"document.getElementById({frame_id!r}).contentWindow.eval({json.dumps(post)})")
        self.run_js("main", post.replace("window.calls", "window.topCalls").replace("calls[", "topCalls["))
        wait_until(lambda: "sandboxed: posted" in self.run_js("main", "return messages"), what="the sandboxed frame")
        expected_lines = 4 * len(bodies) + len(bodies)

        # The dropped calls are reported on standard error, one line each; an answered call after
        # them proves that they were handled.
        wait_until(lambda: len(self.shell.stderr()) >= expected_lines, what="the dropped calls' lines")
        self.assertEqual(self.call("main", "plugin:app|name"), {"ok": True, "value": "Kestrin"})
        self.run_js("frame-own", "return 1")
        # The shell answers nothing: it lets go of the call at once, and WebKit then settles the
        # page's promise with undefined (a call the shell answers gets JSON text or an error).
        pending = {name: "answered undefined" for name in bodies}
        self.assertEqual(self.run_js("frame-own", "return calls"), pending)
        for frame_id in ("blank", "inline"):
            with self.subTest(frame=frame_id):
                self.assertEqual(self.run_js("main", f"return document.getElementById({frame_id!r}).contentWindow.calls"),
                                 pending)
        self.assertEqual(self.run_js("main", "return topCalls"), pending)
        sandboxed = [f"sandboxed {name}: answered undefined" for name in bodies]
        wait_until(lambda: len(self.run_js("main", "return messages")) == 1 + len(sandboxed),
                   what="the sandboxed frame's calls to settle")
        self.assertEqual(sorted(self.run_js("main", "return messages")), sorted(["sandboxed: posted"] + sandboxed))

        lines = self.shell.stderr()
        self.assertEqual(len(lines), expected_lines, lines)
        for line in lines:
            self.assertIsNone(KEY_LIKE.search(line), line)
            self.assertNotIn(guessed, line)


class ClientLibrary(AccessTest):
    def test_the_client_library_in_the_shell(self):
        # Not awaited: a fetch in flight while a navigation starts never settles in WebKit.
        self.site.post("main", "setTimeout(() => { location.href = '/access/client'; }, 0)")
        ready = self.site.wait_report(lambda r: r.get("type") == "client-ready")
        self.assertIn("invoke", ready["exports"])
        self.site.wait_loaded("client")
        k = "const k = window.kestrin;"
        self.assertEqual(self.run_js("client", k + "return [k.inShell(), await k.getName(), await k.getVersion(),"
                                                   " await k.getIdentifier()]"),
                         [True, "Kestrin", "0.1.0", "health.corvanta.kestrin"])

        # Events in order: a listener gets each one sent to its window or to all, a once-listener
        # the first only, a stopped listener nothing more; the last event is the barrier.
        got = self.run_js("client", k + """
            const got = [];
            let barrier;
            const arrived = new Promise((resolve) => { barrier = resolve; });
            await k.listen("client:barrier", () => barrier());
            const stop = await k.listen("client:ev", (m) => got.push(["listen", m.payload]));
            await k.once("client:ev", (m) => got.push(["once", m.payload]));
            await k.emitTo("main", "client:ev", 1);
            await k.emit("client:ev", 2);
            await k.emitTo("quick", "client:ev", "for the quick panel");
            await stop();
            await k.emitTo("main", "client:ev", 3);
            await k.emitTo("main", "client:barrier");
            await arrived;
            return got;""")
        self.assertEqual(got, [["listen", 1], ["once", 1], ["listen", 2]])

        refused = self.site.run_in("client", k + "await k.openUrl('mailto:support@corvanta.health')")
        self.assertEqual(refused["error"], "Not allowed to open url mailto:support@corvanta.health")
        refused = self.site.run_in("client", k + "await k.openUrl('https://checkout.stripe.com/c', 'firefox')")
        self.assertEqual(refused["error"], "Not allowed to open url https://checkout.stripe.com/c with firefox")
        self.assertEqual(self.run_js("client", k + "await k.openUrl('https://checkout.stripe.com/c'); return 1"), 1)
        wait_until(lambda: self.opened(self.shell) == ["https://checkout.stripe.com/c"], what="the opening")
        self.assertEqual(self.run_js("client", k + "return [await k.showMain(), await k.hideQuick()]"), [None, None])
        failed = self.site.run_in("client", k + "await k.invoke('plugin:window|hide')")
        self.assertEqual(failed["error"], "Command plugin:window|hide not allowed by ACL")


if __name__ == "__main__":
    unittest.main()
