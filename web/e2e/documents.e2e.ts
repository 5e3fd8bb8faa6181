// Attaching documents to bank payments in Chromium against the stand-in
// server: from the row form of a new payment and from the documents column
// of a saved one, by picking files and by dropping them on the window;
// replacing and removing pages; the required documents refusing a save; the
// global undo taking back one opening's attachments.

import { describe, expect, it } from "vitest";
import { addRow, cell, field, row } from "./paymentsPage.ts";
import {
  attachDialog,
  dropFiles,
  finishDialog,
  pdf,
  pickFiles,
  png,
  setUpDocumentsPage,
  thumbnails,
  tile,
} from "./documentsPage.ts";
import { toastShown } from "./toasts.ts";

const { env, openPayments, seed, storeFile, storedPayments, storedDocuments, setTypes } = setUpDocumentsPage();

const typesOf = (documents: { type: string }[]) => documents.map((document) => document.type);

describe("attaching to a new payment", () => {
  it("uploads two pages of one type and one of another picked in the dialog, and creates the payment with them", async () => {
    const window = await openPayments();
    const { page } = window;
    await page.getByRole("button", { name: "Add Record" }).click();
    const form = addRow(page);
    await field(form, "ref").fill("INV-7");
    await form.getByRole("button", { name: "Upload attachments (Desktop/Mobile)" }).click();
    const dialog = attachDialog(page);
    await pickFiles(page, tile(dialog, "CHEQUE COPY"), [png("front.png"), png("back.png")]);
    await pickFiles(page, tile(dialog, "PAYMENT VOUCHER"), [pdf("voucher.pdf")]);
    await expect.poll(() => tile(dialog, "CHEQUE COPY").getByText("2 PAGES").isVisible()).toBe(true);
    await finishDialog(dialog);

    await toastShown(page, "Created");
    await form.waitFor({ state: "detached" });
    const creates = window.commands("create_bank_payment");
    expect(creates).toHaveLength(1);
    const request = creates[0].request as { ref: string; documents: { type: string }[] };
    expect(request.ref).toBe("INV-7");
    expect(typesOf(request.documents)).toEqual(["CHEQUE_COPY", "CHEQUE_COPY", "PAYMENT_VOUCHER"]);
    // A new record has nothing to attach to: the pages travel with the create.
    expect(window.commands("attach_document_to_record")).toEqual([]);

    const [created] = storedPayments();
    expect(typesOf(storedDocuments(created.id))).toEqual(["CHEQUE_COPY", "CHEQUE_COPY", "PAYMENT_VOUCHER"]);
    await expect.poll(() => thumbnails(cell(row(page, created.id), "docs")).count()).toBe(3);
  });
});

