import { describe, expect, it } from "vitest";
import { describeInTimeZones } from "@/tests/timeZones";
import {
  DATE_FORMAT_OPTIONS,
  DATE_FORMATS,
  calendarDateToWire,
  caretAfterDigits,
  formatIsoDate,
  formatMaskedDigits,
  getSelectableYears,
  isValidDayMonthYear,
  maskedDigitsToIso,
  parseDateFormat,
  readMaskedDigits,
  splitMaskedDigits,
  toIsoDateOnly,
  toIsoString,
} from "./dateFormatUtils";

describe("parseDateFormat", () => {
  it.each([
    ["dd/MM/yy", ["dd", "mm", "yy"], "/", false],
    ["DD/MM/YYYY", ["dd", "mm", "yyyy"], "/", true],
    ["yy-MM-dd", ["yy", "mm", "dd"], "-", false],
    ["yyyy/MM/dd", ["yyyy", "mm", "dd"], "/", true],
    ["Q-MM-yy", ["dd", "mm", "yy"], "-", false],
  ])("%s", (pattern, segments, separator, isFullYear) => {
    expect(parseDateFormat(pattern)).toEqual({ segments, separator, isFullYear });
  });

  it("offers the eight formats in order, each as label and value", () => {
    expect(DATE_FORMAT_OPTIONS.map((o) => o.value)).toEqual(Object.values(DATE_FORMATS));
    expect(DATE_FORMAT_OPTIONS.every((o) => o.label === o.value)).toBe(true);
    expect(DATE_FORMAT_OPTIONS).toHaveLength(8);
  });
});

describe("formatIsoDate", () => {
  it.each([
    ["2025-03-07", "dd/MM/yy", "07/03/25"],
    ["2025-03-07", "yy-MM-dd", "25-03-07"],
    ["2025-03-07", "dd-MM-yyyy", "07-03-2025"],
    ["2025-03-07", "yyyy/MM/dd", "2025/03/07"],
    ["07/03/2025", "dd/MM/yy", "07/03/2025"],
    ["2025-03-07T00:00:00.000Z", "dd/MM/yy", "2025-03-07T00:00:00.000Z"],
    ["2025-3-7", "dd/MM/yy", "2025-3-7"],
    ["", "dd/MM/yy", ""],
  ])("%s in %s gives %s", (text, pattern, expected) => {
    expect(formatIsoDate(text, parseDateFormat(pattern))).toBe(expected);
  });
});

