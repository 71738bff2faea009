"""What a window manager, a script and the site's own pages do to the shell's windows: close
requests and outside destruction of the quick panel, the Fn-role key and the global shortcut's
keys in the focused main window, and script dialogs in either window.

Every shell here also runs under the harness's rule that a GLib/GTK critical or sanitizer line
on its standard error fails the test.
"""

import ctypes
import ctypes.util
import unittest

from harness import ShellTest, wait_until

FN = "Menu"
KEY_LOG = """
window.keys = [];
for (const type of ["keydown", "keyup", "contextmenu"]) {
  addEventListener(type, (e) => window.keys.push([type, e.key || ""]), true);
}
return true
"""


def send_delete_window(display, window):
    """Sends WM_DELETE_WINDOW to `window` the way any client may (a taskbar, a script), whether
    or not a window manager manages it. Xlib through ctypes: no extra package."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]

    dpy = xlib.XOpenDisplay(display.encode())
    assert dpy, "cannot open the display"
    try:
        event = Event()
        event.client.type = 33  # ClientMessage
        event.client.window = window
        event.client.message_type = xlib.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = xlib.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        event.client.data[1] = 0  # CurrentTime
        assert xlib.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))
        xlib.XSync(dpy, 0)
    finally:
        xlib.XCloseDisplay(dpy)


class WindowsTest(ShellTest):
    SITE_PORT = 5230
    BINARY = "kestrin-e2e-windows"

    def launch(self):
        self.shell = self.start_shell()
        self.site.wait_loaded("quick")
        self.site.wait_loaded("main")
        listened = self.site.run_in("quick", "await listen('quick:tap'); await listen('quick:toggle'); return true")
        self.assertEqual(listened["value"], True, listened)
        self.main = self.main_window()
        wait_until(lambda: self.desktop.active_window() == self.main, what="the main window to take focus")
        self.panel = wait_until(self.find_panel, what="the quick panel's window")

    def find_panel(self):
        for window in self.desktop.windows_named("Kestrin"):
            if "_NET_WM_WINDOW_TYPE_UTILITY" in self.desktop.wm_state(window):
                return window
        return None

    def xdotool(self, *args):
        done = self.desktop.run(["xdotool", *args])
        self.assertEqual(done.returncode, 0, done.stderr)

    def quick_events(self):
        return self.site.run_in("quick", "return window.events.map(e => e.event)")["value"]

    def tap(self):
        """One Fn tap; returns once the quick page has it."""
        before = len(self.quick_events())
        self.xdotool("key", FN)
        return wait_until(lambda: (lambda got: got if len(got) > before else None)(self.quick_events()),
                          what="the tap in the quick page")[-1]

    def page_keys(self):
        return self.site.run_in("main", "return window.keys")["value"]

    def wait_key(self, key):
        """Waits for an ordinary key's keyup in the main page: everything typed before it has
        been handled by then. Returns the page's key log up to there."""
        return wait_until(lambda: (lambda got: got if ["keyup", key] in got else None)(self.page_keys()),
                          what=f"the key {key} in the main page")

    def window_exists(self, window):
        return self.desktop.run(["xwininfo", "-id", str(window)]).returncode == 0


class QuickPanelCloseRequests(WindowsTest):
    def test_a_close_request_hides_the_panel_which_keeps_its_page_and_comes_back(self):
        self.launch()
        routes = [
            ("the window manager (wmctrl), panel shown",
             lambda: self.desktop.run(["wmctrl", "-i", "-c", hex(self.panel)])),
            ("a client's WM_DELETE_WINDOW, panel shown",
             lambda: send_delete_window(self.desktop.display, self.panel)),
        ]
        for what, close in routes:
            with self.subTest(what):
                self.assertEqual(self.tap(), "quick:tap")
                wait_until(lambda: self.desktop.map_state(self.panel) == "IsViewable", what="the panel to show")
                close()
                wait_until(lambda: self.desktop.map_state(self.panel) == "IsUnMapped", what="the panel to hide")
                self.assertTrue(self.window_exists(self.panel))
                self.assertTrue(self.shell.running())
        # A close request to the hidden panel changes nothing.
        send_delete_window(self.desktop.display, self.panel)
        # The same window, the same page (loaded once), and gestures still reach it.
        self.assertEqual(self.tap(), "quick:tap")
        wait_until(lambda: self.desktop.map_state(self.panel) == "IsViewable", what="the panel to show again")
        self.assertEqual(self.find_panel(), self.panel)
        self.assertEqual(len([r for r in self.site.reports_of("loaded") if r["page"] == "quick"]), 1)

    def test_a_panel_destroyed_from_outside_leaves_nothing_behind(self):
        self.launch()
        self.assertEqual(self.tap(), "quick:tap")
        # XDestroyWindow from another client: GTK destroys the widget; its record must go too.
        self.xdotool("windowclose", str(self.panel))
        wait_until(lambda: not self.window_exists(self.panel), what="the panel's window to go")
        for _ in range(3):
            self.xdotool("key", FN)
        # Everything that looks the panel up finds none and says so calmly.
        for command in ("hide_quick", "show_main"):
            answer = self.site.run_in("main", f"return await invoke({command!r})")
            self.assertEqual((answer["ok"], answer.get("value")), (True, None), answer)
        self.assertTrue(self.shell.running())
        # The main window still works as before: a close hides it.
        self.desktop.run(["wmctrl", "-i", "-c", hex(self.main)])
        wait_until(lambda: self.desktop.map_state(self.main) == "IsUnMapped", what="the main window to hide")
        self.assertTrue(self.shell.running())


