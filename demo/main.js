import {
  invoke, showMain, hideQuick, getName, getVersion, getIdentifier,
  startSignIn, cancelSignIn, onSignInUrl, onSignInInvalidUrl, inShell,
  menu, tray, onMenuItem, onTrayEvent,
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

// Menus and a tray icon: every activation and click is shown in the answers below.
onMenuItem((item) => show("menu item", JSON.stringify(item))).catch(() => {});
onTrayEvent((event) => show("tray", JSON.stringify(event))).catch(() => {});
let siteMenu = null;
const caseMenu = () => [
  { text: "Case", items: [
    { id: "open-case", text: "Open case…", accelerator: "CmdOrCtrl+O" },
    { id: "reviewed", text: "Reviewed", checked: false },
    { kind: "Separator" },
    { predefined: "CloseWindow" },
  ] },
  { text: "Edit", items: [{ predefined: "Copy" }, { predefined: "Paste" }, { predefined: "SelectAll" }] },
];
document.getElementById("site-menu").addEventListener("click", () => call("site menu", (async () => {
  siteMenu = siteMenu ?? (await menu.create(caseMenu())).rid;
  return menu.setAsWindowMenu(siteMenu);
})()));
document.getElementById("standard-menu").addEventListener("click", () =>
  call("standard menu", menu.setAsWindowMenu(null)));
document.getElementById("popup-menu").addEventListener("click", (e) => call("popup", (async () => {
  const popup = await menu.create([{ id: "annotate", text: "Annotate" }, { id: "measure", text: "Measure" }]);
  return menu.popup(popup.rid, { at: { x: e.clientX, y: e.clientY } });
})()));
let trayIcon = null;
document.getElementById("tray-icon").addEventListener("click", () => call("tray icon", (async () => {
  if (trayIcon) return trayIcon;
  // A 16x16 teal square.
  const rgba = Array.from({ length: 16 * 16 }, () => [0, 128, 128, 255]).flat();
  const icon = await invoke("plugin:image|new", { rgba, width: 16, height: 16 });
  const trayMenu = await menu.create([{ id: "show", text: "Show Kestrin" }, { predefined: "Quit" }]);
  trayIcon = await tray.create({ id: "demo", icon, tooltip: "Kestrin demo", title: "Kestrin", menu: trayMenu.rid });
  return trayIcon;
})()));
document.getElementById("tray-remove").addEventListener("click", () => call("tray remove", (async () => {
  trayIcon = null;
  return tray.removeById("demo");
})()));
