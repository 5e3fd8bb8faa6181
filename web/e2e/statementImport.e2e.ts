// Importing bank statement files on the reconciliation page, in Chromium
// against the stand-in server: picking a file and dropping one on the
// window, duplicates on a second import, deleting an imported file after its
// unlink preview, and another client seeing an import live.

import { utils, write } from "@e965/xlsx";
import type { Locator, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { YEAR, YY, day, setUpReconciliationPage, type ReconciliationWindow as Window } from "./reconciliationPage.ts";
import { toastShown } from "./toasts.ts";

const ADMIN = { name: "Sami Statements", pin: "1618", role: "ADMIN" as const };
const { env, openReconciliation } = setUpReconciliationPage(ADMIN);

/** January's statement in the bank's layout: three lines, a total row the reader skips. */
function januaryStatement(): Buffer {
  const rows = [
    ["Commercial Bank Dubai"],
    ["Account Number : 1001234567"],
    [`Period From 01-Jan-${YEAR} to 31-Jan-${YEAR}`],
    [],
    ["Date", "Value Date", "Description", "Cheque No", "Debit", "Credit", "Balance"],
    [`02-Jan-${YEAR}`, `02-Jan-${YEAR}`, "TRANSFER FROM ACME", null, null, "1,500.00", 11500],
    [new Date(day("01-05")), new Date(day("01-05")), "BANK CHARGES", null, 25, null, 11475],
    [`08-Jan-${YEAR}`, `09-Jan-${YEAR}`, "CHQ 4411 GULF SUPPLIES", "004411", 980.5, null, 10494.5],
    [null, null, "Total", null, 1005.5, 1500, null],
  ];
  const book = utils.book_new();
  utils.book_append_sheet(book, utils.sheet_add_aoa({}, rows, { cellDates: true, UTC: true }), "Statement");
  return Buffer.from(write(book, { type: "array", bookType: "xlsx" }) as ArrayBuffer);
}

/** A statement the bank saved as an HTML table under an .xls name: every cell text, dates day first. */
function htmlStatement(period: string, lines: string[][]): Buffer {
  const rows = [
    ["Account Number : 1001234567"],
    [period],
    ["Date", "Value Date", "Description", "Debit", "Credit", "Balance"],
    ...lines,
  ];
  const table = rows.map((row) => `<tr>${row.map((cell) => `<td>${cell || "&nbsp;"}</td>`).join("")}</tr>`).join("\n");
  return Buffer.from(`<html><head><meta charset="utf-8"></head><body><table>\n${table}\n</table></body></html>`);
}

/** Puts a statement file, or links of its lines, into the server through the test hook. */
async function seedStatements(body: Record<string, unknown>): Promise<{ importBatchId: string }> {
  const response = await fetch(`${env.e2e.server.url}/__test/statements`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  expect(response.status).toBe(200);
  return (await response.json()) as { importBatchId: string };
}

/** Links a statement line to a new payment of 640 to Delta LLC, dated `pvDate` in that date's year. */
async function linkToPayment(statementId: string, pvDate: string) {
  const payment = (await env.seeder.call("create_bank_payment", {
    request: { year: Number(pvDate.slice(0, 4)), favoredTo: "Delta LLC", amount: 640, pvDate, paymentType: "TT" },
  })) as { id: string };
  await seedStatements({ links: [{ statementId, entityType: "BANK_PAYMENT", entityId: payment.id }] });
}

/** November's statement: lines on the 2nd and the 26th, its period ending on the 27th. */
async function seedNovember() {
  await seedStatements({
    sourceFile: "nov.xlsx",
    periodFrom: day("11-01"),
    periodTo: day("11-27"),
    lines: ["11-02", "11-26"].map((monthDay, index) => ({
      id: `n${index}`,
      date: day(monthDay),
      valueDate: day(monthDay),
      txnType: "Credit",
      description: "RECEIPT",
      credit: 10,
    })),
  });
}

const importDialog = (page: Page) => page.getByRole("dialog", { name: "Import bank statement" });
const listedStatuses = (dialog: Locator) =>
  dialog.locator("tbody tr").evaluateAll((rows) => rows.map((row) => row.getAttribute("data-line-status")));

async function openImport(page: Page): Promise<Locator> {
  await page.getByRole("button", { name: "Import statement" }).click();
  const dialog = importDialog(page);
  await dialog.waitFor();
  return dialog;
}

async function pick(dialog: Locator, name: string, buffer: Buffer) {
  await dialog.getByTestId("statement-file-input").setInputFiles({ name, mimeType: "application/octet-stream", buffer });
}

async function drop(window: Window, path: string, bytes: Buffer) {
  const box = await importDialog(window.page).boundingBox();
  if (!box) throw new Error("the import dialog is not shown");
  const position = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  await window.app.native.dropFiles(window.page, [{ path, bytes: new Uint8Array(bytes) }], position);
}

describe("importing a statement file", () => {
  it("reads a picked file, shows its lines and what it skipped, and imports it with the file", async () => {
    const window = await openReconciliation();
    const dialog = await openImport(window.page);
    const file = januaryStatement();
    await pick(dialog, "jan.xlsx", file);

    await dialog.getByText("3 statement lines found in jan.xlsx").waitFor();
    await dialog.getByText(`Period 01/01/${YY} → 31/01/${YY} · Account 1001234567`).waitFor();
    await dialog.getByText("1 row skipped: 1 without a readable date or value date (row 9).").waitFor();
    await dialog.getByText("3 new", { exact: true }).waitFor();
    expect(await dialog.getByRole("tab", { selected: true }).textContent()).toBe("To add (3)");
    expect(await listedStatuses(dialog)).toEqual(["new", "new", "new"]);
    expect(await dialog.locator("tbody tr").first().textContent()).toBe(`02/01/${YY}CreditTRANSFER FROM ACME1500new`);

    await dialog.getByRole("button", { name: "Import 3 lines" }).click();
    await toastShown(window.page, "Imported 3 new lines");
    await importDialog(window.page).waitFor({ state: "detached" });

    const [sent] = window.commands("import_bank_statement");
    expect(sent.sourceFile).toBe("jan.xlsx");
    expect(sent.fileData).toEqual(Array.from(file));
    expect(sent.meta).toEqual({ periodFrom: day("01-01"), periodTo: day("01-31"), accountNumber: "1001234567" });
    const stored = env.e2e.server.store.data.statements;
    expect(stored.map((line) => [line.valueDate, line.txnType, line.chequeNo, line.debit, line.credit])).toEqual([
      [day("01-02"), "Credit", null, null, 1500],
      [day("01-05"), "Debit", null, 25, null],
      [day("01-09"), "Debit", "4411", 980.5, null],
    ]);
    expect(env.e2e.server.store.data.statementImports).toMatchObject([{ sourceFile: "jan.xlsx", rowCount: 3 }]);
    await expect.poll(() => window.page.locator("tbody tr[data-row-id]").count()).toBe(3);
    await window.page.getByRole("button", { name: "Files (1)" }).waitFor();
  });

  it.each<[string, Buffer, string]>([
    ["notes.pdf", Buffer.from("%PDF-1.4"), "Unsupported file: notes.pdf (expected .xlsx or .xls)"],
    [
      "headless.xlsx",
      (() => {
        const book = utils.book_new();
        utils.book_append_sheet(
          book,
          utils.aoa_to_sheet([
            ["Date", "Amount"],
            ["01-Jan-2025", 5],
          ]),
          "S",
        );
        return Buffer.from(write(book, { type: "array", bookType: "xlsx" }) as ArrayBuffer);
      })(),
      "Could not find the statement header row (expected Value Date, Description, Debit and Credit columns)",
    ],
  ])("refuses a picked %s with the reason on its error line, and imports nothing", async (name, buffer, message) => {
    const window = await openReconciliation();
    const dialog = await openImport(window.page);
    await pick(dialog, name, buffer);
    await dialog.getByRole("alert").filter({ hasText: message }).waitFor();
    expect(await dialog.getByRole("button", { name: "Import" }).isDisabled()).toBe(true);
    expect(window.commands("preview_bank_statement_import")).toEqual([]);
  });

  it.each([
    { name: `${"JANUARY".repeat(40)}.xlsx`, shown: "3 statement lines found in" },
    { name: `${"JANUARY".repeat(40)}.pdf`, shown: "Unsupported file:" },
  ])("keeps a long file name inside the dialog: $shown", async ({ name, shown }) => {
    const window = await openReconciliation();
    const dialog = await openImport(window.page);
    await pick(dialog, name, januaryStatement());
    await dialog.getByText(shown).waitFor();
    // Nothing reaches past the dialog's edge.
    expect(await dialog.evaluate((node) => node.scrollWidth <= node.clientWidth)).toBe(true);
  });

  it("takes a file dropped on the window, and marks every line a duplicate when the same file comes again", async () => {
    const window = await openReconciliation();
    const file = januaryStatement();
    let dialog = await openImport(window.page);
    await drop(window, "/home/clerk/Statements/notes.txt", Buffer.from("x"));
    await toastShown(window.page, "Unsupported file: notes.txt (expected .xlsx or .xls)");

    await drop(window, "/home/clerk/Statements/jan.xlsx", file);
    await dialog.getByText("3 statement lines found in jan.xlsx").waitFor();
    await dialog.getByRole("button", { name: "Import 3 lines" }).click();
    await toastShown(window.page, "Imported 3 new lines");
    await importDialog(window.page).waitFor({ state: "detached" });

    dialog = await openImport(window.page);
    await drop(window, "C:\\Statements\\jan.xlsx", file);
    await dialog.getByText("3 duplicates", { exact: true }).waitFor();
    await dialog.getByText("0 new", { exact: true }).waitFor();
    await dialog.getByText("Nothing in this view.").waitFor();
    await dialog.getByRole("tab", { name: "Skipped (3)" }).click();
    expect(await listedStatuses(dialog)).toEqual(["duplicate", "duplicate", "duplicate"]);
    await dialog.getByRole("tab", { name: "All (3)" }).click();
    expect(await listedStatuses(dialog)).toEqual(["duplicate", "duplicate", "duplicate"]);

    await dialog.getByRole("button", { name: "Import 0 lines" }).click();
    await toastShown(window.page, "Imported 0 new lines, skipped 3 duplicates");
    expect(env.e2e.server.store.data.statements).toHaveLength(3);
    expect(window.app.native.callsOf("read_file_bytes").map((call) => call.args.path)).toEqual([
      "/home/clerk/Statements/jan.xlsx",
      "C:\\Statements\\jan.xlsx",
    ]);
  });

  it("reads an HTML table saved as .xls with its dates day first, as those calendar days", async () => {
    const window = await openReconciliation();
    const dialog = await openImport(window.page);
    const file = htmlStatement(`Period From 01-Jan-${YEAR} to 31-Jan-${YEAR}`, [
      [`05/01/${YEAR}`, `13/01/${YEAR}`, "TRANSFER FROM ACME", "", "1,500.00", "11,500.00"],
      [`13.01.${YY}`, `13-01-${YEAR}`, "BANK CHARGES", "25.00", "", "11,475.00"],
      [`01/13/${YEAR}`, `01/13/${YEAR}`, "WRITTEN MONTH FIRST", "5.00", "", ""],
    ]);
    await pick(dialog, "jan.xls", file);
    await dialog.getByText("2 statement lines found in jan.xls").waitFor();
    await dialog
      .getByText("1 row skipped: 1 with a date that does not read as DD/MM/YYYY, DD-MM-YYYY, DD.MM.YYYY or D-Mon-YYYY (row 6).")
      .waitFor();
    expect(await dialog.getByTestId("outside-period").count()).toBe(0);
    await dialog.getByRole("button", { name: "Import 2 lines" }).click();
    await toastShown(window.page, "Imported 2 new lines");
    const stored = env.e2e.server.store.data.statements;
    expect(stored.map((line) => [line.date, line.valueDate, line.description])).toEqual([
      [day("01-05"), day("01-13"), "TRANSFER FROM ACME"],
      [day("01-13"), day("01-13"), "BANK CHARGES"],
    ]);
  });

  it("says how many rows were skipped and why when a file has no row left", async () => {
    const window = await openReconciliation();
    const dialog = await openImport(window.page);
    const file = htmlStatement(`Period From 01-Jan-${YEAR} to 31-Jan-${YEAR}`, [
      [`${YEAR}/01/05`, `${YEAR}/01/05`, "YEAR FIRST", "5.00", "", ""],
      [`06/01/${YEAR}`, `06/01/${YEAR}`, "BOTH SIDES", "5.00", "5.00", ""],
    ]);
    await pick(dialog, "jan.xls", file);
    await dialog
      .getByRole("alert")
      .filter({
        hasText:
          "No statement rows found in the file — 2 rows skipped: 1 with a date that does not read as DD/MM/YYYY, " +
          "DD-MM-YYYY, DD.MM.YYYY or D-Mon-YYYY (row 4); 1 with both or neither of debit and credit (row 5).",
      })
      .waitFor();
    expect(await dialog.getByRole("button", { name: "Import" }).isDisabled()).toBe(true);
  });

  it("warns of lines outside a wrongly typed period, imports them all the same, and counts no gap from it", async () => {
    await seedNovember();
    const window = await openReconciliation();
    const dialog = await openImport(window.page);
    const file = htmlStatement("Period From 01-Jan-1000 to 02-Jan-1000", [
      [`01/12/${YEAR}`, `01/12/${YEAR}`, "TRANSFER FROM ACME", "", "1,500.00", ""],
      [`31/12/${YEAR}`, `31/12/${YEAR}`, "BANK CHARGES", "25.00", "", ""],
    ]);
    await pick(dialog, "dec.xls", file);
    await dialog.getByText("2 statement lines found in dec.xls").waitFor();
    expect(await dialog.getByTestId("outside-period").textContent()).toBe(
      `2 of 2 lines are dated outside the stated period (01/12/${YY} to 31/12/${YY}). ` +
        "Check the period before importing; the import is still possible.",
    );
    await dialog.getByRole("button", { name: "Import 2 lines" }).click();
    await toastShown(window.page, "Imported 2 new lines");
    await importDialog(window.page).waitFor({ state: "detached" });

    // November's file ends on the 27th: only the 28th to the 30th are missing before December's lines.
    await window.page.getByRole("button", { name: "Missing dates (3)" }).click();
    const report = window.page.getByRole("dialog", { name: "Missing statement dates" });
    expect(await report.locator("li").allTextContents()).toEqual([`· 28/11/${YY} → 30/11/${YY} (3 days)`]);
  });

  it("keeps the lines clear of the footer in a window of 800 by 600, with the warnings shown", async () => {
    const window = await openReconciliation();
    await window.page.setViewportSize({ width: 800, height: 600 });
    const dialog = await openImport(window.page);
    const file = htmlStatement("Period From 01-Jan-1000 to 02-Jan-1000", [
      [`01/12/${YEAR}`, `01/12/${YEAR}`, "TRANSFER FROM ACME", "", "1,500.00", ""],
      [`05/12/${YEAR}`, `05/12/${YEAR}`, "BANK CHARGES", "25.00", "", ""],
      [`13/12/${YEAR}`, `13/12/${YEAR}`, "CHQ 4411 GULF SUPPLIES", "980.50", "", ""],
      [`12/13/${YEAR}`, `12/13/${YEAR}`, "WRITTEN MONTH FIRST", "5.00", "", ""],
    ]);
    await pick(dialog, "dec.xls", file);
    await dialog.getByTestId("outside-period").waitFor();
    const button = dialog.getByRole("button", { name: "Import 3 lines" });
    await button.focus();
    const lines = dialog.getByRole("table", { name: "Statement lines to import" }).locator("xpath=..");
    const [list, footer] = await Promise.all([lines.boundingBox(), button.boundingBox()]);
    if (!list || !footer) throw new Error("the lines or the footer are not shown");
    expect(list.height).toBeGreaterThan(60);
    expect(list.y + list.height).toBeLessThanOrEqual(footer.y);
  });

  it("shows an import made in another window live", async () => {
    const watcher = await openReconciliation();
    const importer = await openReconciliation();
    const dialog = await openImport(importer.page);
    await pick(dialog, "jan.xlsx", januaryStatement());
    await dialog.getByRole("button", { name: "Import 3 lines" }).click();
    await toastShown(importer.page, "Imported 3 new lines");

    await expect.poll(() => watcher.page.locator("tbody tr[data-row-id]").count()).toBe(3);
    await watcher.page.getByRole("button", { name: "Files (1)" }).click();
    const files = watcher.page.getByRole("dialog", { name: "Statement files" });
    await files.getByText("jan.xlsx").waitFor();
    await files.getByText("3 lines", { exact: true }).waitFor();
  });
});

/** One imported file with two lines through the test hook; the first linked to a payment when asked. */
async function seedFile(linked: boolean, sourceFile = "mar.xlsx"): Promise<string> {
  const lines = [
    { id: "s1", date: day("03-02"), valueDate: day("03-02"), txnType: "Debit", description: "TRANSFER TO DELTA", debit: 640 },
    { id: "s2", date: day("03-04"), valueDate: day("03-04"), txnType: "Credit", description: "REFUND", credit: 12 },
  ];
  const { importBatchId } = await seedStatements({ sourceFile, periodFrom: day("03-01"), periodTo: day("03-31"), lines });
  if (linked) await linkToPayment("s1", day("03-01"));
  return importBatchId;
}

async function openFiles(page: Page, sourceFile = "mar.xlsx"): Promise<Locator> {
  await page.getByRole("button", { name: "Files (1)" }).click();
  const dialog = page.getByRole("dialog", { name: "Statement files" });
  await dialog.getByText(sourceFile).waitFor();
  return dialog;
}

describe("deleting an imported file", () => {
  it("shows the entries a file with reconciled lines unlinks, then deletes it with force", async () => {
    const importBatchId = await seedFile(true);
    const window = await openReconciliation();
    const dialog = await openFiles(window.page);
    await dialog.getByText("1 reconciled").waitFor();
    await dialog.getByRole("button", { name: "Preview transactions" }).click();
    expect(await listedStatuses(dialog)).toEqual(["pending", "done"]);

    await dialog.getByRole("button", { name: "Delete mar.xlsx" }).click();
    const confirm = window.page.getByRole("dialog", { name: "Delete statement file?" });
    await confirm.getByText("1 linked entry will be unlinked:").waitFor();
    await confirm.getByText(`· Delta LLC · 640.00 · 01/03/${YY}`).waitFor();
    await confirm.getByRole("button", { name: "Delete + unlink (2 lines, 1 unlinks)" }).click();

    await toastShown(window.page, "Deleted 2 lines from 'mar.xlsx', unlinked 1 entries");
    expect(window.commands("delete_statement_import").map(({ client_id: _id, ...params }) => params)).toEqual([
      { importBatchId, force: true },
    ]);
    expect(env.e2e.server.store.data.statements).toEqual([]);
    expect(env.e2e.server.store.data.reconciliationLinks).toEqual([]);
    await expect.poll(() => window.page.locator("tbody tr[data-row-id]").count()).toBe(0);
  });

  it.each([
    { linked: false, question: (page: Page) => page.getByRole("alertdialog") },
    { linked: true, question: (page: Page) => page.getByRole("dialog", { name: "Delete statement file?" }) },
  ])("keeps a long file name inside the delete question (reconciled lines: $linked)", async ({ linked, question }) => {
    const name = `${"STATEMENT".repeat(30)}.xlsx`;
    await seedFile(linked, name);
    const window = await openReconciliation();
    const dialog = await openFiles(window.page, name);
    await dialog.getByRole("button", { name: `Delete ${name}` }).click();
    const asked = question(window.page);
    await asked.getByText(name, { exact: false }).first().waitFor();
    // Nothing reaches past the question's edge.
    expect(await asked.evaluate((node) => node.scrollWidth <= node.clientWidth)).toBe(true);
    await asked.getByRole("button", { name: "Cancel" }).click();
    expect(env.e2e.server.store.data.statements).toHaveLength(2);
  });

  it("counts and unlinks the lines a file holds in the year before, which the page does not show", async () => {
    const before = YEAR - 1;
    const lines = [
      { id: "d30", date: `${before}-12-30T00:00:00.000Z`, txnType: "Debit", description: "TRANSFER TO DELTA", debit: 640 },
      { id: "d31", date: `${before}-12-31T00:00:00.000Z`, txnType: "Debit", description: "BANK CHARGES", debit: 5 },
      { id: "j02", date: day("01-02"), txnType: "Credit", description: "REFUND", credit: 12 },
    ].map((line) => ({ ...line, valueDate: line.date }));
    await seedStatements({ sourceFile: "dec-jan.xlsx", periodFrom: lines[0].date, periodTo: day("01-14"), lines });
    await linkToPayment("d30", lines[0].date);

    const window = await openReconciliation();
    const dialog = await openFiles(window.page, "dec-jan.xlsx");
    await dialog.getByText("1 lines", { exact: true }).waitFor();
    await dialog.getByRole("button", { name: "Delete dec-jan.xlsx" }).click();
    const confirm = window.page.getByRole("dialog", { name: "Delete statement file?" });
    await confirm.getByText("1 linked entry will be unlinked:").waitFor();
    await confirm.getByRole("button", { name: "Delete + unlink (3 lines, 1 unlinks)" }).click();
    await toastShown(window.page, "Deleted 3 lines from 'dec-jan.xlsx', unlinked 1 entries");
    expect(window.commands("delete_statement_import").map((params) => params.force)).toEqual([true]);
    expect(env.e2e.server.store.data.statements).toEqual([]);
  });

  it("asks once before deleting a file without reconciled lines, and keeps it on Cancel", async () => {
    await seedFile(false);
    const window = await openReconciliation();
    const dialog = await openFiles(window.page);
    const question = `Delete 'mar.xlsx' (2 lines, 01/03/${YY} → 31/03/${YY})? You can re-upload the file afterwards.`;

    await dialog.getByRole("button", { name: "Delete mar.xlsx" }).click();
    await window.page.getByRole("alertdialog", { name: question }).getByRole("button", { name: "Cancel" }).click();
    expect(window.commands("delete_statement_import")).toEqual([]);
    expect(env.e2e.server.store.data.statements).toHaveLength(2);

    await dialog.getByRole("button", { name: "Delete mar.xlsx" }).click();
    await window.page.getByRole("alertdialog", { name: question }).getByRole("button", { name: "OK" }).click();
    await toastShown(window.page, "Deleted 2 lines from 'mar.xlsx'");
    expect(window.commands("delete_statement_import").map((params) => params.force)).toEqual([false]);
    // Each question was worded from the server's word on what the deletion removes.
    expect(window.commands("preview_delete_statement_import")).toHaveLength(2);
    expect(env.e2e.server.store.data.statements).toEqual([]);
  });
});
