// The dashboard in Chromium against the stand-in server: the year's figures
// following records added and removed by another client, the documents
// compliance table showing, uploading and removing a payment's documents,
// and a row opening its entry preview (by pointer and by keyboard).

import type { Locator, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { TestClient } from "../../test-server/src/index.ts";
import { attachDialog, finishDialog, pickFiles, png, tile } from "./documentsPage.ts";
import { startE2E, type App, type E2E } from "./harness.ts";
import { toastShown } from "./toasts.ts";

const ADMIN = { name: "Dana Dashboard", pin: "5821", role: "ADMIN" as const };
const YEAR = new Date().getFullYear();
const day = (monthDay: string, year = YEAR) => `${year}-${monthDay}T00:00:00.000Z`;

const env = {} as { e2e: E2E; seeder: TestClient };
const apps: App[] = [];

beforeAll(async () => {
  env.e2e = await startE2E();
  await env.e2e.server.hooks.createUser(ADMIN);
  env.seeder = await TestClient.connectAuthed(env.e2e.server.wsUrl);
  await env.seeder.call("login", { pin: ADMIN.pin });
});
afterAll(async () => {
  env.seeder?.close();
  await env.e2e?.close();
});
beforeEach(() => {
  const { data } = env.e2e.server.store;
  data.records.BANK_PAYMENT = [];
  data.records.BANK_RECEIPT = [];
  data.records.BANK_DEPOSIT = [];
  data.documentConfigs = [];
  env.e2e.server.hooks.clearReplyRules();
});
afterEach(async () => {
  for (const app of apps.splice(0)) {
    expect(app.pageErrors).toEqual([]);
    await app.close();
  }
});

async function openDashboard(): Promise<Page> {
  const app = await env.e2e.newApp();
  apps.push(app);
  app.native.connectTo(env.e2e.server.wsUrl);
  await app.open(`/login?returnUrl=${encodeURIComponent("/dashboard")}`);
  await app.page.getByLabel("4-Digit PIN").fill(ADMIN.pin);
  await app.page.getByRole("button", { name: "Sign In" }).click();
  await app.page.waitForURL((url) => url.pathname === "/dashboard");
  await app.page.getByTestId("dashboard").waitFor();
  return app.page;
}

type Created = Record<string, unknown> & { id: string };
const create = async (command: string, request: Record<string, unknown>) =>
  (await env.seeder.call(command, { request: { year: YEAR, ...request } })) as Created;
const payment = (request: Record<string, unknown>) => create("create_bank_payment", request);
const receipt = (request: Record<string, unknown>) => create("create_bank_receipt", request);

const figure = (page: Page, name: string) => page.locator(`[data-figure="${name}"] [data-figure-value]`);
const aed = (amount: number) =>
  new Intl.NumberFormat("en-AE", { style: "currency", currency: "AED", minimumFractionDigits: 2 }).format(amount);
/** The figure's text with the blanks the currency format puts in normalised. */
const figureText = async (page: Page, name: string) => (await figure(page, name).textContent())?.replace(/\s/g, " ");
const expected = (amount: number) => aed(amount).replace(/\s/g, " ");

const compliance = (page: Page, kind: string) => page.locator(`[data-compliance-table="${kind}"]`);
const recordRow = (table: Locator, id: string) => table.locator(`tbody tr[data-row-id="${id}"]`);
const documentCell = (row: Locator, type: string) => row.locator(`[data-document-cell="${type}"]`);

describe("the overview", () => {
  it("adds up the year's payments and receipts and counts the pending ones, following another client's changes", async () => {
    await payment({ pvNo: "PV-1", pvDate: day("01-15"), amount: 100, status: "PENDING" });
    await payment({ pvNo: "PV-2", pvDate: day("02-01"), amount: 50.5, status: "COMPLETED" });
    await receipt({ depDate: day("03-01"), amount: 200, status: "" });
    const page = await openDashboard();
    await expect.poll(() => figureText(page, "payments")).toBe(expected(150.5));
    expect(await figureText(page, "receipts")).toBe(expected(200));
    expect(await figure(page, "pending").textContent()).toBe("2");
    await page.getByText(`Total Payments (${YEAR})`).waitFor();

    // Another client adds a payment of this year and one of last year, then a receipt.
    const added = await payment({ pvNo: "PV-3", pvDate: day("04-01"), amount: 25, status: "PENDING" });
    await payment({ pvNo: "PV-OLD", pvDate: day("12-31", YEAR - 1), amount: 1000, status: "PENDING", year: YEAR - 1 });
    await receipt({ depDate: day("04-02"), amount: 10, status: "REALIZED" });
    await expect.poll(() => figureText(page, "payments")).toBe(expected(175.5));
    await expect.poll(() => figureText(page, "receipts")).toBe(expected(210));
    expect(await figure(page, "pending").textContent()).toBe("3");

    // It completes the new payment, then deletes it.
    await env.seeder.call("update_bank_payment", { id: added.id, request: { status: "COMPLETED" } });
    await expect.poll(() => figure(page, "pending").textContent()).toBe("2");
    await env.seeder.call("delete_bank_payment", { id: added.id });
    await expect.poll(() => figureText(page, "payments")).toBe(expected(150.5));
  });
});

async function openCompliance(page: Page) {
  await page.getByRole("tab", { name: "Documents Compliance" }).click();
  const table = compliance(page, "payments");
  await table.waitFor();
  return table;
}

describe("the documents compliance table", () => {
  it("shows each document under its type, uploads a missing one and removes one after asking", async () => {
    const stored = (await env.seeder.call("upload_file", {
      fileName: "cheque.png",
      fileData: Array.from(png("cheque.png").buffer),
    })) as string;
    const record = await payment({ pvNo: "PV-9", chequeNo: "000777", favoredTo: "Oasis Supplies", amount: 75 });
    await env.seeder.call("attach_document_to_record", {
      entityType: "BANK_PAYMENT",
      id: record.id,
      filePath: stored,
      documentType: "CHEQUE_COPY",
    });
    await receipt({ depDate: day("05-05"), amount: 1 });
    const page = await openDashboard();
    const table = await openCompliance(page);
    await page.getByRole("tab", { name: "Bank Payments (1)" }).waitFor();
    await page.getByRole("tab", { name: "Bank Receipts (1)" }).waitFor();
    await page.getByRole("tab", { name: "Bank Deposits (0)" }).waitFor();

    const row = recordRow(table, record.id);
    await expect
      .poll(() => row.locator("td").allTextContents())
      .toEqual(expect.arrayContaining(["PV-9", "000777", "Oasis Supplies"]));
    await documentCell(row, "CHEQUE_COPY").locator("[data-file-thumbnail]").waitFor();
    const voucherSign = documentCell(row, "PAYMENT_VOUCHER").getByRole("button", { name: "Upload payment voucher" });
    await voucherSign.waitFor();
    await documentCell(row, "OTHERS").getByRole("button", { name: "+ Upload" }).waitFor();

    // Upload a voucher through the attach dialog.
    await voucherSign.click();
    const dialog = attachDialog(page);
    await pickFiles(page, tile(dialog, "PAYMENT VOUCHER"), [png("voucher.png")]);
    await expect.poll(() => tile(dialog, "PAYMENT VOUCHER").getByText("1 PAGE").isVisible()).toBe(true);
    await finishDialog(dialog);
    await documentCell(row, "PAYMENT_VOUCHER").locator("[data-file-thumbnail]").waitFor();
    expect(await voucherSign.count()).toBe(0);
    // Working in a document cell marks the row but opens no preview.
    expect(await row.getAttribute("data-marked")).toBe("true");
    expect(await page.getByRole("dialog").count()).toBe(0);
    const documentsOf = () =>
      (env.e2e.server.store.data.records.BANK_PAYMENT.find((each) => each.id === record.id)?.documents ?? []) as {
        path: string;
        type: string;
      }[];
    expect(documentsOf().map((document) => document.type)).toEqual(["CHEQUE_COPY", "PAYMENT_VOUCHER"]);

    // Remove the cheque copy: Cancel keeps it, Remove takes it away.
    const chequeCell = documentCell(row, "CHEQUE_COPY");
    await chequeCell.hover();
    await chequeCell.getByRole("button", { name: "Remove attachment" }).click();
    const question = page.getByRole("alertdialog", { name: "Remove attachment?" });
    await question.getByRole("button", { name: "Cancel" }).click();
    await question.waitFor({ state: "detached" });
    expect(await chequeCell.locator("[data-file-thumbnail]").count()).toBe(1);
    await chequeCell.hover();
    await chequeCell.getByRole("button", { name: "Remove attachment" }).click();
    await question.getByRole("button", { name: "Remove" }).click();
    await toastShown(page, "Attachment removed");
    await chequeCell.getByRole("button", { name: "Upload cheque copy" }).waitFor();
    expect(documentsOf().map((document) => document.type)).toEqual(["PAYMENT_VOUCHER"]);
  });

  it("puts a failed removal back and says why", async () => {
    const stored = (await env.seeder.call("upload_file", {
      fileName: "invoice.png",
      fileData: Array.from(png("invoice.png").buffer),
    })) as string;
    const record = await payment({ pvNo: "PV-5", amount: 5 });
    await env.seeder.call("attach_document_to_record", {
      entityType: "BANK_PAYMENT",
      id: record.id,
      filePath: stored,
      documentType: "INVOICE",
    });
    const page = await openDashboard();
    const cell = documentCell(recordRow(await openCompliance(page), record.id), "INVOICE");
    await cell.locator("[data-file-thumbnail]").waitFor();
    env.e2e.server.hooks.failCommands("Storage is read-only", { commands: ["delete_attachment"] });
    await cell.hover();
    await cell.getByRole("button", { name: "Remove attachment" }).click();
    await page.getByRole("alertdialog").getByRole("button", { name: "Remove" }).click();
    await toastShown(page, "Storage is read-only");
    expect(await cell.locator("[data-file-thumbnail]").count()).toBe(1);
  });

  it("sorts, searches and filters the rows and says how many show", async () => {
    await payment({ pvNo: "PV-1", favoredTo: "Oasis Supplies", amount: 10 });
    await payment({ pvNo: "PV-2", favoredTo: "Harbour Freight", amount: 20 });
    await payment({ pvNo: "PV-3", favoredTo: "Oasis Supplies", amount: 30 });
    const page = await openDashboard();
    const table = await openCompliance(page);
    const search = table.getByLabel("Search table");
    await search.fill("harbour");
    await table.getByText("Showing 1 of 3 records").waitFor();
    await table.locator("mark[data-search-highlight]", { hasText: "Harbour" }).waitFor();
    await search.fill("nobody");
    await table.getByText('No records match "nobody".').waitFor();
    await search.press("Escape");
    expect(await search.inputValue()).toBe("");
    await expect.poll(() => table.locator("tbody tr[data-row-id]").count()).toBe(3);

    // Amounts sort by their number, one way and then the other.
    const pvOrder = () => table.locator('tbody tr[data-row-id] td[data-column-id="pvNo"]').allTextContents();
    const amountLabel = table.locator('thead th[data-column-id="amount"]').getByRole("button", { name: /Amount/ });
    await amountLabel.click();
    const first = await pvOrder();
    expect([
      ["PV-3", "PV-2", "PV-1"],
      ["PV-1", "PV-2", "PV-3"],
    ]).toContainEqual(first);
    await amountLabel.click();
    await expect.poll(pvOrder).toEqual([...first].reverse());

    const header = table.locator('thead th[data-column-id="favoredTo"]');
    await header.hover();
    await header.getByRole("button", { name: "Filter column" }).click();
    const list = page.locator("[data-radix-popper-content-wrapper]").last();
    await list.getByText("Oasis Supplies", { exact: true }).click();
    await page.keyboard.press("Escape");
    await table.getByText("Showing 2 of 3 records").waitFor();
    // The document columns take no part in sorting or filtering.
    const documentHeader = table.locator('thead th[data-column-id="doc:CHEQUE_COPY"]');
    expect(await documentHeader.textContent()).toBe("CHEQUE COPY");
    expect(await documentHeader.getByRole("button").count()).toBe(0);
  });
});

describe("the entry preview", () => {
  it("opens for a clicked row and for Enter on a focused row", async () => {
    const record = await payment({
      pvNo: "PV-42",
      pvDate: day("03-07"),
      chequeNo: "123456",
      favoredTo: "Oasis Supplies",
      amount: 1234.5,
      status: "PENDING",
    });
    const page = await openDashboard();
    const table = await openCompliance(page);
    const row = recordRow(table, record.id);
    await row.locator("td").first().click();
    const preview = page.getByRole("dialog", { name: "PV-42" });
    await preview.getByText("Payment entry").waitFor();
    await preview.getByText(`07/03/${String(YEAR).slice(2)}`).waitFor();
    await preview.getByText("No documents attached.").waitFor();
    expect(await preview.getByText("PENDING").count()).toBe(0);
    expect(await row.getAttribute("data-marked")).toBe("true");
    await page.keyboard.press("Escape");
    await preview.waitFor({ state: "detached" });

    // The focus comes back to the row, so the keyboard goes on from there.
    const focusedRow = () => page.evaluate(() => (document.activeElement as HTMLElement | null)?.dataset.rowId ?? null);
    await expect.poll(focusedRow).toBe(record.id);

    await row.focus();
    await page.keyboard.press("Enter");
    await preview.waitFor();
    await page.keyboard.press("Escape");
    await preview.waitFor({ state: "detached" });
    await expect.poll(focusedRow).toBe(record.id);

    // Enter on a cell's upload sign opens the attach dialog, not the preview.
    await documentCell(row, "INVOICE").getByRole("button", { name: "Upload invoice" }).focus();
    await page.keyboard.press("Enter");
    const dialog = attachDialog(page);
    await dialog.waitFor();
    expect(await preview.count()).toBe(0);
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    await expect
      .poll(() => page.evaluate(() => document.activeElement?.getAttribute("aria-label") ?? null))
      .toBe("Upload invoice");
  });
});
