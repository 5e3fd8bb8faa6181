// Auto add in Chromium against the stand-in server: statement lines without
// an entry become payments (and, on the receipts page, receipts) that show
// on their page and as matched lines on the reconciliation page, and the
// global undo takes the whole add back.

import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { PAYMENTS_PAGE, YEAR, cell, row, setUpRecordsPage, type PaymentsPageEnv } from "./paymentsPage.ts";
import { RECEIPTS_PAGE } from "./receiptsPage.ts";
import { toastShown } from "./toasts.ts";

const day = (monthDay: string) => `${YEAR}-${monthDay}T00:00:00.000Z`;

interface Line {
  id: string;
  on: string;
  description: string;
  debit?: number;
  credit?: number;
  chequeNo?: string;
}

/** Replaces the server's statement lines with these, as one imported file. */
function seedLines(env: PaymentsPageEnv, lines: Line[]) {
  const { data } = env.e2e.server.store;
  data.statements = [];
  data.statementImports = [];
  data.reconciliationLinks = [];
  data.autoAddIgnored = [];
  env.e2e.server.hooks.seedStatements({
    lines: lines.map(({ on, ...line }) => ({
      ...line,
      date: day(on),
      valueDate: day(on),
      txnType: line.debit !== undefined ? "Debit" : "Credit",
    })),
  });
}

const dialog = (page: Page) => page.getByRole("dialog", { name: /^Auto add · / });
const lineRow = (page: Page, id: string) => dialog(page).locator(`tr[data-statement-id="${id}"]`);

async function openAutoAdd(page: Page) {
  await page.getByRole("button", { name: "Auto add" }).click();
  await dialog(page).locator("table").first().waitFor();
}

describe("auto add on the payments page", () => {
  const { env, openPage } = setUpRecordsPage(PAYMENTS_PAGE);

  it("creates payments from unmatched lines, shown on the page and as matched lines, and undone as one batch", async () => {
    seedLines(env, [
      { id: "chq", on: "01-06", description: "CHQ PAID 000731 DESERT TRADING", debit: 1250, chequeNo: "731" },
      { id: "tt", on: "01-07", description: "TT OUT REF4410 GULF LOGISTICS", debit: 830.25 },
      { id: "fee", on: "01-08", description: "SERVICE CHARGES", debit: 26.25 },
    ]);
    const { page, commands } = await openPage();
    await openAutoAdd(page);
    expect(await dialog(page).getByRole("heading").first().textContent()).toBe("Auto add · Bank Payments");
    expect(await page.getByTestId("auto-add-footer").textContent()).toBe("2 of 2 lines selected · AED 2,080.25");

    // Keyboard: into the transfer's party, replace it, and over to its reference.
    const party = lineRow(page, "tt").getByPlaceholder("Optional");
    expect(await party.inputValue()).toBe("GULF LOGISTICS");
    await party.click();
    await page.keyboard.press("ControlOrMeta+a");
    await page.keyboard.type("Gulf Logistics LLC");
    await page.keyboard.press("Tab");
    await page.keyboard.type("INV-88");
    expect(await lineRow(page, "tt").getByPlaceholder("Reference").inputValue()).toBe("INV-88");

    await dialog(page).getByRole("tab", { name: "Ignored (1)" }).click();
    expect(await lineRow(page, "fee").textContent()).toContain("Not addable");

    await dialog(page).getByRole("button", { name: "Add selected (2)" }).click();
    await toastShown(page, "Added 2 entries");
    await dialog(page).waitFor({ state: "detached" });
    expect(commands("confirm_auto_add")).toHaveLength(1);

    const stored = env.e2e.server.store.data.records.BANK_PAYMENT ?? [];
    expect(stored).toHaveLength(2);
    const transfer = stored.find((p) => p.paymentType === "TT")!;
    expect(transfer).toMatchObject({ favoredTo: "Gulf Logistics LLC", ref: "INV-88", amount: 830.25, bankReconciled: "Yes" });
    await cell(row(page, transfer.id), "favoredTo").getByText("Gulf Logistics LLC").waitFor();
    await row(page, stored.find((p) => p.paymentType === "CHEQUE")!.id).waitFor();

    // The lines now show as matched on the reconciliation page.
    await page.getByRole("link", { name: "Bank Reconciliation" }).first().click();
    await page.waitForURL((url) => url.pathname === "/bank-reconciliation");
    const status = (id: string) => page.locator(`tbody tr[data-row-id="${id}"] td[data-column-id="status"]`);
    await expect.poll(() => status("tt").textContent()).toBe("Done");
    expect(await status("chq").textContent()).toBe("Done");
    expect(await status("fee").textContent()).toBe("Charge");

    // The global undo takes back both entries and both links.
    await page.locator("body").click({ position: { x: 5, y: 5 } });
    await page.keyboard.press("Control+z");
    await toastShown(page, "Undid batch");
    await expect.poll(() => status("tt").textContent()).toBe("Pending");
    expect(await status("chq").textContent()).toBe("Pending");
    expect(env.e2e.server.store.data.records.BANK_PAYMENT).toEqual([]);
  });
});

describe("auto add on the receipts page", () => {
  const receipts = setUpRecordsPage(RECEIPTS_PAGE);

  it("creates a receipt from a credit line after moving a line back from ignored", async () => {
    seedLines(receipts.env, [
      { id: "rtt", on: "02-03", description: "INWARD REMITTANCE FT9921 PALM RESIDENCES", credit: 4200 },
      { id: "cash", on: "02-04", description: "CASH DEP BRANCH 4", credit: 900 },
      { id: "debit", on: "02-05", description: "TT OUT REF1 SOMEONE", debit: 10 },
    ]);
    const { page, commands } = await receipts.openPage();
    await openAutoAdd(page);
    expect(await dialog(page).getByRole("heading").first().textContent()).toBe("Auto add · Bank Receipts");
    expect(await dialog(page).getByRole("columnheader", { name: "Bank" }).count()).toBe(1);
    expect(await lineRow(page, "debit").count()).toBe(0);
    await lineRow(page, "rtt").getByRole("button", { name: "Ignore" }).click();
    expect(await page.getByTestId("auto-add-footer").textContent()).toBe("0 of 0 lines selected · AED 0.00");
    await dialog(page).getByRole("tab", { name: "Ignored (2)" }).click();
    await lineRow(page, "rtt").getByRole("button", { name: "Add" }).click();
    await dialog(page).getByRole("tab", { name: "Add (1)" }).click();
    await dialog(page).getByRole("button", { name: "Add selected (1)" }).click();
    await toastShown(page, "Added 1 entry");
    expect(commands("confirm_auto_add")[0]).toMatchObject({ ignoredStatementIds: [], unignoredStatementIds: ["rtt"] });
    const [receipt] = receipts.env.e2e.server.store.data.records.BANK_RECEIPT ?? [];
    expect(receipt).toMatchObject({ paymentType: "TT", amount: 4200, party: "PALM RESIDENCES", bankReconciled: "Yes" });
    await row(page, receipt.id).waitFor();
  });
});
