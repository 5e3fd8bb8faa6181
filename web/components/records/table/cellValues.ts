// How a cell value reads by its column type: the table's cells and its search
// read values the same way.

import { formatAmount } from "@/lib/formatUtils";
import { DEFAULT_DATE_FORMAT } from "@/lib/dateFormatUtils";
import { formatRecordDate, readRecordDate } from "../rules/recordDates";

export { readRecordDate };

/** No value, or the empty text. */
export function isEmptyValue(value: unknown): boolean {
  return value === null || value === undefined || value === "";
}

/** The number a value reads as, or null. */
export function readNumber(value: unknown): number | null {
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (typeof value !== "string" || value.trim() === "") return null;
  const number = Number(value.trim());
  return Number.isFinite(number) ? number : null;
}

const groupedFormat = new Intl.NumberFormat(undefined);
const groupedTwoDecimals = new Intl.NumberFormat(undefined, { minimumFractionDigits: 2, maximumFractionDigits: 2 });

/**
 * A number as a number column shows it: "raw" (or none) its plain text,
 * "decimal" two fixed decimals, "separator" default-locale grouping,
 * "decimal-separator" grouping with two decimals.
 */
export function formatColumnNumber(value: number, format: string | undefined): string {
  switch (format) {
    case "decimal":
      return value.toFixed(2);
    case "separator":
      return groupedFormat.format(value);
    case "decimal-separator":
      return groupedTwoDecimals.format(value);
    default:
      return String(value);
  }
}

/** A number as the table search reads it in its column's format; other formats read as "en-AE" with two decimals. */
export function searchColumnNumber(value: number, format: string | undefined): string {
  return format === "decimal" || format === "separator" || format === "decimal-separator"
    ? formatColumnNumber(value, format)
    : formatAmount(value);
}

/** A date as a date column shows it ("dd/MM/yy" without a format); the empty text when it does not read as a date. */
export function formatColumnDate(value: unknown, format: string | undefined): string {
  return formatRecordDate(value, format || DEFAULT_DATE_FORMAT);
}
