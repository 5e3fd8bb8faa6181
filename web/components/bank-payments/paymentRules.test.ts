import { describe, expect, it } from "vitest";
import { AMOUNT_TOO_LARGE } from "@/components/records/rules/amountText";
import { describeInTimeZones } from "@/tests/timeZones";
import type { BankPayment } from "@/lib/types";
import { NARRATION_PLACEHOLDER } from "@/components/records/rules/narrationBuilders";
import {
  AMOUNT_NOT_A_NUMBER,
  RECONCILE_NEEDS_REALIZED_DATE,
  buildPaymentRequest,
  cleanChequeNoInput,
  cleanPvNoInput,
  formDateOf,
  isPaymentFieldEmpty,
  normalizePayment,
  padChequeNo,
  paymentFormValues,
  paymentNarrationFor,
  paymentRowNarration,
  togglePaymentFlag,
  validatePaymentForm,
  type PaymentFormValues,
} from "./paymentRules";

const form = (changes: Partial<PaymentFormValues> = {}): PaymentFormValues => ({ ...paymentFormValues(), ...changes });

/** A cheque payment with everything its narration needs. */
const complete: Partial<PaymentFormValues> = {
  paymentType: "CHEQUE",
  pvNo: "41",
  pvDate: "2025-03-01",
  chequeNo: "000123",
  chequeDate: "2025-03-01",
  favoredTo: "Gulf Traders",
  description: "Rent",
  amount: 1234.5,
};

describe("input clean-up", () => {
  it.each([
    ["123", "123"],
    ["12a45678", "124567"],
    ["  9-8 7 ", "987"],
    ["abc", ""],
    ["0000001", "000000"],
  ])("cheque number typed as %j keeps %j", (typed, kept) => {
    expect(cleanChequeNoInput(typed)).toBe(kept);
  });

  it.each([
    ["123", "000123"],
    ["000123", "000123"],
    ["1234567", "1234567"],
    ["", ""],
    ["AB", "AB"],
    ["12 3", "12 3"],
  ])("cheque number %j is padded to %j", (value, padded) => {
    expect(padChequeNo(value)).toBe(padded);
  });

  it.each([
    ["-12", "12"],
    ["PV 77", "77"],
    ["1.5", "15"],
    ["", ""],
  ])("PV number typed as %j keeps %j", (typed, kept) => {
    expect(cleanPvNoInput(typed)).toBe(kept);
  });
});

describe("form values of a row", () => {
  it("starts a new payment as an empty pending cheque", () => {
    expect(paymentFormValues()).toMatchObject({
      slNo: "",
      paymentType: "CHEQUE",
      amount: 0,
      status: "PENDING",
      pdcEntry: false,
      bankEntry: false,
      bankReconciled: false,
      documents: [],
    });
  });

  it.each([
    ["a short cheque number", { chequeNo: "123" }, { chequeNo: "000123" }],
    ["a stored text cheque number", { chequeNo: "AB" }, { chequeNo: "0000AB" }],
    ["a missing cheque number", { chequeNo: null }, { chequeNo: "" }],
    ["a row without payment type or status", { paymentType: null, status: "" }, { paymentType: "CHEQUE", status: "PENDING" }],
    ["a number serial", { slNo: 7 }, { slNo: "7" }],
    ["a null amount", { amount: null }, { amount: 0 }],
    ["a stored midnight UTC date", { pvDate: "2025-03-07T00:00:00.000Z" }, { pvDate: "2025-03-07" }],
    ["a date-time late in the UTC day", { chequeDate: "2025-03-07T23:30:00.000Z" }, { chequeDate: "2025-03-07" }],
    ["a date with an offset", { realizedDate: "2025-03-08T02:00:00+04:00" }, { realizedDate: "2025-03-07" }],
    ["an unreadable date", { pvDate: "soon" }, { pvDate: "" }],
  ])("reads %s", (_name, row, expected) => {
    expect(paymentFormValues(row as Partial<BankPayment>)).toMatchObject(expected);
  });

  it.each([
    ["Yes", true],
    ["OK", true],
    [" yes ", true],
    ["y", true],
    ["TRUE", true],
    ["1", true],
    [true, true],
    ["No", false],
    ["", false],
    [null, false],
    ["0", false],
  ])("reads the flag %j as %s", (flag, set) => {
    const values = paymentFormValues({ pdcEntry: flag, bankEntry: flag, bankReconciled: flag } as Partial<BankPayment>);
    expect([values.pdcEntry, values.bankEntry, values.bankReconciled]).toEqual([set, set, set]);
  });

  it("keeps the status of a reconciled row as stored", () => {
    expect(paymentFormValues({ bankReconciled: "Yes", status: "PENDING" }).status).toBe("PENDING");
  });
});

