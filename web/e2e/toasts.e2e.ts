// The record of toasts every page keeps for its tests, against the sign-in
// page's refusals: each toast drawn is on record once, each wait takes one,
// a reload starts a new record, and a held toast outlives its four seconds.
// Then the toasts' colours, which follow the page's theme.

import type { Locator } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { pauseClock, startE2E, type App, type AppOptions, type E2E } from "./harness.ts";
import { holdToast, toast, toastShown, toastsShown } from "./toasts.ts";

const SHORT_PIN = "Please enter a 4-digit PIN";

let e2e: E2E;
const apps: App[] = [];

beforeAll(async () => {
  e2e = await startE2E();
  await e2e.server.hooks.createUser({ name: "Rita Records", pin: "2468", role: "ADMIN" });
});
afterAll(() => e2e?.close());
afterEach(async () => {
  for (const app of apps.splice(0)) {
    expect(app.pageErrors).toEqual([]);
    await app.close();
  }
});

async function signInPage(prepare?: (app: App) => Promise<void>, options?: AppOptions): Promise<App> {
  const app = await e2e.newApp(options);
  apps.push(app);
  app.native.connectTo(e2e.server.wsUrl);
  await prepare?.(app);
  await app.open("/login");
  await app.page.getByText("Enter your 4-digit PIN to continue").waitFor();
  return app;
}

async function tryPin(app: App, pin: string): Promise<void> {
  await app.page.getByLabel("4-Digit PIN").fill(pin);
  await app.page.getByRole("button", { name: "Sign In" }).click();
}

