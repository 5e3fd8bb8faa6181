// The accounting package: settings, connection test, ledger sync and postings.
//
// Replies are checked against these schemas by the command layer; requests
// are typed from them too, so one definition serves both directions.

import { z } from "zod";
import { bankPaymentSchema } from "./bankPayment";
import { bankReceiptSchema } from "./bankReceipt";
import type { TallyFlagKind } from "./tablePreferences";
import { maybeBoolean, maybeDate, maybeNumber, maybeText } from "./wire";

/** The record kinds that post to the package. */
export type TallyEntityType = "BANK_PAYMENT" | "BANK_RECEIPT";

/** What a reconciliation mark writes to the package. */
export const TALLY_RECON_WRITE_MODES = ["off", "bankersdate", "bankersdate_status"] as const;
export type TallyReconWriteMode = (typeof TALLY_RECON_WRITE_MODES)[number];

const textList = z.array(z.string()).nullish();

/** A bank short code of a receipt and the package's name of that bank. */
export const tallyBankNameSchema = z.looseObject({
  code: z.string(),
  name: z.string(),
});
export type TallyBankName = z.infer<typeof tallyBankNameSchema>;

/** The server's posting settings; none of them is a secret. */
export const tallySettingsSchema = z.looseObject({
  /** Posting flags are offered on the records pages. */
  enabled: maybeBoolean,
  /** Address of the package's HTTP interface as the server reaches it. */
  baseUrl: maybeText,
  /** The company postings go to; the connection test compares it. */
  companyName: maybeText,
  bankLedger: maybeText,
  pdcLedger: maybeText,
  cashLedger: maybeText,
  ttChargeLedger: maybeText,
  /** AED. */
  ttChargeAmount: maybeNumber,
  salaryChargeLedger: maybeText,
  /** AED. */
  salaryChargeAmount: maybeNumber,
  /** Groups whose ledgers the "payment" ledger list holds. */
  paymentGroups: textList,
  /** Groups whose ledgers the "receipt" ledger list holds. */
  receiptGroups: textList,
  /** Names every ledger list offers, synced or not. */
  extraLedgers: textList,
  bankNames: z.array(tallyBankNameSchema).nullish(),
  reconWriteMode: z.enum(TALLY_RECON_WRITE_MODES).nullish(),
  /** Milliseconds. */
  requestTimeoutMs: z.number().int().nullish(),
  /** Vouchers carry bank and cheque allocation details. */
  emitBankAllocations: maybeBoolean,
});
export type TallySettings = z.infer<typeof tallySettingsSchema>;

/** The result of a ledger sync (`start_tally_ledger_sync`, `get_tally_sync_status`). */
export const tallySyncStatusSchema = z.looseObject({
  ledgerCount: z.number().int().nullish(),
  paymentCount: z.number().int().nullish(),
  receiptCount: z.number().int().nullish(),
  otherCount: z.number().int().nullish(),
  /** Null when never synced. */
  finishedAt: maybeDate,
  /** "OK" when good. */
  status: maybeText,
  error: maybeText,
});
export type TallySyncStatus = z.infer<typeof tallySyncStatusSchema>;

/** The reply of `test_tally_connection`. */
export const tallyConnectionTestSchema = z.looseObject({
  reachable: z.boolean(),
  /** The configured company was found. */
  companyMatches: z.boolean(),
  /** Text for the user. */
  message: maybeText,
});

export const tallyLedgerSchema = z.looseObject({
  id: z.string(),
  name: z.string(),
  parentGroup: maybeText,
  closingBalance: maybeNumber,
});
export type TallyLedger = z.infer<typeof tallyLedgerSchema>;

/** The bank allocation of a voucher line. */
export const tallyBankAllocationSchema = z.looseObject({
  transactionType: maybeText,
  instrumentNumber: maybeText,
  instrumentDate: maybeText,
  transferMode: maybeText,
  paymentFavouring: maybeText,
  bankName: maybeText,
  chequeCrossComment: maybeText,
});
export type TallyBankAllocation = z.infer<typeof tallyBankAllocationSchema>;

