import { describe, expect, it } from "vitest";
import type { TallyMatchItem, TallyMatchResult } from "@/lib/types";
import {
  ALL_PAYMENT_TYPES,
  applyOutcome,
  buildApplyRows,
  formatChangeValue,
  formatMatchDate,
  matchTotals,
  paymentTypeLabel,
  paymentTypeOptions,
  toggleChoice,
  toggleVisible,
  unchangedText,
  visibleMatches,
  type MatchSort,
} from "./tallyMatchRules";

/** A matched item: id, slNo, payment type, amount, realization date. */
function item(
  id: string,
  slNo: string,
  paymentType: string | null,
  amount: number | null,
  realized: string | null,
): TallyMatchItem {
  return {
    receipt: {
      id,
      slNo,
      realizationDate: realized,
      chequeNo: `00${id}`,
      amount,
      updatedAt: `2025-04-01T00:00:0${id.length}.000Z`,
      receipt: { id, year: 2025, paymentType },
    },
    tier: "CHEQUE",
    voucher: {
      voucherType: "Receipt",
      voucherNumber: `R-${id}`,
      voucherDate: "20250403",
      tallyMasterId: `M${id}`,
      amount: amount ?? 0,
    },
    proposedFields: { bankEntry: "Yes", party: `P${id}` },
  };
}

const MATCHED = [
  item("a", "12A", "tt", 500, "2025-04-03T00:00:00.000Z"),
  item("b", "10", " cheque ", 100, null),
  item("c", "2", "", null, "2025-04-01T00:00:00.000Z"),
  item("d", "7", "tt", 500, "2025-04-01T00:00:00.000Z"),
  item("e", " 3 ", "CASH", 250, "2025-05-01T00:00:00.000Z"),
];

const ids = (items: TallyMatchItem[]) => items.map((entry) => entry.receipt.id);

describe("payment types of the matched receipts", () => {
  it("offers one entry per key in order of first appearance, labelled with the first letter upper-case", () => {
    expect(paymentTypeOptions(MATCHED)).toEqual([
      { key: "TT", label: "Tt" },
      { key: "CHEQUE", label: "Cheque" },
      { key: "CASH", label: "Cash" },
    ]);
  });

  it.each([
    ["", "Cheque"],
    [null, "Cheque"],
    ["  ", "Cheque"],
    [" tT ", "Tt"],
    ["CHEQUE", "Cheque"],
  ])("labels %j as %s", (type, label) => {
    expect(paymentTypeLabel(type)).toBe(label);
  });
});

describe("visible matched rows", () => {
  it.each<[string, string, MatchSort, string[]]>([
    ["receipt number, 12A after every number", ALL_PAYMENT_TYPES, "slNo", ["c", "e", "d", "b", "a"]],
    ["oldest first, a missing date as 1970, ties by number", ALL_PAYMENT_TYPES, "dateAsc", ["b", "c", "d", "a", "e"]],
    ["newest first", ALL_PAYMENT_TYPES, "dateDesc", ["e", "a", "c", "d", "b"]],
    ["amount high, ties by number", ALL_PAYMENT_TYPES, "amountDesc", ["d", "a", "e", "b", "c"]],
    ["amount low, null as 0", ALL_PAYMENT_TYPES, "amountAsc", ["c", "b", "e", "d", "a"]],
    ["payment type text, ties by number", ALL_PAYMENT_TYPES, "paymentType", ["c", "b", "e", "d", "a"]],
    ["one payment type (empty counts as cheque)", "CHEQUE", "slNo", ["c", "b"]],
    ["a type no row has", "CARD", "slNo", []],
  ])("%s", (_case, filter, sort, expected) => {
    expect(ids(visibleMatches(MATCHED, filter, sort))).toEqual(expected);
  });
});

