"""The Fn-role key and the pages' global shortcuts in a Wayland session, through the desktop
portal's GlobalShortcuts: a portal of the tests' own (shortcut_portal.py) on the test's session
bus, the real shell under Xvfb told its session is Wayland (it still draws through X, as under
XWayland). The portal's Activated and Deactivated must reach the quick page as the X11 keys do;
a portal that declines, is missing or hangs must leave the X11 path as it was.
"""

import json
import subprocess
import time
from pathlib import Path

from harness import Process, json_records, wait_until
from test_quick_panel import HOLD, RELEASE, TAP, TOGGLE, QuickPanelTest

HERE = Path(__file__).resolve().parent
SYSTEM_PYTHON = "/usr/bin/python3"  # the one with python3-gi
FN_ID = "quick-panel-fn-key"
SHORTCUT_ID = "shortcut-CTRL+SHIFT+Space"
WAYLAND = {"XDG_SESSION_TYPE": "wayland"}
FALLBACK = "; the Fn-role key and global shortcuts work only while a Kestrin window has the focus"


def names(events):
    return [name for name, _, _ in events]


class PortalTest(QuickPanelTest):
    BINARY = "kestrin-e2e-shortcuts"
    PORTAL_MODE = "answer"  # None: no portal on the bus
    SESSION_ENV = WAYLAND

    def setUp(self):
        super().setUp()
        self.portal = None
        if self.PORTAL_MODE:
            self.portal = Process([SYSTEM_PYTHON, str(HERE / "shortcut_portal.py"), self.PORTAL_MODE],
                                  env=self.desktop.env, stdin=subprocess.PIPE)
            self.addCleanup(self.portal.proc.stdin.close)
            self.addCleanup(self.portal.stop)
            wait_until(lambda: self.seen("ready"), what="the test portal on the bus")

    def start_shell(self, name=None, env=None):
        return super().start_shell(name, env=dict(self.SESSION_ENV, **(env or {})))

    def seen(self, kind):
        return json_records(self.portal.stdout(), kind)

    def wait_seen(self, kind, count):
        return wait_until(lambda: (lambda got: got if len(got) >= count else None)(self.seen(kind)),
                          what=f"{count} {kind} record(s) from the portal")

    def wait_bound(self, count):
        """Waits for the count-th binding and the portal's answer to it: signals sent after that
        reach the shell after the answer."""
        bind = self.wait_seen("bind", count)[count - 1]
        wait_until(lambda: any(a["handle"] == bind["handle"] for a in self.seen("answered")),
                   what="the portal's answer to the binding")
        return bind

    def send(self, **request):
        self.portal.proc.stdin.write((json.dumps(request) + "\n").encode())
        self.portal.proc.stdin.flush()

    def emit(self, signal, shortcut_id):
        before = len(self.seen("emitted"))
        self.send(op="emit", signal=signal, id=shortcut_id)
        self.wait_seen("emitted", before + 1)

    def portal_lines(self):
        return [line for line in self.shell.stderr() if "portal" in line or "global shortcuts" in line]

    def register(self, shortcut, command="register"):
        answer = self.site.run_in("main", f"return await invoke('plugin:global-shortcut|{command}', "
                                          f"{{shortcut: {shortcut!r}}})")
        self.assertEqual((answer["ok"], answer.get("value")), (True, None), answer)