class GestureKeysInTheMainWindow(WindowsTest):
    def test_the_fn_role_key_is_a_gesture_only_and_never_reaches_the_page(self):
        self.launch()
        self.assertEqual(self.site.run_in("main", KEY_LOG)["value"], True)
        for what, keys in (("a tap", ["key", FN]), ("a hold", ["keydown", FN, "sleep", "0.4", "keyup", FN]),
                           ("Shift with Fn", ["keydown", "shift", "key", FN, "keyup", "shift"])):
            with self.subTest(what):
                self.site.run_in("main", "window.keys.length = 0; return true")
                self.xdotool(*keys)
                self.xdotool("key", "x")
                seen = self.wait_key("x")
                # Ordinary keys still reach the page; the Fn-role key never does, nor its menu.
                self.assertIn(["keydown", "x"], seen)
                self.assertEqual([k for k in seen if k[1] == "ContextMenu" or k[0] == "contextmenu"], [], seen)
        # The key watch still saw every tap.
        self.assertIn("quick:tap", self.quick_events())
        # No menu holds the pointer: a close request hides the window as ever.
        self.desktop.run(["wmctrl", "-i", "-c", hex(self.main)])
        wait_until(lambda: self.desktop.map_state(self.main) == "IsUnMapped", what="the main window to hide")


class ShortcutKeysInTheMainWindow(WindowsTest):
    BINARY = "kestrin-e2e-windows-shortcuts"

    def test_the_registered_shortcut_is_a_gesture_only_and_never_reaches_the_page(self):
        self.launch()
        answer = self.site.run_in("main", "return await invoke('plugin:global-shortcut|register', "
                                          "{shortcut: 'Control+Shift+Space'})")
        self.assertEqual((answer["ok"], answer.get("value")), (True, None), answer)
        self.assertEqual(self.site.run_in("main", KEY_LOG)["value"], True)
        self.xdotool("key", "ctrl+shift+space")
        self.xdotool("key", "x")
        seen = self.wait_key("x")
        self.assertEqual([k for k in seen if k[1] == " "], [], seen)
        self.assertIn("quick:toggle", self.quick_events())
        # Space alone is an ordinary key.
        self.xdotool("key", "space")
        self.xdotool("key", "y")
        self.assertIn(["keydown", " "], self.wait_key("y"))


