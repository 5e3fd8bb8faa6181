import { describe, expect, it } from "vitest";
import type { Entry } from "../src/statements/entries.ts";
import { buildLink } from "../src/statements/links.ts";
import { previewReconciliation } from "../src/statements/matching.ts";
import type { StatementLine } from "../src/store.ts";

const day = (d: string) => `${d}T00:00:00.000Z`;

function line(
  id: string,
  side: "Debit" | "Credit",
  amount: number,
  description: string,
  extra: Partial<StatementLine> = {},
): StatementLine {
  return {
    id,
    date: day("2025-03-10"),
    valueDate: day("2025-03-10"),
    txnType: side,
    description,
    chequeNo: null,
    debit: side === "Debit" ? amount : null,
    credit: side === "Credit" ? amount : null,
    balance: null,
    txnCode: null,
    importBatchId: "b1",
    sourceFile: "mar.xlsx",
    ...extra,
  };
}

function entry(entityType: string, id: string, amount: number, extra: Partial<Entry> = {}): Entry {
  return {
    entityType,
    id,
    slNo: id,
    date: day("2025-03-08"),
    party: "Party",
    ref: null,
    chequeNo: null,
    amount,
    reconciled: false,
    ...extra,
  };
}

type Verdict = string;
/** Each line's verdict: "auto:<type>:<entity>", "conflict:<entity or empty>", "ignorable:<category>" or "pending". */
function verdicts(lines: StatementLine[], entries: Entry[]): Record<string, Verdict> {
  const preview = previewReconciliation(lines, entries);
  const out: Record<string, Verdict> = {};
  for (const m of preview.auto) out[m.statementId] = `auto:${m.matchType}:${m.entityId}`;
  for (const m of preview.conflicts) out[m.statementId] = `conflict:${m.entityId}`;
  for (const i of preview.ignorable) out[i.statementId] = `ignorable:${i.ignoreCategory}`;
  for (const p of preview.pending) out[p.statementId] = "pending";
  return out;
}

describe("reconciliation proposals", () => {
  it.each<[string, StatementLine[], Entry[], Record<string, Verdict>]>([
    [
      "a cheque matches by number without leading zeros and by amount in cents",
      [line("s1", "Debit", 16.1 - 6.1, "CHQ 000123", { chequeNo: "000123" })],
      [entry("BANK_PAYMENT", "p1", 10, { chequeNo: "123" })],
      { s1: "auto:AUTO_CHEQUE:p1" },
    ],
    [
      "a cheque of another amount does not match",
      [line("s1", "Debit", 10.01, "CHQ 123", { chequeNo: "123" })],
      [entry("BANK_PAYMENT", "p1", 10, { chequeNo: "123" })],
      { s1: "pending" },
    ],
    [
      "a credit never matches a payment, a debit never a receipt",
      [line("s1", "Credit", 10, "CHQ 123", { chequeNo: "123" }), line("s2", "Debit", 20, "TT OUT INV77")],
      [entry("BANK_PAYMENT", "p1", 10, { chequeNo: "123" }), entry("BANK_RECEIPT", "r1", 20, { ref: "INV77" })],
      { s1: "pending", s2: "pending" },
    ],
    [
      "a transfer matches by amount and the reference inside the description within five days",
      [
        line("s1", "Credit", 3000, "TT IN /INV-77/ GULF"),
        line("s2", "Credit", 3000, "TT IN INV-78", { date: day("2025-03-20") }),
      ],
      [entry("BANK_RECEIPT", "r1", 3000, { ref: "inv 77" }), entry("BANK_RECEIPT", "r2", 3000, { ref: "INV-78" })],
      { s1: "auto:AUTO_TRANSFER:r1", s2: "pending" },
    ],
    [
      "a reference shorter than three characters proves nothing",
      [line("s1", "Credit", 50, "TT IN 7 A")],
      [entry("BANK_RECEIPT", "r1", 50, { ref: "7" })],
      { s1: "pending" },
    ],
    [
      "several entries for one line make a conflict without a single candidate",
      [line("s1", "Debit", 500, "CHQ 9", { chequeNo: "9" })],
      [entry("BANK_PAYMENT", "p1", 500, { chequeNo: "9" }), entry("BANK_PAYMENT", "p2", 500, { chequeNo: "0009" })],
      { s1: "conflict:" },
    ],
    [
      "one entry wanted by two lines is a conflict on both, naming the entry",
      [line("s1", "Credit", 700, "TT IN REF-55"), line("s2", "Credit", 700, "TT IN REF-55 RETRY")],
      [entry("BANK_RECEIPT", "r1", 700, { ref: "REF-55" })],
      { s1: "conflict:r1", s2: "conflict:r1" },
    ],
    [
      "bank charges and cash deposits without an entry are ignorable",
      [
        line("s1", "Debit", 5, "SERVICE CHARGES"),
        line("s2", "Credit", 900, "CASH DEP BRANCH 4"),
        line("s3", "Debit", 5, "CHARGEBACK 44"),
      ],
      [],
      { s1: "ignorable:BANK_CHARGE", s2: "ignorable:CASH_DEPOSIT", s3: "pending" },
    ],
    [
      "a reconciled entry is not proposed",
      [line("s1", "Debit", 10, "CHQ 5", { chequeNo: "5" })],
      [entry("BANK_PAYMENT", "p1", 10, { chequeNo: "5", reconciled: true })],
      { s1: "pending" },
    ],
  ])("%s", (_name, lines, entries, expected) => {
    expect(verdicts(lines, entries)).toEqual(expected);
  });

  it("describes a match with the differences and the entry's facts", () => {
    const preview = previewReconciliation(
      [line("s1", "Credit", 3000.004, "TT IN INV-77", { date: day("2025-03-11"), valueDate: day("2025-03-11") })],
      [entry("BANK_RECEIPT", "r1", 3000, { ref: "INV-77", party: "Gulf Trading", slNo: "14" })],
    );
    expect(preview.auto).toEqual([
      {
        statementId: "s1",
        entityType: "BANK_RECEIPT",
        entityId: "r1",
        matchType: "AUTO_TRANSFER",
        amountDiff: 0,
        dateDiffDays: 3,
        bankRef: "INV-77",
        entryDate: day("2025-03-08"),
        entrySlNo: "14",
        entryRef: "INV-77",
        entryParty: "Gulf Trading",
        entryAmount: 3000,
        entryChequeNo: null,
        reason: "Same amount and reference INV-77, 3 days apart",
      },
    ]);
  });
});

