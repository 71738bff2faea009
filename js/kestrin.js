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
