import { describe, expect, it } from "vitest";
import type { TestClient } from "../src/client.ts";
import { ADMIN, CLERK, errorOf, useServer } from "./helpers.ts";

const PAYMENT = {
  year: 2025,
  paymentType: "CHEQUE",
  pvNo: "88",
  pvDate: "2025-03-07T00:00:00.000Z",
  favoredTo: "Gulf Logistics FZE",
  amount: 1250.5,
  documents: [],
};

type Doc = { path: string; type: string };

/** The first `DATA_CHANGED` seen by `client` that matches. */
const changeSeenBy = async (client: TestClient, match: (data: any) => boolean) =>
  (await client.waitForEvent("DATA_CHANGED", match)) as { event: string; data: any };

describe("attaching documents", () => {
  const ctx = useServer();

  /** A signed-in author, a second signed-in client watching, a payment and three uploaded files. */
  async function setUp() {
    const author = await ctx.signIn(ADMIN);
    const watcher = await ctx.signIn(CLERK);
    const payment = await author.call("create_bank_payment", { request: PAYMENT });
    const upload = (name: string) => author.call<string>("upload_file", { fileName: name, fileData: [1, 2, 3] });
    const [a, b, c] = await Promise.all(["inv-p1.pdf", "inv-p2.pdf", "receipt.jpg"].map(upload));
    return { author, watcher, payment, a, b, c };
  }

  const documentsOf = async (client: TestClient, id: string): Promise<Doc[]> =>
    (await client.call("get_bank_payments", { year: 2025 })).find((p: { id: string }) => p.id === id).documents;

  async function attachBatch(client: TestClient, id: string, files: Doc[], batchId: string) {
    for (const file of files) {
      await client.call("attach_document_to_record", {
        entityType: "BANK_PAYMENT",
        id,
        filePath: file.path,
        documentType: file.type,
        batchId,
        client_id: "page-a",
      });
    }
  }

  /** The `documents` of the payment in each update pushed to `client`, in order, after the create. */
  const pushedDocuments = (client: TestClient, id: string) =>
    client.events
      .map((e) => e as { event: string; data: any })
      .filter((e) => e.event === "DATA_CHANGED" && e.data.action === "update" && e.data.id === id)
      .map((e) => (e.data.data.documents as Doc[]).map((d) => d.path));

  it("attaches each file, telling every client with the whole record", async () => {
    const { author, watcher, payment, a, b, c } = await setUp();
    await attachBatch(author, payment.id, [{ path: a, type: "INVOICE" }, { path: b, type: "INVOICE" }, { path: c, type: "RECEIPT" }], "open-1");
    const last = await changeSeenBy(watcher, (d) => d.action === "update" && d.data.documents.length === 3);
    expect(last.data).toMatchObject({ type: "BankPayment", action: "update", id: payment.id, client_id: "page-a" });
    const { documents: _none, ...fields } = PAYMENT;
    expect(last.data.data).toMatchObject({ ...fields, id: payment.id, updatedBy: ADMIN.name });
    expect(pushedDocuments(watcher, payment.id)).toEqual([[a], [a, b], [a, b, c]]);
    expect(await documentsOf(watcher, payment.id)).toEqual([
      { path: a, type: "INVOICE" },
      { path: b, type: "INVOICE" },
      { path: c, type: "RECEIPT" },
    ]);
  });

  it.each([
    ["a path leading out", { filePath: "../../etc/passwd" }, "filePath must be a stored file path"],
    ["an absolute path", { filePath: "/etc/passwd" }, "filePath must be a stored file path"],
    ["a backslash path", { filePath: "ab\\..\\..\\x" }, "filePath must be a stored file path"],
    ["an empty path", { filePath: "" }, "filePath must be a stored file path"],
    ["no document type", { documentType: undefined }, "documentType must be a text"],
  ])("refuses to attach %s", async (_what, change, message) => {
    const { author, payment, a } = await setUp();
    const params = { entityType: "BANK_PAYMENT", id: payment.id, filePath: a, documentType: "INVOICE", batchId: "x", ...change };
    expect((await errorOf(author.call("attach_document_to_record", params))).message).toBe(message);
    expect(await documentsOf(author, payment.id)).toEqual([]);
  });

  it("attaches under the type GENERIC when the type is blank", async () => {
    const { author, payment, a } = await setUp();
    await author.call("attach_document_to_record", { entityType: "BANK_PAYMENT", id: payment.id, filePath: a, documentType: " ", batchId: "x" });
    expect(await documentsOf(author, payment.id)).toEqual([{ path: a, type: "GENERIC" }]);
  });

  // Both ways back: the activity panel's batch undo, and the global undo keys.
  const WAYS = [
    {
      way: "undo_batch / redo_batch",
      undo: (c: TestClient) => c.call("undo_batch", { batchId: "open-2" }),
      redo: (c: TestClient) => c.call("redo_batch", { batchId: "open-2" }),
    },
    {
      way: "undo_last_action / redo_last_action",
      undo: (c: TestClient) => c.call("undo_last_action", { userId: null }),
      redo: (c: TestClient) => c.call("redo_last_action", { userId: null }),
    },
  ];

  it.each(WAYS)("takes back the whole attach batch as one step and brings it back, through $way", async ({ undo, redo }) => {
    const { author, watcher, payment, a, b, c } = await setUp();
    await attachBatch(author, payment.id, [{ path: a, type: "INVOICE" }], "open-1");
    await attachBatch(author, payment.id, [{ path: b, type: "INVOICE" }, { path: c, type: "RECEIPT" }], "open-2");

    const undone = await undo(author);
    expect(undone).toEqual({ entityType: "BANK_PAYMENT", action: "DOCUMENT_ADD", batched: true, undone: 2 });
    expect(await documentsOf(author, payment.id)).toEqual([{ path: a, type: "INVOICE" }]);
    await watcher.waitForEvent("DATA_CHANGED", (d) => d.action === "update" && d.data.documents.length === 1);

    const redone = await redo(author);
    expect(redone).toEqual({ entityType: "BANK_PAYMENT", action: "DOCUMENT_ADD", batched: true, undone: 2 });
    expect(await documentsOf(author, payment.id)).toEqual([
      { path: a, type: "INVOICE" },
      { path: b, type: "INVOICE" },
      { path: c, type: "RECEIPT" },
    ]);
    expect(pushedDocuments(watcher, payment.id).slice(-2)).toEqual([[a, b], [a, b, c]]);
  });

  it.each([
    {
      meanwhile: "another user attached a file",
      change: (c: TestClient, id: string, f: { c: string }) =>
        c.call("attach_document_to_record", { entityType: "BANK_PAYMENT", id, filePath: f.c, documentType: "RECEIPT", batchId: "other" }),
      afterUndo: ["c"],
      afterRedo: ["c", "a", "b"],
    },
    {
      meanwhile: "another user removed one of the batch's files",
      change: (c: TestClient, id: string, f: { b: string }) =>
        c.call("delete_attachment", { entityType: "BANK_PAYMENT", id, filePath: f.b }),
      afterUndo: [],
      afterRedo: ["a", "b"],
    },
  ])("takes back only the batch's own files when $meanwhile", async ({ change, afterUndo, afterRedo }) => {
    const { author, watcher, payment, a, b, c } = await setUp();
    const names: Record<string, string> = { [a]: "a", [b]: "b", [c]: "c" };
    const shown = async () => (await documentsOf(author, payment.id)).map((d) => names[d.path]);
    await attachBatch(author, payment.id, [{ path: a, type: "INVOICE" }, { path: b, type: "INVOICE" }], "open-1");
    await change(watcher, payment.id, { b, c });
    await author.call("undo_batch", { batchId: "open-1" });
    expect(await shown()).toEqual(afterUndo);
    await author.call("redo_batch", { batchId: "open-1" });
    expect(await shown()).toEqual(afterRedo);
  });

  it("takes back one attach batch after another with the global undo, then says there is nothing left of them", async () => {
    const { author, payment, a, b } = await setUp();
    await attachBatch(author, payment.id, [{ path: a, type: "INVOICE" }], "open-1");
    await attachBatch(author, payment.id, [{ path: b, type: "INVOICE" }], "open-2");
    expect((await author.call("undo_last_action", {})).undone).toBe(1);
    expect((await documentsOf(author, payment.id)).map((d) => d.path)).toEqual([a]);
    expect((await author.call("undo_last_action", {})).undone).toBe(1);
    expect(await documentsOf(author, payment.id)).toEqual([]);
    expect((await author.call("undo_last_action", {})).action).toBe("CREATE");
    expect((await errorOf(author.call("undo_batch", { batchId: "open-1" }))).message).toBe("Nothing to undo in this batch");
  });
});

