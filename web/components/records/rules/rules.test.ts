import { format as formatDate } from "date-fns";
import { describe, expect, it } from "vitest";
import { DATE_FORMATS } from "@/lib/dateFormatUtils";
import { describeInTimeZones } from "@/tests/timeZones";
import {
  NARRATION_PLACEHOLDER,
  buildDepositNarration,
  buildPaymentNarration,
  buildReceiptNarration,
  isReceiptNarrationReady,
  type PaymentNarrationInput,
  type ReceiptNarrationInput,
} from "./narrationBuilders";
import { formatRecordDate, readRecordDate, recordDay } from "./recordDates";
import { addRequiredFieldIssues, makeDateValidator, makeWorkingYearValidator, type FieldIssue } from "./recordValidation";
import { chequeLabel, rowAlertLookup } from "./rowAlerts";

function collect(run: (sink: { addIssue(issue: FieldIssue): void }) => unknown) {
  const issues: FieldIssue[] = [];
  const result = run({ addIssue: (issue) => issues.push(issue) });
  return { result, messages: issues.map((issue) => `${issue.path.join(".")}: ${issue.message}`) };
}

describe("addRequiredFieldIssues", () => {
  const map = { chequeNo: ["CHEQUE"], pvDate: ["CHEQUE", "TT"], pvNo: ["CASH"], chequeDate: ["CHEQUE"] };

  it.each([
    ["a TT row without a PV date", { paymentType: "TT", chequeNo: "" }, map, ["pvDate: PvDate is required"]],
    [
      "a cheque row with a cheque number of blanks",
      { paymentType: "CHEQUE", chequeNo: "   ", pvDate: "2025-01-01", chequeDate: "2025-01-02" },
      map,
      ["chequeNo: Cheque Number is required"],
    ],
    [
      "a cheque row missing everything, labels in map order",
      { paymentType: "CHEQUE" },
      map,
      ["chequeNo: Cheque Number is required", "pvDate: PvDate is required", "chequeDate: Cheque Date is required"],
    ],
    ["0 and false count as missing", { paymentType: "CASH", pvNo: 0 }, map, ["pvNo: PvNo is required"]],
    ["false counts as missing", { paymentType: "CASH", pvNo: false }, map, ["pvNo: PvNo is required"]],
    ["a filled CASH row", { paymentType: "CASH", pvNo: "17" }, map, []],
    ["a row without a payment type", { chequeNo: "" }, map, []],
    ["no map", { paymentType: "CHEQUE" }, undefined, []],
    ["a type no field lists", { paymentType: "CARD" }, map, []],
  ])("%s", (_name, record, requiredFields, expected) => {
    expect(collect((sink) => addRequiredFieldIssues(record, sink, requiredFields)).messages).toEqual(expected);
  });

  it("reads the payment type from the field it is told", () => {
    const record = { kind: "TT", paymentType: "CHEQUE" };
    const { messages } = collect((sink) => addRequiredFieldIssues(record, sink, map, { paymentTypeField: "kind" }));
    expect(messages).toEqual(["pvDate: PvDate is required"]);
  });
});

describe("makeDateValidator", () => {
  it.each([
    ["", "dd/MM/yy", true, []],
    [null, "dd/MM/yy", true, []],
    ["2025-03-07", "dd/MM/yy", true, []],
    ["2024-02-29", "dd/MM/yy", true, []],
    ["2025-02-30", "dd/MM/yy", false, ["pvDate: Invalid date"]],
    ["2025-13-01", "dd/MM/yy", false, ["pvDate: Invalid date"]],
    ["07/03/2025", "dd/MM/yy", false, ["pvDate: Invalid date format - expected DD/MM/YY"]],
    ["2025-3-7", "yyyy-MM-dd", false, ["pvDate: Invalid date format - expected YYYY-MM-DD"]],
    ["2025-03-07T00:00:00.000Z", "dd/MM/yy", false, ["pvDate: Invalid date format - expected DD/MM/YY"]],
    // What a date field hands on while it holds no date: its text as shown.
    ["31/02/26", "dd/MM/yy", false, ["pvDate: Invalid date"]],
    ["99/99/26", "dd/MM/yy", false, ["pvDate: Invalid date"]],
    ["31/02/2026", "dd/MM/yy", false, ["pvDate: Invalid date"]],
    ["31-04-2025", "dd-MM-yyyy", false, ["pvDate: Invalid date"]],
    ["12/03/2", "dd/MM/yy", false, ["pvDate: Invalid date format - expected DD/MM/YY"]],
    ["20/03/202", "dd/MM/yy", false, ["pvDate: Invalid date format - expected DD/MM/YY"]],
    ["31/02/26", "dd-MM-yy", false, ["pvDate: Invalid date format - expected DD-MM-YY"]],
  ])("%j in %s", (value, format, passes, messages) => {
    const check = makeDateValidator("pvDate", format);
    expect(collect((sink) => check(value, sink))).toEqual({ result: passes, messages });
  });
});

