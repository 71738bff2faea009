"""How the shell's windows reach the screen: the GTK 4 build draws without GL where GL would only
be Mesa's software rasteriser (as under Xvfb here: no GPU render node, no direct rendering), and
IT's switch or GTK's own variable overrides that; a page longer than the window shows a classic
scrollbar on both builds and scrolls with the pointer (wheel, thumb) and the keyboard."""

import os
import unittest
from pathlib import Path

from harness import ShellTest, wait_until

LINES = "".join(f"<p>Line {i} of a long report.</p>" for i in range(300))
LONG_PAGE = (f'<!doctype html><html data-page="main"><head><meta charset="utf-8"><title>Long report</title>'
             f'<script src="/harness.js"></script></head><body><h1>Findings</h1>{LINES}'
             f'<p id="end">End of the report.</p></body></html>').encode()


def serve(body):
    def send(handler):
        handler._send(200, body, "text/html; charset=utf-8")
    return send


def rasteriser_threads(pid):
    """The names of the process's threads that Mesa's software rasteriser runs."""
    names = []
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            name = (task / "comm").read_text().strip()
        except OSError:
            continue  # a thread that ended meanwhile
        if name.startswith("llvmpipe") or name.startswith("softpipe"):
            names.append(name)
    return names


class DrawingTest(ShellTest):
    SITE_PORT = 5260
    BINARY = "kestrin-e2e-drawing"

    def setUp(self):
        super().setUp()
        self.site.routes["/"] = serve(LONG_PAGE)


class Renderer(DrawingTest):
    def test_gl_only_where_it_is_not_software_or_where_it_is_asked_for(self):
        # (the environment given, whether GTK draws with GL, what standard error must say)
        cases = [
            ({}, False, None),
            ({"KESTRIN_RENDERER": "cairo"}, False, None),
            ({"KESTRIN_RENDERER": "gl"}, True, None),
            # GTK's own variable, set by someone who means it, stands.
            ({"GSK_RENDERER": "gl"}, True, None),
            ({"KESTRIN_RENDERER": "gl", "GSK_RENDERER": "cairo"}, True, None),
            # A mistaken value is said once; the machine's own state decides.
            ({"KESTRIN_RENDERER": "vulkan"}, False,
             "kestrin: KESTRIN_RENDERER=vulkan is neither gl nor cairo; chosen by the machine"),
            # Set empty, it is not set.
            ({"KESTRIN_RENDERER": ""}, False, None),
            # Flags of GDK's that the user set are kept beside the shell's.
            ({"GDK_DEBUG": "misc"}, False, None),
        ]
        for env, gl, said in cases:
            with self.subTest(env=env):
                shell = self.start_shell(env=env)
                self.site.wait_loaded("main")
                self.main_window()
                # The page drew: a frame's callback ran in a shown window.
                self.assertEqual(self.site.run_in("main", "await new Promise(r => requestAnimationFrame(r)); "
                                                  "return document.visibilityState")["value"], "visible")
                if gl:
                    wait_until(lambda: rasteriser_threads(shell.pid), what="GL's software rasteriser")
                else:
                    self.assertEqual(rasteriser_threads(shell.pid), [])
                lines = [line for line in shell.stderr() if "KESTRIN_RENDERER" in line]
                self.assertEqual(lines, [said] if said else [])
                # Nor does WebKit complain at every start that GL is off (it composites nothing).
                self.assertEqual([line for line in shell.stderr() if "acceleration" in line or "GL" in line], [])
                shell.stop()
                self.site.reports.clear()


class Scrollbars(DrawingTest):
    def setUp(self):
        super().setUp()
        self.start_shell()
        self.site.wait_loaded("main")
        self.window = self.main_window()
        wait_until(lambda: self.desktop.map_state(self.window) == "IsViewable", what="the main window")
        self.box = self.desktop.geometry(self.window)

    def page(self, expression):
        return self.site.run_in("main", f"return {expression}")["value"]

    def scrolled(self):
        return self.page("scrollY")

    def xdotool(self, *args):
        done = self.desktop.run(["xdotool", *args])
        self.assertEqual(done.returncode, 0, done.stderr)

    def back_to_top(self):
        self.site.run_in("main", "scrollTo(0, 0); await new Promise(r => requestAnimationFrame(r)); return true")
        self.assertEqual(self.scrolled(), 0)

    def view_on_screen(self):
        """The page's area on the screen: the web view fills the window below the menu bar."""
        width, height = self.page("[innerWidth, innerHeight]")
        left = self.box["x"] + self.box["width"] - width
        top = self.box["y"] + self.box["height"] - height
        return left, top, width, height

    def test_a_long_page_shows_a_classic_scrollbar(self):
        # A classic scrollbar takes its width from the page's layout; an overlay one takes none.
        self.assertGreater(self.page("innerWidth - document.documentElement.clientWidth"), 0)
        self.assertGreater(self.page("document.documentElement.scrollHeight"), self.page("innerHeight"))

    def test_the_pointer_scrolls_it_with_the_wheel_and_the_scrollbar(self):
        left, top, width, height = self.view_on_screen()
        bar = self.page("innerWidth - document.documentElement.clientWidth")
        routes = [
            ("the wheel over the page",
             lambda: self.xdotool("mousemove", str(left + width // 3), str(top + height // 2),
                                  "click", "--repeat", "3", "5")),
            ("the scrollbar's thumb dragged down",
             lambda: self.xdotool("mousemove", str(left + width - bar // 2 - 1), str(top + 30),
                                  "mousedown", "1", "mousemove", str(left + width - bar // 2 - 1),
                                  str(top + height // 2), "mouseup", "1")),
            ("a click in the scrollbar's trough below the thumb",
             lambda: self.xdotool("mousemove", str(left + width - bar // 2 - 1), str(top + height - 40),
                                  "click", "1")),
        ]
        for what, act in routes:
            with self.subTest(what):
                self.back_to_top()
                act()
                wait_until(lambda: self.scrolled() > 0, what=f"the page to scroll ({what})")

    def test_the_keyboard_scrolls_it(self):
        left, top, width, height = self.view_on_screen()
        # Focus in the page, on its text (no link or field there).
        self.xdotool("mousemove", str(left + width // 2), str(top + height // 2), "click", "1")
        bottom = self.page("document.documentElement.scrollHeight - innerHeight")
        keys = [("Page_Down", lambda y: y > 0), ("Down", lambda y: y > 0),
                ("End", lambda y: y == bottom), ("Home", lambda y: y == 0)]
        for key, arrived in keys:
            with self.subTest(key):
                if key != "Home":
                    self.back_to_top()
                else:
                    self.site.run_in("main", "scrollTo(0, 500); return true")
                self.xdotool("key", key)
                wait_until(lambda: arrived(self.scrolled()), what=f"{key} to scroll the page")


if __name__ == "__main__":
    unittest.main()
