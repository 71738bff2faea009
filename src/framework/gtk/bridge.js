// Page side of the page-call bridge, injected at document start into the top frame of every web
// view. The run's key stays in this closure: frames and later scripts cannot read it, and a call
// that does not carry it is dropped by the shell.
(function () {
  "use strict";
  if (window.__KESTRIN_INTERNALS__) return;
  const key = "@BRIDGE_KEY@";
  const handler = window.webkit.messageHandlers.kestrin;
  const post = handler.postMessage.bind(handler);
  const callbacks = new Map();
  let next_id = 1;

  function invoke(cmd, args) {
    let payload;
    try {
      payload = JSON.stringify({ cmd: String(cmd), args: args === undefined ? {} : args, key });
    } catch (e) {
      return Promise.reject(new Error("arguments are not serializable: " + e.message));
    }
    return post(payload).then((answer) => JSON.parse(answer));
  }

  function transformCallback(callback, once) {
    const id = next_id++;
    callbacks.set(id, { callback, once: !!once });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  // Called by the shell to deliver events.
  function runCallback(id, data) {
    const entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    try {
      entry.callback(data);
    } catch (e) {
      setTimeout(() => { throw e; });
    }
  }

  Object.defineProperty(window, "__KESTRIN_INTERNALS__", {
    value: Object.freeze({ invoke, transformCallback, unregisterCallback, runCallback }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
