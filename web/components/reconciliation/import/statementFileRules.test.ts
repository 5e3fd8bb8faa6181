import { describe, expect, it } from "vitest";
import type { StatementImport, StatementRow, StatementUnlink } from "@/lib/types";
import {
  deletedToast,
  deleteQuestion,
  fileLines,
  importedToast,
  outsidePeriodWarning,
  periodLine,
  previewViews,
  statementDay,
  statementFiles,
  unlinkLabel,
} from "./statementFileRules";

function row(id: string, batch: string, valueDate: string | null, linked = false, sourceFile = ""): StatementRow {
  return {
    statement: { id, date: "2025-01-01T00:00:00.000Z", valueDate, txnType: "Debit", importBatchId: batch, sourceFile },
    link: linked
      ? {
          id: `l-${id}`,
          statementId: id,
          entityType: "BANK_PAYMENT",
          entityId: "p1",
          matchType: "MANUAL",
          amountDiff: 0,
          dateDiffDays: 0,
          batchId: "b",
          createdAt: "2025-02-01T10:00:00.000Z",
        }
      : null,
  };
}

const IMPORT: StatementImport = {
  id: "imp-feb",
  sourceFile: "feb.xlsx",
  accountNumber: "1001",
  periodFrom: "2025-02-01T00:00:00.000Z",
  periodTo: "2025-02-28T00:00:00.000Z",
  rowCount: 2,
  createdBy: "Pia",
  createdAt: "2025-03-01T08:00:00.000Z",
};

describe("statementDay", () => {
  it.each<[string | null, string]>([
    ["2025-01-31T00:00:00.000Z", "31/01/25"],
    ["2025-01-31", "31/01/25"],
    [null, ""],
    ["", ""],
  ])("%j shows as %j", (iso, shown) => {
    expect(statementDay(iso)).toBe(shown);
  });
});

describe("previewViews", () => {
  it.each<[number, number[], number[], number[]]>([
    [4, [], [0, 1, 2, 3], []],
    [4, [3, 1], [0, 2], [1, 3]],
    [2, [0, 1], [], [0, 1]],
    [0, [], [], []],
  ])("%i rows with duplicates %j", (count, duplicates, fresh, dup) => {
    const views = previewViews(count, duplicates);
    expect(views).toEqual({ all: Array.from({ length: count }, (_, index) => index), new: fresh, dup });
  });
});

