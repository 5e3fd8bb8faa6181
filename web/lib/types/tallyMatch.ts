// Checking receipts against the receipt vouchers already in the accounting
// package: the server's proposal (`preview_tally_match`), the choice sent
// back (`confirm_tally_match`) and its outcome.

import { z } from "zod";
import { bankReceiptSchema } from "./bankReceipt";
import { maybeNumber, maybeText, maybeTextOrNumber } from "./wire";

const textList = z.array(z.string()).nullish();

/** How a voucher was found: by cheque number, by reference, by amount and date. */
export const TALLY_MATCH_TIERS = ["CHEQUE", "REFERENCE", "AMOUNT_DATE"] as const;
export type TallyMatchTier = (typeof TALLY_MATCH_TIERS)[number];

/** The receipt fields a match may change. */
export const TALLY_MATCH_FIELDS = ["party", "chequeNo", "chequeDate", "ref", "billNo", "paymentType", "bankEntry"] as const;
export type TallyMatchField = (typeof TALLY_MATCH_FIELDS)[number];

export const tallyMatchReceiptSchema = z.looseObject({
  id: z.string(),
  slNo: maybeTextOrNumber,
  /** A date text, or null. */
  realizationDate: maybeText,
  chequeNo: maybeTextOrNumber,
  amount: maybeNumber,
  /** Passed back on confirm, so the server can tell a receipt changed since. */
  updatedAt: maybeText,
  /** The receipt as the server holds it (the dialog also reads its `bankRef`). */
  receipt: bankReceiptSchema.nullish(),
});
export type TallyMatchReceipt = z.infer<typeof tallyMatchReceiptSchema>;

export const tallyMatchVoucherSchema = z.looseObject({
  voucherType: maybeText,
  voucherNumber: maybeText,
  /** "YYYYMMDD" or an ISO date. */
  voucherDate: maybeText,
  party: maybeText,
  reference: maybeText,
  bank: maybeText,
  /** The voucher's master id in the package. */
  tallyMasterId: maybeText,
  bankersDate: maybeText,
  amount: maybeNumber,
});
export type TallyMatchVoucher = z.infer<typeof tallyMatchVoucherSchema>;

/** What a match rests on. */
export const tallyMatchEvidenceSchema = z.looseObject({
  /** The cheque number read from the voucher's narration. */
  narrationChequeNo: maybeText,
  /** Bill numbers, one text. */
  billNos: maybeText,
  /** The cheque number the match used, when it differs from the narration's. */
  effectiveChequeNo: maybeText,
  narrationSnippet: maybeText,
});
export type TallyMatchEvidence = z.infer<typeof tallyMatchEvidenceSchema>;

/** One field of the receipt before and after applying the match. */
export const tallyMatchChangeSchema = z.looseObject({
  field: z.string(),
  before: z.unknown(),
  after: z.unknown(),
  changed: z.boolean(),
});
export type TallyMatchChange = z.infer<typeof tallyMatchChangeSchema>;

export const tallyMatchItemSchema = z.looseObject({
  receipt: tallyMatchReceiptSchema,
  tier: z.enum(TALLY_MATCH_TIERS),
  evidence: tallyMatchEvidenceSchema.nullish(),
  voucher: tallyMatchVoucherSchema,
  changes: z.array(tallyMatchChangeSchema).nullish(),
  /** The values to set; passed back unchanged on confirm. */
  proposedFields: z.record(z.string(), z.unknown()).nullish(),
  warnings: textList,
});
export type TallyMatchItem = z.infer<typeof tallyMatchItemSchema>;

export const tallyMatchNotFoundSchema = z.looseObject({
  receipt: tallyMatchReceiptSchema,
  reason: maybeText,
  warnings: textList,
});

export const tallyMatchSkippedSchema = z.looseObject({
  receipt: tallyMatchReceiptSchema,
  reason: maybeText,
});

/** The reply of `preview_tally_match`. */
export const tallyMatchPreviewSchema = z.looseObject({
  matched: z.array(tallyMatchItemSchema).nullish(),
  notFound: z.array(tallyMatchNotFoundSchema).nullish(),
  skipped: z.array(tallyMatchSkippedSchema).nullish(),
  warnings: textList,
});
export type TallyMatchPreview = z.infer<typeof tallyMatchPreviewSchema>;

/** One chosen match, as `confirm_tally_match` takes it. */
export interface TallyMatchApplyRow {
  entityId: string;
  voucherType: string;
  voucherNumber: string;
  voucherDate: string;
  tallyMasterId: string;
  voucherAmount: number | null;
  /** The receipt's cheque number and time stamp as the preview showed them. */
  previewChequeNo: string;
  previewUpdatedAt: string;
  proposedFields: Record<string, unknown>;
}

export interface TallyMatchConfirmRequest {
  year: number;
  rows: TallyMatchApplyRow[];
}

export const TALLY_MATCH_STATUSES = ["APPLIED", "SKIPPED", "FAILED"] as const;

/** The reply of `confirm_tally_match`. */
export const tallyMatchResultSchema = z.looseObject({
  results: z.array(z.looseObject({ status: z.enum(TALLY_MATCH_STATUSES), reason: maybeText })).nullish(),
  /** The receipts as changed. */
  updatedRows: z.array(bankReceiptSchema).nullish(),
});
export type TallyMatchResult = z.infer<typeof tallyMatchResultSchema>;
