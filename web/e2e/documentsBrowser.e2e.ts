// The documents browser in Chromium against the stand-in server: the payments
// page's "Documents" button and its shortcut list the recent documents of the
// payments; an empty tile of the attach dialog browses them to attach one of
// its type to another payment.

import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { addRow, cell, field, row } from "./paymentsPage.ts";
import { attachDialog, pdf, png, setUpDocumentsPage, tile } from "./documentsPage.ts";
import { toastShown } from "./toasts.ts";

const { env, openPayments, seed, storeFile, storedDocuments } = setUpDocumentsPage();

const browser = (page: Page) => page.getByRole("dialog", { name: "Browse Documents" });
const cardNames = (page: Page) =>
  browser(page)
    .getByRole("button", { name: /^Preview / })
    .evaluateAll((buttons) => buttons.map((button) => button.getAttribute("aria-label")));

/** Two payments with documents stored one after the other, and a receipt's document that must not show. */
async function seedDocuments() {
  const voucher = await storeFile(pdf("voucher 12.pdf"));
  const front = await storeFile(png("cheque front.png"));
  const receiptScan = await storeFile(png("receipt scan.png"));
  const first = await seed({ paymentType: "CHEQUE", documents: [{ path: voucher, type: "PAYMENT_VOUCHER" }] });
  const second = await seed({ paymentType: "CHEQUE", documents: [{ path: front, type: "CHEQUE_COPY" }] });
  await env.seeder.call("create_bank_receipt", {
    request: { year: first.year, paymentType: "CHEQUE", documents: [{ path: receiptScan, type: "CHEQUE_COPY" }] },
  });
  return { voucher, front, first, second };
}

/** The documents seeded, a window on the payments, and the attach dialog of the first payment with its cheque copy tile. */
async function attachToFirstPayment() {
  const seeded = await seedDocuments();
  const window = await openPayments();
  const { page } = window;
  await cell(row(page, seeded.first.id), "docs").getByRole("button", { name: "Upload attachments" }).click();
  const dialog = attachDialog(page);
  return { ...seeded, window, page, dialog, cheque: tile(dialog, "CHEQUE COPY") };
}

