"""Everyday desktop behaviour in the main window: spell checking in the user's languages, page zoom,
printing, the file chooser, files dropped from another application, the clipboard.

The test shell's desktop seams write what the shell did on standard output ("spelling ...",
"context-menu ...", "file-chooser ...", "printed ..."); they answer the file chooser and the print
request without a dialog only when the test names files (KESTRIN_TEST_CHOOSER_FILES) or a PDF
(KESTRIN_TEST_PRINT_TO), so the other tests see the system's own dialogs.
"""

import shutil
import subprocess
import unittest
from pathlib import Path

from harness import ShellTest, binary, wait_until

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

    def zoom(self):
        """The page's zoom as the page sees it: its layout width against the view's 1400 pixels."""
        return self.page("return innerWidth")

    def wait_zoom(self, level):
        # innerWidth is the view's width in CSS pixels, rounded down.
        expected = int(1400 / level)
        return wait_until(lambda: abs(self.zoom() - expected) <= 1, what=f"zoom {level} (width {expected})")

    def value(self, element):
        return self.page(f"return document.getElementById('{element}').value")

    def focus(self, element):
        """Focuses the element, the caret at the end of its text."""
        self.page(f"const e = document.getElementById('{element}'); e.focus();"
                  "if (e.type !== 'file') e.setSelectionRange(e.value.length, e.value.length); return 1")


class Spelling(DesktopTest):
    def red_pixels(self, element):
        """Strongly red pixels in the element on screen: the spelling underline (text is black)."""
        x, y = self.screen_point(element, 0, 0)
        width, height = self.page(f"const r = document.getElementById('{element}').getBoundingClientRect();"
                                  "return [Math.floor(r.width), Math.floor(r.height)]")
        shot = Path(self.desktop.home) / "shot.txt"
        self.desktop.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "-depth", "8",
                          f"txt:{shot}"])
        count = 0
        for line in shot.read_text().splitlines()[1:]:
            # "x,y: (r,g,b)  #RRGGBB  ..."
            values = line.split("(", 1)[1].split(")", 1)[0].split(",")
            r, g, b = (int(float(v)) for v in values[:3])
            count += r > 180 and g < 100 and b < 100
        return count

    def test_languages_follow_the_locale(self):
        installed = {p.stem for p in Path("/usr/share/hunspell").glob("*.dic")}
        for dictionary in ("en_GB", "en_US"):
            if dictionary not in installed:
                self.fail(f"the {dictionary} dictionary is not installed (tools/setup.sh installs it)")
        cases = [
            ({"LANG": "en_GB.UTF-8"}, "en_GB"),
            ({"LANG": "en_US.UTF-8"}, "en_US"),
            ({"LANG": "C.UTF-8", "LC_MESSAGES": "en_GB.UTF-8"}, "en_GB"),
            ({"LANG": "en_US.UTF-8", "LANGUAGE": "en_GB:en_US"}, "en_GB,en_US"),
            # No dictionary for the locale's language: English.
            ({"LANG": "ja_JP.UTF-8"}, "en_US"),
            ({"LANG": "C.UTF-8"}, "en_US"),
        ]
        for env, expected in cases:
            with self.subTest(env=env):
                shell = self.start_shell(env=env)
                self.assertEqual(self.wait_line(shell, "spelling "), expected)
                shell.stop()

    def test_a_misspelled_word_gets_suggestions_and_the_spelling_items(self):
        shell = self.start(env={"LANG": "en_GB.UTF-8"})
        self.focus("report")
        self.desktop.run(["xdotool", "type", "--delay", "30", "predominnant "])
        wait_until(lambda: self.value("report") == "predominnant ", what="the typed text")
        # Checked as typed: the word is underlined in red.
        wait_until(lambda: self.red_pixels("report") > 20, what="the misspelling's underline")
        x, y = self.screen_point("report", 40, 18)
        self.desktop.run(["xdotool", "mousemove", str(x), str(y), "click", "3"])
        items = self.wait_line(shell, "context-menu ").split("|")
        guesses = [item.split("=", 1)[1] for item in items if item.startswith("spelling-guess=")]
        self.assertIn("predominant", guesses)
        self.assertIn("ignore-spelling=_Ignore Spelling", items)
        self.assertIn("learn-spelling=_Learn Spelling", items)
        # The menu is the one shown: its first guess replaces the word.
        first = guesses[0]
        self.key("Down")
        self.key("Return")
        wait_until(lambda: self.value("report") == first + " ", what=f"'{first}' to replace the word")

        # A correctly spelt word is not underlined and offers no guess.
        self.page("const t = document.getElementById('report'); t.value = ''; t.focus(); return 1")
        self.desktop.run(["xdotool", "type", "--delay", "30", "adenocarcinoma "])
        wait_until(lambda: self.value("report") == "adenocarcinoma ", what="the typed text")
        self.assertEqual(self.red_pixels("report"), 0)
        self.desktop.run(["xdotool", "mousemove", str(x), str(y), "click", "3"])
        items = self.wait_line(shell, "context-menu ", 1).split("|")
        self.assertFalse([item for item in items if item.startswith("spelling-guess=")], items)
        self.key("Escape")


