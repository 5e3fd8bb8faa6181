import { describe, expect, it } from "vitest";
import type { DataChange } from "@/lib/events";
import type { BankPayment } from "@/lib/types";
import { normalizePayment } from "@/components/bank-payments/paymentRules";
import { appendRows, mergePageChange, patchRow, removeRows, restoreRow } from "./recordsPageLogic";

const rules = { kind: "bankPayment" as const, year: 2025, normalize: normalizePayment };

const row = (id: string, extra: Partial<BankPayment> = {}): BankPayment =>
  normalizePayment({ id, year: 2025, amount: 10, pvNo: id, documents: [{ path: `${id}.pdf`, type: "PV" }], ...extra });

const rows: readonly BankPayment[] = [row("a"), row("b"), row("c")];
const ids = (list: readonly BankPayment[]) => list.map((r) => r.id);

describe("mergePageChange", () => {
  it.each<[string, DataChange, string[]]>([
    [
      "a create of a new row is appended",
      { type: "BankPayment", action: "create", data: { id: "d", year: 2025 } },
      ["a", "b", "c", "d"],
    ],
    [
      "a create under the entity type name",
      { type: "BANK_PAYMENT", action: "create", data: { id: "d", year: 2025 } },
      ["a", "b", "c", "d"],
    ],
    ["a create of a shown row", { type: "BankPayment", action: "create", data: { id: "b", year: 2025 } }, ["a", "b", "c"]],
    [
      "a create of another working year",
      { type: "BankPayment", action: "create", data: { id: "d", year: 2024 } },
      ["a", "b", "c"],
    ],
    ["a delete", { type: "BankPayment", action: "delete", id: "b" }, ["a", "c"]],
    ["a batch delete", { type: "BankPayment", action: "batch_delete", ids: ["a", "c", "x"] }, ["b"]],
    ["a change of receipts", { type: "BankReceipt", action: "create", data: { id: "d", year: 2025 } }, ["a", "b", "c"]],
    ["a change without action", { type: "BankPayment" }, ["a", "b", "c"]],
    ["an update of a row not shown", { type: "BankPayment", action: "update", data: { id: "z", year: 2025 } }, ["a", "b", "c"]],
  ])("%s", (_name, change, expected) => {
    expect(ids(mergePageChange(rows, change, rules))).toEqual(expected);
  });

  it("returns the same rows when nothing changed, so a repeated change is harmless", () => {
    const create: DataChange = { type: "BankPayment", action: "create", data: { id: "d", year: 2025 } };
    const once = mergePageChange(rows, create, rules);
    expect(mergePageChange(once, create, rules)).toBe(once);
    expect(mergePageChange(rows, { type: "BankPayment", action: "delete", id: "zz" }, rules)).toBe(rows);
    const sameAgain = mergePageChange(rows, { type: "BankPayment", action: "update", data: { ...rows[1] } }, rules);
    expect(sameAgain).toBe(rows);
  });

  it("appends a normalised copy, not the event's object", () => {
    const data = { id: "d", year: 2025, amount: 0, pvDate: "2025-01-02" };
    const merged = mergePageChange(rows, { type: "BankPayment", action: "create", data }, rules);
    const added = merged[3];
    expect(added).toMatchObject({ id: "d", amount: null, pvDate: "2025-01-02T00:00:00.000Z" });
    expect(added).not.toBe(data);
    expect(data.amount).toBe(0);
  });

  it.each([
    ["keeps the row's documents when the update carries none", {}, [{ path: "b.pdf", type: "PV" }]],
    ["keeps them for null documents", { documents: null }, [{ path: "b.pdf", type: "PV" }]],
    ["takes the update's documents", { documents: ["new.pdf"] }, ["new.pdf"]],
  ])("an update %s", (_name, extra, documents) => {
    const change: DataChange = { type: "BankPayment", action: "update", data: { id: "b", year: 2025, amount: 0, ...extra } };
    const merged = mergePageChange(rows, change, rules);
    expect(merged[1]).toMatchObject({ id: "b", amount: null, documents });
    expect(ids(merged)).toEqual(["a", "b", "c"]);
  });
});

describe("local row changes", () => {
  it("merges a cell patch into its row and takes it back", () => {
    const patched = patchRow(rows, "b", { status: "COMPLETED" });
    expect(patched[1]).toMatchObject({ id: "b", status: "COMPLETED", pvNo: "b" });
    expect(restoreRow(patched, rows[1])[1]).toBe(rows[1]);
    expect(patchRow(rows, "zz", { status: "X" })).toBe(rows);
    expect(restoreRow(removeRows(rows, ["b"]), rows[1])).toEqual([rows[0], rows[2]]);
  });

  it("removes deleted rows and puts them back at the end, once", () => {
    const left = removeRows(rows, ["a", "c"]);
    expect(ids(left)).toEqual(["b"]);
    expect(ids(appendRows(left, [rows[0], rows[2]]))).toEqual(["b", "a", "c"]);
    expect(ids(appendRows(rows, [rows[0]]))).toEqual(["a", "b", "c"]);
  });
});
