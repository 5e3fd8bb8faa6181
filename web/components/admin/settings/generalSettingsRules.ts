// Rules of the general settings: the sales-cash days and the date format.

import { DATE_FORMATS, DEFAULT_DATE_FORMAT, type DateFormat } from "@/lib/dateFormatUtils";

export const DEFAULT_SALES_CASH_DAYS = "5";
export const SALES_CASH_DAYS_ERROR = "Please enter a value between 1 and 365";

/** The whole number a text starts with (blanks before it allowed, "3.5" gives 3), or null. */
export function leadingWholeNumber(text: string): number | null {
  const match = /^\s*([+-]?\d+)/.exec(text);
  return match ? Number.parseInt(match[1], 10) : null;
}

/** The days as they are stored ("3.5" as "3"), or null when they are not from 1 to 365. */
export function salesCashDaysToSave(text: string): string | null {
  const days = leadingWholeNumber(text);
  return days === null || days < 1 || days > 365 ? null : String(days);
}

const KNOWN_FORMATS = new Set<string>(Object.values(DATE_FORMATS));

export const isDateFormat = (value: unknown): value is DateFormat => typeof value === "string" && KNOWN_FORMATS.has(value);

/**
 * What the page shows for a stored setting: a non-empty value replaces the
 * default. A stored date format the page does not offer reads as the default.
 */
export function loadedGeneralSettings(days: unknown, format: unknown): { days: string; dateFormat: DateFormat } {
  const value = (setting: unknown) =>
    setting && typeof setting === "object" && typeof (setting as { value?: unknown }).value === "string"
      ? ((setting as { value: string }).value as string)
      : "";
  const storedDays = value(days);
  const storedFormat = value(format);
  return {
    days: storedDays !== "" ? storedDays : DEFAULT_SALES_CASH_DAYS,
    dateFormat: isDateFormat(storedFormat) ? storedFormat : DEFAULT_DATE_FORMAT,
  };
}