describe("masked typing", () => {
  const ddmmyy = parseDateFormat("dd/MM/yy");
  const iso = parseDateFormat("yyyy-MM-dd");

  it.each([
    ["dd/MM/yy", "", ""],
    ["dd/MM/yy", "1", "1"],
    ["dd/MM/yy", "15", "15/"],
    ["dd/MM/yy", "150", "15/0"],
    ["dd/MM/yy", "1503", "15/03/"],
    ["dd/MM/yy", "150325", "15/03/25"],
    ["dd/MM/yy", "15032599", "15/03/25"],
    ["yyyy-MM-dd", "2025030", "2025-03-0"],
    ["yyyy-MM-dd", "20250307", "2025-03-07"],
    ["yy/MM/dd", "2503", "25/03/"],
    // A two-digit year that begins with 19 or 20 is taken as the start of a year typed in full.
    ["dd/MM/yy", "200320", "20/03/20"],
    ["dd/MM/yy", "2003202", "20/03/202"],
    ["dd/MM/yy", "20032026", "20/03/2026"],
    ["dd/MM/yy", "200326", "20/03/26"],
    ["dd/MM/yy", "20032699", "20/03/26"],
    ["dd-MM-yy", "010119995", "01-01-1999"],
    ["yy/MM/dd", "20", "20"],
    ["yy/MM/dd", "2026", "2026/"],
    ["yy/MM/dd", "20260315", "2026/03/15"],
    ["yy-MM-dd", "260315", "26-03-15"],
  ])("in %s the digits %j show as %j", (pattern, digits, shown) => {
    expect(formatMaskedDigits(digits, parseDateFormat(pattern))).toBe(shown);
  });

  it.each([
    ["1503", ddmmyy, { day: "15", month: "03", year: "" }],
    ["15032", ddmmyy, { day: "15", month: "03", year: "2" }],
    ["2025030", iso, { day: "0", month: "03", year: "2025" }],
    ["2003202", ddmmyy, { day: "20", month: "03", year: "202" }],
    ["20032026", ddmmyy, { day: "20", month: "03", year: "2026" }],
  ])("splits %j", (digits, parsed, parts) => {
    expect(splitMaskedDigits(digits, parsed)).toEqual(parts);
  });

  it.each([
    ["150325", ddmmyy, "2025-03-15"],
    ["010150", ddmmyy, "2050-01-01"],
    ["010151", ddmmyy, "1951-01-01"],
    ["311299", ddmmyy, "1999-12-31"],
    ["20250307", iso, "2025-03-07"],
    ["2025030", iso, null],
    ["15032", ddmmyy, null],
    ["200320", ddmmyy, null],
    ["20032026", ddmmyy, "2026-03-20"],
    ["01011999", ddmmyy, "1999-01-01"],
    ["20260315", parseDateFormat("yy/MM/dd"), "2026-03-15"],
  ])("completes %j as %j", (digits, parsed, expected) => {
    expect(maskedDigitsToIso(digits, parsed)).toBe(expected);
  });

  it.each([
    ["dd/MM/yy", "", { state: "empty" }],
    ["dd/MM/yy", "1503", { state: "incomplete" }],
    ["dd/MM/yy", "150325", { state: "complete", iso: "2025-03-15" }],
    ["dd/MM/yy", "15032599", { state: "complete", iso: "2025-03-15" }],
    ["dd/MM/yy", "310425", { state: "invalid" }],
    ["dd/MM/yy", "99992", { state: "incomplete" }],
    ["dd/MM/yy", "999926", { state: "invalid" }],
    // Six digits with a year beginning 19 or 20 wait for the rest of the year, read so far as two digits.
    ["dd/MM/yy", "200320", { state: "waiting", iso: "2020-03-20" }],
    ["dd/MM/yy", "150319", { state: "waiting", iso: "2019-03-15" }],
    ["dd/MM/yy", "310220", { state: "incomplete" }],
    ["dd/MM/yy", "2003202", { state: "incomplete" }],
    ["dd/MM/yy", "20032026", { state: "complete", iso: "2026-03-20" }],
    ["dd/MM/yy", "31022026", { state: "invalid" }],
    ["yy/MM/dd", "200315", { state: "waiting", iso: "2020-03-15" }],
    ["yy/MM/dd", "20260315", { state: "complete", iso: "2026-03-15" }],
    ["dd/MM/yyyy", "200320", { state: "incomplete" }],
    ["dd/MM/yyyy", "20032026", { state: "complete", iso: "2026-03-20" }],
  ])("in %s the digits %j read as %j", (pattern, digits, read) => {
    expect(readMaskedDigits(digits, parseDateFormat(pattern))).toEqual(read);
  });

  it.each([
    // typed text, caret, new display text, caret after
    ["15", 2, "15/", 3],
    ["1503", 4, "15/03/", 6],
    ["15/035", 6, "15/03/5", 7],
    ["15/03/25", 1, "15/03/25", 1],
    ["1/5/03", 3, "15/03/", 3],
    ["", 0, "", 0],
  ])("caret in %j at %i goes to %i of %j", (typed, caret, display, expected) => {
    expect(caretAfterDigits(typed, caret, display)).toBe(expected);
  });

  it.each([
    ["31", "04", "25", false],
    ["30", "04", "25", true],
    ["29", "02", "2024", true],
    ["29", "02", "2023", false],
    ["29", "02", "1900", false],
    ["29", "02", "2000", true],
    ["00", "01", "2025", false],
    ["32", "01", "2025", false],
    ["15", "13", "2025", false],
    ["15", "00", "2025", false],
    ["1a", "01", "2025", false],
    ["", "01", "2025", false],
  ])("%s/%s/%s valid: %s", (day, month, year, valid) => {
    expect(isValidDayMonthYear(day, month, year)).toBe(valid);
  });

  it("310425 completes but is not a day; 290224 is", () => {
    const check = (digits: string) => {
      const { day, month, year } = splitMaskedDigits(digits, ddmmyy);
      return maskedDigitsToIso(digits, ddmmyy) !== null && isValidDayMonthYear(day, month, year);
    };
    expect(check("310425")).toBe(false);
    expect(check("290224")).toBe(true);
    expect(check("290223")).toBe(false);
  });
});

describeInTimeZones("dates", () => {
  // Local times, built inside the test once the zone is set.
  it.each([
    [
      [2026, 5, 1],
      [2024, 2025, 2026],
    ],
    [[2024, 0, 1, 0, 0], [2024]],
    [[2023, 11, 31, 23, 59], []],
  ])("getSelectableYears at local %j", (parts, years) => {
    const [y, m, d, h = 0, min = 0] = parts;
    expect(getSelectableYears(new Date(y, m, d, h, min))).toEqual(years);
  });

  it("toIsoDateOnly of a date value is the local calendar day", () => {
    // The start and the end of a picked day, both local.
    expect(toIsoDateOnly(new Date(2025, 2, 7, 0, 0, 0))).toBe("2025-03-07");
    expect(toIsoDateOnly(new Date(2025, 2, 7, 23, 59, 59))).toBe("2025-03-07");
    expect(toIsoDateOnly(new Date(Number.NaN))).toBe("");
  });

  it.each([
    ["2025-03-07T00:00:00.000Z", "2025-03-07"],
    ["2025-03-07T23:30:00+04:00", "2025-03-07"],
    ["2025-03-07", "2025-03-07"],
    ["", ""],
  ])("toIsoDateOnly(%j) cuts at the T", (text, expected) => {
    expect(toIsoDateOnly(text)).toBe(expected);
  });

  it("toIsoString keeps texts and writes dates in UTC", () => {
    expect(toIsoString("2025-03-07")).toBe("2025-03-07");
    expect(toIsoString(new Date(Date.UTC(2025, 2, 7, 10, 5)))).toBe("2025-03-07T10:05:00.000Z");
    expect(toIsoString(new Date(Number.NaN))).toBe("");
  });

  it("a calendar date travels as midnight UTC and reads back as the same day", () => {
    const wire = calendarDateToWire("2025-03-07");
    expect(wire).toBe("2025-03-07T00:00:00.000Z");
    expect(toIsoDateOnly(wire)).toBe("2025-03-07");
    expect(calendarDateToWire(toIsoDateOnly(new Date(2025, 11, 31, 22)))).toBe("2025-12-31T00:00:00.000Z");
  });
});