export const tallyVoucherLineSchema = z.looseObject({
  ledger: z.string(),
  amount: z.number(),
  /** "Debit" or "Credit". */
  side: z.string(),
  /** Ledger and amount may be changed. */
  editable: maybeBoolean,
  billType: maybeText,
  billName: maybeText,
  bank: tallyBankAllocationSchema.nullish(),
});
export type TallyVoucherLine = z.infer<typeof tallyVoucherLineSchema>;

/** The voucher posting a flag would create (`tally_preview_post`). */
export const tallyPostPreviewSchema = z.looseObject({
  /** A `TallyFlagKind`; another kind is shown by its own name. */
  flagKind: z.string(),
  voucherType: maybeText,
  /** None: the package assigns one. */
  voucherNumber: maybeText,
  /** As a rule YYYYMMDD. */
  date: maybeText,
  reference: maybeText,
  narration: maybeText,
  lines: z.array(tallyVoucherLineSchema).nullish(),
  warnings: textList,
  /** The post would be refused; `guardErrors` say why. */
  willBeBlocked: maybeBoolean,
  guardErrors: textList,
  /** Nothing is posted: the flag is set again from the voucher already recorded. */
  localOnly: maybeBoolean,
});
export type TallyPostPreview = z.infer<typeof tallyPostPreviewSchema>;

/** A changed line of the preview, by its index in `lines`. */
export const tallyLineOverrideSchema = z.object({
  index: z.number().int(),
  ledger: z.string(),
  amount: z.number(),
});
export type TallyLineOverride = z.infer<typeof tallyLineOverrideSchema>;

/** What the user changed in the preview; each only when changed. */
export const tallyPostOverridesSchema = z.object({
  /** YYYYMMDD. */
  date: z.string().optional(),
  voucherNumber: z.string().optional(),
  reference: z.string().optional(),
  narration: z.string().optional(),
  lines: z.array(tallyLineOverrideSchema).optional(),
});
export type TallyPostOverrides = z.infer<typeof tallyPostOverridesSchema>;

/** Which flag of which record to preview, post or revert. */
export interface TallyPostRequest {
  entityType: TallyEntityType;
  entityId: string;
  flagKind: TallyFlagKind;
  /** Only on `tally_post`, and only when the preview changed something. */
  overrides?: TallyPostOverrides;
}

/** SUCCESS, EXISTS, REVERTED, MATCHED_REVERTED and RECON_WRITE_UNSUPPORTED; any other text is a failure. */
export type TallyPostStatus =
  "SUCCESS" | "EXISTS" | "REVERTED" | "MATCHED_REVERTED" | "RECON_WRITE_UNSUPPORTED" | (string & {});

/** The reply of `tally_post` and `tally_revert_reconciliation`. */
export const tallyPostResultSchema = z.looseObject({
  status: z.string() as z.ZodType<TallyPostStatus>,
  voucherNumber: maybeText,
  /** The record as the server updated it. */
  ledgerRow: z.union([bankPaymentSchema, bankReceiptSchema]).nullish(),
  warnings: textList,
  error: maybeText,
});
export type TallyPostResult = z.infer<typeof tallyPostResultSchema>;

/** The last attempt of one flag kind of one record (`get_tally_post`). */
export const tallyPostRecordSchema = z.looseObject({
  id: z.string(),
  flagKind: z.string(),
  /** The result statuses, and MATCHED for a voucher that was in the package already. */
  status: z.string(),
  voucherNumber: maybeText,
  voucherDate: maybeText,
  /** Shown as received. */
  updatedAt: maybeText,
  error: maybeText,
  /** What the server sent to the package. */
  requestXml: maybeText,
  /** What the package answered. */
  responseXml: maybeText,
});
export type TallyPostRecord = z.infer<typeof tallyPostRecordSchema>;
