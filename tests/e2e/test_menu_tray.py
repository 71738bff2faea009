"""Menus and tray icons that the site's pages make, in the real shell: a site menu in place of the
menu bar, driven from the keyboard; popups; and a tray icon seen by a tray host of the test's own
on the session bus (tray_host.py), whose clicks and menu items reach the page."""

import json
import subprocess
import unittest
from pathlib import Path

from harness import Process, ShellTest, wait_until

HERE = Path(__file__).resolve().parent
SYSTEM_PYTHON = "/usr/bin/python3"  # the one with python3-gi
BAD_LINES = ("Gtk-CRITICAL", "GLib-CRITICAL", "GLib-GObject-WARNING", "GLib-GObject-CRITICAL", "Gtk-WARNING",
             "GLib-GIO-CRITICAL", "AddressSanitizer")


class MenuTrayTest(ShellTest):
    SITE_PORT = 5220
    BINARY = "kestrin-e2e-menu-tray"
    SHELL_ENV = None

    def setUp(self):
        super().setUp()
        self.shell = self.start_shell(env=self.SHELL_ENV)
        self.site.wait_loaded("main")
        self.window = self.main_window()
        wait_until(lambda: self.desktop.map_state(self.window) == "IsViewable", what="the main window to map")

    def tearDown(self):
        bad = [line for line in self.shell.stderr() if any(mark in line for mark in BAD_LINES)]
        self.assertEqual(bad, [])

    def call(self, command, args=None):
        source = f"return await invoke({json.dumps(command)}, {json.dumps(args if args is not None else {})})"
        result = self.site.run_in("main", source)
        result.pop("id", None)
        return result

    def value(self, command, args=None):
        result = self.call(command, args)
        self.assertTrue(result["ok"], (command, args, result))
        return result["value"]

    def listen(self, event):
        self.assertTrue(self.site.run_in("main", f"return await listen({json.dumps(event)})")["ok"])

    def events(self, event):
        return [r["payload"] for r in self.site.reports_of("event") if r["event"] == event]

    def wait_event(self, event, count):
        return wait_until(lambda: (lambda e: e if len(e) >= count else None)(self.events(event)),
                          what=f"{count} {event} events")[count - 1]

    def keys(self, *keys):
        self.desktop.run(["xdotool", "windowactivate", "--sync", str(self.window)])
        wait_until(lambda: self.desktop.active_window() == self.window, what="the main window to take focus")
        self.desktop.run(["xdotool", "key", "--delay", "60", *keys])

    def popup_shown(self):
        """Whether a menu is up: an override-redirect window of the shell's is mapped."""
        return self.popup_window() is not None

    def popup_window(self):
        """The X window of the menu that is up, or None."""
        tree = self.desktop.run(["xwininfo", "-root", "-children"]).stdout
        for line in tree.splitlines():
            line = line.strip()
            if not line.startswith("0x"):
                continue
            window = line.split()[0]
            attrs = self.desktop.run(["xwininfo", "-id", window]).stdout
            if "Override Redirect State: yes" in attrs and "Map State: IsViewable" in attrs and \
                    "Width: 1\n" not in attrs:
                geometry = self.desktop.geometry(int(window, 16))
                if geometry.get("width", 0) > 20 and geometry.get("height", 0) > 20:
                    return int(window, 16)
        return None


