import { describe, expect, it } from "vitest";
import { bankDailyDepositFormConfig, salesCashFormat } from "./BankDailyDepositRowForm";
import { depositFormValues, type DepositFormValues } from "./depositRules";

const clock = { newId: () => "4f1c9a8e-2b3d-4c5e-8f6a-7b8c9d0e1f2a", now: () => new Date("2025-03-10T08:00:00.000Z") };
const config = (maxSalesCashDays = 5, format = "dd/MM/yy") =>
  bankDailyDepositFormConfig({ isNew: true, maxSalesCashDays, salesCashFormat: format, clock });
const values = (changes: Partial<DepositFormValues> = {}): DepositFormValues => ({
  ...depositFormValues(null, { newId: clock.newId, now: clock.now() }),
  salesCashDate: "2025-03-08",
  amount: 10,
  ...changes,
});
const context = { year: 2025, dateFormats: {} };

describe("deposit row form configuration", () => {
  it("opens a new row with the clock's id and day", () => {
    expect(config().initialValues(undefined)).toMatchObject({ id: clock.newId(), date: "2025-03-10", amount: 0 });
  });

  it.each([
    [5, true],
    [6, false],
  ])("checks the sales-cash span against the limit read when it opened (%i days)", (limit, refused) => {
    const errors = config(limit).validate(values({ salesCashDate: "2025-03-04" }), context);
    // The message writes its dates in the user's own format.
    const day = new Date(2025, 2, 4).toLocaleDateString();
    const message = `Sales cash date ${day} is 6 days before deposit date (max allowed: 5 days)`;
    expect(errors).toEqual(refused ? { salesCashDate: message } : {});
  });

  it("reads typed sales dates in the column's format", () => {
    expect(config(5, "yyyy/MM/dd").validate(values({ salesCashDate: "08/03" }), context)).toEqual({
      salesCashDate: "Invalid date format - expected YYYY/MM/DD",
    });
  });

  it.each([
    ["amount", 75, { amount: 0 }],
    ["amount", "12.5", { amount: 0 }],
    ["amount", 0, null],
    ["amount", "", null],
    ["description", 75, null],
  ])("Escape in %s holding %j gives %j (null: the form cancels)", (field, amount, instead) => {
    const outcome = config().escapeField?.(values({ amount }), field) ?? null;
    expect(outcome === null ? null : { amount: outcome.amount }).toEqual(instead);
  });

  it("fills the narration as fields change and stores the built text", () => {
    const changed = config().onFieldChange?.(values({ amount: "40" }), "amount");
    expect(changed?.narration).toBe("SALES CASH DT: 2025-03-08 DEPOSITED ON 10/03/25 AED 40.00");
    expect(config().narration(values({ amount: 40 }))).toBe("SALES CASH DT: 2025-03-08 DEPOSITED ON 10/03/25 AED 40.00");
  });

  it.each([
    [{ type: "date" as const, format: "dd-MM-yyyy" }, "dd-MM-yyyy"],
    [{ type: "date" as const }, "dd/MM/yy"],
    [{ type: "text" as const }, "dd/MM/yy"],
    [undefined, "dd/MM/yy"],
  ])("the sales dates of a column typed %j are read as %s", (meta, format) => {
    expect(salesCashFormat(meta)).toBe(format);
  });
});
