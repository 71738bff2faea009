// Hands qualifying link clicks to the default browser through plugin:opener|open_url instead of
// letting them navigate inside the shell.
(function () {
  "use strict";
  const internals = window.__KESTRIN_INTERNALS__;
  if (!internals) return;
  const protocols = ["http:", "https:", "mailto:", "tel:"];

  function link_of(event) {
    for (const node of event.composedPath()) {
      if (node instanceof Element && node.tagName.toUpperCase() === "A") return node;
    }
    return null;
  }

  function target_of(link) {
    if (link.hasAttribute("target")) return link.getAttribute("target");
    const base = document.querySelector("base[target]");
    return base ? base.getAttribute("target") : "";
  }

  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = link_of(event);
    if (!link || !link.href) return;
    if (!(target_of(link) === "_blank" || event.ctrlKey || event.shiftKey)) return;
    let address;
    try {
      address = new URL(link.href);
    } catch (e) {
      return;
    }
    if (!protocols.includes(address.protocol)) return;
    event.preventDefault();
    internals.invoke("plugin:opener|open_url", { url: address.href }).catch(() => {});
  });
})();
