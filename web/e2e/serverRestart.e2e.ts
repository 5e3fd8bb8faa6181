// A server restart in the middle of typing a row, in Chromium against the
// stand-in server: with its sessions kept (a data file) the window carries on
// with the row as typed; when the restart signed everyone out, the window
// returns to the sign-in page and, once the same user signs in again, the
// page offers the typed row back; another user signing in never sees it.
// And what an open page reads for its user when the connection comes back:
// nothing before sign-in after a restart that signed everyone out, all of it
// again after one that kept the session.

import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { TestClient, startServer, type RunningServer } from "../../test-server/src/index.ts";
import { recordCommands, startE2E, type App, type E2E } from "./harness.ts";
import { YEAR, addRow, editRow, field } from "./paymentsPage.ts";

const ADA = { name: "Ada Accounts", pin: "1357", role: "ADMIN" as const };
const OMAR = { name: "Omar Other", pin: "2468", role: "ADMIN" as const };

const dir = mkdtempSync(join(tmpdir(), "velk-restart-"));
const dataFile = join(dir, "data.json");
let e2e: E2E;
/** The server now running: the first one, then each restarted one. */
let server: RunningServer;
const apps: App[] = [];
let adaId: string;

beforeAll(async () => {
  e2e = await startE2E({ dataFile });
  server = e2e.server;
  adaId = String((await server.hooks.createUser(ADA)).id);
  await server.hooks.createUser(OMAR);
});
afterEach(async () => {
  for (const app of apps.splice(0)) {
    expect(app.pageErrors).toEqual([]);
    await app.close();
  }
});
afterAll(async () => {
  await server?.close();
  await e2e?.close();
  rmSync(dir, { recursive: true, force: true });
});

/** Stops the server; the function returned starts it again on its port with its data file, without any session if `signOutAll`. */
async function stopServer(): Promise<(signOutAll: boolean) => Promise<void>> {
  const port = server.port;
  await server.close();
  return async (signOutAll) => {
    if (signOutAll) {
      const data = JSON.parse(readFileSync(dataFile, "utf8"));
      writeFileSync(dataFile, JSON.stringify({ ...data, sessions: {} }));
    }
    server = await startServer({ port, webExportDir: null, dataFile });
  };
}

/** Stops the server and starts it again on its port with its data file; `signOutAll` drops every session meanwhile. */
async function restartServer(signOutAll: boolean) {
  await (
    await stopServer()
  )(signOutAll);
}

async function signIn(page: Page, user: { pin: string }) {
  await page.getByLabel("4-Digit PIN").fill(user.pin);
  await page.getByRole("button", { name: "Sign In" }).click();
  await page.waitForURL((url) => url.pathname === "/bank-payments");
}

/** A window signed in as Ada on the payments page, with the add row holding typed values, typed at a human pace. */
async function typingWindow() {
  const app = await e2e.newApp();
  apps.push(app);
  // The answers to the window's user checks, in order: null for "nobody signed in".
  const userChecks: unknown[] = [];
  const asked = new Set<unknown>();
  app.page.on("websocket", (socket) => {
    socket.on("framesent", ({ payload }) => {
      const frame = JSON.parse(String(payload));
      if (frame.command === "get_current_user") asked.add(frame.id);
    });
    socket.on("framereceived", ({ payload }) => {
      const frame = JSON.parse(String(payload));
      if (asked.has(frame.id)) userChecks.push(frame.result ?? null);
    });
  });
  app.native.connectTo(server.wsUrl);
  await app.open(`/login?returnUrl=${encodeURIComponent("/bank-payments")}`);
  await signIn(app.page, ADA);
  const { page } = app;
  await page.getByRole("button", { name: "Add Record" }).click();
  await field(addRow(page), "ref").pressSequentially("INV-2207", { delay: 40 });
  await page.keyboard.press("Tab");
  await field(addRow(page), "description").pressSequentially("Catering for staff", { delay: 40 });
  return { ...app, userChecks };
}

const question = (page: Page) => page.getByRole("alertdialog").filter({ hasText: "Restore the row you were typing?" });

