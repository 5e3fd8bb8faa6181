// The small, driver-neutral view of one window of the interface that the
// scenarios shared by the browser lanes are written against: elements found
// by a CSS selector and their accessible name or text, real pointer clicks
// and key presses, and reads of what the page shows. Each lane (Chromium
// through Playwright, WebKitGTK through WebDriver) implements it; both find
// elements with the same function run in the page.

import type { RunningServer, ServerOptions } from "../../../test-server/src/index.ts";
import type { NativeDouble } from "../nativeDouble.ts";

/** What an element to act on is: the first match, in document order. */
export interface Target {
  css: string;
  /** The accessible name (aria-label, the labelling elements' text, a field's labels, else the text), whole. */
  name?: string;
  /** A part of the name. */
  nameHas?: string;
  /** A part of the element's text. */
  text?: string;
  /** Only elements inside a match of this target. */
  within?: Target;
  /** The match at this index (among all matches, shown or not). */
  nth?: number;
  /** What the test calls it in its messages. */
  label?: string;
}

export const css = (selector: string, more: Omit<Target, "css"> = {}): Target => ({ css: selector, ...more });
export const button = (name: string, within?: Target): Target => ({
  css: 'button, [role="button"]',
  name,
  within,
  label: `the button "${name}"`,
});
export const menuItem = (name: string): Target => ({ css: '[role="menuitem"]', name, label: `the menu item "${name}"` });
export const dialog = (name: string): Target => ({
  css: '[role="dialog"], [role="alertdialog"]',
  name,
  label: `the dialog "${name}"`,
});
export const toast = (text: string): Target => ({ css: "[data-sonner-toast]", text, label: `the toast "${text}"` });
export const inside = (within: Target, target: Target): Target => ({ ...target, within });

/** A file the scenario picks in a file chooser. */
export interface PickedFile {
  name: string;
  mimeType: string;
  buffer: Buffer;
}

export interface Ui {
  readonly lane: string;
  readonly native: NativeDouble;
  /** Opens a path of the interface (with its query) and waits for the document. */
  open(path: string): Promise<void>;
  /** Sizes the window so that its page is `width` by `height` CSS pixels, as the desktop window's content is. */
  resize(width: number, height: number): Promise<void>;
  /** The current path and query. */
  location(): Promise<string>;
  /** Waits until an element of the target is shown (state "shown") or none is (state "gone"). */
  waitFor(target: Target, state?: "shown" | "gone"): Promise<void>;
  /** How many elements match, shown or not. */
  count(target: Target): Promise<number>;
  /** Moves the pointer to the middle of the first shown match and clicks it, as a user would. */
  click(target: Target): Promise<void>;
  /** Moves the pointer over the first shown match. */
  hover(target: Target): Promise<void>;
  /** Gives the first match the focus. */
  focus(target: Target): Promise<void>;
  /** Whether the first match has the focus. */
  isFocused(target: Target): Promise<boolean>;
  text(target: Target): Promise<string>;
  value(target: Target): Promise<string>;
  attribute(target: Target, name: string): Promise<string | null>;
  /** Types the text into the focused element key by key, at a person's pace. */
  type(text: string): Promise<void>;
  /** Presses keys one after another, each like "Enter", "Shift+Tab", "Control+a" or "Alt+KeyH". */
  press(...keys: string[]): Promise<void>;
  /** Clicks `opener`, which opens the system's file chooser for `input`, and picks the files in it. */
  pickFiles(opener: Target, input: Target, files: PickedFile[]): Promise<void>;
  /** Runs a self-contained function in the page. */
  evaluate<A, R>(fn: (arg: A) => R | Promise<R>, arg: A): Promise<R>;
  screenshot(path: string): Promise<void>;
  /** Uncaught errors of the page's scripts so far. */
  errors(): string[];
  close(): Promise<void>;
}

/** One lane's run for a test file: its stand-in server and the windows it opens. */
export interface LaneRun {
  server: RunningServer;
  /** A new window with its own storage and a fresh native double. */
  newUi(): Promise<Ui>;
  close(): Promise<void>;
}

export interface Lane {
  name: string;
  start(serverOptions?: ServerOptions): Promise<LaneRun>;
}

/**
 * How long a wait for something the user would see may take: as long as the
 * Chromium suite's waits, since a machine with every core busy made the
 * engine without a JIT take longer than 15 s for one step.
 */
export const UI_TIMEOUT_MS = 30_000;

export function describeTarget(target: Target): string {
  if (target.label) return target.label;
  const parts = [target.css];
  if (target.name !== undefined) parts.push(`named "${target.name}"`);
  if (target.nameHas !== undefined) parts.push(`named with "${target.nameHas}"`);
  if (target.text !== undefined) parts.push(`with text "${target.text}"`);
  if (target.nth !== undefined) parts.push(`#${target.nth}`);
  const own = parts.join(" ");
  return target.within ? `${own} in ${describeTarget(target.within)}` : own;
}

