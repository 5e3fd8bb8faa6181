import { describe, expect, it } from "vitest";
import type { BankStatement, ReconciliationLink, ReconciliationPreview, StatementImport, StatementRow } from "@/lib/types";
import { describeInTimeZones } from "@/tests/timeZones";
import {
  candidateEntityTypes,
  checkMatch,
  chequesMatch,
  dayRanges,
  entityCode,
  entityLabel,
  formatAmountDiff,
  formatRecoDate,
  groupMissingByMonth,
  inferredPeriods,
  isoDay,
  lineStatus,
  missingDays,
  monthKey,
  monthLabel,
  normalizeChequeNo,
  statementAmount,
  statementPeriods,
  toCents,
  type MatchInput,
} from "./reconciliationRules";

const day = (iso: string) => `${iso}T00:00:00.000Z`;

function line(id: string, fields: Partial<BankStatement> = {}): BankStatement {
  return {
    id,
    date: day("2025-01-05"),
    valueDate: day("2025-01-05"),
    txnType: "Credit",
    description: "line",
    importBatchId: "b1",
    sourceFile: "jan.xlsx",
    ...fields,
  };
}

const link = (statementId: string): ReconciliationLink => ({
  id: `l-${statementId}`,
  statementId,
  entityType: "BANK_RECEIPT",
  entityId: "r1",
  matchType: "MANUAL",
  amountDiff: 0,
  dateDiffDays: 0,
  batchId: "x",
  createdAt: "2025-02-01T10:00:00.000Z",
});

const row = (statement: BankStatement, linked = false): StatementRow => ({
  statement,
  link: linked ? link(statement.id) : null,
});

describe("lineStatus", () => {
  const preview: ReconciliationPreview = {
    auto: [{ statementId: "auto", entityType: "BANK_RECEIPT", entityId: "r9", matchType: "AUTO_CHEQUE" }],
    conflicts: [
      { statementId: "conflict", entityType: "BANK_RECEIPT", entityId: "", matchType: "CONFLICT" },
      { statementId: "linked", entityType: "BANK_RECEIPT", entityId: "", matchType: "CONFLICT" },
    ],
    pending: [],
    ignorable: [
      { statementId: "cash", ignoreCategory: "CASH_DEPOSIT" },
      { statementId: "charge", ignoreCategory: "BANK_CHARGE" },
      { statementId: "other", ignoreCategory: null },
    ],
  };
  it.each([
    ["a linked line that the preview calls a conflict", "linked", true, preview, "done"],
    ["a conflict", "conflict", false, preview, "conflict"],
    ["a cash deposit", "cash", false, preview, "cash"],
    ["any other ignore category", "charge", false, preview, "charge"],
    ["no ignore category", "other", false, preview, "charge"],
    ["an automatic proposal", "auto", false, preview, "pending"],
    ["a line the preview does not name", "plain", false, preview, "pending"],
    ["a conflict without a preview", "conflict", false, null, "pending"],
    ["a linked line without a preview", "linked", true, null, "done"],
  ] as const)("%s", (_name, id, linked, given, expected) => {
    expect(lineStatus(row(line(id), linked), given)).toBe(expected);
  });
});

describe("sides and entries", () => {
  it.each([
    ["Debit", 12.5, 99, 12.5],
    ["DEBIT", 12.5, 99, 12.5],
    ["Credit", 12.5, 99, 99],
    ["credit", null, null, null],
    ["Debit", null, 99, null],
  ] as const)("the amount of a %s line with debit %s and credit %s is %s", (txnType, debit, credit, expected) => {
    expect(statementAmount(row(line("s", { txnType, debit, credit })))).toBe(expected);
  });

  it.each([
    ["Debit", ["BANK_PAYMENT"]],
    ["debit", ["BANK_PAYMENT"]],
    ["Credit", ["BANK_RECEIPT", "BANK_DEPOSIT"]],
    ["", ["BANK_RECEIPT", "BANK_DEPOSIT"]],
  ] as const)("a %s line matches %j", (side, expected) => {
    expect(candidateEntityTypes(side)).toEqual(expected);
  });

  it.each([
    [null, ""],
    ["", ""],
    ["   ", ""],
    [" 000123 ", "123"],
    ["0000", "0"],
    ["120", "120"],
    ["A0012", "A0012"],
  ] as const)("cheque number %j normalises to %j", (given, expected) => {
    expect(normalizeChequeNo(given)).toBe(expected);
  });

  it.each([
    ["000123", "123", true],
    ["0", "000", true],
    ["", "", false],
    [null, null, false],
    ["123", "1230", false],
  ] as const)("cheques %j and %j match: %s", (a, b, expected) => {
    expect(chequesMatch(a, b)).toBe(expected);
  });

  it.each([
    ["BANK_PAYMENT", "BP", "Payment"],
    ["BANK_RECEIPT", "BR", "Receipt"],
    ["BANK_DEPOSIT", "BD", "Deposit"],
    ["BANK_STATEMENT", "BANK_STATEMENT", "BANK_STATEMENT"],
  ])("%s is %s, %s", (type, code, label) => {
    expect(entityCode(type)).toBe(code);
    expect(entityLabel(type)).toBe(label);
  });
});

