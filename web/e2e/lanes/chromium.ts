// The Chromium lane of the shared scenarios: the e2e harness's headless
// Chromium driven through Playwright.

import type { ElementHandle, Page } from "playwright-core";
import { startE2E, type App } from "../harness.ts";
import {
  countScript,
  describeTarget,
  firstShownScript,
  waitUntil,
  type Lane,
  type LaneRun,
  type PickedFile,
  type Target,
  type Ui,
} from "./ui.ts";

/** The pause between keys: a person's pace. */
const KEY_DELAY_MS = 25;

async function shown(page: Page, target: Target): Promise<ElementHandle<Element>> {
  return waitUntil(describeTarget(target), async () => {
    const handle = (await page.evaluateHandle(firstShownScript(target))).asElement();
    return handle ? (handle as ElementHandle<Element>) : undefined;
  });
}

function chromiumUi(app: App): Ui {
  const { page } = app;
  const read = async <R>(target: Target, fn: (element: Element, arg: string) => R, arg = ""): Promise<R> =>
    (await shown(page, target)).evaluate(fn, arg);
  return {
    lane: "chromium",
    native: app.native,
    open: (path) => app.open(path),
    resize: (width, height) => page.setViewportSize({ width, height }),
    location: async () => app.location(),
    async waitFor(target, state = "shown") {
      await waitUntil(`${describeTarget(target)} ${state === "shown" ? "to show" : "to go"}`, async () => {
        const present = (await page.evaluateHandle(firstShownScript(target))).asElement() !== null;
        return present === (state === "shown") ? true : undefined;
      });
    },
    count: (target) => page.evaluate(countScript(target)) as Promise<number>,
    click: async (target) => (await shown(page, target)).click(),
    hover: async (target) => (await shown(page, target)).hover(),
    focus: (target) => read(target, (element) => (element as HTMLElement).focus()),
    isFocused: (target) => read(target, (element) => element === document.activeElement),
    text: (target) => read(target, (element) => element.textContent ?? ""),
    value: (target) => read(target, (element) => (element as HTMLInputElement).value),
    attribute: (target, name) => read(target, (element, attribute) => element.getAttribute(attribute), name),
    type: (text) => page.keyboard.type(text, { delay: KEY_DELAY_MS }),
    async press(...keys) {
      for (const key of keys) await page.keyboard.press(key, { delay: KEY_DELAY_MS });
    },
    async pickFiles(opener: Target, _input: Target, files: PickedFile[]) {
      const chooser = page.waitForEvent("filechooser");
      await (await shown(page, opener)).click();
      await (await chooser).setFiles(files);
    },
    evaluate: <A, R>(fn: (arg: A) => R | Promise<R>, arg: A) =>
      page.evaluate(fn as (value: unknown) => R | Promise<R>, arg as unknown),
    screenshot: async (path) => {
      await page.screenshot({ path });
    },
    errors: () => app.pageErrors,
    close: () => app.close(),
  };
}

export const chromiumLane: Lane = {
  name: "chromium",
  async start(serverOptions = {}): Promise<LaneRun> {
    const e2e = await startE2E(serverOptions);
    return {
      server: e2e.server,
      newUi: async () => chromiumUi(await e2e.newApp()),
      close: () => e2e.close(),
    };
  },
};