class SiteMenu(MenuTrayTest):
    def new_site_menu(self):
        return self.value("plugin:menu|new", {"items": [
            {"text": "Case", "items": [
                {"id": "open-case", "text": "Open case", "accelerator": "Ctrl+Shift+K"},
                {"id": "reviewed", "text": "Reviewed", "checked": False},
                {"id": "locked", "text": "Locked", "enabled": False},
                {"kind": "Separator"},
                {"predefined": "SelectAll"},
            ]},
            {"text": "Tools", "items": [{"id": "measure", "text": "Measure"}]},
        ]})["rid"]

    def test_a_site_menu_replaces_the_menu_bar_until_it_is_closed(self):
        self.listen("menu://item-activated")
        rid = self.new_site_menu()
        items = self.value("plugin:menu|items", {"rid": rid})
        case = items[0]["items"]
        self.assertEqual(self.value("plugin:menu|set_as_window_menu", {"rid": rid}), None)

        # F10 opens the first menu of the bar the window shows: the site's "Case", not the standard
        # application menu (whose first item, About, sends no event).
        self.keys("F10", "Down", "Return")
        self.assertEqual(self.wait_event("menu://item-activated", 1), {"id": "open-case", "rid": case[0]["rid"]})
        # The check item flips, and the page hears its new state; the disabled one is skipped.
        self.keys("F10", "Down", "Down", "Return")
        self.assertEqual(self.wait_event("menu://item-activated", 2),
                         {"id": "reviewed", "rid": case[1]["rid"], "checked": True})
        self.assertEqual(self.value("plugin:menu|is_checked", {"rid": case[1]["rid"]}), True)
        # The bar's accelerators work; the standard menu's Ctrl+Q went with its bar.
        self.keys("ctrl+q", "ctrl+shift+k")
        self.assertEqual(self.wait_event("menu://item-activated", 3)["id"], "open-case")
        self.assertTrue(self.shell.running())

        # A change to the tree shows in the bar: the renamed second menu's item still activates.
        self.value("plugin:menu|set_text", {"rid": items[1]["rid"], "text": "Instruments"})
        self.value("plugin:menu|set_enabled", {"rid": case[0]["rid"], "enabled": False})
        self.keys("F10", "Right", "Down", "Return")
        self.assertEqual(self.wait_event("menu://item-activated", 4)["id"], "measure")
        self.keys("ctrl+shift+k", "F10", "Right", "Down", "Return")
        self.wait_event("menu://item-activated", 5)
        self.assertEqual([e["id"] for e in self.events("menu://item-activated")][3:], ["measure", "measure"])

        # Closing the site's menu, the bar it is, brings the standard menu back; its ids are stale.
        self.assertEqual(self.value("plugin:resources|close", {"rid": rid}), None)
        self.assertEqual(self.call("plugin:menu|text", {"rid": case[0]["rid"]}),
                         {"ok": False, "error": f"unknown menu resource id {case[0]['rid']}"})
        self.assertEqual(self.call("plugin:menu|set_as_window_menu", {"rid": rid}),
                         {"ok": False, "error": f"unknown menu resource id {rid}"})
        self.keys("ctrl+q")
        self.assertEqual(self.shell.wait(), 0)

    def test_an_activated_item_is_heard_only_by_the_page_that_made_it(self):
        # The quick page listens for item activations too; they are for the page that made the item.
        for event in ("menu://item-activated", "menu-test:after"):
            self.assertTrue(self.site.run_in("quick", f"return await listen({json.dumps(event)})")["ok"])
        self.listen("menu://item-activated")
        self.value("plugin:menu|set_as_window_menu", {"rid": self.new_site_menu()})
        self.keys("ctrl+shift+k")
        self.assertEqual(self.wait_event("menu://item-activated", 1)["id"], "open-case")
        # Sent to the quick page after the activation: it arrives after anything the activation sent there.
        self.value("plugin:event|emit_to", {"target": {"kind": "WebviewWindow", "label": "quick"},
                                            "event": "menu-test:after", "payload": None})
        self.site.wait_report(lambda r: r.get("type") == "event" and r.get("page") == "quick"
                              and r["event"] == "menu-test:after", what="the quick page's later event")
        self.assertEqual(self.site.run_in("quick", "return events.map(e => e.event)")["value"], ["menu-test:after"])
        self.assertEqual([r["page"] for r in self.site.reports_of("event") if r["event"] == "menu://item-activated"],
                         ["main"])

    def test_a_default_menu_and_dropping_the_site_menu_by_null(self):
        default = self.value("plugin:menu|create_default")
        top = [item["text"] for item in self.value("plugin:menu|items", {"rid": default["rid"]})]
        self.assertEqual(top, ["Kestrin", "File", "Edit", "View", "Window", "Help"])
        site = self.new_site_menu()
        self.value("plugin:menu|set_as_app_menu", {"rid": site})
        self.keys("ctrl+q", "F10", "Escape")
        self.assertTrue(self.site.run_in("main", "return 1")["ok"])
        self.assertTrue(self.shell.running())
        self.assertEqual(self.value("plugin:menu|set_as_window_menu", {"rid": None}), None)
        # The macOS-only commands accept a menu and do nothing here.
        self.assertEqual(self.value("plugin:menu|set_as_help_menu_for_nsapp", {"rid": site}), None)
        self.assertEqual(self.value("plugin:menu|set_as_windows_menu_for_nsapp", {"rid": site}), None)
        self.keys("ctrl+q")
        self.assertEqual(self.shell.wait(), 0)

    def test_popups_at_a_position_and_at_the_pointer(self):
        self.listen("menu://item-activated")
        menu = self.value("plugin:menu|new", {"items": [{"id": "first", "text": "First"},
                                                        {"id": "second", "text": "Second"}]})["rid"]
        self.value("plugin:menu|popup", {"rid": menu, "at": {"x": 40, "y": 60}})
        wait_until(self.popup_shown, what="the popup menu")
        self.desktop.run(["xdotool", "key", "--delay", "60", "Down", "Down", "Return"])
        self.assertEqual(self.wait_event("menu://item-activated", 1)["id"], "second")
        wait_until(lambda: not self.popup_shown(), what="the popup to close")

        # Escape closes it without an event; then one at the pointer.
        self.value("plugin:menu|popup", {"rid": menu})
        wait_until(self.popup_shown, what="the popup menu")
        self.desktop.run(["xdotool", "key", "Escape"])
        wait_until(lambda: not self.popup_shown(), what="the popup to close")
        geometry = self.desktop.geometry(self.window)
        self.desktop.run(["xdotool", "mousemove", str(geometry["x"] + 300), str(geometry["y"] + 300)])
        self.value("plugin:menu|popup", {"rid": menu})
        wait_until(self.popup_shown, what="the popup menu")
        self.desktop.run(["xdotool", "key", "--delay", "60", "Down", "Return"])
        self.assertEqual(self.wait_event("menu://item-activated", 2)["id"], "first")
        self.assertEqual(len(self.events("menu://item-activated")), 2)

        item = self.value("plugin:menu|items", {"rid": menu})[0]["rid"]
        for args, error in [
            ({"rid": item}, f"menu resource {item} is not a menu or submenu"),
            ({"rid": menu, "window": "nowhere"}, "no window labelled nowhere"),
            ({"rid": menu, "window": "quick"}, "window quick is not shown"),
            ({"rid": menu, "at": {"x": "10", "y": 0}}, "invalid args: at must be {x, y} with numbers"),
            ({"rid": 10 ** 12}, f"unknown menu resource id {10 ** 12}"),
        ]:
            with self.subTest(args=args):
                self.assertEqual(self.call("plugin:menu|popup", args), {"ok": False, "error": error})

    def test_hostile_calls_get_clear_errors_and_the_shell_carries_on(self):
        huge = [{"text": f"item {n}"} for n in range(5000)]
        self.assertEqual(self.call("plugin:menu|new", {"items": huge}),
                         {"ok": False, "error": "a menu holds at most 1000 items"})
        image = self.value("plugin:image|new", {"rgba": [0] * 4, "width": 1, "height": 1})
        cases = [
            ("plugin:menu|text", {"rid": image}, f"unknown menu resource id {image}"),
            ("plugin:menu|append", {"rid": "1", "items": []}, "invalid args: rid must be a non-negative integer"),
            ("plugin:menu|new", {"items": [{"text": ["x"]}]}, "invalid args: text must be a string"),
            ("plugin:menu|set_as_window_menu", {"rid": None, "window": "quick"}, "window quick has no menu bar"),
            ("plugin:tray|set_tooltip", {"rid": image, "tooltip": "x"}, f"unknown tray icon resource id {image}"),
            ("plugin:tray|new", {"icon": image + 1000}, f"unknown image resource id {image + 1000}"),
        ]
        for command, args, error in cases:
            with self.subTest(command=command, args=args):
                self.assertEqual(self.call(command, args), {"ok": False, "error": error})
        # The largest list a menu takes is drawn as a popup and the page is still answered.
        big = self.value("plugin:menu|new", {"items": huge[:1000]})["rid"]
        self.value("plugin:menu|popup", {"rid": big, "at": {"x": 10, "y": 10}})
        wait_until(self.popup_shown, what="the popup menu")
        self.desktop.run(["xdotool", "key", "Escape"])
        self.assertEqual(len(self.value("plugin:menu|items", {"rid": big})), 1000)


