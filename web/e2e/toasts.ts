// The toasts of a window under test. A toast lives four seconds, which a busy
// machine can spend between two steps of a test, so each page keeps a record
// of every toast drawn in it (installed by the harness before any script of
// the page runs): a test waits for a toast on record, not for a live one.
// Tests that read or act on a live toast find it with `toast`, and keep it on
// screen with `holdToast` as a pointer resting on it would; any other toast a
// pointer keeps is let go before the next action (`letToastsGoBeforeActions`).

import type { BrowserContext, Locator, Page } from "playwright-core";

/** A toast as it was drawn: its title, its description, sonner's type ("success", "error"…) and its place in the record. */
export interface ShownToast {
  seq: number;
  title: string;
  description: string;
  type: string | null;
}

/**
 * What a test looks for in a toast: a part of its title and description (read as "title description", runs of white
 * space as one space), a pattern over the same, or a part of the title with a part of the description.
 */
export type ToastText = string | RegExp | { title: string; description: string };

interface TextMatcher {
  text: string;
  pattern: { source: string; flags: string } | null;
  description: string | null;
}

interface RecordEntry extends ShownToast {
  /** Which toast showed it: a toast whose text changes gives one entry per text. */
  toast: string;
  /** The texts waits took it for. */
  takenFor: string[];
}

/** The page's record, installed by `installToastRecord`. */
interface ToastRecord {
  entries: RecordEntry[];
  /** Takes the earliest entry matching whose toast no earlier call took for the same text. */
  take(matcher: TextMatcher): ShownToast | null;
  list(matcher: TextMatcher | null): ShownToast[];
  /** Holds the next toast drawn that matches; `held` then finds it while it is live. */
  hold(matcher: TextMatcher): number;
  held(hold: number): boolean;
}

declare global {
  interface Window {
    __velkToastRecord?: ToastRecord;
  }
}

const spaced = (text: string) => text.replace(/\s+/g, " ").trim();

const toMatcher = (text: ToastText): TextMatcher => {
  if (typeof text === "string") return { text: spaced(text), pattern: null, description: null };
  if (text instanceof RegExp) return { text: "", pattern: { source: text.source, flags: text.flags }, description: null };
  return { text: spaced(text.title), pattern: null, description: spaced(text.description) };
};

const describeText = (text: ToastText) =>
  typeof text === "string"
    ? `"${text}"`
    : text instanceof RegExp
      ? String(text)
      : `"${text.title}" with the description "${text.description}"`;

/** The attribute that marks the toast a test holds, numbered by its `hold` call. */
const HELD = "data-held-by-test";

/**
 * Installed in every page before its scripts run: records each sonner toast when it is drawn and whenever its text
 * or type changes, and keeps the toasts a test holds on screen. The record belongs to the document, as its toasts
 * do: a reload starts an empty one, and a wait begun before the reload goes on in the new document.
 */
