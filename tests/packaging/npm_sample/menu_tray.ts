// A site menu in the main window's bar, a popup, and a tray icon whose clicks and menu reach
// the page.
import {
  MENU_ITEM_ACTIVATED,
  TRAY_EVENT,
  menu,
  onMenuItem,
  onTrayEvent,
  tray,
  type MenuItemActivated,
  type MenuItemDescription,
  type MenuItemInfo,
  type MenuKind,
  type PredefinedItem,
  type Resource,
  type TrayEvent,
  type TrayOptions,
} from "@corvanta/kestrin-shell";

export async function reportMenu(onChoice: (id: string) => void): Promise<Resource> {
  const copy: PredefinedItem = "Copy";
  const kind: MenuKind = "Check";
  const items: MenuItemDescription[] = [
    { id: "new-report", text: "New report", accelerator: "CmdOrCtrl+N" },
    { kind, id: "draft", text: "Show drafts", checked: true },
    { kind: "Separator" },
    { kind: "Predefined", predefined: copy },
    { text: "Export", items: [{ id: "pdf", text: "As PDF" }] },
  ];
  const bar = await menu.create([await menu.createItem({ text: "Reports", items })]);
  await menu.setAsWindowMenu(bar.rid);
  await menu.setAsAppMenu(null);
  const listed: MenuItemInfo[] = await menu.items(bar.rid);
  const found: MenuItemInfo | null = await menu.get(bar.rid, "draft");
  if (found && listed.length > 0) await menu.setChecked(found.rid, !(await menu.isChecked(found.rid)));
  await onMenuItem((item: MenuItemActivated) => onChoice(item.checked === undefined ? item.id : `${item.id}:${item.checked}`));
  return bar;
}

export async function contextMenu(x: number, y: number): Promise<void> {
  const popup = await menu.createDefault();
  await menu.popup(popup.rid, { at: { x, y } });
  await menu.close(popup.rid);
}

export async function trayIcon(onEvent: (text: string) => void): Promise<number> {
  const options: TrayOptions = { id: "kestrin", tooltip: "Kestrin", title: "Kestrin", showMenuOnLeftClick: false };
  const icon = await tray.create(options);
  await tray.setTooltip(icon.rid, "2 reports waiting");
  await onTrayEvent((event: TrayEvent) => onEvent(event.type === "Click" ? event.button : `${event.delta}`));
  const names: string[] = [MENU_ITEM_ACTIVATED, TRAY_EVENT];
  void names;
  return (await tray.getById("kestrin")) ?? icon.rid;
}

export function wrongUses(): void {
  // @ts-expect-error: predefined items are named, not free text
  const bad: PredefinedItem = "Print";
  // @ts-expect-error: a click names its button
  const click: TrayEvent = { id: "x", rid: 1, type: "Click", x: 0, y: 0 };
  void bad;
  void click;
}