describe("makeWorkingYearValidator", () => {
  it.each([
    ["2025-01-01", true],
    ["2025-12-31", true],
    ["2025-07-15", true],
    ["2024-12-31", false],
    ["2026-01-01", false],
    ["", true],
    [null, true],
    ["07/03/2024", true],
  ])("%j in the working year 2025: %s", (value, inside) => {
    const check = makeWorkingYearValidator("pvDate", 2025);
    const { result, messages } = collect((sink) => check(value, sink));
    expect(result).toBe(inside);
    expect(messages).toEqual(inside ? [] : ["pvDate: Date must be within the selected year 2025"]);
  });
});

describeInTimeZones("narrations", () => {
  const cheque: PaymentNarrationInput = {
    paymentType: "CHEQUE",
    pvNo: "1001",
    pvDate: "2025-03-01",
    chequeNo: "000123",
    chequeDate: "2025-03-01T00:00:00.000Z",
    favoredTo: "Gulf Logistics",
    description: "Freight",
    amount: 1234.5,
  };
  const chequeText = "CHQ# 000123 DT: 01/03/25; Ref: PJV: 1001 DT: 01/03/25 ISSUED TO Gulf Logistics FOR Freight AED 1,234.50";

  it.each<[string, PaymentNarrationInput, string]>([
    ["a complete cheque", cheque, chequeText],
    ["a cheque dated on its PV date is not post-dated", { ...cheque, chequeDate: "2025-03-01" }, chequeText],
    [
      "a post-dated cheque without PDC entry",
      { ...cheque, pvDate: "2025-03-01", chequeDate: "2025-04-10" },
      "PDC CHQ# 000123 DT: 10/04/25; Ref: PJV: 1001 DT: 01/03/25 ISSUED TO Gulf Logistics FOR Freight AED 1,234.50",
    ],
    ["a post-dated cheque with its PDC entry", { ...cheque, chequeDate: "2025-04-10", pdcEntry: true }, NARRATION_PLACEHOLDER],
    [
      "a type other than CHEQUE is never post-dated",
      { ...cheque, paymentType: "", chequeDate: "2025-04-10", pdcEntry: true },
      "CHQ# 000123 DT: 10/04/25; Ref: PJV: 1001 DT: 01/03/25 ISSUED TO Gulf Logistics FOR Freight AED 1,234.50",
    ],
    ["a cheque without description", { ...cheque, description: " " }, NARRATION_PLACEHOLDER],
    ["an amount of 0", { ...cheque, amount: 0 }, NARRATION_PLACEHOLDER],
    ["an unreadable date", { ...cheque, pvDate: "07/03/2025" }, NARRATION_PLACEHOLDER],
    [
      "flags other than the PDC entry change nothing",
      { ...cheque, bankEntry: true, bankReconciled: true, realizedDate: "2025-03-05" },
      chequeText,
    ],
    [
      "a TT with a PV date",
      { paymentType: "TT", favoredTo: "Falcon IT", description: "Licences", amount: "2500", pvDate: "2025-03-07" },
      "TT Issued to Falcon IT on 07/03/25 for Licences AED 2,500.00",
    ],
    [
      "a TT without a PV date",
      { paymentType: "TT", favoredTo: "Falcon IT", description: "Licences", amount: 2500 },
      "TT Issued to Falcon IT for Licences AED 2,500.00",
    ],
    ["a TT without payee", { paymentType: "TT", description: "Licences", amount: 2500 }, NARRATION_PLACEHOLDER],
    [
      "cash with a description",
      { ...cheque, paymentType: "CASH", description: "Petty cash" },
      "CASH WITHDRAWAL CHQ# 000123 DT: 01/03/25; Ref: PJV: 1001 DT: 01/03/25 FOR Petty cash AED 1,234.50",
    ],
    [
      "cash without a description",
      { ...cheque, paymentType: "CASH", description: null },
      "CASH WITHDRAWAL CHQ# 000123 DT: 01/03/25; Ref: PJV: 1001 DT: 01/03/25 AED 1,234.50",
    ],
    ["cash without cheque number", { ...cheque, paymentType: "CASH", chequeNo: "" }, NARRATION_PLACEHOLDER],
  ])("payment: %s", (_name, input, expected) => {
    expect(buildPaymentNarration(input)).toBe(expected);
  });

  const chequeReceipt: ReceiptNarrationInput = {
    paymentType: "CHEQUE",
    chequeNo: "445566",
    chequeDate: new Date("2025-03-02T12:00:00Z"),
    party: "Metro Electricals",
    amount: 980,
    depDate: "2025-03-04T00:00:00.000Z",
  };

  it.each<[string, ReceiptNarrationInput, string]>([
    ["a cheque", chequeReceipt, "CHQ# 445566 DT: 02/03/25 RECEIVED FROM Metro Electricals DEPOSITED ON 04/03/25 AED 980.00"],
    [
      "a realised cheque with a reference",
      { ...chequeReceipt, ref: "INV-9", realizationDate: "2025-03-06" },
      "CHQ# 445566 DT: 02/03/25 RECEIVED FROM Metro Electricals FOR INV-9 DEPOSITED ON 04/03/25 REALIZED ON 06/03/25 AED 980.00",
    ],
    ["a cheque without deposit date", { ...chequeReceipt, depDate: null }, NARRATION_PLACEHOLDER],
    [
      "a TT with only a realisation date",
      { paymentType: "TT", party: "Oasis", amount: 10, realizationDate: "2025-03-09" },
      "TT RECEIVED FROM Oasis ON 09/03/25 AED 10.00",
    ],
    [
      "a TT prefers the deposit date",
      { paymentType: "TT", party: "Oasis", amount: 10, depDate: "2025-03-08", realizationDate: "2025-03-09" },
      "TT RECEIVED FROM Oasis ON 08/03/25 AED 10.00",
    ],
    ["a TT without any date", { paymentType: "TT", party: "Oasis", amount: 10 }, NARRATION_PLACEHOLDER],
    [
      "cash with a reference",
      { paymentType: "CASH", party: "Oasis", ref: "R1", amount: 10, depDate: "2025-03-08" },
      "CASH RECEIVED FROM Oasis FOR R1 ON 08/03/25 AED 10.00",
    ],
    ["cash without party", { paymentType: "CASH", amount: 10, depDate: "2025-03-08" }, NARRATION_PLACEHOLDER],
  ])("receipt: %s", (_name, input, expected) => {
    expect(buildReceiptNarration(input)).toBe(expected);
    expect(isReceiptNarrationReady(input)).toBe(expected !== NARRATION_PLACEHOLDER);
  });

  it.each([
    ["date and amount only", { date: "2025-03-07", amount: 5000 }, "DEPOSITED ON 07/03/25 AED 5,000.00"],
    [
      "every part",
      { date: "2025-03-07", amount: 5000, type: "CASH", salesCashDate: "2025-03-05, 2025-03-06", description: "Shop 2" },
      "CASH SALES CASH DT: 2025-03-05, 2025-03-06 (Shop 2) DEPOSITED ON 07/03/25 AED 5,000.00",
    ],
    ["no amount", { date: "2025-03-07", amount: null }, NARRATION_PLACEHOLDER],
    ["no date", { amount: 12 }, NARRATION_PLACEHOLDER],
  ])("deposit: %s", (_name, input, expected) => {
    expect(buildDepositNarration(input)).toBe(expected);
  });

  it.each([...Object.values(DATE_FORMATS), "d MMM yyyy", "yy/MM/yyyy", "dd.MM.yyyy"])(
    "formats %s as the date library does",
    (pattern) => {
      for (const value of ["2025-03-07", "1999-12-31T00:00:00.000Z", new Date(2024, 1, 29, 15, 30)]) {
        const expected = formatDate(value instanceof Date ? value : readRecordDate(value)!, pattern);
        expect(formatRecordDate(value, pattern)).toBe(expected);
      }
      expect(formatRecordDate("2025-02-30", pattern)).toBe("");
    },
  );

  it("reads a calendar date travelling as midnight UTC as its own day", () => {
    expect(formatRecordDate("2025-03-07T00:00:00.000Z", "dd/MM/yyyy")).toBe("07/03/2025");
    expect(formatRecordDate("2025-03-07", "dd/MM/yyyy")).toBe("07/03/2025");
    expect(readRecordDate("2025-03-07T10:30:00Z")?.toISOString()).toBe("2025-03-07T10:30:00.000Z");
    expect(readRecordDate("soon")).toBeNull();
    expect(readRecordDate(20250307)).toBeNull();
    expect(readRecordDate("2025-02-30T00:00:00.000Z")).toBeNull();
    expect(recordDay("2025-03-07T00:00:00.000Z")).toBe("2025-03-07");
    expect(recordDay(new Date(2025, 2, 7, 23, 59))).toBe("2025-03-07");
  });
});