describe("replacing a document", () => {
  const ctx = useServer();

  async function paymentWith(documents: Doc[]) {
    const author = await ctx.signIn(ADMIN);
    const watcher = await ctx.signIn(CLERK);
    const payment = await author.call("create_bank_payment", { request: { ...PAYMENT, documents } });
    return { author, watcher, payment };
  }

  const replace = (client: TestClient, id: string, oldFilePath: string, newFilePath: string, documentType = "INVOICE") =>
    client.call("replace_document", { entityType: "BANK_PAYMENT", id, oldFilePath, newFilePath, documentType, client_id: "page-a" });

  const START: Doc[] = [
    { path: "f1/a.pdf", type: "INVOICE" },
    { path: "f2/b.jpg", type: "INVOICE" },
    { path: "f3/c.pdf", type: "RECEIPT" },
  ];

  it.each([
    ["a page in the middle, in its place", "f2/b.jpg", "f9/b-edited.jpg", "INVOICE", ["f1/a.pdf", "f9/b-edited.jpg", "f3/c.pdf"]],
    ["the first page, under another type", "f1/a.pdf", "f9/a.pdf", "DELIVERY_NOTE", ["f9/a.pdf", "f2/b.jpg", "f3/c.pdf"]],
    ["a page by one already attached, leaving it once", "f1/a.pdf", "f3/c.pdf", "RECEIPT", ["f3/c.pdf", "f2/b.jpg"]],
  ])("swaps %s and tells every client", async (_what, oldPath, newPath, type, expected) => {
    const { author, watcher, payment } = await paymentWith(START);
    expect(await replace(author, payment.id, oldPath, newPath, type)).toBeNull();
    const event = await changeSeenBy(watcher, (d) => d.action === "update" && d.id === payment.id);
    expect(event.data.client_id).toBe("page-a");
    const documents: Doc[] = event.data.data.documents;
    expect(documents.map((d) => d.path)).toEqual(expected);
    expect(documents.find((d) => d.path === newPath)?.type).toBe(type);
    const stored = (await author.call("get_bank_payments", { year: 2025 }))[0].documents;
    expect(stored).toEqual(documents);
  });

  it.each([
    ["a path not attached", "f7/none.pdf", "f9/new.pdf", "The document is not attached to this record"],
    ["a new path leading out", "f1/a.pdf", "../outside.pdf", "newFilePath must be a stored file path"],
  ])("refuses %s and changes nothing", async (_what, oldPath, newPath, message) => {
    const { author, watcher, payment } = await paymentWith(START);
    expect((await errorOf(replace(author, payment.id, oldPath, newPath))).message).toBe(message);
    // Events keep their order: the next change's event is the first update the watcher sees.
    await author.call("update_bank_payment", { id: payment.id, request: { amount: 99 } });
    const first = await changeSeenBy(watcher, (d) => d.action === "update");
    expect(first.data.data.amount).toBe(99);
    expect(first.data.data.documents).toEqual(START);
  });

  it("is taken back by the record's undo", async () => {
    const { author, payment } = await paymentWith(START);
    await replace(author, payment.id, "f2/b.jpg", "f9/b.jpg");
    await author.call("undo_action", { entityType: "BANK_PAYMENT", entityId: payment.id });
    expect((await author.call("get_bank_payments", { year: 2025 }))[0].documents).toEqual(START);
  });

  const EDITED = { path: "f9/b-edited.jpg", type: "INVOICE" };
  it.each([
    {
      meanwhile: "another user's description",
      change: (other: TestClient, id: string) =>
        other.call("update_bank_payment", { id, request: { description: "Edited by the other window" } }),
      after: START,
      description: "Edited by the other window",
    },
    {
      meanwhile: "another user's attachment",
      change: (other: TestClient, id: string) =>
        other.call("attach_document_to_record", { entityType: "BANK_PAYMENT", id, filePath: "f8/d.pdf", documentType: "RECEIPT" }),
      after: [...START, { path: "f8/d.pdf", type: "RECEIPT" }],
      description: null,
    },
  ])("undone by its batch puts back only that document and keeps $meanwhile; redo swaps it again", async (c) => {
    const { author, watcher, payment } = await paymentWith(START);
    await author.call("replace_document", {
      entityType: "BANK_PAYMENT",
      id: payment.id,
      oldFilePath: "f2/b.jpg",
      newFilePath: EDITED.path,
      documentType: "INVOICE",
      batchId: "replace-1",
    });
    await c.change(watcher, payment.id);
    expect(await author.call("undo_batch", { batchId: "replace-1" })).toMatchObject({ undone: 1 });
    const [undone] = await author.call("get_bank_payments", { year: 2025 });
    expect(undone.documents).toEqual(c.after);
    expect(undone.description ?? null).toBe(c.description);
    await author.call("redo_batch", { batchId: "replace-1" });
    const [redone] = await author.call("get_bank_payments", { year: 2025 });
    expect(redone.documents).toEqual(c.after.map((d: Doc) => (d.path === "f2/b.jpg" ? EDITED : d)));
  });

  it("refuses an undo once the new document was replaced again, and changes nothing", async () => {
    const { author, payment } = await paymentWith(START);
    const swap = (oldFilePath: string, newFilePath: string, batchId: string) =>
      author.call("replace_document", { entityType: "BANK_PAYMENT", id: payment.id, oldFilePath, newFilePath, documentType: "INVOICE", batchId });
    await swap("f2/b.jpg", "f9/b1.jpg", "first");
    await swap("f9/b1.jpg", "f9/b2.jpg", "second");
    expect((await errorOf(author.call("undo_batch", { batchId: "first" }))).message).toBe(
      "Cannot undo: the document is no longer attached to this record",
    );
    const [payment2] = await author.call("get_bank_payments", { year: 2025 });
    expect(payment2.documents.map((d: Doc) => d.path)).toEqual(["f1/a.pdf", "f9/b2.jpg", "f3/c.pdf"]);
  });
});

describe("removing a document", () => {
  const ctx = useServer();

  it("removes it and tells every client", async () => {
    const author = await ctx.signIn(ADMIN);
    const watcher = await ctx.signIn(CLERK);
    const documents = [
      { path: "f1/a.pdf", type: "INVOICE" },
      { path: "f2/b.pdf", type: "INVOICE" },
    ];
    const payment = await author.call("create_bank_payment", { request: { ...PAYMENT, documents } });
    await author.call("delete_attachment", { entityType: "BANK_PAYMENT", id: payment.id, filePath: "f1/a.pdf" });
    const event = await changeSeenBy(watcher, (d) => d.action === "update");
    expect(event.data.data.documents).toEqual([documents[1]]);
  });
});
