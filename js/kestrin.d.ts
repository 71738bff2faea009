// Types for kestrin.js, the site's client for the Kestrin shell.

/** Events sent to any target, or only those sent to the windows with one label. */
export type Target = { kind: "Any" } | { kind: "WebviewWindow"; label: string };

/** What a listener receives. */
export interface Event<T> {
  event: string;
  /** The listener's event id, as unlisten() takes it. */
  id: number;
  payload: T;
}

export type EventCallback<T> = (event: Event<T>) => void;
export type UnlistenFn = () => Promise<void>;

export interface ListenOptions {
  /** A window label, or a target; by default events sent to any target. */
  target?: string | Target;
}

/** Whether the page runs inside the shell. */
export function inShell(): boolean;

/** Calls a shell command ("show_main") or a service command ("plugin:window|title"). */
export function invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T>;

export function listen<T = unknown>(
  event: string, handler: EventCallback<T>, options?: ListenOptions): Promise<UnlistenFn>;
export function once<T = unknown>(
  event: string, handler: EventCallback<T>, options?: ListenOptions): Promise<UnlistenFn>;
export function unlisten(event: string, eventId: number): Promise<void>;

export function emit(event: string, payload?: unknown): Promise<void>;
export function emitTo(target: string | Target, event: string, payload?: unknown): Promise<void>;

/** Brings the main window back and forward. */
export function showMain(): Promise<void>;
/** Hides the quick panel. */
export function hideQuick(): Promise<void>;
/** Opens an allowed outside address in the default browser; rejects for any other. */
export function openUrl(url: string | URL, program?: string): Promise<void>;

export function getName(): Promise<string>;
export function getVersion(): Promise<string>;
export function getIdentifier(): Promise<string>;
export function getFrameworkVersion(): Promise<string>;

/** Settings of one sign-in listener; every member is optional. */
export interface SignInConfig {
  /** Ports to try, in order; by default the system picks a free one. */
  ports?: number[];
  /** The page served to the browser once it arrives. */
  response?: string;
  /** Send the browser on to this address instead of serving a page. */
  redirect_uri?: string;
}

/** Starts a loopback listener for a browser sign-in; resolves with its port. */
export function startSignIn(config?: SignInConfig | null): Promise<number>;
export function cancelSignIn(port: number): Promise<void>;
/** The address a listener captured, as text. */
export function onSignInUrl(handler: (url: string) => void): Promise<UnlistenFn>;
/** The parser's error text for a captured address that did not parse. */
export function onSignInInvalidUrl(handler: (error: string) => void): Promise<UnlistenFn>;

// --- menus and tray icons ------------------------------------------------------------------

export const MENU_ITEM_ACTIVATED: "menu://item-activated";
export const TRAY_EVENT: "tray://event";

export type MenuKind = "Menu" | "Submenu" | "MenuItem" | "Check" | "Separator" | "Predefined";
export type PredefinedItem =
  | "Separator" | "Undo" | "Redo" | "Cut" | "Copy" | "Paste" | "SelectAll" | "CloseWindow"
  | "Minimize" | "Maximize" | "Fullscreen" | "Hide" | "Quit" | "About";

/** An item to make; without kind: Submenu with items, Predefined with predefined, Check with
 * checked, else MenuItem. */
export interface MenuItemDescription {
  kind?: MenuKind;
  /** Carried by the item's activation event; defaults to the rid as text. */
  id?: string;
  text?: string;
  /** "CmdOrCtrl+Shift+S", "Alt+F4", "F5", … */
  accelerator?: string | null;
  enabled?: boolean;
  checked?: boolean;
  predefined?: PredefinedItem;
  /** An image's rid (plugin:image). */
  icon?: number | null;
  items?: Array<MenuItemDescription | number>;
}

/** An item as the shell describes it. */
export interface MenuItemInfo {
  rid: number;
  id: string;
  kind: MenuKind;
  text: string;
  enabled: boolean;
  checked?: boolean;
  accelerator?: string;
  predefined?: PredefinedItem;
  icon?: true;
  items?: MenuItemInfo[];
}

export interface Resource {
  rid: number;
  id: string;
}

export interface MenuItemActivated {
  id: string;
  rid: number;
  /** Check items: the state after the activation. */
  checked?: boolean;
}

type Item = MenuItemDescription | number;

export const menu: {
  create(items?: Item[], options?: Omit<MenuItemDescription, "kind" | "items">): Promise<Resource>;
  createItem(description: MenuItemDescription): Promise<Resource>;
  createDefault(): Promise<Resource>;
  append(rid: number, items: Item | Item[]): Promise<null>;
  prepend(rid: number, items: Item | Item[]): Promise<null>;
  insert(rid: number, items: Item | Item[], position: number): Promise<null>;
  remove(rid: number, item: number): Promise<null>;
  removeAt(rid: number, position: number): Promise<MenuItemInfo | null>;
  items(rid: number): Promise<MenuItemInfo[]>;
  get(rid: number, id: string): Promise<MenuItemInfo | null>;
  text(rid: number): Promise<string>;
  setText(rid: number, text: string): Promise<null>;
  isEnabled(rid: number): Promise<boolean>;
  setEnabled(rid: number, enabled: boolean): Promise<null>;
  isChecked(rid: number): Promise<boolean>;
  setChecked(rid: number, checked: boolean): Promise<null>;
  setAccelerator(rid: number, accelerator: string | null): Promise<null>;
  setIcon(rid: number, icon: number | null): Promise<null>;
  popup(rid: number, options?: { at?: { x: number; y: number }; window?: string }): Promise<null>;
  setAsWindowMenu(rid: number | null, window?: string): Promise<null>;
  setAsAppMenu(rid: number | null): Promise<null>;
  setAsHelpMenuForNSApp(rid: number): Promise<null>;
  setAsWindowsMenuForNSApp(rid: number): Promise<null>;
  close(rid: number): Promise<null>;
};
export function onMenuItem(handler: (item: MenuItemActivated) => void): Promise<UnlistenFn>;

export interface TrayOptions {
  id?: string;
  icon?: number | null;
  tooltip?: string | null;
  title?: string | null;
  menu?: number | null;
  /** macOS only: recorded, no effect elsewhere. */
  iconAsTemplate?: boolean;
  showMenuOnLeftClick?: boolean;
  /** Icons travel as pixel data on Linux: recorded, unused. */
  tempDirPath?: string | null;
}

export type TrayEvent =
  | { id: string; rid: number; type: "Click"; button: "Left" | "Middle" | "Right"; x: number; y: number }
  | { id: string; rid: number; type: "Scroll"; delta: number; orientation: "Vertical" | "Horizontal" };

export const tray: {
  create(options?: TrayOptions): Promise<Resource>;
  getById(id: string): Promise<number | null>;
  removeById(id: string): Promise<boolean>;
  setIcon(rid: number, icon: number | null): Promise<null>;
  setIconAsTemplate(rid: number, asTemplate: boolean): Promise<null>;
  setIconWithAsTemplate(rid: number, icon: number | null, asTemplate: boolean): Promise<null>;
  setMenu(rid: number, menu: number | null): Promise<null>;
  setShowMenuOnLeftClick(rid: number, onLeft: boolean): Promise<null>;
  setTempDirPath(rid: number, path: string | null): Promise<null>;
  setTitle(rid: number, title: string | null): Promise<null>;
  setTooltip(rid: number, tooltip: string | null): Promise<null>;
  setVisible(rid: number, visible: boolean): Promise<null>;
  close(rid: number): Promise<null>;
};
export function onTrayEvent(handler: (event: TrayEvent) => void): Promise<UnlistenFn>;
