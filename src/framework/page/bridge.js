// Page side of the page-call bridge, injected at document start into the top frame of every web
// view. The run's key stays in this closure: frames and later scripts cannot read it, and a call
// that does not carry it is dropped by the shell. What the bridge uses of the page's globals
// (JSON, Promise, Function.prototype ...) is taken here, before any page script runs, so a page
// that replaces them later never sees the key nor the messages that carry it.
(function () {
  "use strict";
  if (window.__KESTRIN_INTERNALS__) return;
  const key = "@BRIDGE_KEY@";
  const handler = window.webkit.messageHandlers.kestrin;
  const apply = Reflect.apply;
  const postMessage = handler.postMessage;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const then = Promise.prototype.then;
  const reject = Promise.reject.bind(Promise);
  const toText = String;
  const Failure = Error;
  const setTimer = setTimeout;
  const freeze = Object.freeze;
  const defineProperty = Object.defineProperty;
  const { get: mapGet, set: mapSet, delete: mapDelete } = Map.prototype;
  const callbacks = new Map();
  let next_id = 1;
  let asking = false;

  // The shell answers [true, value] or [false, error text].
  function settle(answer) {
    const parsed = apply(parse, JSON, [answer]);
    if (parsed[0] !== true) throw new Failure(parsed[1]);
    return parsed[1];
  }

  function invoke(cmd, args) {
    let message;
    try {
      // Only the arguments pass through the serializer: a toJSON of the page's sees nothing else.
      let text = args === undefined ? "{}" : apply(stringify, JSON, [args]);
      if (text === undefined) text = "null";
      // One text, put together here from texts only: no object of the page's is consulted. The
      // name travels as JSON text too: a lone surrogate in it is then an escape, which the shell
      // reads as U+FFFD, instead of a character the platform's conversion would cut off.
      message = '{"key":"' + key + '","cmd":' + apply(stringify, JSON, [toText(cmd)]) + ',"args":' + text + "}";
    } catch (e) {
      return reject(new Failure("arguments are not serializable: " + e.message));
    }
    return apply(then, apply(postMessage, handler, [message]), [settle]);
  }

  function transformCallback(callback, once) {
    // A page asks for its events once it has something to call with them: a page that never
    // listens keeps no request open.
    if (!asking) {
      asking = true;
      requestEvents();
    }
    const id = next_id++;
    apply(mapSet, callbacks, [id, { callback, once: !!once }]);
    return id;
  }

  function unregisterCallback(id) {
    apply(mapDelete, callbacks, [id]);
  }

  // Called by the shell to deliver events.
  function runCallback(id, data) {
    const entry = apply(mapGet, callbacks, [id]);
    if (!entry) return;
    if (entry.once) apply(mapDelete, callbacks, [id]);
    try {
      entry.callback(data);
    } catch (e) {
      setTimer(() => { throw e; });
    }
  }

  // Called by the shell with every listener of this page that an event reaches, [handler, id]
  // each, in the order they listened.
  function runCallbacks(event, payload, listeners) {
    for (let i = 0; i < listeners.length; i++) runCallback(listeners[i][0], { event, id: listeners[i][1], payload });
  }

  // The page's events come as data: the answer to a standing request is the JSON text of every
  // event due since the last answer, [[event, payload, listeners], ...] in order. The next
  // request goes out before any callback runs, so a call a callback makes reaches the shell
  // after it, and events it causes come with the next answer.
  const eventsRequest = '{"events":"' + key + '"}';
  function requestEvents() {
    apply(then, apply(postMessage, handler, [eventsRequest]), [deliverEvents, ignore]);
  }
  function deliverEvents(answer) {
    if (typeof answer !== "string") return;  // the shell let the request go: the page is leaving
    requestEvents();
    const events = apply(parse, JSON, [answer]);
    for (let i = 0; i < events.length; i++) runCallbacks(events[i][0], events[i][1], events[i][2]);
  }
  function ignore() {}

  defineProperty(window, "__KESTRIN_INTERNALS__", {
    value: freeze({ invoke, transformCallback, unregisterCallback, runCallback, runCallbacks }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
