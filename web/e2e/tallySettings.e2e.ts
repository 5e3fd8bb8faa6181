// The accounting-package settings card in Chromium against the stand-in
// server's simulated package: saving (what the request carries, what the card
// shows after, another client told of the change), invalid numbers kept from
// the save, the connection test (reachable, unreachable, another company), and
// the ledger sync, after which a ledger picker open in another window offers
// the new ledgers without a reload.

import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { ACTION_TIMEOUT_MS } from "./harness.ts";
import { addRow, cell, setUpPaymentsPage, type PaymentsWindow } from "./paymentsPage.ts";
import { toastShown } from "./toasts.ts";

const { env, openPayments } = setUpPaymentsPage();

const PACKAGE_COMPANY = "Velk Demo Trading LLC";

/** A window signed in and showing the settings page, reached through the sidebar. */
async function openSettings(): Promise<PaymentsWindow> {
  env.e2e.server.hooks.tally.reset();
  const window = await openPayments();
  await window.page.getByRole("link", { name: "Settings" }).click();
  await window.page.waitForURL((url) => url.pathname === "/admin/settings");
  await window.page.getByLabel("Tally URL").waitFor();
  return window;
}

const input = (page: Page, label: string) => page.getByLabel(label, { exact: true });
const saveButton = (page: Page) => page.getByRole("button", { name: "Save Tally settings" });
const storedSettings = () => env.seeder.call<Record<string, unknown>>("get_tally_settings");

describe("saving the settings", () => {
  it("sends the cleaned lists, rows and numbers, shows them cleaned, and tells the other clients", async () => {
    const window = await openSettings();
    const { page } = window;
    expect(await input(page, "Tally URL").inputValue()).toBe("http://127.0.0.1:9000");
    expect(
      await page
        .getByRole("checkbox", { name: "Enable posting flags on bank payments and receipts" })
        .getAttribute("aria-checked"),
    ).toBe("false");
    // Listened for from before the save; the typing before it can take longer than a few seconds on a busy machine.
    const told = env.seeder.waitForEvent("DATA_CHANGED", (change) => change?.key === "tally", ACTION_TIMEOUT_MS);

    await page.getByRole("checkbox", { name: "Enable posting flags on bank payments and receipts" }).click();
    await input(page, "Payment ledger groups (comma separated)").fill(" Sundry Creditors , ,Indirect Expenses,");
    await input(page, "TT charge (AED)").fill("");
    await input(page, "Salary charge (AED)").fill("3.");
    await page.getByRole("button", { name: "Add bank" }).click();
    await page.getByLabel("Bank short code", { exact: true }).last().fill(" cbd ");
    await page.getByLabel("Tally bank name", { exact: true }).last().fill(" Commercial Bank of Dubai (UAE) ");
    await page.getByRole("button", { name: "Add bank" }).click();
    await page.getByLabel("Bank short code", { exact: true }).last().fill("adcb");
    await page.getByLabel("Reconciliation write mode").selectOption("bankersdate_status");
    await saveButton(page).click();
    await toastShown(page, "Tally settings saved");

    const [request] = window.commands("save_tally_settings").map((params) => params.request as Record<string, unknown>);
    expect(request).toMatchObject({
      enabled: true,
      paymentGroups: ["Sundry Creditors", "Indirect Expenses"],
      ttChargeAmount: 0,
      salaryChargeAmount: 3,
      bankNames: [{ code: "CBD", name: "Commercial Bank of Dubai (UAE)" }],
      reconWriteMode: "bankersdate_status",
      companyName: PACKAGE_COMPANY,
      requestTimeoutMs: 15000,
    });
    expect(await input(page, "Payment ledger groups (comma separated)").inputValue()).toBe(
      "Sundry Creditors, Indirect Expenses",
    );
    expect(await page.getByLabel("Bank short code", { exact: true }).count()).toBe(1);

    // Another client hears of the change and reads posting as on.
    await told;
    expect(await storedSettings()).toMatchObject({
      enabled: true,
      bankNames: [{ code: "CBD", name: "Commercial Bank of Dubai (UAE)" }],
    });
  });

  it("keeps an invalid number as typed, marks it and sends nothing", async () => {
    const window = await openSettings();
    const { page } = window;
    for (const [label, typed] of [
      ["TT charge (AED)", "5a"],
      ["Request timeout (ms)", "0"],
    ] as const) {
      const field = input(page, label);
      const before = await field.inputValue();
      await field.fill(typed);
      expect(await field.inputValue()).toBe(typed);
      expect(await field.getAttribute("aria-invalid")).toBe("true");
      expect(await saveButton(page).isDisabled()).toBe(true);
      await field.fill(before);
      expect(await field.getAttribute("aria-invalid")).toBeNull();
    }
    expect(window.commands("save_tally_settings")).toEqual([]);
  });
});

