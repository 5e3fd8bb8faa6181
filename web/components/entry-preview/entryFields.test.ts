import { describe, expect, it } from "vitest";
import { formatAed } from "@/lib/formatUtils";
import {
  ENTRY_FIELD_ORDER,
  STATEMENT_FIELD_ORDER,
  entryFieldLabel,
  entryFieldRows,
  entrySectionTitle,
  entryTitle,
  formatEntryValue,
} from "./entryFields";

describe("entryFieldLabel", () => {
  it.each([
    ["favoredTo", "Party"],
    ["favouredTo", "Party"],
    ["txnType", "Side"],
    ["realizationDate", "Realized Date"],
    ["depNo", "Deposit No"],
    ["txnCode", "Txn Code"],
    ["importBatchId", "Import Batch Id"],
    ["sourceFile", "Source File"],
    ["line2Code", "Line2 Code"],
    ["ABCode", "ABCode"],
    ["plain", "Plain"],
  ])("%s is labelled %s", (key, label) => {
    expect(entryFieldLabel(key)).toBe(label);
  });
});

describe("formatEntryValue", () => {
  it.each<[string, string, unknown, string]>([
    ["an amount number", "amount", 1234.5, formatAed(1234.5)],
    ["an amount as numeric text", "amount", "250", formatAed(250)],
    ["a debit of zero", "debit", 0, formatAed(0)],
    ["a balance that is no number", "balance", "n/a", "n/a"],
    ["a credit that is not finite", "credit", Number.POSITIVE_INFINITY, "Infinity"],
    ["an amount given as blank text", "amount", "  ", "  "],
    ["a whole number", "slNo", 42, "42"],
    ["a fractional number", "rate", 1.005, "1.00"],
    ["a fractional number rounding up", "rate", 2.456, "2.46"],
    ["a stored calendar day", "pvDate", "2025-03-07T00:00:00.000Z", "07/03/25"],
    ["a bare calendar day", "valueDate", "2025-12-31", "31/12/25"],
    ["a text that only looks like a day", "ref", "2025-13-45 batch", "2025-13-45 batch"],
    ["a text without a leading day", "description", "Paid 2025-03-07", "Paid 2025-03-07"],
    ["a plain text", "favoredTo", "Acme Trading", "Acme Trading"],
    ["a flag", "flagged", true, "true"],
    ["an object", "extra", { a: 1 }, '{"a":1}'],
  ])("%s", (_name, key, value, shown) => {
    expect(formatEntryValue(key, value)).toBe(shown);
  });
});

describe("entryFieldRows", () => {
  it("puts a record's ordered fields first, then the rest in their own order, hiding bookkeeping and empty fields", () => {
    const record = {
      id: "p1",
      year: 2025,
      zeta: "last-but-one",
      description: "Office rent",
      amount: 100,
      status: "PENDING",
      documents: [{ path: "a.pdf", type: "INVOICE" }],
      createdAt: "2025-01-01T00:00:00.000Z",
      bankReconciled: true,
      chequeNo: "",
      ref: null,
      billNo: undefined,
      pvNo: "PV-9",
      paymentType: "CHEQUE",
      alpha: "tail",
    };
    expect(entryFieldRows(record, ENTRY_FIELD_ORDER).map((row) => [row.key, row.label, row.value])).toEqual([
      ["paymentType", "Type", "CHEQUE"],
      ["pvNo", "PV No", "PV-9"],
      ["amount", "Amount", formatAed(100)],
      ["description", "Description", "Office rent"],
      ["zeta", "Zeta", "last-but-one"],
      ["alpha", "Alpha", "tail"],
    ]);
  });

  it("shows a statement line's own fields first and then its remaining ones", () => {
    const line = {
      id: "s1",
      date: "2025-03-06T00:00:00.000Z",
      txnCode: "CHQ",
      sourceFile: "march.xlsx",
      balance: 900,
      credit: null,
      debit: 100,
      txnType: "Debit",
      chequeNo: "000123",
      description: "CHQ 000123",
      valueDate: "2025-03-07T00:00:00.000Z",
      importBatchId: "b1",
    };
    expect(entryFieldRows(line, STATEMENT_FIELD_ORDER).map((row) => row.label)).toEqual([
      "Value Date",
      "Description",
      "Cheque No",
      "Side",
      "Debit",
      "Balance",
      "Date",
      "Txn Code",
      "Source File",
      "Import Batch Id",
    ]);
  });

  it.each([null, undefined, {}])("gives no rows for %s", (source) => {
    expect(entryFieldRows(source, ENTRY_FIELD_ORDER)).toEqual([]);
  });
});

describe("entryTitle", () => {
  it.each<[string, object | null, string | undefined, string]>([
    ["the given title wins", { pvNo: "PV-1" }, "Chosen", "Chosen"],
    ["no record", null, undefined, "Entry"],
    ["the PV number", { pvNo: "PV-1", chequeNo: "C-2" }, undefined, "PV-1"],
    ["a deposit number", { depNo: "D-7", description: "Cash" }, undefined, "D-7"],
    ["a blank PV number and a numeric serial fall to the cheque", { pvNo: "  ", slNo: 12, chequeNo: "C-2" }, undefined, "C-2"],
    ["then to the description", { pvNo: "", slNo: 12, description: "Rent" }, undefined, "Rent"],
    ["a serial given as text", { slNo: "12", description: "Rent" }, undefined, "12"],
    ["nothing usable", { pvNo: " ", slNo: 12, amount: 5 }, undefined, "Entry"],
  ])("%s", (_name, record, title, expected) => {
    expect(entryTitle(record, title)).toBe(expected);
  });
});

describe("entrySectionTitle", () => {
  it.each([
    ["BANK_PAYMENT", "Payment entry"],
    ["BANK_RECEIPT", "Receipt entry"],
    ["BANK_DEPOSIT", "Deposit entry"],
    [undefined, "Entry"],
    ["", "Entry"],
  ])("%s gives %s", (entityType, title) => {
    expect(entrySectionTitle(entityType)).toBe(title);
  });
});