describe("row alerts", () => {
  const now = new Date(2025, 5, 15, 14, 0);
  const base = { id: "p1", paymentType: "CHEQUE", chequeNo: "123", pvDate: "2025-06-01T00:00:00.000Z" };

  it.each<[string, Record<string, unknown>, string | null]>([
    ["a post-dated cheque without PDC entry", { chequeDate: "2025-06-20" }, "pdc_entry warning PDC entry not made — Chq# 123"],
    ["a post-dated cheque whose PDC entry is OK", { chequeDate: "2025-06-20", pdcEntry: "OK" }, null],
    [
      "a realised cheque without bank entry",
      { chequeDate: "2025-06-01", realizedDate: "2025-06-03" },
      "bank_entry warning Cheque realized — make bank entry, Chq# 123",
    ],
    [
      "a bank entry not reconciled",
      { chequeDate: "2025-06-01", realizedDate: "2025-06-03", bankEntry: "Yes" },
      "reconciliation info Bank entry done — reconcile in statement, Chq# 123",
    ],
    [
      "a settled cheque",
      { chequeDate: "2025-06-01", realizedDate: "2025-06-03", bankEntry: "Yes", bankReconciled: "Yes" },
      null,
    ],
    [
      "a past cheque not realised",
      { chequeDate: "2025-06-14T00:00:00.000Z", pdcEntry: "Yes" },
      "past_due warning Cheque date passed — check statement, Chq# 123",
    ],
    ["a cheque dated today is not past", { chequeDate: "2025-06-15T00:00:00.000Z", pvDate: "2025-06-15" }, null],
    ["a TT with a past cheque date", { paymentType: "TT", chequeDate: "2025-06-01" }, null],
    [
      "cash with a past cheque date and no bank entry",
      { paymentType: "CASH", chequeDate: "2025-06-01", chequeNo: "AB-1" },
      "past_due warning Cheque date passed — check statement, AB-1",
    ],
    [
      "no cheque number",
      { paymentType: "CASH", chequeDate: "2025-06-01", chequeNo: null },
      "past_due warning Cheque date passed — check statement, Cheque",
    ],
  ])("payment: %s", (_name, fields, expected) => {
    const alert = rowAlertLookup([{ ...base, ...fields }], "payments", "ADMIN", now)("p1");
    expect(alert ? `${alert.type} ${alert.severity} ${alert.message}` : null).toBe(expected);
    if (alert) expect(alert).toMatchObject({ recordId: "p1", table: "BankPayment" });
  });

  it.each<[string, Record<string, unknown>, boolean]>([
    ["a past cheque not realised", { chequeDate: "2025-06-01" }, true],
    ["a realised past cheque", { chequeDate: "2025-06-01", realizationDate: "2025-06-02" }, false],
    ["a future cheque", { chequeDate: "2025-07-01" }, false],
    ["a post-dated cheque without PDC entry (receipts have none)", { chequeDate: "2025-06-20", pvDate: "2025-06-01" }, false],
  ])("receipt: %s", (_name, fields, expected) => {
    const alert = rowAlertLookup([{ id: 7, chequeNo: "9", ...fields }], "receipts", "ADMIN", now)("7");
    expect(alert !== undefined).toBe(expected);
    if (expected) expect(alert).toMatchObject({ type: "past_due", table: "BankReceipt", recordId: "7" });
  });

  it("shows nothing to a user who is not an administrator", () => {
    const overdue = [{ ...base, chequeDate: "2025-06-20" }];
    expect(rowAlertLookup(overdue, "payments", "ADMIN", now)("p1")).toBeDefined();
    expect(rowAlertLookup(overdue, "payments", "USER", now)("p1")).toBeUndefined();
    expect(rowAlertLookup(overdue, "payments", null, now)("p1")).toBeUndefined();
  });

  it.each([
    ["123", "Chq# 123"],
    ["000123", "Chq# 000123"],
    ["AB12", "AB12"],
    ["", "Cheque"],
    [null, "Cheque"],
    [42, "Chq# 42"],
  ])("labels cheque number %j as %s", (chequeNo, label) => {
    expect(chequeLabel(chequeNo)).toBe(label);
  });
});
