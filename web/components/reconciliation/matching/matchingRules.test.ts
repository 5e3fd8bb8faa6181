import { describe, expect, it } from "vitest";
import type { BankStatement, ReconciliationMatch, StatementRow } from "@/lib/types";
import {
  autoMatchTitle,
  candidateText,
  comparisonRows,
  confirmItem,
  conflictTitle,
  matchTypeLabel,
  previewLink,
  previewSummary,
  toCandidate,
  visibleCandidates,
  type ComparisonRow,
  type MatchCandidate,
} from "./matchingRules";

const day = (d: string) => `${d}T00:00:00.000Z`;

function statement(extra: Partial<BankStatement> = {}): BankStatement {
  return {
    id: "s1",
    date: day("2025-03-10"),
    valueDate: day("2025-03-10"),
    txnType: "Debit",
    description: "CHQ PAID 000123",
    chequeNo: "000123",
    debit: 1250,
    credit: null,
    balance: null,
    importBatchId: "b1",
    sourceFile: "mar.xlsx",
    ...extra,
  };
}

function match(extra: Partial<ReconciliationMatch> = {}): ReconciliationMatch {
  return {
    statementId: "s1",
    entityType: "BANK_PAYMENT",
    entityId: "p1",
    matchType: "AUTO_CHEQUE",
    amountDiff: 0,
    dateDiffDays: 0,
    bankRef: "000123",
    entryDate: day("2025-03-10"),
    entrySlNo: "7",
    entryRef: null,
    entryParty: "Gulf Logistics",
    entryAmount: 1250,
    entryChequeNo: "000123",
    reason: "Same cheque number and amount",
    ...extra,
  };
}

const rowNamed = (rows: ComparisonRow[], label: ComparisonRow["label"]) => rows.find((row) => row.label === label)!;
const cells = (row: ComparisonRow) => [row.statement, row.entry, row.tone];

describe("the check of a line against an entry", () => {
  it.each<[string, Partial<BankStatement>, Partial<ReconciliationMatch>, ComparisonRow["label"], [string, string, string]]>([
    ["same cheque numbers", {}, {}, "Chq", ["000123", "000123", "ok"]],
    ["a zero-padded cheque", {}, { entryChequeNo: "123" }, "Chq", ["000123", "123 · 0-padded", "ok"]],
    ["cheque numbers that differ", {}, { entryChequeNo: "124" }, "Chq", ["000123", "124", "bad"]],
    ["a line without a cheque", { chequeNo: null }, {}, "Chq", ["No cheque", "Transfer", "mute"]],
    ["an entry without a cheque", {}, { entryChequeNo: "  " }, "Chq", ["No cheque", "Transfer", "mute"]],
    ["equal amounts", {}, {}, "Amt", ["1,250.00", "1,250.00", "ok"]],
    ["amounts 0.004 apart", { debit: 1250.004 }, {}, "Amt", ["1,250.00", "1,250.00", "ok"]],
    ["amounts 12 apart", {}, { entryAmount: 1238 }, "Amt", ["1,250.00", "1,238.00", "bad"]],
    ["an entry without an amount", {}, { entryAmount: null }, "Amt", ["1,250.00", "—", "mute"]],
    [
      "a credit line's amount",
      { txnType: "CREDIT", debit: null, credit: 80 },
      { entryAmount: 80 },
      "Amt",
      ["80.00", "80.00", "ok"],
    ],
    ["the same day", {}, {}, "Date", ["10/03/25", "10/03/25 (=)", "ok"]],
    [
      "dates 3 days apart",
      {},
      { entryDate: day("2025-03-07"), dateDiffDays: 3 },
      "Date",
      ["10/03/25", "07/03/25 (→ 3d)", "ok"],
    ],
    [
      "dates 4 days apart",
      {},
      { entryDate: day("2025-03-06"), dateDiffDays: 4 },
      "Date",
      ["10/03/25", "06/03/25 (→ 4d)", "warn"],
    ],
    ["an entry without a date", {}, { entryDate: null }, "Date", ["10/03/25", "—", "mute"]],
    [
      "a transfer's bank reference",
      {},
      { matchType: "AUTO_TRANSFER", bankRef: "INV-7", entryRef: "INV-7" },
      "Ref",
      ["REF INV-7", "REF INV-7", "ok"],
    ],
    ["a cheque's bank reference", {}, {}, "Ref", ["REF 000123", "—", "mute"]],
    ["no bank reference", {}, { bankRef: null, matchType: "CONFLICT" }, "Ref", ["No bank ref", "—", "warn"]],
    [
      "a deposit",
      {},
      { entityType: "BANK_DEPOSIT", bankRef: null },
      "Ref",
      ["Deposit · date+amt", "Deposit · date+amt", "mute"],
    ],
  ])("%s", (_name, line, proposal, label, expected) => {
    expect(cells(rowNamed(comparisonRows(match(proposal), statement(line)), label))).toEqual(expected);
  });

  it("shows the entry side alone, muted, without a line", () => {
    expect(comparisonRows(match(), null).map(cells)).toEqual([
      ["No cheque", "Transfer", "mute"],
      ["—", "1,250.00", "mute"],
      ["—", "10/03/25", "mute"],
      ["REF 000123", "—", "mute"],
    ]);
  });
});