describe("toasts and lines of text", () => {
  it.each<[number, number, string]>([
    [3, 0, "Imported 3 new lines"],
    [0, 5, "Imported 0 new lines, skipped 5 duplicates"],
  ])("an import adding %i and skipping %i", (added, skipped, text) => {
    const lines = Array.from({ length: added }, (_, index) => row(String(index), "b", null).statement);
    expect(importedToast({ added: lines, skipped })).toBe(text);
  });

  it.each<[string | null, string]>([
    ["AE-77", "Period 01/01/25 → 31/01/25 · Account AE-77"],
    [null, "Period 01/01/25 → 31/01/25"],
  ])("the period line with account %j", (account, text) => {
    expect(periodLine("2025-01-01T00:00:00.000Z", "2025-01-31T00:00:00.000Z", account)).toBe(text);
  });

  const midnight = (day: string) => `${day}T00:00:00.000Z`;
  it.each<[string, [string, string], string[], string | null]>([
    [
      "every line within the period, its first and last day included",
      ["2026-01-01", "2026-01-31"],
      ["2026-01-01", "2026-01-31"],
      null,
    ],
    [
      "a period typed centuries before its lines",
      ["1000-01-01", "1000-01-02"],
      ["2026-12-02", "2026-12-31", "2026-12-15"],
      "3 of 3 lines are dated outside the stated period (02/12/26 to 31/12/26). " +
        "Check the period before importing; the import is still possible.",
    ],
    [
      "one line a day past the period's end",
      ["2026-01-01", "2026-01-31"],
      ["2026-01-05", "2026-02-01"],
      "1 of 2 lines is dated outside the stated period (01/02/26). " +
        "Check the period before importing; the import is still possible.",
    ],
  ])("the outside-period warning: %s", (_label, [from, to], days, text) => {
    const rows = days.map((day) => ({ date: midnight(day) }));
    expect(outsidePeriodWarning({ rows, periodFrom: midnight(from), periodTo: midnight(to) })).toBe(text);
  });

  const unlink = (overrides: Partial<StatementUnlink>): StatementUnlink => ({
    entityType: "BANK_PAYMENT",
    entityId: "p1",
    revertFields: [],
    keptFields: [],
    ...overrides,
  });

  it.each<[Partial<StatementUnlink>, string]>([
    [{ slNo: 12, party: "Acme", amount: 1500, entryDate: "2025-03-07T00:00:00.000Z" }, "BP 12 · Acme · 1500.00 · 07/03/25"],
    [{ entityType: "BANK_RECEIPT", slNo: "", amount: 0 }, "BR · 0.00"],
    [{ entityType: "BANK_DEPOSIT" }, "BD"],
  ])("the unlink %j", (overrides, text) => {
    expect(unlinkLabel(unlink(overrides))).toBe(text);
  });

  it.each<[StatementUnlink[], string]>([
    [[], "Deleted 4 lines from 'jan.xlsx'"],
    [[unlink({ revertFields: ["bankReconciled"] })], "Deleted 4 lines from 'jan.xlsx', unlinked 1 entries"],
    [
      [unlink({ keptFields: ["ref", "party"] }), unlink({ keptFields: ["amount"] })],
      "Deleted 4 lines from 'jan.xlsx', unlinked 2 entries · 3 fields kept (edited after match)",
    ],
  ])("the deletion toast with unlinks %j", (unlinked, text) => {
    expect(deletedToast("jan.xlsx", { deleted: 4, unlinked })).toBe(text);
  });
});

describe("statementFiles", () => {
  const rows = [
    row("1", "imp-feb", "2025-02-03T00:00:00.000Z", true),
    row("2", "imp-feb", "2025-02-04T00:00:00.000Z"),
    row("3", "old", "2025-01-20T00:00:00.000Z", false, ""),
    row("4", "old", "2025-01-05T00:00:00.000Z", true, "jan.xls"),
    row("5", "old", "not a date"),
    row("6", "", "2025-01-01T00:00:00.000Z"),
    row("7", "undated", null, false, "x.xlsx"),
  ];

  it("lists the server's imports with their counts and a legacy entry per batch without one, by period start", () => {
    expect(statementFiles(rows, [IMPORT])).toEqual([
      {
        id: "undated",
        sourceFile: "x.xlsx",
        accountNumber: null,
        periodFrom: "",
        periodTo: "",
        rowCount: 1,
        createdBy: null,
        createdAt: "",
        legacy: true,
        lineCount: 1,
        reconciledCount: 0,
      },
      {
        id: "old",
        sourceFile: "jan.xls",
        accountNumber: null,
        periodFrom: "2025-01-05T00:00:00.000Z",
        periodTo: "2025-01-20T00:00:00.000Z",
        rowCount: 3,
        createdBy: null,
        createdAt: "",
        legacy: true,
        lineCount: 3,
        reconciledCount: 1,
      },
      { ...IMPORT, legacy: false, lineCount: 2, reconciledCount: 1 },
    ]);
  });

  it("keeps an import whose lines are not on the page, with no lines", () => {
    expect(statementFiles([], [IMPORT])).toEqual([{ ...IMPORT, legacy: false, lineCount: 0, reconciledCount: 0 }]);
  });

  it("lists a file's lines newest value date first, undated last", () => {
    expect(fileLines(rows, "old").map((line) => line.statement.id)).toEqual(["3", "4", "5"]);
  });

  it("asks before deleting a file with its name, the server's line count and its period", () => {
    // The page holds 2 of the file's lines; the server deletes 5, some in another year.
    const [entry] = statementFiles(rows.slice(0, 2), [IMPORT]);
    expect(deleteQuestion(entry, 5)).toBe(
      "Delete 'feb.xlsx' (5 lines, 01/02/25 → 28/02/25)? You can re-upload the file afterwards.",
    );
  });
});
