import { describe, expect, it } from "vitest";
import { NARRATION_PLACEHOLDER } from "@/components/records/rules/narrationBuilders";
import {
  AMOUNT_TOO_SMALL,
  DATE_REQUIRED,
  SALES_CASH_DATE_REQUIRED,
  buildDepositRequest,
  cleanDepositAmountInput,
  daysBetween,
  depositFormValues,
  isDepositFieldEmpty,
  isZeroAmount,
  withLiveNarration,
  normalizeDeposit,
  readMaxSalesCashDays,
  salesCashSpanIssue,
  validateDepositForm,
  type DepositFormValues,
} from "./depositRules";

const DRAW = { newId: () => "0b5c2f1e-7c1a-4d8e-9f3b-2a6d8c4e1f00", now: new Date("2025-03-10T22:30:00.000Z") };
const form = (changes: Partial<DepositFormValues> = {}): DepositFormValues => ({
  ...depositFormValues(null, DRAW),
  ...changes,
});
/** Days written as "d.M.yyyy", so the messages' dates are told apart from the stored ones. */
const formatDay = (day: string) => {
  const [year, month, date] = day.split("-").map(Number);
  return `${date}.${month}.${year}`;
};
const valid = form({ date: "2025-03-10", salesCashDate: "2025-03-09", amount: 100 });

describe("rows", () => {
  it.each([
    ["amount text", { amount: "12.5" }, { amount: 12.5 }],
    ["amount missing", {}, { amount: 0 }],
    ["date as midnight", { date: "2025-03-07T00:00:00Z" }, { date: "2025-03-07T00:00:00.000Z" }],
    ["date missing", {}, { date: null }],
    ["date unreadable", { date: "soon" }, { date: null }],
    ["sales dates empty", { salesCashDate: " " }, { salesCashDate: null }],
    ["sales dates as received", { salesCashDate: "2025-03-06, 2025-03-07" }, { salesCashDate: "2025-03-06, 2025-03-07" }],
    ["time stamps", { updatedAt: "2025-03-07T10:00:00+04:00" }, { updatedAt: "2025-03-07T06:00:00.000Z" }],
  ])("%s", (_name, raw, expected) => {
    expect(normalizeDeposit({ id: "d1", year: 2025, ...raw })).toMatchObject(expected);
  });

  it("keeps other fields as received", () => {
    expect(normalizeDeposit({ id: "d1", narration: "N", slNo: 4, documents: ["a.pdf"] })).toMatchObject({
      id: "d1",
      narration: "N",
      slNo: 4,
      documents: ["a.pdf"],
    });
  });
});

describe("form values", () => {
  it("opens a new row with a drawn id, today's day in UTC, amount 0 and payment type CASH", () => {
    expect(depositFormValues(null, DRAW)).toEqual({
      id: "0b5c2f1e-7c1a-4d8e-9f3b-2a6d8c4e1f00",
      slNo: "",
      date: "2025-03-10",
      salesCashDate: "",
      amount: 0,
      description: "",
      narration: "",
      narrationBuilt: false,
      documents: [],
      paymentType: "CASH",
      bank: "",
      type: "",
    });
  });

  it("opens an existing row with its own values and never draws a date for it", () => {
    const values = depositFormValues(
      { id: "d1", year: 2025, slNo: 3, date: null, salesCashDate: "2025-03-01", amount: 40, bank: "ENBD", type: "CASH" },
      DRAW,
    );
    expect(values).toMatchObject({ id: "d1", slNo: 3, date: "", salesCashDate: "2025-03-01", amount: 40 });
    expect(values).toMatchObject({ paymentType: "CASH", bank: "ENBD", type: "CASH", description: "", narration: "" });
  });

  it.each([
    ["05", "5"],
    ["00", "0"],
    ["000", "0"],
    ["0.5", "0.5"],
    ["00.5", "0.5"],
    ["012.50", "12.50"],
    ["0", "0"],
    ["5", "5"],
    ["50", "50"],
    ["", ""],
  ])("amount typed as %j reads %j", (typed, kept) => {
    expect(cleanDepositAmountInput(typed)).toBe(kept);
  });

  it.each([
    [0, true],
    ["0", true],
    ["", true],
    ["0.00", true],
    [5, false],
    ["0.5", false],
    ["abc", false],
  ])("amount %j counts as zero: %s", (amount, zero) => {
    expect(isZeroAmount(amount)).toBe(zero);
  });
});

