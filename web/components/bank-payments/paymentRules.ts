// The bank payment as the payments page holds it and as its row form edits
// it: rows normalised on arrival, the form's values and their clean-up, the
// checks of a save, the narration a save stores and the request it sends.

import { calendarDateToWire } from "@/lib/dateFormatUtils";
import { flagText, isFlagSet } from "@/lib/flags";
import type { BankPayment, DocumentList, RequiredFieldsMap } from "@/lib/types";
import type { FieldErrors } from "@/components/records/form/formLogic";
import { parseAmountText } from "@/components/records/rules/amountText";
import { NARRATION_PLACEHOLDER, buildPaymentNarration } from "@/components/records/rules/narrationBuilders";
import { addRequiredFieldIssues, dateIssue, type FieldIssue } from "@/components/records/rules/recordValidation";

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
export type PaymentDateField = (typeof PAYMENT_DATE_FIELDS)[number];

/** The longest cheque number; shorter ones are filled on the left with zeros. */
export const CHEQUE_NO_DIGITS = 6;

// ---- rows -----------------------------------------------------------------------

/** A payment as the page holds it (a table record keyed by its id). */
export type PaymentRow = BankPayment & { [key: string]: unknown };

/** The form `Date.toISOString` writes; a value already in it is taken as it is. */
const CANONICAL_INSTANT = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/;

function isoInstant(value: unknown): string | null {
  if (value === null || value === undefined || value === "") return null;
  if (typeof value === "string" && CANONICAL_INSTANT.test(value)) return value;
  const date = new Date(value as string | number);
  return Number.isNaN(date.getTime()) ? null : date.toISOString();
}

/**
 * A received payment as the page holds it: the amount a number, or null when
 * missing or zero; dates and time stamps ISO texts, or null when missing or
 * unreadable; every other field as received.
 */
export function normalizePayment(raw: Record<string, unknown>): PaymentRow {
  const row: Record<string, unknown> = { ...raw };
  const amount = typeof raw.amount === "number" ? raw.amount : Number(raw.amount ?? Number.NaN);
  row.amount = Number.isFinite(amount) && amount !== 0 ? amount : null;
  for (const field of PAYMENT_DATE_FIELDS) row[field] = isoInstant(raw[field]);
  for (const field of ["createdAt", "updatedAt"]) {
    if (field in raw) row[field] = isoInstant(raw[field]);
  }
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

/** Typing into the cheque number keeps digits only, at most six. */
export function cleanChequeNoInput(text: string): string {
  return text.replace(/\D/g, "").slice(0, CHEQUE_NO_DIGITS);
}

/** A cheque number of digits only, filled on the left with zeros to six digits; anything else as it is. */
export function padChequeNo(text: string): string {
  return /^\d+$/.test(text) ? text.padStart(CHEQUE_NO_DIGITS, "0") : text;
}

/** Typing into the PV number keeps digits only. */
export function cleanPvNoInput(text: string): string {
  return text.replace(/\D/g, "");
}

/** The "yyyy-MM-dd" calendar day in UTC of a stored date; empty when missing or unreadable. */
export function formDateOf(value: unknown): string {
  const instant = isoInstant(value);
  return instant === null ? "" : instant.slice(0, 10);
}

function textOf(value: unknown): string {
  return value === null || value === undefined ? "" : String(value);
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
  const chequeNo = textOf(row.chequeNo);
  const amount = typeof row.amount === "number" && Number.isFinite(row.amount) ? row.amount : 0;
  return {
    slNo: textOf(row.slNo),
    paymentType: textOf(row.paymentType) || DEFAULT_PAYMENT_TYPE,
    pvNo: textOf(row.pvNo),
    pvDate: formDateOf(row.pvDate),
    // Shown filled to six characters; sent so only when the user edits it.
    chequeNo: chequeNo === "" ? "" : chequeNo.padStart(CHEQUE_NO_DIGITS, "0"),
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

/** The amount a form value reads as: a number, or null for a text that is not one (see `parseAmountText`). */
export function formAmount(value: unknown): number | null {
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  return parseAmountText(textOf(value));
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
  for (const field of PAYMENT_DATE_FIELDS) {
    if (values[field] !== "") request[field] = calendarDateToWire(values[field]);
  }
  return request;
}

// ---- validation -------------------------------------------------------------------

export interface PaymentValidationContext {
  year: number;
  requiredFields?: RequiredFieldsMap | null;
  /** The display format of each date column, for the format message. */
  dateFormats?: Partial<Record<PaymentDateField, string>>;
}

export const AMOUNT_NOT_A_NUMBER = "Amount must be a number";

/** The first issue of each field: required fields, typed dates, the PV date's year, the amount. */
export function validatePaymentForm(values: PaymentFormValues, context: PaymentValidationContext): FieldErrors {
  const errors: FieldErrors = {};
  const sink = {
    addIssue(issue: FieldIssue) {
      const field = String(issue.path[0]);
      if (!(field in errors)) errors[field] = issue.message;
    },
  };
  addRequiredFieldIssues(values, sink, context.requiredFields);
  for (const field of PAYMENT_DATE_FIELDS) {
    const message = dateIssue(values[field], context.dateFormats?.[field]);
    if (message !== null) sink.addIssue({ code: "custom", path: [field], message });
  }
  const pvYear = /^(\d{4})-\d{2}-\d{2}$/.exec(values.pvDate)?.[1];
  if (pvYear !== undefined && Number(pvYear) !== context.year) {
    sink.addIssue({ code: "custom", path: ["pvDate"], message: `Date must be within the selected year ${context.year}` });
  }
  if (formAmount(values.amount) === null) sink.addIssue({ code: "custom", path: ["amount"], message: AMOUNT_NOT_A_NUMBER });
  return errors;
}

export const FIELD_IS_EMPTY = "Field is empty";

/** Fields that carry no empty marker: selects, checkboxes and read-only cells. */
const NO_EMPTY_MARK: ReadonlySet<string> = new Set([
  "paymentType",
  "status",
  "slNo",
  "narration",
  "documents",
  ...PAYMENT_FLAGS,
]);

/**
 * Whether a field of an edited payment shows "Field is empty": text, number
 * and date fields that are empty (an amount of 0 is not); the reference only
 * when the required fields ask for it under the current payment type.
 */
export function isPaymentFieldEmpty(
  field: string,
  values: PaymentFormValues,
  requiredFields?: RequiredFieldsMap | null,
): boolean {
  if (NO_EMPTY_MARK.has(field) || !(field in values)) return false;
  if (field === "ref" && !(requiredFields?.ref ?? []).includes(values.paymentType)) return false;
  const value = values[field];
  if (field === "amount") return typeof value === "string" && value.trim() === "";
  return typeof value === "string" ? value.trim() === "" : value === null || value === undefined;
}
