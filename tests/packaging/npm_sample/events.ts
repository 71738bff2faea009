// The quick panel's page: its gestures arrive as events; pages talk to each other by events.
import {
  emit,
  emitTo,
  listen,
  once,
  unlisten,
  type Event,
  type EventCallback,
  type ListenOptions,
  type Target,
  type UnlistenFn,
} from "@corvanta/kestrin-shell";

type Gesture = "quick:tap" | "quick:hold" | "quick:release" | "quick:cancel" | "quick:toggle";

export async function followGestures(onGesture: (gesture: Gesture) => void): Promise<UnlistenFn[]> {
  const gestures: Gesture[] = ["quick:tap", "quick:hold", "quick:release", "quick:cancel", "quick:toggle"];
  const options: ListenOptions = { target: "quick" };
  const handler: EventCallback<null> = (event: Event<null>) => onGesture(event.event as Gesture);
  return Promise.all(gestures.map((gesture) => listen<null>(gesture, handler, options)));
}

export async function firstReport(): Promise<{ id: number; title: string }> {
  return new Promise((resolve) => {
    void once<{ title: string }>("report:ready", (event) => {
      resolve({ id: event.id, title: event.payload.title });
    });
  });
}

export async function tellTheMainPage(title: string): Promise<void> {
  const main: Target = { kind: "WebviewWindow", label: "main" };
  const anyone: Target = { kind: "Any" };
  await emitTo(main, "report:ready", { title });
  await emitTo("quick", "report:ready", { title });
  await emit("report:seen", { title, to: anyone.kind });
  await emit("report:cleared");
}

export async function stopListening(event: Event<unknown>): Promise<void> {
  await unlisten(event.event, event.id);
}

export function wrongUses(): void {
  // @ts-expect-error: a target is a label or a {kind, label} record
  const bad: Target = { kind: "Window", label: "main" };
  // @ts-expect-error: the handler takes an event, not its payload
  const handler: EventCallback<string> = (payload: number) => payload;
  void bad;
  void handler;
}