describe("narration", () => {
  it.each([
    ["without an amount", form({ date: "2025-03-10" }), NARRATION_PLACEHOLDER],
    ["with date and amount", form({ date: "2025-03-10", amount: "1234.5" }), "DEPOSITED ON 10/03/25 AED 1,234.50"],
    [
      "with every part",
      form({ date: "2025-03-10", amount: 10, salesCashDate: "2025-03-08,2025-03-09", description: "Shop", type: "CASH" }),
      "CASH SALES CASH DT: 2025-03-08,2025-03-09 (Shop) DEPOSITED ON 10/03/25 AED 10.00",
    ],
    ["while the date is half typed", form({ date: "10/03", amount: 10 }), NARRATION_PLACEHOLDER],
    [
      "its own text follows the amount typed on",
      form({ date: "2025-03-10", amount: "50", narration: "DEPOSITED ON 10/03/25 AED 5.00", narrationBuilt: true }),
      "DEPOSITED ON 10/03/25 AED 50.00",
    ],
    [
      "a stored placeholder is replaced",
      form({ date: "2025-03-10", amount: 50, narration: NARRATION_PLACEHOLDER }),
      "DEPOSITED ON 10/03/25 AED 50.00",
    ],
    ["a stored narration stays", form({ date: "2025-03-10", amount: 50, narration: "Kept as stored" }), "Kept as stored"],
  ])("%s", (_name, values, narration) => {
    expect(withLiveNarration(values).narration).toBe(narration);
  });

  it("marks a narration it built, and gives back the same values when nothing changes", () => {
    const built = withLiveNarration(form({ date: "2025-03-10", amount: 5 }));
    expect(built.narrationBuilt).toBe(true);
    expect(withLiveNarration(built)).toBe(built);
    const stored = form({ narration: "Kept as stored" });
    expect(withLiveNarration(stored)).toBe(stored);
  });
});

describe("request", () => {
  it("carries the id, the year, the date as midnight UTC and the amount as a number, without the form-only fields", () => {
    const values = form({
      slNo: 7,
      date: "2025-03-10",
      salesCashDate: "2025-03-08,2025-03-09",
      amount: "1,250.5",
      description: "Shop",
      documents: [{ path: "slip.pdf", type: "DEPOSIT_SLIP" }],
      bank: "ENBD",
      type: "CASH",
    });
    expect(buildDepositRequest(values, 2025, "NARR")).toEqual({
      id: "0b5c2f1e-7c1a-4d8e-9f3b-2a6d8c4e1f00",
      year: 2025,
      slNo: 7,
      date: "2025-03-10T00:00:00.000Z",
      salesCashDate: "2025-03-08,2025-03-09",
      amount: 1250.5,
      description: "Shop",
      narration: "NARR",
      documents: [{ path: "slip.pdf", type: "DEPOSIT_SLIP" }],
    });
  });

  it.each([
    ["empty sales dates as null", { salesCashDate: "" }, "salesCashDate", null],
    ["an empty amount as 0", { amount: "" }, "amount", 0],
  ])("sends %s", (_name, changes, key, sent) => {
    expect(buildDepositRequest(form({ date: "2025-03-10", ...changes }), 2025, "")[key]).toBe(sent);
  });

  it("never sends a date the form does not hold", () => {
    expect(buildDepositRequest(form({ date: "" }), 2025, "")).not.toHaveProperty("date");
  });
});