describe("choosing matches", () => {
  const all = new Set(ids(MATCHED));
  const tt = visibleMatches(MATCHED, "TT", "slNo");

  it.each([
    ["Clear with every visible row chosen unchooses only those", all, ["b", "c", "e"]],
    ["Select all with some visible rows chosen chooses all of them", new Set(["d", "b"]), ["a", "b", "d"]],
    ["Select all with nothing chosen", new Set<string>(), ["a", "d"]],
  ])("%s", (_case, chosen, expected) => {
    expect([...toggleVisible(chosen, tt)].sort()).toEqual(expected);
  });

  it("adds and removes one receipt", () => {
    expect([...toggleChoice(new Set(["a"]), "b")]).toEqual(["a", "b"]);
    expect([...toggleChoice(new Set(["a", "b"]), "a")]).toEqual(["b"]);
  });

  it("totals every match and every chosen one, hidden by the filter or not, null amounts as 0", () => {
    expect(matchTotals(MATCHED, new Set(["a", "c", "e"]))).toEqual({ matchedTotal: 1350, chosenCount: 3, chosenTotal: 750 });
    expect(matchTotals([], new Set(["a"]))).toEqual({ matchedTotal: 0, chosenCount: 0, chosenTotal: 0 });
  });

  it("sends one row per chosen match in the preview's order, with the receipt as previewed", () => {
    expect(buildApplyRows(MATCHED, new Set(["d", "a"]))).toEqual([
      {
        entityId: "a",
        voucherType: "Receipt",
        voucherNumber: "R-a",
        voucherDate: "20250403",
        tallyMasterId: "Ma",
        voucherAmount: 500,
        previewChequeNo: "00a",
        previewUpdatedAt: "2025-04-01T00:00:01.000Z",
        proposedFields: { bankEntry: "Yes", party: "Pa" },
      },
      expect.objectContaining({ entityId: "d", tallyMasterId: "Md", proposedFields: { bankEntry: "Yes", party: "Pd" } }),
    ]);
  });
});

describe("the toast of a confirm", () => {
  const results = (...entries: [string, string?][]): TallyMatchResult => ({
    results: entries.map(([status, reason]) => ({ status: status as "APPLIED", reason: reason ?? null })),
    updatedRows: [],
  });

  it.each([
    [
      "3 applied, 1 skipped: a warning with the skipped reason",
      results(["APPLIED", "ok"], ["APPLIED"], ["SKIPPED", "Receipt #4 changed"], ["APPLIED"]),
      { tone: "warning", title: "Applied 3 · skipped 1 · failed 0", description: "Receipt #4 changed" },
    ],
    [
      "none applied, 2 failed: an error with the first reason",
      results(["FAILED", ""], ["FAILED", "Voucher R-2 is no longer in Tally"]),
      { tone: "error", title: "Applied 0 · skipped 0 · failed 2", description: "Voucher R-2 is no longer in Tally" },
    ],
    [
      "all applied: a success without description",
      results(["APPLIED", "set"], ["APPLIED"]),
      { tone: "success", title: "Applied 2 · skipped 0 · failed 0" },
    ],
    [
      "some failed, some applied: a warning",
      results(["APPLIED"], ["FAILED"]),
      { tone: "warning", title: "Applied 1 · skipped 0 · failed 1" },
    ],
    ["nothing at all: a warning", results(), { tone: "warning", title: "Applied 0 · skipped 0 · failed 0" }],
  ])("%s", (_case, result, outcome) => {
    expect(applyOutcome(result)).toEqual(outcome);
  });
});

describe("dates and values as the check shows them", () => {
  it.each([
    ["20250403", "03/04/25"],
    [" 20240229 ", "29/02/24"],
    ["20250230", ""],
    ["2025-04-03", "03/04/25"],
    ["2025-04-03T00:00:00.000Z", "03/04/25"],
    ["2025-02-30T00:00:00.000Z", ""],
    ["", ""],
    [null, ""],
    ["not a date", ""],
    [new Date(2025, 0, 9), "09/01/25"],
  ])("shows %j as %j", (value, shown) => {
    expect(formatMatchDate(value)).toBe(shown);
  });

  it.each([
    ["party", null, "—"],
    ["party", "  ", "—"],
    ["party", "Sunrise", "Sunrise"],
    ["chequeDate", "2025-04-01T00:00:00.000Z", "01/04/25"],
    ["chequeDate", "someday", "—"],
    ["paymentType", "CHEQUE", "Cheque"],
    ["paymentType", "TT", "TT"],
    ["bankEntry", true, "true"],
    ["billNo", 77, "77"],
    ["ref", { a: 1 }, '{"a":1}'],
  ])("shows %s %j as %j", (field, value, shown) => {
    expect(formatChangeValue(field, value)).toBe(shown);
  });

  it.each([
    [0, null],
    [1, "1 field unchanged"],
    [4, "4 fields unchanged"],
  ])("counts %i unchanged fields as %j", (count, shown) => {
    expect(unchangedText(count)).toBe(shown);
  });
});
