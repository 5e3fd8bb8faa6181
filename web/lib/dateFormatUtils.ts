// Display date formats, masked typing of dates, the storage form of calendar
// dates and the list of working years.

import { format as formatDate, isValid } from "date-fns";

export const DATE_FORMATS = {
  DD_MM_YY: "dd/MM/yy",
  DD_MM_YYYY: "dd/MM/yyyy",
  DD_MM_YY_DASH: "dd-MM-yy",
  DD_MM_YYYY_DASH: "dd-MM-yyyy",
  YY_MM_DD: "yy/MM/dd",
  YY_MM_DD_DASH: "yy-MM-dd",
  YYYY_MM_DD: "yyyy/MM/dd",
  YYYY_MM_DD_DASH: "yyyy-MM-dd",
} as const;

export type DateFormat = (typeof DATE_FORMATS)[keyof typeof DATE_FORMATS];

export const DATE_FORMAT_OPTIONS: readonly { label: DateFormat; value: DateFormat }[] = Object.values(DATE_FORMATS).map(
  (pattern) => ({ label: pattern, value: pattern }),
);

export const DEFAULT_DATE_FORMAT: DateFormat = DATE_FORMATS.DD_MM_YY;

/** The form in which a calendar date is held in forms and compared. */
export const ISO_DATE_FORMAT = "yyyy-MM-dd";

/** The first working year offered. */
export const FIRST_WORKING_YEAR = 2024;

export type DateSegment = "dd" | "mm" | "yy" | "yyyy";

export interface ParsedDateFormat {
  segments: DateSegment[];
  separator: "-" | "/";
  isFullYear: boolean;
}

const SEGMENTS: readonly string[] = ["dd", "mm", "yy", "yyyy"];

export function parseDateFormat(pattern: string): ParsedDateFormat {
  const segments = pattern
    .split(/[/-]/)
    .map((part) => part.toLowerCase())
    .map((part) => (SEGMENTS.includes(part) ? (part as DateSegment) : "dd"));
  return {
    segments,
    separator: pattern.includes("-") ? "-" : "/",
    isFullYear: segments.includes("yyyy"),
  };
}

const ISO_DATE_ONLY = /^(\d{4})-(\d{2})-(\d{2})$/;

/** Shows a "yyyy-MM-dd" text in the given format; any other text is returned unchanged. */
export function formatIsoDate(text: string, parsed: ParsedDateFormat): string {
  const match = ISO_DATE_ONLY.exec(text);
  if (!match) return text;
  const [, year, month, day] = match;
  const parts: Record<DateSegment, string> = {
    dd: day,
    mm: month,
    yy: parsed.isFullYear ? year : year.slice(2),
    yyyy: year,
  };
  return parsed.segments.map((segment) => parts[segment]).join(parsed.separator);
}

/** Year beginnings that, typed into a two-digit year, start a four-digit one. */
const CENTURY_STARTS: readonly string[] = ["19", "20"];

/**
 * The length of the year segment for the digits typed: four in a full-year
 * format; in a two-digit-year format four once the year part begins with 19
 * or 20 (the year is being typed in full), else two.
 */
export function maskedYearLength(digits: string, parsed: ParsedDateFormat): 2 | 4 {
  if (parsed.isFullYear) return 4;
  // Every segment before the year takes two digits.
  const yearIndex = parsed.segments.findIndex((segment) => segment === "yy" || segment === "yyyy");
  if (yearIndex < 0) return 2;
  const start = digits.slice(yearIndex * 2, yearIndex * 2 + 2);
  return CENTURY_STARTS.includes(start) ? 4 : 2;
}

function segmentLengths(parsed: ParsedDateFormat, yearLength: number): number[] {
  return parsed.segments.map((segment) => (segment === "yy" || segment === "yyyy" ? yearLength : 2));
}

export interface MaskedParts {
  day: string;
  month: string;
  year: string;
}

function splitWithLengths(digits: string, parsed: ParsedDateFormat, lengths: number[]): MaskedParts {
  const parts: MaskedParts = { day: "", month: "", year: "" };
  let position = 0;
  parsed.segments.forEach((segment, index) => {
    const length = lengths[index];
    const piece = digits.slice(position, position + length);
    position += length;
    if (segment === "dd") parts.day ||= piece;
    else if (segment === "mm") parts.month ||= piece;
    else parts.year ||= piece;
  });
  return parts;
}

/** Walks the format's segments over the typed digits. */
export function splitMaskedDigits(digits: string, parsed: ParsedDateFormat): MaskedParts {
  return splitWithLengths(digits, parsed, segmentLengths(parsed, maskedYearLength(digits, parsed)));
}

/**
 * The display text while a date is typed: the segments reached so far, each
 * complete segment but the last followed by the separator.
 */
export function formatMaskedDigits(digits: string, parsed: ParsedDateFormat): string {
  const lengths = segmentLengths(parsed, maskedYearLength(digits, parsed));
  let text = "";
  let position = 0;
  for (let index = 0; index < lengths.length; index++) {
    const piece = digits.slice(position, position + lengths[index]);
    position += lengths[index];
    if (piece.length === 0) break;
    text += piece;
    if (piece.length < lengths[index]) break;
    if (index < lengths.length - 1) text += parsed.separator;
  }
  return text;
}

