"""The quick panel under X11: its window, the Fn-role key's gestures (the Menu key), the global
shortcut registered by a page, and what the site's pages may capture.

The quick page records every event it receives in order (window.events) together with its own
visibility at that moment; the tests read that list back. Where a test must show that nothing was
sent, it ends with a tap of the Fn-role key: that tap is then the next event, with nothing before
it, once everything earlier had its chance. After the tap the case waits past the hold threshold
and then holds Fn: nothing late or doubled may come between the tap and that hold.
"""

import time
import unittest

from harness import ShellTest, Site, wait_until

EVENTS = ("quick:toggle", "quick:tap", "quick:hold", "quick:release", "quick:cancel")
FN = "Menu"
HOLD_THRESHOLD = 0.25  # seconds
TAP, HOLD, RELEASE, CANCEL, TOGGLE = "quick:tap", "quick:hold", "quick:release", "quick:cancel", "quick:toggle"


def wait_for(count):
    """A gesture step: wait until the quick page has received `count` events in this case."""
    return ("wait", count)


class QuickPanelTest(ShellTest):
    SITE_PORT = 5185
    BINARY = "kestrin-e2e-quick"
    SCALE = 1

    def launch(self):
        env = {"GDK_SCALE": str(self.SCALE)} if self.SCALE != 1 else None
        self.shell = self.start_shell(env=env)
        self.quick_loaded = self.site.wait_loaded("quick")
        self.site.wait_loaded("main")
        listened = self.site.run_in("quick", "for (const e of %s) await listen(e); return true" % list(EVENTS))
        self.assertEqual(listened["value"], True, listened)
        # The Fn-role key opens the page's context menu in a focused web view; the site's pages
        # may keep it closed, and the tests' key presses then reach the page alone.
        self.site.run_in("main", "addEventListener('contextmenu', e => e.preventDefault()); return true")
        self.main = wait_until(self.find_main, what="the main window")
        wait_until(lambda: self.desktop.active_window() == self.main, what="the main window to take focus")
        self.panel = wait_until(self.find_panel, what="the quick panel's window")

    def find_main(self):
        for window in self.desktop.windows_named("Kestrin"):
            if self.desktop.geometry(window).get("height", 0) > 600 * self.SCALE:
                return window
        return None

    def find_panel(self):
        for window in self.desktop.windows_named("Kestrin"):
            geometry = self.desktop.geometry(window)
            if (geometry.get("width"), geometry.get("height")) == (420 * self.SCALE, 76 * self.SCALE):
                return window
        return None

    def xdotool(self, *args):
        done = self.desktop.run(["xdotool", *args])
        self.assertEqual(done.returncode, 0, done.stderr)

    def page_events(self):
        """The events the quick page received since the last clear, in order: [name, visibility]."""
        return self.site.run_in("quick", "return window.events.map(e => [e.event, e.payload, e.visible])")["value"]

    def wait_page_events(self, count):
        return wait_until(lambda: (lambda got: got if len(got) >= count else None)(self.page_events()),
                          what=f"{count} event(s) in the quick page")

    def clear_page_events(self):
        self.site.run_in("quick", "window.events.length = 0; return true")

    def hide_panel(self):
        answer = self.site.run_in("quick", "return await invoke('hide_quick')")
        self.assertEqual((answer["ok"], answer.get("value")), (True, None), answer)
        wait_until(lambda: self.desktop.map_state(self.panel) == "IsUnMapped", what="the panel to hide")

    def run_gesture(self, steps):
        """Runs the steps, then a barrier: a tap, then a press held until its hold arrives and
        released. Returns the event names before the barrier."""
        self.clear_page_events()
        for step in steps:
            if step[0] == "wait":
                self.wait_page_events(step[1])
            else:
                self.xdotool(*step)
        before = len(self.page_events())
        self.xdotool("key", FN)
        self.wait_page_events(before + 1)
        # Past the tap's hold threshold: a late event of the tap's press has been produced by
        # then (a new press would make its timer stand down). Gestures arrive in order, so a late
        # or doubled event of the case or the tap shows before the hold of the press that follows.
        time.sleep(2 * HOLD_THRESHOLD)
        self.xdotool("keydown", FN)
        self.wait_page_events(before + 2)
        self.xdotool("keyup", FN)
        events = self.wait_page_events(before + 3)
        self.assertEqual([name for name, _, _ in events[before:]], [TAP, HOLD, RELEASE],
                         f"the barrier came last, alone: {events}")
        for name, payload, visible in events:
            self.assertIsNone(payload, name)
            self.assertEqual(visible, "visible", f"the quick page handled {name} while {visible}")
        return [name for name, _, _ in events[:before]]


