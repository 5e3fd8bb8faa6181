import { describe, expect, it } from "vitest";
import { computeRowAlerts, type RowAlertCache } from "./rowAlerts";

describe("computeRowAlerts with a cache", () => {
  it("examines a record object once a day, and a replaced record again", () => {
    const cache: RowAlertCache = new WeakMap();
    const record = { id: "p1", paymentType: "CASH", chequeNo: "12", chequeDate: "2025-03-10T00:00:00.000Z" };
    const before = new Date(2025, 2, 9, 12);
    const after = new Date(2025, 2, 11, 12);
    expect(computeRowAlerts([record], "payments", "ADMIN", before, cache).size).toBe(0);
    // The same object, changed in place, is not examined again that day...
    record.chequeDate = "2025-03-01T00:00:00.000Z";
    expect(computeRowAlerts([record], "payments", "ADMIN", before, cache).size).toBe(0);
    // ...but is on another day, and a new object at once.
    expect(computeRowAlerts([record], "payments", "ADMIN", after, cache).get("p1")?.type).toBe("past_due");
    const replaced = { ...record, realizedDate: "2025-03-05T00:00:00.000Z" };
    expect(computeRowAlerts([replaced], "payments", "ADMIN", after, cache).get("p1")?.type).toBe("bank_entry");
    // A receipt reads its own realisation date: the same object gives the receipt rule, not the cached payment one.
    expect(computeRowAlerts([replaced], "receipts", "ADMIN", after, cache).get("p1")).toMatchObject({
      type: "past_due",
      table: "BankReceipt",
    });
  });
});