describe("the entries offered for a manual match", () => {
  const linked = new Set(["BANK_RECEIPT:r2"]);
  it.each<[string, Parameters<typeof toCandidate>[0], Record<string, unknown>, Partial<MatchCandidate>]>([
    [
      "a payment dated by its cheque",
      "BANK_PAYMENT",
      {
        id: "p1",
        slNo: "4",
        favoredTo: "Gulf",
        chequeNo: "12",
        ref: "R",
        amount: 5,
        chequeDate: day("2025-01-02"),
        pvDate: day("2025-01-01"),
      },
      {
        slNo: "4",
        party: "Gulf",
        chequeNo: "12",
        ref: "R",
        date: day("2025-01-02"),
        reconciled: false,
        linked: false,
        searchText: "gulf 12 r 4 5",
      },
    ],
    [
      "a payment without a cheque date, reconciled",
      "BANK_PAYMENT",
      { id: "p2", pvDate: day("2025-01-01"), amount: 10.5, bankReconciled: "Yes" },
      { slNo: "", party: "", date: day("2025-01-01"), reconciled: true, searchText: "    10.5" },
    ],
    [
      "a receipt named by its favoured party, dated by its deposit",
      "BANK_RECEIPT",
      { id: "r1", favouredTo: "Sunrise", depDate: day("2025-02-03"), amount: 80 },
      { party: "Sunrise", date: day("2025-02-03") },
    ],
    [
      "a linked receipt's own party first",
      "BANK_RECEIPT",
      { id: "r2", party: "Own", favouredTo: "Other", chequeDate: day("2025-02-01"), depDate: day("2025-02-03"), amount: null },
      { party: "Own", date: day("2025-02-01"), amount: null, linked: true },
    ],
    [
      "a deposit with a numeric serial",
      "BANK_DEPOSIT",
      { id: "d1", slNo: 12, description: "Takings", date: day("2025-02-06"), amount: 800, chequeNo: "9" },
      { slNo: "12", party: "Takings", chequeNo: "", ref: "", date: day("2025-02-06") },
    ],
  ])("%s", (_name, entityType, record, expected) => {
    expect(toCandidate(entityType, record, linked)).toMatchObject({ entityType, id: record.id, ...expected });
  });

  const candidates = [
    toCandidate("BANK_RECEIPT", { id: "r1", party: "Sunrise Hypermarket", amount: 1250, chequeNo: "000777" }, new Set()),
    toCandidate("BANK_RECEIPT", { id: "r2", party: "Linked Co", amount: 80 }, linked),
    toCandidate("BANK_RECEIPT", { id: "r3", party: "Done Co", amount: 80, bankReconciled: "Yes" }, new Set()),
    toCandidate("BANK_DEPOSIT", { id: "d1", description: "Takings", amount: 800.5 }, new Set()),
    toCandidate("BANK_PAYMENT", { id: "p1", favoredTo: "Sunrise", amount: 1250 }, new Set()),
  ];
  const ids = (list: MatchCandidate[]) => list.map((candidate) => candidate.id);

  it.each<[string, { showReconciled?: boolean; search?: string }, string[]]>([
    ["open entries of the allowed kinds", {}, ["r1", "d1"]],
    ["reconciled and linked ones too when asked", { showReconciled: true }, ["r1", "r2", "r3", "d1"]],
    ["by party, any case, trimmed", { search: "  SUNRISE " }, ["r1"]],
    ["by amount as plain number text", { search: "800.5" }, ["d1"]],
    ["by cheque number", { search: "777" }, ["r1"]],
    ["nothing for an unknown text", { search: "zzz" }, []],
  ])("shows %s", (_name, filter, expected) => {
    expect(
      ids(
        visibleCandidates(candidates, {
          allowed: ["BANK_RECEIPT", "BANK_DEPOSIT"],
          showReconciled: filter.showReconciled ?? false,
          search: filter.search ?? "",
        }),
      ),
    ).toEqual(expected);
  });
});