class PanelWindow(QuickPanelTest):
    def test_hidden_at_start_then_shown_floating_without_focus_and_hidden_by_the_page(self):
        self.launch()
        self.assertEqual(self.quick_loaded["href"], "http://127.0.0.1:5185/quick")
        self.assertEqual((self.quick_loaded["innerWidth"], self.quick_loaded["innerHeight"]), (420, 76))
        self.assertEqual(self.desktop.map_state(self.panel), "IsUnMapped")

        for round_ in ("first show", "shown again after a hide"):
            with self.subTest(round_):
                self.assertEqual(self.run_gesture([]), [])
                self.assertEqual(self.desktop.map_state(self.panel), "IsViewable")
                self.assertEqual(self.desktop.geometry(self.panel),
                                 {"x": 750, "y": 40, "width": 420, "height": 76})
                state = self.desktop.wm_state(self.panel)
                self.assertIn("_NET_WM_STATE_ABOVE", state)
                self.assertTrue("_NET_WM_STATE_STICKY" in state or "_NET_WM_DESKTOP(CARDINAL) = 4294967295" in state,
                                state)
                self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", state)
                self.assertIn("Client accepts input or input focus: False", state)
                # Shown without the focus, as it must be, and not marked as asking for it.
                self.assertNotIn("_NET_WM_STATE_DEMANDS_ATTENTION", state)
                self.assertEqual(self.desktop.active_window(), self.main)
                # No frame around the page (mutter says no extents at all for a window without one).
                frame = self.desktop.run(["xprop", "-id", str(self.panel), "_NET_FRAME_EXTENTS"]).stdout
                self.assertTrue("= 0, 0, 0, 0" in frame or "not found" in frame, frame)
                # Not resizable: the window manager is told one size only.
                hints = self.desktop.run(["xprop", "-id", str(self.panel), "WM_NORMAL_HINTS"]).stdout
                self.assertIn("program specified minimum size: 420 by 76", hints)
                self.assertIn("program specified maximum size: 420 by 76", hints)
                self.hide_panel()

        # Hiding a hidden panel answers null as well and changes nothing.
        self.hide_panel()
        self.assertEqual(self.desktop.map_state(self.panel), "IsUnMapped")
        # The page stayed loaded, with its state, across the hides.
        self.assertEqual([r for r in self.site.reports_of("loaded") if r["page"] == "quick"], [self.quick_loaded])

    def test_the_product_grants_no_page_the_shortcut_registration(self):
        self.launch()
        for page in ("main", "quick"):
            with self.subTest(page=page):
                answer = self.site.run_in(
                    page, "return await invoke('plugin:global-shortcut|register', {shortcut: 'Control+Shift+Space'})")
                self.assertEqual((answer["ok"], answer["error"]),
                                 (False, "Command plugin:global-shortcut|register not allowed by ACL"))


class PanelWindowUnderMutter(PanelWindow):
    """mutter marks a window mapped without the focus as asking for attention."""
    WINDOW_MANAGER = "mutter"


