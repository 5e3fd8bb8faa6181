import { rmSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { ADMIN, FakeClock, errorOf, useServer } from "./helpers.ts";

const PAYMENT = { year: 2025, paymentType: "CHEQUE", pvDate: "2025-03-07", amount: 10, documents: [] };
const RECEIPT = { year: 2025, paymentType: "CHEQUE", depDate: "2025-03-07", amount: 10, documents: [] };

describe("recent documents", () => {
  const clock = new FakeClock();
  const ctx = useServer(() => ({ clock: clock.now }));

  /** A signed-in client and a helper that stores a file a minute after the previous one. */
  async function setUp() {
    const client = await ctx.signIn(ADMIN);
    const store = async (name: string, size = 3) => {
      clock.advance(60_000);
      return client.call<string>("upload_file", { fileName: name, fileData: new Array(size).fill(7) });
    };
    return { client, store };
  }

  it("lists the documents of the kind asked, the most recently stored first, with what is known of each file", async () => {
    const { client, store } = await setUp();
    const old = await store("old voucher.pdf", 5);
    const receiptScan = await store("deposit.jpg");
    const fresh = await store("cheque front.png", 4);
    await client.call("create_bank_payment", {
      request: { ...PAYMENT, documents: [{ path: old, type: "PAYMENT_VOUCHER" }] },
    });
    const second = await client.call("create_bank_payment", {
      request: { ...PAYMENT, documents: [{ path: fresh, type: "CHEQUE_COPY" }] },
    });
    await client.call("create_bank_receipt", { request: { ...RECEIPT, documents: [{ path: receiptScan, type: "CHEQUE_COPY" }] } });

    const reply = await client.call("get_recent_documents", { entityType: "BANK_PAYMENT", limit: 50 });
    expect(reply).toEqual([
      {
        id: expect.any(String),
        filePath: fresh,
        docType: "CHEQUE_COPY",
        entityId: second.id,
        originalName: "cheque front.png",
        mimeType: "image/png",
        fileSize: 4,
      },
      expect.objectContaining({ filePath: old, docType: "PAYMENT_VOUCHER", originalName: "old voucher.pdf", fileSize: 5 }),
    ]);
    expect(new Set(reply.map((d: { id: string }) => d.id)).size).toBe(2);
    const receipts = await client.call("get_recent_documents", { entityType: "BANK_RECEIPT", limit: 50 });
    expect(receipts.map((d: { filePath: string }) => d.filePath)).toEqual([receiptScan]);
  });

  it("keeps to the limit, lists a file attached twice once, and leaves out files whose bytes are gone", async () => {
    const { client, store } = await setUp();
    const paths = [];
    for (const name of ["a.pdf", "b.pdf", "c.pdf", "d.pdf"]) paths.push(await store(name));
    const [a, b, c, d] = paths;
    await client.call("create_bank_payment", {
      request: { ...PAYMENT, documents: [a, b, c].map((path) => ({ path, type: "INVOICE" })) },
    });
    await client.call("create_bank_payment", {
      request: { ...PAYMENT, documents: [{ path: c, type: "INVOICE" }, { path: d, type: "INVOICE" }] },
    });
    rmSync(join(ctx.server().storageDir, d));

    const list = async (limit: number) =>
      (await client.call("get_recent_documents", { entityType: "BANK_PAYMENT", limit })).map(
        (doc: { filePath: string }) => doc.filePath,
      );
    expect(await list(50)).toEqual([c, b, a]);
    expect(await list(2)).toEqual([c, b]);
  });

  it("gives a bare path on a record as a generic document of size 0 when nothing is known of its file", async () => {
    const { client, store } = await setUp();
    const path = await store("scan.pdf");
    delete ctx.server().store.data.files[path];
    await client.call("create_bank_payment", { request: { ...PAYMENT, documents: [path] } });
    expect(await client.call("get_recent_documents", { entityType: "BANK_PAYMENT", limit: 50 })).toEqual([
      { id: expect.any(String), filePath: path, docType: "GENERIC", entityId: expect.any(String), fileSize: 0 },
    ]);
  });

  it.each([
    ["an unknown kind", { entityType: "INVOICE", limit: 50 }, "Unknown record kind: INVOICE"],
    ["a limit of 0", { entityType: "BANK_PAYMENT", limit: 0 }, "limit must be from 1 to 200"],
    ["a limit that is no whole number", { entityType: "BANK_PAYMENT", limit: 2.5 }, "limit must be a whole number"],
  ])("refuses %s", async (_what, params, message) => {
    const { client } = await setUp();
    expect((await errorOf(client.call("get_recent_documents", params))).message).toBe(message);
  });
});