/**
 * The elements of a target, found in the page. Self-contained: the lanes
 * send its source to the page.
 */
export function findTargets(spec: Target): Element[] {
  const squeeze = (text: string) => text.replace(/\s+/g, " ").trim();
  const nameOf = (element: Element): string => {
    const label = element.getAttribute("aria-label");
    if (label) return squeeze(label);
    const by = element.getAttribute("aria-labelledby");
    if (by)
      return squeeze(
        by
          .split(/\s+/)
          .map((id) => document.getElementById(id)?.textContent ?? "")
          .join(" "),
      );
    const labels = (element as HTMLInputElement).labels;
    if (labels && labels.length > 0) return squeeze([...labels].map((label) => label.textContent ?? "").join(" "));
    return squeeze(element.textContent ?? "");
  };
  const find = (target: Target): Element[] => {
    const scopes: ParentNode[] = target.within ? find(target.within) : [document];
    let found = [...new Set(scopes.flatMap((scope) => Array.from(scope.querySelectorAll(target.css))))];
    if (target.name !== undefined) found = found.filter((element) => nameOf(element) === target.name);
    if (target.nameHas !== undefined) found = found.filter((element) => nameOf(element).includes(target.nameHas ?? ""));
    if (target.text !== undefined)
      found = found.filter((element) => squeeze(element.textContent ?? "").includes(target.text ?? ""));
    if (target.nth !== undefined) found = found[target.nth] ? [found[target.nth]] : [];
    return found;
  };
  return find(spec);
}

/** Whether an element takes up room on the screen. Self-contained, like `findTargets`. */
export function isShown(element: Element): boolean {
  const box = element.getBoundingClientRect();
  return box.width > 0 && box.height > 0 && getComputedStyle(element).visibility !== "hidden";
}

/** A script expression for the page: the first shown match of `target`, or null. */
export function firstShownScript(target: Target): string {
  return `(() => { const isShown = ${isShown.toString()}; return (${findTargets.toString()})(${JSON.stringify(target)}).find(isShown) ?? null; })()`;
}

/** A script expression for the page: the first match of `target`, shown or not (a file input is hidden), or null. */
export function firstScript(target: Target): string {
  return `(${findTargets.toString()})(${JSON.stringify(target)})[0] ?? null`;
}

/** A script expression for the page: the number of matches of `target`. */
export function countScript(target: Target): string {
  return `(${findTargets.toString()})(${JSON.stringify(target)}).length`;
}

/**
 * What a failed test's window showed: its path, the focused control, every
 * row form's fields with their values and marks, and the messages and toasts
 * on screen. Self-contained: run in the page.
 */
export function pageSummary(): string {
  const cut = (text: string) => {
    const squeezed = text.replace(/\s+/g, " ").trim();
    return squeezed.length > 120 ? `${squeezed.slice(0, 120)}…` : squeezed;
  };
  // `isShown`'s rule, written again here: this function goes to the page alone.
  const seen = (element: Element) => {
    const box = element.getBoundingClientRect();
    return box.width > 0 && box.height > 0 && getComputedStyle(element).visibility !== "hidden" ? "" : " (not shown)";
  };
  const control = (element: Element | null) => {
    if (!element || element === document.body) return "nothing";
    const column = element.closest("td")?.getAttribute("data-column-id");
    const label = element.getAttribute("aria-label");
    const value = element instanceof HTMLInputElement ? element.value : (element.textContent ?? "");
    const invalid = element.getAttribute("aria-invalid") === "true" ? " (marked)" : "";
    const where = column ? ` in ${column}` : label ? ` "${cut(label)}"` : "";
    return `${element.tagName.toLowerCase()}${where} = "${cut(value)}"${invalid}`;
  };
  const lines = [`at ${location.pathname}${location.search}`, `focus: ${control(document.activeElement)}`];
  for (const form of document.querySelectorAll("tr[data-row-form]")) {
    const fields = [...form.querySelectorAll("input, textarea, button[role=combobox]")].map(control);
    lines.push(`row form ${form.getAttribute("data-row-form")}: ${fields.join("; ")}`);
  }
  const shownTexts = (what: string, selector: string) => {
    for (const element of document.querySelectorAll(selector))
      lines.push(`${what}: "${cut(element.textContent ?? "")}"${seen(element)}`);
  };
  shownTexts("message", '[role="tooltip"]');
  shownTexts("toast", "[data-sonner-toast]");
  shownTexts("dialog", '[role="dialog"], [role="alertdialog"]');
  return lines.join("\n");
}

/**
 * Asks `read` until it answers something other than undefined, within the
 * wait of a thing the user would see; fails naming what it waited for.
 */
export async function waitUntil<T>(what: string, read: () => Promise<T | undefined>): Promise<T> {
  const end = Date.now() + UI_TIMEOUT_MS;
  for (;;) {
    const value = await read();
    if (value !== undefined) return value;
    if (Date.now() > end) throw new Error(`waited ${UI_TIMEOUT_MS / 1000} s for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