class MenusDestroyedFromOutside(MenuTrayTest):
    """Another client destroys an open menu's X window (XDestroyWindow, as `xdotool windowclose`
    sends it): the shell carries on, and the same menus open and act again."""

    def destroy_open_menu(self):
        popup = wait_until(self.popup_window, what="the menu's window")
        self.assertEqual(self.desktop.run(["xdotool", "windowclose", str(popup)]).returncode, 0)
        wait_until(lambda: self.desktop.run(["xwininfo", "-id", str(popup)]).returncode != 0,
                   what="the menu's window to go")
        self.assertTrue(self.shell.running())

    def test_a_page_menu_and_a_menu_bar_menu(self):
        self.listen("menu://item-activated")
        menu = self.value("plugin:menu|new", {"items": [{"id": "first", "text": "First"},
                                                        {"id": "second", "text": "Second"}]})["rid"]
        for round_ in range(2):
            with self.subTest("the page's popup menu", round=round_):
                self.value("plugin:menu|popup", {"rid": menu, "at": {"x": 40, "y": 60}})
                self.destroy_open_menu()
        # It opens and acts again.
        self.value("plugin:menu|popup", {"rid": menu, "at": {"x": 40, "y": 60}})
        wait_until(self.popup_shown, what="the popup menu again")
        self.desktop.run(["xdotool", "key", "--delay", "60", "Down", "Down", "Return"])
        self.assertEqual(self.wait_event("menu://item-activated", 1)["id"], "second")
        wait_until(lambda: not self.popup_shown(), what="the popup to close")

        with self.subTest("the menu bar's first menu"):
            self.keys("F10")
            self.destroy_open_menu()
        # The bar still opens its menus, and the page still answers.
        self.keys("F10")
        wait_until(self.popup_shown, what="the menu bar's menu again")
        self.desktop.run(["xdotool", "key", "Escape"])
        wait_until(lambda: not self.popup_shown(), what="the menu to close")
        self.assertEqual(self.site.run_in("main", "return 1 + 1")["value"], 2)
        self.assertTrue(self.shell.running())


