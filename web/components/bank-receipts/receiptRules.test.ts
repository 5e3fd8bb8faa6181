import { describe, expect, it } from "vitest";
import { NARRATION_PLACEHOLDER } from "@/components/records/rules/narrationBuilders";
import {
  buildReceiptRequest,
  cleanBillNoInput,
  cleanLeadingZeros,
  isReceiptFieldEmpty,
  normalizeReceipt,
  receiptFormValues,
  receiptRowNarration,
  validateReceiptForm,
  withLiveReceiptNarration,
  type ReceiptFormValues,
} from "./receiptRules";

const STORED = {
  id: "r1",
  year: 2025,
  slNo: "5",
  paymentType: "CHEQUE",
  chequeNo: "321",
  bank: "ENBD",
  chequeDate: "2025-04-01T00:00:00.000Z",
  favouredTo: "Main Account",
  ref: "INV-7",
  party: "Desert Traders",
  amount: 4200,
  depDate: "2025-04-02T00:00:00.000Z",
  realizationDate: null,
  billNo: "77",
  status: "",
  bankEntry: "Yes",
  bankReconciled: "",
  remarks: "",
  narration: "",
  documents: [],
};

const form = (changes: Partial<ReceiptFormValues> = {}): ReceiptFormValues => ({ ...receiptFormValues(STORED), ...changes });

describe("normalizeReceipt", () => {
  it.each([
    ["a missing amount reads 0", { amount: undefined }, { amount: 0 }],
    ["an amount of 0 stays 0", { amount: 0 }, { amount: 0 }],
    ["an amount text reads as its number", { amount: "12.5" }, { amount: 12.5 }],
    ["an unreadable date reads null", { depDate: "soon" }, { depDate: null }],
    [
      "a date-time reads as its ISO instant",
      { chequeDate: "2025-04-01T04:00:00+04:00" },
      { chequeDate: "2025-04-01T00:00:00.000Z" },
    ],
  ])("%s", (_name, changes, expected) => {
    expect(normalizeReceipt({ ...STORED, ...changes })).toMatchObject(expected);
  });

  it("leaves the received record as it was", () => {
    const raw = { ...STORED, amount: "12.5", depDate: "soon" };
    normalizeReceipt(raw);
    expect(raw).toMatchObject({ amount: "12.5", depDate: "soon" });
  });
});

describe("the form values", () => {
  it("open a stored receipt with its cheque number filled to six digits and dates as calendar days, and no flags", () => {
    const values = receiptFormValues(STORED);
    expect(values).toMatchObject({ chequeNo: "000321", chequeDate: "2025-04-01", realizationDate: "", amount: 4200 });
    expect(values).not.toHaveProperty("bankEntry");
  });

  it("start a new receipt as a cheque with an empty status and amount 0", () => {
    expect(receiptFormValues()).toMatchObject({ paymentType: "CHEQUE", status: "", amount: 0, narration: "", documents: [] });
  });
});

describe("typing", () => {
  const cleaners = { amount: cleanLeadingZeros, "bill number": cleanBillNoInput };
  it.each<[keyof typeof cleaners, string, string]>([
    ["amount", "05", "5"],
    ["amount", "007", "7"],
    ["amount", "00", "0"],
    ["amount", "0.5", "0.5"],
    ["amount", "0", "0"],
    ["amount", "10", "10"],
    ["amount", "", ""],
    ["bill number", "007", "7"],
    ["bill number", "0", "0"],
    ["bill number", "070", "70"],
    ["bill number", "0A7", "0A7"],
    ["bill number", "12", "12"],
  ])("%s typed %j reads %j", (field, typed, kept) => {
    expect(cleaners[field](typed)).toBe(kept);
  });
});