class PanelKeepsItsSizeAndPlace(QuickPanelTest):
    """A pager's resize request (_NET_MOVERESIZE_WINDOW, as wmctrl -e sends it), which these window
    managers apply past the panel's fixed size hints: the panel goes back to its size and place."""
    WINDOW_MANAGER = "icewm"

    def configured(self, xev, width, height):
        return any(f"width {width}, height {height}" in line for line in xev.stdout())

    def test_a_pagers_resize_is_undone_on_every_show(self):
        self.launch()
        for round_ in ("first show", "shown again after a hide"):
            with self.subTest(round_):
                self.run_gesture([])
                # The panel's configure notices, to see the window manager apply the request.
                xev = self.desktop.start(["xev", "-id", hex(self.panel), "-event", "structure", "-event", "property"])
                self.addCleanup(xev.stop)
                # xev watches once it reports a property of the test's own set on the panel.
                wait_until(lambda: self.desktop.run(["xprop", "-id", str(self.panel), "-f", "_KESTRIN_E2E_MARK", "8s",
                                                     "-set", "_KESTRIN_E2E_MARK", "x"]) and
                           any("_KESTRIN_E2E_MARK" in line for line in xev.stdout()), what="xev to watch the panel")
                done = self.desktop.run(["wmctrl", "-i", "-r", hex(self.panel), "-e", "0,100,500,640,200"])
                self.assertEqual(done.returncode, 0, done.stderr)
                wait_until(lambda: self.configured(xev, 640, 200), what="the window manager to apply the resize")
                wait_until(lambda: self.desktop.geometry(self.panel) == {"x": 750, "y": 40, "width": 420, "height": 76},
                           what=f"the panel back in place: {self.desktop.geometry(self.panel)}")
                size = wait_until(lambda: (lambda v: v if v == [420, 76] else None)(
                    self.site.run_in("quick", "return [innerWidth, innerHeight]")["value"]), what="the page's size")
                self.assertEqual(size, [420, 76])
                self.assertEqual(self.desktop.active_window(), self.main)
                xev.stop()
                self.hide_panel()


class PanelKeepsItsSizeAndPlaceUnderFluxbox(PanelKeepsItsSizeAndPlace):
    WINDOW_MANAGER = "fluxbox"


class WideScreen(QuickPanelTest):
    SCREEN = (2880, 1800)

    def test_placed_centred_for_the_primary_monitor(self):
        self.launch()
        self.run_gesture([])
        self.assertEqual(self.desktop.geometry(self.panel), {"x": 1230, "y": 40, "width": 420, "height": 76})


class WideScreenAtScaleTwo(QuickPanelTest):
    SCREEN = (2880, 1800)
    SCALE = 2

    def test_placed_in_logical_points(self):
        self.launch()
        self.assertEqual((self.quick_loaded["innerWidth"], self.quick_loaded["innerHeight"]), (420, 76))
        self.run_gesture([])
        # (2880 / 2 - 420) / 2 = 510 points, 40 points down: twice that in X's pixels.
        self.assertEqual(self.desktop.geometry(self.panel), {"x": 1020, "y": 80, "width": 840, "height": 152})


# (case, xdotool steps, events the press sends). Each xdotool invocation sends its keys at once;
# the sleeps inside one keep a key down past the hold threshold, so the hold timer has its chance.
GESTURES = [
    ("tap", [["key", FN]], [TAP]),
    # Either side of the 250 ms hold threshold, with room for the machine's timing.
    ("held 150 ms: a tap", [["keydown", FN, "sleep", "0.15", "keyup", FN]], [TAP]),
    ("held 400 ms: hold, then release", [["keydown", FN, "sleep", "0.4", "keyup", FN]], [HOLD, RELEASE]),
    ("hold then release", [["keydown", FN], wait_for(1), ["keyup", FN]], [HOLD, RELEASE]),
    ("hold then Shift cancels, the rest says nothing",
     [["keydown", FN], wait_for(1), ["keydown", "shift"], wait_for(2), ["keyup", "shift"], ["keyup", FN]],
     [HOLD, CANCEL]),
    ("hold then a letter cancels, more letters say nothing",
     [["keydown", FN], wait_for(1), ["key", "a"], wait_for(2), ["key", "a", "key", "a"], ["keyup", FN]],
     [HOLD, CANCEL]),
    ("a letter in the first 250 ms", [["keydown", FN, "key", "a", "sleep", "0.6", "keyup", FN]], []),
    ("Shift in the first 250 ms", [["keydown", FN, "key", "shift", "sleep", "0.6", "keyup", FN]], []),
    ("pressed again at once: the second press gets its own hold",
     [["keydown", FN, "keyup", FN, "keydown", FN], wait_for(2), ["keyup", FN]], [TAP, HOLD, RELEASE]),
    ("Caps Lock during a press is ignored",
     [["keydown", FN, "key", "Caps_Lock", "keyup", FN], ["key", "Caps_Lock"]], [TAP]),
    ("arrow and function keys alone", [["key", "Left", "key", "F5"]], []),
] + [
    (f"started with {modifier} down", [["keydown", modifier, "keydown", FN, "sleep", "0.6", "keyup", FN,
                                        "keyup", modifier]], [])
    for modifier in ("ctrl", "shift", "alt", "super")
]