describe("flags in the form", () => {
  it.each([
    ["ticking PDC entry completes the payment", form(), "pdcEntry", true, { changes: { pdcEntry: true, status: "COMPLETED" } }],
    [
      "clearing bank entry leaves the status",
      form({ bankEntry: true, status: "COMPLETED" }),
      "bankEntry",
      false,
      { changes: { bankEntry: false } },
    ],
    ["bank reconciled without a realised date", form(), "bankReconciled", true, { refused: RECONCILE_NEEDS_REALIZED_DATE }],
    [
      "clearing bank reconciled without a realised date",
      form({ bankReconciled: true }),
      "bankReconciled",
      false,
      { refused: RECONCILE_NEEDS_REALIZED_DATE },
    ],
    [
      "bank reconciled with a realised date",
      form({ realizedDate: "2025-04-02" }),
      "bankReconciled",
      true,
      { changes: { bankReconciled: true, status: "COMPLETED" } },
    ],
  ] as const)("%s", (_name, values, flag, set, expected) => {
    expect(togglePaymentFlag(values, flag, set)).toEqual(expected);
  });
});

describeInTimeZones("narration and request", () => {
  it.each([
    [
      "an empty narration is built",
      form(complete),
      "CHQ# 000123 DT: 01/03/25; Ref: PJV: 41 DT: 01/03/25 ISSUED TO Gulf Traders FOR Rent AED 1,234.50",
    ],
    [
      "the placeholder is built again once the fields are filled",
      form({ ...complete, narration: NARRATION_PLACEHOLDER }),
      "CHQ# 000123 DT: 01/03/25; Ref: PJV: 41 DT: 01/03/25 ISSUED TO Gulf Traders FOR Rent AED 1,234.50",
    ],
    ["a narration of the user is kept", form({ ...complete, narration: "Paid by hand" }), "Paid by hand"],
    ["missing fields give the placeholder", form({ paymentType: "TT", favoredTo: "Gulf Traders" }), NARRATION_PLACEHOLDER],
    [
      "an amount typed as text counts",
      form({ paymentType: "TT", favoredTo: "A", description: "B", amount: "250" }),
      "TT Issued to A for B AED 250.00",
    ],
  ])("%s", (_name, values, narration) => {
    expect(paymentNarrationFor(values)).toBe(narration);
  });

  it("sends every value with the year, flags as texts, dates as midnight UTC and the cheque number padded", () => {
    const values = form({ ...complete, chequeNo: "123", amount: "99.5", realizedDate: "", pdcEntry: true, slNo: "12" });
    expect(buildPaymentRequest(values, 2025, "N")).toEqual({
      slNo: "12",
      paymentType: "CHEQUE",
      pvNo: "41",
      pvDate: "2025-03-01T00:00:00.000Z",
      chequeNo: "000123",
      chequeDate: "2025-03-01T00:00:00.000Z",
      ref: "",
      favoredTo: "Gulf Traders",
      description: "Rent",
      amount: 99.5,
      status: "PENDING",
      pdcEntry: "Yes",
      bankEntry: "",
      bankReconciled: "",
      narration: "N",
      documents: [],
      year: 2025,
    });
  });

  it.each([
    [
      "a post-dated cheque without PDC entry",
      { ...complete, chequeDate: "2025-04-10" },
      { pdcEntry: "" },
      /^PDC CHQ# 000123 DT: 10\/04\/25/,
    ],
    [
      "a post-dated cheque with its PDC entry keeps the stored narration",
      { ...complete, chequeDate: "2025-04-10" },
      { pdcEntry: "OK", narration: "Stored" },
      /^Stored$/,
    ],
    [
      "a PDC entry written y, read as set as the form reads it",
      { ...complete, chequeDate: "2025-04-10" },
      { pdcEntry: "y", narration: "Stored" },
      /^Stored$/,
    ],
    [
      "a PDC entry written 0, read as not set",
      { ...complete, chequeDate: "2025-04-10" },
      { pdcEntry: "0", narration: "Stored" },
      /^PDC CHQ# 000123/,
    ],
    ["a row lacking fields shows its stored narration", { paymentType: "TT" }, { narration: "Old text" }, /^Old text$/],
    ["a row lacking fields without a stored one shows nothing", { paymentType: "TT" }, {}, /^$/],
  ])("the table shows for %s", (_name, values, row, expected) => {
    const { pvDate, chequeDate, ...rest } = values as Partial<PaymentFormValues>;
    const stored = {
      ...rest,
      pvDate: pvDate ? `${pvDate}T00:00:00.000Z` : null,
      chequeDate: chequeDate ? `${chequeDate}T00:00:00.000Z` : null,
      ...row,
    } as Partial<BankPayment>;
    expect(paymentRowNarration(stored)).toMatch(expected);
  });
});

