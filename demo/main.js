import {
  invoke, showMain, hideQuick, getName, getVersion, getIdentifier,
  startSignIn, cancelSignIn, onSignInUrl, onSignInInvalidUrl, inShell,
} from "/js/kestrin.js";

const log = document.getElementById("log");
function show(what, value) {
  const item = document.createElement("li");
  item.textContent = `${new Date().toLocaleTimeString()}  ${what} → ${value}`;
  log.prepend(item);
}
async function call(what, promise) {
  try {
    show(what, JSON.stringify(await promise));
  } catch (e) {
    show(what, "error: " + (e && e.message ? e.message : e));
  }
}

if (!inShell()) show("shell", "not running inside the Kestrin shell");

for (const button of document.querySelectorAll("[data-call]")) {
  button.addEventListener("click", () => call(button.dataset.call, invoke(button.dataset.call)));
}
document.getElementById("identity").addEventListener("click", () =>
  call("name, version, identifier", Promise.all([getName(), getVersion(), getIdentifier()])));
document.getElementById("title").addEventListener("click", () =>
  call("plugin:window|title", invoke("plugin:window|title")));

// A report built in the page, saved through a blob address.
document.getElementById("report").addEventListener("click", () => {
  const text = "Kestrin demo report";
  const pdf = [
    "%PDF-1.4",
    "1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj",
    "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj",
    "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]/Contents 4 0 R/Resources<</Font<</F1 5 0 R>>>>>>endobj",
    `4 0 obj<</Length ${text.length + 36}>>stream\nBT /F1 24 Tf 72 760 Td (${text}) Tj ET\nendstream endobj`,
    "5 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>endobj",
    "trailer<</Root 1 0 R>>",
    "%%EOF",
  ].join("\n");
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([pdf], { type: "application/pdf" }));
  link.download = "report.pdf";
  link.click();
  show("report", "saved as report.pdf (or a free numbered name) in Downloads");
});

const state = document.getElementById("sign-in-state");
const cancel = document.getElementById("cancel-sign-in");
let port = null;
onSignInUrl((event) => {
  state.textContent = "Signed in: the browser arrived at " + event.payload;
  cancel.disabled = true;
}).catch(() => {});
onSignInInvalidUrl((event) => {
  state.textContent = "The browser arrived with an invalid address: " + event.payload;
  cancel.disabled = true;
}).catch(() => {});
document.getElementById("sign-in").addEventListener("click", async () => {
  try {
    port = await startSignIn();
    state.textContent = `Listening on 127.0.0.1:${port}. Open http://127.0.0.1:${port}/callback?code=demo in your browser.`;
    cancel.disabled = false;
  } catch (e) {
    state.textContent = "Could not start: " + e.message;
  }
});
cancel.addEventListener("click", () => call("cancel", cancelSignIn(port).then(() => {
  cancel.disabled = true;
  state.textContent = "Cancelled.";
  return null;
})));