class Gestures(QuickPanelTest):
    def check_gestures(self, focused):
        for name, steps, expected in GESTURES:
            with self.subTest(name):
                self.hide_panel()
                self.assertEqual(self.desktop.active_window(), focused)
                self.assertEqual(self.run_gesture(steps), expected)
                self.assertEqual(self.desktop.map_state(self.panel), "IsViewable")
                self.assertEqual(self.desktop.active_window(), focused)

    def test_gestures_with_the_shells_own_window_focused(self):
        self.launch()
        self.check_gestures(self.main)

    def test_gestures_with_another_application_focused(self):
        self.launch()
        self.desktop.start(["xmessage", "-name", "elsewhere", "another application"])
        other = wait_until(lambda: self.desktop.windows_named("elsewhere"), what="the other window")[0]
        self.xdotool("windowactivate", "--sync", str(other))
        wait_until(lambda: self.desktop.active_window() == other, what="the other window to take focus")
        self.check_gestures(other)

    def test_keys_typed_into_the_main_window_reach_its_page(self):
        self.launch()
        self.site.run_in("main", """
            const input = document.createElement('input');
            input.id = 'typed';
            document.body.appendChild(input);
            window.keys = [];
            input.addEventListener('keydown', e => keys.push(e.key));
            input.focus();
            return true""")
        self.xdotool("type", "--delay", "30", "Fn 5?")
        self.xdotool("key", "shift+a", FN)
        self.wait_page_events(1)
        self.xdotool("type", "--delay", "30", "b")
        typed = wait_until(lambda: (lambda v: v if v["value"] == "Fn 5?Ab" else None)(
            self.site.run_in("main", "return {value: typed.value, keys}")["value"]), what="the typing")
        # The Fn-role key is a gesture only: it never reaches the page.
        self.assertNotIn("ContextMenu", typed["keys"])
        self.assertEqual([e[0] for e in self.page_events()], [TAP])
        self.assertEqual(self.desktop.active_window(), self.main)


class GesturesUnderMutter(Gestures):
    """mutter re-stacks on its own and marks what it does not focus: the panel still comes up
    without taking the focus from the shell's window or another application's."""
    WINDOW_MANAGER = "mutter"


class Shortcut(QuickPanelTest):
    BINARY = "kestrin-e2e-shortcuts"

    def register(self, shortcut):
        return self.site.run_in("main", f"return await invoke('plugin:global-shortcut|register', "
                                        f"{{shortcut: {shortcut!r}}})")

    def test_control_shift_space_toggles_on_each_press_only(self):
        self.launch()
        for shortcut in ("Control+Shift+Space", "Control+Shift+Alt+Space", "Control+Space"):
            with self.subTest(register=shortcut):
                answer = self.register(shortcut)
                self.assertTrue(answer["ok"], answer)
        self.assertEqual(self.site.run_in("main", "return await invoke('plugin:global-shortcut|is_registered', "
                                                  "{shortcut: 'Control+Shift+Space'})")["value"], True)

        presses = [
            ("one press, then its release",
             [["keydown", "ctrl+shift+space"], wait_for(1), ["keyup", "space", "keyup", "shift", "keyup", "ctrl"]],
             [TOGGLE]),
            ("two presses: two toggles, the panel stays shown",
             [["key", "ctrl+shift+space"], wait_for(1), ["key", "ctrl+shift+space"]], [TOGGLE, TOGGLE]),
            ("with Caps Lock on", [["key", "Caps_Lock", "key", "ctrl+shift+space"], wait_for(1),
                                   ["key", "Caps_Lock"]], [TOGGLE]),
            ("another registered shortcut: one modifier more or fewer",
             [["key", "ctrl+shift+alt+space", "key", "ctrl+space"]], []),
        ]
        for name, steps, expected in presses:
            with self.subTest(name):
                self.hide_panel()
                self.assertEqual(self.run_gesture(steps), expected)
                self.assertEqual(self.desktop.map_state(self.panel), "IsViewable")
                self.assertEqual(self.desktop.active_window(), self.main)

        with self.subTest("unregistered"):
            answer = self.site.run_in("main", "return await invoke('plugin:global-shortcut|unregister', "
                                              "{shortcut: 'Control+Shift+Space'})")
            self.assertTrue(answer["ok"], answer)
            self.assertEqual(self.run_gesture([["key", "ctrl+shift+space"]]), [])