class MenuFocus(DesktopTest):
    def test_typing_goes_on_in_the_page_after_a_menu_closes(self):
        shell = self.start()
        x, y = self.screen_point("report", 40, 18)
        context_menus = 0

        def context_menu_dismissed():
            nonlocal context_menus
            self.desktop.run(["xdotool", "mousemove", str(x), str(y), "click", "3"])
            self.wait_line(shell, "context-menu ", context_menus)
            context_menus += 1
            self.key("Escape")

        def zoomed_in_by_the_bar():
            self.key("alt+v", "i")
            self.wait_zoom(1.1)
            self.key("ctrl+0")
            self.wait_zoom(1.0)

        cases = [
            ("the page's context menu, dismissed", context_menu_dismissed),
            ("a menu of the bar, dismissed", lambda: self.key("F10", "Escape")),
            ("menus of the bar walked along, dismissed", lambda: self.key("F10", "Right", "Right", "Escape")),
            ("an item of a menu of the bar", zoomed_in_by_the_bar),
        ]
        for name, close_a_menu in cases:
            with self.subTest(name):
                self.focus("report")
                self.page("document.getElementById('report').value = ''; return 1")
                close_a_menu()
                # The page itself puts its caret back in the field; the window's focus is the menu's doing.
                self.focus("report")
                self.desktop.run(["xdotool", "type", "--delay", "30", "still here"])
                wait_until(lambda: self.value("report") == "still here", what="the typed text in the page")


class Zoom(DesktopTest):
    def test_shortcuts_and_menu_step_the_zoom_and_a_reload_keeps_it(self):
        self.start()
        self.assertEqual(self.zoom(), 1400)
        steps = [
            (["ctrl+equal"], 1.1),
            (["ctrl+plus"], 1.25),
            (["ctrl+KP_Add"], 1.5),
            (["ctrl+minus"], 1.25),
            (["ctrl+KP_Subtract"], 1.1),
            (["ctrl+0"], 1.0),
            (["ctrl+minus"], 0.9),
            (["ctrl+minus"], 0.8),
            (["ctrl+KP_0"], 1.0),
            # Through the View menu: Zoom In, Zoom Out, Actual Size by their mnemonics.
            (["alt+v", "i"], 1.1),
            (["alt+v", "i"], 1.25),
            (["alt+v", "o"], 1.1),
            (["alt+v", "a"], 1.0),
        ]
        for keys, level in steps:
            with self.subTest(keys=keys):
                self.key(*keys)
                self.wait_zoom(level)
        for _ in range(20):
            self.key("ctrl+equal")
        self.wait_zoom(3.0)
        self.key("ctrl+0")
        self.wait_zoom(1.0)
        for _ in range(20):
            self.key("ctrl+minus")
        self.wait_zoom(0.5)

        # Kept across a reload, for the run.
        self.key("ctrl+0", "ctrl+equal", "ctrl+equal")
        self.wait_zoom(1.25)
        loads = len([r for r in self.site.reports_of("loaded") if r["page"] == "desktop"])
        self.site.post("desktop", "location.reload()")
        wait_until(lambda: len([r for r in self.site.reports_of("loaded") if r["page"] == "desktop"]) > loads,
                   what="the reload")
        self.assertEqual(self.site.reports_of("loaded")[-1]["innerWidth"], int(1400 / 1.25))
        self.wait_zoom(1.25)


class Printing(DesktopTest):
    def test_window_print_writes_the_page_to_a_pdf(self):
        if not shutil.which("pdftotext"):
            self.fail("pdftotext is not installed (tools/setup.sh installs poppler-utils)")
        pdf = Path(self.desktop.home) / "printed" / "report.pdf"
        pdf.parent.mkdir()
        shell = self.start(env={"KESTRIN_TEST_PRINT_TO": str(pdf)})
        self.site.post("desktop", "window.print()")
        self.assertEqual(self.wait_line(shell, "printed "), str(pdf))
        self.assertEqual(pdf.read_bytes()[:5], b"%PDF-")
        text = subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True, text=True, check=True).stdout
        self.assertIn("Kestrin printed report: acinar adenocarcinoma, lepidic margins", text)
        # The page goes on.
        self.assertEqual(self.page("return document.title"), "Desktop test page")

    def test_a_print_to_a_folder_that_is_not_there_fails_clearly(self):
        pdf = Path(self.desktop.home) / "missing" / "report.pdf"
        shell = self.start(env={"KESTRIN_TEST_PRINT_TO": str(pdf)})
        self.site.post("desktop", "window.print()")
        self.assertTrue(self.wait_line(shell, "print failed ").startswith(str(pdf) + ": "))
        self.assertFalse(pdf.exists())
        self.assertEqual(self.page("return document.title"), "Desktop test page")