describe("attaching to a saved payment", () => {
  it("attaches files dropped on the tiles under one batch, and the row shows them", async () => {
    const payment = await seed({ paymentType: "CHEQUE", ref: "R-1" });
    const window = await openPayments();
    const { page } = window;
    const docsCell = cell(row(page, payment.id), "docs");
    await docsCell.getByText("No docs").waitFor();
    await docsCell.getByRole("button", { name: "Upload attachments" }).click();
    const dialog = attachDialog(page);
    await dropFiles(window, tile(dialog, "CHEQUE COPY"), [png("front.png"), png("back.png")]);
    await expect.poll(() => tile(dialog, "CHEQUE COPY").getByText("2 PAGES").isVisible()).toBe(true);
    await dropFiles(window, tile(dialog, "PAYMENT VOUCHER"), [pdf("voucher.pdf")]);
    await expect.poll(() => tile(dialog, "PAYMENT VOUCHER").getByText("1 PAGE").isVisible()).toBe(true);
    expect(window.app.native.callsOf("read_file_bytes").map((call) => call.args.path)).toEqual([
      "/home/clerk/Scans/front.png",
      "/home/clerk/Scans/back.png",
      "/home/clerk/Scans/voucher.pdf",
    ]);
    await finishDialog(dialog);

    const attaches = window.commands("attach_document_to_record");
    expect(attaches.map((call) => call.documentType)).toEqual(["CHEQUE_COPY", "CHEQUE_COPY", "PAYMENT_VOUCHER"]);
    expect(new Set(attaches.map((call) => call.batchId)).size).toBe(1);
    expect(typesOf(storedDocuments(payment.id))).toEqual(["CHEQUE_COPY", "CHEQUE_COPY", "PAYMENT_VOUCHER"]);
    await expect.poll(() => thumbnails(docsCell).count()).toBe(3);
    await expect.poll(() => docsCell.locator('[data-slot="attach-count"]').textContent()).toBe("3");
  });

  it("attaches from the row form of a saved payment and keeps the form's other fields", async () => {
    const payment = await seed({ paymentType: "TT", ref: "R-2", narration: "Paid by TT" });
    const window = await openPayments();
    const { page } = window;
    await cell(row(page, payment.id), "ref").click();
    const form = page.locator('tr[data-row-form="edit"]');
    await form.getByRole("button", { name: "Upload attachments (Desktop/Mobile)" }).click();
    const dialog = attachDialog(page);
    await pickFiles(page, tile(dialog, "PAYMENT VOUCHER"), [pdf("voucher.pdf")]);
    await finishDialog(dialog);
    await form.waitFor({ state: "detached" });

    expect(window.commands("attach_document_to_record")).toHaveLength(1);
    // Nothing else changed: no update was sent.
    expect(window.commands("update_bank_payment")).toEqual([]);
    expect(typesOf(storedDocuments(payment.id))).toEqual(["PAYMENT_VOUCHER"]);
    await expect.poll(() => thumbnails(cell(row(page, payment.id), "docs")).count()).toBe(1);
  });
});

describe("replacing and removing pages", () => {
  it("replaces one stored page and detaches another, attaching before detaching", async () => {
    const first = await storeFile(png("first.png"));
    const second = await storeFile(png("second.png"));
    const payment = await seed({
      paymentType: "CHEQUE",
      documents: [
        { path: first, type: "CHEQUE_COPY" },
        { path: second, type: "CHEQUE_COPY" },
      ],
    });
    const window = await openPayments();
    const { page } = window;
    const docsCell = cell(row(page, payment.id), "docs");
    await expect.poll(() => thumbnails(docsCell).count()).toBe(2);
    await docsCell.getByRole("button", { name: "Upload attachments" }).click();
    const dialog = attachDialog(page);
    const cheque = tile(dialog, "CHEQUE COPY");
    await cheque.getByText("2 PAGES").waitFor();

    const pages = cheque.locator("[data-page-key]");
    await pages.nth(0).hover();
    const chooser = page.waitForEvent("filechooser");
    await pages.nth(0).getByRole("button", { name: "Replace this page" }).click();
    await (await chooser).setFiles([pdf("rescan.pdf")]);

    await pages.nth(1).hover();
    await pages.nth(1).getByRole("button", { name: "Remove page" }).click();
    await page.getByRole("alertdialog").getByRole("button", { name: "Remove" }).click();
    await toastShown(page, "Page removed");
    // The stored page is detached at once.
    await expect.poll(() => storedDocuments(payment.id).map((document) => document.path)).toEqual([first]);
    await finishDialog(dialog);

    const order = window.sent
      .filter((entry) => ["attach_document_to_record", "delete_attachment"].includes(entry.command))
      .map((entry) => `${entry.command} ${String(entry.params.filePath)}`);
    const [attached] = window.commands("attach_document_to_record");
    expect(order).toEqual([
      `delete_attachment ${second}`,
      `attach_document_to_record ${String(attached.filePath)}`,
      `delete_attachment ${first}`,
    ]);
    expect(storedDocuments(payment.id)).toEqual([{ path: attached.filePath, type: "CHEQUE_COPY" }]);
    await expect.poll(() => thumbnails(docsCell).count()).toBe(1);
  });
});