describe("validation", () => {
  const context = { year: 2025, maxSalesCashDays: 5, formatDay };

  it("passes a complete deposit", () => {
    expect(validateDepositForm(valid, context)).toEqual({});
  });

  it.each([
    ["no date", { date: "" }, { date: DATE_REQUIRED }],
    [
      "a date of another year",
      { date: "2024-12-31", salesCashDate: "2024-12-30" },
      {
        date: "Date must be within the selected year 2025",
      },
    ],
    ["a date the calendar lacks", { date: "2025-02-30" }, { date: "Invalid date" }],
    ["a half-typed date", { date: "10/03" }, { date: "Invalid date format - expected DD/MM/YY" }],
    ["no sales dates", { salesCashDate: "" }, { salesCashDate: SALES_CASH_DATE_REQUIRED }],
    [
      "a half-typed sales date",
      { salesCashDate: "2025-03-09,02/03/" },
      {
        salesCashDate: "Invalid date format - expected DD/MM/YY",
      },
    ],
    ["a sales date the calendar lacks", { salesCashDate: "2025-02-30" }, { salesCashDate: "Invalid date" }],
    ["an amount of 0", { amount: 0 }, { amount: AMOUNT_TOO_SMALL }],
    ["an amount of 0.005", { amount: "0.005" }, { amount: AMOUNT_TOO_SMALL }],
    ["a negative amount", { amount: -5 }, { amount: AMOUNT_TOO_SMALL }],
    ["an amount that is no number", { amount: "12e" }, { amount: AMOUNT_TOO_SMALL }],
    ["an amount too large to be held to the cent", { amount: "99999999999999.99" }, { amount: "Amount is too large" }],
    [
      "a sales date after the deposit",
      { salesCashDate: "2025-03-11" },
      {
        salesCashDate: "Sales cash date 11.3.2025 cannot be after the deposit date 10.3.2025",
      },
    ],
    [
      "a sales date beyond the limit",
      { salesCashDate: "2025-03-04" },
      {
        salesCashDate: "Sales cash date 4.3.2025 is 6 days before deposit date (max allowed: 5 days)",
      },
    ],
    [
      "the first of several issues in list order",
      { salesCashDate: "2025-03-09,2025-03-01,2025-03-12" },
      {
        salesCashDate: "Sales cash date 1.3.2025 is 9 days before deposit date (max allowed: 5 days)",
      },
    ],
  ])("refuses %s", (_name, changes, errors) => {
    expect(validateDepositForm({ ...valid, ...changes }, context)).toEqual(errors);
  });

  it.each([
    ["0.01", { amount: "0.01" }],
    ["a sales date on the deposit day", { salesCashDate: "2025-03-10" }],
    ["a sales date exactly the limit before", { salesCashDate: "2025-03-05" }],
    ["sales dates with blanks around the commas", { salesCashDate: "2025-03-05 , 2025-03-10" }],
  ])("accepts %s", (_name, changes) => {
    expect(validateDepositForm({ ...valid, ...changes }, context)).toEqual({});
  });

  it("reads typed dates in the columns' formats", () => {
    const errors = validateDepositForm(
      { ...valid, date: "10/03", salesCashDate: "09-03" },
      { ...context, dateFormats: { date: "dd/MM/yyyy", salesCashDate: "dd-MM-yy" } },
    );
    expect(errors).toEqual({
      date: "Invalid date format - expected DD/MM/YYYY",
      salesCashDate: "Invalid date format - expected DD-MM-YY",
    });
  });

  it.each([
    [5, "2025-03-05", "2025-03-10", null],
    [5, "2025-03-04", "2025-03-10", "Sales cash date 4.3.2025 is 6 days before deposit date (max allowed: 5 days)"],
    [5, "2025-03-11", "2025-03-10", "Sales cash date 11.3.2025 cannot be after the deposit date 10.3.2025"],
    [1, "2025-03-09", "2025-03-10", null],
    [30, "2025-02-28", "2025-03-30", null],
    [30, "2025-02-27", "2025-03-30", "Sales cash date 27.2.2025 is 31 days before deposit date (max allowed: 30 days)"],
    // Over the spring change of clocks the days stay whole.
    [365, "2024-03-30", "2025-03-30", null],
    [5, "2025-03-04", "", null],
  ])("limit %i, sales date %s, deposit %s", (limit, sales, deposit, issue) => {
    expect(salesCashSpanIssue(deposit, sales, limit, formatDay)).toBe(issue);
  });

  it.each([
    ["2025-03-04", "2025-03-10", 6],
    ["2025-03-10", "2025-03-04", -6],
    ["2024-02-28", "2024-03-01", 2],
  ])("from %s to %s is %i days", (from, to, days) => {
    expect(daysBetween(from, to)).toBe(days);
  });
});

describe("settings and marks", () => {
  it.each([
    ["7", 7],
    ["30 days", 30],
    [" 12", 12],
    ["0", 5],
    ["-3", 5],
    ["ten", 5],
    ["", 5],
    [null, 5],
    [undefined, 5],
  ])("the setting %j sets the limit %i", (value, limit) => {
    expect(readMaxSalesCashDays(value)).toBe(limit);
  });

  it.each([
    ["date", { date: "" }, true],
    ["salesCashDate", { salesCashDate: " " }, true],
    ["description", { description: "" }, true],
    ["amount", { amount: 0 }, true],
    ["amount", { amount: "" }, true],
    ["amount", { amount: "0" }, true],
    ["amount", { amount: 5 }, false],
    ["description", { description: "Till" }, false],
    ["narration", { narration: "" }, false],
    ["slNo", { slNo: "" }, false],
    ["type", { type: "" }, false],
    ["narrationBuilt", { narrationBuilt: false }, false],
    ["documents", { documents: [] }, false],
  ])("%s of %j is marked empty: %s", (field, changes, empty) => {
    expect(isDepositFieldEmpty(field, form(changes))).toBe(empty);
  });
});