class SystemDialogs(DesktopTest):
    """Without the test's answers the system's dialogs open, modal to the main window."""

    def dialog(self, title):
        def find():
            for w in self.desktop.windows_named(title, only_visible=True):
                return w
            return None
        window = wait_until(find, what=f"the '{title}' dialog")
        props = self.desktop.run(["xprop", "-id", str(window), "WM_TRANSIENT_FOR", "_NET_WM_STATE"]).stdout
        windows = {w: self.desktop.run(["xprop", "-id", str(w), "WM_NAME"]).stdout.strip()
                   for w in self.desktop.windows_named(".*")}
        self.assertIn(f"window id # {hex(self.window)}", props, windows)
        self.assertIn("_NET_WM_STATE_MODAL", props)
        return window

    def test_print_dialog(self):
        self.start()
        self.site.post("desktop", "window.print()")
        dialog = self.dialog("Print")
        self.desktop.run(["xdotool", "windowactivate", "--sync", str(dialog)])
        self.key("Escape")
        wait_until(lambda: not self.desktop.windows_named("Print", only_visible=True), what="the dialog to close")
        self.assertEqual(self.page("return document.title"), "Desktop test page")

    def press(self, keys):
        """A key held as a person holds it. GTK's chooser shows its location entry on the press
        of Ctrl+L and realizes it a moment later; xdotool's "key" releases within a millisecond,
        and GTK's chooser (WebKit's own one alike) then writes a Gtk-CRITICAL."""
        self.desktop.run(["xdotool", "keydown", keys, "sleep", "0.15", "keyup", keys])

    def test_file_chooser_gives_the_chosen_file_to_the_page(self):
        chosen = Path(self.desktop.home) / "scan.pdf"
        chosen.write_bytes(b"%PDF-1.4 not really")
        shell = self.start()
        # The file's full name, copied from the page, goes into the chooser's location entry.
        self.page(f"const s = document.getElementById('source'); s.value = '{chosen}'; s.focus(); s.select(); return 1")
        self.key("ctrl+c")
        for element, title in (("one", "Select File"), ("many", "Select Files")):
            with self.subTest(element=element):
                self.focus(element)
                self.key("space")
                dialog = self.dialog(title)
                self.desktop.run(["xdotool", "windowactivate", "--sync", str(dialog)])
                wait_until(lambda: self.desktop.active_window() == dialog, what="the chooser to take focus")
                self.press("ctrl+l")
                self.press("ctrl+v")
                self.press("alt+o")
                files = self.site.wait_report(lambda r: r.get("type") == "files" and r["input"] == element)["files"]
                self.assertEqual([(f["name"], f["text"]) for f in files], [("scan.pdf", "%PDF-1.4 not really")])
                wait_until(lambda: not self.desktop.windows_named(title, only_visible=True), what="the chooser to close")
        self.assertEqual(self.lines(shell, "file-chooser "), ["multiple=0 filter=image/png", "multiple=1 filter="])

    def test_cancelled_file_chooser_leaves_the_input_empty(self):
        self.start()
        self.focus("one")
        self.key("space")
        dialog = self.dialog("Select File")
        self.desktop.run(["xdotool", "windowactivate", "--sync", str(dialog)])
        wait_until(lambda: self.desktop.active_window() == dialog, what="the chooser to take focus")
        self.press("Escape")
        wait_until(lambda: not self.desktop.windows_named("Select File", only_visible=True), what="the chooser to close")
        self.assertEqual(self.page("return document.getElementById('one').files.length"), 0)
        self.assertEqual(self.page("return document.title"), "Desktop test page")


