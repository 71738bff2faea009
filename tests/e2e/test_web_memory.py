"""What the shell's memory settings must leave to the site: its cacheable scripts and images come
from the cache when a later page loads them again, and the web processes' collector sizing gives
way to the user's own."""

import base64
import unittest
from pathlib import Path

from harness import ShellTest, wait_until, web_processes

# A 1x1 PNG.
PIXEL = base64.b64decode("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==")

# (path, content type, body, the page code that loads it and resolves once it has)
RESOURCES = [
    ("/cacheable.png", "image/png", PIXEL,
     "await new Promise((ok, no) => { const i = new Image(); i.onload = ok; i.onerror = no; "
     "i.src = '/cacheable.png'; });"),
    ("/cacheable.js", "text/javascript", b"window.cacheableRan = (window.cacheableRan || 0) + 1;",
     "await new Promise((ok, no) => { const s = document.createElement('script'); s.onload = ok; "
     "s.onerror = no; s.src = '/cacheable.js'; document.head.append(s); });"),
]


def environment_of(pid):
    raw = Path(f"/proc/{pid}/environ").read_bytes()
    return dict(item.split("=", 1) for item in raw.decode(errors="replace").split("\0") if "=" in item)


class SiteCache(ShellTest):
    def setUp(self):
        super().setUp()
        for path, kind, body, _ in RESOURCES:
            self.site.routes[path] = self._cacheable(kind, body)

    @staticmethod
    def _cacheable(kind, body):
        def send(handler):
            handler.send_response(200)
            handler.send_header("Content-Type", kind)
            handler.send_header("Content-Length", str(len(body)))
            handler.send_header("Cache-Control", "max-age=3600")
            handler.end_headers()
            handler.wfile.write(body)
        return send

    def test_a_later_page_gets_the_sites_cacheable_resources_from_the_cache(self):
        self.start_shell()
        self.site.wait_loaded("main")
        for path, _, _, load in RESOURCES:
            with self.subTest(path=path, page="main"):
                self.assertTrue(self.site.run_in("main", load)["ok"])
        self.site.post("main", "location.href = '/second';")
        self.site.wait_loaded("/second")
        for path, _, _, load in RESOURCES:
            with self.subTest(path=path, page="/second"):
                self.assertTrue(self.site.run_in("/second", load)["ok"])
                self.assertEqual(len(self.site.requests_to(lambda r, p=path: r["path"] == p)), 1)


class CollectorMarkers(ShellTest):
    def test_the_web_process_gets_the_shells_value_unless_the_user_set_one(self):
        # (the user's environment, what the web process sees)
        cases = [(None, "2"), ("5", "5")]
        for given, expected in cases:
            with self.subTest(given=given):
                shell = self.start_shell(env={"JSC_numberOfGCMarkers": given})
                self.site.wait_loaded("main")
                pids = wait_until(lambda: web_processes(shell.pid), what="the web process")
                for pid in pids:
                    self.assertEqual(environment_of(pid).get("JSC_numberOfGCMarkers"), expected)
                shell.stop()
                self.site.reports.clear()


if __name__ == "__main__":
    unittest.main()
