// The dashboard's figures. This file runs once per time zone of the test
// projects, so a figure that moves with the computer's zone fails in one of
// them.

import { describe, expect, it } from "vitest";
import { amountOf, dashboardFigures, isPending, type DashboardLists } from "./dashboardData";

describe("the time zone of this run", () => {
  it("is the project's zone", () => {
    expect(process.env.TZ).toBeTruthy();
    expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe(process.env.TZ);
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
    expect(dashboardFigures({ payments: [], receipts: [] })).toEqual({ totalPayments: 0, totalReceipts: 0, pending: 0 });
  });
});