describe("the days between a line and its entry", () => {
  // The bank books a cheque on one day and values it days later: the dialogs
  // show the value date beside the entry's date, so the days must be counted
  // from the value date too.
  const valuedLater = { date: day("2025-03-09"), valueDate: day("2025-03-14") };
  it.each<[string, StatementLine[], Entry[], { dateDiffDays: number; reason: string }]>([
    [
      "a cheque match",
      [line("s1", "Debit", 10, "CHQ 5", { chequeNo: "5", ...valuedLater })],
      [entry("BANK_PAYMENT", "p1", 10, { chequeNo: "5" })],
      { dateDiffDays: 6, reason: "Same cheque number and amount" },
    ],
    [
      "a transfer match",
      [line("s1", "Credit", 3000, "TT IN INV-77", valuedLater)],
      [entry("BANK_RECEIPT", "r1", 3000, { ref: "INV-77" })],
      { dateDiffDays: 6, reason: "Same amount and reference INV-77, 6 days apart" },
    ],
    [
      "a conflict naming its candidate",
      [
        line("s1", "Credit", 700, "TT IN REF-55", valuedLater),
        line("s2", "Credit", 700, "TT IN REF-55 RETRY", { valueDate: day("2025-03-07") }),
      ],
      [entry("BANK_RECEIPT", "r1", 700, { ref: "REF-55" })],
      { dateDiffDays: 6, reason: "Several statement lines match this entry" },
    ],
  ])("counts them from the value date for %s", (_name, lines, entries, expected) => {
    const preview = previewReconciliation(lines, entries);
    const match = [...preview.auto, ...preview.conflicts].find((m) => m.statementId === "s1");
    expect(match).toMatchObject(expected);
  });

  it("counts them from the value date for a confirmed link", () => {
    const { link } = buildLink({
      line: line("s1", "Debit", 10, "CHQ 5", { chequeNo: "5", ...valuedLater }),
      entityType: "BANK_PAYMENT",
      record: { id: "p1", year: 2025, chequeNo: "5", chequeDate: day("2025-03-08"), amount: 10 },
      matchType: "AUTO_CHEQUE",
      bankRef: "5",
      batchId: "b1",
      createdBy: null,
      createdAt: day("2025-03-15"),
    });
    expect(link.dateDiffDays).toBe(6);
  });
});
