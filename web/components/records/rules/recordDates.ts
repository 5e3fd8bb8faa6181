// How the records read the dates they hold, shared by the narrations, the
// row alerts, the table cells and the table search.
//
// Calendar dates travel as midnight UTC of their day and forms hold them as
// "yyyy-MM-dd". Both read as the local midnight of that same day, so a date
// shows the day the user picked in every time zone; any other date-time text
// reads as its instant.

import { format as formatDate, isValid, parseISO } from "date-fns";

const DATE_ONLY = /^\d{4}-\d{2}-\d{2}$/;
const MIDNIGHT_UTC = /^(\d{4}-\d{2}-\d{2})T00:00(?::00(?:\.0+)?)?(?:Z|[+-]00(?::?00)?)$/i;

/** The date a stored value reads as, or null when it does not read as a date. */
export function readRecordDate(value: unknown): Date | null {
  if (value instanceof Date) return isValid(value) ? value : null;
  if (typeof value !== "string") return null;
  const text = value.trim();
  if (text === "") return null;
  const calendarDay = MIDNIGHT_UTC.exec(text)?.[1] ?? (DATE_ONLY.test(text) ? text : null);
  const date = parseISO(calendarDay ?? text);
  return isValid(date) ? date : null;
}

/** The date in `pattern`, or the empty text when the value does not read as a date. */
export function formatRecordDate(value: unknown, pattern: string): string {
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
