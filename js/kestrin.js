// The site's client for the Kestrin shell: page calls, events, and helpers for the shell's own
// commands, the opener and the loopback sign-in relay.
//
// Everything goes through the bridge the shell injects at document start
// (window.__KESTRIN_INTERNALS__). It is looked up on each call, not at import, so the module can
// be loaded anywhere; outside the shell every call rejects.

const EVENT_LISTEN = "plugin:event|listen";
const EVENT_UNLISTEN = "plugin:event|unlisten";

function bridge() {
  const internals = globalThis.__KESTRIN_INTERNALS__;
  if (!internals) throw new Error("not running inside the Kestrin shell");
  return internals;
}

/** Whether the page runs inside the shell. */
export function inShell() {
  return Boolean(globalThis.__KESTRIN_INTERNALS__);
}

/**
 * Calls a command: a shell command ("show_main") or a service command ("plugin:window|title").
 * Resolves with the command's answer; rejects with the shell's error text.
 */
export async function invoke(cmd, args = {}) {
  return bridge().invoke(cmd, args);
}

// --- events --------------------------------------------------------------------------------

function toTarget(target) {
  if (target === undefined || target === null) return { kind: "Any" };
  if (typeof target === "string") return { kind: "WebviewWindow", label: target };
  return target;
}

// Event id -> callback id, so that unlisten() can drop the page-side callback too.
const callbacks = new Map();

async function register(event, handler, target, once) {
  if (typeof handler !== "function") throw new TypeError("handler must be a function");
  const internals = bridge();
  let eventId;
  let removed = false;
  const remove = async () => {
    if (removed) return;
    removed = true;
    // Before the id is known there is nothing to name; registration finishes the removal.
    if (eventId !== undefined) await unlisten(event, eventId);
  };
  const callback = (message) => {
    if (removed) return;
    if (once) remove().catch(() => {});
    handler(message);
  };
  const handlerId = internals.transformCallback(callback, once);
  try {
    const args = { event, target: toTarget(target), handler: handlerId };
    eventId = await internals.invoke(EVENT_LISTEN, args);
  } catch (error) {
    internals.unregisterCallback(handlerId);
    throw error;
  }
  callbacks.set(eventId, handlerId);
  // A once-listener whose event arrived before the registration's answer.
  if (removed) unlisten(event, eventId).catch(() => {});
  return remove;
}

/**
 * Calls `handler({event, id, payload})` for each `event` that reaches this page, until the
 * returned function is called. `target` narrows it to events sent to that window label (or a
 * {kind, label} target); by default events sent to any target are taken.
 */
export function listen(event, handler, { target } = {}) {
  return register(event, handler, target, false);
}

/** As listen, for the first such event only. */
export function once(event, handler, { target } = {}) {
  return register(event, handler, target, true);
}

/** Stops the listener with this event id (the `id` a handler receives). */
export async function unlisten(event, eventId) {
  const internals = bridge();
  const handlerId = callbacks.get(eventId);
  callbacks.delete(eventId);
  // The page-side callback goes first, so an event already on its way finds no handler.
  if (handlerId !== undefined) internals.unregisterCallback(handlerId);
  await internals.invoke(EVENT_UNLISTEN, { event, eventId });
}

/** Sends `event` with `payload` to every page that listens for it. */
export async function emit(event, payload = null) {
  await invoke("plugin:event|emit", { event, payload });
}

/** Sends `event` with `payload` to the pages of the windows labelled `target`. */
export async function emitTo(target, event, payload = null) {
  const to = typeof target === "string" ? { kind: "WebviewWindow", label: target } : target;
  await invoke("plugin:event|emit_to", { target: to, event, payload });
}

// --- the shell's own commands and the opener ------------------------------------------------

/** Brings the main window back and forward. */
export async function showMain() {
  await invoke("show_main");
}

/** Hides the quick panel. */
export async function hideQuick() {
  await invoke("hide_quick");
}

/**
 * Opens `url` in the user's default browser (or application). Only the outside addresses the
 * shell allows open; others reject with "Not allowed to open url <url>".
 */
export async function openUrl(url, program) {
  const args = { url: String(url) };
  if (program !== undefined) args.with = program;
  await invoke("plugin:opener|open_url", args);
}

// --- application queries -------------------------------------------------------------------

export const getName = () => invoke("plugin:app|name");
export const getVersion = () => invoke("plugin:app|version");
export const getIdentifier = () => invoke("plugin:app|identifier");
export const getFrameworkVersion = () => invoke("plugin:app|framework_version");

// --- loopback sign-in relay ----------------------------------------------------------------

/**
 * Starts a loopback listener for a sign-in in the default browser; resolves with its port.
 * `config`: {ports?: number[], response?: string, redirect_uri?: string}.
 */
export function startSignIn(config = null) {
  return invoke("plugin:oauth|start", { config });
}

/** Stops the listener on `port`. */
export async function cancelSignIn(port) {
  await invoke("plugin:oauth|cancel", { port });
}

/** Calls `handler(url)` with each address a sign-in listener captured. */
export function onSignInUrl(handler) {
  return listen("oauth://url", (message) => handler(message.payload));
}

/** Calls `handler(error)` with the parser's error text for each captured address that does not
 * parse. */
export function onSignInInvalidUrl(handler) {
  return listen("oauth://invalid-url", (message) => handler(message.payload));
}

// --- menus ---------------------------------------------------------------------------------

/** The event an activated menu item sends to the page that made it: {id, rid[, checked]}. */
export const MENU_ITEM_ACTIVATED = "menu://item-activated";
/** The event a click on a tray icon sends: {id, rid, type, button?, x?, y?, delta?, orientation?}. */
export const TRAY_EVENT = "tray://event";

