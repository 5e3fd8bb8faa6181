// Documents on the bank payments page, in any browser lane: a thumbnail of
// the table's documents column opens the preview (by pointer and by
// keyboard), and the attach dialog takes a file picked in the system's
// file chooser.

import { beforeEach, describe, expect, it } from "vitest";
import { PNG_BYTES } from "../documentsPage.ts";
import { button, css, dialog, inside, waitUntil, type Lane } from "../lanes/ui.ts";
import { YEAR, cell, row, setUpLane } from "./setup.ts";

const preview = css('[role="dialog"]', { text: "File preview dialog", label: "the document preview" });
const thumbnail = (paymentId: unknown, nth = 0) =>
  css("[data-file-thumbnail]", { within: cell(row(paymentId), "docs"), nth, label: `thumbnail ${nth} of the documents cell` });

export function documentsScenarios(lane: Lane): void {
  const { env, signedIn } = setUpLane(lane);
  const stored = () => (env.run.server.store.data.records.BANK_PAYMENT ?? []) as Record<string, unknown>[];
  const seed = async (request: Record<string, unknown>) =>
    (await env.seeder.call("create_bank_payment", { request: { year: YEAR, ...request } })) as Record<string, unknown>;
  const storeFile = async (name: string) =>
    (await env.seeder.call("upload_file", { fileName: name, fileData: Array.from(PNG_BYTES) })) as string;
  const openPayments = () => signedIn("/bank-payments", button("Add Record"));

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

  describe("the attach dialog", () => {
    it("uploads a file picked in the file chooser into the tile it was picked for", async () => {
      const payment = await seed({ paymentType: "CHEQUE" });
      const ui = await openPayments();
      await ui.click(inside(cell(row(payment.id), "docs"), button("Upload attachments")));
      const attach = dialog("Attach Documents");
      await ui.waitFor(attach);
      const tile = css('section[aria-label], [role="region"]', {
        within: attach,
        name: "CHEQUE COPY",
        label: "the CHEQUE COPY tile",
      });
      await ui.pickFiles(
        inside(tile, css("button", { nameHas: "Click to select file" })),
        css('[data-testid="attach-file-input"]'),
        [{ name: "scan.png", mimeType: "image/png", buffer: PNG_BYTES }],
      );
      await ui.waitFor(inside(tile, css("*", { text: "1 PAGE" })));
      await ui.click(inside(attach, button("Upload")));
      await ui.waitFor(attach, "gone");
      await waitUntil("the document stored", async () =>
        ((stored()[0].documents as unknown[] | undefined)?.length ?? 0) === 1 ? true : undefined,
      );
      expect(stored()[0].documents).toEqual([expect.objectContaining({ type: "CHEQUE_COPY" })]);
      await ui.waitFor(thumbnail(payment.id));
    });
  });
}