/**
 * The number of digits of a complete date in the format: 8 with a four-digit
 * year (also one being typed in full into a two-digit-year format), else 6.
 */
export function completeDigitCount(parsed: ParsedDateFormat, digits = ""): number {
  return 4 + maskedYearLength(digits, parsed);
}

function isoOfParts({ day, month, year }: MaskedParts): string {
  const fullYear = year.length === 4 ? year : `${Number(year) > 50 ? "19" : "20"}${year}`;
  return `${fullYear}-${month}-${day}`;
}

/**
 * The "yyyy-MM-dd" text of complete typed digits, or null while the digits
 * are not complete. Two-digit years above 50 are read as 19xx.
 */
export function maskedDigitsToIso(digits: string, parsed: ParsedDateFormat): string | null {
  if (digits.length !== completeDigitCount(parsed, digits)) return null;
  return isoOfParts(splitMaskedDigits(digits, parsed));
}

/** What typed digits make of a date. */
export type MaskedDate =
  | { state: "empty" }
  /** A complete date the calendar has. */
  | { state: "complete"; iso: string }
  /**
   * Six digits whose year begins with 19 or 20 in a two-digit-year format: the
   * field waits for the rest of a four-digit year; left so, it holds this date
   * read with a two-digit year.
   */
  | { state: "waiting"; iso: string }
  /** Complete, but the calendar has no such day. */
  | { state: "invalid" }
  /** Anything else: too few digits to be a date. */
  | { state: "incomplete" };

/** Reads typed digits (digits beyond a complete date are ignored). */
export function readMaskedDigits(typed: string, parsed: ParsedDateFormat): MaskedDate {
  const digits = typed.slice(0, completeDigitCount(parsed, typed));
  if (digits === "") return { state: "empty" };
  const iso = maskedDigitsToIso(digits, parsed);
  if (iso !== null) return isValidIsoDate(iso) ? { state: "complete", iso } : { state: "invalid" };
  if (!parsed.isFullYear && digits.length === 6) {
    const waiting = isoOfParts(splitWithLengths(digits, parsed, segmentLengths(parsed, 2)));
    if (isValidIsoDate(waiting)) return { state: "waiting", iso: waiting };
  }
  return { state: "incomplete" };
}

/**
 * Where the caret goes in the new display text: before its (k+1)-th digit,
 * k being the number of digits before the caret in the text as typed, or at
 * its end when it has k digits or fewer.
 */
export function caretAfterDigits(typed: string, caret: number, display: string): number {
  const before = typed.slice(0, caret).replace(/\D/g, "").length;
  let seen = 0;
  for (let index = 0; index < display.length; index++) {
    if (!/\d/.test(display[index])) continue;
    if (seen === before) return index;
    seen++;
  }
  return display.length;
}

function wholeNumber(text: string): number {
  return /^\d+$/.test(text) ? Number(text) : Number.NaN;
}

/** True when the three texts name a day that exists in the calendar. */
export function isValidDayMonthYear(day: string, month: string, year: string): boolean {
  const d = wholeNumber(day);
  const m = wholeNumber(month);
  const y = wholeNumber(year);
  if (Number.isNaN(d) || Number.isNaN(m) || Number.isNaN(y)) return false;
  if (m < 1 || m > 12 || d < 1 || d > 31) return false;
  // Day 0 of the next month is the last day of this one (years below 100 included).
  const lastDay = new Date(0);
  lastDay.setUTCFullYear(y, m, 0);
  return d <= lastDay.getUTCDate();
}

/** True when the text is a "yyyy-MM-dd" date the calendar has. */
export function isValidIsoDate(text: string): boolean {
  const match = ISO_DATE_ONLY.exec(text);
  return match !== null && isValidDayMonthYear(match[3], match[2], match[1]);
}

/** The working years from 2024 up to the year of `now`, ascending. */
export function getSelectableYears(now: Date = new Date()): number[] {
  const years: number[] = [];
  for (let year = FIRST_WORKING_YEAR; year <= now.getFullYear(); year++) years.push(year);
  return years;
}

/**
 * The "yyyy-MM-dd" text of a date. A text is cut before its first "T"; a date
 * value gives its local calendar date, the day the user picked. An invalid
 * date gives the empty text.
 */
export function toIsoDateOnly(value: string | Date): string {
  if (typeof value === "string") {
    const t = value.indexOf("T");
    return t < 0 ? value : value.slice(0, t);
  }
  return isValid(value) ? formatDate(value, ISO_DATE_FORMAT) : "";
}

/** A text unchanged; a date as its full ISO text in UTC ("" when invalid). */
export function toIsoString(value: string | Date): string {
  if (typeof value === "string") return value;
  return isValid(value) ? value.toISOString() : "";
}

/** A "yyyy-MM-dd" calendar date as it travels: midnight UTC of that day. */
export function calendarDateToWire(isoDate: string): string {
  return toIsoString(new Date(`${isoDate}T00:00:00.000Z`));
}
