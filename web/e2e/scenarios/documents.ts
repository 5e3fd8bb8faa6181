// Documents on the bank payments page, in any browser lane: a thumbnail of
// the table's documents column opens the preview (by pointer and by
// keyboard), and the attach dialog takes a file picked in the system's
// file chooser or dropped on the window, a picture among them whose name
// has no extension, to which the engine may give no type. A GIF or BMP
// picture turned in the image editor, from the preview and from the attach
// dialog, is stored as what the engine wrote (PNG) under a name and type
// that say so, and the open preview then shows it under that name.

import { beforeEach, describe, expect, it } from "vitest";
import { BMP_BYTES, GIF_BYTES, PNG_BYTES, PNG_SIGNATURE } from "../documentsPage.ts";
import { button, css, dialog, inside, waitUntil, type Lane, type Target, type Ui } from "../lanes/ui.ts";
import { dropInPage } from "../nativeDouble.ts";
import { YEAR, cell, row, setUpLane } from "./setup.ts";

const preview = css('[role="dialog"]', { text: "File preview dialog", label: "the document preview" });
const thumbnail = (paymentId: unknown, nth = 0) =>
  css("[data-file-thumbnail]", { within: cell(row(paymentId), "docs"), nth, label: `thumbnail ${nth} of the documents cell` });
const attach = dialog("Attach Documents");
const chequeTile = css('section[aria-label], [role="region"]', {
  within: attach,
  name: "CHEQUE COPY",
  label: "the CHEQUE COPY tile",
});

/** A picked file into the empty cheque tile, through the system's file chooser. */
const pickIntoCheque = (ui: Ui, name: string, mimeType: string, buffer: Buffer = PNG_BYTES) =>
  ui.pickFiles(
    inside(chequeTile, css("button", { nameHas: "Click to select file" })),
    css('[data-testid="attach-file-input"]'),
    [{ name, mimeType, buffer }],
  );

const imageEditor = dialog("Edit image");
const pictureSize = (text: string) =>
  inside(imageEditor, css('[data-testid="picture-size"]', { text, label: `the picture size "${text}"` }));

/** Turns the 2 × 1 picture in the open image editor once to the right and saves it. */
async function turnAndSave(ui: Ui): Promise<void> {
  await ui.waitFor(pictureSize("2 × 1"));
  await ui.click(inside(imageEditor, button("Rotate Right")));
  await ui.waitFor(pictureSize("2 × 1 · 90°"));
  await ui.click(inside(imageEditor, button("Save Edits")));
  await ui.waitFor(imageEditor, "gone");
}

/** A file dropped from a file manager over the middle of the cheque tile. */
async function dropOnCheque(ui: Ui, name: string): Promise<void> {
  const position = await ui.evaluate(() => {
    const box = document.querySelector('[data-document-tile="CHEQUE_COPY"]')?.getBoundingClientRect();
    if (!box) throw new Error("the cheque tile is not shown");
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  }, null);
  const held = ui.native.holdDropped([{ path: `/home/clerk/Scans/${name}`, bytes: new Uint8Array(PNG_BYTES) }], position);
  await ui.evaluate(dropInPage, held);
}

/** Pictures the engines cannot write: each is saved as PNG once edited. */
const UNWRITABLE_PICTURES: [string, string, Buffer][] = [
  ["a GIF", "scan.gif", GIF_BYTES],
  ["a BMP", "scan.bmp", BMP_BYTES],
];

/** A picture shown as one, not as an icon. */
const picture = (within: Target): Target => css("img", { within, label: `the picture in ${within.label ?? within.css}` });