describe("confirming and describing proposals", () => {
  it.each<[string, Partial<ReconciliationMatch>, boolean, string]>([
    ["a cheque match keeps its type", { matchType: "AUTO_CHEQUE" }, false, "AUTO_CHEQUE"],
    ["a transfer match keeps its type", { matchType: "AUTO_TRANSFER" }, false, "AUTO_TRANSFER"],
    ["a conflict's candidate is manual", { matchType: "CONFLICT" }, false, "MANUAL"],
    ["a match the user chose is manual", { matchType: "AUTO_CHEQUE" }, true, "MANUAL"],
  ])("%s", (_name, proposal, manual, matchType) => {
    expect(confirmItem(match(proposal), manual)).toEqual({
      statementId: "s1",
      entityType: "BANK_PAYMENT",
      entityId: "p1",
      matchType,
    });
  });

  it.each([
    [{ pending: [], ignorable: [] }, "0 pending · 0 ignored."],
    [
      { pending: [1], ignorable: [{ statementId: "a", ignoreCategory: "CASH_DEPOSIT" }] },
      "1 pending · 1 ignored (1 cash deposit, 0 charges).",
    ],
    [
      {
        pending: [1, 2],
        ignorable: [
          { statementId: "a", ignoreCategory: "CASH_DEPOSIT" },
          { statementId: "b", ignoreCategory: "CASH_DEPOSIT" },
          { statementId: "c", ignoreCategory: "BANK_CHARGE" },
          { statementId: "d", ignoreCategory: null },
        ],
      },
      "2 pending · 4 ignored (2 cash deposits, 2 charges).",
    ],
    [
      { pending: [], ignorable: [{ statementId: "c", ignoreCategory: "FEE" }] },
      "0 pending · 1 ignored (0 cash deposits, 1 charge).",
    ],
  ])("summarises %j", (preview, start) => {
    expect(previewSummary(preview)).toBe(
      `${start} Anything still unmatched can be classified from the statement table's status pill.`,
    );
  });

  const row: StatementRow = { statement: statement(), link: null };
  it.each<[string, string, string]>([
    ["a cheque match", autoMatchTitle(match(), row), "10/03/25 · Chq → BP #7 Gulf Logistics"],
    [
      "a transfer without a serial, of a line not among the page's",
      autoMatchTitle(match({ matchType: "AUTO_TRANSFER", entrySlNo: null, entityType: "BANK_RECEIPT" }), undefined),
      "— · Transfer → BR Gulf Logistics",
    ],
    ["a conflict", conflictTitle(row), "10/03/25 · CHQ PAID 000123"],
    ["an exact candidate", candidateText(match()), "Candidate: BP #7 Gulf Logistics · Δ exact"],
    [
      "a candidate off in amount and date",
      candidateText(match({ amountDiff: -12, dateDiffDays: 9 })),
      "Candidate: BP #7 Gulf Logistics · Δ −12.00 AED · 9d apart",
    ],
    ["a cheque match's headline", matchTypeLabel("AUTO_CHEQUE"), "Auto · cheque"],
    ["a transfer's headline", matchTypeLabel("AUTO_TRANSFER"), "Auto · transfer"],
    ["any other headline", matchTypeLabel("CONFLICT"), "Manual"],
  ])("words %s", (_name, actual, expected) => {
    expect(actual).toBe(expected);
  });

  it("makes a preview link from a proposal, manual for a conflict", () => {
    const now = new Date(Date.UTC(2025, 2, 11, 9));
    expect(previewLink(match({ matchType: "CONFLICT", amountDiff: null, bankRef: "X" }), now)).toEqual({
      id: "preview-s1",
      statementId: "s1",
      entityType: "BANK_PAYMENT",
      entityId: "p1",
      matchType: "MANUAL",
      amountDiff: 0,
      dateDiffDays: 0,
      bankRef: "X",
      batchId: "",
      createdBy: null,
      createdAt: now.toISOString(),
    });
    expect(previewLink(match(), now).matchType).toBe("AUTO_CHEQUE");
  });
});
