// The bank payment as the payments page holds it and as its row form edits
// it: rows normalised on arrival, the form's values and their clean-up, the
// checks of a save, the narration a save stores and the request it sends.

import { flagText, isFlagSet } from "@/lib/flags";
import type { BankPayment, DocumentList, RequiredFieldsMap } from "@/lib/types";
import type { FieldErrors } from "@/components/records/form/formLogic";
import { NARRATION_PLACEHOLDER, buildPaymentNarration } from "@/components/records/rules/narrationBuilders";
import {
  addWireDates,
  formAmount,
  formChequeNo,
  formDateOf,
  emptyMarkRule,
  padChequeNo,
  textOf,
  validateRecordForm,
  withIsoDates,
  type RecordFormValidationContext,
} from "@/components/records/rules/recordFields";

export { AMOUNT_NOT_A_NUMBER, cleanChequeNoInput, formDateOf, padChequeNo } from "@/components/records/rules/recordFields";

export const PAYMENT_ENTITY_TYPE = "BANK_PAYMENT";
export const PAYMENTS_TABLE_ID = "bank-payments";
export const PAYMENT_RECORD_TYPE = "BankPayment";

export const PAYMENT_STATUSES = ["PENDING", "COMPLETED", "CANCELLED"] as const;
export const DEFAULT_PAYMENT_TYPE = "CHEQUE";
export const DEFAULT_PAYMENT_STATUS = "PENDING";

export const CHEQUE_TAKEN = "Cheque no. already exists";
export const PV_TAKEN = "PV no. already exists";

/** The flags a payment posts, in column order. */
export const PAYMENT_FLAGS = ["pdcEntry", "bankEntry", "bankReconciled"] as const;
export type PaymentFlag = (typeof PAYMENT_FLAGS)[number];

export const PAYMENT_DATE_FIELDS = ["pvDate", "chequeDate", "realizedDate"] as const;

// ---- rows -----------------------------------------------------------------------

/** A payment as the page holds it (a table record keyed by its id). */
export type PaymentRow = BankPayment & { [key: string]: unknown };

/**
 * A received payment as the page holds it: the amount a number, or null when
 * missing or zero; dates and time stamps ISO texts, or null when missing or
 * unreadable; every other field as received.
 */
export function normalizePayment(raw: Record<string, unknown>): PaymentRow {
  const row = withIsoDates(raw, PAYMENT_DATE_FIELDS);
  const amount = typeof raw.amount === "number" ? raw.amount : Number(raw.amount ?? Number.NaN);
  row.amount = Number.isFinite(amount) && amount !== 0 ? amount : null;
  return row as PaymentRow;
}

// ---- form values ------------------------------------------------------------------

export interface PaymentFormValues {
  slNo: string;
  paymentType: string;
  pvNo: string;
  /** Calendar dates as "yyyy-MM-dd", or empty. */
  pvDate: string;
  chequeNo: string;
  chequeDate: string;
  ref: string;
  favoredTo: string;
  description: string;
  /** A number, or the text being typed. */
  amount: number | string;
  realizedDate: string;
  pdcEntry: boolean;
  bankEntry: boolean;
  bankReconciled: boolean;
  status: string;
  narration: string;
  documents: DocumentList;
  [key: string]: unknown;
}

/** Typing into the PV number keeps digits only. */
export function cleanPvNoInput(text: string): string {
  return text.replace(/\D/g, "");
}

/** The form of a new payment (no row) or of an existing one. */
export function paymentFormValues(row?: Partial<BankPayment> | null): PaymentFormValues {
  if (!row) {
    return {
      slNo: "",
      paymentType: DEFAULT_PAYMENT_TYPE,
      pvNo: "",
      pvDate: "",
      chequeNo: "",
      chequeDate: "",
      ref: "",
      favoredTo: "",
      description: "",
      amount: 0,
      realizedDate: "",
      pdcEntry: false,
      bankEntry: false,
      bankReconciled: false,
      status: DEFAULT_PAYMENT_STATUS,
      narration: "",
      documents: [],
    };
  }
  const amount = typeof row.amount === "number" && Number.isFinite(row.amount) ? row.amount : 0;
  return {
    slNo: textOf(row.slNo),
    paymentType: textOf(row.paymentType) || DEFAULT_PAYMENT_TYPE,
    pvNo: textOf(row.pvNo),
    pvDate: formDateOf(row.pvDate),
    chequeNo: formChequeNo(row.chequeNo),
    chequeDate: formDateOf(row.chequeDate),
    ref: textOf(row.ref),
    favoredTo: textOf(row.favoredTo),
    description: textOf(row.description),
    amount,
    realizedDate: formDateOf(row.realizedDate),
    pdcEntry: isFlagSet(row.pdcEntry),
    bankEntry: isFlagSet(row.bankEntry),
    bankReconciled: isFlagSet(row.bankReconciled),
    status: textOf(row.status) || DEFAULT_PAYMENT_STATUS,
    narration: textOf(row.narration),
    documents: Array.isArray(row.documents) ? row.documents : [],
  };
}