export function documentsScenarios(lane: Lane): void {
  const { env, signedIn } = setUpLane(lane);
  const stored = () => (env.run.server.store.data.records.BANK_PAYMENT ?? []) as Record<string, unknown>[];
  const seed = async (request: Record<string, unknown>) =>
    (await env.seeder.call("create_bank_payment", { request: { year: YEAR, ...request } })) as Record<string, unknown>;
  const storeFile = async (name: string, bytes: Buffer = PNG_BYTES) =>
    (await env.seeder.call("upload_file", { fileName: name, fileData: Array.from(bytes) })) as string;
  const openPayments = () => signedIn("/bank-payments", button("Add Record"));

  /** The stored file at `path` is a PNG of the turned picture (1 × 2), named and typed as one where it is stored. */
  async function expectStoredTurnedPng(path: string): Promise<void> {
    expect(path).toMatch(/\.png$/);
    const reply = await fetch(`${env.run.server.url}/attachments/${path.split("/").map(encodeURIComponent).join("/")}`);
    expect(reply.status).toBe(200);
    expect(reply.headers.get("content-type")).toBe("image/png");
    const bytes = Buffer.from(await reply.arrayBuffer());
    expect([...bytes.subarray(0, 8)]).toEqual(PNG_SIGNATURE);
    expect([bytes.readUInt32BE(16), bytes.readUInt32BE(20)]).toEqual([1, 2]);
    expect(env.run.server.store.data.files[path]).toMatchObject({
      mimeType: "image/png",
      originalName: expect.stringMatching(/\.png$/),
    });
  }

  beforeEach(() => {
    const data = env.run.server.store.data;
    data.records.BANK_PAYMENT = [];
    data.documentConfigs = ["CHEQUE_COPY", "PAYMENT_VOUCHER"].map((documentType) => ({
      mainType: "BANK_PAYMENT",
      documentType,
      namingFormat: "",
      isRequired: false,
      requiredFor: null,
    }));
    delete data.pageConfigs["bank-payments"];
  });

  describe("a thumbnail in the documents column", () => {
    it("opens the preview at its document when clicked, and when Enter is pressed on it", async () => {
      const cheque = await storeFile("cheque.png");
      const voucher = await storeFile("voucher.png");
      const payment = await seed({
        documents: [
          { path: cheque, type: "CHEQUE_COPY" },
          { path: voucher, type: "PAYMENT_VOUCHER" },
        ],
      });
      const ui = await openPayments();
      await ui.waitFor(thumbnail(payment.id, 1));

      await ui.click(thumbnail(payment.id, 1));
      await ui.waitFor(preview);
      expect(await ui.text(inside(preview, css("h2")))).toBe("voucher.png");
      await ui.waitFor(inside(preview, css("*", { text: "2 of 2" })));
      await ui.press("Escape");
      await ui.waitFor(preview, "gone");

      await ui.focus(thumbnail(payment.id, 0));
      await ui.press("Enter");
      await ui.waitFor(preview);
      expect(await ui.text(inside(preview, css("h2")))).toBe("cheque.png");
    });
  });

  describe("a stored picture turned in the preview's editor", () => {
    it.each(UNWRITABLE_PICTURES)("is stored again as a PNG named .png when it was %s", async (_kind, name, bytes) => {
      const picturePath = await storeFile(name, bytes);
      const payment = await seed({ documents: [{ path: picturePath, type: "CHEQUE_COPY" }] });
      const ui = await openPayments();
      await ui.click(thumbnail(payment.id));
      await ui.waitFor(preview);
      await ui.click(inside(preview, button("Edit image")));
      await turnAndSave(ui);

      const documents = await waitUntil("the replaced document stored", async () => {
        const now = stored()[0].documents as { path: string; type: string }[];
        return now[0]?.path !== picturePath ? now : undefined;
      });
      expect(documents).toEqual([{ path: expect.stringMatching(/(^|\/)scan\.png$/), type: "CHEQUE_COPY" }]);
      await expectStoredTurnedPng(documents[0].path);
      // The open preview shows, and downloads, the stored file under its stored name.
      await ui.waitFor(inside(preview, css("h2", { text: "scan.png", label: 'the preview title "scan.png"' })));
      expect(await ui.text(inside(preview, css("h2")))).toBe("scan.png");
      expect(await ui.attribute(inside(preview, css("a", { name: "Download" })), "download")).toBe("scan.png");
    });
  });

  describe("the attach dialog", () => {
    async function openAttach(request: Record<string, unknown>) {
      const payment = await seed(request);
      const ui = await openPayments();
      await ui.click(inside(cell(row(payment.id), "docs"), button("Upload attachments")));
      await ui.waitFor(attach);
      // The entity type's own four tiles stand in until the two configured ones are loaded.
      await waitUntil("the two configured tiles", async () =>
        (await ui.count(css("[data-document-tile]", { within: attach }))) === 2 ? true : undefined,
      );
      return { payment, ui };
    }

    async function uploadAndWaitForStore(ui: Ui) {
      await ui.waitFor(inside(chequeTile, css("*", { text: "1 PAGE" })));
      await ui.click(inside(attach, button("Upload")));
      await ui.waitFor(attach, "gone");
      await waitUntil("the document stored", async () =>
        ((stored()[0].documents as unknown[] | undefined)?.length ?? 0) === 1 ? true : undefined,
      );
      return stored()[0].documents as { path: string; type: string }[];
    }

    it("uploads a file picked in the file chooser into the tile it was picked for", async () => {
      const { payment, ui } = await openAttach({ paymentType: "CHEQUE" });
      await pickIntoCheque(ui, "scan.png", "image/png");
      expect(await uploadAndWaitForStore(ui)).toEqual([expect.objectContaining({ type: "CHEQUE_COPY" })]);
      await ui.waitFor(thumbnail(payment.id));
    });

    // The window's engine gives a picked file without extension no type, and a
    // dropped file is typed by its name alone: its first bytes tell what it is.
    it.each<[string, (ui: Ui) => Promise<void>]>([
      ["picked in the file chooser", (ui) => pickIntoCheque(ui, "scan", "")],
      ["dropped on the window", (ui) => dropOnCheque(ui, "scan")],
    ])("stores a picture without extension %s as a picture, and shows it as one", async (_, add) => {
      const { payment, ui } = await openAttach({ paymentType: "CHEQUE", chequeNo: "100207" });
      await add(ui);
      await ui.waitFor(picture(inside(chequeTile, button("Preview CHEQUE COPY page 1"))));

      const [document] = await uploadAndWaitForStore(ui);
      expect(document.path).toMatch(/(^|\/)CHQ-100207\.png$/);
      await ui.waitFor(picture(css('[data-file-thumbnail="image"]', { within: cell(row(payment.id), "docs") })));
      await ui.click(thumbnail(payment.id));
      // The preview draws the picture, where a file of no known kind gets "Preview not available".
      await ui.waitFor(picture(preview));
    });

    // The same editor as the preview's, checked there with a BMP too.
    it("attaches a GIF turned in its editor as a PNG named .png", async () => {
      const { ui } = await openAttach({ paymentType: "CHEQUE", chequeNo: "100208" });
      await pickIntoCheque(ui, "scan.gif", "image/gif", GIF_BYTES);
      await ui.click(inside(chequeTile, button("Edit image")));
      await turnAndSave(ui);

      const [document] = await uploadAndWaitForStore(ui);
      expect(document.path).toMatch(/(^|\/)CHQ-100208\.png$/);
      await expectStoredTurnedPng(document.path);
    });
  });
}
