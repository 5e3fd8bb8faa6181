// A payment deleted by another user while this window has it open, in
// Chromium against the stand-in server: its row form goes for good (the
// payment brought back by an undo comes back as a row, and the half-typed new
// row keeps its focus and text); typed changes are reported lost in one
// message and never sent; the document preview follows the payment's
// documents and closes with the payment.

import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { addRow, cell, editRow, field, openAddRow, row, type PaymentsWindow } from "./paymentsPage.ts";
import { PNG_BYTES, previewDialog as preview, setUpDocumentsPage, thumbnails } from "./documentsPage.ts";
import { toastsShown } from "./toasts.ts";

const { env, openPayments, seed, storeFile, storedPayments } = setUpDocumentsPage();

const DELETED = "This bank payment was deleted by another user; what you typed was not saved.";

const errorToasts = async (page: Page) =>
  (await toastsShown(page)).filter((shown) => shown.type === "error").map((shown) => shown.title);
const storedDescription = (id: unknown) => storedPayments().find((payment) => payment.id === id)?.description;
const focusedIn = (window: PaymentsWindow, selector: string) =>
  window.page.evaluate((wanted) => Boolean(document.activeElement?.closest(wanted)), selector);

async function openOnDescription() {
  const payment = await seed({
    paymentType: "TT",
    pvNo: "7",
    favoredTo: "Gulf Traders",
    description: "Office rent",
    amount: 70,
  });
  const window = await openPayments();
  await cell(row(window.page, payment.id), "description").click();
  const description = cell(editRow(window.page), "description").getByRole("combobox");
  await expect.poll(() => description.evaluate((input) => input === document.activeElement)).toBe(true);
  return { window, payment, description };
}

const deleteElsewhere = (id: unknown) => env.seeder.call("delete_bank_payment", { id });

describe("a payment deleted by another user while its row form is open", () => {
  it("comes back as a row when the delete is undone: the new row keeps its focus and its keys", async () => {
    const { window, payment } = await openOnDescription();
    const { page } = window;
    await deleteElsewhere(payment.id);
    await editRow(page).waitFor({ state: "detached" });

    const form = await openAddRow(page);
    const pvNo = field(form, "pvNo");
    await pvNo.click();
    await page.keyboard.type("8");
    await env.seeder.call("undo_last_action", {});
    await page.locator(`tbody tr[data-row-id="${String(payment.id)}"]`).waitFor();
    expect(await editRow(page).count()).toBe(0);
    expect(await focusedIn(window, 'tr[data-row-form="new"]')).toBe(true);

    await page.keyboard.type("12");
    expect(await pvNo.inputValue()).toBe("812");
    expect(await cell(row(page, payment.id), "description").textContent()).toBe("Office rent");
    expect(await addRow(page).count()).toBe(1);
    expect(await toastsShown(page, "Some fields need attention")).toEqual([]);
    expect(window.commands("update_bank_payment")).toEqual([]);
    expect(storedDescription(payment.id)).toBe("Office rent");
  });

  it("says once that what was typed was not saved, and sends nothing", async () => {
    const { window, payment, description } = await openOnDescription();
    const { page } = window;
    await description.pressSequentially("Catering");
    // Left for the next field: the delayed save is owed, and must not run for a payment that is gone.
    await description.press("Tab");
    await deleteElsewhere(payment.id);
    await editRow(page).waitFor({ state: "detached" });

    await expect.poll(() => errorToasts(page)).not.toEqual([]);
    expect(await errorToasts(page)).toEqual([DELETED]);
    expect(window.commands("update_bank_payment")).toEqual([]);
  });

  it("says nothing when nothing was typed", async () => {
    const { window, payment } = await openOnDescription();
    const { page } = window;
    await deleteElsewhere(payment.id);
    await editRow(page).waitFor({ state: "detached" });
    // The next record's save shows its toast after anything the deletion would have shown.
    const other = await seed({ paymentType: "TT", pvNo: "9", description: "Fuel", amount: 5 });
    await row(page, other.id).waitFor();
    expect(await errorToasts(page)).toEqual([]);
    expect(window.commands("update_bank_payment")).toEqual([]);
  });
});

describe("the preview of a payment's documents", () => {
  async function openPreview() {
    const cheque = await storeFile({ name: "cheque.png", mimeType: "image/png", buffer: PNG_BYTES });
    const voucher = await storeFile({ name: "voucher.png", mimeType: "image/png", buffer: PNG_BYTES });
    const payment = await seed({
      documents: [
        { path: cheque, type: "CHEQUE_COPY" },
        { path: voucher, type: "PAYMENT_VOUCHER" },
      ],
    });
    const window = await openPayments();
    const docs = cell(row(window.page, payment.id), "docs");
    await expect.poll(() => thumbnails(docs).count()).toBe(2);
    await thumbnails(docs).nth(1).click();
    const dialog = preview(window.page);
    await dialog.getByText("2 of 2").waitFor();
    return { page: window.page, payment, docs, dialog, cheque, voucher };
  }

  const removeElsewhere = (id: unknown, filePath: string) =>
    env.seeder.call("delete_attachment", { entityType: "BANK_PAYMENT", id, filePath });

  it("drops a picture removed elsewhere from its count and strip, staying on the one shown, and closes with the last", async () => {
    const { page, payment, docs, dialog, cheque, voucher } = await openPreview();
    await removeElsewhere(payment.id, cheque);
    // The table shows the change; the preview follows it in the same drawing.
    await expect.poll(() => thumbnails(docs).count()).toBe(1);
    await expect.poll(() => dialog.getByText(/^\d+ of \d+$/).textContent()).toBe("1 of 1");
    expect(await dialog.locator("h2").textContent()).toBe("voucher.png");
    expect(await dialog.getByRole("button", { name: "cheque.png" }).count()).toBe(0);

    await removeElsewhere(payment.id, voucher);
    await expect.poll(() => thumbnails(docs).count()).toBe(0);
    await expect.poll(() => preview(page).count()).toBe(0);
  });

  it("closes when the payment is deleted elsewhere, offering no editing of a picture that has no record", async () => {
    const { page, payment, dialog } = await openPreview();
    await dialog.getByRole("button", { name: "Edit image" }).waitFor();
    await deleteElsewhere(payment.id);
    await row(page, payment.id).waitFor({ state: "detached" });
    await expect.poll(() => preview(page).count()).toBe(0);
  });
});
