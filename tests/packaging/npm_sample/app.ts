// A page of the site that asks the shell who it is and drives its windows.
import {
  getFrameworkVersion,
  getIdentifier,
  getName,
  getVersion,
  hideQuick,
  inShell,
  invoke,
  openUrl,
  showMain,
} from "@corvanta/kestrin-shell";

export async function aboutLine(): Promise<string> {
  if (!inShell()) return "in a web browser";
  const [name, version, identifier, framework] = await Promise.all([
    getName(), getVersion(), getIdentifier(), getFrameworkVersion()]);
  return `${name} ${version} (${identifier}), framework ${framework}`;
}

export async function windowTitle(): Promise<string> {
  return invoke<string>("plugin:window|title", { label: "main" });
}

export async function openGuidelines(): Promise<void> {
  await showMain();
  await hideQuick();
  await openUrl(new URL("https://www.who.int/"));
  await openUrl("https://www.who.int/", "firefox");
}

export async function wrongUses(): Promise<void> {
  // @ts-expect-error: the name is text
  const count: number = await getName();
  // @ts-expect-error: arguments are a record of named values
  await invoke("plugin:window|title", "main");
  // @ts-expect-error: an address, not a number
  await openUrl(42);
  void count;
}