// Each test signs in, types, restarts the server and waits for the reconnection: longer than most.
describe("a server restart while a row is typed", () => {
  it("with the sessions kept: the window stays signed in and the row keeps what was typed", async () => {
    const { page, location, userChecks } = await typingWindow();
    const checksBefore = userChecks.length;
    await restartServer(false);
    // The window reconnects and checks its user again: the kept session still signs Ada in.
    await expect.poll(() => userChecks.slice(checksBefore).some((user) => user !== null)).toBe(true);
    expect(userChecks.slice(checksBefore)).not.toContain(null);
    expect(location()).toBe("/bank-payments");
    expect(await field(addRow(page), "ref").inputValue()).toBe("INV-2207");
    expect(await field(addRow(page), "description").inputValue()).toBe("Catering for staff");
    expect(await question(page).count()).toBe(0);
  });

  it("signed out by it: the sign-in page, then the same user is offered the typed row back", async () => {
    const { page, location } = await typingWindow();
    await restartServer(true);
    await page.waitForURL((url) => url.pathname === "/login");
    expect(location()).toBe(`/login?returnUrl=${encodeURIComponent("/bank-payments")}`);
    await signIn(page, ADA);
    await question(page).waitFor();
    await question(page).getByRole("button", { name: "Restore" }).click();
    await question(page).waitFor({ state: "detached" });
    await expect.poll(() => field(addRow(page), "ref").inputValue()).toBe("INV-2207");
    expect(await field(addRow(page), "description").inputValue()).toBe("Catering for staff");
    expect(server.store.data.records.BANK_PAYMENT ?? []).toEqual([]);
    // Kept in the window's memory only: nothing of it reached its storage.
    expect(await page.evaluate(() => JSON.stringify({ ...localStorage, ...sessionStorage }))).not.toContain("INV-2207");
  });

  it("signed out by it while a record was edited: restored over another window's change, and saved with only what was typed", async () => {
    const seeder = await TestClient.connectAuthed(server.wsUrl);
    await seeder.call("login", { pin: ADA.pin });
    const payment = await seeder.call("create_bank_payment", {
      request: { year: YEAR, paymentType: "CASH", pvNo: "PV-77", favoredTo: "Gulf Logistics", ref: "OLD-REF", amount: 100 },
    });
    seeder.close();
    const app = await e2e.newApp();
    apps.push(app);
    app.native.connectTo(server.wsUrl);
    await app.open(`/login?returnUrl=${encodeURIComponent("/bank-payments")}`);
    await signIn(app.page, ADA);
    const { page } = app;
    await page.locator(`tbody tr[data-row-id="${payment.id}"] td[data-column-id="ref"]`).click();
    const ref = field(editRow(page), "ref");
    await ref.selectText();
    await ref.pressSequentially("NEW-REF", { delay: 40 });

    await restartServer(true);
    await page.waitForURL((url) => url.pathname === "/login");
    // Another window changes the amount of the same record meanwhile.
    const other = await TestClient.connectAuthed(server.wsUrl);
    await other.call("login", { pin: OMAR.pin });
    await other.call("update_bank_payment", { id: payment.id, request: { amount: 4321 } });
    other.close();

    await signIn(page, ADA);
    await question(page).getByRole("button", { name: "Restore" }).click();
    await expect.poll(() => field(editRow(page), "ref").inputValue()).toBe("NEW-REF");
    await field(editRow(page), "ref").press("Enter");
    await expect.poll(() => server.store.data.records.BANK_PAYMENT.find((p) => p.id === payment.id)?.ref).toBe("NEW-REF");
    expect(server.store.data.records.BANK_PAYMENT.find((p) => p.id === payment.id)?.amount).toBe(4321);
  });

  it("signed out by it, then another user signs in: the typed row is dropped, never shown", async () => {
    const { page } = await typingWindow();
    await restartServer(true);
    await page.waitForURL((url) => url.pathname === "/login");
    await signIn(page, OMAR);
    await page.getByTestId("navbar-user").getByText(OMAR.name).waitFor();
    await page.getByRole("button", { name: "Add Record" }).waitFor();
    expect(await question(page).count()).toBe(0);
    expect(await addRow(page).count()).toBe(0);
  });
});

/** A window on the sign-in page that leads to `path`, with the commands it sends from its start. */
async function recordingWindow(path: string) {
  const app = await e2e.newApp();
  apps.push(app);
  const sent = recordCommands(app.page);
  app.native.connectTo(server.wsUrl);
  await app.open(`/login?returnUrl=${encodeURIComponent(path)}`);
  return { app, sent };
}

/** The window's lines, logged through the native side or on its console from now on, that tell of a refused command. */
function recordRefusals(app: App): () => string[] {
  const printed: string[] = [];
  app.page.on("console", (message) => printed.push(message.text()));
  const logged = app.native.logLines().length;
  return () =>
    [...app.native.logLines().slice(logged), ...printed].filter(
      (line) => line.includes("Not signed in") || line.includes("[Notifications] Catch-up failed"),
    );
}

/** What the reminders page and the window's frame read for the signed-in user, all read again after a reconnection. */
const USER_READS = ["get_action_items", "get_recent_activities", "get_reminder_configs", "get_pending_notifications"];

