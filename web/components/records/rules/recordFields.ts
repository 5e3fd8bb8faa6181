// Field rules the records pages share, whatever the record kind: dates read
// on arrival and held by the forms, cheque numbers, amounts as typed, the
// collecting of a form's first issue per field and the "Field is empty" rule.

import { calendarDateToWire } from "@/lib/dateFormatUtils";
import type { RequiredFieldsMap } from "@/lib/types";
import type { FieldErrors } from "../form/formLogic";
import { amountLimitIssue, parseAmountText } from "./amountText";
import { addRequiredFieldIssues, dateIssue, workingYearIssue, type FieldIssue } from "./recordValidation";

/** The longest cheque number; shorter ones are filled on the left with zeros. */
export const CHEQUE_NO_DIGITS = 6;

/** The form `Date.toISOString` writes; a value already in it is taken as it is. */
const CANONICAL_INSTANT = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/;

/** A stored date or time stamp as an ISO text; null when missing or unreadable. */
export function isoInstant(value: unknown): string | null {
  if (value === null || value === undefined || value === "") return null;
  if (typeof value === "string" && CANONICAL_INSTANT.test(value)) return value;
  const date = new Date(value as string | number);
  return Number.isNaN(date.getTime()) ? null : date.toISOString();
}

/** A copy of a received record with its date fields, and its time stamps when present, as ISO texts or null. */
export function withIsoDates(raw: Record<string, unknown>, dateFields: readonly string[]): Record<string, unknown> {
  const row: Record<string, unknown> = { ...raw };
  for (const field of dateFields) row[field] = isoInstant(raw[field]);
  for (const field of ["createdAt", "updatedAt"]) {
    if (field in raw) row[field] = isoInstant(raw[field]);
  }
  return row;
}

/** The "yyyy-MM-dd" calendar day in UTC of a stored date; empty when missing or unreadable. */
export function formDateOf(value: unknown): string {
  const instant = isoInstant(value);
  return instant === null ? "" : instant.slice(0, 10);
}

export function textOf(value: unknown): string {
  return value === null || value === undefined ? "" : String(value);
}

/** Typing into a cheque number keeps digits only, at most six. */
export function cleanChequeNoInput(text: string): string {
  return text.replace(/\D/g, "").slice(0, CHEQUE_NO_DIGITS);
}

/** A cheque number of digits only, filled on the left with zeros to six digits; anything else as it is. */
export function padChequeNo(text: string): string {
  return /^\d+$/.test(text) ? text.padStart(CHEQUE_NO_DIGITS, "0") : text;
}

/** A stored cheque number as a form shows it: filled to six characters (sent so only once edited). */
export function formChequeNo(value: unknown): string {
  const chequeNo = textOf(value);
  return chequeNo === "" ? "" : chequeNo.padStart(CHEQUE_NO_DIGITS, "0");
}

/** The amount a form value reads as: a number, or null for a text that is not one (see `parseAmountText`). */
export function formAmount(value: unknown): number | null {
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  return parseAmountText(textOf(value));
}

/** The form's non-empty dates added to a request as midnight UTC; empty ones are left out. */
export function addWireDates(
  request: Record<string, unknown>,
  values: Record<string, unknown>,
  fields: readonly string[],
): void {
  for (const field of fields) {
    const day = textOf(values[field]);
    if (day !== "") request[field] = calendarDateToWire(day);
  }
}

/** Collects the first issue of each field. */
export function firstIssues() {
  const errors: FieldErrors = {};
  return {
    errors,
    addIssue(issue: FieldIssue) {
      const field = String(issue.path[0]);
      if (!(field in errors)) errors[field] = issue.message;
    },
    add(field: string, message: string | null) {
      if (message !== null && !(field in errors)) errors[field] = message;
    },
  };
}

/**
 * The "Field is empty" rule of an edited record's form: a field shows the mark
 * when its text is blank or its value missing (an amount only when its text is
 * blank: 0 is not empty), except the fields named here and the reference,
 * which shows it only when the required fields ask for it under the form's
 * payment type.
 */
export function emptyMarkRule(fieldsWithoutMark: readonly string[]) {
  const skipped = new Set(fieldsWithoutMark);
  return (field: string, values: Record<string, unknown>, requiredFields?: RequiredFieldsMap | null): boolean => {
    if (skipped.has(field) || !(field in values)) return false;
    if (field === "ref" && !(requiredFields?.ref ?? []).includes(textOf(values.paymentType))) return false;
    const value = values[field];
    if (field === "amount") return typeof value === "string" && value.trim() === "";
    return typeof value === "string" ? value.trim() === "" : value === null || value === undefined;
  };
}

export const AMOUNT_NOT_A_NUMBER = "Amount must be a number";

export interface RecordFormValidationContext {
  year: number;
  requiredFields?: RequiredFieldsMap | null;
  /** The display format of each date column, for the format message. */
  dateFormats?: Partial<Record<string, string>>;
}

/**
 * The first issue of each field of a payment or receipt form: the required
 * fields under its payment type, the typed dates, the one date bound to the
 * working year, and an amount that does not read as a number or is too large.
 */
export function validateRecordForm(
  values: Record<string, unknown>,
  context: RecordFormValidationContext,
  checks: { dateFields: readonly string[]; workingYearField: string },
): FieldErrors {
  const issues = firstIssues();
  addRequiredFieldIssues(values, issues, context.requiredFields);
  for (const field of checks.dateFields) issues.add(field, dateIssue(textOf(values[field]), context.dateFormats?.[field]));
  issues.add(checks.workingYearField, workingYearIssue(textOf(values[checks.workingYearField]), context.year));
  const amount = formAmount(values.amount);
  issues.add("amount", amount === null ? AMOUNT_NOT_A_NUMBER : amountLimitIssue(amount));
  return issues.errors;
}