function installToastRecord(heldAttribute: string): void {
  const entries: RecordEntry[] = [];
  const holds: { id: number; matcher: TextMatcher }[] = [];
  let nextHold = 1;
  // Sonner draws its toasts again, as new elements, when the toaster moves (the app moves it clear of an open
  // dialog): a toast is known by the key React draws it with, sonner's id of the toast.
  const fallbackKeys = new WeakMap<Element, string>();
  let unkeyed = 0;
  const keyOf = (toast: Element): string => {
    // The element's own fiber has no key; the component that draws it (sonner's toast) has.
    const fiberName = Object.keys(toast).find((name) => name.startsWith("__reactFiber$"));
    type Fiber = { key?: unknown; return?: Fiber | null };
    const fiber = fiberName ? (toast as unknown as Record<string, Fiber | undefined>)[fiberName] : undefined;
    const key = fiber?.key ?? fiber?.return?.key;
    if (key !== null && key !== undefined) return `toast ${String(key)}`;
    if (!fallbackKeys.has(toast)) fallbackKeys.set(toast, `element ${++unkeyed}`);
    return fallbackKeys.get(toast)!;
  };
  // A toast's life, from drawn to dismissed: sonner may give a later toast the id of one that has gone.
  const lives = new Map<string, { id: string; state: string | null; ended: boolean }>();
  /** The toasts held, by life, with the `hold` call that holds each. */
  const heldToasts = new Map<string, number>();
  const readText = (node: Element | null | undefined) => (node?.textContent ?? "").replace(/\s+/g, " ").trim();
  const matches = (matcher: TextMatcher, entry: Pick<ShownToast, "title" | "description">) => {
    if (matcher.description !== null)
      return entry.title.includes(matcher.text) && entry.description.includes(matcher.description);
    const shown = `${entry.title} ${entry.description}`;
    return matcher.pattern
      ? new RegExp(matcher.pattern.source, matcher.pattern.flags).test(shown)
      : shown.includes(matcher.text);
  };
  const visible = ({ seq, title, description, type }: RecordEntry): ShownToast => ({ seq, title, description, type });
  // Sonner pauses its toasts' timers while the pointer is over the toaster (a mouse move over it expands the
  // stack) and lets go when the pointer leaves or when the last toast but one goes; a held toast is moved over
  // again whenever the stack folds.
  const pointTo = (toast: Element) => {
    const box = toast.getBoundingClientRect();
    const at = { clientX: box.x + box.width / 2, clientY: box.y + box.height / 2 };
    toast.dispatchEvent(new MouseEvent("mousemove", { bubbles: true, ...at }));
  };
  const consider = (toast: Element) => {
    const key = keyOf(toast);
    let life = lives.get(key);
    if (toast.getAttribute("data-removed") === "true") {
      if (life) life.ended = true;
      return;
    }
    if (!life || life.ended) {
      life = { id: `${key}, life ${entries.length + 1}`, state: null, ended: false };
      lives.set(key, life);
    }
    const title = readText(toast.querySelector("[data-title]")) || readText(toast);
    const description = readText(toast.querySelector("[data-description]"));
    const type = toast.getAttribute("data-type");
    const state = JSON.stringify([title, description, type]);
    if (life.state !== state) {
      life.state = state;
      const entry: RecordEntry = { seq: entries.length + 1, toast: life.id, title, description, type, takenFor: [] };
      entries.push(entry);
      const hold = holds.findIndex(({ matcher }) => matches(matcher, entry));
      if (hold >= 0 && !heldToasts.has(life.id)) {
        heldToasts.set(life.id, holds[hold].id);
        holds.splice(hold, 1);
      }
    }
    const hold = heldToasts.get(life.id);
    if (hold === undefined) return;
    if (toast.getAttribute(heldAttribute) !== String(hold)) toast.setAttribute(heldAttribute, String(hold));
    if (toast.getAttribute("data-expanded") !== "true") pointTo(toast);
  };
  const record: ToastRecord = {
    entries,
    take(matcher) {
      const text = JSON.stringify(matcher);
      const takenBefore = (entry: RecordEntry) =>
        entries.some((other) => other.toast === entry.toast && other.takenFor.includes(text));
      const entry = entries.find((candidate) => matches(matcher, candidate) && !takenBefore(candidate));
      if (!entry) return null;
      entry.takenFor.push(text);
      return visible(entry);
    },
    list: (matcher) => entries.filter((entry) => !matcher || matches(matcher, entry)).map(visible),
    hold(matcher) {
      const id = nextHold++;
      holds.push({ id, matcher });
      return id;
    },
    held: (hold) =>
      document.querySelector(`[data-sonner-toast][${heldAttribute}="${hold}"]:not([data-removed="true"])`) !== null,
  };
  window.__velkToastRecord = record;
  new MutationObserver((mutations) => {
    const touched = new Set<Element>();
    for (const mutation of mutations) {
      const target = mutation.target instanceof Element ? mutation.target : mutation.target.parentElement;
      const inside = target?.closest("[data-sonner-toast]");
      if (inside) touched.add(inside);
      for (const node of mutation.addedNodes) {
        if (!(node instanceof Element)) continue;
        if (node.matches("[data-sonner-toast]")) touched.add(node);
        else for (const toast of node.querySelectorAll("[data-sonner-toast]")) touched.add(toast);
      }
    }
    for (const toast of touched) if (toast.isConnected) consider(toast);
  }).observe(document, {
    childList: true,
    subtree: true,
    characterData: true,
    attributes: true,
    attributeFilter: ["data-type", "data-expanded", "data-removed"],
  });
}

