import { listen, hideQuick } from "/js/kestrin.js";

const last = document.getElementById("last");
const events = document.getElementById("events");
for (const name of ["quick:toggle", "quick:tap", "quick:hold", "quick:release", "quick:cancel"]) {
  listen(name, (event) => {
    const at = new Date().toLocaleTimeString();
    last.textContent = `${at}  ${event.event}`;
    const item = document.createElement("li");
    item.textContent = last.textContent;
    events.prepend(item);
  }).catch((e) => { last.textContent = "cannot listen: " + e.message; });
}
document.getElementById("hide").addEventListener("click", () => hideQuick());