export type FlagToggle = { refused: string } | { changes: Partial<PaymentFormValues> };

export const RECONCILE_NEEDS_REALIZED_DATE = "Cannot check Bank Reconciled if Realized Date is empty";

/**
 * A flag box changed in the form: Bank Reconciled cannot change either way
 * without a realised date; ticking any flag also completes the payment.
 */
export function togglePaymentFlag(values: PaymentFormValues, flag: PaymentFlag, set: boolean): FlagToggle {
  if (flag === "bankReconciled" && values.realizedDate === "") return { refused: RECONCILE_NEEDS_REALIZED_DATE };
  return { changes: set ? { [flag]: true, status: "COMPLETED" } : { [flag]: false } };
}

// ---- narration and request ------------------------------------------------------

/**
 * The narration a save stores: the form's own unless it is empty or the
 * placeholder, else the one built from the form (the placeholder again while
 * fields are missing).
 */
export function paymentNarrationFor(values: PaymentFormValues): string {
  const own = values.narration.trim();
  if (own !== "" && own !== NARRATION_PLACEHOLDER) return values.narration;
  return buildPaymentNarration({
    paymentType: values.paymentType,
    pvNo: values.pvNo,
    pvDate: values.pvDate,
    chequeNo: values.chequeNo,
    chequeDate: values.chequeDate,
    favoredTo: values.favoredTo,
    description: values.description,
    amount: formAmount(values.amount),
    realizedDate: values.realizedDate,
    pdcEntry: values.pdcEntry,
    bankEntry: values.bankEntry,
    bankReconciled: values.bankReconciled,
  });
}

/**
 * The narration the table shows for a row: the one built from its fields
 * (flags read by `isFlagSet`), else the stored one; empty when neither.
 */
export function paymentRowNarration(row: Partial<BankPayment>): string {
  const built = buildPaymentNarration({
    paymentType: row.paymentType,
    pvNo: row.pvNo,
    pvDate: row.pvDate,
    chequeNo: row.chequeNo,
    chequeDate: row.chequeDate,
    favoredTo: row.favoredTo,
    description: row.description,
    amount: row.amount,
    realizedDate: row.realizedDate,
    pdcEntry: isFlagSet(row.pdcEntry),
    bankEntry: isFlagSet(row.bankEntry),
    bankReconciled: isFlagSet(row.bankReconciled),
  });
  return built !== NARRATION_PLACEHOLDER ? built : textOf(row.narration);
}

/**
 * What a create sends (and an update's patch is taken from): every form value
 * and the working year; flags as "Yes" or ""; dates as midnight UTC, left out
 * when empty; the cheque number filled to six digits when it holds digits only.
 */
export function buildPaymentRequest(values: PaymentFormValues, year: number, narration: string): Record<string, unknown> {
  const request: Record<string, unknown> = {
    slNo: values.slNo,
    paymentType: values.paymentType,
    pvNo: values.pvNo,
    chequeNo: padChequeNo(values.chequeNo),
    ref: values.ref,
    favoredTo: values.favoredTo,
    description: values.description,
    amount: formAmount(values.amount) ?? 0,
    status: values.status,
    narration,
    documents: values.documents,
    year,
  };
  for (const flag of PAYMENT_FLAGS) request[flag] = flagText(values[flag]);
  addWireDates(request, values, PAYMENT_DATE_FIELDS);
  return request;
}

// ---- validation -------------------------------------------------------------------

export type PaymentValidationContext = RecordFormValidationContext;

/** The first issue of each field: required fields, typed dates, the PV date's year, the amount. */
export function validatePaymentForm(values: PaymentFormValues, context: PaymentValidationContext): FieldErrors {
  return validateRecordForm(values, context, { dateFields: PAYMENT_DATE_FIELDS, workingYearField: "pvDate" });
}

/**
 * Whether a field of an edited payment shows "Field is empty": text, number
 * and date fields that are empty (an amount of 0 is not); the reference only
 * when the required fields ask for it under the current payment type. Selects,
 * checkboxes and read-only cells never do.
 */
export const isPaymentFieldEmpty: (
  field: string,
  values: PaymentFormValues,
  requiredFields?: RequiredFieldsMap | null,
) => boolean = emptyMarkRule(["paymentType", "status", "slNo", "narration", "documents", ...PAYMENT_FLAGS]);