/** Installs the record of toasts into every page of the context, before any page script runs. */
export async function recordToasts(context: BrowserContext): Promise<void> {
  await context.addInitScript(installToastRecord, HELD);
}

/**
 * Waits until a toast showing `text` is on record and takes it for that text: each call takes the earliest matching
 * toast not taken before for the same text, so two waits for one text need two toasts (a toast whose text changes
 * stays one toast for a text it keeps showing), while waits for its title and for its description both find it.
 * Returns the toast as it was drawn.
 */
export async function toastShown(page: Page, text: ToastText, options: { timeout?: number } = {}): Promise<ShownToast> {
  try {
    const taken = await page.waitForFunction((matcher) => window.__velkToastRecord?.take(matcher) ?? null, toMatcher(text), {
      polling: 50,
      ...options,
    });
    return (await taken.jsonValue()) as ShownToast;
  } catch (error) {
    if (!(error instanceof Error) || error.name !== "TimeoutError") throw error;
    throw new Error(`No toast ${describeText(text)} was shown; ${await recordForMessage(page)}`);
  }
}

/** The toasts on record, for a failure's message. */
async function recordForMessage(page: Page): Promise<string> {
  const shown = await toastsShown(page).catch(() => []);
  const texts = shown.map(
    (entry) => `"${`${entry.title} ${entry.description}`.trim()}"${entry.type ? ` (${entry.type})` : ""}`,
  );
  return `toasts on record: ${texts.join(", ") || "none"}`;
}

/** The toasts on record in the page's document, in the order drawn, those matching `text` if given (taken or not). */
export function toastsShown(page: Page, text?: ToastText): Promise<ShownToast[]> {
  return page.evaluate((matcher) => window.__velkToastRecord?.list(matcher) ?? [], text === undefined ? null : toMatcher(text));
}

/** The live toast showing `text` (sonner draws the newest first). */
export const toast = (page: Page, text: string) => page.locator("[data-sonner-toast]", { hasText: text }).first();

/**
 * The toasts a pointer resting on the toaster keeps on screen: sonner expands the stack under the pointer and stops
 * their timers until it leaves. A stack holding a toast the test holds is left alone.
 */
const TOASTS_KEPT_BY_POINTER = `[data-sonner-toaster]:not(:has([${HELD}])) > [data-sonner-toast][data-expanded="true"]:not([data-removed="true"])`;

/**
 * Lets the toasts go that the pointer keeps, before each action of the page's tests, as a person moves the pointer
 * off a toast to reach what it covers. A pointer left where a toast came (the click that raised it, a button at the
 * top right) keeps that toast for good, and an action on what it covers would wait behind it to its time-out: the
 * pointer moves over the stack and off it, which lets the timers run again, and the action goes on once the toast it
 * waited behind has gone. Installed by the harness on each page.
 */
export async function letToastsGoBeforeActions(page: Page): Promise<void> {
  await page.addLocatorHandler(
    page.locator(TOASTS_KEPT_BY_POINTER).first(),
    async (kept) => {
      // Over the stack first: the stack may have been expanded by events no real pointer made. A second at most for
      // its place: the toast may have gone meanwhile, and a longer wait here would hold up the test's own.
      const box = await kept.boundingBox({ timeout: 1_000 }).catch(() => null);
      if (box) await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.move(0, 0);
    },
    // The action or wait goes on at once: a toast let go may still be on screen for seconds, and a wait for something
    // else must not wait for it.
    { noWaitAfter: true },
  );
}