describe("the reads for a user after a server restart", () => {
  /** A window signed in as Ada on the reminders page once it has read all it reads for her, with the commands it sent. */
  async function readingWindow() {
    const { app, sent } = await recordingWindow("/admin/reminders");
    await app.page.getByLabel("4-Digit PIN").pressSequentially(ADA.pin, { delay: 40 });
    await app.page.getByRole("button", { name: "Sign In" }).click();
    await app.page.getByRole("heading", { name: "Reminder Rules" }).waitFor();
    await expect.poll(() => USER_READS.filter((read) => !sent.includes(read))).toEqual([]);
    return { app, sent };
  }

  it("signed out by it: none is sent before sign-in, none is refused, and the window shows the sign-in page", async () => {
    const { app, sent } = await readingWindow();
    const refusals = recordRefusals(app);
    const from = sent.length;
    await restartServer(true);
    await app.page.waitForURL((url) => url.pathname + url.search === "/login?returnUrl=%2Fadmin%2Freminders");
    await app.page.getByText("Enter your 4-digit PIN to continue").waitFor();
    const since = sent.slice(from);
    expect(since).toContain("get_current_user");
    expect(since.filter((command) => USER_READS.includes(command))).toEqual([]);
    expect(refusals()).toEqual([]);
  });

  it("with the sessions kept: they are read again and the page stays", async () => {
    const { app, sent } = await readingWindow();
    const refusals = recordRefusals(app);
    const from = sent.length;
    await restartServer(false);
    await expect.poll(() => USER_READS.filter((read) => !sent.slice(from).includes(read))).toEqual([]);
    await app.page.getByRole("heading", { name: "Reminder Rules" }).waitFor();
    expect(app.location()).toBe("/admin/reminders");
    expect(refusals()).toEqual([]);
  });
});

describe("the payments table's layout after a server restart", () => {
  const storedWidths = () =>
    (
      server.store.data.tablePreferences[`${adaId}:bank-payments`] as
        { settings: { columnSizing: Record<string, number> } } | undefined
    )?.settings.columnSizing;

  /** A window signed in as Ada on the payments page once its table's layout, as first shown, is saved. */
  async function payingWindow() {
    const { app, sent } = await recordingWindow("/bank-payments");
    await signIn(app.page, ADA);
    await app.page.getByLabel("Select all").waitFor();
    await expect.poll(() => sent.includes("save_table_preferences")).toBe(true);
    return { app, sent };
  }

  /** The connection badge saying the server is away, and the selection column gone with the delete right. */
  async function waitForOutage(page: Page) {
    await page.locator('[data-testid="server-connection-indicator"]:not([data-state="connected"])').waitFor();
    await page.getByLabel("Select all").waitFor({ state: "detached" });
  }

  it("signed out by it: the layout the user left alone is not written, nothing is refused, and the sign-in page shows", async () => {
    const { app, sent } = await payingWindow();
    const refusals = recordRefusals(app);
    const from = sent.length;
    const start = await stopServer();
    await waitForOutage(app.page);
    await start(true);
    await app.page.waitForURL((url) => url.pathname + url.search === "/login?returnUrl=%2Fbank-payments");
    await app.page.getByText("Enter your 4-digit PIN to continue").waitFor();
    const since = sent.slice(from);
    expect(since).toContain("get_current_user");
    expect(since).not.toContain("save_table_preferences");
    expect(refusals()).toEqual([]);
  });

  it("with the sessions kept: a column widened while the server was away is written once the user is known again", async () => {
    const { app, sent } = await payingWindow();
    const { page } = app;
    await expect.poll(() => storedWidths()?.pvDate).toBeGreaterThan(0);
    const width = storedWidths()!.pvDate;
    const refusals = recordRefusals(app);
    const from = sent.length;
    const start = await stopServer();
    await waitForOutage(page);

    const header = page.locator('thead th[data-column-id="pvDate"]');
    await header.hover();
    const handle = await header.getByLabel("Resize column").boundingBox();
    if (!handle) throw new Error("the PV DATE column has no resize handle");
    const [x, y] = [handle.x + handle.width / 2, handle.y + handle.height / 2];
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + 40, y, { steps: 4 });
    await page.mouse.move(x + 80, y, { steps: 4 });
    await page.mouse.up();

    await start(false);
    await expect.poll(() => storedWidths()?.pvDate).toBe(width + 80);
    // The driver may tell of the frame after the server has taken it.
    await expect.poll(() => sent.slice(from)).toContain("save_table_preferences");
    const since = sent.slice(from);
    expect(since.filter((command) => command === "save_table_preferences")).toHaveLength(1);
    expect(since.indexOf("save_table_preferences")).toBeGreaterThan(since.indexOf("get_current_user"));
    expect(refusals()).toEqual([]);
  });
});
