// Who reaches what in Chromium against the stand-in server: a window with
// nobody signed in asks nothing for a user, a clerk reaches the
// administration pages (the server refusing what only administrators may
// do), and a window disconnected by its user stays so when another page
// opens, the login page's server address form saying that the user asked for
// it (and not after a connect of the user's that failed).

import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { recordCommands, startE2E, type App, type E2E } from "./harness.ts";
import { toastShown } from "./toasts.ts";

const ADMIN = { name: "Rana Admin", pin: "9753", role: "ADMIN" as const };
const CLERK = { name: "Clara Clerk", pin: "2468", role: "USER" as const };

const DISCONNECTED_TEXT =
  "Disconnected at your request. Check the server address below and choose Connect to Server to connect again.";
const NOT_CONNECTED_TEXT = "Could not automatically connect to the server. Enter your server address below.";

/** The reads of a signed-in user's pages and frame. */
const USER_READS = ["get_action_items", "get_recent_activities", "get_bank_payments", "get_bank_receipts"];

let e2e: E2E;
const apps: App[] = [];

beforeAll(async () => {
  e2e = await startE2E();
  await e2e.server.hooks.createUser(ADMIN);
  await e2e.server.hooks.createUser(CLERK);
});
afterAll(() => e2e?.close());
afterEach(async () => {
  for (const app of apps.splice(0)) {
    expect(app.pageErrors).toEqual([]);
    await app.close();
  }
});

async function connectedApp(): Promise<App> {
  const app = await e2e.newApp();
  apps.push(app);
  app.native.connectTo(e2e.server.wsUrl);
  return app;
}

/** The error lines of the page's console from now on. */
function recordConsoleErrors(page: Page): string[] {
  const errors: string[] = [];
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  return errors;
}

async function signIn(page: Page, pin: string): Promise<void> {
  await page.getByLabel("4-Digit PIN").fill(pin);
  await page.getByRole("button", { name: "Sign In" }).click();
}

async function signedIn(user: { pin: string }, start: string): Promise<App> {
  const app = await connectedApp();
  await app.open(`/login?returnUrl=${encodeURIComponent(start)}`);
  await signIn(app.page, user.pin);
  await app.page.waitForURL((url) => url.pathname === start);
  return app;
}

describe("a start with nobody signed in", () => {
  it("sends no read for a user before someone signs in, and logs no refusal", async () => {
    const app = await connectedApp();
    const sent = recordCommands(app.page);
    const errors = recordConsoleErrors(app.page);
    await app.open("/");
    await app.page.waitForURL((url) => url.pathname + url.search === "/login?returnUrl=%2Fdashboard");
    await app.page.getByText("Enter your 4-digit PIN to continue").waitFor();
    expect(sent).toContain("get_current_user");
    expect(sent.filter((command) => USER_READS.includes(command))).toEqual([]);
    expect(errors.filter((line) => line.includes("Not signed in"))).toEqual([]);

    await signIn(app.page, ADMIN.pin);
    await app.page.getByRole("heading", { name: "Dashboard" }).waitFor();
    await expect.poll(() => sent).toEqual(expect.arrayContaining(["get_bank_payments", "get_bank_receipts"]));
  });
});

describe("a clerk", () => {
  it("finds the administration pages in the sidebar, reaches the server page, and sees the server's refusals", async () => {
    const app = await signedIn(CLERK, "/dashboard");
    const page = app.page;
    const sidebar = page.getByTestId("sidebar");
    await page.getByTestId("navbar-user").getByText(CLERK.name).waitFor();
    await sidebar.getByRole("heading", { name: "Admin" }).waitFor();
    for (const title of ["Master Data", "Reminders", "Server Connection", "Users & Permissions", "Settings"])
      await sidebar.getByRole("link", { name: title }).waitFor();

    await sidebar.getByRole("link", { name: "Server Connection" }).click();
    await page.waitForURL((url) => url.pathname === "/admin/server");
    await page.getByRole("heading", { name: "Server Connection" }).waitFor();
    await page.getByTestId("connection-state").getByText("Connected", { exact: true }).waitFor();

    await sidebar.getByRole("link", { name: "Users & Permissions" }).click();
    await page.getByText("Failed to load users").waitFor();
    await page.getByText("Only an administrator may do this").waitFor();

    await sidebar.getByRole("link", { name: "Reminders" }).click();
    await page.waitForURL((url) => url.pathname === "/admin/reminders");
    await toastShown(page, "Only an administrator may do this");
  });
});

describe("a window its user disconnected", () => {
  it("stays disconnected when another page opens, which goes to the login page until the user connects again", async () => {
    const app = await signedIn(ADMIN, "/admin/server");
    const page = app.page;
    const state = page.getByTestId("connection-state");
    const badge = page.getByTestId("server-connection-indicator");
    await state.getByText("Connected", { exact: true }).waitFor();
    expect(e2e.server.hooks.connectionCount()).toBe(1);

    await page.getByRole("button", { name: "Disconnect" }).click();
    await toastShown(page, "Disconnected from server");
    await expect.poll(() => e2e.server.hooks.connectionCount()).toBe(0);

    await page.getByTestId("sidebar").getByRole("link", { name: "Bank Payments" }).click();
    await page.waitForURL((url) => url.pathname + url.search === "/login?returnUrl=%2Fbank-payments");
    // The login page offers the address to connect to, says why, and makes no connection of its own.
    await page.getByText(DISCONNECTED_TEXT).waitFor();
    expect(await page.getByText(NOT_CONNECTED_TEXT).count()).toBe(0);
    expect(await page.getByLabel("Server URL").inputValue()).toBe(e2e.server.wsUrl);
    await badge.getByText("Disconnected").waitFor();
    expect(e2e.server.hooks.connectionCount()).toBe(0);
    expect(await page.getByRole("heading", { name: "Bank Payments" }).count()).toBe(0);

    // The user connects again: the session is resumed and the page asked for follows.
    await page.getByRole("button", { name: "Connect to Server" }).click();
    await toastShown(page, "Connected to server!");
    await page.waitForURL((url) => url.pathname === "/bank-payments");
    await page.getByRole("heading", { name: "Bank Payments" }).waitFor();
    expect(e2e.server.hooks.connectionCount()).toBe(1);
  });

  it("does not say it was disconnected at the user's request when the user's connect to another address failed", async () => {
    const app = await signedIn(ADMIN, "/admin/server");
    const page = app.page;
    await page.getByTestId("connection-state").getByText("Connected", { exact: true }).waitFor();
    await page.getByRole("button", { name: "Disconnect" }).click();
    await toastShown(page, "Disconnected from server");

    const field = page.getByLabel("Server URL");
    await field.fill("");
    await field.pressSequentially("127.0.0.1:1", { delay: 40 });
    await page.getByRole("button", { name: "Connect", exact: true }).click();
    await toastShown(page, "Could not connect: server unreachable on HTTPS or HTTP.");
    await page.getByTestId("sidebar").getByRole("link", { name: "Bank Payments" }).click();
    await page.waitForURL((url) => url.pathname + url.search === "/login?returnUrl=%2Fbank-payments");
    await page.getByText(NOT_CONNECTED_TEXT).waitFor();
    expect(await page.getByText(DISCONNECTED_TEXT).count()).toBe(0);
  });
});
