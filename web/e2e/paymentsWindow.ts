// What the e2e files of the bank payments page share: a signed-in window on
// the page that records every command it sends, and the locators of the
// table, its row form and the toasts.

import type { Locator, Page } from "playwright-core";
import type { App, E2E } from "./harness.ts";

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

/** A new window signed in as `user` and showing the bank payments page; the caller closes its `app`. */
export async function openPaymentsWindow(e2e: E2E, user: { pin: string }): Promise<PaymentsWindow> {
  const app = await e2e.newApp();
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
  app.native.connectTo(e2e.server.wsUrl);
  await app.open(`/login?returnUrl=${encodeURIComponent("/bank-payments")}`);
  await app.page.getByLabel("4-Digit PIN").fill(user.pin);
  await app.page.getByRole("button", { name: "Sign In" }).click();
  await app.page.waitForURL((url) => url.pathname === "/bank-payments");
  await app.page.getByRole("button", { name: "Add Record" }).waitFor();
  return {
    app,
    page: app.page,
    sent,
    commands: (name) => sent.filter((entry) => entry.command === name).map((entry) => entry.params),
  };
}

export const toast = (page: Page, text: string) => page.locator("[data-sonner-toast]", { hasText: text }).first();
/** A shown row of the table (not its row form). */
export const row = (page: Page, id: unknown) => page.locator(`tbody tr[data-row-id="${String(id)}"]:not([data-row-form])`);
export const cell = (scope: Locator, column: string) => scope.locator(`td[data-column-id="${column}"]`);
export const addRow = (page: Page) => page.locator('tr[data-row-form="new"]');
export const editRow = (page: Page) => page.locator('tr[data-row-form="edit"]');
/** The input (or select trigger) of a form's field. */
export const field = (form: Locator, name: string) => cell(form, name).locator("input, button[role=combobox]").first();
export const withoutClientId = ({ client_id: _ignored, ...rest }: Record<string, unknown>) => rest;

/** Types a date digit by digit into a form's date field, as a user would. */
export async function typeDate(form: Locator, name: string, day: string): Promise<void> {
  const input = field(form, name);
  await input.click();
  await input.pressSequentially(day.replace(/\D/g, ""));
}
