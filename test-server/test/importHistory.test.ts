import { describe, expect, it } from "vitest";
import type { TestClient } from "../src/client.ts";
import { ADMIN, errorOf, statementRow, useServer } from "./helpers.ts";

const day = (d: string) => `${d}T00:00:00.000Z`;
const ROWS = [
  statementRow("2025-01-03", "Debit", 1250, "TRANSFER OUT GULF LOGISTICS"),
  statementRow("2025-01-05", "Credit", 3000, "TT IN REF INV-77 GULF TRADING"),
  statementRow("2025-01-05", "Debit", 5, "SERVICE CHARGES"),
];
const META = { periodFrom: day("2025-01-01"), periodTo: day("2025-01-31"), accountNumber: "1001234567" };

const importFile = (client: TestClient) =>
  client.call("import_bank_statement", { rows: ROWS, sourceFile: "jan.xlsx", fileData: [1, 2, 3], meta: META });

const lineIds = async (client: TestClient) =>
  (await client.call("get_bank_statements", { year: 2025 })).map((row: { statement: { id: string } }) => row.statement.id);

describe("a statement import in the history", () => {
  const ctx = useServer();

  it("is the user's last change: undo takes all its lines and its file back, redo brings them again", async () => {
    const client = await ctx.signIn(ADMIN);
    const watcher = await ctx.signIn(ADMIN);
    // A change made before the import, on another page: undo must leave it alone.
    const receipt = await client.call("create_bank_receipt", {
      request: { year: 2025, paymentType: "TT", party: "Gulf Trading", amount: 3000, depDate: day("2025-01-04") },
    });
    const { added } = await importFile(client);
    const ids = added.map((l: { id: string }) => l.id);
    const batch = added[0].importBatchId;

    const removed = watcher.waitForEvent("DATA_CHANGED", (d) => d.action === "importDeleted");
    expect(await client.call("undo_last_action", {})).toEqual({
      entityType: "BANK_STATEMENT",
      action: "CREATE",
      batched: true,
      undone: 3,
    });
    expect((await removed).data).toMatchObject({ type: "BankStatement", importBatchId: batch, deletedIds: ids });
    expect(await lineIds(client)).toEqual([]);
    expect(await client.call("get_statement_imports")).toEqual([]);
    expect((await client.call("get_bank_receipts", { year: 2025 })).map((r: { id: string }) => r.id)).toEqual([receipt.id]);

    const back = watcher.waitForEvent("DATA_CHANGED", (d) => d.action === "import");
    expect(await client.call("redo_last_action", {})).toMatchObject({ entityType: "BANK_STATEMENT", undone: 3 });
    const pushed = (await back).data as { data: { id: string }[] };
    expect(pushed).toMatchObject({ statementImport: { id: batch, rowCount: 3, sourceFile: "jan.xlsx" } });
    expect(pushed.data.map((l) => l.id)).toEqual(ids);
    expect(await lineIds(client)).toEqual(ids);
    expect(await client.call("get_statement_imports")).toEqual([expect.objectContaining({ id: batch, rowCount: 3 })]);
  });

  it("is listed as one batch of statement-line creates of the lines' year, which the batch undo takes back", async () => {
    const client = await ctx.signIn(ADMIN);
    const { added } = await importFile(client);
    const batch = added[0].importBatchId;
    const { logs, total } = await client.call("get_recent_activities", { year: 2025, limit: 30, offset: 0 });
    expect(total).toBe(3);
    expect(logs.map((e: Record<string, unknown>) => [e.entityType, e.action, e.batchId, e.isUndone])).toEqual(
      Array(3).fill(["BANK_STATEMENT", "CREATE", batch, false]),
    );
    expect(new Set(logs.map((e: { entityId: string }) => e.entityId))).toEqual(new Set(added.map((l: { id: string }) => l.id)));
    expect(logs[0].snapshot).toMatchObject({ description: expect.any(String), importBatchId: batch });
    expect(logs[0]).not.toHaveProperty("undoAs");

    expect(await client.call("undo_batch", { batchId: batch })).toMatchObject({ undone: 3 });
    expect(await lineIds(client)).toEqual([]);
    const undos = (await client.call("get_recent_activities", { year: 2025, limit: 3, offset: 0 })).logs;
    expect(undos.map((e: { action: string; snapshot: { description: string } }) => [e.action, e.snapshot.description])).toEqual(
      expect.arrayContaining([["UNDO", "SERVICE CHARGES"], ["UNDO", "TRANSFER OUT GULF LOGISTICS"]]),
    );
    expect(await client.call("redo_batch", { batchId: batch })).toMatchObject({ undone: 3 });
    expect(await lineIds(client)).toHaveLength(3);
  });

  it.each([
    {
      refused: "an undo once a line of the import is reconciled",
      between: async (client: TestClient, ids: string[]) => {
        const payment = await client.call("create_bank_payment", {
          request: { year: 2025, paymentType: "TT", pvNo: "PV-9", pvDate: day("2025-01-03"), favoredTo: "Gulf Logistics", amount: 1250 },
        });
        await client.call("confirm_reconciliation", {
          matches: [{ statementId: ids[0], entityType: "BANK_PAYMENT", entityId: payment.id, matchType: "MANUAL" }],
        });
      },
      command: "undo_batch",
      message: "Cannot undo: a statement line of the import is reconciled",
    },
    {
      refused: "a redo once the same file was imported again",
      between: async (client: TestClient, _ids: string[], batch: string) => {
        await client.call("undo_batch", { batchId: batch });
        await importFile(client);
      },
      command: "redo_batch",
      message: "Cannot redo: the statement line was imported again",
    },
  ])("refuses $refused and changes nothing", async ({ between, command, message }) => {
    const client = await ctx.signIn(ADMIN);
    const { added } = await importFile(client);
    const batch = added[0].importBatchId;
    await between(client, added.map((l: { id: string }) => l.id), batch);
    const before = await lineIds(client);
    expect((await errorOf(client.call(command, { batchId: batch }))).message).toBe(message);
    expect(await lineIds(client)).toEqual(before);
    expect(before).toHaveLength(3);
  });

  it("ends with its file's deletion: undo then goes on to the change made before the import", async () => {
    const client = await ctx.signIn(ADMIN);
    await client.call("create_bank_receipt", {
      request: { year: 2025, paymentType: "TT", party: "Gulf Trading", amount: 3000, depDate: day("2025-01-04") },
    });
    const { added } = await importFile(client);
    await client.call("delete_statement_import", { importBatchId: added[0].importBatchId, force: false });
    expect(await client.call("undo_last_action", {})).toMatchObject({ entityType: "BANK_RECEIPT", action: "CREATE" });
    expect(await client.call("get_bank_receipts", { year: 2025 })).toEqual([]);
  });

  it("takes back a one-line import through the record's own undo", async () => {
    const client = await ctx.signIn(ADMIN);
    const { added } = await client.call("import_bank_statement", { rows: ROWS.slice(2), sourceFile: "one.xlsx", fileData: [1], meta: META });
    expect(await client.call("undo_action", { entityType: "BANK_STATEMENT", entityId: added[0].id })).toMatchObject({ undone: 1 });
    expect(await lineIds(client)).toEqual([]);
  });
});