describe("the settings as the server holds them", () => {
  it("says when they could not be read, and keeps what is typed while a save runs, following the fields left alone", async () => {
    const before = await storedSettings();
    await env.seeder.call("save_tally_settings", { request: { ...before, ttChargeAmount: 26.25 } });
    const window = await openSettings();
    const { page } = window;
    // Read anew with a failing server: no form, nothing to save, until Retry reads it.
    const failing = env.e2e.server.hooks.failCommands("Server busy", { commands: ["get_tally_settings"] });
    await page.reload({ waitUntil: "domcontentloaded" });
    const failure = page.getByRole("alert").filter({ hasText: "The Tally settings could not be read: Server busy" });
    await failure.waitFor();
    expect(await page.getByText("Loading Tally settings…").count()).toBe(0);
    expect(await input(page, "Company name").count()).toBe(0);
    expect(await saveButton(page).count()).toBe(0);
    failing();
    await failure.getByRole("button", { name: "Retry" }).click();
    expect(await input(page, "Company name").inputValue()).toBe(PACKAGE_COMPANY);
    expect(await input(page, "TT charge (AED)").inputValue()).toBe("26.25");

    // A charge typed while the save runs stays, unsaved, when its reply comes.
    const reply = env.e2e.server.hooks.holdReplies({ commands: ["save_tally_settings"], times: 1 });
    await input(page, "Company name").fill("Slow Save Trading");
    await saveButton(page).click();
    await expect.poll(() => window.commands("save_tally_settings").length).toBe(1);
    await input(page, "TT charge (AED)").fill("31");
    reply();
    await toastShown(page, "Tally settings saved");
    expect(await input(page, "TT charge (AED)").inputValue()).toBe("31");
    expect(await storedSettings()).toMatchObject({ companyName: "Slow Save Trading", ttChargeAmount: 26.25 });

    // Another administrator's save shows in the fields left alone; the typed charge stays.
    await env.seeder.call("save_tally_settings", {
      request: { ...(await storedSettings()), companyName: PACKAGE_COMPANY, bankLedger: "Other Admin Bank" },
    });
    await expect.poll(() => input(page, "Bank ledger").inputValue()).toBe("Other Admin Bank");
    expect(await input(page, "Company name").inputValue()).toBe(PACKAGE_COMPANY);
    expect(await input(page, "TT charge (AED)").inputValue()).toBe("31");

    // Leaving asks about the charge; Discard stores nothing.
    await page.getByRole("link", { name: "Bank Payments" }).click();
    await page.getByRole("alertdialog", { name: "Unsaved Changes" }).getByRole("button", { name: "Discard" }).click();
    await page.waitForURL((url) => url.pathname === "/bank-payments");
    expect(window.commands("save_tally_settings")).toHaveLength(1);
    expect(await storedSettings()).toMatchObject({ ttChargeAmount: 26.25, bankLedger: "Other Admin Bank" });
    await env.seeder.call("save_tally_settings", { request: before });
  });
});