describe("money", () => {
  it.each([
    [0.004, "exact"],
    [-0.004, "exact"],
    [0, "exact"],
    [0.006, "+0.01 AED"],
    [-10.01, "\u221210.01 AED"],
    [1234.5, "+1234.50 AED"],
    [16.1 - 6.1 - 10, "exact"],
  ])("a difference of %s reads %s", (diff, expected) => {
    expect(formatAmountDiff(diff)).toBe(expected);
  });

  it.each([
    [16.1, 1610],
    [1.005, 101],
    [-1.005, -101],
    [0.004, 0],
  ])("%s is %s cents", (amount, cents) => {
    expect(toCents(amount)).toBe(cents);
  });
});

const entry: MatchInput = {
  stmtAmount: 100,
  entryAmount: 100,
  stmtDate: day("2025-01-10"),
  entryDate: day("2025-01-10"),
  entryLinked: false,
  entryReconciled: false,
};

describe("checkMatch", () => {
  it.each<[string, Partial<MatchInput>, string | null, string[]]>([
    ["an exact match", {}, null, []],
    [
      "an entry linked elsewhere",
      { entryLinked: true, entryAmount: null, entryReconciled: true },
      "This entry is already reconciled to another statement line.",
      [],
    ],
    ["an entry marked reconciled", { entryReconciled: true, entryAmount: 1 }, "This entry is already marked reconciled.", []],
    [
      "an entry without an amount",
      { entryAmount: null, entryDate: day("2025-03-01") },
      "This entry has no amount — cannot reconcile.",
      [],
    ],
    [
      "an entry with an amount that is not a number",
      { entryAmount: Number.NaN },
      "This entry has no amount — cannot reconcile.",
      [],
    ],
    ["0.004 above", { stmtAmount: 100.004 }, null, []],
    ["0.006 above", { stmtAmount: 100.006 }, null, ["Amount differs by +0.01 AED."]],
    ["10.01 below", { stmtAmount: 89.99 }, null, ["Amount differs by \u221210.01 AED (over ±10 AED)."]],
    ["exactly 10.00 above", { stmtAmount: 110 }, null, ["Amount differs by +10.00 AED."]],
    ["16.10 against 6.10 plus 10.00", { stmtAmount: 16.1, entryAmount: 6.1 }, null, ["Amount differs by +10.00 AED."]],
    ["no statement amount", { stmtAmount: null }, null, []],
    ["8 days apart", { entryDate: day("2025-01-02") }, null, ["Dates are 8 days apart (over 7 days)."]],
    ["7 days apart", { entryDate: day("2025-01-17") }, null, []],
    ["an unreadable entry date", { entryDate: "soon" }, null, []],
    ["no statement date", { stmtDate: null, entryDate: day("2024-01-01") }, null, []],
    [
      "12 AED off and 9 days apart",
      { stmtAmount: 112, entryDate: day("2025-01-19") },
      null,
      ["Amount differs by +12.00 AED (over ±10 AED).", "Dates are 9 days apart (over 7 days)."],
    ],
  ])("%s", (_name, change, blocked, warnings) => {
    expect(checkMatch({ ...entry, ...change })).toEqual({ blocked, warnings });
  });
});

