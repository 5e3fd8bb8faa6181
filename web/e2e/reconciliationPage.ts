// Set-up shared by the browser tests of the reconciliation page: one
// stand-in server per file with an administrator, statements, links and
// payments emptied before each test, and the page opened after signing in.

import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, beforeEach, expect } from "vitest";
import { TestClient } from "../../test-server/src/index.ts";
import { startE2E, type App, type AppOptions, type E2E } from "./harness.ts";

export const YEAR = new Date().getFullYear();
export const YY = String(YEAR).slice(2);
export const day = (monthDay: string) => `${YEAR}-${monthDay}T00:00:00.000Z`;

export interface ReconciliationWindow {
  app: App;
  page: Page;
  /** The parameters of every command of that name the page sent. */
  commands(name: string): Record<string, unknown>[];
}

export function setUpReconciliationPage(admin: { name: string; pin: string; role: "ADMIN" }) {
  const env = {} as { e2e: E2E; seeder: TestClient };
  const apps: App[] = [];

  beforeAll(async () => {
    env.e2e = await startE2E({ testHooks: true });
    await env.e2e.server.hooks.createUser(admin);
    env.seeder = await TestClient.connectAuthed(env.e2e.server.wsUrl);
    await env.seeder.call("login", { pin: admin.pin });
  });
  afterAll(async () => {
    env.seeder?.close();
    await env.e2e?.close();
  });
  beforeEach(() => {
    const { data } = env.e2e.server.store;
    data.statements = [];
    data.statementImports = [];
    data.reconciliationLinks = [];
    data.records.BANK_PAYMENT = [];
  });
  afterEach(async () => {
    for (const app of apps.splice(0)) {
      expect(app.pageErrors).toEqual([]);
      await app.close();
    }
  });

  /** Signs in a new window and opens the reconciliation page, recording the commands it sends. */
  async function openReconciliation(options?: AppOptions): Promise<ReconciliationWindow> {
    const app = await env.e2e.newApp(options);
    apps.push(app);
    const sent: { command: string; params: Record<string, unknown> }[] = [];
    app.page.on("websocket", (socket) => {
      socket.on("framesent", ({ payload }) => {
        const frame = JSON.parse(String(payload)) as { command?: unknown; params?: Record<string, unknown> };
        if (typeof frame.command === "string") sent.push({ command: frame.command, params: frame.params ?? {} });
      });
    });
    app.native.connectTo(env.e2e.server.wsUrl);
    await app.open(`/login?returnUrl=${encodeURIComponent("/bank-reconciliation")}`);
    await app.page.getByLabel("4-Digit PIN").fill(admin.pin);
    await app.page.getByRole("button", { name: "Sign In" }).click();
    await app.page.waitForURL((url) => url.pathname === "/bank-reconciliation");
    await app.page.getByText("CBD statement lines matched against payments, receipts and deposits.").waitFor();
    return {
      app,
      page: app.page,
      commands: (name) => sent.filter((entry) => entry.command === name).map((entry) => entry.params),
    };
  }

  return { env, openReconciliation };
}