describe("the record of toasts", () => {
  it("keeps each toast drawn, gives each to one wait, and starts anew with the document", async () => {
    const app = await signInPage();
    const { page } = app;
    await tryPin(app, "12");
    await tryPin(app, "1");
    expect(await toastShown(page, SHORT_PIN)).toEqual({ seq: 1, title: SHORT_PIN, description: "", type: "error" });
    expect(await toastShown(page, SHORT_PIN)).toMatchObject({ seq: 2, title: SHORT_PIN });
    // Another text takes the toasts afresh.
    expect(await toastShown(page, { title: "4-digit", description: "" })).toMatchObject({ seq: 1, title: SHORT_PIN });
    // Both are taken: a third wait fails, naming what is on record.
    await expect(toastShown(page, SHORT_PIN, { timeout: 500 })).rejects.toThrow(
      `No toast "${SHORT_PIN}" was shown; toasts on record: "${SHORT_PIN}" (error), "${SHORT_PIN}" (error)`,
    );
    await expect(toastShown(page, "Invalid PIN", { timeout: 500 })).rejects.toThrow('No toast "Invalid PIN" was shown');
    await tryPin(app, "0000");
    expect(await toastShown(page, /^Invalid PIN/)).toMatchObject({ seq: 3, type: "error" });
    expect((await toastsShown(page, "PIN")).map(({ seq }) => seq)).toEqual([1, 2, 3]);

    await page.reload();
    await page.getByText("Enter your 4-digit PIN to continue").waitFor();
    expect(await toastsShown(page)).toEqual([]);
    // A wait begun before a toast goes on in the reloaded document.
    const waiting = toastShown(page, SHORT_PIN);
    await tryPin(app, "9");
    expect(await waiting).toMatchObject({ seq: 1, title: SHORT_PIN });
  });

  it("holds a toast on screen past its lifetime, where an unheld one goes", async () => {
    const app = await signInPage((opened) => opened.page.clock.install());
    const { page } = app;
    await tryPin(app, "12");
    await toastShown(page, SHORT_PIN);
    await toast(page, SHORT_PIN).waitFor();
    // Sonner's timers run on the page's clock: ten seconds later the unheld toast is gone.
    await page.clock.runFor(10_000);
    await toast(page, SHORT_PIN).waitFor({ state: "detached" });

    const held = await holdToast(page, SHORT_PIN);
    await tryPin(app, "34");
    const live = await held();
    await page.clock.runFor(10_000);
    expect(await live.getAttribute("data-removed")).toBe("false");
    expect(await live.textContent()).toBe(SHORT_PIN);
    await live.getByRole("button", { name: "Close toast" }).click();
    await live.waitFor({ state: "detached" });
    expect((await toastsShown(page, SHORT_PIN)).length).toBe(2);
  });

  it("lets a toast the pointer rests on go before the next action", async () => {
    const app = await signInPage((opened) => opened.page.clock.install());
    const { page } = app;
    // The page's time stands still from here on but for the test's own steps: a busy machine must not let the
    // toast go before the pointer reaches it.
    await pauseClock(page);
    await tryPin(app, "12");
    const resting = toast(page, SHORT_PIN);
    // The toaster draws a new toast from a timer of its own.
    await page.clock.runFor(100);
    await resting.waitFor();
    // The pointer rests on the toast, as it does where a toast comes under the button just clicked.
    const box = (await resting.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await expect.poll(() => resting.getAttribute("data-expanded")).toBe("true");
    await page.clock.runFor(10_000);
    expect(await resting.getAttribute("data-removed")).toBe("false");

    // The next action, wherever it acts, first moves the pointer off: the toast's time runs again.
    await page.getByLabel("4-Digit PIN").fill("1");
    expect(await resting.getAttribute("data-expanded")).toBe("false");
    await page.clock.runFor(10_000);
    await resting.waitFor({ state: "detached" });
  });
});

type Theme = "light" | "dark" | "system";

/** Whether a toast is drawn dark or light, by its background as the engine computes it (else that background). */
async function toneOf(live: Locator): Promise<"dark" | "light" | string> {
  const background = await live.evaluate((element) => getComputedStyle(element).backgroundColor);
  const channels = (background.match(/[\d.]+/g) ?? []).slice(0, 3).map(Number);
  if (channels.length === 3 && Math.max(...channels) < 80) return "dark";
  if (channels.length === 3 && Math.min(...channels) > 200) return "light";
  return background;
}

/** The sign-in page with a theme chosen before and the system's colour scheme. */
function themedSignInPage(theme: Theme, system: "light" | "dark"): Promise<App> {
  return signInPage(
    async ({ context }) => {
      // Chosen once, as by the theme menu; the menu's later choices are kept across pages.
      await context.addInitScript((chosen) => {
        if (localStorage.getItem("theme") === null) localStorage.setItem("theme", chosen);
      }, theme);
    },
    { colorScheme: system },
  );
}

/** Shows a refusal (error) toast and, signing in, the welcome (success) toast, each held, and gives them live. */
async function errorAndSuccessToasts(app: App): Promise<{ error: Locator; success: Locator }> {
  const { page } = app;
  const refusal = await holdToast(page, SHORT_PIN);
  await tryPin(app, "12");
  const error = await refusal();
  const welcome = await holdToast(page, "Welcome back, Rita Records!");
  await tryPin(app, "2468");
  const success = await welcome();
  expect(await error.getAttribute("data-type")).toBe("error");
  expect(await success.getAttribute("data-type")).toBe("success");
  return { error, success };
}

describe("the toasts' colours", () => {
  it.each<[Theme, "light" | "dark"]>([
    ["dark", "light"],
    ["system", "dark"],
  ])("are dark with the theme %s on a %s system", async (theme, system) => {
    const app = await themedSignInPage(theme, system);
    const { error, success } = await errorAndSuccessToasts(app);
    expect(await toneOf(error)).toBe("dark");
    expect(await toneOf(success)).toBe("dark");
  });

  it("are light in the light theme, and change with the theme chosen or the system's while they show", async () => {
    const app = await themedSignInPage("light", "dark");
    const { page } = app;
    const { error, success } = await errorAndSuccessToasts(app);
    expect(await toneOf(error)).toBe("light");
    expect(await toneOf(success)).toBe("light");
    const choose = async (item: "Light" | "Dark" | "System") => {
      await page.getByRole("button", { name: "Toggle theme" }).click();
      await page.getByRole("menuitem", { name: item }).click();
    };

    await choose("Dark");
    await expect.poll(() => toneOf(success)).toBe("dark");
    expect(await toneOf(error)).toBe("dark");
    await choose("Light");
    await expect.poll(() => toneOf(success)).toBe("light");
    // The system's theme, dark here, and then as the system changes it.
    await choose("System");
    await expect.poll(() => toneOf(success)).toBe("dark");
    await page.emulateMedia({ colorScheme: "light" });
    await expect.poll(() => toneOf(success)).toBe("light");
    await page.emulateMedia({ colorScheme: "dark" });
    await expect.poll(() => toneOf(success)).toBe("dark");
  });
});