describe("the tile's dialogs by keyboard", () => {
  it("gives the focus back to the tile's button when the pages dialog is closed with Escape", async () => {
    const payment = await seed({ paymentType: "CHEQUE" });
    const { page } = await openPayments();
    await cell(row(page, payment.id), "docs").getByRole("button", { name: "Upload attachments" }).click();
    const dialog = attachDialog(page);
    const cheque = tile(dialog, "CHEQUE COPY");
    await pickFiles(
      page,
      cheque,
      [1, 2, 3, 4, 5].map((n) => png(`page ${n}.png`)),
    );
    const more = cheque.getByRole("button", { name: "Show all 5 pages of CHEQUE COPY" });
    await more.focus();
    await page.keyboard.press("Enter");
    const pages = page.getByRole("dialog", { name: "CHEQUE COPY", exact: true });
    await pages.waitFor();
    await page.keyboard.press("Escape");
    await pages.waitFor({ state: "detached" });
    expect(await dialog.isVisible()).toBe(true);
    await expect.poll(() => more.evaluate((button) => button === document.activeElement)).toBe(true);
  });
});

describe("required documents", () => {
  it("refuse the save of a payment without them and name the missing types", async () => {
    setTypes([
      { documentType: "CHEQUE_COPY", isRequired: true, requiredFor: "CHEQUE,TT" },
      { documentType: "PAYMENT_VOUCHER", isRequired: true },
      { documentType: "INVOICE", isRequired: true, requiredFor: "CASH" },
    ]);
    const window = await openPayments();
    const { page } = window;
    await page.getByRole("button", { name: "Add Record" }).click();
    const form = addRow(page);
    await field(form, "ref").fill("INV-8");
    await field(form, "ref").press("Enter");
    await toastShown(page, "Missing required documents: CHEQUE COPY, PAYMENT VOUCHER");
    expect(window.commands("create_bank_payment")).toEqual([]);
    expect(await form.isVisible()).toBe(true);
    // The typed text stays.
    expect(await field(form, "ref").inputValue()).toBe("INV-8");

    await form.getByRole("button", { name: "Upload attachments (Desktop/Mobile)" }).click();
    const dialog = attachDialog(page);
    await pickFiles(page, tile(dialog, "CHEQUE COPY"), [png("cheque.png")]);
    await finishDialog(dialog);
    await toastShown(page, "Missing required documents: PAYMENT VOUCHER");
    expect(window.commands("create_bank_payment")).toEqual([]);

    await form.getByRole("button", { name: "Upload attachments (Desktop/Mobile)" }).click();
    await pickFiles(page, tile(attachDialog(page), "PAYMENT VOUCHER"), [pdf("voucher.pdf")]);
    await finishDialog(attachDialog(page));
    await toastShown(page, "Created");
    expect(window.commands("create_bank_payment")).toHaveLength(1);
  });
});

describe("the global undo", () => {
  it("takes back every attachment of one opening of the dialog with Ctrl+Z", async () => {
    const kept = await storeFile(png("kept.png"));
    const payment = await seed({ paymentType: "CASH", documents: [{ path: kept, type: "PAYMENT_VOUCHER" }] });
    const window = await openPayments();
    const { page } = window;
    const docsCell = cell(row(page, payment.id), "docs");
    await docsCell.getByRole("button", { name: "Upload attachments" }).click();
    const dialog = attachDialog(page);
    await pickFiles(page, tile(dialog, "CHEQUE COPY"), [png("a.png"), png("b.png")]);
    await finishDialog(dialog);
    await expect.poll(() => thumbnails(docsCell).count()).toBe(3);

    await page.locator("body").click({ position: { x: 5, y: 5 } });
    await page.keyboard.press("Control+z");
    await expect.poll(() => storedDocuments(payment.id).map((document) => document.path)).toEqual([kept]);
    await expect.poll(() => thumbnails(docsCell).count()).toBe(1);
    void env;
  });
});
