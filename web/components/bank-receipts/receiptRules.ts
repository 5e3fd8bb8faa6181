// The bank receipt as the receipts page holds it and as its row form edits
// it: rows normalised on arrival, the form's values and their clean-up, the
// narration built as its fields come (it follows them), the checks of a save
// and the request it sends. A receipt's flags are not form values: they
// change only through the flag cells, and a save never sends them.

import type { BankReceipt, DocumentList, RequiredFieldsMap } from "@/lib/types";
import type { FieldErrors } from "@/components/records/form/formLogic";
import {
  NARRATION_PLACEHOLDER,
  buildReceiptNarration,
  followBuiltNarration,
  isReceiptNarrationReady,
  type LiveNarrationValues,
  type ReceiptNarrationInput,
} from "@/components/records/rules/narrationBuilders";
import * as fields from "@/components/records/rules/recordFields";
import type { RecordFormValidationContext } from "@/components/records/rules/recordFields";

const { textOf, formAmount } = fields;

export const RECEIPT_ENTITY_TYPE = "BANK_RECEIPT";
export const RECEIPTS_TABLE_ID = "bank-receipts";
export const RECEIPT_RECORD_TYPE = "BankReceipt";

export const DEFAULT_RECEIPT_TYPE = "CHEQUE";
export const RECEIPT_CHEQUE_TAKEN = "Cheque no. already exists";

export const RECEIPT_DATE_FIELDS = ["chequeDate", "depDate", "realizationDate"] as const;

/** The fields the receipt's narration is built from; a change of any of them builds it again. */
export const RECEIPT_NARRATION_FIELDS: readonly string[] = [
  "paymentType",
  "chequeNo",
  "chequeDate",
  "party",
  "amount",
  "depDate",
  "realizationDate",
  "ref",
];

// ---- rows -----------------------------------------------------------------------

/** A receipt as the page holds it (a table record keyed by its id). */
export type ReceiptRow = BankReceipt & { [key: string]: unknown };

/**
 * A received receipt as the page holds it: the amount a number (0 when
 * missing or unreadable), dates and time stamps ISO texts, or null when
 * missing or unreadable; every other field as received. The received object
 * is not changed (the page deep-copies what it merges; a load's rows are its own).
 */
export function normalizeReceipt(raw: Record<string, unknown>): ReceiptRow {
  const row = fields.withIsoDates(raw, RECEIPT_DATE_FIELDS);
  const amount = typeof raw.amount === "number" ? raw.amount : Number(raw.amount ?? Number.NaN);
  row.amount = Number.isFinite(amount) ? amount : 0;
  return row as ReceiptRow;
}

/** The narration input of a row or of the form values. */
function narrationInput(source: Record<string, unknown>): ReceiptNarrationInput {
  return {
    paymentType: textOf(source.paymentType) || DEFAULT_RECEIPT_TYPE,
    chequeNo: textOf(source.chequeNo),
    chequeDate: textOf(source.chequeDate),
    party: textOf(source.party),
    ref: textOf(source.ref),
    amount: formAmount(source.amount),
    depDate: textOf(source.depDate),
    realizationDate: textOf(source.realizationDate),
  };
}

/** The narration the table shows for a row: the one built from its fields, else the stored one. */
export function receiptRowNarration(row: Record<string, unknown>): string {
  const built = buildReceiptNarration(narrationInput(row));
  return built !== NARRATION_PLACEHOLDER ? built : textOf(row.narration);
}

// ---- form values ------------------------------------------------------------------

export interface ReceiptFormValues extends LiveNarrationValues {
  slNo: string;
  paymentType: string;
  chequeNo: string;
  bank: string;
  ref: string;
  /** Calendar dates as "yyyy-MM-dd", or empty. */
  chequeDate: string;
  depDate: string;
  realizationDate: string;
  favouredTo: string;
  party: string;
  /** A number, or the text being typed. */
  amount: number | string;
  billNo: string;
  status: string;
  remarks: string;
  documents: DocumentList;
  [key: string]: unknown;
}

