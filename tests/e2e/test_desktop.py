"""Everyday desktop behaviour in the main window: spell checking in the user's languages, page zoom,
printing, the file chooser, the clipboard.

The test shell's desktop seams write what the shell did on standard output ("spelling ...",
"context-menu ...", "file-chooser ...", "printed ..."); they answer the file chooser and the print
request without a dialog only when the test names files (KESTRIN_TEST_CHOOSER_FILES) or a PDF
(KESTRIN_TEST_PRINT_TO), so the other tests see the system's own dialogs.
"""

import shutil
import subprocess
import unittest
from pathlib import Path

from harness import ShellTest, wait_until

BAD_LINES = ("Gtk-CRITICAL", "GLib-CRITICAL", "GLib-GObject-WARNING", "GLib-GObject-CRITICAL",
             "runtime error", "AddressSanitizer")


class DesktopTest(ShellTest):
    SITE_PORT = 5210
    BINARY = "kestrin-e2e-desktop"

    def start(self, env=None):
        shell = self.start_shell(env=env)
        self.addCleanup(self.assert_clean_stderr, shell)
        self.site.wait_loaded("desktop")
        self.window = self.main_window()
        wait_until(lambda: self.desktop.active_window() == self.window, what="the main window to take focus")
        return shell

    def assert_clean_stderr(self, shell):
        bad = [line for line in shell.stderr() if any(word in line for word in BAD_LINES)]
        self.assertEqual(bad, [])

    def lines(self, shell, prefix):
        return [line[len(prefix):] for line in shell.stdout() if line.startswith(prefix)]

    def wait_line(self, shell, prefix, seen=0):
        """The first line with the prefix after the first `seen` of them."""
        return wait_until(lambda: (lambda found: found[seen] if len(found) > seen else None)(self.lines(shell, prefix)),
                          what=f"a '{prefix}' line from the shell")

    def page(self, source):
        result = self.site.run_in("desktop", source)
        self.assertTrue(result["ok"], result)
        return result["value"]

    def key(self, *keys):
        self.desktop.run(["xdotool", "key", "--clearmodifiers", *keys])

    def screen_point(self, element, dx, dy):
        """Screen coordinates of a point inside a page element (at zoom 1)."""
        rect = self.page(f"const r = document.getElementById('{element}').getBoundingClientRect();"
                         "return [r.left, r.top, innerHeight]")
        window = self.desktop.geometry(self.window)
        # The page sits below the menu bar, at the bottom of the window's client area.
        top = window["y"] + window["height"] - rect[2]
        return int(window["x"] + rect[0] + dx), int(top + rect[1] + dy)
