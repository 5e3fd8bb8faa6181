import { describe, expect, it } from "vitest";
import { bucketOf, existingEntry, partyOf, referenceOf } from "../src/statements/autoAddPreview.ts";
import type { Entry } from "../src/statements/entries.ts";
import type { StatementLine } from "../src/store.ts";
import { statementLine as line } from "./helpers.ts";

const day = (d: string) => `${d}T00:00:00.000Z`;
const asLine = (row: ReturnType<typeof line>) => ({ ...row, importBatchId: "b", sourceFile: "f" }) as StatementLine;

describe("auto add rules", () => {
  const entry = (extra: Partial<Entry>): Entry => ({
    entityType: "BANK_PAYMENT",
    id: "e",
    slNo: "1",
    date: day("2025-03-01"),
    party: null,
    ref: null,
    chequeNo: null,
    amount: 10,
    reconciled: false,
    ...extra,
  });

  it.each<[string, ReturnType<typeof line>, Partial<Entry>, boolean]>([
    [
      "the same cheque number, whatever the amount",
      line("a", "2025-03-09", "Debit", 99, "CHQ 0077", { chequeNo: "0077" }),
      { chequeNo: "77" },
      true,
    ],
    ["the same day and amount", line("a", "2025-03-01", "Debit", 10, "POS 1"), {}, true],
    ["the same amount a day off", line("a", "2025-03-02", "Debit", 10, "POS 1"), {}, false],
    [
      "the reference in the description, five days off",
      line("a", "2025-03-06", "Debit", 10, "TT OUT INV-77 X"),
      { ref: "INV 77" },
      true,
    ],
    [
      "the reference in the description, six days off",
      line("a", "2025-03-07", "Debit", 10, "TT OUT INV-77 X"),
      { ref: "INV 77" },
      false,
    ],
    ["the reference, another amount", line("a", "2025-03-02", "Debit", 11, "TT OUT INV-77 X"), { ref: "INV 77" }, false],
  ])("an entry exists for the line with %s: %s", (_name, row, extra, exists) => {
    expect(existingEntry(asLine(row), [entry(extra)]) !== null).toBe(exists);
  });

  it.each<[string, ReturnType<typeof line>, string]>([
    [
      "a debit with a cheque number",
      line("a", "2025-03-01", "Debit", 10, "CHQ PAID 000777 ACME", { chequeNo: "777" }),
      "BP_CHEQUE",
    ],
    [
      "a credit with a cheque number",
      line("a", "2025-03-01", "Credit", 10, "CHQ DEP 777 ACME", { chequeNo: "777" }),
      "BR_CHEQUE",
    ],
    ["a debit transfer", line("a", "2025-03-01", "Debit", 10, "TT OUT REF123 ACME"), "BP_TT"],
    ["a credit transfer", line("a", "2025-03-01", "Credit", 10, "INWARD REMITTANCE FT55A1 ACME"), "BR_TT"],
    ["a cash deposit", line("a", "2025-03-01", "Credit", 10, "CASH DEP BRANCH 4"), "BD_CASH"],
    ["cash received otherwise", line("a", "2025-03-01", "Credit", 10, "CASH COLLECTED ACME"), "BR_CASH"],
    ["a debit the description does not explain", line("a", "2025-03-01", "Debit", 10, "POS 4471 ACME"), "MANUAL"],
  ])("%s goes to %s", (_name, row, bucket) => {
    expect(bucketOf(asLine(row)).bucket).toBe(bucket);
  });

  it.each<[string, string | null, string | null, string | null]>([
    ["TT OUT REF123 GULF LOGISTICS", null, "GULF LOGISTICS", "REF123"],
    ["CHQ PAID 000777 ACME TRADING", "777", "ACME TRADING", null],
    ["CHQ DEP 777 ABC7", "777", null, "ABC7"],
    ["SERVICE CHARGES", null, "SERVICE CHARGES", null],
    ["TT IN 12345", null, null, null],
  ])("%s: party %s, reference %s", (description, chequeNo, party, reference) => {
    expect(partyOf(description)).toBe(party);
    expect(referenceOf({ description, chequeNo })).toBe(reference);
  });
});
