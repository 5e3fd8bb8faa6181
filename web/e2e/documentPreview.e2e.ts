// The document preview in Chromium against the stand-in server: a payment's
// picture and PDF shown large with next, previous and zoom (mouse and keys),
// Download keeping the interface in its window; a file without a preview, a
// PDF or picture the server cannot find or whose bytes are cut short; a stored
// picture that cannot be read for editing; a stored picture turned, cropped
// and attached as the new version, with its undo (which takes back that
// replacement alone, beside a second user's changes); the editor staying while its
// save is under way; and a replacement the server refuses leaving the record
// as it was, Escape then asking before edits are dropped, and closing the
// editor and the preview in turn with the focus handed back. In the attach
// dialog: the picked pages previewed at the clicked one, a picked picture
// turned in the editor and uploaded turned, a PDF never edited.

import { deflateSync } from "node:zlib";
import type { Locator, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { TestClient } from "../../test-server/src/index.ts";
import { cell, deleteByMenu, row } from "./paymentsPage.ts";
import {
  attachDialog,
  finishDialog,
  pdf,
  pickFiles,
  PNG_BYTES,
  previewDialog as preview,
  setUpDocumentsPage,
  thumbnails,
  tile,
  type LocalFile,
} from "./documentsPage.ts";
import { holdToast, placementOf, toastShown, toastsShown } from "./toasts.ts";

const { env, openPayments, seed, storeFile, stored, storedDocuments } = setUpDocumentsPage();

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
const crc32 = (bytes: Buffer) => {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
};
function chunk(type: string, data: Buffer): Buffer {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

/** A 200 × 100 PNG: the left half red, the right half blue. */
function halvesPng(name: string): LocalFile {
  const width = 200;
  const height = 100;
  const rows: Buffer[] = [];
  for (let y = 0; y < height; y++) {
    const line = Buffer.alloc(1 + width * 3);
    for (let x = 0; x < width; x++) line.set(x < width / 2 ? [255, 0, 0] : [0, 0, 255], 1 + x * 3);
    rows.push(line);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const buffer = Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(Buffer.concat(rows))),
    chunk("IEND", Buffer.alloc(0)),
  ]);
  return { name, mimeType: "image/png", buffer };
}

const editor = (page: Page) => page.getByRole("dialog", { name: "Edit image" });

/** The shown picture's size and the colours at its middle and a quarter down (read from its file), once it has loaded. */
async function pictureFacts(
  picture: Locator,
): Promise<{ width: number; height: number; middle: number[]; upper: number[] } | null> {
  return picture.evaluate(async (element) => {
    const img = element as HTMLImageElement;
    if (!img.complete || img.naturalWidth === 0) return null;
    // The stored file comes from the server's origin: read its bytes rather than the drawn picture.
    const bitmap = await createImageBitmap(await (await fetch(img.currentSrc)).blob());
    const canvas = document.createElement("canvas");
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    const context = canvas.getContext("2d")!;
    context.drawImage(bitmap, 0, 0);
    const at = (x: number, y: number) => Array.from(context.getImageData(Math.floor(x), Math.floor(y), 1, 1).data.slice(0, 3));
    return {
      width: bitmap.width,
      height: bitmap.height,
      middle: at(canvas.width / 2, canvas.height / 2),
      upper: at(canvas.width / 2, canvas.height / 4),
    };
  });
}

async function openPreviewOf(docs: { path: string; type: string }[]) {
  const payment = await seed({ documents: docs });
  const window = await openPayments();
  const docsCell = cell(row(window.page, payment.id), "docs");
  await expect.poll(() => thumbnails(docsCell).count()).toBe(docs.length);
  await thumbnails(docsCell).nth(0).click();
  const dialog = preview(window.page);
  await dialog.waitFor();
  return { ...window, payment, dialog };
}

const title = (dialog: Locator) => dialog.locator("h2");