describe("the narration built as its fields come", () => {
  const newCheque: ReceiptFormValues = {
    ...receiptFormValues(),
    chequeNo: "000321",
    chequeDate: "2025-04-01",
    party: "Desert Traders",
    amount: 4200,
  };
  /** The values after typing each change in turn (into the field it names first), as the form applies them. */
  const typed = (start: ReceiptFormValues, ...changes: Record<string, unknown>[]) =>
    changes.reduce<ReceiptFormValues>(
      (values, change) => withLiveReceiptNarration({ ...values, ...change } as ReceiptFormValues, Object.keys(change)[0]),
      start,
    );

  it("waits for what the narration needs, then follows the fields typed on", () => {
    expect(typed(newCheque, { amount: 4200 }).narration).toBe("");
    const filled = typed(newCheque, { depDate: "2025-04-02" });
    expect(filled.narration).toBe("CHQ# 000321 DT: 01/04/25 RECEIVED FROM Desert Traders DEPOSITED ON 02/04/25 AED 4,200.00");
    expect(typed(filled, { party: "Other" }).narration).toContain("RECEIVED FROM Other");
  });

  it.each([
    [
      "an amount typed key by key ends at the whole amount",
      [{ amount: "5" }, { amount: "50" }, { amount: "500" }],
      "TT RECEIVED FROM Oasis FOR R-9 ON 03/05/25 AED 500.00",
    ],
    [
      "a realisation date typed last gets its part in",
      [
        { paymentType: "CHEQUE", chequeNo: "000044", chequeDate: "2025-05-01", amount: "75" },
        { realizationDate: "2025-05-06" },
      ],
      "CHQ# 000044 DT: 01/05/25 RECEIVED FROM Oasis FOR R-9 DEPOSITED ON 03/05/25 REALIZED ON 06/05/25 AED 75.00",
    ],
    ["a field emptied again takes the built text away", [{ amount: "5" }, { amount: "" }], ""],
  ])("%s", (_name, changes, narration) => {
    const start = { ...receiptFormValues(), paymentType: "TT", ref: "R-9", party: "Oasis", depDate: "2025-05-03" };
    expect(typed(start, ...changes).narration).toBe(narration);
  });

  it.each([
    ["the placeholder is replaced", NARRATION_PLACEHOLDER, true],
    ["a stored narration is kept", "own words", false],
  ])("%s", (_name, narration, replaced) => {
    const next = typed({ ...newCheque, narration }, { depDate: "2025-04-02" });
    expect(next.narration !== narration).toBe(replaced);
    expect(typed(next, { amount: 1 }).narration !== narration).toBe(replaced);
  });

  it.each([
    ["a stored placeholder while the receipt still lacks what its narration needs", { party: "" }, "party"],
    ["an empty narration when a field outside the narration changes", { depDate: "2025-04-02" }, "remarks"],
  ])("leaves alone %s", (_name, change, field) => {
    const values = { ...newCheque, ...change, narration: field === "party" ? NARRATION_PLACEHOLDER : "" };
    expect(withLiveReceiptNarration(values, field)).toBe(values);
  });

  it("a transfer needs no cheque: party, amount and the deposit date", () => {
    const tt = { ...receiptFormValues(), paymentType: "TT", party: "Oasis", amount: "150", depDate: "2025-05-03" };
    expect(withLiveReceiptNarration(tt, "depDate").narration).toBe("TT RECEIVED FROM Oasis ON 03/05/25 AED 150.00");
  });

  it("a row's narration is built from its fields, else the stored one", () => {
    expect(receiptRowNarration(STORED)).toContain("CHQ# 321");
    expect(receiptRowNarration({ ...STORED, party: "", narration: "kept" })).toBe("kept");
  });
});

describe("the request", () => {
  it("carries the form values, the year and dates at midnight UTC, never a flag", () => {
    const request = buildReceiptRequest(form({ chequeNo: "12", amount: "99.5" }), 2025, "N");
    expect(request).toMatchObject({
      year: 2025,
      chequeNo: "000012",
      amount: 99.5,
      chequeDate: "2025-04-01T00:00:00.000Z",
      depDate: "2025-04-02T00:00:00.000Z",
      narration: "N",
    });
    expect(request).not.toHaveProperty("realizationDate");
    expect(request).not.toHaveProperty("bankEntry");
    expect(request).not.toHaveProperty("bankReconciled");
  });
});

describe("validation", () => {
  const context = { year: 2025, requiredFields: { chequeNo: ["CHEQUE"] } };
  it.each([
    ["a valid receipt", {}, {}],
    ["a deposit date of another year", { depDate: "2024-12-31" }, { depDate: "Date must be within the selected year 2025" }],
    ["a cheque date of another year passes", { chequeDate: "2024-12-31" }, {}],
    ["a required cheque number missing", { chequeNo: "" }, { chequeNo: "Cheque Number is required" }],
    ["a cash receipt needs no cheque number", { chequeNo: "", paymentType: "CASH" }, {}],
    ["an impossible date", { realizationDate: "2025-02-30" }, { realizationDate: "Invalid date" }],
    ["an unreadable amount", { amount: "12e" }, { amount: "Amount must be a number" }],
    ["an amount too large to be held to the cent", { amount: "99999999999999.99" }, { amount: "Amount is too large" }],
  ])("%s", (_name, changes, errors) => {
    expect(validateReceiptForm(form(changes), context)).toEqual(errors);
  });
});

describe("the empty mark of an edited receipt", () => {
  it.each([
    ["an empty bank", "bank", { bank: "" }, true],
    ["an empty status (a text in this form)", "status", { status: "" }, true],
    ["an amount of 0", "amount", { amount: 0 }, false],
    ["an empty reference not required", "ref", { ref: "" }, false],
    ["the narration", "narration", { narration: "" }, false],
    ["the payment type", "paymentType", { paymentType: "" }, false],
  ])("%s: %s", (_name, field, changes, marked) => {
    expect(isReceiptFieldEmpty(field, form(changes), {})).toBe(marked);
  });

  it("marks an empty reference when it is required for the receipt's type", () => {
    expect(isReceiptFieldEmpty("ref", form({ ref: "" }), { ref: ["CHEQUE"] })).toBe(true);
  });
});