describe("looking through the payments' documents", () => {
  it("lists the recent documents of the payments as cards, newest first, with no Attach", async () => {
    await seedDocuments();
    const window = await openPayments();
    const { page } = window;
    await page.getByRole("button", { name: "Documents", exact: true }).click();
    const dialog = browser(page);
    await dialog.getByText("Select a document to attach.").waitFor();
    await expect.poll(() => cardNames(page)).toEqual(["Preview cheque front.png", "Preview voucher 12.pdf"]);
    expect(window.commands("get_recent_documents")).toEqual([
      expect.objectContaining({ entityType: "BANK_PAYMENT", limit: 50 }),
    ]);
    // The picture and the first page of the PDF are drawn.
    await expect.poll(() => dialog.locator("[data-document-card-picture] img").count()).toBe(2);
    expect(await dialog.getByRole("button", { name: /^Attach / }).count()).toBe(0);

    // A click previews the shown documents at that card; Escape closes the preview only.
    await dialog.getByRole("button", { name: "Preview voucher 12.pdf" }).click();
    const preview = page.getByRole("dialog", { description: "File preview dialog" });
    await preview.getByText("2 of 2").waitFor();
    await page.keyboard.press("ArrowRight");
    await preview.getByText("1 of 2").waitFor();
    await page.keyboard.press("Escape");
    await preview.waitFor({ state: "detached" });
    expect(await dialog.isVisible()).toBe(true);

    // Each opening loads afresh.
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    await page.getByRole("button", { name: "Documents", exact: true }).click();
    await expect.poll(() => window.commands("get_recent_documents").length).toBe(2);
    await expect.poll(() => cardNames(page)).toHaveLength(2);
  });

  it("opens with the shortcut from the keyboard, moves through the cards and gives the focus back on Escape", async () => {
    await seedDocuments();
    const { page } = await openPayments();
    const button = page.getByRole("button", { name: "Documents", exact: true });
    await button.focus();
    await page.keyboard.press("Alt+KeyD");
    const dialog = browser(page);
    await expect.poll(() => cardNames(page)).toHaveLength(2);
    const focusedLabel = () => page.evaluate(() => document.activeElement?.getAttribute("aria-label") ?? "");
    // Tab reaches each card.
    const reached = new Set<string>();
    for (let step = 0; step < 4; step++) {
      await page.keyboard.press("Tab");
      reached.add(await focusedLabel());
    }
    expect([...reached]).toEqual(expect.arrayContaining(["Preview cheque front.png", "Preview voucher 12.pdf"]));
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    await expect.poll(() => page.evaluate(() => document.activeElement?.textContent?.trim())).toBe("Documents");
  });

  it("follows a picture edited in the preview: the list shows the new stored file", async () => {
    const { front, second } = await seedDocuments();
    const window = await openPayments();
    const { page } = window;
    await page.getByRole("button", { name: "Documents", exact: true }).click();
    const dialog = browser(page);
    await dialog.getByRole("button", { name: "Preview cheque front.png" }).click();
    const preview = page.getByRole("dialog", { description: "File preview dialog" });
    await preview.getByRole("button", { name: "Edit image" }).click();
    await page.getByLabel("Filename").fill("cheque front edited.png");
    await page.getByRole("button", { name: "Save Edits" }).click();
    await expect.poll(() => window.commands("replace_document").length).toBe(1);
    expect(window.commands("replace_document")[0]).toMatchObject({ id: second.id, oldFilePath: front });
    // Escape closes the preview once the editor has given way to it (before that it would close the editor).
    await page.getByRole("button", { name: "Save Edits" }).waitFor({ state: "detached" });
    await preview.getByRole("button", { name: "Edit image" }).waitFor();
    await page.keyboard.press("Escape");
    await preview.waitFor({ state: "detached" });

    const replaced = storedDocuments(second.id)[0].path;
    expect(replaced).not.toBe(front);
    await expect.poll(() => cardNames(page)).toEqual(["Preview cheque front edited.png", "Preview voucher 12.pdf"]);
    await dialog.getByRole("button", { name: "Preview cheque front edited.png" }).click();
    await preview.getByRole("button", { name: "Edit image" }).waitFor();
  });
});

describe("attaching a stored document to another payment", () => {
  it("picks a cheque copy of one payment in the empty tile of another and attaches it at the button, by keyboard", async () => {
    const { front, first, window, page, dialog, cheque } = await attachToFirstPayment();
    await cheque.getByRole("button", { name: "Browse Documents" }).focus();
    await page.keyboard.press("Enter");

    const picker = browser(page);
    await picker.getByText("Select a cheque copy to attach.").waitFor();
    // Only cheque copies: the payment voucher is left out.
    await expect.poll(() => cardNames(page)).toEqual(["Preview cheque front.png"]);
    await picker.getByRole("button", { name: "Attach cheque front.png" }).focus();
    await page.keyboard.press("Enter");
    await picker.waitFor({ state: "detached" });
    await toastShown(page, "Document selected");
    await toastShown(page, "Document staged");
    await cheque.getByText("1 PAGE").waitFor();
    // Nothing reaches the record before the button.
    expect(window.commands("attach_document_to_record")).toEqual([]);

    // With only a staged document the button reads "Close"; pressing it attaches.
    await dialog.getByTestId("attach-footer").getByRole("button", { name: "Close" }).focus();
    await page.keyboard.press("Enter");
    await dialog.waitFor({ state: "detached" });
    const attaches = window.commands("attach_document_to_record");
    expect(attaches).toEqual([
      expect.objectContaining({ entityType: "BANK_PAYMENT", id: first.id, filePath: front, documentType: "CHEQUE_COPY" }),
    ]);
    expect(storedDocuments(first.id).map((document) => document.path)).toContain(front);
    await expect.poll(() => cell(row(page, first.id), "docs").locator("[data-file-thumbnail]").count()).toBe(2);
  });
});