describe("validation", () => {
  const context = { year: 2025, requiredFields: { chequeNo: ["CHEQUE"], pvDate: ["CHEQUE", "TT"], ref: ["TT"] } };

  it.each([
    ["a complete cheque", form({ ...complete }), {}],
    ["a cheque missing its number", form({ ...complete, chequeNo: "  " }), { chequeNo: "Cheque Number is required" }],
    [
      "a TT without PV date or reference",
      form({ paymentType: "TT" }),
      { pvDate: "PvDate is required", ref: "Ref is required" },
    ],
    [
      "a PV date in another year",
      form({ ...complete, pvDate: "2024-12-31" }),
      { pvDate: "Date must be within the selected year 2025" },
    ],
    ["a cheque date in another year", form({ ...complete, chequeDate: "2026-01-05" }), {}],
    ["an impossible realised date", form({ ...complete, realizedDate: "2025-02-30" }), { realizedDate: "Invalid date" }],
    [
      "a badly typed cheque date",
      form({ ...complete, chequeDate: "07/03/2025" }),
      { chequeDate: "Invalid date format - expected DD/MM/YY" },
    ],
    ["an amount that is not a number", form({ ...complete, amount: "12abc" }), { amount: AMOUNT_NOT_A_NUMBER }],
    ["an empty amount reads as 0", form({ ...complete, amount: "" }), {}],
    ["an amount with a dangling exponent", form({ ...complete, amount: "12e" }), { amount: AMOUNT_NOT_A_NUMBER }],
    ["an amount with two decimal points", form({ ...complete, amount: "1.2.3" }), { amount: AMOUNT_NOT_A_NUMBER }],
    ["a pasted amount with its currency", form({ ...complete, amount: "AED 1,234.50" }), { amount: AMOUNT_NOT_A_NUMBER }],
    ["an amount grouped as shown", form({ ...complete, amount: "1,234.50" }), {}],
    ["the largest amount", form({ ...complete, amount: "999999999999.99" }), {}],
    [
      "an amount too large to be held to the cent",
      form({ ...complete, amount: "99999999999999.99" }),
      { amount: AMOUNT_TOO_LARGE },
    ],
    ["a negative amount too large", form({ ...complete, amount: "-1000000000000" }), { amount: AMOUNT_TOO_LARGE }],
    [
      "a cheque date the calendar lacks, as the field shows it",
      form({ ...complete, chequeDate: "31/02/26" }),
      { chequeDate: "Invalid date" },
    ],
    [
      "a PV date not yet complete",
      form({ ...complete, pvDate: "12/03/2" }),
      { pvDate: "Invalid date format - expected DD/MM/YY" },
    ],
  ])("%s", (_name, values, expected) => {
    expect(validatePaymentForm(values, context)).toEqual(expected);
  });

  it("names the column's own date format", () => {
    const errors = validatePaymentForm(form({ chequeDate: "7.3.25" }), {
      year: 2025,
      dateFormats: { chequeDate: "dd/MM/yyyy" },
    });
    expect(errors.chequeDate).toBe("Invalid date format - expected DD/MM/YYYY");
  });

  it("reports a required PV date before its year", () => {
    const errors = validatePaymentForm(form({ pvDate: "2024-02-01" }), context);
    expect(errors.pvDate).toBe("Date must be within the selected year 2025");
    expect(validatePaymentForm(form({ pvDate: "2024-02-30" }), context).pvDate).toBe("Invalid date");
  });

  it.each([
    ["description", form(), true],
    ["description", form({ description: " " }), true],
    ["amount", form(), false],
    ["amount", form({ amount: "" }), true],
    ["paymentType", form({ paymentType: "" }), false],
    ["bankEntry", form(), false],
    ["narration", form(), false],
    ["ref", form({ paymentType: "CHEQUE" }), false],
    ["ref", form({ paymentType: "TT" }), true],
    ["pvDate", form({ pvDate: "2025-01-01" }), false],
  ])("marks %s empty in %j: %s", (field, values, marked) => {
    expect(isPaymentFieldEmpty(field, values, { ref: ["TT"] })).toBe(marked);
  });
});

describe("rows as held", () => {
  it.each([
    ["a zero amount", { amount: 0 }, { amount: null }],
    ["a missing amount", {}, { amount: null }],
    ["an amount as text", { amount: "12.5" }, { amount: 12.5 }],
    ["a plain date", { pvDate: "2025-03-07" }, { pvDate: "2025-03-07T00:00:00.000Z" }],
    ["a missing date", { chequeDate: null }, { chequeDate: null }],
    ["an unreadable date", { realizedDate: "n/a" }, { realizedDate: null }],
    ["time stamps", { createdAt: "2025-03-07T10:11:12Z" }, { createdAt: "2025-03-07T10:11:12.000Z" }],
    ["flags and documents as received", { pdcEntry: "OK", documents: ["a.pdf"] }, { pdcEntry: "OK", documents: ["a.pdf"] }],
  ])("normalises %s", (_name, raw, expected) => {
    expect(normalizePayment({ id: "p1", year: 2025, ...raw })).toMatchObject(expected);
  });

  it("reads the UTC day of stored dates", () => {
    expect(formDateOf("2025-12-31T00:00:00.000Z")).toBe("2025-12-31");
    expect(formDateOf(undefined)).toBe("");
  });
});
