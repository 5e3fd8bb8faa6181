import { z } from "zod";
import { bankRecordShape } from "./bankRecord";
import { maybeDate, maybeText } from "./wire";

/** A daily deposit (entity type "BANK_DEPOSIT", table id "bank-daily-deposits"); its `id` is a UUID the interface makes. */
export const bankDailyDepositSchema = z.looseObject({
  ...bankRecordShape,
  date: maybeDate,
  /** "yyyy-MM-dd" dates joined by "," (blanks around the commas tolerated). */
  salesCashDate: maybeText,
  description: maybeText,
});
export type BankDailyDeposit = z.infer<typeof bankDailyDepositSchema>;