describeInTimeZones("dates", () => {
  it.each([
    [day("2025-01-05"), "05/01/25"],
    ["2025-12-31", "31/12/25"],
    ["2025-02-30", ""],
    ["", ""],
    [null, ""],
    ["not a date", ""],
  ])("formatRecoDate(%j) is %j", (value, expected) => {
    expect(formatRecoDate(value)).toBe(expected);
  });

  it("shows a time stamp in local time", () => {
    const stamp = new Date(2025, 5, 30, 23, 30);
    expect(formatRecoDate(stamp.toISOString())).toBe("30/06/25");
  });

  it.each([
    [day("2025-01-05"), "2025-01-05", "2025-01"],
    ["2025-01-05T23:30:00-02:00", "2025-01-06", "2025-01"],
    [new Date(Date.UTC(2024, 11, 31)), "2024-12-31", "2024-12"],
    ["garbage", "", ""],
    [null, "", ""],
  ])("isoDay(%j) is %j, monthKey %j", (value, expectedDay, expectedMonth) => {
    expect(isoDay(value)).toBe(expectedDay);
    expect(monthKey(value)).toBe(expectedMonth);
  });

  it.each([
    ["2025-01", "Jan 2025"],
    ["2024-12", "Dec 2024"],
    ["2025-13", "2025-13"],
    ["unknown", "unknown"],
  ])("monthLabel(%j) is %j", (key, expected) => {
    expect(monthLabel(key)).toBe(expected);
  });

  it("counts days between dates to the nearest day, also across a change of clock", () => {
    expect(checkMatch({ ...entry, stmtDate: day("2025-03-01"), entryDate: day("2025-03-10") }).warnings).toEqual([
      "Dates are 9 days apart (over 7 days).",
    ]);
  });
});

const periodLine = (valueDate: string | null, importBatchId: string, sourceFile = "f.xlsx") =>
  line("x", {
    date: valueDate === null ? day("2025-01-05") : day(valueDate),
    valueDate: valueDate === null ? null : day(valueDate),
    importBatchId,
    sourceFile,
  });

const imported = (id: string, from: string | null, to: string | null): StatementImport => ({
  id,
  sourceFile: `${id}.xlsx`,
  periodFrom: from === null ? null : day(from),
  periodTo: to === null ? null : day(to),
});

