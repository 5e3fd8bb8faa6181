// Reading single cells of a bank statement sheet: header names, dates,
// amounts and cheque numbers. Calendar dates come out as midnight UTC and are
// never shifted by the computer's time zone.

/** A cell as the sheet reader delivers it; an empty cell is null. */
export type SheetCell = string | number | boolean | Date | null | undefined;

const DAY_MS = 86_400_000;

/** The last serial number read as a date (11 January 2119). */
const MAX_SERIAL = 80_000;

/** Day 0 of the spreadsheet's 1900 date system for serials up to 60, and for those above. */
const SERIAL_BASE_EARLY = Date.UTC(1899, 11, 31);
const SERIAL_BASE_LATE = Date.UTC(1899, 11, 30);

const MONTHS = ["jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"];

/** "5-Jan-2025" or "5-Jan-25": one or two digits, three letters, four or two digits. */
export const DAY_MON_YEAR = /^(\d{1,2})-([A-Za-z]{3})-(\d{4}|\d{2})$/;

/** "05/01/2026", "5-1-2026", "05.01.26": day, month and year with one separator throughout. */
const DAY_FIRST = /^(\d{1,2})([/.-])(\d{1,2})\2(\d{4}|\d{2})$/;

const DECIMAL_NUMBER = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;
const ISO_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
const ISO_DATE_TIME = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?(?:Z|[+-]\d{2}:?\d{2})?$/;
const HAS_ZONE = /(?:Z|[+-]\d{2}:?\d{2})$/;

/** The text of a cell: null as empty, a date as its ISO text in UTC. */
export function cellText(cell: SheetCell): string {
  if (cell === null || cell === undefined) return "";
  if (cell instanceof Date) return Number.isNaN(cell.getTime()) ? "" : cell.toISOString();
  return String(cell);
}

/** Whether the cell holds nothing, or only white space. */
export function isBlankCell(cell: SheetCell): boolean {
  return cell === null || cell === undefined || (typeof cell === "string" && cell.trim() === "");
}

/** A header cell compared by name: trimmed, outer double quotes dropped, lower case, inner white space collapsed. */
export function normalizeHeaderCell(cell: SheetCell): string {
  return cellText(cell)
    .trim()
    .replace(/^"+|"+$/g, "")
    .toLowerCase()
    .replace(/\s+/g, " ");
}

/** Midnight UTC of a day given by its year, month (0-based) and day, the day counting on past the month's end. */
function utcDay(year: number, month: number, day: number): Date {
  const date = new Date(Date.UTC(2000, month, day));
  date.setUTCFullYear(year, month, day);
  return date;
}

/**
 * The day a spreadsheet serial number names in the 1900 date system, as
 * midnight UTC. The number is rounded to the nearest day (halves upward);
 * below 1 or above 80000 gives no date. That system counts a 29 February
 * 1900 that never was: serial 60 and serial 61 both read as 1 March 1900.
 */
export function excelSerialToDate(serial: number): Date | null {
  if (!Number.isFinite(serial)) return null;
  const day = Math.floor(serial + 0.5);
  if (day < 1 || day > MAX_SERIAL) return null;
  return new Date((day <= 60 ? SERIAL_BASE_EARLY : SERIAL_BASE_LATE) + day * DAY_MS);
}

/** A year as the bank writes it: two digits mean this century (26 is 2026). */
const fullYear = (digits: string) => Number(digits) + (digits.length === 2 ? 2000 : 0);

/** A "D-Mon-YYYY" text as midnight UTC, or null when it is not of that form or names no month. */
export function readDayMonthYear(text: string): Date | null {
  const match = DAY_MON_YEAR.exec(text);
  if (!match) return null;
  const month = MONTHS.indexOf(match[2].toLowerCase());
  if (month < 0) return null;
  return utcDay(fullYear(match[3]), month, Number(match[1]));
}

/**
 * A day-first calendar date ("DD/MM/YYYY", "DD-MM-YYYY" or "DD.MM.YYYY",
 * two-digit years as 20YY) as midnight UTC; null when it is not of that form
 * or names a day the month does not have. Read here rather than by the
 * spreadsheet reader, which would take it month first in the computer's zone.
 */
export function readDayFirstDate(text: string): Date | null {
  const match = DAY_FIRST.exec(text);
  if (!match) return null;
  const [day, month] = [Number(match[1]), Number(match[3]) - 1];
  if (day < 1 || month < 0 || month > 11) return null;
  const date = utcDay(fullYear(match[4]), month, day);
  return date.getUTCDate() === day ? date : null;
}

function readIsoText(text: string): Date | null {
  const dateOnly = ISO_DATE.exec(text);
  if (dateOnly) {
    const [year, month, day] = [Number(dateOnly[1]), Number(dateOnly[2]) - 1, Number(dateOnly[3])];
    const date = utcDay(year, month, day);
    // A day the month does not have (2025-02-30) is no date.
    return date.getUTCMonth() === month && date.getUTCDate() === day ? date : null;
  }
  if (!ISO_DATE_TIME.test(text)) return null;
  // A date-time without a zone is read in UTC, like every other date here.
  const date = new Date(HAS_ZONE.test(text) ? text : `${text}Z`);
  return Number.isNaN(date.getTime()) ? null : date;
}

/**
 * A statement date: a date cell, a serial number, or a text: "D-Mon-YYYY",
 * a day-first date, a serial or ISO 8601.
 */
export function readStatementDate(cell: SheetCell): Date | null {
  if (cell instanceof Date) return Number.isNaN(cell.getTime()) ? null : cell;
  if (typeof cell === "number") return excelSerialToDate(cell);
  if (typeof cell !== "string") return null;
  const text = cell.trim();
  if (text === "") return null;
  if (DAY_MON_YEAR.test(text)) return readDayMonthYear(text);
  if (DAY_FIRST.test(text)) return readDayFirstDate(text);
  const withoutCommas = text.replaceAll(",", "");
  if (DECIMAL_NUMBER.test(withoutCommas)) return excelSerialToDate(Number(withoutCommas));
  return readIsoText(text);
}

/** An amount: a number, or a text of one (commas allowed); "", "-" and anything else give null. */
export function readStatementAmount(cell: SheetCell): number | null {
  if (typeof cell === "number") return Number.isFinite(cell) ? cell : null;
  if (typeof cell !== "string") return null;
  const text = cell.trim().replaceAll(",", "");
  if (text === "" || text === "-" || !DECIMAL_NUMBER.test(text)) return null;
  return Number(text);
}

/**
 * Whether an amount cell holds something that is not an amount: text other
 * than a number, "" or "-", a date or a flag. Such a value must not be
 * stored as an empty amount.
 */
export function isUnreadableAmount(cell: SheetCell): boolean {
  if (cell === null || cell === undefined) return false;
  if (typeof cell === "string") {
    const text = cell.trim();
    if (text === "" || text === "-") return false;
  }
  return readStatementAmount(cell) === null;
}

function withoutLeadingZeros(digits: string): string {
  return digits.replace(/^0+/, "") || "0";
}

/** A cheque number as text without leading zeros ("000123" → "123", "0000" → "0"); empty gives null. */
export function normalizeImportedChequeNo(cell: SheetCell): string | null {
  if (cell === null || cell === undefined) return null;
  if (typeof cell === "number") {
    if (!Number.isFinite(cell)) return null;
    const whole = Math.trunc(cell);
    const digits = Math.abs(whole) < 1e21 ? whole.toFixed(0) : BigInt(whole).toString();
    return withoutLeadingZeros(digits);
  }
  const text = cellText(cell).trim();
  return text === "" ? null : withoutLeadingZeros(text);
}
