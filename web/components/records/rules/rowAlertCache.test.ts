import { describe, expect, it } from "vitest";
import { rowAlertLookup, type RowAlertCache } from "./rowAlerts";

describe("rowAlertLookup with a cache", () => {
  it("examines a record object once a day, and a replaced record again", () => {
    const cache: RowAlertCache = new WeakMap();
    const record = { id: "p1", paymentType: "CASH", chequeNo: "12", chequeDate: "2025-03-10T00:00:00.000Z" };
    const before = new Date(2025, 2, 9, 12);
    const after = new Date(2025, 2, 11, 12);
    expect(rowAlertLookup([record], "payments", "ADMIN", before, cache)("p1")).toBeUndefined();
    // The same object, changed in place, is not examined again that day...
    record.chequeDate = "2025-03-01T00:00:00.000Z";
    expect(rowAlertLookup([record], "payments", "ADMIN", before, cache)("p1")).toBeUndefined();
    // ...but is on another day, and a new object at once.
    expect(rowAlertLookup([record], "payments", "ADMIN", after, cache)("p1")?.type).toBe("past_due");
    const replaced = { ...record, realizedDate: "2025-03-05T00:00:00.000Z" };
    expect(rowAlertLookup([replaced], "payments", "ADMIN", after, cache)("p1")?.type).toBe("bank_entry");
    // A receipt reads its own realisation date: the same object gives the receipt rule, not the cached payment one.
    expect(rowAlertLookup([replaced], "receipts", "ADMIN", after, cache)("p1")).toMatchObject({
      type: "past_due",
      table: "BankReceipt",
    });
  });

  it("examines only the records asked about, found by their id as text", () => {
    const cache: RowAlertCache = new WeakMap();
    const now = new Date(2025, 2, 11, 12);
    const records = Array.from({ length: 1000 }, (_, index) => ({
      id: index,
      paymentType: "CASH",
      chequeNo: String(index),
      chequeDate: "2025-03-01T00:00:00.000Z",
    }));
    const alertOf = rowAlertLookup(records, "payments", "ADMIN", now, cache);
    expect(alertOf("999")).toMatchObject({ type: "past_due", recordId: "999", message: expect.stringContaining("Chq# 999") });
    expect(alertOf("1000")).toBeUndefined();
    expect(records.filter((record) => cache.has(record)).map((record) => record.id)).toEqual([999]);
  });
});
