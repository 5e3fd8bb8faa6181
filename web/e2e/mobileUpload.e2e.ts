// Phone upload in Chromium against the stand-in server, which serves the
// phone page from the web export: a phone-sized second browser sends photos
// through the QR code's address, the desktop's attach dialog shows them as
// they land and attaches them under their generated names; an expired session
// is refused on the phone; discarding cancels every session; a payment not
// saved yet gets the pages through its row form; a GIF page turned in the
// image editor is attached as the PNG the engine wrote, under a PNG's name.

import { join } from "node:path";
import type { BrowserContext, Locator, Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { TestClient } from "../../test-server/src/index.ts";
import {
  attachDialog,
  GIF_BYTES,
  pickFiles,
  png,
  PNG_SIGNATURE,
  setUpDocumentsPage,
  tile,
  type LocalFile,
} from "./documentsPage.ts";
import { ADMIN, addRow, cell, field, row } from "./paymentsPage.ts";
import { toastShown } from "./toasts.ts";

/** The server's clock runs this far ahead of the real one; a test moves it to let sessions expire. */
let clockAhead = 0;
const SESSION_TTL_MS = 30 * 60_000;

const { env, openPayments, seed, storedDocuments } = setUpDocumentsPage(undefined, {
  webExportDir: join(import.meta.dirname, "..", "out"),
  clock: () => Date.now() + clockAhead,
  uploadSessionTtlMs: SESSION_TTL_MS,
});

const phones: BrowserContext[] = [];
afterEach(async () => {
  clockAhead = 0;
  for (const phone of phones.splice(0)) await phone.close();
});

/** A phone-sized browser of its own, with no native side, as a phone's browser is. */
async function openPhone(address: string): Promise<Page> {
  const context = await env.e2e.browser.newContext({
    viewport: { width: 390, height: 844 },
    deviceScaleFactor: 2,
    isMobile: true,
    hasTouch: true,
  });
  phones.push(context);
  const page = await context.newPage();
  await page.goto(address);
  return page;
}

/** Sends a photo from the phone page through "CHOOSE FROM FILES" and waits for the complete screen. */
async function sendFromPhone(phone: Page, file: LocalFile): Promise<void> {
  const chooser = phone.waitForEvent("filechooser");
  await phone.getByRole("button", { name: "CHOOSE FROM FILES" }).click();
  await (await chooser).setFiles(file);
  await phone.getByText("Document added successfully!").waitFor();
  await phone.getByRole("heading", { name: "Upload Complete!" }).waitFor();
}

const mobileTile = (dialog: Locator, shownType: string) => dialog.getByRole("group", { name: shownType, exact: true });

/** Opens the attach dialog of a saved payment on its phone tab and answers the QR code's address of a type. */
async function openPhoneTab(page: Page, paymentId: unknown, shownType: string) {
  await cell(row(page, paymentId), "docs").getByRole("button", { name: "Upload attachments" }).click();
  const dialog = attachDialog(page);
  await dialog.getByRole("tab", { name: "MOBILE SCAN" }).click();
  const code = mobileTile(dialog, shownType).locator("[data-upload-address]");
  await code.locator("svg").waitFor();
  return { dialog, address: (await code.getAttribute("data-upload-address")) as string };
}

/**
 * A cheque payment of this PV number in a window of its own, its attach dialog on the phone tab, and a phone on
 * the cheque copy's address; with `photo`, the phone has sent it and the tile shows it.
 */
async function chequeCopyFromPhone(pvNo: string, photo?: string) {
  const payment = await seed({ paymentType: "CHEQUE", pvNo });
  const window = await openPayments();
  const { page } = window;
  const { dialog, address } = await openPhoneTab(page, payment.id, "CHEQUE COPY");
  const phone = await openPhone(address);
  if (photo !== undefined) {
    await sendFromPhone(phone, png(photo));
    await mobileTile(dialog, "CHEQUE COPY").getByText("1 PAGE").waitFor();
  }
  return { payment, window, page, dialog, address, phone };
}

describe("phone upload", () => {
  it("takes two photos from a phone, shows them live and attaches them with their names", async () => {
    const payment = await seed({ paymentType: "CHEQUE", pvNo: "88", chequeNo: "4001" });
    const window = await openPayments();
    const { page } = window;
    const { dialog, address } = await openPhoneTab(page, payment.id, "PAYMENT VOUCHER");
    const voucherSession = env.e2e.server.store.data.uploadSessions.find(
      (s) => s.recordId === payment.id && s.subType === "PAYMENT_VOUCHER",
    );
    expect(address).toBe(`${env.e2e.server.url}/m-upload.html?sessionId=${voucherSession?.id}`);
    // One session per type, made one after the other, for this record.
    expect(window.commands("create_mobile_upload_session").map((c) => [c.subType, c.recordId])).toEqual([
      ["CHEQUE_COPY", payment.id],
      ["PAYMENT_VOUCHER", payment.id],
    ]);

    const phone = await openPhone(address);
    await phone.getByRole("heading", { name: "VELK MOBILE UPLOAD" }).waitFor();
    expect(await phone.locator("strong").first().textContent()).toBe("PAYMENT VOUCHER");
    // The phone has no socket of the desktop's: it shows no connection badge saying otherwise.
    expect(await phone.getByTestId("server-connection-indicator").count()).toBe(0);
    await sendFromPhone(phone, png("IMG_0001.png"));
    const voucher = mobileTile(dialog, "PAYMENT VOUCHER");
    await voucher.getByText("1 PAGE").waitFor();

    // Scanning the same code again opens the upload screen for the next page.
    await phone.reload();
    await sendFromPhone(phone, png("IMG_0002.png"));
    await voucher.getByText("2 PAGES").waitFor();
    await expect.poll(() => voucher.getByRole("button", { name: /^Preview PAYMENT VOUCHER page [12]$/ }).count()).toBe(2);
    expect(window.commands("get_mobile_upload_files").length).toBeGreaterThanOrEqual(2);

    await dialog.getByRole("button", { name: "Upload", exact: true }).click();
    await dialog.waitFor({ state: "detached" });
    await toastShown(page, "2 documents attached");
    const [complete] = window.commands("complete_mobile_upload");
    expect(complete.fileNames).toEqual(["PV-88-p1.png", "PV-88-p2.png"]);
    const documents = storedDocuments(payment.id);
    expect(documents.map((d) => d.type)).toEqual(["PAYMENT_VOUCHER", "PAYMENT_VOUCHER"]);
    const files = env.e2e.server.store.data.files;
    expect(documents.map((d) => files[d.path].originalName)).toEqual(["PV-88-p1.png", "PV-88-p2.png"]);
    await expect.poll(() => cell(row(page, payment.id), "docs").locator("[data-file-thumbnail]").count()).toBe(2);

    // The completed session takes no more pages.
    await phone.reload();
    await phone.getByText("Session expired - please request a new QR code").waitFor();
  });

  it("refuses an expired session on the phone with the reason", async () => {
    const payment = await seed({ paymentType: "CHEQUE", pvNo: "90" });
    const window = await openPayments();
    const { address } = await openPhoneTab(window.page, payment.id, "CHEQUE COPY");
    clockAhead = SESSION_TTL_MS + 1000;
    const phone = await openPhone(address);
    await phone.getByRole("heading", { name: "Upload Failed" }).waitFor();
    await phone.getByText("Session expired - please request a new QR code").waitFor();
    await phone.getByText("Please request a new QR code from your computer.").waitFor();
    expect(await phone.getByRole("button", { name: "TAKE PHOTO" }).count()).toBe(0);

    const unknown = await openPhone(address.replace(/sessionId=.*/, "sessionId=00000000-0000-4000-8000-000000000000"));
    await unknown.getByText("Session not found - please request a new QR code from your computer").waitFor();
    const none = await openPhone(address.replace(/\?.*/, ""));
    await none.getByText("Invalid session ID").waitFor();
  });

  it("discards the phone's pages with Remove & Close, cancelling every session", async () => {
    const { payment, window, page, dialog, phone } = await chequeCopyFromPhone("91", "cheque.png");
    await expect.poll(() => dialog.getByRole("button", { name: "Upload", exact: true }).isVisible()).toBe(true);

    await page.keyboard.press("Escape");
    const question = page.getByRole("alertdialog", { name: "Pending Uploads" });
    await question.getByRole("button", { name: "Remove & Close" }).click();
    await dialog.waitFor({ state: "detached" });
    const created = window.commands("create_mobile_upload_session").length;
    await expect.poll(() => window.commands("cancel_mobile_upload_session").length).toBe(created);
    expect(window.commands("complete_mobile_upload")).toEqual([]);
    expect(storedDocuments(payment.id)).toEqual([]);

    await phone.reload();
    await phone.getByText("Session not found - please request a new QR code from your computer").waitFor();
  });

  it("asks before a page shortcut leaves the phone's pages behind; Remove & Close cancels the sessions and goes on", async () => {
    const { payment, window, page, dialog } = await chequeCopyFromPhone("92", "cheque.png");

    await page.keyboard.press("Alt+Digit3");
    const question = page.getByRole("alertdialog", { name: "Pending Uploads" });
    await question.getByRole("button", { name: "Stay" }).click();
    await question.waitFor({ state: "detached" });
    expect(new URL(page.url()).pathname).toBe("/bank-payments");
    expect(await mobileTile(dialog, "CHEQUE COPY").getByText("1 PAGE").isVisible()).toBe(true);

    await page.keyboard.press("Alt+Digit3");
    await question.getByRole("button", { name: "Remove & Close" }).click();
    await dialog.waitFor({ state: "detached" });
    await expect.poll(() => new URL(page.url()).pathname).toBe("/bank-receipts");
    const created = window.commands("create_mobile_upload_session").length;
    await expect.poll(() => window.commands("cancel_mobile_upload_session").length).toBe(created);
    expect(storedDocuments(payment.id)).toEqual([]);
  });

  it("holds a page shortcut pressed while the button's run attaches, and goes on once every page is attached", async () => {
    const { payment, window, page, dialog } = await chequeCopyFromPhone("94", "phone page.png");
    await dialog.getByRole("tab", { name: "DESKTOP UPLOAD" }).click();
    await pickFiles(page, tile(dialog, "PAYMENT VOUCHER"), [png("voucher.png")]);
    const answer = env.e2e.server.hooks.holdReplies({ commands: ["attach_document_to_record"] });

    await dialog.getByRole("button", { name: "Upload", exact: true }).click();
    await dialog.getByRole("button", { name: "Uploading..." }).waitFor();
    await page.keyboard.press("Alt+Digit3");
    expect(new URL(page.url()).pathname).toBe("/bank-payments");
    answer();
    await dialog.waitFor({ state: "detached" });
    await expect.poll(() => new URL(page.url()).pathname).toBe("/bank-receipts");
    expect(window.commands("complete_mobile_upload")).toHaveLength(1);
    expect(storedDocuments(payment.id).map((d) => d.type)).toEqual(["PAYMENT_VOUCHER", "CHEQUE_COPY"]);
  });

  it("attaches a GIF page turned in the editor as the PNG the engine wrote, named and stored as one", async () => {
    const { payment, page, dialog, phone } = await chequeCopyFromPhone("95");
    await sendFromPhone(phone, { name: "scan.gif", mimeType: "image/gif", buffer: GIF_BYTES });
    const cheque = mobileTile(dialog, "CHEQUE COPY");
    await cheque.getByText("1 PAGE").waitFor();
    await cheque.getByRole("button", { name: "Preview CHEQUE COPY page 1" }).hover();
    await cheque.getByRole("button", { name: "Edit image" }).click();
    const edit = page.getByRole("dialog", { name: "Edit image" });
    await expect.poll(() => edit.getByTestId("picture-size").textContent()).toBe("2 × 1");
    await edit.getByRole("button", { name: "Rotate Right" }).click();
    await expect.poll(() => edit.getByTestId("picture-size").textContent()).toBe("2 × 1 · 90°");
    await edit.getByRole("button", { name: "Save Edits" }).click();
    await toastShown(page, "Image updated");

    await dialog.getByRole("button", { name: "Upload", exact: true }).click();
    await dialog.waitFor({ state: "detached" });
    const [document] = storedDocuments(payment.id);
    expect(document).toEqual({ path: expect.stringMatching(/\/scan\.png$/), type: "CHEQUE_COPY" });
    const stored = await fetch(`${env.e2e.server.url}/attachments/${document.path}`);
    expect(stored.headers.get("content-type")).toBe("image/png");
    const bytes = Buffer.from(await stored.arrayBuffer());
    expect([...bytes.subarray(0, 8)]).toEqual(PNG_SIGNATURE);
    expect([bytes.readUInt32BE(16), bytes.readUInt32BE(20)]).toEqual([1, 2]);
    expect(env.e2e.server.store.data.files[document.path]).toMatchObject({
      mimeType: "image/png",
      originalName: expect.stringMatching(/\.png$/),
    });
  });

  it("shows a page that landed while the connection was down once it is back, so that it is not left behind", async () => {
    const { payment, dialog, phone } = await chequeCopyFromPhone("93");
    await phone.getByRole("heading", { name: "VELK MOBILE UPLOAD" }).waitFor();
    // The page lands while the desktop is away: its upload event reaches nobody.
    env.e2e.server.hooks.closeConnections({ terminate: true });
    await sendFromPhone(phone, png("during outage.png"));
    await mobileTile(dialog, "CHEQUE COPY").getByText("1 PAGE").waitFor();
    await dialog.getByRole("button", { name: "Upload", exact: true }).click();
    await dialog.waitFor({ state: "detached" });
    expect(storedDocuments(payment.id).map((d) => d.type)).toEqual(["CHEQUE_COPY"]);
    // The seeding client was cut off too.
    env.seeder = await TestClient.connectAuthed(env.e2e.server.wsUrl);
    await env.seeder.call("login", { pin: ADMIN.pin });
  });

  it("gives the phone's pages of a payment not saved yet to its row form, which creates the payment with them", async () => {
    const window = await openPayments();
    const { page } = window;
    await page.getByRole("button", { name: "Add Record" }).click();
    const form = addRow(page);
    await field(form, "ref").fill("INV-9");
    await form.getByRole("button", { name: "Upload attachments (Desktop/Mobile)" }).click();
    const dialog = attachDialog(page);
    await dialog.getByRole("tab", { name: "MOBILE SCAN" }).click();
    const code = mobileTile(dialog, "CHEQUE COPY").locator("[data-upload-address]");
    await code.locator("svg").waitFor();
    expect(window.commands("create_mobile_upload_session").map((c) => "recordId" in c)).toEqual([false, false]);

    const phone = await openPhone((await code.getAttribute("data-upload-address")) as string);
    await sendFromPhone(phone, png("front.png"));
    await mobileTile(dialog, "CHEQUE COPY").getByText("1 PAGE").waitFor();
    await dialog.getByRole("button", { name: "Upload", exact: true }).click();
    await dialog.waitFor({ state: "detached" });
    // As with pages from this computer, the row form saves the new payment with them.
    await toastShown(page, "Created");

    const [create] = window.commands("create_bank_payment");
    const documents = (create.request as { documents: { path: string; type: string }[] }).documents;
    expect(documents.map((d) => d.type)).toEqual(["CHEQUE_COPY"]);
    expect(env.e2e.server.store.data.files[documents[0].path].originalName).toBe("CHQ.png");
  });
});