/** The form of a new receipt (no row) or of an existing one. */
export function receiptFormValues(row?: Partial<BankReceipt> | null): ReceiptFormValues {
  const amount = typeof row?.amount === "number" && Number.isFinite(row.amount) ? row.amount : 0;
  return {
    slNo: textOf(row?.slNo),
    paymentType: textOf(row?.paymentType) || DEFAULT_RECEIPT_TYPE,
    chequeNo: fields.formChequeNo(row?.chequeNo),
    bank: textOf(row?.bank),
    ref: textOf(row?.ref),
    chequeDate: fields.formDateOf(row?.chequeDate),
    depDate: fields.formDateOf(row?.depDate),
    realizationDate: fields.formDateOf(row?.realizationDate),
    favouredTo: textOf(row?.favouredTo),
    party: textOf(row?.party),
    amount,
    billNo: textOf(row?.billNo),
    status: textOf(row?.status),
    remarks: textOf(row?.remarks),
    narration: textOf(row?.narration),
    narrationBuilt: false,
    documents: Array.isArray(row?.documents) ? row.documents : [],
  };
}

/**
 * Typing into a number field: a text of two or more characters starting with
 * "0" but not "0." loses its leading zeros ("05" reads 5, "00" reads 0).
 */
export function cleanLeadingZeros(text: string): string {
  if (text.length < 2 || !text.startsWith("0") || text.startsWith("0.")) return text;
  return text.replace(/^0+/, "") || "0";
}

/** Typing into the bill number, a text: digits only with leading zeros lose them ("007" reads "7"). */
export function cleanBillNoInput(text: string): string {
  return /^\d{2,}$/.test(text) ? cleanLeadingZeros(text) : text;
}

/**
 * A field changed: the narration the form builds once the receipt has what it
 * needs, and then follows the fields of the narration (the amount typed on, a realisation date
 * typed last); a narration the receipt came with is never rebuilt.
 */
export function withLiveReceiptNarration(values: ReceiptFormValues, field: string): ReceiptFormValues {
  if (!RECEIPT_NARRATION_FIELDS.includes(field)) return values;
  const input = narrationInput(values);
  return followBuiltNarration(values, isReceiptNarrationReady(input) ? buildReceiptNarration(input) : "");
}

/**
 * What a create sends (and an update's patch is taken from): the form values
 * and the working year; dates as midnight UTC, left out when empty; the
 * cheque number filled to six digits when it holds digits only. No flags.
 */
export function buildReceiptRequest(values: ReceiptFormValues, year: number, narration: string): Record<string, unknown> {
  const request: Record<string, unknown> = {
    slNo: values.slNo,
    paymentType: values.paymentType,
    chequeNo: fields.padChequeNo(values.chequeNo),
    bank: values.bank,
    ref: values.ref,
    favouredTo: values.favouredTo,
    party: values.party,
    amount: formAmount(values.amount) ?? 0,
    billNo: values.billNo,
    status: values.status,
    remarks: values.remarks,
    narration,
    documents: values.documents,
    year,
  };
  fields.addWireDates(request, values, RECEIPT_DATE_FIELDS);
  return request;
}

/** The first issue of each field: required fields, typed dates, the deposit date's year, the amount. */
export function validateReceiptForm(values: ReceiptFormValues, context: RecordFormValidationContext): FieldErrors {
  return fields.validateRecordForm(values, context, { dateFields: RECEIPT_DATE_FIELDS, workingYearField: "depDate" });
}

/** Whether a field of an edited receipt shows "Field is empty"; the selected type and read-only cells never do. */
export const isReceiptFieldEmpty: (
  field: string,
  values: ReceiptFormValues,
  requiredFields?: RequiredFieldsMap | null,
) => boolean = fields.emptyMarkRule(["paymentType", "slNo", "narration", "narrationBuilt", "documents"]);
