// The navigation frame in Chromium against the stand-in server: the working
// year across reloads and windows, shortcuts in and outside text fields,
// rebinding, the global undo key, and bindings kept per user.

import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { TestClient } from "../../test-server/src/index.ts";
import { startE2E, type App, type E2E } from "./harness.ts";
import { toastShown } from "./toasts.ts";

const ADMIN = { name: "Rana Admin", pin: "9753", role: "ADMIN" as const };
const CLERK = { name: "Clara Clerk", pin: "2468", role: "USER" as const };
const AUDITOR = { name: "Adam Auditor", pin: "1357", role: "USER" as const };

let e2e: E2E;
const apps: App[] = [];
const clients: TestClient[] = [];
let auditorId: string;

beforeAll(async () => {
  e2e = await startE2E();
  await e2e.server.hooks.createUser(ADMIN);
  await e2e.server.hooks.createUser(CLERK);
  auditorId = (await e2e.server.hooks.createUser(AUDITOR)).id;
});
afterAll(() => e2e?.close());
afterEach(async () => {
  for (const client of clients.splice(0)) client.close();
  for (const app of apps.splice(0)) {
    expect(app.pageErrors).toEqual([]);
    await app.close();
  }
});

const paymentIds = () => (e2e.server.store.data.records.BANK_PAYMENT ?? []).map((record) => record.id);
const path = (page: Page) => new URL(page.url()).pathname;

async function signIn(page: Page, pin: string): Promise<void> {
  await page.getByLabel("4-Digit PIN").fill(pin);
  await page.getByRole("button", { name: "Sign In" }).click();
}

/** A window signed in as `user`, showing `start`. */
async function signedIn(user: { pin: string }, start = "/dashboard"): Promise<App> {
  const app = await e2e.newApp();
  apps.push(app);
  app.native.connectTo(e2e.server.wsUrl);
  await app.open(`/login?returnUrl=${encodeURIComponent(start)}`);
  await signIn(app.page, user.pin);
  await app.page.waitForURL((url) => url.pathname === start);
  await app.page.getByTestId("navbar-user").waitFor();
  return app;
}

/** A socket of the test signed in as `user`, as if from another computer. */
async function clientAs(user: { pin: string }): Promise<TestClient> {
  const client = await TestClient.connectAuthed(e2e.server.wsUrl);
  clients.push(client);
  await client.call("login", { pin: user.pin });
  return client;
}

/** Puts a text field into the page's main area and focuses it. */
async function focusNewTextField(page: Page): Promise<void> {
  await page.evaluate(() => {
    const input = document.createElement("input");
    input.setAttribute("aria-label", "Scratch field");
    document.querySelector("main")?.prepend(input);
  });
  await page.getByLabel("Scratch field").focus();
}

/** Opens the shortcut help with its own shortcut. */
async function openHelp(page: Page): Promise<void> {
  await page.keyboard.press("Alt+Slash");
  await page.getByRole("dialog", { name: "Keyboard Shortcuts" }).waitFor();
}

const bindingButton = (page: Page, label: string) =>
  page.getByRole("dialog").getByRole("button", { name: new RegExp(`^${label}: `) });

/** Opens the year select with its shortcut and picks `year`. */
async function chooseYear(page: Page, year: string): Promise<void> {
  await page.keyboard.press("Alt+KeyY");
  await page.getByRole("option", { name: year }).press("Enter");
}

describe("working year", () => {
  it("survives a reload and reaches a second window", async () => {
    const app = await signedIn(ADMIN);
    const first = app.page;
    const selector = first.getByTestId("year-selector");
    await expect.poll(() => selector.textContent()).toBe(String(new Date().getFullYear()));

    await chooseYear(first, "2024");
    await expect.poll(() => selector.textContent()).toBe("2024");
    expect(await first.evaluate(() => localStorage.getItem("selected-year"))).toBe("2024");

    await first.reload();
    await expect.poll(() => first.getByTestId("year-selector").textContent()).toBe("2024");

    const second = await app.context.newPage();
    await second.goto("/dashboard");
    await expect.poll(() => second.getByTestId("year-selector").textContent()).toBe("2024");

    await chooseYear(first, "2025");
    await expect.poll(() => second.getByTestId("year-selector").textContent()).toBe("2025");
  });
});

