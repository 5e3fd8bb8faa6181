// The checks the row forms of the three bank pages share: fields required per
// payment type and the form of a typed date. Each page adds its own rules
// (dates in the working year, unique numbers, amounts) around these.

import {
  DEFAULT_DATE_FORMAT,
  formatMaskedDigits,
  isValidDayMonthYear,
  parseDateFormat,
  readMaskedDigits,
} from "@/lib/dateFormatUtils";
import type { RequiredFieldsMap } from "@/lib/types";

/** One validation issue: the field name as its path, the message as its text. */
export interface FieldIssue {
  code: "custom";
  path: (string | number)[];
  message: string;
}

/** Where issues go; a schema library's refinement context fits. */
export interface IssueSink {
  addIssue(issue: FieldIssue): void;
}

const REQUIRED_LABELS: Readonly<Record<string, string>> = {
  chequeNo: "Cheque Number",
  chequeDate: "Cheque Date",
};

/** The label of a field in "<Label> is required". */
export function requiredFieldLabel(field: string): string {
  return REQUIRED_LABELS[field] ?? field.charAt(0).toUpperCase() + field.slice(1);
}

/** None, the empty text, 0, false, or a text of blanks only. */
export function isMissingValue(value: unknown): boolean {
  if (value === null || value === undefined || value === "" || value === 0 || value === false) return true;
  return typeof value === "string" && value.trim() === "";
}

export interface RequiredFieldOptions {
  /** The record's key holding its payment type (default "paymentType"). */
  paymentTypeField?: string;
}

/** The fields `map` requires for the record's payment type that the record leaves empty. */
export function missingRequiredFields(
  record: Record<string, unknown>,
  map: RequiredFieldsMap | null | undefined,
  options: RequiredFieldOptions = {},
): string[] {
  if (!map) return [];
  const paymentType = record[options.paymentTypeField ?? "paymentType"];
  if (paymentType === null || paymentType === undefined || paymentType === "") return [];
  return Object.entries(map)
    .filter(([, types]) => Array.isArray(types) && types.includes(paymentType as string))
    .map(([field]) => field)
    .filter((field) => isMissingValue(record[field]));
}

/** Adds "<Label> is required" for each field the map requires and the record leaves empty. */
export function addRequiredFieldIssues(
  record: Record<string, unknown>,
  sink: IssueSink,
  map: RequiredFieldsMap | null | undefined,
  options: RequiredFieldOptions = {},
): void {
  for (const field of missingRequiredFields(record, map, options)) {
    sink.addIssue({ code: "custom", path: [field], message: `${requiredFieldLabel(field)} is required` });
  }
}

const ISO_DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

/**
 * The message of a value that is not a "yyyy-MM-dd" date, or null when it
 * passes: "Invalid date" for a day the calendar does not have (also one typed
 * in full in the display format, as a date field hands it on), else the
 * format message.
 */
export function dateIssue(value: string | null | undefined, displayFormat: string = DEFAULT_DATE_FORMAT): string | null {
  if (value === null || value === undefined || value === "") return null;
  const match = ISO_DAY.exec(value);
  if (!match) {
    const parsed = parseDateFormat(displayFormat);
    const digits = value.replace(/\D/g, "");
    const typedInFormat = formatMaskedDigits(digits, parsed) === value;
    if (typedInFormat && readMaskedDigits(digits, parsed).state === "invalid") return "Invalid date";
    return `Invalid date format - expected ${displayFormat.toUpperCase()}`;
  }
  const [, year, month, day] = match;
  return isValidDayMonthYear(day, month, year) ? null : "Invalid date";
}

/**
 * A check of one "yyyy-MM-dd" value of `field`: an empty value passes; a
 * failing one adds its issue and answers false.
 */
export function makeDateValidator(field: string, displayFormat: string = DEFAULT_DATE_FORMAT) {
  return (value: string | null | undefined, sink: IssueSink): boolean => {
    const message = dateIssue(value, displayFormat);
    if (message === null) return true;
    sink.addIssue({ code: "custom", path: [field], message });
    return false;
  };
}

/** The message of a "yyyy-MM-dd" value outside the working year, or null when it lies inside (or is empty). */
export function workingYearIssue(value: string | null | undefined, year: number): string | null {
  if (value === null || value === undefined || value === "") return null;
  const match = ISO_DAY.exec(value);
  if (!match || Number(match[1]) === year) return null;
  return `Date must be within the selected year ${year}`;
}

/**
 * A check that one "yyyy-MM-dd" value of `field` lies in the working year: an
 * empty value (or one that is not a date, which the date check reports) passes.
 */
export function makeWorkingYearValidator(field: string, year: number) {
  return (value: string | null | undefined, sink: IssueSink): boolean => {
    const message = workingYearIssue(value, year);
    if (message === null) return true;
    sink.addIssue({ code: "custom", path: [field], message });
    return false;
  };
}