class ChosenFiles(DesktopTest):
    """The test's hook answers the chooser: what reaches the page, for one file and for many."""

    def test_chosen_files_reach_the_page(self):
        home = Path(self.desktop.home)
        (home / "notes.txt").write_text("acinar pattern")
        (home / "slide one.png").write_bytes(b"\x89PNG\r\n")
        (home / "rapport-é.txt").write_text("lépidique")
        files = [home / "notes.txt", home / "slide one.png", home / "rapport-é.txt"]
        shell = self.start(env={"KESTRIN_TEST_CHOOSER_FILES": "\n".join(str(f) for f in files)})

        self.focus("one")
        self.key("space")
        one = self.site.wait_report(lambda r: r.get("type") == "files" and r["input"] == "one")["files"]
        # A chooser for one file gets only the first.
        self.assertEqual([(f["name"], f["size"], f["text"]) for f in one], [("notes.txt", 14, "acinar pattern")])

        self.focus("many")
        self.key("space")
        many = self.site.wait_report(lambda r: r.get("type") == "files" and r["input"] == "many")["files"]
        self.assertEqual([f["name"] for f in many], ["notes.txt", "slide one.png", "rapport-é.txt"])
        self.assertEqual([f["type"] for f in many], ["text/plain", "image/png", "text/plain"])
        self.assertEqual(many[2]["text"], "lépidique")
        self.assertEqual(self.lines(shell, "file-chooser "), ["multiple=0 filter=image/png", "multiple=1 filter="])

        # An accept attribute full of odd entries still makes a chooser, and the file arrives.
        self.focus("odd")
        self.key("space")
        odd = self.site.wait_report(lambda r: r.get("type") == "files" and r["input"] == "odd")["files"]
        self.assertEqual([f["name"] for f in odd], ["notes.txt"])
        self.assertEqual(len(self.lines(shell, "file-chooser ")), 3)


class Clipboard(DesktopTest):
    def test_copy_cut_and_paste_with_keys_and_the_edit_menu(self):
        self.start()
        # Keys: select all and copy in one field, paste in another.
        self.focus("source")
        self.key("ctrl+a", "ctrl+c")
        self.focus("target")
        self.key("ctrl+v")
        wait_until(lambda: self.value("target") == "Alveolar pattern, acinar", what="the paste")
        # Cut takes the text out of its field.
        self.focus("target")
        self.key("ctrl+a", "ctrl+x")
        wait_until(lambda: self.value("target") == "", what="the cut")
        self.focus("report")
        self.key("ctrl+v")
        wait_until(lambda: self.value("report") == "Alveolar pattern, acinar", what="the paste of the cut text")

        # The Edit menu, by its mnemonics: Select All, Copy, Cut, Paste.
        self.page("document.getElementById('source').value = 'lepidic margins'; return 1")
        self.focus("source")
        self.key("alt+e", "a")
        self.key("alt+e", "c")
        self.focus("target")
        self.key("alt+e", "p")
        wait_until(lambda: self.value("target") == "lepidic margins", what="Edit > Paste")
        self.focus("target")
        self.key("alt+e", "a")
        self.key("alt+e", "t")
        wait_until(lambda: self.value("target") == "", what="Edit > Cut")
        self.page("document.getElementById('report').value = ''; return 1")
        self.focus("report")
        self.key("alt+e", "p")
        wait_until(lambda: self.value("report") == "lepidic margins", what="Edit > Paste of the cut text")


class DroppedFiles(DesktopTest):
    def test_files_dragged_from_a_file_manager_onto_a_file_field_reach_the_page(self):
        home = Path(self.desktop.home)
        (home / "notes.txt").write_text("acinar pattern")
        (home / "slide.png").write_bytes(b"\x89PNG\r\n")
        self.start()
        source = self.desktop.start([binary("kestrin-e2e-drag-source"), str(home / "notes.txt"), str(home / "slide.png")])
        self.addCleanup(source.stop)
        wait_until(lambda: "ready" in source.stdout(), what="the drag source")
        window = wait_until(lambda: (self.desktop.windows_named("Drag source", only_visible=True) or [None])[0],
                            what="the drag source's window")
        start = self.desktop.geometry(window)
        x0, y0 = start["x"] + 100, start["y"] + 100
        x, y = self.screen_point("many", 20, 8)
        # Press on the source, move in steps (a drag starts after a few pixels), release on the field.
        self.desktop.run(["xdotool", "mousemove", str(x0), str(y0), "mousedown", "1"])
        for i in range(1, 21):
            self.desktop.run(["xdotool", "mousemove", str(x0 + (x - x0) * i // 20), str(y0 + (y - y0) * i // 20),
                              "sleep", "0.05"])
        self.desktop.run(["xdotool", "sleep", "0.3", "mouseup", "1"])
        files = self.site.wait_report(lambda r: r.get("type") == "files" and r["input"] == "many")["files"]
        self.assertEqual([(f["name"], f["text"]) for f in files],
                         [("notes.txt", "acinar pattern"), ("slide.png", "\ufffdPNG\r\n")])
        wait_until(lambda: "drag-end dropped" in source.stdout(), what="the drop to be taken")
        # The page stays where it is: a drop is never a navigation to the file.
        self.assertEqual(self.page("return location.href"), f"http://127.0.0.1:{self.SITE_PORT}/desktop/")


if __name__ == "__main__":
    unittest.main()
