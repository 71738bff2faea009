"""What a screen reader gets from the shell over AT-SPI: the main window and its menus, and the
site's page inside it — a document with its heading, links and named push buttons, the words it
reads, and the focus following Tab —, the shell's own page when the site cannot be reached too.
Read by the tests' own AT-SPI client (atspi_client.py) on the desktop's session bus, as a screen
reader reads it; the shell runs with its accessibility bridge on (no NO_AT_BRIDGE)."""

import json
import unittest
from pathlib import Path

from harness import ShellTest, wait_until

CLIENT = Path(__file__).resolve().parent / "atspi_client.py"

PAGE = ('<!doctype html><html data-page="main" lang="en"><head><meta charset="utf-8"><title>Case 4711</title>'
        '<script src="/harness.js"></script></head><body>'
        '<h1>Findings</h1><p>Ground-glass opacity in the right lower lobe.</p>'
        '<a href="#report">Open the report</a> <button>Save report</button>'
        '<h2 id="report">Report</h2><p>No nodules larger than 6 mm.</p></body></html>').encode()


def flatten(node, depth=0):
    yield depth, node
    for child in node["children"]:
        yield from flatten(child, depth + 1)


def find(tree, role, name=None, text=None):
    """The nodes of `role` (with `name`, or whose text holds `text`)."""
    return [n for _, n in flatten(tree) if n["role"] == role
            and (name is None or n["name"] == name) and (text is None or text in n["text"])]


def all_text(tree):
    return " ".join(n["text"] for _, n in flatten(tree))


class AccessibilityTest(ShellTest):
    SITE_PORT = 5270
    BINARY = "kestrin-e2e-a11y"

    def setUp(self):
        super().setUp()
        self.site.routes["/"] = self._page

    @staticmethod
    def _page(handler):
        handler._send(200, PAGE, "text/html; charset=utf-8")

    def start_reading(self):
        shell = self.start_shell(env={"NO_AT_BRIDGE": None})
        return shell

    def tree(self):
        done = self.desktop.run(["/usr/bin/python3", str(CLIENT), "kestrin"], timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        answer = json.loads(done.stdout)
        return answer["tree"] if answer["found"] else None

    def wait_tree(self, holds, what):
        """The tree once `holds(tree)` is true of it."""
        def ready():
            tree = self.tree()
            return tree if tree is not None and holds(tree) else None
        return wait_until(ready, timeout=30, what=what)

    def document(self, tree, title):
        documents = find(tree, "document web", name=title) or find(tree, "document frame", name=title)
        return documents[0] if documents else None


class TheWindow(AccessibilityTest):
    def test_the_main_window_and_its_menus(self):
        self.start_reading()
        self.site.wait_loaded("main")
        tree = self.wait_tree(lambda t: find(t, "frame", "Kestrin") and find(t, "menu bar"), "the main window")
        menus = [n["name"] for n in find(tree, "menu")] + [n["name"] for n in find(tree, "menu item")]
        for title in ("File", "Edit", "View", "Window", "Help"):
            self.assertIn(title, menus)


class TheSitesPage(AccessibilityTest):
    def test_the_page_is_a_document_with_headings_links_buttons_and_its_words(self):
        self.start_reading()
        self.site.wait_loaded("main")
        tree = self.wait_tree(lambda t: self.document(t, "Case 4711"), "the page's document")
        document = self.document(tree, "Case 4711")
        self.assertEqual([n["name"] or n["text"] for n in find(document, "heading")], ["Findings", "Report"])
        self.assertEqual(len(find(document, "link", "Open the report")), 1)
        self.assertEqual(len(find(document, "push button", "Save report")), 1)
        words = all_text(document)
        for said in ("Ground-glass opacity in the right lower lobe.", "No nodules larger than 6 mm."):
            self.assertIn(said, words)

    def test_the_focus_follows_tab(self):
        self.start_reading()
        self.site.wait_loaded("main")
        window = self.main_window()
        self.wait_tree(lambda t: self.document(t, "Case 4711"), "the page's document")
        # A click on the page's empty lower part puts the keyboard in the page, before its first link.
        box = self.desktop.geometry(window)
        self.desktop.run(["xdotool", "mousemove", str(box["x"] + box["width"] // 2),
                          str(box["y"] + box["height"] - 20), "click", "1"])
        wait_until(lambda: self.site.run_in("main", "return document.hasFocus()")["value"], what="the page's focus")
        for name, role in (("Open the report", "link"), ("Save report", "push button")):
            with self.subTest(name):
                self.desktop.run(["xdotool", "key", "Tab"])
                wait_until(lambda: self.site.run_in("main", "return document.activeElement.textContent")["value"]
                           == name, what=f"the page's focus on {name}")
                self.wait_tree(lambda t, n=name, r=role: any("focused" in x["states"] for x in find(t, r, n)),
                               f"{name} focused for AT-SPI")


class TheShellsOwnPage(AccessibilityTest):
    def test_the_page_for_an_unreachable_site_reads_and_names_its_button(self):
        self.site.close()
        self.start_reading()
        tree = self.wait_tree(lambda t: find(t, "push button", "Try again"), "the shell's own page's button")
        self.assertIn("cannot reach its site", all_text(tree))
        self.assertTrue(any(n["role"].startswith("document") for _, n in flatten(tree)))


if __name__ == "__main__":
    unittest.main()