class Capture(QuickPanelTest):
    MICROPHONE = """
        const stream = await navigator.mediaDevices.getUserMedia({audio: true});
        const labels = stream.getAudioTracks().map(t => t.label);
        stream.getTracks().forEach(t => t.stop());
        return labels"""

    def test_the_own_sites_pages_get_the_microphone_and_nothing_else(self):
        self.launch()
        with self.subTest("microphone in the main page"):
            self.assertEqual(self.site.run_in("main", self.MICROPHONE)["value"], ["Mock audio device 1"])
        with self.subTest("microphone in the quick page, once the panel is shown"):
            # The page asks while the panel is up, as after a hold.
            self.run_gesture([])
            self.assertEqual(self.site.run_in("quick", self.MICROPHONE)["value"], ["Mock audio device 1"])

        refused = [
            ("camera", "await navigator.mediaDevices.getUserMedia({video: true})"),
            ("camera with the microphone", "await navigator.mediaDevices.getUserMedia({audio: true, video: true})"),
            ("location", "await new Promise((ok, no) => navigator.geolocation.getCurrentPosition(ok, e => "
                         "no({name: 'code ' + e.code})))"),
        ]
        for page in ("main", "quick"):
            for name, call in refused:
                with self.subTest(page=page, refused=name):
                    answer = self.site.run_in(page, f"try {{ {call}; return 'granted' }} catch (e) {{ return e.name }}")
                    self.assertEqual(answer["value"], "code 1" if name == "location" else "NotAllowedError")
            with self.subTest(page=page, refused="notifications"):
                self.assertEqual(self.site.run_in(page, "return await Notification.requestPermission()")["value"],
                                 "denied")

    def test_requests_that_need_a_click_are_refused(self):
        self.launch()
        self.site.run_in("main", """
            const button = document.createElement('button');
            button.style = 'position: fixed; inset: 0; width: 100%; height: 100%';
            button.onclick = async () => {
              let screen;
              try { await navigator.mediaDevices.getDisplayMedia({video: true}); screen = 'granted'; }
              catch (e) { screen = e.name; }
              const pointer = await new Promise(resolve => {
                document.onpointerlockchange = () => resolve(document.pointerLockElement ? 'locked' : 'unlocked');
                document.onpointerlockerror = () => resolve('error');
                button.requestPointerLock();
              });
              report({type: 'clicked', screen, pointer});
            };
            document.body.appendChild(button);
            return true""")
        self.xdotool("mousemove", "--window", str(self.main), "300", "300", "click", "1")
        clicked = self.site.wait_report(lambda r: r.get("type") == "clicked", what="the click's requests")
        self.assertEqual((clicked["screen"], clicked["pointer"]), ("NotAllowedError", "error"))

    def test_no_page_of_another_origin_loads_to_ask(self):
        other = Site(5186)
        self.addCleanup(other.close)
        self.launch()
        # A frame of the other origin, then one of the own site: once the second has loaded, the
        # first had its chance.
        self.site.run_in("main", """
            for (const src of ['http://127.0.0.1:5186/elsewhere', '/framed']) {
              const frame = document.createElement('iframe');
              frame.allow = 'microphone';
              frame.src = src;
              document.body.appendChild(frame);
            }
            return true""")
        self.site.wait_loaded("/framed")
        self.assertEqual(self.site.run_in("/framed", self.MICROPHONE)["value"], ["Mock audio device 1"])
        self.assertEqual(other.requests, [])


if __name__ == "__main__":
    unittest.main()
