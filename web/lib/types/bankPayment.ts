import { z } from "zod";
import { bankRecordShape } from "./bankRecord";
import { maybeDate, maybeFlag, maybeText } from "./wire";

/** A bank payment (entity type "BANK_PAYMENT", table id "bank-payments"). */
export const bankPaymentSchema = z.looseObject({
  ...bankRecordShape,
  /** "CHEQUE", "TT" or "CASH"; a row without one is shown and edited as "CHEQUE". */
  paymentType: maybeText,
  pvNo: maybeText,
  pvDate: maybeDate,
  chequeNo: maybeText,
  chequeDate: maybeDate,
  ref: maybeText,
  favoredTo: maybeText,
  description: maybeText,
  realizedDate: maybeDate,
  /** A `PaymentStatus`. */
  status: maybeText,
  pdcEntry: maybeFlag,
  bankEntry: maybeFlag,
  bankReconciled: maybeFlag,
});
export type BankPayment = z.infer<typeof bankPaymentSchema>;
