import { describe, expect, it } from "vitest";
import { formatAed } from "@/lib/formatUtils";
import {
  COMPLIANCE_COLUMNS,
  complianceCellText,
  complianceDateTime,
  complianceEmptyText,
  complianceFilterValue,
  complianceShowingText,
  documentColumnLabel,
  documentTypesOf,
  documentsOfType,
  isOptionalDocumentType,
  uploadTip,
  type ComplianceColumn,
} from "./compliance";
import type { DashboardKind } from "./dashboardData";

describe("the columns of each kind", () => {
  it.each<[DashboardKind, string[], string[]]>([
    ["payments", ["PV No", "Chq No", "Favoured To", "Amount"], ["CHEQUE COPY", "PAYMENT VOUCHER", "INVOICE", "OTHERS"]],
    [
      "receipts",
      ["Chq No", "Favoured To", "Amount"],
      ["TT COPY", "CHEQUE COPY", "BILL COPY", "DEPOSIT SLIP", "BANK CHEQUE SLIP", "OTHERS"],
    ],
    ["deposits", ["Sl No", "Date", "Amount"], ["DEPOSIT SLIP", "CASH COUNT SLIP"]],
  ])("%s", (kind, data, documents) => {
    expect(COMPLIANCE_COLUMNS[kind].map((column) => column.label)).toEqual(data);
    expect(documentTypesOf(kind).map(documentColumnLabel)).toEqual(documents);
  });

  it("keeps each kind's payee field", () => {
    expect(COMPLIANCE_COLUMNS.payments.find((column) => column.label === "Favoured To")?.id).toBe("favoredTo");
    expect(COMPLIANCE_COLUMNS.receipts.find((column) => column.label === "Favoured To")?.id).toBe("favouredTo");
  });
});

describe("document cells", () => {
  it.each([
    ["CHEQUE_COPY", "Upload cheque copy", false],
    ["DEPOSIT SLIP", "Upload deposit slip", false],
    ["CASH COUNT SLIP", "Upload cash count slip", false],
    ["OTHERS", "Upload others", true],
  ])("%s: tip %s, optional %s", (type, tip, optional) => {
    expect(uploadTip(type)).toBe(tip);
    expect(isOptionalDocumentType(type)).toBe(optional);
  });

  it("takes the documents whose type is exactly the column's, plain paths counting as generic", () => {
    const documents = [
      { path: "a.pdf", type: "DEPOSIT SLIP" },
      "legacy.pdf",
      { path: "b.pdf", type: "DEPOSIT_SLIP" },
      { path: "c.pdf", type: "DEPOSIT SLIP" },
    ];
    expect(documentsOfType(documents, "DEPOSIT SLIP").map((document) => document.path)).toEqual(["a.pdf", "c.pdf"]);
    expect(documentsOfType(documents, "GENERIC").map((document) => document.path)).toEqual(["legacy.pdf"]);
    expect(documentsOfType("not a list", "OTHERS")).toEqual([]);
  });
});

const AMOUNT: ComplianceColumn = { id: "amount", label: "Amount", kind: "number", width: 1 };
const DATE: ComplianceColumn = { id: "date", label: "Date", kind: "date", width: 1 };
const TEXT: ComplianceColumn = { id: "pvNo", label: "PV No", kind: "text", width: 1 };

describe("data cells", () => {
  it.each<[string, ComplianceColumn, Record<string, unknown>, string, unknown]>([
    ["an amount", AMOUNT, { amount: 1234.5 }, formatAed(1234.5), 1234.5],
    ["a missing amount", AMOUNT, {}, formatAed(0), 0],
    ["a stored date", DATE, { date: "2025-03-07T00:00:00.000Z" }, "07/03/25", "07/03/25"],
    ["a missing date", DATE, {}, "", ""],
    ["a text", TEXT, { pvNo: "PV-1" }, "PV-1", "PV-1"],
    ["a number in a text column", TEXT, { pvNo: 12 }, "12", 12],
    ["a missing text", TEXT, { pvNo: null }, "", null],
  ])("%s", (_name, column, record, shown, filtered) => {
    expect(complianceCellText(column, record)).toBe(shown);
    expect(complianceFilterValue(column, record)).toBe(filtered);
  });

  it("sorts dates by time, unreadable ones first", () => {
    const times = [{ date: "2025-03-07" }, { date: "soon" }, { date: "2025-01-02T00:00:00.000Z" }, {}].map((record) =>
      complianceDateTime(record, "date"),
    );
    expect(times[1]).toBe(Number.NEGATIVE_INFINITY);
    expect(times[3]).toBe(Number.NEGATIVE_INFINITY);
    expect(times[2]).toBeLessThan(times[0]);
  });
});

describe("texts around the rows", () => {
  it.each([
    [0, "", "No records found"],
    [0, "abc", "No records found"],
    [5, " rent ", 'No records match "rent".'],
    [5, "", "No results match your filters"],
  ])("%i records, search %j: %s", (total, search, text) => {
    expect(complianceEmptyText(total, search)).toBe(text);
  });

  it.each<[number, number, boolean, string | null]>([
    [3, 10, true, "Showing 3 of 10 records"],
    [10, 10, true, "Showing 10 of 10 records"],
    [10, 10, false, null],
    [0, 10, true, null],
  ])("%i of %i, narrowed %s", (shown, total, narrowed, text) => {
    expect(complianceShowingText(shown, total, narrowed)).toBe(text);
  });
});
