// The documents column of the bank payments table in Chromium against the
// stand-in server: thumbnails of an image and of a PDF, removing a document
// (with its question, from the keyboard, and taken back when the server
// refuses), a second window following new documents live, and a pushed
// update without documents keeping the ones shown.

import { describe, expect, it } from "vitest";
import { cell, row } from "./paymentsPage.ts";
import { attachDialog, finishDialog, pdf, pickFiles, png, setUpDocumentsPage, thumbnails, tile } from "./documentsPage.ts";
import { toastShown } from "./toasts.ts";

const { env, openPayments, seed, storeFile, storedDocuments } = setUpDocumentsPage();

describe("thumbnails", () => {
  it("show a stored image as a picture and a stored PDF as its drawn first page, sorted by type", async () => {
    const image = await storeFile(png("cheque.png"));
    const voucher = await storeFile(pdf("voucher.pdf"));
    const payment = await seed({
      documents: [
        { path: voucher, type: "PAYMENT_VOUCHER" },
        { path: image, type: "CHEQUE_COPY" },
      ],
    });
    const window = await openPayments();
    const docsCell = cell(row(window.page, payment.id), "docs");
    const shown = thumbnails(docsCell);
    await expect.poll(() => shown.count()).toBe(2);
    // Pictures and PDF pages are drawn only once near the visible part of the table.
    await docsCell.scrollIntoViewIfNeeded();
    // CHEQUE_COPY comes before PAYMENT_VOUCHER among the payments' document types.
    expect(await shown.nth(0).getAttribute("data-file-thumbnail")).toBe("image");
    expect(await shown.nth(1).getAttribute("data-file-thumbnail")).toBe("pdf");
    const picture = shown.nth(0).locator("img");
    await expect.poll(() => picture.evaluate((img) => (img as HTMLImageElement).naturalWidth)).toBe(2);
    // The PDF's first page, drawn: the square in the middle of the page is blue.
    const firstPage = shown.nth(1).locator("img");
    await expect
      .poll(() =>
        firstPage.evaluate(async (element) => {
          const img = element as HTMLImageElement;
          if (!img.complete || img.naturalWidth === 0) return false;
          const canvas = document.createElement("canvas");
          canvas.width = img.naturalWidth;
          canvas.height = img.naturalHeight;
          const context = canvas.getContext("2d");
          if (!context) return false;
          context.drawImage(img, 0, 0);
          const { data } = context.getImageData(Math.floor(canvas.width / 2), Math.floor(canvas.height / 2), 1, 1);
          return data[2] > 200 && data[0] < 80;
        }),
      )
      .toBe(true);
    // One metadata request for the page's thumbnails.
    expect(window.commands("get_documents_by_paths")).toHaveLength(1);
  });
});

describe("removing a document", () => {
  it("asks first, takes it off at once and tells when the server removed it", async () => {
    const first = await storeFile(png("a.png"));
    const second = await storeFile(png("b.png"));
    const payment = await seed({
      documents: [
        { path: first, type: "CHEQUE_COPY" },
        { path: second, type: "PAYMENT_VOUCHER" },
      ],
    });
    const window = await openPayments();
    const { page } = window;
    const docsCell = cell(row(page, payment.id), "docs");
    await expect.poll(() => thumbnails(docsCell).count()).toBe(2);

    // From the keyboard: Delete on a focused thumbnail; Cancel keeps it.
    await thumbnails(docsCell).nth(0).focus();
    await page.keyboard.press("Delete");
    const question = page.getByRole("alertdialog", { name: "Remove attachment?" });
    await question.waitFor();
    await expect
      .poll(() => question.getByRole("button", { name: "Cancel" }).evaluate((b) => b === document.activeElement))
      .toBe(true);
    await page.keyboard.press("Enter");
    await question.waitFor({ state: "detached" });
    expect(window.commands("delete_attachment")).toEqual([]);
    expect(await thumbnails(docsCell).count()).toBe(2);
    // The focus is back on the thumbnail that asked.
    await expect
      .poll(() =>
        thumbnails(docsCell)
          .nth(0)
          .evaluate((b) => b === document.activeElement),
      )
      .toBe(true);

    // Backspace, then Remove.
    await thumbnails(docsCell).nth(0).focus();
    await page.keyboard.press("Backspace");
    await question.getByRole("button", { name: "Remove" }).click();
    await toastShown(page, "Attachment removed");
    expect(window.commands("delete_attachment").map(({ client_id: _c, ...rest }) => rest)).toEqual([
      { entityType: "BANK_PAYMENT", id: payment.id, filePath: first },
    ]);
    expect(storedDocuments(payment.id).map((document) => document.path)).toEqual([second]);
    expect(await thumbnails(docsCell).count()).toBe(1);
    // The thumbnail that asked is gone: the focus stays in the cell, on its first thumbnail.
    await expect
      .poll(() =>
        thumbnails(docsCell)
          .nth(0)
          .evaluate((b) => b === document.activeElement),
      )
      .toBe(true);
  });

  it("shows No docs at once and brings the document back when the server refuses", async () => {
    const only = await storeFile(png("only.png"));
    const payment = await seed({ documents: [{ path: only, type: "CHEQUE_COPY" }] });
    const window = await openPayments();
    const { page } = window;
    const docsCell = cell(row(page, payment.id), "docs");
    await expect.poll(() => thumbnails(docsCell).count()).toBe(1);

    // The refusal is held until the row has been drawn without the document.
    const answer = env.e2e.server.hooks.holdReplies({ commands: ["delete_attachment"], times: 1 });
    env.e2e.server.hooks.failCommands("Attachment is locked", { commands: ["delete_attachment"], times: 1 });
    await thumbnails(docsCell).nth(0).focus();
    await page.keyboard.press("Delete");
    await page.getByRole("alertdialog").getByRole("button", { name: "Remove" }).click();
    await docsCell.getByText("No docs").waitFor();
    answer();
    await toastShown(page, "Attachment is locked");
    await expect.poll(() => thumbnails(docsCell).count()).toBe(1);
    expect(storedDocuments(payment.id).map((document) => document.path)).toEqual([only]);
  });
});

describe("live changes", () => {
  it("a second window shows the documents another attached, without a reload", async () => {
    const payment = await seed({ paymentType: "CHEQUE" });
    const one = await openPayments();
    const two = await openPayments();
    const watched = cell(row(two.page, payment.id), "docs");
    await watched.getByText("No docs").waitFor();

    await cell(row(one.page, payment.id), "docs").getByRole("button", { name: "Upload attachments" }).click();
    const dialog = attachDialog(one.page);
    await pickFiles(one.page, tile(dialog, "CHEQUE COPY"), [png("live.png")]);
    await finishDialog(dialog);

    await expect.poll(() => thumbnails(watched).count()).toBe(1);
    expect(two.commands("get_bank_payments")).toHaveLength(1);
  });

  it("an update pushed without documents keeps the documents shown", async () => {
    const stored = await storeFile(png("kept.png"));
    const payment = await seed({ ref: "before", documents: [{ path: stored, type: "CHEQUE_COPY" }] });
    const window = await openPayments();
    const shownRow = row(window.page, payment.id);
    await expect.poll(() => thumbnails(cell(shownRow, "docs")).count()).toBe(1);

    const { documents: _left, ...withoutDocuments } = payment;
    env.e2e.server.hooks.push("DATA_CHANGED", {
      type: "BankPayment",
      action: "update",
      data: { ...withoutDocuments, ref: "after" },
    });
    await cell(shownRow, "ref").getByText("after").waitFor();
    expect(await thumbnails(cell(shownRow, "docs")).count()).toBe(1);
  });
});