/**
 * Holds the next toast showing `text` on screen from the moment it is drawn, as a pointer resting on the toaster
 * does, so a test can act inside it however long its steps take. Called before what shows the toast; the function
 * it returns waits for that toast and gives it, live.
 */
export async function holdToast(page: Page, text: ToastText): Promise<() => Promise<Locator>> {
  const hold = await page.evaluate((matcher) => window.__velkToastRecord!.hold(matcher), toMatcher(text));
  return async () => {
    try {
      await page.waitForFunction((id) => window.__velkToastRecord?.held(id) ?? false, hold, { polling: 50 });
    } catch (error) {
      if (!(error instanceof Error) || error.name !== "TimeoutError") throw error;
      throw new Error(`No toast ${describeText(text)} is held on screen; ${await recordForMessage(page)}`);
    }
    return page.locator(`[data-sonner-toast][${HELD}="${hold}"]`);
  };
}

/** A box in the page, in CSS pixels of the viewport. */
export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface ToastPlacement {
  toast: Box;
  viewport: { width: number; height: number };
  /**
   * Each element asked for: the first match's box, whether it takes the pointer at its centre while the toast shows,
   * and whether the toast's box meets any match's box.
   */
  elements: Record<string, Box & { free: boolean; covered: boolean }>;
}

/**
 * Measures the first live toast showing `text` where it comes to rest (its entrance ended), with the elements named
 * by the CSS selectors of `elements` (the first match of each, and whether the toast meets any match), in the page itself: the test may be slower than the toast's four seconds.
 * Called before what shows the toast; waits for the elements to be drawn too.
 */
export async function placementOf(page: Page, text: string, elements: Record<string, string> = {}): Promise<ToastPlacement> {
  const measured = await page.waitForFunction(
    ({ wanted, selectors }) => {
      const toast = [...document.querySelectorAll("[data-sonner-toast]")].find(
        (node) =>
          node.getAttribute("data-removed") !== "true" && (node.textContent ?? "").replace(/\s+/g, " ").includes(wanted),
      );
      if (!toast || toast.getAttribute("data-mounted") !== "true") return null;
      const found = Object.entries(selectors).map(([name, selector]) => [name, document.querySelector(selector)] as const);
      if (found.some(([, element]) => !element)) return null;
      // At rest once its entrance (a transition started when sonner marks it mounted) is over and no other toast is
      // on its way out: sonner keeps a leaving toast in the stack for its exit, invisible and with its hit area
      // doubled, and the sign-in's welcome can be leaving just as the toast measured comes in.
      const stack = toast.parentElement ?? toast;
      if (stack.querySelector('[data-sonner-toast][data-removed="true"]')) return null;
      if (stack.getAnimations({ subtree: true }).some((animation) => animation.playState === "running")) return null;
      const box = (element: Element) => {
        const { x, y, width, height } = element.getBoundingClientRect();
        return { x, y, width, height };
      };
      const shown = box(toast);
      const meets = (at: ReturnType<typeof box>) =>
        at.width > 0 &&
        at.height > 0 &&
        shown.x < at.x + at.width &&
        at.x < shown.x + shown.width &&
        shown.y < at.y + at.height &&
        at.y < shown.y + shown.height;
      const measuredElements: Record<string, ReturnType<typeof box> & { free: boolean; covered: boolean }> = {};
      for (const [name, element] of found) {
        const at = box(element!);
        const hit = document.elementFromPoint(at.x + at.width / 2, at.y + at.height / 2);
        const covered = [...document.querySelectorAll(selectors[name])].some((match) => meets(box(match)));
        measuredElements[name] = { ...at, free: element!.contains(hit), covered };
      }
      return {
        toast: shown,
        viewport: { width: window.innerWidth, height: window.innerHeight },
        elements: measuredElements,
      };
    },
    { wanted: text.replace(/\s+/g, " ").trim(), selectors: elements },
    { polling: 50 },
  );
  return (await measured.jsonValue()) as ToastPlacement;
}
