// Undoing a statement import with the global undo, in Chromium against the
// stand-in server: the import is the user's last change (not an older record
// made on another page), Ctrl+Z takes all its lines back (a second client is
// told), the activity panel shows it as one import, and redo brings the lines
// back.

import { utils, write } from "@e965/xlsx";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { YEAR, day, setUpReconciliationPage } from "./reconciliationPage.ts";
import { toastShown } from "./toasts.ts";

const ADMIN = { name: "Una Undo", pin: "3141", role: "ADMIN" as const };
const { env, openReconciliation } = setUpReconciliationPage(ADMIN);

/** March's statement: two lines in the bank's layout. */
function marchStatement(): Buffer {
  const rows = [
    ["Account Number : 1001234567"],
    [`Period From 01-Mar-${YEAR} to 31-Mar-${YEAR}`],
    [],
    ["Date", "Value Date", "Description", "Cheque No", "Debit", "Credit", "Balance"],
    [`03-Mar-${YEAR}`, `03-Mar-${YEAR}`, "TT IN REF INV-12 GULF TRADING", null, null, "3,000.00", 13000],
    [`05-Mar-${YEAR}`, `05-Mar-${YEAR}`, "SERVICE CHARGES", null, 5, null, 12995],
  ];
  const book = utils.book_new();
  utils.book_append_sheet(book, utils.aoa_to_sheet(rows), "Statement");
  return Buffer.from(write(book, { type: "array", bookType: "xlsx" }) as ArrayBuffer);
}

const lineCount = (page: Page) => page.locator("tbody tr[data-row-id]").count();

// One user's whole flow (import, activity panel, undo, redo): longer than most tests.
describe("undoing a statement import", () => {
  it("takes the import back with Ctrl+Z for every client, lists it as one import, and Ctrl+Shift+Z brings it back", async () => {
    // An older change of the same user, made elsewhere: the undo must leave it alone.
    const receipt = await env.seeder.call("create_bank_receipt", {
      request: { year: YEAR, paymentType: "TT", party: "Gulf Trading", amount: 3000, depDate: day("03-02") },
    });
    const { page } = await openReconciliation();

    await page.getByRole("button", { name: "Import statement" }).click();
    const dialog = page.getByRole("dialog", { name: "Import bank statement" });
    await dialog
      .getByTestId("statement-file-input")
      .setInputFiles({ name: "mar.xlsx", mimeType: "application/octet-stream", buffer: marchStatement() });
    await dialog.getByRole("button", { name: "Import 2 lines" }).click();
    await toastShown(page, "Imported 2 new lines");
    await dialog.waitFor({ state: "detached" });
    await expect.poll(() => lineCount(page)).toBe(2);
    const imported = env.e2e.server.store.data.statements.map((line) => line.id);

    await page.getByRole("button", { name: "Activity Log" }).click();
    const feed = page.locator('[data-slot="activity-feed"]');
    await feed.locator('[data-slot="activity-batch"]', { hasText: `${ADMIN.name} imported 2 statement lines` }).waitFor();
    await feed.getByRole("button", { name: "Close" }).click();
    await feed.waitFor({ state: "detached" });

    // A second client hears the lines go, and come back.
    const removed = env.seeder.waitForEvent("DATA_CHANGED", (change) => change.action === "importDeleted");
    await page.keyboard.press("Control+z");
    await toastShown(page, "Undid import of 2 statement lines");
    expect(((await removed).data as { deletedIds: string[] }).deletedIds).toEqual(imported);
    await expect.poll(() => lineCount(page)).toBe(0);
    expect(env.e2e.server.store.data.statementImports).toEqual([]);
    expect(env.e2e.server.store.data.records.BANK_RECEIPT.map((r) => r.id)).toEqual([receipt.id]);

    const back = env.seeder.waitForEvent("DATA_CHANGED", (change) => change.action === "import");
    await page.keyboard.press("Control+Shift+Z");
    await toastShown(page, "Redid import of 2 statement lines");
    expect(((await back).data as { data: { id: string }[] }).data.map((line) => line.id)).toEqual(imported);
    await expect.poll(() => lineCount(page)).toBe(2);
    await page.getByRole("button", { name: "Files (1)" }).waitFor();
  });
});
