// What the e2e files of the records pages (bank payments, receipts) share: a
// stand-in server with one administrator and a signed-in seeding client,
// windows signed in on the page that record every command they send, and the
// locators of the table and its row form.

import type { Locator, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, beforeEach, expect } from "vitest";
import { TestClient, type ServerOptions } from "../../test-server/src/index.ts";
import { startE2E, type App, type E2E } from "./harness.ts";

export const ADMIN = { name: "Pia Payables", pin: "3141", role: "ADMIN" as const };
export const YEAR = new Date().getFullYear();
export const TWO_DIGIT_YEAR = String(YEAR).slice(2);

export interface SentCommand {
  command: string;
  params: Record<string, unknown>;
}

export interface PaymentsWindow {
  app: App;
  page: Page;
  /** Every command the page sent over its socket, in order. */
  sent: SentCommand[];
  commands(name: string): Record<string, unknown>[];
}

export interface PaymentsPageEnv {
  e2e: E2E;
  /** A client signed in as the administrator, for seeding and for changes made elsewhere. */
  seeder: TestClient;
}

/** A records page under test: its route, the entity type its records are stored under, and its create command. */
export interface RecordsPageUnderTest {
  route: string;
  entityType: string;
  createCommand: string;
}

export const PAYMENTS_PAGE: RecordsPageUnderTest = {
  route: "/bank-payments",
  entityType: "BANK_PAYMENT",
  createCommand: "create_bank_payment",
};

/**
 * Starts the server for the file's tests, empties the page's records before
 * each test and closes the windows after it (checking they threw nothing).
 */
export function setUpRecordsPage(under: RecordsPageUnderTest, serverOptions: ServerOptions = {}) {
  const env = {} as PaymentsPageEnv;
  const apps: App[] = [];

  beforeAll(async () => {
    env.e2e = await startE2E(serverOptions);
    await env.e2e.server.hooks.createUser(ADMIN);
    env.seeder = await TestClient.connectAuthed(env.e2e.server.wsUrl);
    await env.seeder.call("login", { pin: ADMIN.pin });
  });
  afterAll(async () => {
    env.seeder?.close();
    await env.e2e?.close();
  });
  beforeEach(() => {
    env.e2e.server.hooks.clearReplyRules();
    env.e2e.server.store.data.records[under.entityType] = [];
  });
  afterEach(async () => {
    for (const app of apps.splice(0)) {
      expect(app.pageErrors).toEqual([]);
      await app.close();
    }
  });

  /** A window signed in and showing the page; `prepare` runs before the page is first opened (to install a clock). */
  async function openPage(prepare?: (app: App) => Promise<void>): Promise<PaymentsWindow> {
    const app = await env.e2e.newApp();
    apps.push(app);
    await prepare?.(app);
    const sent: SentCommand[] = [];
    app.page.on("websocket", (socket) => {
      socket.on("framesent", ({ payload }) => {
        try {
          const frame = JSON.parse(String(payload));
          if (typeof frame.command === "string") sent.push({ command: frame.command, params: frame.params ?? {} });
        } catch {
          // not a command frame
        }
      });
    });
    app.native.connectTo(env.e2e.server.wsUrl);
    await app.open(`/login?returnUrl=${encodeURIComponent(under.route)}`);
    await app.page.getByLabel("4-Digit PIN").fill(ADMIN.pin);
    await app.page.getByRole("button", { name: "Sign In" }).click();
    await app.page.waitForURL((url) => url.pathname === under.route);
    await app.page.getByRole("button", { name: "Add Record" }).waitFor();
    return {
      app,
      page: app.page,
      sent,
      commands: (name) => sent.filter((entry) => entry.command === name).map((entry) => entry.params),
    };
  }

  async function seed(request: Record<string, unknown>): Promise<Record<string, unknown>> {
    return (await env.seeder.call(under.createCommand, { request: { year: YEAR, ...request } })) as Record<string, unknown>;
  }

  const stored = () => env.e2e.server.store.data.records[under.entityType] ?? [];

  return { env, openPage, seed, stored };
}

/** The records page set-up for the bank payments page. */
export function setUpPaymentsPage(serverOptions: ServerOptions = {}) {
  const { env, openPage, seed, stored } = setUpRecordsPage(PAYMENTS_PAGE, serverOptions);
  return { env, openPayments: openPage, seed, storedPayments: stored };
}

export const row = (page: Page, id: unknown) => page.locator(`tbody tr[data-row-id="${String(id)}"]:not([data-row-form])`);
export const cell = (scope: Locator, column: string) => scope.locator(`td[data-column-id="${column}"]`);
export const addRow = (page: Page) => page.locator('tr[data-row-form="new"]');
export const editRow = (page: Page) => page.locator('tr[data-row-form="edit"]');
export const field = (form: Locator, name: string) => cell(form, name).locator("input, button[role=combobox]").first();
export const withoutClientId = ({ client_id: _ignored, ...rest }: Record<string, unknown>) => rest;

/** Deletes a row through its action menu's Delete item, clicked twice as it asks. */
export async function deleteByMenu(page: Page, id: unknown): Promise<void> {
  await cell(row(page, id), "actions").getByRole("button", { name: "Row actions" }).click();
  await page.getByRole("menuitem", { name: "Delete" }).click();
  await page.getByRole("menuitem", { name: "Confirm Delete?" }).click();
}

/** Selects the rows and deletes them with the selection bar, confirming the question. */
export async function deleteSelected(page: Page, ids: readonly unknown[]): Promise<void> {
  for (const id of ids) await cell(row(page, id), "select").getByRole("checkbox").click();
  await page.getByRole("button", { name: "Delete Selected" }).click();
  await page
    .getByRole("alertdialog")
    .getByRole("button", { name: /^Delete/ })
    .click();
}

/** Opens the add row with the tool bar's button. */
export async function openAddRow(page: Page): Promise<Locator> {
  await page.getByRole("button", { name: "Add Record" }).click();
  return addRow(page);
}

/** Types a date digit by digit into a form's date field, as a user would. */
export async function typeDate(form: Locator, name: string, day: string): Promise<void> {
  const input = field(form, name);
  await input.click();
  await input.pressSequentially(day.replace(/\D/g, ""));
}