const menuCall = (command, args = {}) => invoke(`plugin:menu|${command}`, args);
const trayCall = (command, args = {}) => invoke(`plugin:tray|${command}`, args);
const asList = (items) => (Array.isArray(items) ? items : [items]);

/**
 * Menus made by the page, held by the shell under resource ids (`rid`). Items are descriptions
 * ({kind?, id?, text?, accelerator?, enabled?, checked?, predefined?, icon?, items?}) or the rid of
 * an item in no menu. Each activation of an item sends MENU_ITEM_ACTIVATED with the item's id.
 */
export const menu = {
  /** A new menu with these items; resolves with {rid, id}. */
  create: (items = [], options = {}) => menuCall("new", { ...options, kind: "Menu", items }),
  /** A single item, submenu or separator, free to be put in a menu; resolves with {rid, id}. */
  createItem: (description) => menuCall("new", { kind: "MenuItem", ...description }),
  /** The standard menu's contents as a new menu; resolves with {rid, id}. */
  createDefault: () => menuCall("create_default"),
  append: (rid, items) => menuCall("append", { rid, items: asList(items) }),
  prepend: (rid, items) => menuCall("prepend", { rid, items: asList(items) }),
  insert: (rid, items, position) => menuCall("insert", { rid, items: asList(items), position }),
  remove: (rid, item) => menuCall("remove", { rid, item }),
  /** Resolves with the removed item's description, or null past the end. */
  removeAt: (rid, position) => menuCall("remove_at", { rid, position }),
  /** The menu's items, described, submenus with their own items. */
  items: (rid) => menuCall("items", { rid }),
  /** The first item with this id anywhere in the menu, described, or null. */
  get: (rid, id) => menuCall("get", { rid, id }),
  text: (rid) => menuCall("text", { rid }),
  setText: (rid, text) => menuCall("set_text", { rid, text }),
  isEnabled: (rid) => menuCall("is_enabled", { rid }),
  setEnabled: (rid, enabled) => menuCall("set_enabled", { rid, enabled }),
  isChecked: (rid) => menuCall("is_checked", { rid }),
  setChecked: (rid, checked) => menuCall("set_checked", { rid, checked }),
  setAccelerator: (rid, accelerator) => menuCall("set_accelerator", { rid, accelerator: accelerator ?? null }),
  /** `icon`: an image's rid (plugin:image), or null. */
  setIcon: (rid, icon) => menuCall("set_icon", { rid, icon: icon ?? null }),
  /** At {x, y} in the window's page, or at the pointer; `window` defaults to the caller's. */
  popup: (rid, { at, window } = {}) => menuCall("popup", { rid, at: at ?? null, window: window ?? null }),
  /** The window's menu bar becomes this menu; null brings the standard menu back. */
  setAsWindowMenu: (rid, window) => menuCall("set_as_window_menu", { rid, window: window ?? null }),
  /** On Linux, the main window's menu bar. */
  setAsAppMenu: (rid) => menuCall("set_as_app_menu", { rid }),
  /** macOS only; accepted and without effect elsewhere. */
  setAsHelpMenuForNSApp: (rid) => menuCall("set_as_help_menu_for_nsapp", { rid }),
  /** macOS only; accepted and without effect elsewhere. */
  setAsWindowsMenuForNSApp: (rid) => menuCall("set_as_windows_menu_for_nsapp", { rid }),
  /** Frees the menu or item and everything in it; a menu bar it was gives way to the standard one. */
  close: (rid) => invoke("plugin:resources|close", { rid }),
};

/** Calls `handler({id, rid, checked?})` for each activated menu item of this page's menus. */
export function onMenuItem(handler) {
  return listen(MENU_ITEM_ACTIVATED, (message) => handler(message.payload));
}

// --- tray icons ----------------------------------------------------------------------------

/** Tray icons made by the page, under resource ids; clicks send TRAY_EVENT. */
export const tray = {
  /** options: {id?, icon?, tooltip?, title?, menu?, iconAsTemplate?, showMenuOnLeftClick?,
   * tempDirPath?}; resolves with {rid, id}. */
  create: (options = {}) => trayCall("new", options),
  /** The icon's rid, or null. */
  getById: (id) => trayCall("get_by_id", { id }),
  /** Whether an icon with this id was there to remove. */
  removeById: (id) => trayCall("remove_by_id", { id }),
  setIcon: (rid, icon) => trayCall("set_icon", { rid, icon: icon ?? null }),
  setIconAsTemplate: (rid, asTemplate) => trayCall("set_icon_as_template", { rid, asTemplate }),
  setIconWithAsTemplate: (rid, icon, asTemplate) =>
    trayCall("set_icon_with_as_template", { rid, icon: icon ?? null, asTemplate }),
  setMenu: (rid, menuRid) => trayCall("set_menu", { rid, menu: menuRid ?? null }),
  setShowMenuOnLeftClick: (rid, onLeft) => trayCall("set_show_menu_on_left_click", { rid, onLeft }),
  setTempDirPath: (rid, path) => trayCall("set_temp_dir_path", { rid, path: path ?? null }),
  setTitle: (rid, title) => trayCall("set_title", { rid, title: title ?? null }),
  setTooltip: (rid, tooltip) => trayCall("set_tooltip", { rid, tooltip: tooltip ?? null }),
  setVisible: (rid, visible) => trayCall("set_visible", { rid, visible }),
  close: (rid) => invoke("plugin:resources|close", { rid }),
};

/** Calls `handler(event)` for each click or scroll on this page's tray icons. */
export function onTrayEvent(handler) {
  return listen(TRAY_EVENT, (message) => handler(message.payload));
}