describe("the connection test", () => {
  it("tells a reachable package, an unreachable one and another company", async () => {
    const { page } = await openSettings();
    const testButton = page.getByRole("button", { name: "Test connection" });

    await testButton.click();
    await toastShown(page, `Connected to Tally; company "${PACKAGE_COMPANY}" is open`);

    env.e2e.server.hooks.tally.setUnreachable(true);
    await testButton.click();
    const unreachable = await toastShown(page, "Tally is not reachable at http://127.0.0.1:9000");
    expect(unreachable.type).toBe("error");
    env.e2e.server.hooks.tally.setUnreachable(false);

    await input(page, "Company name").fill("Another Company LLC");
    await saveButton(page).click();
    await toastShown(page, "Tally settings saved");
    await testButton.click();
    const otherCompany = await toastShown(page, 'company "Another Company LLC" is not open');
    expect(otherCompany.type).toBe("error");
    // The company is put back before the next test reads it.
    await input(page, "Company name").fill(PACKAGE_COMPANY);
    await saveButton(page).click();
    await expect.poll(async () => (await storedSettings()).companyName).toBe(PACKAGE_COMPANY);
  });

  it("is disabled while the package is slow to answer", async () => {
    const { page } = await openSettings();
    env.e2e.server.hooks.tally.setDelay(4000);
    const testButton = page.getByRole("button", { name: "Test connection" });
    await testButton.click();
    await expect.poll(() => testButton.isDisabled()).toBe(true);
    await toastShown(page, "Connected to Tally");
    expect(await testButton.isDisabled()).toBe(false);
  });
});

describe("the ledger sync", () => {
  const pickerOptions = async (window: PaymentsWindow) => {
    const options = window.page.getByRole("option");
    return options.evaluateAll((elements) => elements.map((element) => element.firstElementChild?.textContent ?? ""));
  };

  it("syncs the package's ledgers; an open ledger picker elsewhere offers them without a reload", async () => {
    env.e2e.server.store.data.tallyLedgers = [
      { id: "ledger-1", name: "Al Noor Trading", parentGroup: "Sundry Creditors", closingBalance: null },
    ];
    env.e2e.server.hooks.tally.addLedger({ name: "Zeta Freight LLC", parentGroup: "Sundry Creditors", closingBalance: -750 });
    const payments = await openPayments();
    await payments.page.getByRole("button", { name: "Add Record" }).click();
    const payee = cell(addRow(payments.page), "favoredTo").getByRole("combobox");
    await payee.click();
    await expect.poll(() => pickerOptions(payments)).toEqual(["Al Noor Trading"]);

    const settings = await openSettings();
    const { page } = settings;
    env.e2e.server.hooks.tally.setUnreachable(true);
    await page.getByRole("button", { name: "Sync ledgers" }).click();
    await toastShown(page, "Tally is not reachable at http://127.0.0.1:9000");
    await expect.poll(() => page.getByTestId("tally-sync-line").textContent()).toContain("(FAILED) — Tally is not reachable");
    env.e2e.server.hooks.tally.setUnreachable(false);

    await page.getByRole("button", { name: "Sync ledgers" }).click();
    const count = (env.e2e.server.store.data.tallyLedgers ?? []).length;
    await toastShown(page, `Synced ${count} ledgers`);
    await expect
      .poll(() => page.getByTestId("tally-sync-line").textContent())
      .toMatch(new RegExp(`^${count} ledgers synced · .*\\(OK\\)$`));

    // The payments window never reloaded: its open list follows the sync.
    await expect.poll(() => pickerOptions(payments)).toContain("Zeta Freight LLC");
    expect(await pickerOptions(payments)).toContain("Al Waha Printing Press");
    expect(await payee.evaluate((element) => element === document.activeElement)).toBe(true);
  });

  it("reads the status again when a sync finishes elsewhere", async () => {
    const { page } = await openSettings();
    const before = await page.getByTestId("tally-sync-line").textContent();
    env.e2e.server.hooks.tally.addLedger({
      name: "Sync Elsewhere Ledger",
      parentGroup: "Sundry Debtors",
      closingBalance: null,
    });
    await env.seeder.call("start_tally_ledger_sync");
    await expect.poll(() => page.getByTestId("tally-sync-line").textContent()).not.toBe(before);
    const status = await env.seeder.call<Record<string, unknown>>("get_tally_sync_status");
    expect(await page.getByTestId("tally-sync-line").textContent()).toContain(`${status.ledgerCount} ledgers synced`);
  });
});