describe("shortcuts", () => {
  it("Alt+H goes to the dashboard outside a text field and not inside one", async () => {
    const app = await signedIn(CLERK, "/bank-payments");
    const page = app.page;
    await focusNewTextField(page);
    await page.keyboard.press("Alt+KeyH");
    await page.keyboard.type("ok");
    expect(await page.getByLabel("Scratch field").inputValue()).toBe("ok");
    expect(path(page)).toBe("/bank-payments");

    await page.getByLabel("Scratch field").blur();
    await page.keyboard.press("Alt+KeyH");
    await page.waitForURL((url) => url.pathname === "/dashboard");
    await page.getByRole("heading", { name: "Dashboard" }).waitFor();
  });

  it("saves a rebinding that survives a reload, and refuses one already in use", async () => {
    const app = await signedIn(CLERK, "/bank-payments");
    const page = app.page;
    await openHelp(page);

    await bindingButton(page, "Go to Dashboard").click();
    await expect.poll(() => bindingButton(page, "Go to Dashboard").textContent()).toBe("Press keys…");
    await page.keyboard.press("Alt+Digit1");
    await toastShown(page, "That combination is already used — pick another");
    await page.keyboard.press("Alt+KeyJ");
    await expect.poll(() => bindingButton(page, "Go to Dashboard").textContent()).toBe("Alt + J");
    const clerkId = e2e.server.store.data.users.find((user) => user.name === CLERK.name)!.id;
    await expect.poll(() => e2e.server.store.data.shortcuts[clerkId]).toEqual([{ actionId: "nav.home", binding: "Alt+KeyJ" }]);

    await page.reload();
    await page.getByTestId("navbar-user").waitFor();
    await openHelp(page);
    await expect.poll(() => bindingButton(page, "Go to Dashboard").textContent()).toBe("Alt + J");
    await page.keyboard.press("Escape");
    await page.getByRole("dialog").waitFor({ state: "detached" });
    await page.keyboard.press("Alt+KeyJ");
    await page.waitForURL((url) => url.pathname === "/dashboard");
  });

  it("keeps one user's bindings from the next user who signs in", async () => {
    const auditor = await clientAs(AUDITOR);
    await auditor.call("save_user_shortcuts", { request: { shortcuts: [{ actionId: "nav.home", binding: "Alt+KeyK" }] } });

    const app = await signedIn(AUDITOR, "/bank-payments");
    const page = app.page;
    await page.keyboard.press("Alt+KeyK");
    await page.waitForURL((url) => url.pathname === "/dashboard");

    // The auditor's session ends elsewhere; the next page asks for a sign-in, and a new colleague signs in.
    const newcomer = { name: "Nour Newcomer", pin: "8642", role: "USER" as const };
    await e2e.server.hooks.createUser(newcomer);
    const session = await page.evaluate(() => JSON.parse(localStorage.getItem("velk:session") ?? "null"));
    await auditor.call("logout", { session_token: session.token });
    await page.getByRole("link", { name: "Bank Payments" }).click();
    await page.waitForURL((url) => url.pathname === "/login");
    await signIn(page, newcomer.pin);
    await page.waitForURL((url) => url.pathname === "/bank-payments");
    await expect.poll(() => page.getByTestId("navbar-user").textContent()).toContain(newcomer.name);

    await openHelp(page);
    await expect.poll(() => bindingButton(page, "Go to Dashboard").textContent()).toBe("Alt + H");
    await page.keyboard.press("Escape");
    await page.getByRole("dialog").waitFor({ state: "detached" });
    await page.keyboard.press("Alt+KeyK");
    await page.keyboard.press("Alt+KeyH");
    await page.waitForURL((url) => url.pathname === "/dashboard");
    expect(e2e.server.store.data.shortcuts[auditorId]).toEqual([{ actionId: "nav.home", binding: "Alt+KeyK" }]);
  });
});

describe("global undo", () => {
  it("Ctrl+Z in a text field undoes the last server action and shows the answer", async () => {
    const app = await signedIn(CLERK, "/dashboard");
    const page = app.page;
    const clerk = await clientAs(CLERK);
    const created = await clerk.call("create_bank_payment", {
      request: { year: new Date().getFullYear(), paymentType: "CASH", amount: 125.5, favoredTo: "Stationers" },
    });
    expect(paymentIds()).toContain(created.id);

    await focusNewTextField(page);
    await page.keyboard.type("draft");
    await page.keyboard.press("Control+z");
    await toastShown(page, "Undid Payment create");
    expect(paymentIds()).not.toContain(created.id);
    // The field kept its text: the key went to the server's undo, not the field's.
    expect(await page.getByLabel("Scratch field").inputValue()).toBe("draft");

    await page.keyboard.press("Control+z");
    await toastShown(page, "Nothing to undo");
    await page.keyboard.press("Control+Shift+KeyZ");
    await toastShown(page, "Redid Payment create");
    expect(paymentIds()).toContain(created.id);
  });
});

describe("frame", () => {
  it.each([
    ["an administrator", ADMIN, ["Bank", "Admin"]],
    ["a plain user", CLERK, ["Bank", "Admin"]],
  ])(
    "shows %s the sidebar headings as they are spelled, the administration group to every user",
    async (_who, user, expected) => {
      const app = await signedIn(user);
      const headings = app.page.getByTestId("sidebar").locator("h2");
      await app.page.getByTestId("navbar-user").getByText(user.name).waitFor();
      // innerText is the text as drawn, after any case transformation of the style.
      await expect
        .poll(() => headings.evaluateAll((nodes) => nodes.map((node) => (node as HTMLElement).innerText)))
        .toEqual(expected);
    },
  );

  it("keeps the navigation around a page that does not exist, with a way back home", async () => {
    const app = await signedIn(CLERK);
    const page = app.page;
    const notFound = page.getByRole("main").getByTestId("not-found");

    // An address typed or stored that the interface does not have.
    const response = await page.goto("/no-such-page");
    expect(response?.status()).toBe(404);
    await notFound.getByText("This page could not be found.").waitFor();
    await page.getByTestId("navbar-user").getByText(CLERK.name).waitFor();
    await page.getByTestId("sidebar").getByRole("link", { name: "Bank Payments" }).waitFor();

    await notFound.getByRole("link", { name: "Back to Home" }).click();
    await page.waitForURL((url) => url.pathname === "/dashboard");
    await page.getByRole("heading", { name: "Dashboard" }).waitFor();

    // A missing page under the administration pages, and the bar's own way home.
    await page.goto("/admin/no-such-page");
    await notFound.getByText("This page could not be found.").waitFor();
    await page.getByTestId("navbar-user").waitFor();
    await page.locator("[data-slot=navbar]").getByRole("link", { name: "Back to Home" }).click();
    await page.waitForURL((url) => url.pathname === "/dashboard");
  });
});
