// How the records read the dates they hold, shared by the narrations, the
// row alerts, the table cells and the table search.
//
// Calendar dates travel as midnight UTC of their day and forms hold them as
// "yyyy-MM-dd". Both read as the local midnight of that same day, so a date
// shows the day the user picked in every time zone; any other date-time text
// reads as its instant.

import { format as formatDate, isValid, parseISO } from "date-fns";
import { formatIsoDate, isValidDayMonthYear, parseDateFormat, type ParsedDateFormat } from "@/lib/dateFormatUtils";

const DATE_ONLY = /^(\d{4})-(\d{2})-(\d{2})$/;
const MIDNIGHT_UTC = /^(\d{4})-(\d{2})-(\d{2})T00:00(?::00(?:\.0+)?)?(?:Z|[+-]00(?::?00)?)$/i;

/**
 * The calendar day ("yyyy-MM-dd") of a date-only text or of midnight UTC, the
 * empty text when that day does not exist, or null for any other text. Such
 * a day reads the same in every time zone.
 */
export function calendarDayText(text: string): string | null {
  const match = DATE_ONLY.exec(text) ?? MIDNIGHT_UTC.exec(text);
  if (!match) return null;
  const [, year, month, day] = match;
  return isValidDayMonthYear(day, month, year) ? `${year}-${month}-${day}` : "";
}

const pad = (value: number, width = 2) => String(value).padStart(width, "0");

/** The date a stored value reads as, or null when it does not read as a date. */
export function readRecordDate(value: unknown): Date | null {
  if (value instanceof Date) return isValid(value) ? value : null;
  if (typeof value !== "string") return null;
  const text = value.trim();
  if (text === "") return null;
  const day = calendarDayText(text);
  if (day === "") return null;
  if (day !== null) return new Date(Number(day.slice(0, 4)), Number(day.slice(5, 7)) - 1, Number(day.slice(8, 10)));
  const date = parseISO(text);
  return isValid(date) ? date : null;
}

/** The local calendar day ("yyyy-MM-dd") a stored value reads as, or null. */
export function recordDay(value: unknown): string | null {
  if (typeof value === "string") {
    const day = calendarDayText(value.trim());
    if (day !== null) return day === "" ? null : day;
  }
  const date = readRecordDate(value);
  if (!date) return null;
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** Patterns of days alone (dd, MM, yy, yyyy joined by "/" or "-"), formatted without the date library. */
const DAY_PATTERN = /^(dd|MM|yy|yyyy)([/-])(dd|MM|yy|yyyy)\2(dd|MM|yy|yyyy)$/;
const dayPatterns = new Map<string, ParsedDateFormat | null>();

function dayPattern(pattern: string): ParsedDateFormat | null {
  let parsed = dayPatterns.get(pattern);
  if (parsed === undefined) {
    const match = DAY_PATTERN.exec(pattern);
    const segments = match ? [match[1], match[3], match[4]] : [];
    const oneEach = segments.includes("dd") && segments.includes("MM") && segments.some((segment) => segment.startsWith("y"));
    parsed = oneEach ? parseDateFormat(pattern) : null;
    dayPatterns.set(pattern, parsed);
  }
  return parsed;
}

/** A calendar day ("yyyy-MM-dd", known to exist) in `pattern`. */
export function formatRecordDay(day: string, pattern: string): string {
  const parsed = dayPattern(pattern);
  return parsed ? formatIsoDate(day, parsed) : formatRecordDate(day, pattern);
}

/** The date in `pattern`, or the empty text when the value does not read as a date. */
export function formatRecordDate(value: unknown, pattern: string): string {
  const parsed = dayPattern(pattern);
  if (parsed) {
    const day = recordDay(value);
    return day === null ? "" : formatIsoDate(day, parsed);
  }
  const date = readRecordDate(value);
  if (!date) return "";
  try {
    return formatDate(date, pattern);
  } catch {
    return "";
  }
}

/** The local midnight of the day of `now`. */
export function startOfLocalDay(now: Date = new Date()): Date {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate());
}
