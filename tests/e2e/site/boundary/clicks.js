// Reports each click as the page saw it once its own listeners and the shell's had run, and what
// window.open answered.
(function () {
  "use strict";
  for (const type of ["click", "auxclick"]) {
    window.addEventListener(type, (e) => {
      const target = e.target.closest("[id]");
      report({ type, id: target ? target.id : null, prevented: e.defaultPrevented, button: e.button,
               shift: e.shiftKey, ctrl: e.ctrlKey, trusted: e.isTrusted, clientX: e.clientX, clientY: e.clientY });
    });
  }
  window.openWindow = (address) => {
    const opened = window.open(address);
    report({ type: "window.open", address, opened: opened === null ? null : typeof opened });
  };
})();