describeInTimeZones("covered periods", () => {
  it("infers one period per import, or per file for lines without one, sorted by start", () => {
    const lines = [
      periodLine("2025-02-10", "b2"),
      periodLine("2025-02-03", "b2"),
      periodLine("2025-01-20", "", "old.xlsx"),
      periodLine("2025-01-25", "", "old.xlsx"),
      periodLine(null, "b3"),
      line("y", { valueDate: day("2025-03-01"), importBatchId: "", sourceFile: undefined as unknown as string }),
    ];
    expect(inferredPeriods(lines)).toEqual([
      { batchId: "file:old.xlsx", from: "2025-01-20", to: "2025-01-25" },
      { batchId: "b2", from: "2025-02-03", to: "2025-02-10" },
      { batchId: "file:?", from: "2025-03-01", to: "2025-03-01" },
    ]);
  });

  it("puts the recorded periods first, then the inferred ones", () => {
    const periods = statementPeriods(
      [
        imported("b2", "2025-02-01", "2025-02-28"),
        imported("b1", "2025-01-01", "2025-01-31"),
        imported("b9", null, "2025-01-01"),
      ],
      [periodLine("2025-01-05", "b1"), periodLine("2025-02-10", "b2"), periodLine("2025-01-20", "b9")],
    );
    expect(periods).toEqual([
      { batchId: "b1", from: "2025-01-01", to: "2025-01-31" },
      { batchId: "b2", from: "2025-02-01", to: "2025-02-28" },
      { batchId: "b1", from: "2025-01-05", to: "2025-01-05" },
      { batchId: "b9", from: "2025-01-20", to: "2025-01-20" },
      { batchId: "b2", from: "2025-02-10", to: "2025-02-10" },
    ]);
  });

  it.each<[string, StatementImport[], ReturnType<typeof periodLine>[], string[]]>([
    [
      "a gap between two imports",
      [imported("a", "2025-01-01", "2025-01-10"), imported("b", "2025-01-15", "2025-01-31")],
      [periodLine("2025-01-03", "a"), periodLine("2025-01-20", "b")],
      ["2025-01-11", "2025-01-12", "2025-01-13", "2025-01-14"],
    ],
    [
      "overlapping periods",
      [imported("a", "2025-01-01", "2025-01-20"), imported("b", "2025-01-10", "2025-01-31")],
      [periodLine("2025-01-02", "a"), periodLine("2025-01-30", "b")],
      [],
    ],
    [
      "a later period ending before the latest end",
      [
        imported("a", "2025-01-01", "2025-01-31"),
        imported("b", "2025-01-05", "2025-01-06"),
        imported("c", "2025-02-03", "2025-02-04"),
      ],
      [periodLine("2025-01-02", "a"), periodLine("2025-01-05", "b"), periodLine("2025-02-04", "c")],
      ["2025-02-01", "2025-02-02"],
    ],
    [
      "periods that touch",
      [imported("a", "2025-01-01", "2025-01-10"), imported("b", "2025-01-11", "2025-01-20")],
      [periodLine("2025-01-01", "a"), periodLine("2025-01-20", "b")],
      [],
    ],
    [
      "lines imported before periods were recorded",
      [],
      [periodLine("2025-03-01", "old"), periodLine("2025-03-05", "old"), periodLine("2025-03-08", "new")],
      ["2025-03-06", "2025-03-07"],
    ],
    [
      "a gap across the end of February in a leap year",
      [imported("a", "2024-02-01", "2024-02-27"), imported("b", "2024-03-02", "2024-03-31")],
      [periodLine("2024-02-01", "a"), periodLine("2024-03-31", "b")],
      ["2024-02-28", "2024-02-29", "2024-03-01"],
    ],
    [
      "a period typed far from its file's lines, which then cover only their own days",
      [imported("nov", "2026-11-01", "2026-11-27"), imported("dec", "1000-01-01", "1000-01-02")],
      [
        periodLine("2026-11-02", "nov"),
        periodLine("2026-11-26", "nov"),
        periodLine("2026-12-01", "dec"),
        periodLine("2026-12-31", "dec"),
      ],
      ["2026-11-28", "2026-11-29", "2026-11-30"],
    ],
    [
      "a period typed years after its file's lines, between two others",
      [
        imported("jan", "2025-01-01", "2025-01-31"),
        imported("feb", "2052-02-01", "2052-02-28"),
        imported("mar", "2025-03-01", "2025-03-31"),
      ],
      [
        periodLine("2025-01-02", "jan"),
        periodLine("2025-02-01", "feb"),
        periodLine("2025-02-28", "feb"),
        periodLine("2025-03-30", "mar"),
      ],
      [],
    ],
    [
      "imports without any line on the page",
      [imported("a", "2025-01-01", "2025-01-10"), imported("b", "2025-01-15", "2025-01-31")],
      [],
      [],
    ],
  ])("%s", (_name, imports, lines, expected) => {
    expect(missingDays(statementPeriods(imports, lines))).toEqual(expected);
  });

  it("drops periods without a start or end", () => {
    expect(
      missingDays([
        { batchId: "a", from: "2025-01-01", to: "2025-01-02" },
        { batchId: "b", from: "", to: "2025-01-09" },
        { batchId: "c", from: "2025-01-05", to: "2025-01-06" },
      ]),
    ).toEqual(["2025-01-03", "2025-01-04"]);
  });

  it.each([
    [[], []],
    [["2025-01-11"], [{ label: "11/01/25", count: 1 }]],
    [
      ["2025-01-14", "2025-01-11", "2025-01-12", "2025-01-13", "2025-01-12", "2025-01-20"],
      [
        { label: "11/01/25 → 14/01/25 (4 days)", count: 4 },
        { label: "20/01/25", count: 1 },
      ],
    ],
    [["2024-12-31", "2025-01-01"], [{ label: "31/12/24 → 01/01/25 (2 days)", count: 2 }]],
  ])("dayRanges(%j)", (days, expected) => {
    expect(dayRanges(days)).toEqual(expected);
  });

  it("groups missing days by month, with an empty group for every month of lines", () => {
    expect(groupMissingByMonth(["2025-02-02", "2025-01-30", "2025-01-31", "2025-01-30"], ["2025-03", "2025-01"])).toEqual([
      {
        key: "2025-01",
        label: "Jan 2025",
        missing: ["2025-01-30", "2025-01-31"],
        ranges: [{ label: "30/01/25 → 31/01/25 (2 days)", count: 2 }],
      },
      { key: "2025-02", label: "Feb 2025", missing: ["2025-02-02"], ranges: [{ label: "02/02/25", count: 1 }] },
      { key: "2025-03", label: "Mar 2025", missing: [], ranges: [] },
    ]);
  });
});