describe("browsing from the attach dialog by keyboard", () => {
  it("gives the focus back to the tile's Browse Documents when the browser is closed with Escape", async () => {
    const { page, dialog, cheque } = await attachToFirstPayment();
    const browse = cheque.getByRole("button", { name: "Browse Documents" });
    await browse.focus();
    await page.keyboard.press("Enter");
    await expect.poll(() => cardNames(page)).toEqual(["Preview cheque front.png"]);
    await page.keyboard.press("Escape");
    await browser(page).waitFor({ state: "detached" });
    expect(await dialog.isVisible()).toBe(true);
    await expect.poll(() => browse.evaluate((button) => button === document.activeElement)).toBe(true);
  });
});

describe("a staged document is not lost without a question", () => {
  it("asks before Escape, the close control, a click outside or a page shortcut drops it; Stay keeps it, Save & Close attaches it", async () => {
    const { front, first, window, page, dialog, cheque } = await attachToFirstPayment();
    await cheque.getByRole("button", { name: "Browse Documents" }).click();
    await browser(page).getByRole("button", { name: "Attach cheque front.png" }).focus();
    await page.keyboard.press("Enter");
    await cheque.getByText("1 PAGE").waitFor();
    // Only staged: the button still reads "Close".
    const footerButton = dialog.getByTestId("attach-footer").getByRole("button");
    expect(await footerButton.textContent()).toBe("Close");

    const question = page.getByRole("alertdialog", { name: "Pending Uploads" });
    const closeWays: [string, () => Promise<void>][] = [
      ["Escape", () => page.keyboard.press("Escape")],
      ["the close control", () => dialog.locator("button:has(> .sr-only)", { hasText: "Close" }).click()],
      ["a page shortcut", () => page.keyboard.press("Alt+Digit3")],
    ];
    for (const [way, close] of closeWays) {
      await close();
      await question.waitFor().catch(() => {
        throw new Error(`no question after ${way}`);
      });
      await question.getByRole("button", { name: "Stay" }).click();
      await question.waitFor({ state: "detached" });
      expect(await cheque.getByText("1 PAGE").isVisible(), way).toBe(true);
      expect(new URL(page.url()).pathname, way).toBe("/bank-payments");
    }
    // A click outside the dialog neither closes it nor asks.
    await page.mouse.click(5, 5);
    expect(await cheque.getByText("1 PAGE").isVisible()).toBe(true);
    expect(await question.count()).toBe(0);
    expect(window.commands("attach_document_to_record")).toEqual([]);

    // Saving from the question attaches the document, then the page shortcut goes on.
    await page.keyboard.press("Alt+Digit3");
    await question.getByRole("button", { name: "Save & Close" }).click();
    await dialog.waitFor({ state: "detached" });
    await expect.poll(() => new URL(page.url()).pathname).toBe("/bank-receipts");
    expect(window.commands("attach_document_to_record")).toEqual([
      expect.objectContaining({ id: first.id, filePath: front, documentType: "CHEQUE_COPY" }),
    ]);
  });

  it("lets a page shortcut go on once the new payment's row form holding the dialog is given up", async () => {
    await seedDocuments();
    const window = await openPayments();
    const { page } = window;
    await page.getByRole("button", { name: "Add Record" }).click();
    const form = addRow(page);
    await field(form, "ref").fill("INV-1");
    await form.getByRole("button", { name: "Upload attachments (Desktop/Mobile)" }).click();
    const dialog = attachDialog(page);
    const cheque = tile(dialog, "CHEQUE COPY");
    await cheque.getByRole("button", { name: "Browse Documents" }).click();
    await browser(page).getByRole("button", { name: "Attach cheque front.png" }).focus();
    await page.keyboard.press("Enter");
    await cheque.getByText("1 PAGE").waitFor();

    await page.keyboard.press("Alt+Digit3");
    // The row form asks first; giving it up takes the dialog and its staged document with it.
    await page.getByRole("alertdialog", { name: "Unsaved Changes" }).getByRole("button", { name: "Discard" }).click();
    await expect.poll(() => new URL(page.url()).pathname).toBe("/bank-receipts");
    expect(await page.getByRole("alertdialog").count()).toBe(0);
    expect(window.commands("create_bank_payment")).toEqual([]);
  });
});