class Bound(PortalTest):
    def test_fn_role_gestures_arrive_from_the_portal(self):
        self.launch()
        binds = self.wait_seen("bind", 1)
        self.assertEqual(binds[0]["shortcuts"],
                         [[FN_ID, {"description": "Kestrin quick panel: tap to show it, hold and release",
                                   "preferred_trigger": "Menu"}]])
        # The Request's path was the one the portal documents: the caller's unique name and its token.
        create = self.seen("call")[0]
        self.assertEqual(create["handle"].rsplit("/", 1)[1], create["options"]["handle_token"])
        self.assertTrue(create["handle"].startswith("/org/freedesktop/portal/desktop/request/"
                                                    + create["sender"][1:].replace(".", "_") + "/"), create)

        self.clear_page_events()
        self.emit("Activated", FN_ID)
        self.emit("Deactivated", FN_ID)
        self.wait_page_events(1)
        self.emit("Activated", FN_ID)
        self.wait_page_events(2)  # the hold, with the key still down
        self.emit("Deactivated", FN_ID)
        events = self.wait_page_events(3)
        self.assertEqual([name for name, _, _ in events], [TAP, HOLD, RELEASE])
        self.assertEqual({visible for _, _, visible in events}, {"visible"})
        # An id the shell did not bind, and a release with no press, do nothing; the X11 path
        # still works beside the portal (a Kestrin window has the focus).
        self.emit("Activated", "someone-else")
        self.emit("Deactivated", FN_ID)
        self.assertEqual(self.run_gesture([]), [])
        self.assertEqual(self.portal_lines(), [])
        self.assertEqual(len(self.seen("call")), 1, "one session")

    def test_a_registered_shortcut_is_bound_on_a_new_session_and_reaches_the_handler_once(self):
        self.launch()
        first = self.wait_seen("bind", 1)[0]
        self.register("Control+Shift+Space")
        second = self.wait_seen("bind", 2)[1]
        self.assertNotEqual(second["session"], first["session"])
        self.assertEqual(second["shortcuts"][1],
                         [SHORTCUT_ID, {"description": "Kestrin shortcut Control+Shift+Space",
                                        "preferred_trigger": "CTRL+SHIFT+space"}])
        self.assertEqual(second["shortcuts"][0][0], FN_ID)
        self.assertEqual([c["session"] for c in self.wait_seen("closed", 1)], [first["session"]])
        self.send(op="list")
        listed = self.wait_seen("list", 1)[0]["shortcuts"]
        self.assertEqual([i for i, _ in listed], [FN_ID, SHORTCUT_ID])

        self.clear_page_events()
        self.emit("Activated", SHORTCUT_ID)
        self.assertEqual([name for name, _, _ in self.wait_page_events(1)], [TOGGLE])
        self.emit("Deactivated", SHORTCUT_ID)
        # The same keys through X (a Kestrin window has the focus) are the portal's to deliver:
        # no second toggle.
        self.assertEqual(self.run_gesture([("key", "ctrl+shift+space")]), [])

        self.register("Control+Shift+Space", command="unregister")
        third = self.wait_seen("bind", 3)[2]
        self.assertEqual([i for i, _ in third["shortcuts"]], [FN_ID])
        self.emit("Activated", SHORTCUT_ID)  # the old session's id: unbound now
        self.assertEqual(self.run_gesture([]), [])
        self.assertEqual(self.portal_lines(), [])


class SessionEnds(PortalTest):
    def test_a_rebind_while_the_fn_key_is_down_releases_it_first(self):
        self.launch()
        self.wait_bound(1)
        self.clear_page_events()
        self.emit("Activated", FN_ID)
        self.assertEqual(names(self.wait_page_events(1)), [HOLD])
        # The page's shortcut closes the session holding the key: nothing will say its release.
        self.register("Control+Shift+Space")
        self.wait_bound(2)
        self.assertEqual(names(self.wait_page_events(2)), [HOLD, RELEASE])
        # The new session's press is a gesture of its own, not part of the old hold.
        self.clear_page_events()
        self.emit("Activated", FN_ID)
        self.emit("Deactivated", FN_ID)
        self.assertEqual(names(self.wait_page_events(1)), [TAP])
        self.assertEqual(self.run_gesture([]), [])
        self.assertEqual(self.portal_lines(), [])

    def test_the_desktop_closing_the_session_releases_and_leaves_the_x11_path(self):
        self.launch()
        self.register("Control+Shift+Space")
        self.wait_bound(2)
        self.clear_page_events()
        self.emit("Activated", FN_ID)
        self.assertEqual(names(self.wait_page_events(1)), [HOLD])
        self.send(op="close")
        self.wait_seen("ended", 1)
        self.assertEqual(names(self.wait_page_events(2)), [HOLD, RELEASE])
        lines = wait_until(lambda: self.portal_lines(), what="the shell's line about the portal")
        self.assertEqual(lines, ["kestrin: the desktop closed the global-shortcut session" + FALLBACK])
        # The registered shortcut is the X11 grab's again, and a changed set asks nothing anew.
        self.assertEqual(self.run_gesture([("key", "ctrl+shift+space")]), [TOGGLE])
        self.register("Control+Shift+Space", command="unregister")
        self.register("Control+Shift+Space")
        self.assertEqual(self.run_gesture([("key", "ctrl+shift+space")]), [TOGGLE])
        self.assertEqual(len(self.seen("call")), 2, "no session asked for after the desktop's close")
        self.assertEqual(len(self.portal_lines()), 1)


