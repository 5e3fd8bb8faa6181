// The session gate after the interface's socket reconnects, and what the window
// reads for its user meanwhile.

import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startServer, type RunningServer } from "../../test-server/src/index.ts";
import { startE2E, type App, type E2E } from "./harness.ts";

const USER = { name: "Rana", pin: "5150", role: "ADMIN" as const };

/** What the reminders page and the window's frame read for the signed-in user, all read again after a reconnection. */
const USER_READS = ["get_action_items", "get_recent_activities", "get_reminder_configs", "get_pending_notifications"];

const dir = mkdtempSync(join(tmpdir(), "velk-gate-"));
const dataFile = join(dir, "data.json");
let e2e: E2E;
/** The server now running: the first one, then each restarted one. */
let server: RunningServer;

beforeAll(async () => {
  e2e = await startE2E({ dataFile });
  server = e2e.server;
  await server.hooks.createUser(USER);
});
afterAll(async () => {
  await server?.close();
  await e2e?.close();
  rmSync(dir, { recursive: true, force: true });
});

/** Stops the server and starts it again on its port with its data file; `signOutAll` drops every session meanwhile. */
async function restartServer(signOutAll: boolean) {
  const port = server.port;
  await server.close();
  if (signOutAll) {
    const data = JSON.parse(readFileSync(dataFile, "utf8"));
    writeFileSync(dataFile, JSON.stringify({ ...data, sessions: {} }));
  }
  server = await startServer({ port, webExportDir: null, dataFile });
}

/** A window signed in on `path`, with the commands it sent from its start. */
async function signedInOn(path: string): Promise<{ app: App; sent: string[] }> {
  const app = await e2e.newApp();
  const sent = recordCommands(app.page);
  app.native.connectTo(server.wsUrl);
  await app.open(`/login?returnUrl=${encodeURIComponent(path)}`);
  await app.page.getByLabel("4-Digit PIN").fill(USER.pin);
  await app.page.getByRole("button", { name: "Sign In" }).click();
  await app.page.waitForURL((url) => url.pathname === path);
  return { app, sent };
}

/** Records every state the connection badge shows from now on. */
async function recordBadgeStates(app: App): Promise<() => Promise<string[]>> {
  await app.page.evaluate(() => {
    const badge = document.querySelector("[data-testid=server-connection-indicator]");
    const states: string[] = [];
    (window as unknown as { __badgeStates: string[] }).__badgeStates = states;
    new MutationObserver(() => states.push(badge?.getAttribute("data-state") ?? "")).observe(badge!, {
      attributes: true,
      attributeFilter: ["data-state"],
    });
  });
  return () => app.page.evaluate(() => (window as unknown as { __badgeStates: string[] }).__badgeStates);
}

/** The commands the page sends over its sockets from now on, in order. */
function recordCommands(page: Page): string[] {
  const sent: string[] = [];
  page.on("websocket", (socket) =>
    socket.on("framesent", ({ payload }) => {
      try {
        const command = (JSON.parse(String(payload)) as { command?: unknown }).command;
        if (typeof command === "string") sent.push(command);
      } catch {
        // Not a request frame.
      }
    }),
  );
  return sent;
}

/** The lines the window logs (through the native side and its console) from now on. */
function recordLogLines(app: App): () => string[] {
  const printed: string[] = [];
  app.page.on("console", (message) => printed.push(`${message.type()} ${message.text()}`));
  const logged = app.native.logLines().length;
  return () => [...app.native.logLines().slice(logged), ...printed];
}

const refusals = (lines: string[]) =>
  lines.filter((line) => line.includes("Not signed in") || line.includes("[Notifications] Catch-up failed"));

describe("the reads for a user after a server restart", () => {
  /** A window on the reminders page that has read everything its user's page and frame read. */
  async function readingWindow() {
    const signedIn = await signedInOn("/admin/reminders");
    await signedIn.app.page.getByRole("heading", { name: "Reminder Rules" }).waitFor();
    await expect.poll(() => USER_READS.filter((read) => !signedIn.sent.includes(read))).toEqual([]);
    return signedIn;
  }

  it("without the session: none is sent before sign-in, none is refused, and the window shows the sign-in page", async () => {
    const { app, sent } = await readingWindow();
    const logLines = recordLogLines(app);
    const from = sent.length;
    await restartServer(true);
    await app.page.waitForURL((url) => url.pathname + url.search === "/login?returnUrl=%2Fadmin%2Freminders");
    await app.page.getByText("Enter your 4-digit PIN to continue").waitFor();
    const since = sent.slice(from);
    expect(since).toContain("get_current_user");
    expect(since.filter((command) => USER_READS.includes(command))).toEqual([]);
    expect(refusals(logLines())).toEqual([]);
    expect(app.pageErrors).toEqual([]);
    await app.close();
  });

  it("with the session kept: they are read again and the page stays", async () => {
    const { app, sent } = await readingWindow();
    const logLines = recordLogLines(app);
    const from = sent.length;
    await restartServer(false);
    await expect.poll(() => USER_READS.filter((read) => !sent.slice(from).includes(read))).toEqual([]);
    await app.page.getByRole("heading", { name: "Reminder Rules" }).waitFor();
    expect(app.location()).toBe("/admin/reminders");
    expect(refusals(logLines())).toEqual([]);
    expect(app.pageErrors).toEqual([]);
    await app.close();
  });
});

describe("session gate after a reconnection", () => {
  it("keeps the page when the reconnection resumes the session", async () => {
    const { app } = await signedInOn("/dashboard");
    const badgeStates = await recordBadgeStates(app);
    server.hooks.closeConnections();
    await expect.poll(async () => (await badgeStates()).at(-1)).toBe("connected");
    expect(await badgeStates()).toContain("reconnecting");
    // The re-check after WS_RECONNECTED asks for the user again and finds one.
    await app.page.getByRole("heading", { name: "Dashboard" }).waitFor();
    expect(app.location()).toBe("/dashboard");
    expect(app.pageErrors).toEqual([]);
    await app.close();
  });

  it("sends the user to the login page when a restarted server did not resume the session", async () => {
    const { app } = await signedInOn("/dashboard");
    const { port } = server;
    await server.close();
    server = await startServer({ port, webExportDir: null });
    await server.hooks.createUser(USER);
    await app.page.waitForURL((url) => url.pathname + url.search === "/login?returnUrl=%2Fdashboard");
    expect(app.pageErrors).toEqual([]);
    await app.close();
  });
});