describe("preview", () => {
  it("leaves the zoom buttons free of a toast shown before the picture was drawn", async () => {
    const image = await storeFile(halvesPng("cheque.png"));
    const payment = await seed({ documents: [{ path: image, type: "CHEQUE_COPY" }] });
    const other = await seed({ pvNo: "2", amount: 2 });
    const { page } = await openPayments();
    await page.setViewportSize({ width: 800, height: 600 });
    await toastShown(page, "Welcome back");
    env.e2e.server.hooks.failCommands("Record is locked", { commands: ["delete_bank_payment"], times: 1 });
    const held = await holdToast(page, "Record is locked");
    await deleteByMenu(page, other.id);
    await held();
    const docsCell = cell(row(page, payment.id), "docs");
    await thumbnails(docsCell).nth(0).click();
    const dialog = preview(page);
    await dialog.getByRole("button", { name: "Zoom in" }).waitFor();
    await expect
      .poll(async () => {
        const { elements } = await placementOf(page, "Record is locked", {
          zoom: '[role="dialog"] button[aria-label="Zoom in"], [role="dialog"] button[aria-label="Zoom out"], [role="dialog"] button[aria-label="Reset zoom"]',
        });
        return elements.zoom.covered;
      })
      .toBe(false);
  });

  it("shows a picture and a PDF large, steps with buttons and arrow keys (wrapping), zooms with buttons and keys", async () => {
    const image = await storeFile(halvesPng("cheque.png"));
    const voucher = await storeFile(pdf("voucher.pdf"));
    const notes = await storeFile({ name: "notes.docx", mimeType: "application/octet-stream", buffer: Buffer.from("notes") });
    const { page, dialog } = await openPreviewOf([
      { path: image, type: "CHEQUE_COPY" },
      { path: voucher, type: "PAYMENT_VOUCHER" },
      { path: notes, type: "PAYMENT_VOUCHER" },
    ]);
    await expect.poll(() => title(dialog).textContent()).toBe("cheque.png");
    await dialog.getByText("1 of 3").waitFor();
    const picture = dialog.getByTestId("image-viewer").locator("img");
    await expect.poll(async () => (await pictureFacts(picture))?.width).toBe(200);

    // The picture zooms with its buttons and back with the "0" key.
    const viewer = dialog.getByTestId("image-viewer");
    await dialog.getByRole("button", { name: "Zoom in" }).click();
    await expect.poll(async () => Number(await viewer.getAttribute("data-scale"))).toBeGreaterThan(1);
    await page.keyboard.press("0");
    await expect.poll(async () => Number(await viewer.getAttribute("data-scale"))).toBe(1);

    // Right shows the PDF, its page drawn; zoom-in three times makes the column 1.953125 times as wide.
    await page.keyboard.press("ArrowRight");
    await expect.poll(() => title(dialog).textContent()).toBe("voucher.pdf");
    await dialog.getByText("2 of 3").waitFor();
    const firstPage = dialog.locator('[data-page="1"][data-drawn]');
    await firstPage.waitFor();
    // The strip's square shows the PDF's first page with its label, whole, under it.
    const square = dialog.getByRole("button", { name: "voucher.pdf" });
    await square.locator("img").waitFor();
    const squareBox = (await square.boundingBox())!;
    const labelBox = (await square.getByText("PDF", { exact: true }).boundingBox())!;
    expect(labelBox.y + labelBox.height).toBeLessThanOrEqual(squareBox.y + squareBox.height);
    const column = dialog.getByTestId("pdf-column");
    const baseWidth = (await column.boundingBox())!.width;
    for (let i = 0; i < 3; i++) await page.keyboard.press("+");
    await expect
      .poll(async () => Number(await dialog.getByTestId("pdf-viewer").getAttribute("data-zoom")))
      .toBeCloseTo(1.953125, 6);
    expect((await column.boundingBox())!.width / baseWidth).toBeCloseTo(1.953125, 2);
    // Never above 6, never below 1.
    for (let i = 0; i < 12; i++) await dialog.getByRole("button", { name: "Zoom in" }).click();
    expect(Number(await dialog.getByTestId("pdf-viewer").getAttribute("data-zoom"))).toBe(6);
    for (let i = 0; i < 12; i++) await page.keyboard.press("-");
    expect(Number(await dialog.getByTestId("pdf-viewer").getAttribute("data-zoom"))).toBe(1);

    // A file of another kind has no preview but can be opened.
    await dialog.getByRole("button", { name: "Next document" }).click();
    await expect.poll(() => title(dialog).textContent()).toBe("notes.docx");
    await dialog.getByText("Preview not available").waitFor();
    await dialog.getByRole("button", { name: "Open File" }).waitFor();
    // No editing but for pictures.
    expect(await dialog.getByRole("button", { name: "Edit image" }).count()).toBe(0);

    // Right from the last wraps to the first, Left back to the last; the strip selects too.
    await page.keyboard.press("ArrowRight");
    await dialog.getByText("1 of 3").waitFor();
    await page.keyboard.press("ArrowLeft");
    await dialog.getByText("3 of 3").waitFor();
    await dialog.getByRole("button", { name: "voucher.pdf" }).click();
    await dialog.getByText("2 of 3").waitFor();

    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
  });

  it("keeps the interface in its window when Download is clicked for a file of the server", async () => {
    const image = await storeFile(halvesPng("cheque.png"));
    const { page, dialog } = await openPreviewOf([{ path: image, type: "CHEQUE_COPY" }]);
    const before = page.url();
    const opened = page.context().waitForEvent("page", { timeout: 5000 });
    await dialog.getByRole("link", { name: "Download" }).click();
    await (await opened).close();
    expect(page.url()).toBe(before);
    expect(await dialog.isVisible()).toBe(true);
  });

  it.each([
    ["a PDF the server cannot find", "gone.pdf", null],
    ["a picture the server cannot find", "gone.png", null],
    ["a picture whose bytes are cut short", "torn.png", PNG_BYTES.subarray(0, 30)],
  ])("shows Preview not available with Open File for %s", async (_, name, bytes) => {
    const path = bytes ? await storeFile({ name, mimeType: "image/png", buffer: bytes }) : `2026/${name}`;
    const { dialog } = await openPreviewOf([{ path, type: "PAYMENT_VOUCHER" }]);
    await expect.poll(() => title(dialog).textContent()).toBe(name);
    await dialog.getByText("Preview not available").waitFor();
    await dialog.getByRole("button", { name: "Open File" }).waitFor();
  });
});

