import { test, beforeEach, afterEach } from "node:test";
import assert from "node:assert/strict";

import * as kestrin from "../kestrin.js";

// A stand-in bridge that records calls, answers null, and delivers events to listeners.
let calls;
let listeners;
beforeEach(() => {
  calls = [];
  listeners = new Map();
  const callbacks = new Map();
  let next = 1;
  globalThis.__KESTRIN_INTERNALS__ = {
    invoke(cmd, args) {
      calls.push({ cmd, args: structuredClone(args) });
      if (cmd === "plugin:event|listen") {
        listeners.set(next, args);
        return Promise.resolve(next++);
      }
      return Promise.resolve(null);
    },
    transformCallback(callback) {
      const id = next++;
      callbacks.set(id, callback);
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
    deliver(event, payload) {
      for (const [id, l] of listeners) if (l.event === event) callbacks.get(l.handler)({ event, id, payload });
    },
  };
});
afterEach(() => {
  delete globalThis.__KESTRIN_INTERNALS__;
});

test("menu and tray helpers send the commands and arguments the shell takes", async () => {
  const { menu, tray } = kestrin;
  const cases = [
    [() => menu.create([{ text: "Open" }], { id: "main" }), "plugin:menu|new",
      { id: "main", kind: "Menu", items: [{ text: "Open" }] }],
    [() => menu.createItem({ text: "Save", id: "save" }), "plugin:menu|new", { kind: "MenuItem", text: "Save", id: "save" }],
    [() => menu.createItem({ kind: "Check", text: "Wrap" }), "plugin:menu|new", { kind: "Check", text: "Wrap" }],
    [() => menu.createDefault(), "plugin:menu|create_default", {}],
    [() => menu.append(1, { text: "x" }), "plugin:menu|append", { rid: 1, items: [{ text: "x" }] }],
    [() => menu.prepend(1, [7, 8]), "plugin:menu|prepend", { rid: 1, items: [7, 8] }],
    [() => menu.insert(1, 7, 2), "plugin:menu|insert", { rid: 1, items: [7], position: 2 }],
    [() => menu.remove(1, 7), "plugin:menu|remove", { rid: 1, item: 7 }],
    [() => menu.removeAt(1, 0), "plugin:menu|remove_at", { rid: 1, position: 0 }],
    [() => menu.items(1), "plugin:menu|items", { rid: 1 }],
    [() => menu.get(1, "save"), "plugin:menu|get", { rid: 1, id: "save" }],
    [() => menu.text(3), "plugin:menu|text", { rid: 3 }],
    [() => menu.setText(3, "New"), "plugin:menu|set_text", { rid: 3, text: "New" }],
    [() => menu.isEnabled(3), "plugin:menu|is_enabled", { rid: 3 }],
    [() => menu.setEnabled(3, false), "plugin:menu|set_enabled", { rid: 3, enabled: false }],
    [() => menu.isChecked(3), "plugin:menu|is_checked", { rid: 3 }],
    [() => menu.setChecked(3, true), "plugin:menu|set_checked", { rid: 3, checked: true }],
    [() => menu.setAccelerator(3), "plugin:menu|set_accelerator", { rid: 3, accelerator: null }],
    [() => menu.setIcon(3, 9), "plugin:menu|set_icon", { rid: 3, icon: 9 }],
    [() => menu.popup(1), "plugin:menu|popup", { rid: 1, at: null, window: null }],
    [() => menu.popup(1, { at: { x: 5, y: 6 } }), "plugin:menu|popup", { rid: 1, at: { x: 5, y: 6 }, window: null }],
    [() => menu.setAsWindowMenu(1), "plugin:menu|set_as_window_menu", { rid: 1, window: null }],
    [() => menu.setAsWindowMenu(null, "main"), "plugin:menu|set_as_window_menu", { rid: null, window: "main" }],
    [() => menu.setAsAppMenu(1), "plugin:menu|set_as_app_menu", { rid: 1 }],
    [() => menu.setAsHelpMenuForNSApp(1), "plugin:menu|set_as_help_menu_for_nsapp", { rid: 1 }],
    [() => menu.setAsWindowsMenuForNSApp(1), "plugin:menu|set_as_windows_menu_for_nsapp", { rid: 1 }],
    [() => menu.close(1), "plugin:resources|close", { rid: 1 }],
    [() => tray.create({ id: "t", tooltip: "x" }), "plugin:tray|new", { id: "t", tooltip: "x" }],
    [() => tray.getById("t"), "plugin:tray|get_by_id", { id: "t" }],
    [() => tray.removeById("t"), "plugin:tray|remove_by_id", { id: "t" }],
    [() => tray.setIcon(4), "plugin:tray|set_icon", { rid: 4, icon: null }],
    [() => tray.setIconAsTemplate(4, true), "plugin:tray|set_icon_as_template", { rid: 4, asTemplate: true }],
    [() => tray.setIconWithAsTemplate(4, 9, false), "plugin:tray|set_icon_with_as_template",
      { rid: 4, icon: 9, asTemplate: false }],
    [() => tray.setMenu(4, 1), "plugin:tray|set_menu", { rid: 4, menu: 1 }],
    [() => tray.setShowMenuOnLeftClick(4, false), "plugin:tray|set_show_menu_on_left_click", { rid: 4, onLeft: false }],
    [() => tray.setTempDirPath(4, "/tmp"), "plugin:tray|set_temp_dir_path", { rid: 4, path: "/tmp" }],
    [() => tray.setTitle(4), "plugin:tray|set_title", { rid: 4, title: null }],
    [() => tray.setTooltip(4, "Tip"), "plugin:tray|set_tooltip", { rid: 4, tooltip: "Tip" }],
    [() => tray.setVisible(4, false), "plugin:tray|set_visible", { rid: 4, visible: false }],
    [() => tray.close(4), "plugin:resources|close", { rid: 4 }],
  ];
  for (const [call, cmd, args] of cases) {
    calls.length = 0;
    await call();
    assert.deepEqual(calls, [{ cmd, args }], cmd);
  }
});

test("activations and tray clicks reach their handlers with the payload alone", async () => {
  const items = [];
  const clicks = [];
  await kestrin.onMenuItem((item) => items.push(item));
  await kestrin.onTrayEvent((event) => clicks.push(event));
  assert.deepEqual(calls.map((c) => c.args.event), ["menu://item-activated", "tray://event"]);
  globalThis.__KESTRIN_INTERNALS__.deliver("menu://item-activated", { id: "save", rid: 3 });
  globalThis.__KESTRIN_INTERNALS__.deliver("tray://event", { id: "t", rid: 4, type: "Click", button: "Left" });
  assert.deepEqual(items, [{ id: "save", rid: 3 }]);
  assert.deepEqual(clicks, [{ id: "t", rid: 4, type: "Click", button: "Left" }]);
});