class MenusDestroyedFromOutsideDrawnWithGl(MenusDestroyedFromOutside):
    """The same where the menus draw with GL (GTK 4 on a GPU; asked for here, where GL is
    software): GDK aborts on an EGL surface whose window went, unless the menu goes first."""
    SHELL_ENV = {"KESTRIN_RENDERER": "gl"}


class Tray(MenuTrayTest):
    def start_host(self):
        host = Process([SYSTEM_PYTHON, str(HERE / "tray_host.py")], env=self.desktop.env, stdin=subprocess.PIPE)
        self.addCleanup(host.stop)
        self.host = host
        self.wait_host(lambda m: m["type"] == "ready")
        return host

    def host_lines(self):
        out = []
        for line in self.host.stdout():
            try:
                out.append(json.loads(line))
            except ValueError:
                pass
        return out

    def wait_host(self, predicate, what="the tray host"):
        return wait_until(lambda: next((m for m in reversed(self.host_lines()) if predicate(m)), None), what=what)

    def ask(self, **request):
        before = len([m for m in self.host_lines() if m["type"] == "answer"])
        self.host.proc.stdin.write((json.dumps(request) + "\n").encode())
        self.host.proc.stdin.flush()
        answer = wait_until(lambda: (lambda a: a[before] if len(a) > before else None)(
            [m for m in self.host_lines() if m["type"] == "answer"]), what=f"an answer to {request}")
        self.assertTrue(answer["ok"], answer)

    def test_an_icon_made_before_the_host_appears_with_its_menu_and_clicks_reach_the_page(self):
        self.listen("menu://item-activated")
        self.listen("tray://event")
        # Red, green, blue, half-transparent white.
        rgba = [255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128]
        image = self.value("plugin:image|new", {"rgba": rgba, "width": 2, "height": 2})
        menu = self.value("plugin:menu|new", {"items": [
            {"id": "new-case", "text": "New_case"},
            {"id": "mute", "text": "Mute", "checked": True},
            {"kind": "Separator"},
            {"text": "More", "items": [{"id": "deep", "text": "Deep", "accelerator": "Ctrl+D"}]},
        ]})["rid"]
        made = self.value("plugin:tray|new", {"id": "status", "icon": image, "tooltip": "Two cases waiting",
                                              "title": "Kestrin cases", "menu": menu,
                                              "showMenuOnLeftClick": False})
        self.assertEqual(made["id"], "status")
        self.assertEqual(self.value("plugin:tray|get_by_id", {"id": "status"}), made["rid"])
        self.assertEqual(self.call("plugin:tray|new", {"id": "status"}),
                         {"ok": False, "error": 'a tray icon with id "status" exists already'})

        self.start_host()
        registered = self.wait_host(lambda m: m["type"] == "registered", what="the icon to register")
        service = registered["service"]
        props = self.wait_host(lambda m: m["type"] == "item", what="the icon's properties")["props"]
        self.assertEqual(props["Id"], "status")
        self.assertEqual(props["Title"], "Kestrin cases")
        self.assertEqual(props["Status"], "Active")
        self.assertEqual(props["ToolTip"], ["", [], "Kestrin cases", "Two cases waiting"])
        self.assertEqual(props["ItemIsMenu"], False)
        self.assertEqual(props["Menu"], "/MenuBar")
        # ARGB, network byte order.
        self.assertEqual(props["IconPixmap"], [[2, 2, [255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255,
                                                       128, 255, 255, 255]]])

        layout = self.wait_host(lambda m: m["type"] == "layout", what="the exported menu")["menu"]
        entries = layout["children"]
        self.assertEqual([e["props"].get("label") for e in entries], ["New__case", "Mute", None, "More"])
        self.assertEqual(entries[1]["props"]["toggle-type"], "checkmark")
        self.assertEqual(entries[1]["props"]["toggle-state"], 1)
        self.assertEqual(entries[2]["props"], {"type": "separator"})
        self.assertEqual(entries[3]["props"]["children-display"], "submenu")
        self.assertEqual(entries[3]["children"][0]["props"]["shortcut"], [["Control", "d"]])

        # A menu item clicked in the host, and the icon's own clicks.
        self.ask(op="click", service=service, id=entries[3]["children"][0]["id"])
        self.assertEqual(self.wait_event("menu://item-activated", 1)["id"], "deep")
        self.ask(op="click", service=service, id=entries[1]["id"])
        self.assertEqual(self.wait_event("menu://item-activated", 2), {"id": "mute", "rid": entries[1]["id"],
                                                                        "checked": False})
        self.wait_host(lambda m: m["type"] == "layout" and m["menu"]["children"][1]["props"]["toggle-state"] == 0,
                       what="the check mark to clear in the host")
        self.ask(op="call", service=service, method="Activate", x=100, y=5)
        self.assertEqual(self.wait_event("tray://event", 1), {"id": "status", "rid": made["rid"], "type": "Click",
                                                              "button": "Left", "x": 100, "y": 5})
        self.ask(op="call", service=service, method="SecondaryActivate", x=1, y=2)
        self.assertEqual(self.wait_event("tray://event", 2)["button"], "Middle")
        self.ask(op="scroll", service=service, delta=-120, orientation="vertical")
        self.assertEqual(self.wait_event("tray://event", 3)["type"], "Scroll")

        # Changes reach the host through the item's signals.
        self.value("plugin:tray|set_title", {"rid": made["rid"], "title": "Three cases"})
        self.wait_host(lambda m: m["type"] == "item" and m["props"]["Title"] == "Three cases", what="the new title")
        self.value("plugin:tray|set_visible", {"rid": made["rid"], "visible": False})
        self.wait_host(lambda m: m["type"] == "item" and m["props"]["Status"] == "Passive", what="the icon to hide")
        self.value("plugin:menu|append", {"rid": menu, "items": [{"id": "later", "text": "Later"}]})
        self.wait_host(lambda m: m["type"] == "layout" and m["menu"]["children"][-1]["props"].get("label") == "Later",
                       what="the appended item")
        self.value("plugin:tray|set_icon_with_as_template", {"rid": made["rid"], "icon": None, "asTemplate": True})
        self.value("plugin:tray|set_temp_dir_path", {"rid": made["rid"], "path": "/nonexistent"})
        self.wait_host(lambda m: m["type"] == "item" and m["props"]["IconPixmap"] == [], what="the icon to clear")
        # Closing the menu leaves the icon without one.
        self.value("plugin:resources|close", {"rid": menu})
        self.wait_host(lambda m: m["type"] == "item" and m["props"]["Menu"] == "/", what="the menu to go")

        self.assertEqual(self.value("plugin:tray|remove_by_id", {"id": "status"}), True)
        self.wait_host(lambda m: m["type"] == "vanished" and m["service"] == service, what="the icon to go")
        self.assertEqual(self.value("plugin:tray|get_by_id", {"id": "status"}), None)
        self.assertEqual(self.call("plugin:tray|set_title", {"rid": made["rid"], "title": "x"}),
                         {"ok": False, "error": f"unknown tray icon resource id {made['rid']}"})

    def test_an_icon_registers_with_a_host_that_is_already_there_and_left_click_opens_its_menu(self):
        self.listen("menu://item-activated")
        self.listen("tray://event")
        self.start_host()
        menu = self.value("plugin:menu|new", {"items": [{"id": "one", "text": "One"}]})["rid"]
        made = self.value("plugin:tray|new", {"menu": menu})
        self.assertEqual(made["id"], f"tray-{made['rid']}")
        service = self.wait_host(lambda m: m["type"] == "registered", what="the icon to register")["service"]
        self.assertEqual(self.wait_host(lambda m: m["type"] == "item")["props"]["ItemIsMenu"], True)
        # A host that still sends Activate gets the menu shown by the shell itself.
        self.ask(op="call", service=service, method="Activate", x=200, y=200)
        wait_until(self.popup_shown, what="the tray menu")
        self.desktop.run(["xdotool", "key", "--delay", "60", "Down", "Return"])
        self.assertEqual(self.wait_event("menu://item-activated", 1)["id"], "one")
        self.assertEqual(self.wait_event("tray://event", 1)["button"], "Left")
        # Closing the icon's resource takes it off the bus too.
        self.value("plugin:resources|close", {"rid": made["rid"]})
        self.wait_host(lambda m: m["type"] == "vanished", what="the icon to go")


if __name__ == "__main__":
    unittest.main()
