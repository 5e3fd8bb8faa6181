// What the e2e files of documents share: small image and PDF files, the
// document types of the payments set up per test, stored files seeded
// through the server, and the attach dialog's parts (tiles, picking files,
// dropping files through the native double, the finishing button).

import type { Locator, Page } from "playwright-core";
import { beforeEach } from "vitest";
import type { ServerOptions } from "../../test-server/src/index.ts";
import { setUpPaymentsPage, type PaymentsWindow } from "./paymentsPage.ts";

/** A blue 2 by 2 pixel PNG. */
export const PNG_BYTES = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACAQMAAABIeJ9nAAAAA1BMVEUAAP+KeNJXAAAADElEQVQI12NgYGAAAAAEAAEnNCcKAAAAAElFTkSuQmCC",
  "base64",
);

/** A 2 × 1 GIF: a red pixel and a blue one, LZW codes of 3 bits (clear, 0, 1, end). */
export const GIF_BYTES = Buffer.from([
  ...Buffer.from("GIF89a", "latin1"),
  ...[2, 0, 1, 0, 0x80, 0, 0],
  ...[0xff, 0, 0, 0, 0, 0xff],
  ...[0x2c, 0, 0, 0, 0, 2, 0, 1, 0, 0],
  ...[2, 2, 0x44, 0x0a, 0],
  0x3b,
]);

/** A 2 × 1 BMP of 24 bits: a red pixel and a blue one, the row padded to 4 bytes. */
export const BMP_BYTES = Buffer.from([
  ...[0x42, 0x4d, 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0],
  ...[40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0],
  ...[0x13, 0x0b, 0, 0, 0x13, 0x0b, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
  ...[0, 0, 0xff, 0xff, 0, 0, 0, 0],
]);

/** The first bytes of every PNG file. */
export const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

/** A one-page PDF with a filled square. */
export const PDF_BYTES = (() => {
  const stream = "0 0 1 rg 10 10 80 80 re f";
  const objects = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources << >> >>",
    `<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`,
  ];
  let text = "%PDF-1.4\n";
  const offsets: number[] = [];
  objects.forEach((body, index) => {
    offsets.push(text.length);
    text += `${index + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = text.length;
  text += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) text += `${String(offset).padStart(10, "0")} 00000 n \n`;
  text += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(text, "latin1");
})();

export interface LocalFile {
  name: string;
  mimeType: string;
  buffer: Buffer;
}

export const png = (name: string): LocalFile => ({ name, mimeType: "image/png", buffer: PNG_BYTES });
export const pdf = (name: string): LocalFile => ({ name, mimeType: "application/pdf", buffer: PDF_BYTES });

export interface TypeSetUp {
  documentType: string;
  isRequired?: boolean;
  requiredFor?: string | null;
}

/** The payments page with two document types (cheque copy, payment voucher) and no page configuration. */
export function setUpDocumentsPage(
  types: TypeSetUp[] = [{ documentType: "CHEQUE_COPY" }, { documentType: "PAYMENT_VOUCHER" }],
  serverOptions: ServerOptions = {},
) {
  const base = setUpPaymentsPage(serverOptions);
  const { env } = base;

  const setTypes = (list: TypeSetUp[]) => {
    const store = env.e2e.server.store.data;
    store.documentConfigs = list.map((entry) => ({
      mainType: "BANK_PAYMENT",
      documentType: entry.documentType,
      namingFormat: "",
      isRequired: entry.isRequired ?? false,
      requiredFor: entry.requiredFor ?? null,
    }));
    delete store.pageConfigs["bank-payments"];
  };
  beforeEach(() => setTypes(types));

  /** Stores a file on the server and answers its stored path. */
  async function storeFile(file: LocalFile): Promise<string> {
    return (await env.seeder.call("upload_file", { fileName: file.name, fileData: Array.from(file.buffer) })) as string;
  }

  /** The stored payment of that id, as the server holds it now. */
  const stored = (id: unknown) => base.storedPayments().find((payment) => payment.id === id) as Record<string, unknown>;
  const storedDocuments = (id: unknown) => (stored(id)?.documents ?? []) as { path: string; type: string }[];

  return { ...base, setTypes, storeFile, stored, storedDocuments };
}

export const attachDialog = (page: Page) => page.getByRole("dialog", { name: "Attach Documents" });
export const tile = (dialog: Locator, shownType: string) => dialog.getByRole("region", { name: shownType, exact: true });

/** Picks files into a tile through its file picker: the empty tile's button, else its "Add another page". */
export async function pickFiles(page: Page, target: Locator, files: LocalFile[]): Promise<void> {
  const chooser = page.waitForEvent("filechooser");
  const empty = target.getByRole("button", { name: /Click to select file/ });
  if (await empty.isVisible()) await empty.click();
  else await target.getByRole("button", { name: "Add another page" }).click();
  await (await chooser).setFiles(files);
}

/** Drops files on the window over the middle of an element, as a file manager would. */
export async function dropFiles(window: PaymentsWindow, over: Locator, files: LocalFile[]): Promise<void> {
  const box = await over.boundingBox();
  if (!box) throw new Error("the drop target is not shown");
  const position = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  const dropped = files.map((file) => ({ path: `/home/clerk/Scans/${file.name}`, bytes: new Uint8Array(file.buffer) }));
  await window.app.native.dropFiles(window.page, dropped, position);
}

/** Presses the dialog's button ("Upload" with new pages, else "Close") and waits for the dialog to close. */
export async function finishDialog(dialog: Locator, label: "Upload" | "Close" = "Upload"): Promise<void> {
  await dialog.getByRole("button", { name: label, exact: true }).click();
  await dialog.waitFor({ state: "detached" });
}

/** The thumbnails of a documents cell (table row or row form). */
export const thumbnails = (scope: Locator) => scope.locator("[data-file-thumbnail]");
/** The document preview (its title is the shown file's name). */
export const previewDialog = (page: Page) =>
  page.getByRole("dialog", { name: /\S/ }).filter({ has: page.getByText("File preview dialog") });