class ScriptDialogs(WindowsTest):
    def test_the_quick_page_gets_no_dialogs_and_the_main_page_keeps_running(self):
        self.launch()
        ticking = "window.ticks = 0; setInterval(() => window.ticks++, 20); return true"
        self.assertEqual(self.site.run_in("main", ticking)["value"], True)
        self.site.post("quick", """
            const answers = {confirm: confirm("Discard the report?"), prompt: prompt("Name?", "draft")};
            answers.alert = alert("Saved") === undefined;
            report(Object.assign({type: "quick-dialogs"}, answers));
        """)
        got = self.site.wait_report(lambda r: r.get("type") == "quick-dialogs", what="the quick page's answers")
        self.assertEqual((got["confirm"], got["prompt"], got["alert"]), (False, None, True))
        # The main page's timers and page calls run on.
        ticks = self.site.run_in("main", "return window.ticks")["value"]
        wait_until(lambda: self.site.run_in("main", "return window.ticks")["value"] > ticks, what="main page timers")
        answer = self.site.run_in("main", "return await invoke('hide_quick')")
        self.assertEqual((answer["ok"], answer.get("value")), (True, None), answer)
        # A page leaving with a beforeunload handler goes without a question.
        # (posted, not awaited: the reload takes the script's answer with it)
        self.site.post("quick", "addEventListener('beforeunload', e => { e.preventDefault(); e.returnValue = 'x'; });"
                                " location.reload()")
        wait_until(lambda: len([r for r in self.site.reports_of("loaded") if r["page"] == "quick"]) == 2,
                   what="the quick page to reload")

    def dialog_of(self, parent):
        """The dialog window transient for `parent`, once it is mapped."""
        def find():
            for window in self.desktop.windows_named(".*"):
                props = self.desktop.run(["xprop", "-id", str(window), "WM_TRANSIENT_FOR"]).stdout
                if f"window id # {hex(parent)}" in props and self.desktop.map_state(window) == "IsViewable":
                    return window
            return None
        return wait_until(find, what="a dialog transient for the main window")

    def test_main_page_dialogs_are_modal_to_the_main_window_and_named_after_the_application(self):
        self.launch()
        cases = [
            ("alert", "alert('Report saved')", ["key", "Return"], None),
            ("confirm accepted", "confirm('Send the report?')", ["key", "Return"], True),
            ("confirm refused", "confirm('Send the report?')", ["key", "Escape"], False),
            ("prompt answered", "prompt('Case number?', '')", ["type", "LX-7"], "LX-7"),
            ("prompt cancelled", "prompt('Case number?', 'old')", ["key", "Escape"], None),
        ]
        for what, call, keys, expected in cases:
            with self.subTest(what):
                marker = what.replace(" ", "-")
                self.site.post("main", f"const value = {call}; report({{type: 'answer', marker: {marker!r}, value}})")
                dialog = self.dialog_of(self.main)
                props = self.desktop.run(["xprop", "-id", str(dialog), "_NET_WM_NAME", "_NET_WM_STATE",
                                          "WM_CLASS"]).stdout
                self.assertIn('_NET_WM_NAME(UTF8_STRING) = "Kestrin"', props)
                self.assertIn("_NET_WM_STATE_MODAL", props)
                self.assertIn('"kestrin", "Kestrin"', props)
                wait_until(lambda: self.desktop.active_window() == dialog, what="the dialog to take focus")
                self.xdotool(*keys)
                if keys[0] == "type":
                    self.xdotool("key", "Return")
                got = self.site.wait_report(lambda r: r.get("type") == "answer" and r.get("marker") == marker,
                                            what=f"the page's answer to {what}")
                self.assertEqual(got.get("value"), expected)
                wait_until(lambda: not self.window_exists(dialog), what="the dialog to go")

    def test_leaving_the_main_page_asks_in_a_dialog_of_the_main_window(self):
        self.launch()
        self.site.run_in("main", "window.marker = 'before'; addEventListener('beforeunload', e => {"
                                 " e.preventDefault(); e.returnValue = ''; }); return true")
        # The question is asked only of a page the user has interacted with.
        geometry = self.desktop.geometry(self.main)
        self.xdotool("mousemove", str(geometry["x"] + 300), str(geometry["y"] + 400), "click", "1")
        for what, key, leaves in (("stay", "Escape", False), ("leave", "Return", True)):
            with self.subTest(what):
                self.site.post("main", "setTimeout(() => location.reload(), 0)")
                dialog = self.dialog_of(self.main)
                props = self.desktop.run(["xprop", "-id", str(dialog), "_NET_WM_NAME", "_NET_WM_STATE"]).stdout
                self.assertIn('_NET_WM_NAME(UTF8_STRING) = "Kestrin"', props)
                self.assertIn("_NET_WM_STATE_MODAL", props)
                wait_until(lambda: self.desktop.active_window() == dialog, what="the dialog to take focus")
                self.xdotool("key", key)
                wait_until(lambda: not self.window_exists(dialog), what="the dialog to go")
                if leaves:
                    wait_until(lambda: len([r for r in self.site.reports_of("loaded") if r["page"] == "main"]) == 2,
                               what="the main page to reload")
                else:
                    self.assertEqual(self.site.run_in("main", "return window.marker")["value"], "before")
        # A new page, loaded once more only: staying kept the old one.
        self.assertIsNone(self.site.run_in("main", "return window.marker ?? null")["value"])
        self.assertEqual(len([r for r in self.site.reports_of("loaded") if r["page"] == "main"]), 2)


if __name__ == "__main__":
    unittest.main()