describe("editing a stored picture", () => {
  it("turns and crops it, attaches the new version in its place, and Undo brings the old one back", async () => {
    const image = await storeFile(halvesPng("cheque.png"));
    const voucher = await storeFile(pdf("voucher.pdf"));
    const { page, dialog, payment } = await openPreviewOf([
      { path: image, type: "CHEQUE_COPY" },
      { path: voucher, type: "PAYMENT_VOUCHER" },
    ]);
    await dialog.getByRole("button", { name: "Edit image" }).click();
    const edit = editor(page);
    await edit.waitFor();
    const size = edit.getByTestId("picture-size");
    await expect.poll(() => size.textContent()).toBe("200 × 100");

    // Two right turns make half a turn: blue is now on the left.
    await edit.getByRole("button", { name: "Rotate Right" }).click();
    await edit.getByRole("button", { name: "Rotate Right" }).click();
    await expect.poll(() => size.textContent()).toBe("200 × 100 · 180°");

    // Crop to the left half of what is shown: drag the right edge to the middle.
    await edit.getByRole("button", { name: "Crop" }).click();
    await edit.getByText("Drag edges or corners to adjust crop").waitFor();
    const frame = (await edit.getByTestId("crop-frame").boundingBox())!;
    const handle = (await edit.locator('[data-handle="right"]').boundingBox())!;
    const y = handle.y + handle.height / 2;
    await page.mouse.move(handle.x + handle.width / 2, y);
    await page.mouse.down();
    await page.mouse.move(handle.x + handle.width / 2 - frame.width / 2, y, { steps: 5 });
    await page.mouse.up();
    await edit.getByRole("button", { name: "Apply Crop" }).click();
    await expect.poll(async () => (await size.textContent())?.match(/^(\d+) × 100$/)?.[1]).toMatch(/^(99|100|101)$/);

    // The stored file is untouched until saved.
    expect(storedDocuments(payment.id).map((d) => d.path)).toEqual([image, voucher]);
    const replacedToast = await holdToast(page, "Document replaced");
    await edit.getByRole("button", { name: "Save Edits" }).click();
    await toastShown(page, "Document replaced");
    await edit.waitFor({ state: "detached" });

    // The record holds the new file in the old one's place; the preview shows it at once.
    await expect.poll(() => storedDocuments(payment.id)[0]?.path).not.toBe(image);
    const [replaced, kept] = storedDocuments(payment.id);
    expect(replaced.type).toBe("CHEQUE_COPY");
    expect(kept).toEqual({ path: voucher, type: "PAYMENT_VOUCHER" });
    const picture = dialog.getByTestId("image-viewer").locator("img");
    await expect.poll(async () => (await pictureFacts(picture))?.width).toBeLessThan(110);
    const facts = (await pictureFacts(picture))!;
    expect(facts.height).toBe(100);
    expect(facts.middle[2]).toBeGreaterThan(200);
    expect(facts.middle[0]).toBeLessThan(60);

    // Undo within the toast's time (held, as a pointer resting on it holds it) restores the old file, on the record
    // and in the preview.
    await (await replacedToast()).getByRole("button", { name: "Undo" }).click();
    await toastShown(page, "Document restored");
    await expect.poll(() => storedDocuments(payment.id).map((d) => d.path)).toEqual([image, voucher]);
    await expect.poll(async () => (await pictureFacts(picture))?.width).toBe(200);

    // Closing the preview hands the focus back to the thumbnail it was opened from, though it now shows another file.
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    const first = thumbnails(cell(row(page, payment.id), "docs")).nth(0);
    await expect.poll(() => first.evaluate((thumb) => thumb === document.activeElement)).toBe(true);
  });

  /**
   * Turns the shown picture once and saves it as the new version; answers the replacing file's stored path and the
   * toast that tells it, held on screen for its Undo.
   */
  async function replaceShownPicture(page: Page, dialog: Locator, paymentId: string, oldPath: string) {
    await dialog.getByRole("button", { name: "Edit image" }).click();
    const edit = editor(page);
    await edit.getByRole("button", { name: "Rotate Right" }).click();
    await expect.poll(() => edit.getByTestId("picture-size").textContent()).toBe("200 × 100 · 90°");
    const replacedToast = await holdToast(page, "Document replaced");
    await edit.getByRole("button", { name: "Save Edits" }).click();
    await toastShown(page, "Document replaced");
    await expect.poll(() => storedDocuments(paymentId)[0]?.path).not.toBe(oldPath);
    return { newPath: storedDocuments(paymentId)[0].path, replacedToast: await replacedToast() };
  }

  /** A second user's connection, as another window of the server would change the record. */
  async function otherUser(): Promise<TestClient> {
    const other = { name: "Omar Clerk", pin: "2718", role: "ADMIN" as const };
    if (!env.e2e.server.store.data.users.some((user) => user.name === other.name)) await env.e2e.server.hooks.createUser(other);
    const client = await TestClient.connectAuthed(env.e2e.server.wsUrl);
    await client.call("login", { pin: other.pin });
    return client;
  }

  it.each([
    {
      meanwhile: "another user edits the description: Undo restores the picture and keeps the description",
      change: (other: TestClient, id: string) =>
        other.call("update_bank_payment", { id, request: { description: "Edited in another window" } }),
      restored: true,
    },
    {
      meanwhile: "another user removes the new picture: Undo says why it cannot restore, and restores nothing",
      change: (other: TestClient, id: string, newPath: string) =>
        other.call("delete_attachment", { entityType: "BANK_PAYMENT", id, filePath: newPath }),
      restored: false,
    },
  ])("after a replacement, $meanwhile", async ({ change, restored }) => {
    const image = await storeFile(halvesPng("cheque.png"));
    const voucher = await storeFile(pdf("voucher.pdf"));
    const { page, dialog, payment } = await openPreviewOf([
      { path: image, type: "CHEQUE_COPY" },
      { path: voucher, type: "PAYMENT_VOUCHER" },
    ]);
    const { newPath, replacedToast } = await replaceShownPicture(page, dialog, String(payment.id), image);
    const other = await otherUser();
    try {
      await change(other, String(payment.id), newPath);
      const after = storedDocuments(payment.id);
      await replacedToast.getByRole("button", { name: "Undo" }).click();
      if (restored) {
        await toastShown(page, "Document restored");
        await expect.poll(() => storedDocuments(payment.id).map((d) => d.path)).toEqual([image, voucher]);
        expect(stored(payment.id)?.description).toBe("Edited in another window");
      } else {
        await toastShown(page, "Cannot undo: the document is no longer attached to this record");
        expect(await toastsShown(page, "Document restored")).toEqual([]);
        expect(storedDocuments(payment.id)).toEqual(after);
      }
    } finally {
      other.close();
    }
  });

  it("says so in the editor when the stored picture cannot be read, and offers no save", async () => {
    const torn = await storeFile({ name: "torn.png", mimeType: "image/png", buffer: PNG_BYTES.subarray(0, 30) });
    const { page, dialog } = await openPreviewOf([{ path: torn, type: "CHEQUE_COPY" }]);
    await dialog.getByRole("button", { name: "Edit image" }).click();
    const edit = editor(page);
    await edit.getByText("Failed to load image for editing").waitFor();
    expect(await edit.getByRole("button", { name: "Save Edits" }).isDisabled()).toBe(true);
    expect(await edit.getByText("Loading image...").count()).toBe(0);
  });

  it("keeps the editor open while a save is under way: Escape and the close button neither drop nor ask", async () => {
    const image = await storeFile(halvesPng("cheque.png"));
    const { page, dialog, payment } = await openPreviewOf([{ path: image, type: "CHEQUE_COPY" }]);
    await dialog.getByRole("button", { name: "Edit image" }).click();
    const edit = editor(page);
    await edit.getByRole("button", { name: "Rotate Left" }).click();
    await expect.poll(() => edit.getByTestId("picture-size").textContent()).toBe("200 × 100 · 270°");
    const answer = env.e2e.server.hooks.holdReplies({ commands: ["replace_document"] });
    await edit.getByRole("button", { name: "Save Edits" }).click();
    await page.keyboard.press("Escape");
    await edit.getByRole("button", { name: "Close" }).click();
    expect(await page.getByRole("alertdialog").count()).toBe(0);
    expect(await edit.isVisible()).toBe(true);
    answer();
    // The save then ends as it would have: the new file in the old one's place, the editor closed.
    await toastShown(page, "Document replaced");
    await edit.waitFor({ state: "detached" });
    expect(storedDocuments(payment.id)[0]?.path).not.toBe(image);
  });

  it("keeps the record's documents and the editor open when the server refuses the replacement", async () => {
    const image = await storeFile(halvesPng("cheque.png"));
    const { page, dialog, payment } = await openPreviewOf([{ path: image, type: "CHEQUE_COPY" }]);
    env.e2e.server.hooks.failCommands("Record is locked", { commands: ["replace_document"], times: 1 });
    await dialog.getByRole("button", { name: "Edit image" }).click();
    const edit = editor(page);
    await edit.getByRole("button", { name: "Rotate Left" }).click();
    await expect.poll(() => edit.getByTestId("picture-size").textContent()).toBe("200 × 100 · 270°");
    await edit.getByRole("button", { name: "Save Edits" }).click();
    await toastShown(page, "Failed to replace document");
    // The edits are still there to try again; nothing changed on the record or in the preview.
    expect(await edit.getByTestId("picture-size").textContent()).toBe("200 × 100 · 270°");
    expect(storedDocuments(payment.id)).toEqual([{ path: image, type: "CHEQUE_COPY" }]);
    // Escape closes the editor only, the focus back on its button; a second Escape closes the preview,
    // the focus back on the thumbnail it was opened from.
    await page.keyboard.press("Escape");
    // The turned picture is not thrown away without a question.
    const question = page.getByRole("alertdialog", { name: "Discard changes?" });
    await question.getByRole("button", { name: "Keep editing" }).click();
    expect(await edit.getByTestId("picture-size").textContent()).toBe("200 × 100 · 270°");
    await page.keyboard.press("Escape");
    await question.getByRole("button", { name: "Discard" }).click();
    await edit.waitFor({ state: "detached" });
    expect(await dialog.isVisible()).toBe(true);
    expect((await pictureFacts(dialog.getByTestId("image-viewer").locator("img")))?.width).toBe(200);
    const focused = () =>
      page.evaluate(() => document.activeElement?.textContent?.trim() || document.activeElement?.getAttribute("aria-label"));
    await expect.poll(focused).toBe("Edit image");
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    await expect
      .poll(() =>
        thumbnails(cell(row(page, payment.id), "docs"))
          .nth(0)
          .evaluate((thumb) => thumb === document.activeElement),
      )
      .toBe(true);
  });
});

