import { z } from "zod";
import { bankRecordShape } from "./bankRecord";
import { maybeDate, maybeFlag, maybeText, maybeTextOrNumber } from "./wire";

/** A bank receipt (entity type "BANK_RECEIPT", table id "bank-receipts"). */
export const bankReceiptSchema = z.looseObject({
  ...bankRecordShape,
  paymentType: maybeText,
  /** Forms pad a stored number to six digits. */
  chequeNo: maybeTextOrNumber,
  bank: maybeText,
  chequeDate: maybeDate,
  /** Spelled with "ou", unlike the payments' `favoredTo`. */
  favouredTo: maybeText,
  ref: maybeText,
  party: maybeText,
  depDate: maybeDate,
  realizationDate: maybeDate,
  billNo: maybeText,
  status: maybeText,
  bankEntry: maybeFlag,
  bankReconciled: maybeFlag,
  remarks: maybeText,
});
export type BankReceipt = z.infer<typeof bankReceiptSchema>;
