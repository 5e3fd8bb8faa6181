import { describe, expect, it } from "vitest";
import {
  excelSerialToDate,
  isUnreadableAmount,
  normalizeHeaderCell,
  normalizeImportedChequeNo,
  readStatementAmount,
  readStatementDate,
  type SheetCell,
} from "./cellReaders";

const iso = (date: Date | null) => (date ? date.toISOString() : null);

describe("excelSerialToDate", () => {
  it.each<[number, string | null]>([
    [1, "1900-01-01T00:00:00.000Z"],
    [59, "1900-02-28T00:00:00.000Z"],
    // The 29 February 1900 the spreadsheet counts but the calendar never had.
    [60, "1900-03-01T00:00:00.000Z"],
    [61, "1900-03-01T00:00:00.000Z"],
    [62, "1900-03-02T00:00:00.000Z"],
    [45292, "2024-01-01T00:00:00.000Z"],
    [45351, "2024-02-29T00:00:00.000Z"],
    [45292.49, "2024-01-01T00:00:00.000Z"],
    [45292.5, "2024-01-02T00:00:00.000Z"],
    [0.5, "1900-01-01T00:00:00.000Z"],
    [80000, "2119-01-11T00:00:00.000Z"],
    [0, null],
    [0.49, null],
    [-3, null],
    [80001, null],
    [80000.5, null],
    [Number.NaN, null],
    [Number.POSITIVE_INFINITY, null],
  ])("%s gives %s", (serial, expected) => {
    expect(iso(excelSerialToDate(serial))).toBe(expected);
  });
});

describe("readStatementDate", () => {
  it.each<[string, SheetCell, string | null]>([
    ["a date value", new Date("2025-03-07T00:00:00.000Z"), "2025-03-07T00:00:00.000Z"],
    ["a date value with a time", new Date("2025-03-07T10:30:00.000Z"), "2025-03-07T10:30:00.000Z"],
    ["an invalid date value", new Date(Number.NaN), null],
    ["a serial", 45292, "2024-01-01T00:00:00.000Z"],
    ["serial 0", 0, null],
    ["D-Mon-YYYY", "5-jan-2025", "2025-01-05T00:00:00.000Z"],
    ["DD-Mon-YYYY in capitals", " 15-JAN-2025 ", "2025-01-15T00:00:00.000Z"],
    ["a day past the month's end counts on", "31-Feb-2024", "2024-03-02T00:00:00.000Z"],
    ["three letters that name no month", "05-Jnx-2025", null],
    ["a serial as text", "45,292", "2024-01-01T00:00:00.000Z"],
    ["an ISO date", "2025-03-07", "2025-03-07T00:00:00.000Z"],
    ["an ISO date-time in UTC", "2025-03-07T00:00:00.000Z", "2025-03-07T00:00:00.000Z"],
    ["an ISO date-time with an offset", "2025-03-07T04:00:00+04:00", "2025-03-07T00:00:00.000Z"],
    ["an ISO date-time without a zone, read in UTC", "2025-03-07T00:00", "2025-03-07T00:00:00.000Z"],
    ["an ISO date the month does not have", "2025-02-30", null],
    ["DD/MM/YYYY, day first", "07/03/2025", "2025-03-07T00:00:00.000Z"],
    ["DD-MM-YYYY", "13-01-2026", "2026-01-13T00:00:00.000Z"],
    ["DD.MM.YYYY", " 31.12.2025 ", "2025-12-31T00:00:00.000Z"],
    ["D/M/YYYY with single digits", "5/1/2026", "2026-01-05T00:00:00.000Z"],
    ["DD/MM/YY, a two-digit year in this century", "05/01/26", "2026-01-05T00:00:00.000Z"],
    ["D-Mon-YY", "5-Jan-26", "2026-01-05T00:00:00.000Z"],
    ["29 February of a leap year", "29/02/2024", "2024-02-29T00:00:00.000Z"],
    ["29 February of another year", "29/02/2025", null],
    ["a month above 12 (written month first)", "01/13/2026", null],
    ["day 0", "00/01/2026", null],
    ["mixed separators", "05/01-2026", null],
    ["a three-digit year", "05/01/026", null],
    ["a day-first date with a time", "05/01/2026 10:15", null],
    ["year first with slashes", "2026/01/05", null],
    ["words", "Opening balance", null],
    ["blank text", "   ", null],
    ["null", null, null],
    ["a flag", true, null],
  ])("%s", (_label, cell, expected) => {
    expect(iso(readStatementDate(cell))).toBe(expected);
  });
});

describe("readStatementAmount and isUnreadableAmount", () => {
  it.each<[SheetCell, number | null, boolean]>([
    [1250.5, 1250.5, false],
    [0, 0, false],
    [Number.NaN, null, true],
    ["1,234.56", 1234.56, false],
    ["  -42.10 ", -42.1, false],
    ["", null, false],
    ["  ", null, false],
    ["-", null, false],
    [" - ", null, false],
    ["12 AED", null, true],
    ["(1,234.00)", null, true],
    [new Date("2025-01-01T00:00:00.000Z"), null, true],
    [true, null, true],
    [null, null, false],
  ])("%j reads as %s (unreadable: %s)", (cell, amount, unreadable) => {
    expect(readStatementAmount(cell)).toBe(amount);
    expect(isUnreadableAmount(cell)).toBe(unreadable);
  });
});

describe("normalizeImportedChequeNo", () => {
  it.each<[SheetCell, string | null]>([
    [123, "123"],
    [123.9, "123"],
    [0, "0"],
    [Number.NaN, null],
    ["000123", "123"],
    ["000000", "0"],
    ["0000", "0"],
    ["  00A12 ", "A12"],
    ["", null],
    ["   ", null],
    [null, null],
  ])("%j gives %j", (cell, expected) => {
    expect(normalizeImportedChequeNo(cell)).toBe(expected);
  });
});

describe("normalizeHeaderCell", () => {
  it.each<[SheetCell, string]>([
    ["Value  Date ", "value date"],
    [' "Value\tDate" ', "value date"],
    ["Value Date (AED)", "value date (aed)"],
    ["DR/CR", "dr/cr"],
    [null, ""],
    [7, "7"],
  ])("%j gives %j", (cell, expected) => {
    expect(normalizeHeaderCell(cell)).toBe(expected);
  });
});
