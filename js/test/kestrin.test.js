import { test, beforeEach, afterEach } from "node:test";
import assert from "node:assert/strict";

import * as kestrin from "../kestrin.js";

// A stand-in for the shell: the page-side bridge's callback registry, plus a native side that
// records calls, answers them from a table, and keeps the event listeners registered with it.

function installFakeBridge() {
  const calls = [];
  const answers = new Map();  // cmd -> (args) => answer, or throws for a rejection
  const callbacks = new Map();
  const listeners = new Map();  // event id -> {event, target, handler}
  let nextCallback = 1;
  let nextEvent = 100;

  const native = {
    "plugin:event|listen": ({ event, target, handler }) => {
      const id = nextEvent++;
      listeners.set(id, { event, target, handler });
      return id;
    },
    "plugin:event|unlisten": ({ eventId }) => {
      listeners.delete(eventId);
      return null;
    },
  };

  const internals = {
    invoke(cmd, args) {
      calls.push({ cmd, args: structuredClone(args) });
      const answer = answers.get(cmd) ?? native[cmd];
      if (!answer) return Promise.reject(new Error(`Command ${cmd} not allowed by ACL`));
      try {
        return Promise.resolve(answer(args));
      } catch (error) {
        return Promise.reject(error);
      }
    },
    transformCallback(callback, once) {
      const id = nextCallback++;
      callbacks.set(id, { callback, once: !!once });
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
    runCallback(id, data) {
      const entry = callbacks.get(id);
      if (!entry) return;
      if (entry.once) callbacks.delete(id);
      entry.callback(data);
    },
  };
  globalThis.__KESTRIN_INTERNALS__ = internals;

  return {
    calls,
    callbacks,
    listeners,
    answer(cmd, fn) {
      answers.set(cmd, fn);
    },
    // Delivers `event` to every listener registered for it, as the shell would to one page.
    deliver(event, payload) {
      for (const [id, l] of listeners) {
        if (l.event === event) internals.runCallback(l.handler, { event, id, payload });
      }
    },
    remove() {
      delete globalThis.__KESTRIN_INTERNALS__;
    },
  };
}

let shell;
beforeEach(() => {
  shell = installFakeBridge();
});
afterEach(() => {
  shell.remove();
});

const nextTick = () => new Promise((resolve) => setImmediate(resolve));

test("each helper sends its command with the arguments the shell expects", async () => {
  const cases = [
    [() => kestrin.invoke("show_main"), "show_main", {}],
    [() => kestrin.invoke("plugin:window|title", { label: "main" }), "plugin:window|title", { label: "main" }],
    [() => kestrin.showMain(), "show_main", {}],
    [() => kestrin.hideQuick(), "hide_quick", {}],
    [() => kestrin.openUrl("https://doi.org/10.1/2"), "plugin:opener|open_url", { url: "https://doi.org/10.1/2" }],
    [() => kestrin.openUrl(new URL("https://doi.org/x")), "plugin:opener|open_url", { url: "https://doi.org/x" }],
    [() => kestrin.openUrl("https://doi.org/x", "firefox"), "plugin:opener|open_url", { url: "https://doi.org/x", with: "firefox" }],
    [() => kestrin.getName(), "plugin:app|name", {}],
    [() => kestrin.getVersion(), "plugin:app|version", {}],
    [() => kestrin.getIdentifier(), "plugin:app|identifier", {}],
    [() => kestrin.getFrameworkVersion(), "plugin:app|framework_version", {}],
    [() => kestrin.startSignIn({ ports: [8000, 8001] }), "plugin:oauth|start", { config: { ports: [8000, 8001] } }],
    [() => kestrin.startSignIn(), "plugin:oauth|start", { config: null }],
    [() => kestrin.cancelSignIn(8000), "plugin:oauth|cancel", { port: 8000 }],
    [() => kestrin.emit("saved", { id: 3 }), "plugin:event|emit", { event: "saved", payload: { id: 3 } }],
    [() => kestrin.emit("saved"), "plugin:event|emit", { event: "saved", payload: null }],
    [() => kestrin.emitTo("quick", "quick:tap"), "plugin:event|emit_to",
      { target: { kind: "WebviewWindow", label: "quick" }, event: "quick:tap", payload: null }],
    [() => kestrin.emitTo({ kind: "Any" }, "x", 1), "plugin:event|emit_to", { target: { kind: "Any" }, event: "x", payload: 1 }],
  ];
  for (const [call, cmd, args] of cases) {
    shell.answer(cmd, () => null);
    shell.calls.length = 0;
    await call();
    assert.deepEqual(shell.calls, [{ cmd, args }], cmd);
  }
});

test("answers and rejections come back unchanged", async () => {
  shell.answer("plugin:app|version", () => "0.1.0");
  shell.answer("plugin:oauth|start", () => 49152);
  shell.answer("plugin:opener|open_url", ({ url }) => {
    throw new Error(`Not allowed to open url ${url}`);
  });
  assert.equal(await kestrin.getVersion(), "0.1.0");
  assert.equal(await kestrin.startSignIn(), 49152);
  await assert.rejects(kestrin.openUrl("mailto:a@b"), { message: "Not allowed to open url mailto:a@b" });
  await assert.rejects(kestrin.invoke("plugin:window|hide"), { message: "Command plugin:window|hide not allowed by ACL" });
});

test("outside the shell every call rejects and nothing throws synchronously", async () => {
  shell.remove();
  await assert.rejects(kestrin.invoke("show_main"), /not running inside the Kestrin shell/);
  await assert.rejects(kestrin.listen("x", () => {}), /not running inside the Kestrin shell/);
  assert.equal(kestrin.inShell(), false);
});

test("listen registers a callback, delivers events to it, and unlistens once", async () => {
  const seen = [];
  const stop = await kestrin.listen("quick:tap", (e) => seen.push(e));
  const [registration] = shell.calls;
  assert.equal(registration.cmd, "plugin:event|listen");
  assert.deepEqual(registration.args.target, { kind: "Any" });
  assert.equal(registration.args.event, "quick:tap");
  assert.ok(shell.callbacks.has(registration.args.handler));
  const [eventId] = shell.listeners.keys();

  shell.deliver("quick:tap", null);
  shell.deliver("quick:hold", null);
  shell.deliver("quick:tap", { n: 2 });
  assert.deepEqual(seen, [
    { event: "quick:tap", id: eventId, payload: null },
    { event: "quick:tap", id: eventId, payload: { n: 2 } },
  ]);

  await stop();
  await stop();
  assert.deepEqual(shell.calls.slice(1), [{ cmd: "plugin:event|unlisten", args: { event: "quick:tap", eventId } }]);
  assert.equal(shell.callbacks.size, 0, "the page-side callback is gone");
  shell.deliver("quick:tap", null);
  assert.equal(seen.length, 2);
});

test("listen's target: a label, a target object, or any", async () => {
  const targets = [
    [{ target: "quick" }, { kind: "WebviewWindow", label: "quick" }],
    [{ target: { kind: "WebviewWindow", label: "main" } }, { kind: "WebviewWindow", label: "main" }],
    [{}, { kind: "Any" }],
    [undefined, { kind: "Any" }],
  ];
  for (const [options, expected] of targets) {
    shell.calls.length = 0;
    await kestrin.listen("e", () => {}, options);
    assert.deepEqual(shell.calls[0].args.target, expected);
  }
});

test("unlisten by the id a handler received stops that listener only", async () => {
  const seen = [];
  await kestrin.listen("oauth://url", (e) => seen.push(["a", e.payload]));
  await kestrin.listen("oauth://url", (e) => seen.push(["b", e.payload]));
  shell.deliver("oauth://url", "http://127.0.0.1:1/?code=1");
  const idOfA = [...shell.listeners.keys()][0];
  await kestrin.unlisten("oauth://url", idOfA);
  shell.deliver("oauth://url", "http://127.0.0.1:1/?code=2");
  assert.deepEqual(seen, [["a", "http://127.0.0.1:1/?code=1"], ["b", "http://127.0.0.1:1/?code=1"], ["b", "http://127.0.0.1:1/?code=2"]]);
});

test("once calls its handler for the first event only and unlistens natively", async () => {
  const seen = [];
  await kestrin.once("quick:release", (e) => seen.push(e.payload));
  const [eventId] = shell.listeners.keys();
  shell.deliver("quick:release", 1);
  shell.deliver("quick:release", 2);
  await nextTick();
  assert.deepEqual(seen, [1]);
  assert.deepEqual(shell.calls.at(-1), { cmd: "plugin:event|unlisten", args: { event: "quick:release", eventId } });
  assert.equal(shell.listeners.size, 0);
});

test("once whose event arrives before the registration is answered still unlistens", async () => {
  const seen = [];
  const register = (args) => {
    const id = 7;
    shell.listeners.set(id, { ...args });
    shell.deliver(args.event, "early");  // the shell delivers before its answer reaches the page
    return id;
  };
  shell.answer("plugin:event|listen", register);
  await kestrin.once("quick:tap", (e) => seen.push(e.payload));
  await nextTick();
  shell.deliver("quick:tap", "late");
  assert.deepEqual(seen, ["early"]);
  assert.deepEqual(shell.calls.at(-1), { cmd: "plugin:event|unlisten", args: { event: "quick:tap", eventId: 7 } });
});

test("a refused registration leaves no callback behind", async () => {
  shell.answer("plugin:event|listen", () => {
    throw new Error("Command plugin:event|listen not allowed by ACL");
  });
  await assert.rejects(kestrin.listen("quick:tap", () => {}), /not allowed by ACL/);
  assert.equal(shell.callbacks.size, 0);
  await assert.rejects(kestrin.listen("quick:tap", "not a function"), TypeError);
});

test("sign-in events hand the payload text to their handlers", async () => {
  const urls = [];
  const errors = [];
  const stopUrl = await kestrin.onSignInUrl((url) => urls.push(url));
  await kestrin.onSignInInvalidUrl((error) => errors.push(error));
  assert.deepEqual(shell.calls.map((c) => c.args.event), ["oauth://url", "oauth://invalid-url"]);
  shell.deliver("oauth://url", "http://127.0.0.1:49152/cb?code=x");
  shell.deliver("oauth://invalid-url", "empty host");
  await stopUrl();
  shell.deliver("oauth://url", "http://127.0.0.1:49152/cb?code=y");
  assert.deepEqual(urls, ["http://127.0.0.1:49152/cb?code=x"]);
  assert.deepEqual(errors, ["empty host"]);
});
