// The dashboard's figures and merging. This file runs once per time zone of
// the test projects, so a year that moves with the computer's zone fails in
// one of them.

import { describe, expect, it } from "vitest";
import type { DataChange } from "@/lib/events";
import {
  EMPTY_LISTS,
  amountOf,
  calendarYearOf,
  changedKind,
  createdRecordYear,
  dashboardFigures,
  isPending,
  mergeDashboardChange,
  mergeListChange,
  type DashboardKind,
  type DashboardLists,
  type DashboardRecord,
} from "./dashboardData";

describe("the time zone of this run", () => {
  it("is the project's zone", () => {
    expect(process.env.TZ).toBeTruthy();
    expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe(process.env.TZ);
  });
});

describe("calendarYearOf", () => {
  it.each<[string, unknown, number | null]>([
    ["midnight UTC on the first day of a year", "2025-01-01T00:00:00.000Z", 2025],
    ["midnight UTC on the last day of a year", "2024-12-31T00:00:00.000Z", 2024],
    ["late on the last day in UTC", "2025-12-31T22:00:00.000Z", 2025],
    ["early on the first day in UTC", "2026-01-01T01:00:00Z", 2026],
    ["an offset moving the UTC date back a year", "2025-01-01T02:00:00+04:00", 2024],
    ["a bare calendar day", "2025-01-01", 2025],
    ["a date-time without a zone, as written", "2025-12-31T23:30:00", 2025],
    ["a day written the long way", "January 1, 2025", 2025],
    ["blank text", "  ", null],
    ["unreadable text", "soon", null],
    ["a number", 1735689600000, null],
    ["nothing", undefined, null],
  ])("%s", (_name, value, year) => {
    expect(calendarYearOf(value)).toBe(year);
  });
});

describe("createdRecordYear", () => {
  it.each<[string, DashboardKind, Record<string, unknown>, number | null]>([
    ["a payment by its PV date", "payments", { pvDate: "2024-12-31T00:00:00.000Z", date: "2025-01-02" }, 2024],
    ["a payment with an unreadable PV date falls to its date", "payments", { pvDate: "x", date: "2025-01-02" }, 2025],
    ["a payment's deposit date does not count", "payments", { depDate: "2025-01-02" }, null],
    ["a receipt by its deposit date", "receipts", { depDate: "2025-01-01T00:00:00.000Z" }, 2025],
    ["a receipt without a deposit date", "receipts", { chequeDate: "2025-01-01" }, null],
    ["a deposit by its date", "deposits", { date: "2026-01-01T00:00:00.000Z" }, 2026],
  ])("%s", (_name, kind, data, year) => {
    expect(createdRecordYear(kind, data)).toBe(year);
  });
});

describe("the overview figures", () => {
  it.each<[string, unknown, boolean]>([
    ["PENDING", "PENDING", true],
    ["no status", undefined, true],
    ["a null status", null, true],
    ["an empty status", "", true],
    ["a blank status", "  ", true],
    ["pending in lower case", "pending", true],
    ["COMPLETED", "COMPLETED", false],
    ["CANCELLED", "CANCELLED", false],
    ["REALIZED", "REALIZED", false],
    ["OK", "OK", false],
    ["a flag", true, false],
  ])("a status of %s is pending: %s", (_name, status, pending) => {
    expect(isPending({ status })).toBe(pending);
  });

  it.each<[string, unknown, number]>([
    ["a number", 12.5, 12.5],
    ["a text of a number", "7.25", 7.25],
    ["a missing amount", undefined, 0],
    ["null", null, 0],
    ["unreadable text", "abc", 0],
    ["not finite", Number.NaN, 0],
  ])("the amount of %s counts as given", (_name, amount, counted) => {
    expect(amountOf({ amount })).toBe(counted);
  });

  it("sums payments and receipts and counts the pending among them, leaving deposits out", () => {
    const lists: DashboardLists = {
      payments: [
        { id: "p1", amount: 100, status: "PENDING" },
        { id: "p2", amount: 50.25, status: "COMPLETED" },
        { id: "p3", status: "" },
        { id: "p4", amount: 10, status: "CANCELLED" },
      ],
      receipts: [
        { id: "r1", amount: 200, status: "REALIZED" },
        { id: "r2", amount: 0.75 },
      ],
      deposits: [{ id: "d1", amount: 9999, status: "PENDING" }],
    };
    expect(dashboardFigures(lists)).toEqual({ totalPayments: 160.25, totalReceipts: 200.75, pending: 3 });
    expect(dashboardFigures(EMPTY_LISTS)).toEqual({ totalPayments: 0, totalReceipts: 0, pending: 0 });
  });
});

describe("changedKind", () => {
  it.each<[string | undefined, DashboardKind | undefined]>([
    ["BankPayment", "payments"],
    ["BANK_PAYMENT", "payments"],
    ["BankReceipt", "receipts"],
    ["BANK_RECEIPT", "receipts"],
    ["BankDailyDeposit", "deposits"],
    ["BANK_DEPOSIT", "deposits"],
    ["BANK_DAILY_DEPOSIT", "deposits"],
    ["BankStatement", undefined],
    [undefined, undefined],
  ])("%s selects %s", (type, kind) => {
    expect(changedKind({ type })).toBe(kind);
  });
});

const PAYMENTS: readonly DashboardRecord[] = [
  { id: "1", pvNo: "PV-1", amount: 10, documents: [{ path: "a.pdf", type: "INVOICE" }] },
  { id: 2, pvNo: "PV-2", amount: 20, documents: "not a list" },
  { id: "3", pvNo: "PV-3", amount: 30 },
];

