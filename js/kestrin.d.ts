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