describe("pages picked into the attach dialog", () => {
  const isFocused = (target: Locator) => target.evaluate((element) => element === document.activeElement);

  async function openAttach() {
    const payment = await seed({ paymentType: "CHEQUE" });
    const window = await openPayments();
    await cell(row(window.page, payment.id), "docs").getByRole("button", { name: "Upload attachments" }).click();
    const dialog = attachDialog(window.page);
    await dialog.waitFor();
    return { ...window, payment, dialog };
  }

  it("previews them at the clicked page, and a picture turned in the editor is uploaded turned", async () => {
    const { page, payment, dialog } = await openAttach();
    const cheque = tile(dialog, "CHEQUE COPY");
    await pickFiles(page, cheque, [halvesPng("cheque.png")]);
    await pickFiles(page, tile(dialog, "PAYMENT VOUCHER"), [pdf("voucher.pdf")]);

    // By keyboard: the voucher's page opens the preview at it; Escape closes the preview only.
    const voucherPage = tile(dialog, "PAYMENT VOUCHER").getByRole("button", { name: "Preview PAYMENT VOUCHER page 1 PDF" });
    await voucherPage.focus();
    await page.keyboard.press("Enter");
    const shown = preview(page);
    await shown.getByText("2 of 2").waitFor();
    // Titled by the picked file's name, not by its local address.
    expect(await shown.getByRole("heading").first().textContent()).toBe("voucher.pdf");
    await shown.locator('[data-page="1"][data-drawn]').waitFor();
    // Pages not yet attached are edited on their tile, never from the preview.
    expect(await shown.getByRole("button", { name: "Edit image" }).count()).toBe(0);
    await page.keyboard.press("Escape");
    await shown.waitFor({ state: "detached" });
    expect(await dialog.isVisible()).toBe(true);
    await expect.poll(() => isFocused(voucherPage)).toBe(true);

    // By pointer: the picture's page opens it at the picture.
    await cheque.getByRole("button", { name: "Preview CHEQUE COPY page 1" }).click();
    await shown.getByText("1 of 2").waitFor();
    await expect.poll(async () => (await pictureFacts(shown.getByTestId("image-viewer").locator("img")))?.width).toBe(200);
    await shown.getByRole("button", { name: "Close" }).click();
    await shown.waitFor({ state: "detached" });

    // The editor opens and closes by keyboard, Escape leaving the attach dialog open.
    const editButton = cheque.getByRole("button", { name: "Edit image" });
    await editButton.focus();
    await page.keyboard.press("Enter");
    const edit = editor(page);
    const size = edit.getByTestId("picture-size");
    await expect.poll(() => size.textContent()).toBe("200 × 100");
    await page.keyboard.press("Escape");
    await edit.waitFor({ state: "detached" });
    expect(await dialog.isVisible()).toBe(true);
    await expect.poll(() => isFocused(editButton)).toBe(true);

    // A right turn saved takes the page's place: a new local address, the old one released.
    const picture = cheque.getByRole("button", { name: "Preview CHEQUE COPY page 1" }).locator("img");
    const before = (await picture.getAttribute("src"))!;
    await page.keyboard.press("Enter");
    await expect.poll(() => size.textContent()).toBe("200 × 100");
    await edit.getByRole("button", { name: "Rotate Right" }).click();
    await expect.poll(() => size.textContent()).toBe("200 × 100 · 90°");
    await edit.getByRole("button", { name: "Save Edits" }).click();
    await toastShown(page, "Image updated");
    await edit.waitFor({ state: "detached" });
    await expect.poll(() => isFocused(editButton)).toBe(true);
    await expect.poll(() => picture.getAttribute("src")).not.toBe(before);
    const released = await page.evaluate(
      (address) =>
        fetch(address).then(
          () => false,
          () => true,
        ),
      before,
    );
    expect(released).toBe(true);
    expect(storedDocuments(payment.id)).toEqual([]);

    // Uploaded, the record's picture is the turned one: tall, its left half (red) now on top.
    await finishDialog(dialog);
    await expect
      .poll(() => storedDocuments(payment.id).map((document) => document.type))
      .toEqual(["CHEQUE_COPY", "PAYMENT_VOUCHER"]);
    const stored = thumbnails(cell(row(page, payment.id), "docs"))
      .nth(0)
      .locator("img");
    // The thumbnail is the stored picture shrunk to its drawn size: twice as tall as wide, as the turned 100 × 200.
    await expect
      .poll(async () => {
        const shown = await pictureFacts(stored);
        return shown && shown.height / shown.width;
      })
      .toBe(2);
    const facts = (await pictureFacts(stored))!;
    expect(facts.upper[0]).toBeGreaterThan(200);
    expect(facts.upper[2]).toBeLessThan(60);
  });

  it("offers no editing for a PDF and refuses one whose name says PDF", async () => {
    const { page, dialog } = await openAttach();
    const voucher = tile(dialog, "PAYMENT VOUCHER");
    await pickFiles(page, voucher, [pdf("voucher.pdf")]);
    await voucher.getByRole("button", { name: "Preview PAYMENT VOUCHER page 1 PDF" }).waitFor();
    expect(await voucher.getByRole("button", { name: "Edit image" }).count()).toBe(0);

    // Labelled a picture, named a PDF: the editor is not opened.
    const cheque = tile(dialog, "CHEQUE COPY");
    await pickFiles(page, cheque, [{ name: "scan.pdf", mimeType: "image/png", buffer: PNG_BYTES }]);
    await cheque.getByRole("button", { name: "Edit image" }).click();
    await toastShown(page, "PDFs can't be edited — open the preview instead.");
    expect(await editor(page).count()).toBe(0);
    expect(await dialog.isVisible()).toBe(true);
  });
});