describe("mergeListChange", () => {
  it.each<[string, DataChange, readonly DashboardRecord[]]>([
    [
      "a created record of the year is added",
      { action: "create", data: { id: "4", pvDate: "2025-01-01T00:00:00.000Z", amount: 5 } },
      [...PAYMENTS, { id: "4", pvDate: "2025-01-01T00:00:00.000Z", amount: 5 }],
    ],
    [
      "a created record dated by its date when the PV date is missing",
      { action: "create", data: { id: "4", date: "2025-06-01" } },
      [...PAYMENTS, { id: "4", date: "2025-06-01" }],
    ],
    [
      "a created record of another year is not",
      { action: "create", data: { id: "4", pvDate: "2024-12-31T00:00:00.000Z" } },
      PAYMENTS,
    ],
    ["a created record without a readable date is not", { action: "create", data: { id: "4", pvDate: "soon" } }, PAYMENTS],
    [
      "a created record already there (id as text) is not added again",
      { action: "create", data: { id: 3, pvDate: "2025-02-01" } },
      PAYMENTS,
    ],
    [
      "an update lays its fields over the record (ids as text)",
      { action: "update", id: "2", data: { amount: 25 } },
      [PAYMENTS[0], { id: 2, pvNo: "PV-2", amount: 25, documents: "not a list" }, PAYMENTS[2]],
    ],
    [
      "an update takes the record's id when the change has none",
      { action: "update", data: { id: "3", pvNo: "PV-33" } },
      [PAYMENTS[0], PAYMENTS[1], { id: "3", pvNo: "PV-33", amount: 30 }],
    ],
    [
      "another action carrying a record and an id updates too",
      { action: "reconciled", id: "1", data: { bankReconciled: true } },
      [{ ...PAYMENTS[0], bankReconciled: true }, PAYMENTS[1], PAYMENTS[2]],
    ],
    ["an update of a record not in the list adds nothing", { action: "update", id: "9", data: { amount: 1 } }, PAYMENTS],
    [
      "an uploaded attachment joins its record's documents",
      { action: "attachment_uploaded", record_id: "1", sub_type: "CHEQUE_COPY", file_path: "b.png" },
      [
        {
          ...PAYMENTS[0],
          documents: [
            { path: "a.pdf", type: "INVOICE" },
            { path: "b.png", type: "CHEQUE_COPY" },
          ],
        },
        PAYMENTS[1],
        PAYMENTS[2],
      ],
    ],
    [
      "an uploaded attachment to a record whose documents are no list starts a list",
      { action: "attachment_uploaded", record_id: "2", sub_type: "INVOICE", file_path: "c.pdf" },
      [PAYMENTS[0], { ...PAYMENTS[1], documents: [{ path: "c.pdf", type: "INVOICE" }] }, PAYMENTS[2]],
    ],
    [
      "an uploaded attachment whose path is listed adds nothing",
      { action: "attachment_uploaded", record_id: "1", sub_type: "OTHERS", file_path: "a.pdf" },
      PAYMENTS,
    ],
    [
      "an uploaded attachment without its type adds nothing",
      { action: "attachment_uploaded", record_id: "1", file_path: "z.pdf" },
      PAYMENTS,
    ],
    ["a delete removes the record (ids as text)", { action: "delete", id: "2" }, [PAYMENTS[0], PAYMENTS[2]]],
    ["a delete of a record not there changes nothing", { action: "delete", id: "9" }, PAYMENTS],
    ["a batch delete removes the listed records", { action: "batch_delete", ids: ["1", "3", "9"] }, [PAYMENTS[1]]],
    ["an unknown action changes nothing", { action: "import" }, PAYMENTS],
  ])("%s", (_name, change, expected) => {
    expect(mergeListChange(PAYMENTS, { type: "BANK_PAYMENT", ...change }, "payments", 2025)).toEqual(expected);
  });

  it("returns the same list when nothing changed and never changes the given records", () => {
    const before = structuredClone(PAYMENTS);
    expect(mergeListChange(PAYMENTS, { action: "update", id: "9", data: {} }, "payments", 2025)).toBe(PAYMENTS);
    const data = { id: "4", pvDate: "2025-03-01" };
    const merged = mergeListChange(PAYMENTS, { action: "create", data }, "payments", 2025);
    expect(merged.at(-1)).not.toBe(data);
    mergeListChange(
      PAYMENTS,
      { action: "attachment_uploaded", record_id: "1", sub_type: "X", file_path: "n.pdf" },
      "payments",
      2025,
    );
    expect(PAYMENTS).toEqual(before);
  });
});

describe("mergeDashboardChange", () => {
  const lists: DashboardLists = { payments: PAYMENTS, receipts: [{ id: "r1", amount: 1 }], deposits: [] };

  it("merges into the list the change's type names and leaves the others", () => {
    const merged = mergeDashboardChange(lists, { type: "BankReceipt", action: "delete", id: "r1" }, 2025);
    expect(merged.receipts).toEqual([]);
    expect(merged.payments).toBe(lists.payments);
  });

  it.each<[string, DataChange | null]>([
    ["no change", null],
    ["a change of another kind", { type: "BankStatement", action: "delete", id: "1" }],
    ["a local notice without an action", { type: "BANK_PAYMENT" }],
  ])("keeps the same lists for %s", (_name, change) => {
    expect(mergeDashboardChange(lists, change, 2025)).toBe(lists);
  });
});
