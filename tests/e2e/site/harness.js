// Test-site side of the end-to-end harness: reports what the page sees to the test server and
// runs the scripts the test queues for it. It reports facts, never verdicts.
(function () {
  "use strict";
  const page = document.documentElement.dataset.page || location.pathname;
  const AsyncFunction = Object.getPrototypeOf(async function () {}).constructor;

  window.report = (data) =>
    fetch("/report", { method: "POST", body: JSON.stringify(Object.assign({ page }, data)) });
  window.invoke = (cmd, args) => window.__KESTRIN_INTERNALS__.invoke(cmd, args);
  window.events = [];
  window.listen = async (event) => {
    const internals = window.__KESTRIN_INTERNALS__;
    const handler = internals.transformCallback((e) => {
      window.events.push({ event: e.event, payload: e.payload, at: Date.now(), visible: document.visibilityState });
      report({ type: "event", event: e.event, payload: e.payload, visible: document.visibilityState });
    });
    return internals.invoke("plugin:event|listen", { event, target: { kind: "Any" }, handler });
  };

  async function poll() {
    for (;;) {
      let response;
      try {
        response = await fetch("/poll?page=" + encodeURIComponent(page));
      } catch (e) {
        await new Promise((r) => setTimeout(r, 250));
        continue;
      }
      if (response.status !== 200) continue;
      let id, source;
      try {
        ({ id, source } = await response.json());
      } catch (e) {
        continue;  // the body was cut off (a navigation of this page stops its loads)
      }
      let result;
      try {
        const value = await new AsyncFunction(source)();
        result = { id, ok: true, value: value === undefined ? null : value };
      } catch (e) {
        result = { id, ok: false, error: String((e && e.message) || e) };
      }
      // WebKit stops a page's loads when a navigation of it starts (one that is then cancelled
      // or turned into a download included), so the result is sent again until it arrives.
      for (;;) {
        try {
          await fetch("/result", { method: "POST", body: JSON.stringify(result) });
          break;
        } catch (e) {
          await new Promise((r) => setTimeout(r, 250));
        }
      }
    }
  }

  window.addEventListener("load", () => {
    report({
      type: "loaded",
      href: location.href,
      innerWidth: window.innerWidth,
      innerHeight: window.innerHeight,
      bridge: !!window.__KESTRIN_INTERNALS__,
    });
    poll();
  });
})();