class Declined(PortalTest):
    PORTAL_MODE = "decline"

    def test_one_line_and_the_x11_path_as_before(self):
        self.launch()
        wait_until(lambda: self.portal_lines(), what="the shell's line about the portal")
        self.register("Control+Shift+Space")
        self.assertEqual(self.run_gesture([("key", "ctrl+shift+space")]), [TOGGLE])
        self.assertEqual(self.portal_lines(),
                         ["kestrin: the desktop's global shortcuts were declined; the Fn-role key and "
                          "global shortcuts work only while a Kestrin window has the focus"])
        self.assertEqual(len(self.seen("bind")), 1, "asked once, not again for the new shortcut")


class Missing(PortalTest):
    PORTAL_MODE = None

    def test_one_line_and_the_x11_path_as_before(self):
        self.launch()
        self.assertEqual(self.run_gesture([]), [])
        lines = wait_until(lambda: self.portal_lines(), what="the shell's line about the portal")
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].startswith("kestrin: the desktop offers no global-shortcut portal ("), lines)
        self.assertTrue(lines[0].endswith("; the Fn-role key and global shortcuts work only while a "
                                          "Kestrin window has the focus"), lines)


class Hanging(PortalTest):
    PORTAL_MODE = "silent"

    def test_start_up_is_not_held_up(self):
        self.launch()
        self.wait_seen("call", 1)
        self.assertEqual(self.run_gesture([]), [])
        self.register("Control+Shift+Space")
        self.assertEqual(self.run_gesture([("key", "ctrl+shift+space")]), [TOGGLE])
        # Once the call's wait (10 s) is over, the one line says so; before, none.
        for line in self.portal_lines():
            self.assertEqual(line, "kestrin: the desktop's shortcut portal did not answer CreateSession in 10 s"
                             + FALLBACK)
        self.assertLessEqual(len(self.portal_lines()), 1)
        self.assertEqual(len(self.seen("call")), 1)


class WaitedFor(PortalTest):
    """The waits for a portal that hangs, shortened through the test build's options."""
    SESSION_ENV = dict(WAYLAND, KESTRIN_TEST_PORTAL_WAIT_MS="1000")
    LINE = "kestrin: the desktop's shortcut portal did not answer CreateSession in 1 s" + FALLBACK

    def check_one_line_and_the_x11_path(self):
        self.launch()
        self.wait_seen("call", 1)
        lines = wait_until(lambda: self.portal_lines(), what="the shell's line about the portal")
        self.assertEqual(lines, [self.LINE])
        self.register("Control+Shift+Space")
        self.assertEqual(self.run_gesture([("key", "ctrl+shift+space")]), [TOGGLE])
        self.assertEqual(len(self.seen("call")), 1, "not asked again")
        self.assertEqual(self.portal_lines(), [self.LINE])


class NoReply(WaitedFor):
    PORTAL_MODE = "silent"

    def test_the_call_is_given_up_with_one_line(self):
        self.check_one_line_and_the_x11_path()


class NoResponse(WaitedFor):
    PORTAL_MODE = "mute"

    def test_the_request_is_given_up_with_one_line(self):
        self.check_one_line_and_the_x11_path()


class X11Session(PortalTest):
    SESSION_ENV = {}

    def test_no_word_to_the_portal(self):
        self.launch()
        self.register("Control+Shift+Space")
        self.assertEqual(self.run_gesture([("key", "ctrl+shift+space")]), [TOGGLE])
        time.sleep(0.5)
        self.assertEqual(self.seen("call"), [])
        self.assertEqual(self.portal_lines(), [])


del QuickPanelTest  # imported for its helpers; its own cases run in their module
